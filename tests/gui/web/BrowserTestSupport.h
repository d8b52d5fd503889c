#pragma once
// What the browser tests share: a private storage folder for the browser
// profiles (test programs run side by side) and waits that pump events.
#include "web/BrowserWait.h"

#include <QTemporaryDir>
#include <QElapsedTimer>

inline void isolateBrowserStorage()
{
    static QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
}

inline bool eventually(const std::function<bool()> &pred, int ms = 10000)
{
    return vx::web::pumpUntil(pred, ms);
}

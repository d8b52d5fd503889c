#pragma once
// Pictures of windows for a person to look at: written as
// $VX_SCREENSHOT_DIR/<name>.png when that variable is set, else nothing.
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace vx::test {

inline void saveScreenshot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (dir.isEmpty() || !window)
        return;
    QDir().mkpath(dir);
    window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace vx::test

#pragma once
// The per-user settings store: one INI file in the XDG config folder,
// "<config>/Orvanta/<title>.ini", one group per settings section.
#include <QSettings>
#include <QString>

#include <functional>
#include <memory>

namespace vx {

// "<config>/Orvanta/" with a trailing '/'. Read from the environment on every
// call, so tests that move XDG_CONFIG_HOME see their own folder.
QString userConfigFolder();

QString settingsFilePath(const QString &productTitle = QStringLiteral("Vantrix 11"));

// The store of the given product ("Vantrix 11" for the main program and the
// update service; the task planner may pass its own title).
std::unique_ptr<QSettings> openSettings(const QString &productTitle = QStringLiteral("Vantrix 11"));

// Applies change to the store's current content and writes the result
// safely: the new file is checked to hold every value and replaces the old
// one only when complete, so a full disk or a short write leaves the old file
// whole. Raises vx::Error (saying why) on failure. The programs' other
// writers of the file wait while this runs.
void updateSettings(const std::function<void(QSettings &)> &change,
                    const QString &productTitle = QStringLiteral("Vantrix 11"));

} // namespace vx

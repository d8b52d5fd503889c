#pragma once
// The per-user settings store: one INI file in the XDG config folder,
// "<config>/Orvanta/<title>.ini", one group per settings section.
#include <QSettings>
#include <QString>
#include <memory>

namespace vx {

// "<config>/Orvanta/" with a trailing '/'. Read from the environment on every
// call, so tests that move XDG_CONFIG_HOME see their own folder.
QString userConfigFolder();

QString settingsFilePath(const QString &productTitle = QStringLiteral("Vantrix 11"));

// The store of the given product ("Vantrix 11" for the main program and the
// update service; the task planner may pass its own title).
std::unique_ptr<QSettings> openSettings(const QString &productTitle = QStringLiteral("Vantrix 11"));

} // namespace vx

#include "platform/Settings.h"

#include <QDir>
#include <QStandardPaths>

namespace vx {

QString userConfigFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                           + QStringLiteral("/Orvanta"))
           + QLatin1Char('/');
}

QString settingsFilePath(const QString &productTitle)
{
    return userConfigFolder() + productTitle + QStringLiteral(".ini");
}

std::unique_ptr<QSettings> openSettings(const QString &productTitle)
{
    QDir().mkpath(userConfigFolder());
    return std::make_unique<QSettings>(settingsFilePath(productTitle), QSettings::IniFormat);
}

} // namespace vx

#include "shell/ztHelp.h"

#include "core/ztGlobals.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

QString HelpLanguageCode(int ALanguage)
{
    switch (ALanguage) {
    case 2:
        return QStringLiteral("de");
    case 3:
        return QStringLiteral("fr");
    case 4:
        return QStringLiteral("es");
    default:
        return QStringLiteral("en");
    }
}

QString HelpResource(int ALanguage)
{
    return QStringLiteral(":/help/%1/index.html").arg(HelpLanguageCode(ALanguage));
}

namespace {
// Copies a resource to a file; false when it cannot be read or written.
bool writeOut(const QString &resource, const QString &target)
{
    QFile source(resource);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !source.open(QIODevice::ReadOnly))
        return false;
    QFile out(target);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(source.readAll()) >= 0;
}
} // namespace

bool OpenHelp(int ALanguage)
{
    // A browser cannot read the program's resources: the pages go to files.
    if (TempFolder.isEmpty())
        return false;
    const QString folder = TempFolder + QStringLiteral("help/");
    const QString page = folder + HelpLanguageCode(ALanguage) + QStringLiteral("/index.html");
    if (!writeOut(QStringLiteral(":/help/help.css"), folder + QStringLiteral("help.css"))
        || !writeOut(HelpResource(ALanguage), page))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

#include "shell/ztHelp.h"

#include "core/ztGlobals.h"
#include "web/ThisAndThat.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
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

bool HasWebBrowser()
{
    if (!qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    // The desktop's opener starts whatever is registered; without a program for
    // web pages it fails without a word.
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()
           && (HasApplicationFor(QStringLiteral("text/html"))
               || HasApplicationFor(QStringLiteral("x-scheme-handler/http")));
}

bool OpenHelp(int ALanguage, QString *AError)
{
    const auto fail = [AError](const QString &why) {
        if (AError)
            *AError = why;
        return false;
    };
    // A browser cannot read the program's resources: the pages go to files.
    if (TempFolder.isEmpty())
        return fail(QStringLiteral("The help pages could not be written: there is no folder for temporary files."));
    const QString folder = TempFolder + QStringLiteral("help/");
    const QString page = folder + HelpLanguageCode(ALanguage) + QStringLiteral("/index.html");
    if (!writeOut(QStringLiteral(":/help/help.css"), folder + QStringLiteral("help.css"))
        || !writeOut(HelpResource(ALanguage), page))
        return fail(QStringLiteral("The help pages could not be written to \"%1\".").arg(folder));
    if (!HasWebBrowser())
        return fail(QStringLiteral("No web browser is installed to show the help pages. Install one, or open "
                                   "this file in a browser on another computer:\n%1").arg(page));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        return fail(QStringLiteral("The web browser could not be started to show the help pages:\n%1").arg(page));
    return true;
}

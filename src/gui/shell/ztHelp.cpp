#include "shell/ztHelp.h"

#include "core/ztGlobals.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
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
// Copies a resource to a file through the safe save; raises vx::Error with
// the cause when it cannot be written.
void writeOut(const QString &resource, const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        throw vx::Error(QStringLiteral("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(folder)));
    vx::copyFileSafely(resource, target);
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
    try {
        writeOut(QStringLiteral(":/help/help.css"), folder + QStringLiteral("help.css"));
        writeOut(HelpResource(ALanguage), page);
    } catch (const vx::Error &e) {
        return fail(QStringLiteral("The help pages could not be written:\n%1").arg(e.message()));
    }
    if (!HasWebBrowser())
        return fail(QStringLiteral("No web browser is installed to show the help pages. Install one, or open "
                                   "this file in a browser on another computer:\n%1").arg(page));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        return fail(QStringLiteral("The web browser could not be started to show the help pages:\n%1").arg(page));
    return true;
}

/*
 * Turns a page address of the current project into a file on disk and opens it in a chosen
 * program. RemoteNameOf gives the name that SiteCheckerGetRemoteFile takes, and the latter picks
 * HTTP, a local copy or a server transfer by the project's access. FillPageOpenWith builds a menu
 * whose entries call OpenSiteFileWith, which fetches a copy first unless the site is a local
 * folder.
 */
#include "sitetools/ztSiteFileAccess.h"

#include "core/ztClasses.h"
#include "core/ztCrawlViewKit.h"
#include "core/ztDataModuleReports.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "sitetools/ztSiteCheckerTools.h"
#include "sitetools/ztSiteChecker.h"
#include "web/ThisAndThat.h"
#include "web/ztInternetProgress.h"
#include "web/ztInternetTransfer.h"
#include "web/ztSiteFiles.h"

#include <QFileInfo>

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QFileInfo>
#include <QMenu>

namespace {

// A server name that climbs out of the site's folder is never used.
bool climbs(const QString &name)
{
    // Both kinds of slash separate segments, and only a whole segment of two dots matches:
    // "a/../b" is refused, while "notes..txt" passes.
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

} // namespace

QString RemoteNameOf(const QString &AURL)
{
    TZTProject *project = CurrentProject;
    // Without file access the address itself is the name, as the HTTP branch of
    // SiteCheckerGetRemoteFile needs.
    if (!project || project->NoAccess)
        return AURL;
    return project->GetFileNameOnServer(AURL);
}

bool SiteCheckerGetRemoteFile(const QString &ALocalFile, const QString &ARemoteFile, bool ASilent)
{
    TZTProject *project = CurrentProject;
    const QPointer<QWidget> owner = frmSiteChecker; // disabled while the transfer runs, when it exists
    QString error;
    bool ok = false;
    try {
        // Refusals are decided before any transfer and only fill error, leaving ok false, so they
        // are reported the same way as a failed transfer.
        if (!project) {
            error = vx::DMText(QStringLiteral("IDS_NoProject"));
        } else if (ARemoteFile.isEmpty() || climbs(ARemoteFile)) {
            error = SiteCheckerText(QStringLiteral("IDS_OutsideSite"), QStringLiteral("the file lies outside the site's folder"));
        } else if (project->NoAccess) {
            ok = DownloadURLToFile(owner, project, ARemoteFile, ALocalFile, error, ASilent);
        } else if (project->LocationType == tlLocal) {
            // Through the safe save: an earlier copy stays whole when this one fails.
            vx::copyFileSafely(ARemoteFile, ALocalFile);
            ok = true;
        } else if (ASilent) {
            // No window and no question: a server whose key is not known yet is refused.
            TProjectTransferHooks hooks;
            hooks.OnProgress = [](qint64, qint64, bool &) { QCoreApplication::processEvents(); };
            // The progress hook runs the event loop, so a click in the owner could start another
            // action in mid-transfer; disabling it prevents that. The guard tests the QPointer
            // again because the window may be gone by then.
            const bool wasEnabled = owner && owner->isEnabled();
            if (owner)
                owner->setEnabled(false);
            const auto enable = qScopeGuard([&] {
                if (owner)
                    owner->setEnabled(wasEnabled);
            });
            ok = TransferProjectFile(*project, false, ARemoteFile, ALocalFile, error, hooks);
        } else {
            ok = DownloadProjectFile(owner, project, ARemoteFile, ALocalFile, error, false);
        }
    } catch (const vx::Error &e) {
        ok = false;
        error = e.message();
    } catch (...) {
        ok = false;
    }
    if (!ok && !ASilent)
        ShowViewWarning(owner, vx::formatMessage(SiteCheckerText(QStringLiteral("IDS_4a"),
                                                                 QStringLiteral("Could not open remote file \"%s\".\nError: %s.\n"
                                                                                "Hint: Check the connection in the Project Settings -> Access Data.")),
                                                 {ARemoteFile, error}));
    return ok;
}

void FillPageOpenWith(QMenu *AMenu, const QString &AURL, bool AEnabled, QWidget *AOwner)
{
    AMenu->setEnabled(AEnabled && CurrentProject);
    AMenu->clear();
    // True only with a project set, so DefaultPage can be read; otherwise the menu stays empty.
    // The address is captured by value because the entry runs after this function has returned.
    if (AMenu->isEnabled())
        FillOpenWithMenu(AMenu, OpenWithFileName(AURL, CurrentProject->DefaultPage),
                         [AOwner, AURL](const QString &program) { OpenSiteFileWith(AOwner, AURL, program); });
}

bool OpenSiteFileWith(QWidget *AOwner, const QString &AURL, const QString &AProgram)
{
    TZTProject *project = CurrentProject;
    if (!project || project->NoAccess || !IsValidURL(AURL))
        return false;
    QString file;
    // A local site hands over its real file, so edits land in the site. Otherwise the program gets
    // a copy with the page's suffix, and nothing here sends changes back.
    if (project->LocationType == tlLocal) {
        file = project->GetFileNameOnServer(AURL);
    } else {
        try {
            file = NewLocalCopyFile(QFileInfo(OpenWithFileName(AURL, project->DefaultPage)).suffix());
        } catch (const vx::Error &e) {
            ShowViewWarning(AOwner, e.message());
            return false;
        }
        // Not silent, so a failed transfer has already been shown and needs no second message.
        if (!SiteCheckerGetRemoteFile(file, RemoteNameOf(AURL), false))
            return false;
    }
    if (StartWithProgram(AProgram, file))
        return true;
    ShowViewWarning(AOwner, vx::formatMessage(SiteCheckerText(QStringLiteral("IDS_CannotStart"),
                                                              QStringLiteral("Could not start \"%s\".")),
                                              {AProgram}));
    return false;
}

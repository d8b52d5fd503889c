#include "sitetools/ztSiteFileAccess.h"

#include "core/ztClasses.h"
#include "core/ztCrawlViewKit.h"
#include "core/ztDataModuleReports.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "sitetools/ztSiteCheckerTools.h"
#include "sitetools/ztSiteChecker.h"
#include "web/ztInternetProgress.h"

#include <QFile>

namespace {

// A server name that climbs out of the site's folder is never used.
bool climbs(const QString &name)
{
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

} // namespace

QString RemoteNameOf(const QString &AURL)
{
    TZTProject *project = CurrentProject;
    if (!project || project->NoAccess)
        return AURL;
    return project->GetFileNameOnServer(AURL);
}

bool SiteCheckerGetRemoteFile(const QString &ALocalFile, const QString &ARemoteFile, bool ASilent)
{
    TZTProject *project = CurrentProject;
    QWidget *owner = frmSiteChecker; // disabled while the transfer runs, when it exists
    QString error;
    bool ok = false;
    try {
        if (!project) {
            error = vx::DMText(QStringLiteral("IDS_NoProject"));
        } else if (ARemoteFile.isEmpty() || climbs(ARemoteFile)) {
            error = SiteCheckerText(QStringLiteral("IDS_OutsideSite"), QStringLiteral("the file lies outside the site's folder"));
        } else if (project->NoAccess) {
            ok = DownloadURLToFile(owner, project, ARemoteFile, ALocalFile, error, ASilent);
        } else if (project->LocationType == tlLocal) {
            QFile source(ARemoteFile);
            QFile::remove(ALocalFile);
            ok = source.copy(ALocalFile);
            if (!ok)
                error = source.errorString();
        } else {
            ok = DownloadProjectFile(owner, project, ARemoteFile, ALocalFile, error, ASilent);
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

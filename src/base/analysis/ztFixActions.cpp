/*
 * Maps the fix action code of a check item to one tool, runs it and turns its answer into an
 * outcome and, after a change, a new item status. The editor cases share a path: work out a remote
 * name and a local working copy, fetch one into the other, then open the editor on the copy. The
 * project's NoAccess field is the shared switch: RunFixAction sets it first, and both the choice
 * of remote name and FetchWorkingCopy read it. Every return before the final status call leaves
 * the item's status as it was.
 */
#include "analysis/ztFixActions.h"

#include "analysis/ztOptimizationData.h"
#include "core/ztClasses.h"
#include "core/ztProjectLock.h"
#include "core/ztProjectTypes.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "web/ThisAndThat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// The project's NoAccess as it was before the fix, whatever way the fix ends.
class TNoAccessGuard
{
public:
    // The old value is taken in the initialiser list, before the body can overwrite it. With
    // readOnly false the field keeps its value, so a project that already lacks access stays that
    // way.
    TNoAccessGuard(TZTProject *project, bool readOnly) : m_project(project), m_saved(project->NoAccess)
    {
        if (readOnly)
            m_project->NoAccess = true;
    }
    ~TNoAccessGuard() { m_project->NoAccess = m_saved; }
    // A copy would write the old value back a second time, at the end of its own life.
    TNoAccessGuard(const TNoAccessGuard &) = delete;
    TNoAccessGuard &operator=(const TNoAccessGuard &) = delete;

private:
    TZTProject *m_project;
    bool m_saved;
};

bool copyLocalFile(const QString &source, const QString &target, QString &error)
{
    // A folder fails this test too, so only a regular file or a link to one is copied.
    if (!QFileInfo(source).isFile()) {
        error = QStringLiteral("The file \"%1\" does not exist.").arg(source);
        return false;
    }
    // Through the safe save: the working copy of an earlier fix stays whole
    // when this copy fails.
    try {
        vx::copyFileSafely(source, target);
    } catch (const vx::Error &e) {
        // Turned into a flag and a text, so that FetchWorkingCopy reports a failed copy the same
        // way as a failed download.
        error = e.message();
        return false;
    }
    return true;
}

// The local file a text names: a "file:" address or an absolute path.
QString localFileOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(t).toLocalFile();
    // A relative path gives an empty string, which MayOpenExtraData refuses.
    return QDir::isAbsolutePath(t) ? t : QString();
}

// The file must come in canonical form; only the folder is resolved here. The added slash makes
// the match end at a folder name: "/data/site2/a.htm" is not inside "/data/site".
bool isInsideFolder(const QString &canonicalFile, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = QFileInfo(folder).canonicalFilePath();
    // A folder that does not exist resolves to an empty string, and the bare slash would then
    // match every absolute Unix path.
    return !root.isEmpty() && canonicalFile.startsWith(root + QLatin1Char('/'));
}

QString outsideRootError()
{
    return QStringLiteral("The address lies outside the site's root folder.");
}

} // namespace

QString AnalysisWorkFolder(const TZTProject *AProject)
{
    const QString folder = GetProjectFolder(AProject) + QStringLiteral("Analysis/");
    // mkpath also succeeds when the folder is already there, so each fix can call this.
    if (!QDir().mkpath(folder))
        throw vx::Error(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
    return folder;
}

// The copy is named by the file name alone: "/a/index.htm" and "/b/index.htm" use the same local
// file, and the later fetch replaces the earlier one.
QString WorkingCopyName(const QString &AFolder, const QString &AURL, const QString &ADefaultPage)
{
    const QString folder = AFolder.endsWith(QLatin1Char('/')) ? AFolder : AFolder + QLatin1Char('/');
    // Only the name is cut: a '&' in the folder's own path must stay.
    QString name = StripURLParams(ExtractURLFileName(AURL, ADefaultPage)).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || !vx::confinedPath(folder, name))
        name = QStringLiteral("temp.htm");
    return folder + name;
}

bool FetchWorkingCopy(TZTProject *AProject, TFixActionHost &AHost, const QString &ARemoteFile,
                      const QString &ALocalFile, bool AQuiet, QString &AError)
{
    AError.clear();
    // NoAccess is tested before the location type, so a read-only run fetches over HTTP even for a
    // site in a local folder. ARemoteFile must then be a web address, otherwise a path.
    if (AProject->NoAccess)
        return AHost.DownloadURL(ARemoteFile, ALocalFile, AQuiet, AError);
    if (AProject->LocationType != tlFTP && AProject->LocationType != tlSFTP)
        return copyLocalFile(ARemoteFile, ALocalFile, AError);
    return AHost.DownloadProjectFile(ARemoteFile, ALocalFile, AQuiet, AError);
}

bool MayOpenExtraData(const TZTProject *AProject, const QString &AExtraData)
{
    if (IsWebAddress(AExtraData))
        return true;
    const QString file = localFileOf(AExtraData);
    // The canonical path is empty for a file that does not exist, so such a file is refused below.
    const QString canonical = file.isEmpty() ? QString() : QFileInfo(file).canonicalFilePath();
    if (canonical.isEmpty() || !AProject)
        return false;
    const auto projectFolder = vx::projectDataFolder(AProject->ProjectID());
    if (projectFolder && isInsideFolder(canonical, *projectFolder))
        return true;
    // LocalFolder counts only for a local site; for other location types it opens nothing.
    return AProject->LocationType == tlLocal && isInsideFolder(canonical, AProject->LocalFolder);
}

TFixResult RunFixAction(TZTProject *AProject, TsviValueItem *AItem, bool AReadOnly,
                        TFixActionHost &AHost, const TFixTools &ATools)
{
    TFixResult result;
    if (!AProject || !AItem)
        return result;
    // Stays in force until the function returns, so the tools also run with the changed NoAccess,
    // and an exception restores it as well.
    TNoAccessGuard noAccess(AProject, AReadOnly);
    bool changed = false;
    const vx::FixTool tool = vx::fixToolOf(AItem->FixAction);
    switch (tool) {
    case vx::FixTool::None:
        return result;
    case vx::FixTool::HomePageEditor:
    case vx::FixTool::PageEditor: {
        // Tested before the work folder is made or anything is fetched, so an unavailable editor
        // leaves no traces.
        if (!ATools.ShowHTMLEditor)
            return {TFixOutcome::NotAvailable, {}, {}};
        const bool home = tool == vx::FixTool::HomePageEditor;
        const QString address = home ? AProject->URL : AItem->Title;
        const QString local = WorkingCopyName(AnalysisWorkFolder(AProject), address, AProject->DefaultPage);
        QString remote = address;
        if (!AProject->NoAccess)
            remote = home ? AProject->GetPathOnServer(QString()) : AProject->GetFileNameOnServer(address);
        if (remote.isEmpty())
            return {TFixOutcome::Refused, address, outsideRootError()};
        QString error;
        if (!FetchWorkingCopy(AProject, AHost, remote, local, false, error))
            return {TFixOutcome::FetchFailed, remote, error};
        THTMLEditorRequest request;
        request.LocalFile = local;
        request.RemoteFile = remote;
        request.Item = AItem;
        request.BaseURL = AItem->Title;
        request.ExtraData = AItem->ExtraData;
        request.FixAction = AItem->FixAction;
        request.IsRemote = true;
        changed = ATools.ShowHTMLEditor(request);
        break;
    }
    case vx::FixTool::RobotsEditor: {
        if (!ATools.ShowRobotsEditor)
            return {TFixOutcome::NotAvailable, {}, {}};
        const QString local = AnalysisWorkFolder(AProject) + QStringLiteral("robots.txt");
        const QString remote = AProject->NoAccess
                                   ? IncludeTrailingSlash(ExtractRootURL(AProject->URL)) + QStringLiteral("robots.txt")
                                   : AProject->GetPathOnServer(QStringLiteral("robots.txt"));
        if (remote.isEmpty())
            return {TFixOutcome::Refused, QStringLiteral("robots.txt"), outsideRootError()};
        // A site without robots.txt starts from an empty file.
        QString error;
        if (!FetchWorkingCopy(AProject, AHost, remote, local, true, error)) {
            // Truncating also clears a copy left by an earlier fix, which would otherwise appear
            // as the site's current file.
            QFile empty(local);
            if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return {TFixOutcome::FetchFailed, local, empty.errorString()};
        }
        changed = ATools.ShowRobotsEditor(local, remote, AItem, true);
        break;
    }
    case vx::FixTool::SitemapGenerator:
    case vx::FixTool::SubmissionRecommended:
    case vx::FixTool::SubmitEngine: {
        // These tools take over the main window: the dialog ends first.
        std::function<void()> run;
        // Copying an unset function gives an unset one, which the test below catches. A lambda is
        // never unset, so SubmitEngine has to be tested before it is wrapped.
        if (tool == vx::FixTool::SitemapGenerator)
            run = ATools.ShowSiteMapGenerator;
        else if (tool == vx::FixTool::SubmissionRecommended)
            run = ATools.SubmitRecommended;
        else if (ATools.SubmitEngine)
            run = [&] { ATools.SubmitEngine(AItem); };
        if (!run)
            return {TFixOutcome::NotAvailable, {}, {}};
        // Comes after the availability test, so the dialog stays open when there is no tool to
        // run.
        AHost.EndDialog();
        run();
        // These tools return nothing, so running one counts as a change.
        changed = true;
        break;
    }
    case vx::FixTool::OpenURL:
        if (!MayOpenExtraData(AProject, AItem->ExtraData))
            return {TFixOutcome::Refused, AItem->ExtraData, QString()};
        AHost.OpenURL(AItem->ExtraData);
        return {TFixOutcome::Unchanged, {}, {}};
    }
    if (!changed)
        return {TFixOutcome::Unchanged, {}, {}};
    SetOptimizationStatus(AProject, AItem, osUnknown);
    return {TFixOutcome::Changed, {}, {}};
}

#pragma once
// The fix dispatcher of the optimisation item dialog: from an item's fix
// action code to the tool that repairs what its check found, with the local
// working copy that the editors work on.
//
// The tools belong to other parts of the program; the caller hands in those
// it has, and a tool it has not is "not available" and its code changes
// nothing. Transfers and messages go through the caller's host, so
// the dispatcher runs the same under the dialog and in tests.
#include "core/ztToolRequests.h"

#include <QString>

#include <functional>

class TsviValueItem;
class TZTProject;

// The tools a fix may open. The editors answer whether they changed the file
// (saved or uploaded it).
struct TFixTools
{
    std::function<bool(const THTMLEditorRequest &)> ShowHTMLEditor;
    std::function<bool(const QString &LocalFile, const QString &RemoteFile, TsviValueItem *Item,
                       bool IsRemote)>
        ShowRobotsEditor;
    std::function<void()> ShowSiteMapGenerator;
    // The automatic submission with the recommended engines selected.
    std::function<void()> SubmitRecommended;
    // The submission view for the item's one engine.
    std::function<void(TsviValueItem *)> SubmitEngine;
};

// What the dispatcher asks of the window it runs under.
class TFixActionHost
{
public:
    virtual ~TFixActionHost() = default;
    // HTTP download of URL into LocalFile; Quiet shows no progress window.
    virtual bool DownloadURL(const QString &URL, const QString &LocalFile, bool Quiet,
                             QString &Error) = 0;
    // FTP or SFTP download of the project's RemoteFile into LocalFile.
    virtual bool DownloadProjectFile(const QString &RemoteFile, const QString &LocalFile,
                                     bool Quiet, QString &Error) = 0;
    // Opens an address in the web browser.
    virtual bool OpenURL(const QString &URL) = 0;
    // Ends the item dialog with Cancel (before a tool takes over the window).
    virtual void EndDialog() = 0;
};

enum class TFixOutcome {
    Nothing,      // the code opens nothing
    NotAvailable, // its tool is not part of the program yet
    Refused,      // the address or file it names may not be opened
    FetchFailed,  // the working copy could not be fetched
    Unchanged,    // the tool ran and changed nothing
    Changed       // the tool changed the site: the item is unknown again
};

struct TFixResult
{
    TFixOutcome Outcome = TFixOutcome::Nothing;
    QString RemoteFile; // the file that could not be fetched or was refused
    QString Error;      // why
};

// The project's folder for working copies (its data folder + "Analysis/"),
// created. vx::Error when it cannot be made.
QString AnalysisWorkFolder(const TZTProject *AProject);

// The working copy of a page: the file name of its address (the project's
// default page for a folder address), cut at the first '?', '#' or '&', in
// AFolder; "temp.htm" when that leaves no usable name.
QString WorkingCopyName(const QString &AFolder, const QString &AURL, const QString &ADefaultPage);

// Fetches RemoteFile into LocalFile: over HTTP when the project has no
// access to its files, by a copy when the site lies in a local folder, else
// over FTP or SFTP.
bool FetchWorkingCopy(TZTProject *AProject, TFixActionHost &AHost, const QString &ARemoteFile,
                      const QString &ALocalFile, bool AQuiet, QString &AError);

// Whether ExtraData of a "open the address" item may be opened: an http or
// https address, or a file inside the project's data folder or its site folder.
bool MayOpenExtraData(const TZTProject *AProject, const QString &AExtraData);

// Runs the fix of AItem's code. AReadOnly (the dialog's browser-version box)
// makes the fix fetch over HTTP as if the project had no file access; the
// project's NoAccess is back to its old value on every way out. When a tool
// reports a change, the item becomes osUnknown and the project modified.
TFixResult RunFixAction(TZTProject *AProject, TsviValueItem *AItem, bool AReadOnly,
                        TFixActionHost &AHost, const TFixTools &ATools);

#pragma once
// Calls that cross from one feature to another's tool go through this one
// table. Each feature registers its providers from its own register function,
// which the shell calls at start-up (RegisterAllTools in the shell); no
// feature includes another. A call whose provider is missing tells the user
// the tool is not available and changes nothing.
#include "core/ztToolRequests.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TEngineInfo;
class TKeywordItem;
class TTopURLItem;
class TXMLUrlItem;
class TsviValueItem;
class TZTProject;

struct TToolProviders
{
    // Site files (site checker): copies the site file ARemoteFile (the page's
    // address when the project has no file access, else its name on the
    // server or in the local folder) into ALocalFile; unless ASilent a
    // failure is shown. True on success.
    std::function<bool(const QString &ALocalFile, const QString &ARemoteFile, bool ASilent)>
        GetRemoteFile;
    // The HTML editor, modal; true when it saved or uploaded the file.
    std::function<bool(const THTMLEditorRequest &)> ShowHTMLEditor;
    // The robots.txt editor on a local copy, modal; true when a save
    // succeeded while it was open.
    std::function<bool(const QString &AFileName, const QString &ARemoteName, TsviValueItem *AItem,
                       bool AIsRemote)>
        ShowRobotsEditor;
    // The custom scan dialog: true on OK after the process-wide crawl
    // settings were written.
    std::function<bool()> ShowCustomScan;
    // The URL properties dialog over the items; true on OK after they were
    // written back.
    std::function<bool(const QList<TXMLUrlItem *> &AItems, bool AShowSitemap, bool AShowAdditional)>
        EditURLProperties;
    // Shows the SEO analyzer and analyses one page for one keyword.
    std::function<void(const QString &AURL, const QString &AKeyword)> AnalyseURL;
    // The addresses of the pages the SEO analyzer crawled last (empty when
    // it has not crawled).
    std::function<QStringList()> AnalyzerCrawledURLs;
    // Shows the site map generator (the site-map fix).
    std::function<void()> ShowSiteMapGenerator;

    // Keyword research.
    std::function<bool(QWidget *AParent, QStringList &AKeywords)> ImportKeywordsFromClipboard;
    // The first fifteen parts of the clipboard's text, as the clipboard
    // import's preview fields show them.
    std::function<bool(QWidget *AParent, QStringList &AFifteen)> ClipboardPreview;
    std::function<bool(QStringList &AKeywords)> SelectKeywordsFromBox;
    std::function<bool(const QString &AURL, QStringList &AKeywords)> GetKeywordsFromURL;
    // The keyword analyzer's jobs: the keyword's top URLs fetched with the
    // engine (none: no link popularity), at most AMax; the given top URLs
    // measured for the keyword. True when the job ended with OK.
    std::function<bool(QWidget *AParent, TKeywordItem *AKeyword, TEngineInfo *AEngine, int AMax)>
        AnalyzeKeyword;
    std::function<bool(QWidget *AParent, const QList<TTopURLItem *> &AItems, TEngineInfo *AEngine,
                       const QString &AKeyword)>
        AnalyzeTopURLs;
    std::function<void()> RunEngineWizard;
    std::function<void()> ShowExportEngines;

    // Submission: selects the recommended engines and shows the automatic
    // submission; shows the submission view for the item's one engine.
    std::function<void()> SelectRecommended;
    std::function<void(TsviValueItem *AItem)> SelectEngineForSubmission;
};

// The one table, filled by the features at start-up.
TToolProviders &ToolProviders();

// Says that a tool is not part of the program yet (a box over AParent,
// nothing in an unattended run).
void ShowToolNotAvailable(QWidget *AParent = nullptr);

// The calls: each runs the provider, or says the tool is not available and
// returns false (nothing is changed). In a namespace of their own, because
// the providers carry the same names in their features.
namespace Tools {

bool GetRemoteFile(const QString &ALocalFile, const QString &ARemoteFile, bool ASilent);
bool ShowHTMLEditor(const THTMLEditorRequest &ARequest);
bool ShowRobotsEditor(const QString &AFileName, const QString &ARemoteName, TsviValueItem *AItem,
                      bool AIsRemote);
bool ShowCustomScan();
bool EditURLProperties(const QList<TXMLUrlItem *> &AItems, bool AShowSitemap, bool AShowAdditional);
bool AnalyseURL(const QString &AURL, const QString &AKeyword);
bool ShowSiteMapGenerator();
bool ImportKeywordsFromClipboard(QWidget *AParent, QStringList &AKeywords);
bool ClipboardPreview(QWidget *AParent, QStringList &AFifteen);
bool SelectKeywordsFromBox(QStringList &AKeywords);
bool GetKeywordsFromURL(const QString &AURL, QStringList &AKeywords);
bool AnalyzeKeyword(QWidget *AParent, TKeywordItem *AKeyword, TEngineInfo *AEngine, int AMax);
bool AnalyzeTopURLs(QWidget *AParent, const QList<TTopURLItem *> &AItems, TEngineInfo *AEngine,
                    const QString &AKeyword);
bool RunEngineWizard();
bool ShowExportEngines();
bool SelectRecommended();
bool SelectEngineForSubmission(TsviValueItem *AItem);

} // namespace Tools

// Project saving: features that keep per-project files beside the project
// (the site map list, the backlinks list) register a saver; the main window's
// Save and Save As run every saver after the project file was written. A
// saver reports failure by throwing vx::Error.
using TProjectSaver = std::function<void(TZTProject *AProject)>;
void RegisterProjectSaver(const QString &AName, TProjectSaver ASaver);
void UnregisterProjectSaver(const QString &AName);
// Runs every saver; the first failure propagates after all were tried.
void RunProjectSavers(TZTProject *AProject);

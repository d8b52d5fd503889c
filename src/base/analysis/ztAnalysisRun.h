#pragma once
// The website analysis run: walks the checked nodes of the view's tree in the
// order shown, prepares shared data when it enters a group, runs each check
// through one dispatcher with the same status rules after every check, and at
// the end rates the site and stores the result in the project, its history
// and the summary. Everything runs on the GUI thread; checks wait through
// WaitStep, where a stop request ends the run.
#include "analysis/ztPageFetcher.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>

class QObject;
class TAnalysisNode;
class TAnalysisTree;
class TLinkCheckManager;
class TRankingData;
class TsviValueItem;
class TZTProject;

// What the run asks of the view around it. Nothing here is called for the
// user-facing parts (messages, progress, summary) in an unattended run.
class TAnalysisRunHost
{
public:
    virtual ~TAnalysisRunHost() = default;

    virtual void ShowWarning(const QString &AText) = 0;
    // The progress window: two status lines (empty: unchanged) and two bars
    // (position -1: unchanged), as UpdateAnalysisProgress takes them.
    virtual void ShowProgress(const QString &AStatus) = 0;
    virtual void UpdateProgress(const QString &AStatus, const QString &AStatus2, int APos1, int AMax1,
                                int APos2, int AMax2) = 0;
    virtual void HideProgress() = 0;
    // The result columns ("Details", "Importance", "Rating") against "Status".
    virtual void ShowResultColumns(bool AReady) = 0;
    virtual void RepaintItem(TsviValueItem *AItem) = 0;
    virtual void UpdateActions() = 0;
    // The main window's status (caption and summary).
    virtual void UpdateMainStatus() = 0;
    // The history list and the rating history from the ".adb" files.
    virtual void ReloadHistory() = 0;
    // The optimisation view writes the analysis report; false with the reason
    // in AError when no report was written.
    virtual bool GenerateReport(QString &AError) = 0;
    // The summary dialog with the instruction text, after a normal end.
    virtual void ShowSummary(const QString &AInstruction) = 0;
    // A check replaces the sub-item nodes below ANode while the run is on:
    // rows AFirst..ALast are removed (AInsert false) or inserted between
    // these two calls.
    virtual void BeginSubNodes(TAnalysisNode *ANode, int AFirst, int ALast, bool AInsert)
    {
        Q_UNUSED(ANode);
        Q_UNUSED(AFirst);
        Q_UNUSED(ALast);
        Q_UNUSED(AInsert);
    }
    virtual void EndSubNodes(bool AInsert) { Q_UNUSED(AInsert); }
};

class TAnalysisRun : public QObject
{
    Q_OBJECT
public:
    // How a run ended.
    enum TResult {
        rsCompleted, // every checked item had its turn
        rsNotStarted, // no project, unreachable site, or a run in progress
        rsFailed,    // the home page could not be analysed
        rsStopped    // a stop request ended it
    };

    explicit TAnalysisRun(TAnalysisRunHost *AHost, QObject *parent = nullptr);
    ~TAnalysisRun() override;

    // ---- set by the view -----------------------------------------------------
    TAnalysisTree *Tree = nullptr;
    TPageFetcher *Fetcher = nullptr;
    // The widget disabled while the start address is tested.
    QObject *Form = nullptr;
    bool AutoHistory = true;
    bool AutoReport = true;

    // ---- owned by the run, used by the checks ---------------------------------
    TLinkCheckManager *LinkCheckManager() const { return m_manager; }
    TRankingData *RankingData() const { return m_ranking.get(); }

    // ---- the run --------------------------------------------------------------
    // "Start Analysis" on the current project (CurrentProject and
    // CurrentProjectFileName). Returns when the run has ended.
    TResult Start();
    // "Stop Analysis": the run ends at its next wait step.
    void Stop();
    // Pauses or resumes the crawl of the technical preparation.
    void SetPaused(bool APaused);
    // Lets the window handle what is pending; raises vx::SilentAbort after a
    // stop request or when the application is closing. Every check calls it
    // in its loops. A loop that waits for something outside (the crawl, the
    // browser, a download) passes AWaitMs (10) to wait that long at most for
    // new events instead of spinning.
    void WaitStep(int AWaitMs = 0);
    // The crawl of this run is stored already (the preparation saved it).
    void SetTechnicalDataSaved() { m_technicalSaved = true; }
    // Whether the run started the technical crawl ahead of its group, which
    // then only waits for it; true once.
    bool TakeEarlyCrawl() { return std::exchange(m_earlyCrawl, false); }

    // The project's "Analysis/" folder (created); vx::Error without a project.
    static QString DataFolder(const TZTProject *AProject);

    bool Running() const { return FRunning; }
    bool Aborted() const { return FAborted; }
    int ItemsCount() const { return FItemsCount; }
    int ErrorsCount() const { return FErrorsCount; }
    int WarningsCount() const { return FWarningsCount; }
    QString LastError() const { return FLastError; }
    void SetLastError(const QString &AError) { FLastError = AError; }
    TAnalysisNode *ActiveNode() const { return FActiveNode; }
    TsviValueItem *ActiveItem() const { return FActiveItem; }
    TZTProject *Project() const;
    // The project a check works on when it runs on its own, outside Start
    // (a run in progress keeps its own).
    void SetProject(TZTProject *AProject);
    // The project's "Analysis/" folder of the current run.
    QString DataFolderPath() const { return m_dataFolder; }
    // The project's site lies on the local disk.
    bool LocalProject() const;

    // The progress window's status lines and bars (see the host).
    void Progress(const QString &AStatus, const QString &AStatus2, int APos1 = -1, int AMax1 = 0,
                  int APos2 = -1, int AMax2 = 0);

    // The dispatcher: presets, the check of the item's ID, the status rules.
    void AnalyzeItem(TAnalysisNode *ANode, TsviValueItem *AItem);

    // The sub-items of a check with their nodes (ANode: the check's node,
    // nullptr when the tree does not show it): all removed, or one appended
    // with a node without a box.
    void ClearSubItems(TAnalysisNode *ANode, TsviValueItem *AItem);
    TsviValueItem *AddSubItem(TAnalysisNode *ANode, TsviValueItem *AItem);
    // A sub-item rated like a check counts as a warning (50 to 74) or an
    // error (below 50) of the run.
    void CountRating(int AValue);
    // Tells the view that an item's texts or state changed.
    void RepaintItem(TsviValueItem *AItem) { m_host->RepaintItem(AItem); }
    // The competitor pages have been prepared in this run.
    bool Top10Analized() const { return FTop10Analized; }

    // The text of a check that is not part of this version.
    static QString CheckNotAvailableText();

private:
    void run();
    void loadCurrentProject();
    void startCrawlEarly(const QList<TAnalysisNode *> &ANodes);
    void runNodes(const QList<TAnalysisNode *> &ANodes, int ATotal);
    void dropEarlyCrawl();
    void prepareGroup(TsviValueItem *AGroup);
    bool complete(); // false when the project or the crawl could not be saved
    bool finishNormally(); // false when the history or the report was not written
    bool canStart();
    void warn(const QString &AText);

    TAnalysisRunHost *m_host;
    TLinkCheckManager *m_manager;
    std::unique_ptr<TRankingData> m_ranking;
    QPointer<TZTProject> m_project;
    QString m_projectFileName;
    QString m_dataFolder;

    bool FRunning = false;
    bool FAborted = false;
    bool m_inRun = false;
    bool m_earlyCrawl = false;
    int FItemsCount = 0;
    int FErrorsCount = 0;
    int FWarningsCount = 0;
    QString FLastError;
    TAnalysisNode *FActiveNode = nullptr;
    TsviValueItem *FActiveItem = nullptr;
    bool FTop10Analized = false;
    bool m_technicalSaved = false;
};

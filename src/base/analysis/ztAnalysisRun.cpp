#include "analysis/ztAnalysisRun.h"

#include "analysis/ztAnalysisCatalogue.h"
#include "analysis/ztAnalysisChecks.h"
#include "analysis/ztAnalysisTree.h"
#include "analysis/ztHomePage.h"
#include "analysis/ztTechnicalData.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztProjectLock.h"
#include "core/ztRankingData.h"
#include "core/ztUtils.h"
#include "core/ztUtilsText.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Wait.h"
#include "web/ztFailureText.h"
#include "web/ztSiteMapManager.h"

#include <QCoreApplication>
#include <QDir>

namespace {

constexpr int kStepMs = 10; // a wait for something outside
constexpr int kAnalysisEndSound = 2;

bool g_closing = false;

// The run's flag that another start must wait for, also when it unwinds.
class TInRun
{
public:
    explicit TInRun(bool &flag) : m_flag(flag) { m_flag = true; }
    ~TInRun() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

TAnalysisRun::TAnalysisRun(TAnalysisRunHost *AHost, QObject *parent)
    : QObject(parent), m_host(AHost), m_manager(new TLinkCheckManager(this)),
      m_ranking(std::make_unique<TRankingData>())
{
    static const bool hooked = [] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { g_closing = true; });
        return true;
    }();
    Q_UNUSED(hooked);
}

TAnalysisRun::~TAnalysisRun() = default;

QString TAnalysisRun::DataFolder(const TZTProject *AProject)
{
    if (!AProject)
        throw vx::Error(AnalysisText(QStringLiteral("IDS_55")));
    const QString folder = GetProjectFolder(AProject) + QStringLiteral("Analysis/");
    if (!QDir().mkpath(folder))
        throw vx::Error(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
    return folder;
}

QString TAnalysisRun::CheckNotAvailableText()
{
    return AnalysisText(QStringLiteral("IDS_CheckNotAvailable"));
}

TZTProject *TAnalysisRun::Project() const
{
    return m_project;
}

void TAnalysisRun::SetProject(TZTProject *AProject)
{
    if (!m_inRun)
        m_project = AProject;
}

bool TAnalysisRun::LocalProject() const
{
    return m_project && m_project->IsLocal();
}

void TAnalysisRun::warn(const QString &AText)
{
    if (!ScheduledMode)
        m_host->ShowWarning(AText);
}

void TAnalysisRun::Progress(const QString &AStatus, const QString &AStatus2, int APos1, int AMax1, int APos2,
                            int AMax2)
{
    if (!ScheduledMode)
        m_host->UpdateProgress(AStatus, AStatus2, APos1, AMax1, APos2, AMax2);
}

void TAnalysisRun::WaitStep(int AWaitMs)
{
    if (AWaitMs > 0)
        vx::pumpFor(AWaitMs);
    else
        QCoreApplication::processEvents();
    if (FAborted || g_closing)
        throw vx::SilentAbort();
}

void TAnalysisRun::SetPaused(bool APaused)
{
    m_manager->SetPaused(APaused);
}

bool TAnalysisRun::canStart()
{
    TZTProject *project = CurrentProject;
    if (!project) {
        FLastError = AnalysisText(QStringLiteral("IDS_55"));
        warn(FLastError);
        return false;
    }
    QString url = project->URL;
    if (!CheckURLReachable(Form, url)) {
        FLastError = vx::formatMessage(vx::DMText(QStringLiteral("IDS_WrongURL2")), {project->URL});
        warn(FLastError);
        return false;
    }
    project->URL = url;
    return true;
}

TAnalysisRun::TResult TAnalysisRun::Start()
{
    if (m_inRun || !Tree)
        return rsNotStarted;
    FLastError.clear();
    if (!canStart())
        return rsNotStarted;
    const TInRun inRun(m_inRun);
    m_project = CurrentProject;
    m_projectFileName = CurrentProjectFileName;
    TSiteAnalysisItem *analysis = m_project->AnalysisItem();

    analysis->Status = visActive;
    m_host->ShowResultColumns(false);
    FAborted = false;
    m_technicalSaved = false;
    FRunning = true;
    m_manager->SetPaused(false);
    m_host->UpdateActions();
    if (!ScheduledMode)
        m_host->ShowProgress(AnalysisText(QStringLiteral("IDS_138")));
    QCoreApplication::processEvents();

    TResult result = rsCompleted;
    try {
        m_dataFolder = DataFolder(m_project);
        m_ranking->Begin(TRankingData::FileName(m_dataFolder));
        run();
    } catch (const vx::SilentAbort &) {
        result = FAborted ? rsStopped : rsFailed;
    } catch (const std::exception &e) {
        FLastError = QString::fromStdString(e.what());
        if (const auto *error = dynamic_cast<const vx::Error *>(&e))
            FLastError = error->message();
        result = FAborted ? rsStopped : rsFailed;
        if (!FAborted)
            warn(AnalysisText(QStringLiteral("IDS_139")) + QLatin1Char(' ') + FLastError);
    }
    const bool saved = m_project && complete();
    if (result == rsCompleted && m_project && !finishNormally())
        result = rsFailed;
    if (result == rsCompleted && !saved)
        result = rsFailed;
    return result;
}

void TAnalysisRun::run()
{
    FItemsCount = FErrorsCount = FWarningsCount = 0;
    // Groups and checks only: the checks replace the sub-item nodes below
    // them while the run walks this list.
    QList<TAnalysisNode *> nodes = Tree->Nodes();
    nodes.removeIf([](const TAnalysisNode *node) { return node->Level() > 1; });
    int total = 0;
    for (TAnalysisNode *node : nodes)
        if (node->Level() == 1 && node->IsChecked()) {
            node->Item->Status = visPending;
            ++total;
        }
    Progress(QString(), QString(), -1, 0, 0, total);

    startCrawlEarly(nodes);
    try {
        runNodes(nodes, total);
    } catch (...) {
        // Ended before the technical group took the crawl (a stop, a failed
        // home page or an earlier group): the stored crawl stays.
        dropEarlyCrawl();
        throw;
    }
}

void TAnalysisRun::runNodes(const QList<TAnalysisNode *> &ANodes, int ATotal)
{
    TSiteAnalysisItem *analysis = m_project->AnalysisItem();
    loadCurrentProject();
    analysis->Status = visActive;
    FTop10Analized = false;

    int done = 0;
    for (TAnalysisNode *node : ANodes) {
        WaitStep();
        const int level = node->Level();
        if (level == 0 && node->IsChecked()) {
            prepareGroup(node->Item);
            node->Item->Status = visCompleted;
        } else if (level == 1 && node->IsChecked()) {
            // The overall bar counts finished items: full only after the last.
            AnalyzeItem(node, node->Item);
            ++done;
            Progress(QString(), QString(), -1, 0, done, ATotal);
        }
        if (!m_project)
            throw vx::SilentAbort();
        if (node->HasCheckBox)
            node->Item->Checked = node->IsChecked();
    }
}

// The crawl reads nothing of the home page: it runs while the browser loads
// that page, when the technical group will be entered.
void TAnalysisRun::startCrawlEarly(const QList<TAnalysisNode *> &ANodes)
{
    m_earlyCrawl = false;
    for (const TAnalysisNode *node : ANodes)
        if (node->Level() == 0 && node->Item->ID == kTechnicalGroupID && node->IsChecked()
            && GroupPreparations().contains(kTechnicalGroupID)) {
            SetupTechnicalCrawl(m_manager, m_project, m_project->AnalysisItem(), g_MaxThreads);
            StartTechnicalCrawl(m_manager);
            m_earlyCrawl = true;
            return;
        }
}

// A run that ends before the technical group stops the crawl it started and
// keeps the stored one, as a run that never started it would.
void TAnalysisRun::dropEarlyCrawl()
{
    if (!std::exchange(m_earlyCrawl, false))
        return;
    m_manager->Stop();
    vx::waitUntil([this] { return !m_manager->Scanning; }, 30000);
    m_manager->ClearList();
    if (!m_dataFolder.isEmpty())
        LoadTechnicalData(m_manager, TechnicalDataFileName(m_dataFolder));
}

void TAnalysisRun::loadCurrentProject()
{
    TSiteAnalysisItem *analysis = m_project->AnalysisItem();
    m_host->ShowResultColumns(analysis->Status != visActive);
    m_project->InitTop10();
    QString error;
    bool ok = false;
    if (Fetcher) {
        THomePageLoad load;
        load.Fetcher = Fetcher;
        load.WaitStep = [this] { WaitStep(kStepMs); };
        load.TimeoutSec = g_Timeout;
        load.Status = [this](const QString &a, const QString &b) { Progress(a, b); };
        ok = LoadHomePage(m_project, m_dataFolder, load, error);
    } else {
        error = QStringLiteral("No browser is available to load the home page.");
    }
    if (ok) {
        m_host->ReloadHistory();
        return;
    }
    FLastError = error;
    if (FAborted) {
        analysis->Status = visAborted;
    } else {
        warn(AnalysisText(QStringLiteral("IDS_139")) + QLatin1Char(' ') + FLastError);
        analysis->Status = visFailed;
    }
    throw vx::SilentAbort();
}

void TAnalysisRun::prepareGroup(TsviValueItem *AGroup)
{
    const int id = AGroup->ID;
    // The competitor pages are loaded for both groups: the ranking group's
    // check may replace the list that the home-page group then compares.
    // Marked as done also when an error ends the preparation early.
    if (id == 1536 || id == 1792)
        FTop10Analized = true;
    if (const TGroupPreparation prepare = GroupPreparations().value(id))
        prepare(*this, AGroup);
}

void TAnalysisRun::AnalyzeItem(TAnalysisNode *ANode, TsviValueItem *AItem)
{
    FActiveNode = ANode;
    FActiveItem = AItem;
    Progress(AItem->Title, QString());
    AItem->Recommendation = AnalysisText(QStringLiteral("IDS_179"));
    AItem->RecCase = 0;
    // Whether the report shows an item is a layout choice: only an exclusion
    // keeps it out of the analysis and the rating.
    if (AItem->OptimizationStatus == osExcluded || IsExcludedForAllProjects(AItem->ID)) {
        AItem->SetValue(100);
        AItem->Status = visCompleted;
        AItem->Ready = true;
        ++FItemsCount;
        m_host->RepaintItem(AItem);
        return;
    }
    const bool excluded = m_project && m_project->IsItemExcluded(AItem);
    auto fail = [&](const QString &AData, const QString &AError) {
        FLastError = AError;
        if (!m_project)
            return;
        // What the user reads first is in words; a transfer's raw code
        // ("net::ERR_...") follows as its details.
        AItem->Data = AData.isEmpty() ? AData : vx::DescribeFailure(AData).Joined();
        if (!excluded)
            AItem->Status = visFailed;
    };
    AItem->Status = visActive;
    m_host->RepaintItem(AItem);
    try {
        WaitStep();
        AItem->Data = AnalysisText(QStringLiteral("ID_NoData"));
        RunAnalysisCheck(*this, ANode, AItem);
        // A check that caught the stop itself still did not finish its work.
        if (FAborted)
            throw vx::SilentAbort();
        AItem->Status = visCompleted;
        AItem->Ready = true;
        const int value = AItem->Value();
        if (excluded) {
            AItem->OptimizationStatus = osExcluded;
        } else if (value < 75) {
            AItem->OptimizationStatus = osNotoptimized;
            if (value >= 50)
                ++FWarningsCount;
            else
                ++FErrorsCount;
        } else {
            AItem->OptimizationStatus = osOptimized;
        }
    } catch (const TCheckFailed &e) {
        fail(e.message(), e.message());
    } catch (const vx::Error &e) {
        fail(QString(), e.message());
    } catch (const vx::SilentAbort &e) {
        fail(QString(), QString::fromLatin1(e.what()));
    } catch (const std::exception &e) {
        fail(QString(), QString::fromLocal8Bit(e.what()));
    }
    if (!m_project) // the project went away while the check waited
        throw vx::SilentAbort();
    ++FItemsCount;
    m_host->RepaintItem(AItem);
}

void TAnalysisRun::ClearSubItems(TAnalysisNode *ANode, TsviValueItem *AItem)
{
    if (ANode && !ANode->Children.empty()) {
        const int last = int(ANode->Children.size()) - 1;
        m_host->BeginSubNodes(ANode, 0, last, false);
        ANode->Children.clear();
        m_host->EndSubNodes(false);
    }
    AItem->SubItems()->Clear();
}

TsviValueItem *TAnalysisRun::AddSubItem(TAnalysisNode *ANode, TsviValueItem *AItem)
{
    TsviValueItem *sub = AItem->SubItems()->Add();
    if (ANode) {
        const int row = int(ANode->Children.size());
        m_host->BeginSubNodes(ANode, row, row, true);
        auto node = std::make_unique<TAnalysisNode>();
        node->Item = sub;
        node->Parent = ANode;
        node->HasCheckBox = false;
        ANode->Children.push_back(std::move(node));
        m_host->EndSubNodes(true);
    }
    return sub;
}

void TAnalysisRun::CountRating(int AValue)
{
    if (AValue >= 75)
        return;
    if (AValue >= 50)
        ++FWarningsCount;
    else
        ++FErrorsCount;
}

void TAnalysisRun::Stop()
{
    if (!FRunning)
        return;
    FAborted = true;
    if (m_manager->Scanning) {
        m_manager->Stop();
        QCoreApplication::processEvents();
    }
    if (m_project)
        m_project->AnalysisItem()->Status = visAborted;
    if (Tree) {
        const QList<TAnalysisNode *> nodes = Tree->Nodes();
        for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
            TAnalysisNode *node = *it;
            if (node->Level() != 1)
                continue;
            TsviValueItem *item = node->Item;
            if (item->Status == visPending || item->Status == visActive) {
                item->Status = visAborted;
                m_host->RepaintItem(item);
            }
        }
    }
    m_host->UpdateMainStatus();
    FRunning = false;
    m_host->UpdateActions();
}

bool TAnalysisRun::complete()
{
    TSiteAnalysisItem *analysis = m_project->AnalysisItem();
    PlayEventSound(kAnalysisEndSound);
    analysis->Date = vx::Now();
    analysis->Status = visCompleted;
    m_host->ShowResultColumns(true);
    FRunning = false;
    if (!ScheduledMode)
        m_host->HideProgress();

    analysis->UpdateRating();
    m_project->UpdateSubmissionRec();
    m_project->UpdateSummary();
    m_host->UpdateMainStatus();

    bool saved = true;
    QStringList problems;
    if (!m_projectFileName.isEmpty()) {
        try {
            m_project->SaveToFile(m_projectFileName);
        } catch (const vx::Error &e) {
            saved = false;
            problems << e.message();
        }
    }
    if (!m_dataFolder.isEmpty() && !m_technicalSaved) {
        try {
            m_manager->SaveToFile(TechnicalDataFileName(m_dataFolder));
        } catch (const vx::Error &e) {
            saved = false;
            problems << e.message();
        }
    }
    if (!m_ranking->End() && !m_ranking->LastError().isEmpty())
        problems << m_ranking->LastError();
    if (!problems.isEmpty()) {
        FLastError = problems.join(QLatin1Char('\n'));
        warn(FLastError);
    }
    m_host->UpdateActions();
    return saved;
}

bool TAnalysisRun::finishNormally()
{
    bool written = true;
    if (AutoHistory || ScheduledMode) {
        try {
            m_project->SaveCurrentAnalysis(m_dataFolder);
        } catch (const vx::Error &e) {
            written = false;
            FLastError = e.message();
            warn(FLastError);
        }
        m_host->ReloadHistory();
    }
    if (AutoReport || ScheduledMode) {
        QString error;
        if (!m_host->GenerateReport(error)) {
            written = false;
            FLastError = error.isEmpty() ? QStringLiteral("The analysis report could not be written.") : error;
            warn(FLastError);
        }
    }
    if (!ScheduledMode)
        m_host->ShowSummary(vx::formatMessage(AnalysisText(QStringLiteral("IDS_172")),
                                              {QString::number(FItemsCount), QString::number(FErrorsCount),
                                               QString::number(FWarningsCount)}));
    return written;
}

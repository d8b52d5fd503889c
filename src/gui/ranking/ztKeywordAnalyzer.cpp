/*
 * Runs one keyword research job in a small modal window that shows progress and can be cancelled.
 * The entry functions at the end pass their job to runJob, which stores it in Work and opens the
 * window; showEvent then starts startJob through a timer, and that calls Work on the GUI thread.
 * The job reports through the callbacks set in the constructor. Cancelling works by exception:
 * reject sets FAborted, CheckAborted throws SilentAbort and startJob catches it.
 */
#include "ranking/ztKeywordAnalyzer.h"

#include "core/ztClasses.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztServiceAddresses.h"
#include "platform/Errors.h"
#include "platform/Wait.h"
#include "ranking/ztKeywordResearch.h"
#include "ranking/ztKeywordMessages.h"
#include "ranking/ztRankingBrowser.h"
#include "ranking/ztRankingTexts.h"
#include "ui_ztKeywordAnalyzer.h"
#include "web/ThisAndThatHttp.h"

#include <QCoreApplication>
#include <QShowEvent>
#include <QTimer>
#include <QtConcurrent>

namespace {

const char *const kSuggestAgent = "Mozilla/5.0 (Windows NT 6.1; rv:26.0) Gecko/20110814 Firefox/26.0";

QString captionOf(TfrmKeywordAnalyzer::TJob AJob)
{
    static const char *const keys[] = {"IDS_1", "IDS_6", "IDS_7", "IDS_9", "IDS_10", "IDS_11"};
    // TJob starts at 1, so the index is the job minus 1: jobSuggest is 2 and reads keys[1], IDS_6.
    // A new job needs its key at the matching place.
    return KeywordText(QString::fromLatin1(keys[AJob - 1]));
}

// One suggestion request on a worker thread while the window stays alive;
// a cancel leaves the request to finish on its own.
bool downloadSuggestions(const QString &AURL, QByteArray &AData, const std::function<void()> &ACancel)
{
    struct Reply
    {
        QByteArray data;
        bool ok = false;
    };
    // The lambda copies the address and returns its own Reply. After a cancel this function is
    // gone while the request may still run, so the lambda must not touch AData or any other local.
    auto future = QtConcurrent::run([AURL]() {
        Reply r;
        THttpDownload download;
        r.ok = DownloadURLAgent(AURL, QString::fromLatin1(kSuggestAgent), download)
            && download.StatusCode >= 200 && download.StatusCode < 300;
        r.data = download.Data;
        return r;
    });
    // ACancel ends in CheckAborted, which throws on a cancel. The exception then skips result(),
    // which would block until the request had ended.
    vx::waitUntil([&] { return future.isFinished(); }, -1, ACancel);
    const Reply r = future.result();
    AData = r.data;
    return r.ok;
}

} // namespace

std::function<std::unique_ptr<TRankingBrowser>(QWidget *)> TfrmKeywordAnalyzer::MakeBrowser =
    [](QWidget *AOwner) -> std::unique_ptr<TRankingBrowser> {
    return std::make_unique<TChromiumRankingBrowser>(AOwner);
};

TfrmKeywordAnalyzer::TfrmKeywordAnalyzer(QWidget *AParent, TJob AJob)
    : QDialog(AParent), ui(new Ui::frmKeywordAnalyzer), FJob(AJob)
{
    ui->setupUi(this);
    // Leaves out the close button, so Cancel and the Esc key, which both end in reject, are the
    // user's ways to stop.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_lang = new TFormLang(this, QStringLiteral("frmKeywordAnalyzer"));
    m_lang->Apply();
    setWindowTitle(captionOf(AJob));
    // The analyzer gets a raw pointer to the browser, so the browser has to exist first.
    m_browser = MakeBrowser(this);
    m_analyzer = std::make_unique<TKeywordAnalyzer>(m_browser.get());
    m_analyzer->CheckAborted = [this] { CheckAborted(); };
    m_analyzer->Status = [this](const QString &AText) { ui->lblKeyword->SetFullText(AText); };
    m_analyzer->Progress = [this](int APosition, int AMax) {
        ui->ProgressBar1->setMaximum(AMax);
        // QProgressBar ignores a value outside its range, so a position of 12 with a maximum of 10
        // is cut to 10 and shows a full bar.
        ui->ProgressBar1->setValue(qMin(APosition, AMax));
    };
    m_analyzer->Warning = [this](const QString &AText) { KeywordWarning(this, AText); };
    m_analyzer->SuggestURL = g_SuggestURL;
    m_analyzer->Download = [this](const QString &AURL, QByteArray &AData) {
        return downloadSuggestions(AURL, AData, [this] { CheckAborted(); });
    };
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmKeywordAnalyzer::reject);
}

TfrmKeywordAnalyzer::~TfrmKeywordAnalyzer()
{
    // The analyzer goes before the browser it points to, and both go before ui, whose label and
    // progress bar the callbacks write to.
    m_analyzer.reset();
    m_browser.reset();
    delete ui;
}

void TfrmKeywordAnalyzer::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    if (!FStarted) {
        FStarted = true;
        // The zero timer lets showEvent return first, so the window is up before the job occupies
        // this thread. FStarted keeps a second show from starting the job again.
        QTimer::singleShot(0, this, &TfrmKeywordAnalyzer::startJob);
    }
}

void TfrmKeywordAnalyzer::reject()
{
    // While the job runs, Cancel asks it to stop; the window closes once it
    // has unwound.
    FAborted = true;
    if (!FRunning)
        QDialog::reject();
}

void TfrmKeywordAnalyzer::CheckAborted()
{
    // Lets the window repaint and a click on Cancel reach reject while the job keeps the GUI
    // thread busy.
    QCoreApplication::processEvents();
    // Throwing unwinds the job from any depth of calls; startJob catches this type without showing
    // a message.
    if (FAborted || QCoreApplication::closingDown())
        throw vx::SilentAbort();
}

void TfrmKeywordAnalyzer::startJob()
{
    // Cancelled between showEvent and this timer call, so the job must not start any more.
    if (FAborted) {
        QDialog::reject();
        return;
    }
    FRunning = true;
    bool finished = false;
    try {
        if (Work)
            Work();
        finished = true;
    } catch (const vx::SilentAbort &) {
    } catch (const vx::Error &e) {
        if (!e.message().isEmpty())
            KeywordWarning(this, e.message());
    }
    // Cleared before the outcome is handled, so after a failed job the next click on Cancel closes
    // the window through reject.
    FRunning = false;
    // A finished job counts as accepted even when Cancel was pressed in its last moments.
    if (finished)
        accept();
    else if (FAborted)
        QDialog::reject();
    // Otherwise the window stays until the user cancels.
}

// ---------------------------------------------------------------------------

namespace {

bool runJob(QWidget *AParent, TfrmKeywordAnalyzer::TJob AJob,
            const std::function<void(TKeywordAnalyzer *)> &AWork)
{
    TfrmKeywordAnalyzer window(AParent, AJob);
    // Capturing by reference holds because exec does not return before the window has closed, and
    // reject keeps it open until the job has unwound.
    window.Work = [&] { AWork(window.Analyzer()); };
    return window.exec() == QDialog::Accepted;
}

} // namespace

bool AnalyzeKeywordItems(QWidget *AParent, const QList<TKeywordItem *> &AItems, const TEngineInfo *AEngine,
                         int AMaxMatches)
{
    if (!AEngine || AItems.isEmpty())
        return false;
    return runJob(AParent, TfrmKeywordAnalyzer::jobAnalyzeKeywords,
                  [&](TKeywordAnalyzer *A) { A->StartAnalyzeKeywords(AItems, AEngine, AMaxMatches); });
}

bool SuggestKeywords(QWidget *AParent, const QString &ABaseWord, int AMaxNumber, QStringList &AKeywords)
{
    // Without the service's address no request could be made: say so, not
    // that the connection failed.
    if (const QStringList missing = MissingServiceAddresses({&g_SuggestURL}); !missing.isEmpty()) {
        KeywordWarning(AParent, MissingAddressText(missing));
        return false;
    }
    // Collected in a local, so a cancelled or failed job leaves AKeywords as it was.
    QStringList found;
    if (!runJob(AParent, TfrmKeywordAnalyzer::jobSuggest,
                [&](TKeywordAnalyzer *A) { found = A->GenGoogleKeywords(ABaseWord, AMaxNumber); }))
        return false;
    AKeywords = found;
    return true;
}

bool ExtractCompetitorKeywords(QWidget *AParent, const QStringList &AURLs, QList<QPair<QString, int>> &AKeywords)
{
    QMap<QString, int> found;
    if (!runJob(AParent, TfrmKeywordAnalyzer::jobCompetitors,
                [&](TKeywordAnalyzer *A) { found = A->StartAnalyzeURLs(AURLs); }))
        return false;
    AKeywords.clear();
    // QMap iterates in key order, so the words come out sorted by text and not by count.
    for (auto it = found.begin(); it != found.end(); ++it)
        AKeywords << qMakePair(it.key(), it.value());
    return true;
}

bool DetectTopURLs(QWidget *AParent, const QString &AKeyword, const TEngineInfo *AEngine, int AMaxMatches,
                   QStringList &AURLs)
{
    if (!AEngine)
        return false;
    QStringList found;
    if (!runJob(AParent, TfrmKeywordAnalyzer::jobTopURLs,
                [&](TKeywordAnalyzer *A) { found = A->StartDetectTopURLs(AKeyword, AEngine, AMaxMatches); }))
        return false;
    AURLs = found;
    return true;
}

bool GetKeywordsFromURL(QWidget *AParent, const QString &AURL, QStringList &AKeywords)
{
    QStringList found;
    if (!runJob(AParent, TfrmKeywordAnalyzer::jobImport,
                [&](TKeywordAnalyzer *A) { found = A->StartImportKeywords({AURL}); }))
        return false;
    AKeywords = found;
    return true;
}

bool AnalyzeTopURLs(QWidget *AParent, const TEngineInfo *AEngine, const QString &AKeyword,
                    const QList<TTopURLItem *> &AItems)
{
    return runJob(AParent, TfrmKeywordAnalyzer::jobAnalyzeTopURLs,
                  [&](TKeywordAnalyzer *A) { A->StartAnalyzeTopURLs(AItems, AEngine, AKeyword); });
}

/*
 * Rates web pages for one keyword and sets them side by side: two pages as a written report, or
 * the user's page and its competitors as a grid. A shared base page owns the toolbar boxes, a page
 * manager of its own and the report browser; the two derived pages supply the run. A run goes
 * through Run, empties and refills the manager, fetches and rates the pages in turn, then shows
 * the result. The event loop turns during a fetch, so the project can close in the middle: pages
 * are held by QPointer and the stop flag is asked between steps.
 */
#include "pagetools/ztAnalyzerCompare.h"

#include "core/ztBaseForm.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztEditorHelpers.h"
#include "core/ztGlobals.h"
#include "core/ztReportBrowser.h"
#include "core/ztUserPrompts.h"
#include "pagetools/ztSeoFactors.h"
#include "pagetools/ztSeoReports.h"
#include "pagetools/ztSiteCheckerTypes.h"
#include "platform/Errors.h"
#include "platform/Wait.h"
#include "web/ThisAndThat.h"
#include "web/ztBrowserChromium.h"
#include "web/ztFetchURL.h"
#include "web/ztRankEngines_v7.h"
#include "web/ztRankThread.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {

constexpr int kElementColumnWidth = 200;
// Upper limit for one report load; after these 10 seconds ShowAndWait goes on whether or not the
// browser has finished.
constexpr int kReportLoadTimeoutMs = 10000;

QString Text(const char *AKey, const char *AEnglish)
{
    return SeoAnalyzerText(QString::fromLatin1(AKey), QString::fromUtf8(AEnglish));
}

// The returned box belongs to the tool bar. With NoInsert, pressing Enter on a typed address keeps
// it as text and does not add it to the list, so the list holds nothing but what the fill
// functions put there.
QComboBox *AddBand(QToolBar *ABar, const QString &ACaption, const QString &AName, int AWidth)
{
    auto *label = new QLabel(ACaption, ABar);
    label->setContentsMargins(6, 0, 4, 0);
    auto *combo = new QComboBox(ABar);
    combo->setObjectName(AName);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(AWidth);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    label->setBuddy(combo);
    ABar->addWidget(label);
    ABar->addWidget(combo);
    return combo;
}

// The view the page sits in: it owns the progress window's Cancel.
TZTCustomForm *OwnerForm(QWidget *APage)
{
    // The search starts at the page itself and climbs the parents; a page that sits in no form
    // gives null, and the progress window is then shown without an owner.
    for (QWidget *w = APage; w; w = w->parentWidget())
        if (auto *form = qobject_cast<TZTCustomForm *>(w))
            return form;
    return nullptr;
}

// The progress window for one run; closed in every case, also after a
// failure. Cancel there stops the page's run.
class TProgressRun
{
public:
    TProgressRun(QWidget *APage, const QString &ACaption, const QString &AStatus,
                 const std::function<void()> &AOnCancel)
    {
        m_shown = ShowProgress(OwnerForm(APage), ACaption, AStatus);
        // The button is looked up by its object name, so renaming it would silently cut the link
        // to the run. The page is the context of the connection: once the page is destroyed, a
        // click no longer reaches its callback.
        if (QPushButton *cancel = m_shown && frmFetchURL ? frmFetchURL->findChild<QPushButton *>(QStringLiteral("btnCancel")) : nullptr)
            QObject::connect(cancel, &QPushButton::clicked, APage, AOnCancel);
    }
    ~TProgressRun()
    {
        // A window this run did not manage to show is not closed here, since it may belong to
        // somebody else.
        if (m_shown)
            HideProgress();
    }
    // A copy would hide the window a second time, or while the first run still needs it.
    TProgressRun(const TProgressRun &) = delete;
    TProgressRun &operator=(const TProgressRun &) = delete;

private:
    bool m_shown = false;
};

// The progress window's Cancel, also when it came through Escape or the
// title bar.
bool ProgressAborted()
{
    return frmFetchURL && frmFetchURL->Aborted();
}

// Loc takes the canonical form, so it can differ from the address as typed. Code that shows or
// compares the typed text must not expect to find it in Loc.
TSiteCheckUrlItem *AddPage(TSiteCheckManager *AManager, const QString &AURL, const QString &AKeyword)
{
    TSiteCheckUrlItem *item = AManager->XMLUrlItems()->Add();
    item->Loc = CanonicalizeURL(AURL, vx::urlNoEncode);
    item->PrimaryKeyword = AKeyword;
    item->Status = tsPending;
    item->Initialize();
    return item;
}

// Call this before AddPage: it drops the pages of the run before, and with them their ratings. The
// page limit is not set here; the callers set it afterwards to the number of pages they add.
void PrepareManager(TSiteCheckManager *AManager, const QString &ABaseURL)
{
    AManager->ClearList();
    AManager->SetBaseURL(CanonicalizeURL(ABaseURL, vx::urlNoEncode));
    AManager->MaxScanLevel = 0;
    // The run fetches its pages one after the other itself; the crawler's
    // scheduler must not start the waiting ones meanwhile (each would be
    // fetched twice).
    AManager->OnRequestOnly = true;
    AManager->ValidHTMLExtensions()->SetList(g_ValidHTMLExtensions);
}

// Fetches one page and rates it for its keyword. False when the page went
// away meanwhile (the project was closed).
bool FetchAndAnalyse(TSiteCheckManager *AManager, TSiteCheckUrlItem *AItem, const TSeoCancel &ACancel)
{
    // RescanItem can let events through, and closing the project then deletes the page. The guard
    // turns null in that case, so AItem itself must not be used after the call.
    QPointer<TSiteCheckUrlItem> item(AItem);
    AManager->RescanItem(AItem);
    if (!item)
        return false;
    QString error;
    AnalyseSeoPage(item->OptimizationItems(), *item, ACancel, &error);
    // True says that the page still exists, not that it was rated well or at all: the error text
    // is not passed on to the caller.
    return true;
}

TSeoAnalysedPage AnalysedPage(const TSiteCheckUrlItem *AItem)
{
    return {AItem, AItem->OptimizationItems()};
}

// The pages of the site crawl, each entry bound to its page by address; the
// typed text stays. AHint adds the entry that asks for a site analysis first
// (a crawl of the start page only).
void FillURLCombo(QComboBox *ACombo, TSiteCheckManager *ASite, bool AHint)
{
    // Read before clear(), which also empties the edit text of an editable box.
    const QString kept = ACombo->currentText();
    const QSignalBlocker block(ACombo);
    ACombo->clear();
    const int count = ASite ? ASite->XMLUrlItems()->Count() : 0;
    for (int i = 0; i < count; ++i) {
        const QString loc = ASite->XMLUrlItems()->GetItem(i)->Loc;
        ACombo->addItem(loc, loc);
    }
    if (AHint && count == 1) {
        // The hint entry carries the address of the one crawled page as its data, so picking it
        // binds to the same page as entry 0 although its text is no address.
        ACombo->addItem(Text("IDS_297", "<Please run first a SEO Analysis>"), ACombo->itemData(0));
        ACombo->setCurrentIndex(0);
        return;
    }
    if (kept.isEmpty()) {
        ACombo->setCurrentIndex(ACombo->count() > 0 ? 0 : -1);
        return;
    }
    // MatchFixedString alone ignores letter case; with the second flag only an identical address
    // selects its entry. Any other text is put back as typed and stays unbound.
    const int at = ACombo->findText(kept, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at >= 0)
        ACombo->setCurrentIndex(at);
    else
        ACombo->setEditText(kept);
}

// The crawled page an entry of a URL combo is bound to.
TSiteCheckUrlItem *BoundPage(const QComboBox *ACombo, int AIndex, TSiteCheckManager *ASite)
{
    // An index of -1 yields empty data, so typed text without an entry ends in null here. The
    // returned page belongs to the site crawl and can go away with it; use it at once and do not
    // keep it.
    const QString loc = ACombo->itemData(AIndex).toString();
    if (!ASite || loc.isEmpty())
        return nullptr;
    // By address, not by index: the crawl may have changed since the fill.
    TSiteCheckUrlItems *items = ASite->XMLUrlItems();
    for (int i = 0; i < items->Count(); ++i)
        if (items->GetItem(i)->Loc == loc)
            return items->GetItem(i);
    return nullptr;
}

// The page's keywords as the keyword combo's list; the text becomes
// AText, or the first keyword when AText is empty.
void FillKeywordCombo(QComboBox *ACombo, const TSiteCheckUrlItem *APage, const QString &AText)
{
    // Filling an editable box changes its text several times. The signals are held back so that
    // the page does not announce each step; BindKeywords sends one ActionsChanged when the box is
    // ready.
    const QSignalBlocker block(ACombo);
    ACombo->clear();
    ACombo->addItems(APage->OptimKeywords);
    QString text = AText;
    if (text.isEmpty() && !APage->OptimKeywords.isEmpty())
        text = APage->OptimKeywords.first();
    ACombo->setEditText(text);
}

// The host is required as well as the scheme: a "mailto:" entry fails on both counts, and "http:"
// followed by nothing fails on the host. Upper-case schemes pass.
bool IsWebAddress(const QUrl &AURL)
{
    const QString scheme = AURL.scheme().toLower();
    return AURL.isValid() && !AURL.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The user's page heads the list, once: every entry that is the same page
// (ignoring letter case and the canonical form's differences) is dropped.
void PutUserURLFirst(QStringList &AList, const QString &AUserURL)
{
    if (AUserURL.isEmpty())
        return;
    const QString user = CanonicalizeURL(AUserURL, vx::urlNoEncode);
    // Both comparisons are needed: the first catches entries that differ in letter case alone, the
    // second those that become equal once canonical. With ten results that include the user's page
    // the list stays at ten; without it there are eleven.
    AList.removeIf([&](const QString &entry) {
        return entry.compare(AUserURL, Qt::CaseInsensitive) == 0
               || CanonicalizeURL(entry, vx::urlNoEncode).compare(user, Qt::CaseInsensitive) == 0;
    });
    // The address goes in as typed, not in canonical form, and so becomes the caption of the first
    // page column.
    AList.prepend(AUserURL);
}

// Column 0: category and title of each factor of the first page; then the
// value of that factor for each page.
QList<QStringList> Top10Rows(const QList<QPointer<TSiteCheckUrlItem>> &AItems)
{
    QList<QStringList> rows;
    // The first page decides which rows exist. If it is gone or has no root item, there is no grid
    // at all, even when other pages were rated.
    TsviValueItem *root = AItems.isEmpty() || !AItems.first() ? nullptr
                                                               : SeoRootItem(AItems.first()->OptimizationItems());
    if (!root)
        return rows;
    TsviValueItems *factors = root->SubItems();
    for (int r = 0; r < factors->Count(); ++r) {
        TsviValueItem *factor = factors->Items(r);
        InitializeSeoItem(factor);
        QStringList row;
        row << SeoCategoryCaption(factor->GroupIndex) + QStringLiteral(": ") + factor->Title;
        for (const QPointer<TSiteCheckUrlItem> &item : AItems) {
            // Pages are matched by factor ID, not by position, because their lists may differ. A
            // missing factor or a deleted page still adds an empty cell, which keeps the later
            // values under their own captions; a value of 75 reads "75 %".
            const TsviValueItem *check = item ? item->FindCheck(factor->ID) : nullptr;
            row << (check ? QString::number(check->Value()) + QStringLiteral(" %") : QString());
        }
        rows << row;
    }
    return rows;
}

// Shows the file in the browser and waits until it is laid out (the
// exports read the page from there).
void ShowAndWait(TReportBrowser *ABrowser, const QString &AFile)
{
    bool loaded = false;
    // Connected before ShowFile so that a quick load is not missed. The flag is also set by a load
    // that failed, since the result is ignored: the wait is for the end, not for success.
    const QMetaObject::Connection done =
        QObject::connect(ABrowser, &QWebEngineView::loadFinished, ABrowser, [&loaded](bool) { loaded = true; });
    ABrowser->ShowFile(AFile);
    vx::waitUntil([&loaded] { return loaded; }, kReportLoadTimeoutMs);
    // The lambda holds a reference to a local variable, so the connection must be gone before this
    // function returns; a load that ends after the timeout would otherwise write to a dead
    // variable.
    QObject::disconnect(done);
}

QString ErrorText(const std::exception &AError)
{
    return QString::fromUtf8(AError.what());
}

} // namespace

// ---- TTop10GridModel ---------------------------------------------------------

TTop10GridModel::TTop10GridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Caption 0 heads the factor column and is there from the start, so page columns begin at 1.
    // The menu commands and GenerateReport count on this.
    m_captions << Text("Element", "Element");
}

int TTop10GridModel::rowCount(const QModelIndex &parent) const
{
    // The model is a flat table shown in a tree view; answering 0 below a valid index keeps the
    // view from looking for child rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TTop10GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant TTop10GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::TextAlignmentRole && index.column() > 0)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // value() gives an empty text when a row is shorter than the caption list, so a row with too
    // few cells shows blanks.
    return m_rows.at(index.row()).value(index.column());
}

QVariant TTop10GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_captions.size())
        return {};
    // The captions are long addresses that the header shortens in the middle; the tooltip gives
    // the whole text.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_captions.at(section);
    return {};
}

void TTop10GridModel::Clear()
{
    beginResetModel();
    // Keeps the factor caption and drops the page columns. Captions and rows go within one reset,
    // so views never see rows under captions that no longer exist.
    m_captions = m_captions.mid(0, 1);
    m_rows.clear();
    endResetModel();
}

void TTop10GridModel::AddColumn(const QString &ACaption)
{
    // The new column goes behind the last one. The position is taken before the caption is
    // appended, since beginInsertColumns wants the index the new column will get.
    const int at = int(m_captions.size());
    beginInsertColumns({}, at, at);
    m_captions << ACaption;
    endInsertColumns();
}

void TTop10GridModel::SetRows(const QList<QStringList> &ARows)
{
    // The cells of a row must follow the order of the AddColumn calls, as nothing here checks that
    // they match the captions.
    beginResetModel();
    m_rows = ARows;
    endResetModel();
}

// ---- TAnalyzerPageBase -------------------------------------------------------

TAnalyzerPageBase::TAnalyzerPageBase(QWidget *parent, const QString &APrefix, const QString &AMiddleCaption,
                                     const QString &AMiddleName)
    : QWidget(parent)
{
    // The prefix names the page and its widgets: "Compare" gives "tsCompare", "tbCompare",
    // "cbCompareURL", "cbCompareKeyword" and "wbCompare". The middle box gets its full name from
    // the derived class.
    setObjectName(QStringLiteral("ts") + APrefix);
    m_manager = new TSiteCheckManager(this);
    m_manager->MaxScanLevel = 0;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tb") + APrefix);
    m_cbURL = AddBand(m_toolBar, Text("URL", "URL:"), QStringLiteral("cb%1URL").arg(APrefix), 240);
    m_cbMiddle = AddBand(m_toolBar, AMiddleCaption, AMiddleName, 200);
    m_cbKeyword = AddBand(m_toolBar, Text("Keyword", "Keyword:"), QStringLiteral("cb%1Keyword").arg(APrefix), 180);
    layout->addWidget(m_toolBar);
    // The browser is deliberately not added to the layout here: the comparison page shows it as
    // its content, while the Top 10 page parks it outside the visible area.
    m_browser = new TReportBrowser(this);
    m_browser->setObjectName(QStringLiteral("wb") + APrefix);

    for (QComboBox *combo : {m_cbURL, m_cbMiddle, m_cbKeyword})
        connect(combo, &QComboBox::editTextChanged, this, &TAnalyzerPageBase::ActionsChanged);
    // A box that is not editable, as the engine box on the Top 10 page, sends no editTextChanged,
    // so its choice is followed through the index.
    connect(m_cbMiddle, &QComboBox::currentIndexChanged, this, &TAnalyzerPageBase::ActionsChanged);
}

TAnalyzerPageBase::~TAnalyzerPageBase()
{
    m_stop = true;
}

bool TAnalyzerPageBase::HasItems() const
{
    return m_manager->XMLUrlItems()->Count() > 0;
}

bool TAnalyzerPageBase::Cancelled() const
{
    return m_stop || ProgressAborted();
}

void TAnalyzerPageBase::Stop()
{
    // The flag ends the run at its next check; stopping the manager also breaks off a scan that is
    // going on, so that the run does not have to wait for it.
    m_stop = true;
    if (m_manager->Scanning)
        m_manager->Stop();
}

void TAnalyzerPageBase::Run(const std::function<void()> &ABody)
{
    // Fetching lets events through, so a command can arrive while a run is active. A second run
    // would clear the manager's list under the first one; it is dropped without a message.
    if (m_running)
        return;
    m_running = true;
    // Cleared for each run, so a Stop that came while nothing was running has no effect on the
    // next one.
    m_stop = false;
    emit ActionsChanged();
    try {
        // The body may throw to end the run: a SilentAbort ends it without a word, other standard
        // exceptions become a warning. Both paths reach the lines below, which free the page for
        // the next run.
        ABody();
    } catch (const vx::SilentAbort &) {
    } catch (const std::exception &e) {
        ShowViewWarning(this, ErrorText(e));
    }
    m_running = false;
    emit ActionsChanged();
}

void TAnalyzerPageBase::ClearPage()
{
    // Stopped first, as a run may still be inside a fetch. Clearing the list then takes its pages
    // away, which the run notices through its QPointers.
    Stop();
    m_manager->ClearList();
    m_manager->SetBaseURL(QString());
    m_cbURL->clear();
    m_reportFile.clear();
    m_browser->setUrl(QUrl(QStringLiteral("about:blank")));
}

QString TAnalyzerPageBase::WriteAndShowReport(const std::function<QString()> &AWrite)
{
    // The old report leaves the browser before the new one is written, so a failed write does not
    // leave an outdated report on view.
    m_browser->NavigateBlank();
    try {
        m_reportFile = AWrite();
    } catch (const std::exception &e) {
        // With the name emptied, the page no longer points to the report before this one. The
        // caller gets an empty text, and the user has already been told.
        m_reportFile.clear();
        ShowViewWarning(this, ErrorText(e));
        emit ActionsChanged();
        return {};
    }
    ShowAndWait(m_browser, m_reportFile);
    emit ActionsChanged();
    return m_reportFile;
}

void TAnalyzerPageBase::SetSite(TSiteCheckManager *ASite)
{
    m_site = ASite;
    FillURLCombo(m_cbURL, ASite, true);
}

TSiteCheckManager *TAnalyzerPageBase::Site() const
{
    return static_cast<TSiteCheckManager *>(m_site.data());
}

void TAnalyzerPageBase::BindKeywords(bool AKeepText)
{
    // The activated signal comes from a choice by the user, not from filling the box in code, so a
    // refill leaves the keyword alone. Site() is asked at the moment of the choice, because
    // SetSite may have changed the crawl since this connection was made.
    connect(m_cbURL, &QComboBox::activated, this, [this, AKeepText](int AIndex) {
        if (TSiteCheckUrlItem *page = BoundPage(m_cbURL, AIndex, Site()))
            FillKeywordCombo(m_cbKeyword, page, AKeepText ? m_cbKeyword->currentText() : page->PrimaryKeyword);
        emit ActionsChanged();
    });
}

// ---- TAnalyzerComparePage ----------------------------------------------------

TAnalyzerComparePage::TAnalyzerComparePage(QWidget *parent)
    : TAnalyzerPageBase(parent, QStringLiteral("Compare"), Text("CompareTo", "Compare to:"),
                        QStringLiteral("cbCompareTo"))
{
    Manager()->setObjectName(QStringLiteral("SiteCheckManagerExt"));
    Manager()->MaxPagesCount = 2;
    layout()->addWidget(m_browser);
    // Picking a page replaces the keyword by that page's primary keyword; the Top 10 page passes
    // true and keeps a keyword already entered.
    BindKeywords(false);
}

void TAnalyzerComparePage::RefillURLCombos(TSiteCheckManager *ASite)
{
    SetSite(ASite);
    FillURLCombo(CompareToCombo(), ASite, false);
    emit ActionsChanged();
}

void TAnalyzerComparePage::CloseProject()
{
    ClearPage();
    CompareToCombo()->clear();
    emit ActionsChanged();
}

void TAnalyzerComparePage::SetHideDescription(bool AHide)
{
    // Stored for the next report. The one on view stays as it is until GenerateReport runs again,
    // which works from the ratings at hand and fetches nothing.
    m_hideDescription = AHide;
}

bool TAnalyzerComparePage::CanCompare() const
{
    return !Running() && MissingForCompare().isEmpty();
}

// Returns the first thing missing, in the order of the checks, as a text for the user. An empty
// text means ready, which is what CanCompare tests.
QString TAnalyzerComparePage::MissingForCompare() const
{
    const QString first = URLCombo()->currentText().trimmed();
    const QString second = CompareToCombo()->currentText().trimmed();
    if (!IsValidURL(first))
        return Text("NeedCompareURL", "Choose the page to compare in the \"URL:\" box.");
    if (KeywordCombo()->currentText().trimmed().isEmpty())
        return Text("NeedKeyword", "Choose or type a keyword in the \"Keyword:\" box.");
    if (second.isEmpty())
        return Text("NeedCompareTo", "Choose or type the page to compare it with in the \"Compare to:\" box.");
    if (second == first)
        return Text("NeedOtherPage", "\"Compare to:\" names the same page as \"URL:\": choose another page.");
    return {};
}

void TAnalyzerComparePage::Compare()
{
    if (Running())
        return;
    QString second = CompareToCombo()->currentText().trimmed();
    if (!ValidateURL(second, true)) {
        ShowViewWarning(this, Text("IDS_24", "Could not validate URL: %s\"").replace(QLatin1String("%s"), second));
        return;
    }
    {
        const QSignalBlocker block(CompareToCombo());
        // ValidateURL works on the variable itself and may change it. The text goes back into the
        // box because RunComparison reads the address from there, not from here.
        CompareToCombo()->setEditText(second);
    }
    Run([this] { RunComparison(); });
}

void TAnalyzerComparePage::RunComparison()
{
    const QString keyword = KeywordCombo()->currentText().trimmed();
    const QString firstURL = URLCombo()->currentText().trimmed();
    TSiteCheckManager *manager = Manager();
    PrepareManager(manager, firstURL);
    manager->MaxPagesCount = 2;
    // The order counts: GenerateReport takes entry 0 as the page of the "URL:" box and entry 1 as
    // the page it is compared to.
    const QPointer<TSiteCheckUrlItem> first = AddPage(manager, firstURL, keyword);
    const QPointer<TSiteCheckUrlItem> second = AddPage(manager, CompareToCombo()->currentText(), keyword);

    const TProgressRun progress(this, Text("IDS_Scanning", "Scanning Web Site"), first->Loc, [this] { Stop(); });
    const TSeoCancel cancel = [this] { return Cancelled(); };
    if (first)
        FetchAndAnalyse(manager, first, cancel);
    if (second && !Cancelled()) {
        // Half of the bar stands for the first page, which is done by now.
        UpdateProgress(second->Loc, 50, 100);
        FetchAndAnalyse(manager, second, cancel);
    }
    GenerateReport();
}

QString TAnalyzerComparePage::GenerateReport()
{
    TSiteCheckUrlItems *items = Manager()->XMLUrlItems();
    // Fewer than two entries means that no comparison was made or that closing the project emptied
    // the list; no file is written then.
    if (items->Count() < 2)
        return {};
    return WriteAndShowReport([&] {
        TReportBrowser::AllowFolder(g_ReportFolder);
        return GenerateCompareReport(g_ReportFolder, AnalysedPage(items->GetItem(0)), AnalysedPage(items->GetItem(1)),
                                     m_hideDescription);
    });
}

// ---- TAnalyzerTop10Page ------------------------------------------------------

TAnalyzerTop10Page::TAnalyzerTop10Page(QWidget *parent)
    : TAnalyzerPageBase(parent, QStringLiteral("Top10"), Text("Engine", "Engine:"), QStringLiteral("cbTop10Engine"))
{
    Manager()->setObjectName(QStringLiteral("SiteCheckManagerTop10"));
    // With typing switched off the box holds a listed engine or nothing (index -1), which is the
    // state that MissingForTop10 and ResultURLs test.
    EngineCombo()->setEditable(false);

    m_model = new TTop10GridModel(this);
    m_grid = new QTreeView(this);
    m_grid->setObjectName(QStringLiteral("vstTop10"));
    m_grid->setRootIsDecorated(false);
    m_grid->setUniformRowHeights(true);
    m_grid->setAlternatingRowColors(true);
    m_grid->setModel(m_model);
    QHeaderView *header = m_grid->header();
    header->setSectionsMovable(false);
    header->setTextElideMode(Qt::ElideMiddle); // the page's path tells the columns apart
    header->setStretchLastSection(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, [this, header](const QPoint &APos) {
        // Right of the last column logicalIndexAt gives -1, and without a current cell the column
        // below is -1 too; ShowHeaderMenu ignores both.
        ShowHeaderMenu(header->logicalIndexAt(APos), header->mapToGlobal(APos));
    });
    // The menu key on a cell offers the same commands for the cell's column.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        ShowHeaderMenu(m_grid->currentIndex().column(), m_grid->viewport()->mapToGlobal(APos));
    });

    m_pmTop10 = new QMenu(this);
    m_pmTop10->setObjectName(QStringLiteral("pmTop10"));
    QAction *copy = m_pmTop10->addAction(Text("acCopyTop10URL", "Copy URL"));
    copy->setObjectName(QStringLiteral("acCopyTop10URL"));
    copy->setToolTip(Text("acCopyTop10URL.Hint", "Copies selected URL to clipboard"));
    connect(copy, &QAction::triggered, this, [this] { CopyURL(m_headerColumn); });
    QAction *open = m_pmTop10->addAction(Text("acOpenTop10URL", "Open URL"));
    open->setObjectName(QStringLiteral("acOpenTop10URL"));
    open->setToolTip(Text("acOpenTop10URL.Hint", "Navigates to selected URL"));
    connect(open, &QAction::triggered, this, [this] { OpenURL(m_headerColumn); });

    layout()->addWidget(m_grid);
    // The report is made for printing and export only: kept off-screen.
    m_browser->setGeometry(-20, 0, 10, 10);
    ApplyColumnWidths();
    BindKeywords(true);
}

void TAnalyzerTop10Page::RefillURLCombos(TSiteCheckManager *ASite)
{
    SetSite(ASite);
    emit ActionsChanged();
}

void TAnalyzerTop10Page::RefillEngineCombo()
{
    QString keep = EngineCombo()->currentText();
    if (keep.isEmpty() && CurrentProject)
        keep = CurrentProject->PrimaryEngines.section(QLatin1Char(','), 0, 0).trimmed();
    {
        const QSignalBlocker block(EngineCombo());
        vx::gui::FillEngineCombo(EngineCombo());
        vx::gui::SelectComboByText(EngineCombo(), keep);
    }
    emit ActionsChanged();
}

void TAnalyzerTop10Page::CloseProject()
{
    ClearPage();
    m_model->Clear();
    // Zero stands for no completed run; RunTop10 sets the time after its last page and leaves it
    // alone when it is cancelled.
    m_lastTop10Time = 0;
    emit ActionsChanged();
}

bool TAnalyzerTop10Page::CanAnalyseFromSERP() const
{
    return !Running() && MissingForTop10(false).isEmpty();
}

bool TAnalyzerTop10Page::CanAnalyseCompetitors() const
{
    return !Running() && MissingForTop10(true).isEmpty();
}

QString TAnalyzerTop10Page::MissingForTop10(bool AUseProjectCompetitors) const
{
    if (!IsValidURL(URLCombo()->currentText().trimmed()))
        return Text("NeedTop10URL", "Choose your page in the \"URL:\" box.");
    if (EngineCombo()->currentIndex() < 0)
        return Text("NoEngine", "Choose a search engine in the \"Engine:\" box first.");
    if (KeywordCombo()->currentText().trimmed().isEmpty())
        return Text("NeedKeyword", "Choose or type a keyword in the \"Keyword:\" box.");
    if (AUseProjectCompetitors
        && (!CurrentProject
            || (CurrentProject->Summary()->Top10()->Count() == 0 && CurrentProject->CompetitorURLs()->Count() == 0)))
        return Text("NeedCompetitors", "The project has no competitors yet: list them in the project's "
                                       "properties, or run the website analysis, which finds them.");
    return {};
}

void TAnalyzerTop10Page::AnalyseTop10(bool AUseProjectCompetitors)
{
    Run([this, AUseProjectCompetitors] { RunTop10(AUseProjectCompetitors); });
}

void TAnalyzerTop10Page::RunTop10(bool AUseProjectCompetitors)
{
    m_model->Clear();
    m_positions.clear();
    const TProgressRun progress(this, Text("IDS_52", "Analysing Top 10 URLs"), QString(), [this] { Stop(); });
    const QString keyword = KeywordCombo()->currentText().trimmed();
    const QString userURL = URLCombo()->currentText().trimmed();

    QStringList urls = ResultURLs(AUseProjectCompetitors);
    // Only web pages are compared: a result or list entry such as "mailto:"
    // or "file:" names nothing to fetch (or something local).
    urls.removeIf([](const QString &AURL) { return !IsWebAddress(QUrl(AURL.trimmed())); });
    // Done after the filter, so the user's page is in the list whatever the filter removed. It
    // must come first: Top10Rows takes its rows from the first page.
    PutUserURLFirst(urls, userURL);

    TSiteCheckManager *manager = Manager();
    PrepareManager(manager, userURL);
    manager->MaxPagesCount = qMax(1, int(urls.size()));
    QList<QPointer<TSiteCheckUrlItem>> items;
    for (const QString &url : urls) {
        // Column and page are added in the same pass, so page i belongs to column i + 1. Changing
        // one order without the other would put values under the wrong address.
        m_model->AddColumn(url);
        items << AddPage(manager, url, keyword);
    }
    ApplyColumnWidths();

    const TSeoCancel cancel = [this] { return Cancelled(); };
    for (int i = 0; i < items.size(); ++i) {
        if (Cancelled() || !items[i])
            return;
        // Scaled to the number of pages: the bar ends at 100 however many there are.
        const int position = int((i + 1) * 100 / items.size());
        m_positions << position;
        UpdateProgress(items[i]->Loc, position, 100);
        if (!FetchAndAnalyse(manager, items[i], cancel) || Cancelled())
            return;
    }
    m_model->SetRows(Top10Rows(items));
    ApplyColumnWidths();
    m_lastTop10Time = vx::Now();
}

QStringList TAnalyzerTop10Page::ResultURLs(bool AUseProjectCompetitors)
{
    QStringList urls;
    if (AUseProjectCompetitors) {
        if (CurrentProject)
            urls = CurrentProject->CompetitorMode == cmManual ? CurrentProject->CompetitorURLs()->List()
                                                              : CurrentProject->Summary()->Top10()->List();
        return urls;
    }
    const int at = DM && DM->RankEngines && EngineCombo()->currentIndex() >= 0
                       ? DM->RankEngines->Engines()->Find(EngineCombo()->currentText())
                       : -1;
    if (at < 0)
        throw vx::Error(Text("NoEngine", "Choose a search engine in the \"Engine:\" box first."));
    const TEngineInfo *engine = DM->RankEngines->Engines()->Items(at);
    const QString query = BuildQueryURL(engine, KeywordCombo()->currentText().trimmed());
    // The shared fetch window is used when there is one. Otherwise a temporary one lives until
    // this method returns, so the page source must be read before that.
    std::unique_ptr<TfrmFetchURL> own;
    TfrmFetchURL *fetch = frmFetchURL;
    if (!fetch) {
        own = std::make_unique<TfrmFetchURL>();
        fetch = own.get();
    }
    fetch->NavigateAndWait(query);
    ExtractTop10URLs(fetch->Browser()->GetDocumentSource(), engine, urls);
    return urls;
}

void TAnalyzerTop10Page::ApplyColumnWidths()
{
    QHeaderView *header = m_grid->header();
    if (header->count() < 1)
        return;
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, kElementColumnWidth);
    // A tenth of the visible width, but at least 80 pixels: 1200 gives 120 for each page, while
    // 600 would give 60 and is raised to 80. More than a few pages therefore make the grid scroll.
    const int pageWidth = qMax(80, m_grid->viewport()->width() / 10);
    for (int k = 1; k < header->count(); ++k)
        header->resizeSection(k, pageWidth);
}

void TAnalyzerTop10Page::ShowHeaderMenu(int AColumn, const QPoint &AGlobalPos)
{
    if (AColumn < 1)
        return;
    // popup() returns at once and the chosen action runs later, so the column has to be remembered
    // here for CopyURL and OpenURL.
    m_headerColumn = AColumn;
    m_pmTop10->popup(AGlobalPos);
}

void TAnalyzerTop10Page::CopyURL(int AColumn) const
{
    // Column 0 holds no address. The upper limit matters because the grid may have been cleared
    // between opening the menu and choosing the command.
    if (AColumn < 1 || AColumn >= m_model->Captions().size())
        return;
    QApplication::clipboard()->setText(m_model->Captions().at(AColumn));
}

void TAnalyzerTop10Page::OpenURL(int AColumn) const
{
    if (AColumn < 1 || AColumn >= m_model->Captions().size())
        return;
    const QString caption = m_model->Captions().at(AColumn);
    const QUrl url(caption.trimmed());
    // Checked again although the results were filtered: the user's own address joins the list
    // after that filter and stands in the caption as typed. Without a scheme, for example, it ends
    // in the warning.
    if (!IsWebAddress(url)) {
        ShowViewWarning(const_cast<TAnalyzerTop10Page *>(this),
                        Text("NotWebAddress", "\"%s\" is not a web address: only http and https addresses are opened.")
                            .replace(QLatin1String("%s"), caption));
        return;
    }
    if (TReportBrowser::OpenExternal)
        TReportBrowser::OpenExternal(url);
}

QString TAnalyzerTop10Page::GenerateReport()
{
    // A single column is the factor column alone, so there are no pages to report. After that the
    // report is built from the grid's present content without fetching anything, and its time is
    // that of the report, not of the analysis.
    if (!CurrentProject || m_model->columnCount() < 2)
        return {};
    return WriteAndShowReport([this] {
        return GeneratePageTop10Compare(CurrentProject, {m_model->Captions(), m_model->Rows()}, vx::Now());
    });
}

/*
 * Extends the common scan report view with page rank figures and two lists, one of inbound and one
 * of outbound links of the selected page. When a crawl ends, ScanCompleted computes the ranks,
 * refreshes the result rows and refills the link lists; a change of selection refills them too.
 * The link lists hold copied texts rather than crawl items, and the open and copy actions read the
 * URL back from their first column. Most overrides do their own part and then call the base class,
 * but UpdateActions and the settings follow their own order.
 */
#include "sitetools/ztPageRankCalc.h"

#include "core/ztCrawlViewKit.h"
#include "core/ztUtilsExt.h"
#include "web/ztCrawlItemModel.h"
#include "web/ztSiteMapManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>

TfrmPageRankCalc *frmPageRankCalc = nullptr;

namespace {

// A free function because its result is needed as the argument of the base constructor, before
// this view's own members exist.
TScanReportView::TConfig pageRankConfig()
{
    TScanReportView::TConfig c;
    c.ObjectName = QStringLiteral("frmPageRankCalc");
    c.Section = QStringLiteral("Tools/PageRank");
    c.HistoryWidthKey = QStringLiteral("pnlHistorySubmission");
    c.Prefix = QStringLiteral("pagerank_");
    c.Title = PageRankCalcText(QStringLiteral("IDS_6"), QStringLiteral("PageRank Calculator Report"));
    c.ResultsHeading = PageRankCalcText(QStringLiteral("IDS_25"), QStringLiteral("PageRank Calculator Results"));
    c.ProgressCaption = PageRankCalcText(QStringLiteral("IDS_Scanning"), QStringLiteral("Scanning Web Site"));
    c.Columns = PageRankCalcColumns();
    c.Pdf = TPdfOptions{false, -1};
    c.PropertiesViewOnly = true;
    // Hands the base class this tool's text lookup as a function pointer, the same one that
    // supplies the captions above.
    c.Text = &PageRankCalcText;
    return c;
}

QTreeView *newLinkList(QWidget *parent, const QString &name, QStandardItemModel *model)
{
    auto *view = new QTreeView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The context menu is built from the actions added to the view, which the constructor supplies
    // later.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    return view;
}

void fillLinkModel(QStandardItemModel *model, const QList<TLinkListRow> &rows)
{
    // Only the rows are removed: clear() would also drop the header captions set in the
    // constructor.
    model->removeRows(0, model->rowCount());
    for (const TLinkListRow &row : rows) {
        QList<QStandardItem *> cells{new QStandardItem(row.URL), new QStandardItem(row.Status),
                                     new QStandardItem(row.Title), new QStandardItem(row.PageRank)};
        // A row can come without a crawl item and then gets no icon. The item is used only here,
        // to choose the icon, and is not kept in the model.
        if (row.Item)
            cells[0]->setIcon(CrawlItemIcon(row.Item));
        cells[3]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model->appendRow(cells);
    }
}

} // namespace

TfrmPageRankCalc::TfrmPageRankCalc(QWidget *parent) : TScanReportView(pageRankConfig(), parent)
{
    // Set at the start so that code running during construction can already reach the view through
    // the global; ViewOf assigns the same pointer once creation returns.
    frmPageRankCalc = this;
    setWindowTitle(text("Caption", "Relative PageRank Calculator"));
    SetHelpContext(62);
    acFindURL->setText(text("acLInkFind", "Find URL"));

    acInboundLinks = new QAction(text("acInboundLinks", "Inbound Links"), this);
    acInboundLinks->setObjectName(QStringLiteral("acInboundLinks"));
    acInboundLinks->setCheckable(true);
    acInboundLinks->setChecked(true);
    acOuboundLinks = new QAction(text("acOuboundLinks", "Outbound Links"), this);
    acOuboundLinks->setObjectName(QStringLiteral("acOuboundLinks"));
    acOuboundLinks->setCheckable(true);
    acOuboundLinks->setChecked(true);
    acLinkOpen = new QAction(text("acOpenURL", "Open URL"), this);
    acLinkOpen->setObjectName(QStringLiteral("acOpenLinkURL"));
    acLinkCopy = new QAction(text("acCopyURL", "Copy URL"), this);
    acLinkCopy->setObjectName(QStringLiteral("acCopyLinkURL"));
    tbTools->addSeparator();
    tbTools->addActions({acInboundLinks, acOuboundLinks});

    // The order must match the cells built in fillLinkModel: column 0 is the URL that
    // focusedLinkURL reads, and column 3 is the right-aligned rank.
    const QStringList captions{text("colURL", "URL"), text("colStatus", "Status"), text("colTitle", "Title"),
                               text("colPageRank", "PageRank")};
    InboundModel = new QStandardItemModel(this);
    InboundModel->setHorizontalHeaderLabels(captions);
    OutboundModel = new QStandardItemModel(this);
    OutboundModel->setHorizontalHeaderLabels(captions);
    pnlLinks = new QSplitter(Qt::Horizontal, AnalysisSplitter);
    pnlLinks->setObjectName(QStringLiteral("pnlLinks"));
    lvInbound = newLinkList(pnlLinks, QStringLiteral("lvInbound"), InboundModel);
    lvOutbound = newLinkList(pnlLinks, QStringLiteral("lvOutbound"), OutboundModel);
    for (QTreeView *list : {lvInbound, lvOutbound}) {
        list->header()->resizeSection(0, 220);
        list->header()->resizeSection(1, 70);
        list->header()->resizeSection(2, 150);
        list->header()->resizeSection(3, 80);
        list->addActions({acLinkOpen, acLinkCopy});
        // The selection model exists only once a model is set, which newLinkList has done; setting
        // another model later would replace it and lose this connection.
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmPageRankCalc::UpdateActions);
        connect(list, &QTreeView::doubleClicked, this, [this] {
            const QString url = focusedLinkURL();
            if (!url.isEmpty())
                OpenInHTMLBrowser(url);
        });
    }
    // Fixes the order in the splitter, inbound first and outbound second; the saved sizes rely on
    // these positions.
    pnlLinks->addWidget(lvInbound);
    pnlLinks->addWidget(lvOutbound);
    AnalysisSplitter->addWidget(pnlLinks);
    AnalysisSplitter->setStretchFactor(0, 2);
    AnalysisSplitter->setStretchFactor(1, 1);

    // Connected only now, since ApplyLayout needs the splitter and both lists, while the actions
    // were already checked further up.
    connect(acInboundLinks, &QAction::toggled, this, &TfrmPageRankCalc::ApplyLayout);
    connect(acOuboundLinks, &QAction::toggled, this, &TfrmPageRankCalc::ApplyLayout);
    // The URL is looked up when the action runs, so one action serves both lists.
    connect(acLinkOpen, &QAction::triggered, this, [this] {
        const QString url = focusedLinkURL();
        if (!url.isEmpty())
            OpenInHTMLBrowser(url);
    });
    connect(acLinkCopy, &QAction::triggered, this, [this] {
        const QString url = focusedLinkURL();
        if (!url.isEmpty())
            QApplication::clipboard()->setText(url);
    });
    ApplyLayout();
}

TfrmPageRankCalc::~TfrmPageRankCalc()
{
    // Clears the global only if it still points here: FreeViews may have reset it already, or
    // another instance may have taken it over.
    if (frmPageRankCalc == this)
        frmPageRankCalc = nullptr;
}

void TfrmPageRankCalc::ConfigureManager()
{
    ApplyPageRankSettings(Manager);
}

// Sorting uses a key of its own, separate from the displayed text. The icon appears in the first
// column only, and roles not handled here give an empty value.
QVariant TfrmPageRankCalc::CellData(const TCrawlRow &ARow, int AColumn, int ARole) const
{
    switch (ARole) {
    case Qt::DisplayRole: return PageRankCalcCellText(ARow, AColumn);
    case TCrawlItemModel::SortRole: return PageRankCalcSortKey(ARow, AColumn);
    case Qt::DecorationRole:
        return AColumn == 0 && ARow.Item ? QVariant(CrawlItemIcon(ARow.Item)) : QVariant();
    }
    return {};
}

void TfrmPageRankCalc::ScanCompleted(bool AStopped)
{
    // The ranks come first because the result rows and link lists filled below display them. This
    // also happens for a stopped crawl; AStopped matters only to the base class.
    Manager->CalculatePageRanks(kDamping);
    for (TXMLUrlItem *item : Model->TopItems())
        Model->UpdateItem(item);
    FillLinkLists();
    TScanReportView::ScanCompleted(AStopped);
}

void TfrmPageRankCalc::SelectionChanged()
{
    // The lists are refilled before the base class reacts, so whatever it updates sees the links
    // of the new selection.
    FillLinkLists();
    TScanReportView::SelectionChanged();
}

void TfrmPageRankCalc::FillLinkLists()
{
    // The rows keep URLs only, never items: a new crawl frees the items.
    const QList<TCrawlRow> rows = SelectedCrawlRows(List);
    // With several rows selected, only the first one's links are listed. Without a selection, or
    // while a crawl is running, the item is null.
    const TXMLUrlItem *item = rows.isEmpty() || Manager->Scanning ? nullptr : rows.first().Item;
    fillLinkModel(InboundModel, PageRankLinkRows(Manager, item, true));
    fillLinkModel(OutboundModel, PageRankLinkRows(Manager, item, false));
    // Must follow the two fills, because the status line is built from the row counts of both
    // models.
    UpdateStatusLine();
}

void TfrmPageRankCalc::CloseProject()
{
    // The link rows are emptied before the base class closes the project, so they do not outlast
    // the results they came from.
    InboundModel->removeRows(0, InboundModel->rowCount());
    OutboundModel->removeRows(0, OutboundModel->rowCount());
    TScanReportView::CloseProject();
}

void TfrmPageRankCalc::ApplyLayout()
{
    const bool in = acInboundLinks->isChecked(), out = acOuboundLinks->isChecked();
    lvInbound->setVisible(in);
    lvOutbound->setVisible(out);
    // The container is hidden when both lists are off, so that no empty pane takes space from the
    // results.
    pnlLinks->setVisible(in || out);
    if (in && out) {
        // An even split with a floor of 100: a width of 900 gives 450 each, a width of 120 gives
        // 100 each. The floor also keeps the sizes usable before the splitter has a real width.
        const int half = std::max(100, pnlLinks->width() / 2);
        pnlLinks->setSizes({half, half});
    }
}

QTreeView *TfrmPageRankCalc::focusedLinkList() const
{
    if (lvOutbound->hasFocus())
        return lvOutbound;
    if (lvInbound->hasFocus())
        return lvInbound;
    // With the focus elsewhere, the inbound list is taken if it has a selection, otherwise the
    // outbound list. The result is never null.
    return lvInbound->selectionModel()->hasSelection() ? lvInbound : lvOutbound;
}

QString TfrmPageRankCalc::focusedLinkURL() const
{
    const QTreeView *list = focusedLinkList();
    const QModelIndex current = list->currentIndex();
    // Reads the first column of the current row, whichever cell was clicked; without a current row
    // the result is empty, which callers treat as nothing to do.
    return current.isValid() ? current.siblingAtColumn(0).data().toString() : QString();
}

void TfrmPageRankCalc::UpdateActions()
{
    TScanReportView::UpdateActions();
    // Covers a call that arrives before the link actions have been made.
    if (!acLinkOpen)
        return;
    const bool link = !focusedLinkURL().isEmpty();
    acLinkOpen->setEnabled(link);
    acLinkCopy->setEnabled(link);
}

void TfrmPageRankCalc::UpdateStatusLine()
{
    // Missing models count as 0 rows, so the line can be built before the constructor has made
    // them. The text is stored before the base class is called.
    m_statusLine = PageRankStatusLine(Manager, InboundModel ? InboundModel->rowCount() : 0,
                                      OutboundModel ? OutboundModel->rowCount() : 0);
    TScanReportView::UpdateStatusLine();
}

void TfrmPageRankCalc::LoadOwnSettings(QSettings &s)
{
    // Each default is the manager's current value, so a missing key changes nothing.
    Manager->MaxThreadsCount = s.value(QStringLiteral("MaxThreadsCount"), Manager->MaxThreadsCount).toInt();
    Manager->MaxScanLevel = s.value(QStringLiteral("MaxScanLevel"), Manager->MaxScanLevel).toInt();
    Manager->MaxPagesCount = s.value(QStringLiteral("MaxPagesCount"), Manager->MaxPagesCount).toInt();
    Manager->DefaultPageName = s.value(QStringLiteral("DefaultPageName"), Manager->DefaultPageName).toString();
    Manager->FolderToSkip = s.value(QStringLiteral("FolderToSkip"), Manager->FolderToSkip).toString();
    Manager->TextToSkip = s.value(QStringLiteral("TextToSkip"), Manager->TextToSkip).toString();
    // Both lists are shown when nothing was saved. A changed state also runs ApplyLayout through
    // the toggled signal.
    acInboundLinks->setChecked(s.value(QStringLiteral("acInboundLinks"), true).toBool());
    acOuboundLinks->setChecked(s.value(QStringLiteral("acOuboundLinks"), true).toBool());
    const int half = std::max(100, pnlLinks->width() / 2);
    pnlLinks->setSizes({s.value(QStringLiteral("dockInboundLinks"), half).toInt(),
                        s.value(QStringLiteral("dockOutboundLinks"), half).toInt()});
    ApplyLayout();
}

void TfrmPageRankCalc::SaveOwnSettings(QSettings &s)
{
    // The keys must stay the same as in LoadOwnSettings, or a saved value is silently replaced by
    // its default on the next load.
    s.setValue(QStringLiteral("MaxThreadsCount"), Manager->MaxThreadsCount);
    s.setValue(QStringLiteral("MaxScanLevel"), Manager->MaxScanLevel);
    s.setValue(QStringLiteral("MaxPagesCount"), Manager->MaxPagesCount);
    s.setValue(QStringLiteral("DefaultPageName"), Manager->DefaultPageName);
    s.setValue(QStringLiteral("FolderToSkip"), Manager->FolderToSkip);
    s.setValue(QStringLiteral("TextToSkip"), Manager->TextToSkip);
    s.setValue(QStringLiteral("acInboundLinks"), acInboundLinks->isChecked());
    s.setValue(QStringLiteral("acOuboundLinks"), acOuboundLinks->isChecked());
    s.setValue(QStringLiteral("dockInboundLinks"), pnlLinks->sizes().value(0));
    s.setValue(QStringLiteral("dockOutboundLinks"), pnlLinks->sizes().value(1));
}

/*
 * Shows the user's keyword lists beside a tree of the active list's keywords and their top URLs,
 * and lets the user edit, analyse and export them. TKeywordTreeModel reads the list directly,
 * TKeywordSortProxy orders it, and TfrmKeywordManager ties both to the actions. Before a stored
 * list changes, in changeList or newList, the model drops its list; UpdateKeywordDir and InitTrees
 * rebuild the view afterwards. Item pointers may not outlive such a change, so texts and copies
 * are carried across it. FListName, a name and not a pointer, decides which list is active.
 */
#include "ranking/ztKeywordManager.h"

#include "core/ztClasses.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztInputQueryDlg.h"
#include "core/ztMainFormIntf.h"
#include "core/ztOptions.h"
#include "core/ztTemplateProperties.h"
#include "core/ztTemplates.h"
#include "core/ztToolRegistry.h"
#include "core/ztUtilsExport.h"
#include "core/ztUtilsExt.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "ranking/ztAddKeywords.h"
#include "ranking/ztKeywordAnalyzer.h"
#include "ranking/ztKeywordLists.h"
#include "ranking/ztKeywordMessages.h"
#include "ranking/ztKeywordProps.h"
#include "ranking/ztKeywordStore.h"
#include "ranking/ztKeywordTools.h"
#include "ranking/ztKeywordTopURLs.h"
#include "web/ThisAndThat.h"
#include "web/ztRankEngines_v7.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

TfrmKeywordManager *frmKeywordManager = nullptr;

// Both dialogs are reached through replaceable functions. newList tests NewTemplateEditor and,
// when it is empty, asks for just a name through InputQuery.
std::function<bool(TBaseTemplateItem *, QWidget *)> TfrmKeywordManager::NewTemplateEditor =
    [](TBaseTemplateItem *AItem, QWidget *AParent) { return NewTemplate(AItem, AParent); };
std::function<bool(QWidget *, const QString &, const QString &, QString &)> TfrmKeywordManager::InputQuery =
    [](QWidget *AParent, const QString &ACaption, const QString &APrompt, QString &AValue) {
        return ShowInputQuery(ACaption, APrompt, AValue, QString(), AParent);
    };

namespace {

const QString kKeywordManagerSection = QStringLiteral("Keywords");
constexpr int kHelpAnalyzer = 55;
constexpr int kHelpTools = 56;

// The top-URL row's parent keyword row: internal id = parent row + 1.
constexpr quintptr kTopLevel = 0;

// Widths outside 20 to 1000 fall back to 200, and so does a text that is no number, because toInt
// gives 0 for it: 15 becomes 200, 350 stays 350.
int storedWidth(const QVariant &AValue)
{
    const int w = AValue.toInt();
    return (w < 20 || w > 1000) ? 200 : w;
}

} // namespace

// ---- model -------------------------------------------------------------------

TKeywordTreeModel::TKeywordTreeModel(QObject *AParent) : QAbstractItemModel(AParent)
{
    // English defaults, so the model has headers of its own; the form puts the translated captions
    // in their place.
    Captions = {QStringLiteral("Keyword or Phrase"), QStringLiteral("Top URLs"), QStringLiteral("Search Results"),
                QStringLiteral("KEI"), QStringLiteral("Last Updated")};
}

// Keeps a bare pointer and does not own the list. The reset makes the views drop their indexes, so
// passing nullptr detaches the grid before the items behind it may be freed.
void TKeywordTreeModel::SetList(TKeywordsTemplateItem *AList)
{
    beginResetModel();
    m_list = AList;
    endResetModel();
}

QModelIndex TKeywordTreeModel::index(int ARow, int AColumn, const QModelIndex &AParent) const
{
    // Checks row and column against rowCount and columnCount, so no index is made for a cell that
    // does not exist.
    if (!hasIndex(ARow, AColumn, AParent))
        return {};
    if (!AParent.isValid())
        return createIndex(ARow, AColumn, kTopLevel);
    // A child stores its parent's row plus 1, since 0 marks the top level: the URLs under keyword
    // row 4 carry the id 5, and parent() gets 4 back from it. The id is a position and not a
    // pointer, so adding or removing keywords needs a model reset, or old indexes would lead to
    // the wrong keyword.
    return createIndex(ARow, AColumn, quintptr(AParent.row() + 1));
}

QModelIndex TKeywordTreeModel::parent(const QModelIndex &AChild) const
{
    if (!AChild.isValid() || AChild.internalId() == kTopLevel)
        return {};
    // Column 0 follows Qt's convention that only cells of the first column have children; rowCount
    // keeps to the same rule.
    return createIndex(int(AChild.internalId() - 1), 0, kTopLevel);
}

int TKeywordTreeModel::rowCount(const QModelIndex &AParent) const
{
    if (!m_list)
        return 0;
    if (!AParent.isValid())
        return m_list->KeywordItems()->Count();
    // The tree has two levels: a top URL has no rows below it, and neither has a cell outside
    // column 0.
    if (AParent.internalId() != kTopLevel || AParent.column() != 0)
        return 0;
    return m_list->KeywordItems()->Items(AParent.row())->Tops()->Count();
}

int TKeywordTreeModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

TKeywordItem *TKeywordTreeModel::KeywordOf(const QModelIndex &AIndex) const
{
    if (!m_list || !AIndex.isValid())
        return nullptr;
    // An index of a top URL leads to the keyword above it, so callers may pass either kind of row.
    // The bound check answers nullptr for a row the list no longer has.
    const int row = AIndex.internalId() == kTopLevel ? AIndex.row() : int(AIndex.internalId() - 1);
    return row < m_list->KeywordItems()->Count() ? m_list->KeywordItems()->Items(row) : nullptr;
}

bool TKeywordTreeModel::IsTopURL(const QModelIndex &AIndex) const
{
    return AIndex.isValid() && AIndex.internalId() != kTopLevel;
}

QString TKeywordTreeModel::TopURLOf(const QModelIndex &AIndex) const
{
    const TKeywordItem *k = KeywordOf(AIndex);
    // Keyword rows, invalid indexes and rows past the end all give an empty string, which
    // CreateProjectFor uses as its sign to do nothing.
    if (!k || !IsTopURL(AIndex) || AIndex.row() >= k->Tops()->Count())
        return QString();
    return k->Tops()->Items(AIndex.row())->URL;
}

QVariant TKeywordTreeModel::display(const TKeywordItem *AItem, int AColumn) const
{
    switch (AColumn) {
    case ColKeyword:
        return AItem->Text;
    case ColTops:
        if (AItem->Tops()->Count() == 0)
            return QString();
        // The placeholders are replaced as plain text, so a translation may put them in either
        // order. Ten URLs with an SSU of X turn "%d URLs [%s]" into "10 URLs [X]".
        return QString(TopsFormat)
            .replace(QLatin1String("%d"), QString::number(AItem->Tops()->Count()))
            .replace(QLatin1String("%s"), AItem->SSU);
    case ColResults:
        // Only positive values appear as numbers. SortRole still hands out the raw value, so the
        // N/A rows sort below the others in ascending order.
        return AItem->NOP > 0 ? QString::number(AItem->NOP) : QStringLiteral("N/A");
    case ColKEI:
        return AItem->KEI > 0 ? QString::number(AItem->KEI, 'f', 3) : QStringLiteral("N/A");
    case ColUpdated:
        // LU counts days, and a value up to 1 reads as never analysed; UpdateStatusText uses the
        // same limit for its count.
        return AItem->LU > 1 ? vx::toQDateTime(AItem->LU).toString(QStringLiteral("dd.MM.yyyy hh:mm")) : NeverText;
    }
    return {};
}

QVariant TKeywordTreeModel::data(const QModelIndex &AIndex, int ARole) const
{
    const TKeywordItem *k = KeywordOf(AIndex);
    if (!k)
        return {};
    // Handled first, because k is the parent keyword here and its values must not show up in the
    // URL's row. The address also serves as the tooltip for a column too narrow to show it.
    if (IsTopURL(AIndex)) {
        if (ARole != Qt::DisplayRole && ARole != Qt::ToolTipRole)
            return {};
        if (AIndex.column() == ColKeyword)
            return QStringLiteral("%1.").arg(AIndex.row() + 1);
        if (AIndex.column() == ColTops)
            return TopURLOf(AIndex);
        return QString();
    }
    // EditRole is answered for the keyword column, so the cell editor opens with the current text
    // in it.
    if (ARole == Qt::DisplayRole || (ARole == Qt::EditRole && AIndex.column() == ColKeyword))
        return display(k, AIndex.column());
    // The range test relies on the result and KEI columns being neighbours.
    if (ARole == Qt::TextAlignmentRole && AIndex.column() >= ColResults && AIndex.column() <= ColKEI)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Raw values for TKeywordSortProxy. Comparing the displayed texts would put "10" before "9"
    // and mix "N/A" in with the numbers.
    if (ARole == SortRole) {
        switch (AIndex.column()) {
        case ColKeyword: return k->Text;
        case ColTops: return k->Tops()->Count();
        case ColResults: return k->NOP;
        case ColKEI: return k->KEI;
        case ColUpdated: return k->LU;
        }
    }
    return {};
}

bool TKeywordTreeModel::setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole)
{
    // The model does not change the item itself. Rename, which the form binds to renameKeyword,
    // checks the text and queues the change, so true means accepted; the new text shows once
    // changeList has rebuilt the grid.
    if (ARole != Qt::EditRole || AIndex.column() != ColKeyword || IsTopURL(AIndex) || !Rename)
        return false;
    TKeywordItem *k = KeywordOf(AIndex);
    return k && Rename(k, AValue.toString());
}

Qt::ItemFlags TKeywordTreeModel::flags(const QModelIndex &AIndex) const
{
    Qt::ItemFlags f = QAbstractItemModel::flags(AIndex);
    if (AIndex.isValid() && !IsTopURL(AIndex) && AIndex.column() == ColKeyword)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TKeywordTreeModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole && ASection < Captions.size())
        return Captions.at(ASection);
    return {};
}

bool TKeywordSortProxy::lessThan(const QModelIndex &ALeft, const QModelIndex &ARight) const
{
    if (ALeft.parent().isValid())
        return ALeft.row() < ARight.row(); // top URLs keep their places
    const QVariant l = ALeft.data(TKeywordTreeModel::SortRole);
    const QVariant r = ARight.data(TKeywordTreeModel::SortRole);
    switch (ALeft.column()) {
    case TKeywordTreeModel::ColKeyword:
        return QString::localeAwareCompare(l.toString(), r.toString()) < 0;
    case TKeywordTreeModel::ColKEI:
        // The margin makes KEI values closer than a millionth count as equal: 0.5000001 is not
        // less than 0.5000005, nor the other way round.
        return l.toDouble() < r.toDouble() - 0.000001;
    case TKeywordTreeModel::ColUpdated:
        return l.toDouble() < r.toDouble();
    default:
        return l.toLongLong() < r.toLongLong();
    }
}

// ---- view --------------------------------------------------------------------

TfrmKeywordManager::TfrmKeywordManager(QWidget *AParent) : TZTCustomForm(AParent)
{
    FLoading = true;
    setObjectName(QStringLiteral("frmKeywordManager"));
    m_lang = new TFormLang(this, QStringLiteral("frmKeywordManager"));
    m_model = new TKeywordTreeModel(this);
    m_proxy = new TKeywordSortProxy(this);
    m_proxy->setSourceModel(m_model);
    m_model->Rename = [this](TKeywordItem *AItem, const QString &AText) { return renameKeyword(AItem, AText); };
    // The order matters: buildLayout puts the actions into tool bars and menus, so they have to
    // exist by then, and the language is applied once both actions and widgets are there.
    createActions();
    buildLayout();
    m_lang->Apply();
    m_model->Captions = {text("vtKeywords.Col0", "Keyword or Phrase"), text("vtKeywords.Col1", "Top URLs"),
                         text("vtKeywords.Col2", "Search Results"), text("vtKeywords.Col3", "KEI"),
                         text("vtKeywords.Col4", "Last Updated")};
    m_model->TopsFormat = text("IDS_14", "%d URLs [%s]");
    m_model->NeverText = text("IDS_19", "Never");
    FLoading = false;
    UpdateView();
}

TfrmKeywordManager::~TfrmKeywordManager()
{
    // The test keeps a form that is being destroyed from clearing the pointer when it already
    // names another form.
    if (frmKeywordManager == this)
        frmKeywordManager = nullptr;
}

QString TfrmKeywordManager::text(const char *AKey, const char *AEnglish) const
{
    return m_lang->Tr(QString::fromLatin1(AKey), QString::fromUtf8(AEnglish));
}

void TfrmKeywordManager::createActions()
{
    // Fills the action member given by reference. The action is also added to the form itself, so
    // its shortcut works wherever the focus is inside the form, even when no visible tool bar
    // holds it; WidgetWithChildrenShortcut keeps it from firing while the focus is elsewhere in
    // the program.
    const auto make = [this](QAction *&AAction, const char *AName, const char *ACaption,
                             const QKeySequence &AKey = {}) {
        AAction = new QAction(QString::fromUtf8(ACaption), this);
        AAction->setObjectName(QString::fromLatin1(AName));
        if (!AKey.isEmpty()) {
            AAction->setShortcut(AKey);
            AAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        addAction(AAction);
    };
    make(acNewList, "acNewList", "New");
    make(acDeleteList, "acDeleteList", "Delete");
    make(acRenameList, "acRenameList", "Rename");
    make(acAddKeyword, "acAddKeyword", "Add Keywords", QKeySequence(Qt::CTRL | Qt::Key_N));
    make(acLoadKeywordsFile, "acLoadKeywordsFile", "Load from File", QKeySequence(Qt::CTRL | Qt::Key_O));
    make(acPasteKeywords, "acPasteKeywords", "Paste from Clipboard", QKeySequence(Qt::CTRL | Qt::Key_V));
    make(acLoadKewordsURL, "acLoadKewordsURL", "Load from URL", QKeySequence(Qt::CTRL | Qt::Key_U));
    make(acKeywordProperties, "acKeywordProperties", "Properties", QKeySequence(Qt::ALT | Qt::Key_Return));
    make(acDeleteKeyword, "acDeleteKeyword", "Delete");
    make(acRenameKeyword, "acRenameKeyword", "Replace", QKeySequence(Qt::Key_F2));
    make(acAnalyzeSelected, "acAnalyzeSelected", "Analyze", QKeySequence(Qt::Key_F9));
    make(acAnalyzeAll, "acAnalyzeAll", "Analyze All", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    make(acSuggestKeywords, "acSuggestKeywords", "Suggest");
    make(acWebServices, "acWebServices", "Web Services");
    make(acCompetitor, "acCompetitor", "Competitors");
    make(acGenerateCombs, "acGenerateCombs", "Combinations");
    make(acOpenInBrowser, "acOpenInBrowser", "Open URL in Browser");
    make(acCopyToClipboard, "acCopyToClipboard", "Copy URL to Clipboard");
    make(acSiteScanner, "acSiteScanner", "Analyse with Site Scanner");
    make(acCreateProject, "acCreateProject", "Create New Project");
    make(acSelectAll, "acSelectAll", "Select All", QKeySequence(Qt::CTRL | Qt::Key_A));
    make(acExpandAll, "acExpandAll", "Expand All");
    make(acCollapseAll, "acCollapseAll", "Collapse All");
    make(acExportCSV, "acExportCSV", "to CSV File");
    make(acExportTXT, "acExportTXT", "to Text File");
    make(acExportExcel, "acExportExcel", "to MS Excel Spreadsheet");
    make(acExportWord, "acExportWord", "to MS Word Document");
    make(acExportClipboard, "acExportClipboard", "to Clipboard");

    connect(acNewList, &QAction::triggered, this, &TfrmKeywordManager::newList);
    connect(acDeleteList, &QAction::triggered, this, &TfrmKeywordManager::deleteList);
    connect(acRenameList, &QAction::triggered, this, &TfrmKeywordManager::renameList);
    // The sources of keywords share importKeywords: each lambda fills the list it is given and
    // answers false when nothing is to be stored.
    connect(acAddKeyword, &QAction::triggered, this,
            [this] { importKeywords([this](QStringList &l) { return ShowAddKeywords(this, l); }); });
    connect(acPasteKeywords, &QAction::triggered, this,
            [this] { importKeywords([this](QStringList &l) { return Tools::ImportKeywordsFromClipboard(this, l); }); });
    connect(acLoadKeywordsFile, &QAction::triggered, this, &TfrmKeywordManager::loadFile);
    connect(acLoadKewordsURL, &QAction::triggered, this, &TfrmKeywordManager::loadFromURL);
    connect(acKeywordProperties, &QAction::triggered, this, &TfrmKeywordManager::keywordProperties);
    connect(acDeleteKeyword, &QAction::triggered, this, &TfrmKeywordManager::deleteKeywords);
    connect(acRenameKeyword, &QAction::triggered, this, [this] {
        const QModelIndex current = vtKeywords->currentIndex();
        // siblingAtColumn(0) moves from whatever cell is current to the keyword column, the one
        // that flags() makes editable. Top URLs cannot be renamed.
        if (current.isValid() && !m_model->IsTopURL(m_proxy->mapToSource(current)))
            vtKeywords->edit(current.siblingAtColumn(0));
    });
    connect(acAnalyzeSelected, &QAction::triggered, this, [this] { AnalyzeKeywords(selectedKeywords()); });
    connect(acAnalyzeAll, &QAction::triggered, this, [this] {
        // Taken from the list itself and not from the view, so the keywords come in stored order
        // whatever the sorting.
        QList<TKeywordItem *> all;
        if (TKeywordsTemplateItem *list = CurrentList())
            for (int i = 0; i < list->KeywordItems()->Count(); ++i)
                all << list->KeywordItems()->Items(i);
        AnalyzeKeywords(all);
    });
    // The position in this list goes to ShowKeywordTools as its page number, so the order here has
    // to match the pages there.
    const QList<QAction *> tools{acSuggestKeywords, acWebServices, acCompetitor, acGenerateCombs};
    for (int page = 0; page < tools.size(); ++page)
        connect(tools[page], &QAction::triggered, this, [this, page] {
            importKeywords([this, page](QStringList &l) { return ShowKeywordTools(this, l, page); });
        });
    connect(acOpenInBrowser, &QAction::triggered, this,
            [this] { OpenInHTMLBrowser(m_model->TopURLOf(currentSource())); });
    connect(acCopyToClipboard, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(m_model->TopURLOf(currentSource())); });
    connect(acSiteScanner, &QAction::triggered, this, [this] {
        const QModelIndex source = currentSource();
        // For a top-URL row KeywordOf answers the keyword it belongs to, so the address and its
        // keyword are passed on together.
        const TKeywordItem *k = m_model->KeywordOf(source);
        Tools::AnalyseURL(m_model->TopURLOf(source), k ? k->Text : QString());
    });
    connect(acCreateProject, &QAction::triggered, this,
            [this] { CreateProjectFor(m_model->TopURLOf(currentSource())); });
    connect(acSelectAll, &QAction::triggered, this, [this] { vtKeywords->selectAll(); });
    connect(acExpandAll, &QAction::triggered, this, [this] { vtKeywords->expandAll(); });
    connect(acCollapseAll, &QAction::triggered, this, [this] { vtKeywords->collapseAll(); });
    // exportTo gets the position as its kind: 0 CSV, 1 text, 2 Excel, 3 Word, 4 clipboard. Its
    // filter and extension arrays follow the same order.
    const QList<QAction *> exports{acExportCSV, acExportTXT, acExportExcel, acExportWord, acExportClipboard};
    for (int kind = 0; kind < exports.size(); ++kind)
        connect(exports[kind], &QAction::triggered, this, [this, kind] { exportTo(kind); });
}

void TfrmKeywordManager::buildLayout()
{
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splKeywords"));

    auto *setPage = new QWidget(splitter);
    setPage->setObjectName(QStringLiteral("tsKeywordSet"));
    auto *setLayout = new QVBoxLayout(setPage);
    setLayout->setContentsMargins(0, 0, 0, 0);
    auto *setTitle = new QLabel(QStringLiteral("Keyword Set"), setPage);
    setTitle->setObjectName(QStringLiteral("lblKeywordSet"));
    setTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // One menu shared by the export buttons of two tool bars. The form owns it, so it does not go
    // with either bar.
    auto *exportMenu = new QMenu(this);
    exportMenu->addActions({acExportCSV, acExportTXT, acExportExcel, acExportWord, acExportClipboard});
    // A text-only tool bar with the actions and, when named, the export drop-down.
    const auto toolBar = [exportMenu](QWidget *AParent, const char *AName, const QList<QAction *> &AActions,
                                      const char *AExportName = nullptr) {
        auto *bar = new QToolBar(AParent);
        bar->setObjectName(QString::fromLatin1(AName));
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addActions(AActions);
        if (AExportName) {
            auto *button = new QToolButton(bar);
            button->setObjectName(QString::fromLatin1(AExportName));
            button->setText(QStringLiteral("Export"));
            button->setMenu(exportMenu);
            button->setPopupMode(QToolButton::InstantPopup);
            bar->addWidget(button);
        }
        return bar;
    };
    tbKeywordSet = toolBar(setPage, "tbKeywordSet", {acNewList, acDeleteList, acRenameList}, "btnExportSet");
    cbActiveList = new QListWidget(setPage);
    cbActiveList->setObjectName(QStringLiteral("cbActiveList"));
    setTitle->setBuddy(cbActiveList);
    setLayout->addWidget(setTitle);
    setLayout->addWidget(tbKeywordSet);
    setLayout->addWidget(cbActiveList);

    auto *keywordsPage = new QWidget(splitter);
    keywordsPage->setObjectName(QStringLiteral("tsKeywords"));
    auto *pageLayout = new QVBoxLayout(keywordsPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    tbKeywordAnalyzer = toolBar(keywordsPage, "tbKeywordAnalyzer",
                                {acAddKeyword, acLoadKeywordsFile, acPasteKeywords, acLoadKewordsURL});
    // The keyword tools open from the arrow of "Add Keywords"; a click on
    // the button itself still types keywords in.
    auto *toolsMenu = new QMenu(this);
    toolsMenu->setObjectName(QStringLiteral("pmKeywordTools"));
    toolsMenu->addActions({acSuggestKeywords, acWebServices, acCompetitor, acGenerateCombs});
    // The tool bar makes the button for an action by itself; widgetForAction returns it as a plain
    // QWidget, hence the cast and the check.
    if (auto *add = qobject_cast<QToolButton *>(tbKeywordAnalyzer->widgetForAction(acAddKeyword))) {
        add->setMenu(toolsMenu);
        add->setPopupMode(QToolButton::MenuButtonPopup);
    }
    tbKeywordAnalyzer->addSeparator();
    tbKeywordAnalyzer->addActions({acKeywordProperties, acDeleteKeyword, acRenameKeyword});
    // Analysis and export sit on the engine band below.
    QToolBar *tbAnalyze = toolBar(keywordsPage, "tbAnalyze", {acAnalyzeSelected, acAnalyzeAll}, "btnExport");
    tbKeywordTools = toolBar(keywordsPage, "tbKeywordTools", {acSuggestKeywords, acWebServices, acCompetitor, acGenerateCombs});

    auto *bands = new QHBoxLayout;
    auto *lblEngines = new QLabel(QStringLiteral("Search Service:"), keywordsPage);
    lblEngines->setObjectName(QStringLiteral("lblEngines"));
    cbEngines = new QComboBox(keywordsPage);
    cbEngines->setObjectName(QStringLiteral("cbEngines"));
    cbEngines->setMinimumWidth(180);
    lblEngines->setBuddy(cbEngines);
    auto *lblMax = new QLabel(QStringLiteral("Number of Top URLs:"), keywordsPage);
    lblMax->setObjectName(QStringLiteral("lblMaxMatches"));
    seMaxMatches = new QSpinBox(keywordsPage);
    seMaxMatches->setObjectName(QStringLiteral("seMaxMatches"));
    // From the start value of 10 the arrows give 10, 20 and 30, though a typed number may lie in
    // between.
    seMaxMatches->setRange(10, 30);
    seMaxMatches->setSingleStep(10);
    seMaxMatches->setValue(10);
    lblMax->setBuddy(seMaxMatches);
    bands->addWidget(lblEngines);
    bands->addWidget(cbEngines);
    bands->addSpacing(12);
    bands->addWidget(lblMax);
    bands->addWidget(seMaxMatches);
    bands->addWidget(tbAnalyze);
    bands->addStretch();

    vtKeywords = new QTreeView(keywordsPage);
    vtKeywords->setObjectName(QStringLiteral("vtKeywords"));
    vtKeywords->setToolTip(QStringLiteral("Content of the current keyword list"));
    // The view works on the proxy, so an index taken from it has to go through mapToSource before
    // m_model can use it.
    vtKeywords->setModel(m_proxy);
    vtKeywords->setSortingEnabled(true);
    vtKeywords->sortByColumn(TKeywordTreeModel::ColKeyword, Qt::AscendingOrder);
    vtKeywords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vtKeywords->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Leaves the double click free for the properties dialog, which is connected to it below.
    vtKeywords->setEditTriggers(QAbstractItemView::EditKeyPressed);
    vtKeywords->setContextMenuPolicy(Qt::CustomContextMenu);
    vtKeywords->setUniformRowHeights(true);

    pageLayout->addWidget(tbKeywordAnalyzer);
    pageLayout->addWidget(tbKeywordTools);
    pageLayout->addLayout(bands);
    pageLayout->addWidget(vtKeywords);
    // Only the keyword page, index 1, has a stretch factor, so it takes the extra width when the
    // window grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({250, 730});
    for (int i = 0; i < TKeywordTreeModel::ColumnCount; ++i)
        vtKeywords->setColumnWidth(i, i == 0 ? 260 : 130);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(cbActiveList, &QListWidget::currentRowChanged, this, &TfrmKeywordManager::selectList);
    // activated is emitted for a choice by the user and not for changes made in code, so refilling
    // the box in LoadEnginesFile does not overwrite g_LastUsedEngine.
    connect(cbEngines, &QComboBox::activated, this, [this] {
        if (TEngineInfo *e = Engine())
            g_LastUsedEngine = e->Text;
        UpdateActions();
    });
    connect(vtKeywords, &QTreeView::doubleClicked, this, [this](const QModelIndex &AIndex) {
        if (!m_model->IsTopURL(m_proxy->mapToSource(AIndex)))
            keywordProperties();
    });
    // setModel gives the view a new selection model, so this connection has to come after it or it
    // would listen to the wrong object.
    connect(vtKeywords->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmKeywordManager::UpdateActions);
    connect(vtKeywords, &QWidget::customContextMenuRequested, this, &TfrmKeywordManager::showContextMenu);
}

void TfrmKeywordManager::LoadSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kKeywordManagerSection);
    for (int i = 0; i < TKeywordTreeModel::ColumnCount; ++i) {
        const QVariant stored = settings->value(QStringLiteral("Col_%1").arg(i));
        // A missing entry gets the default width of its column, while a stored but unusable one
        // becomes 200 through storedWidth.
        vtKeywords->setColumnWidth(i, stored.isValid() ? storedWidth(stored) : (i == 0 ? 260 : 120));
    }
}

void TfrmKeywordManager::SaveSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kKeywordManagerSection);
    // The keys go by column position, such as Col_0, and have to match those read in LoadSettings;
    // moving a column in the model would give it another column's width.
    for (int i = 0; i < TKeywordTreeModel::ColumnCount; ++i)
        settings->setValue(QStringLiteral("Col_%1").arg(i), vtKeywords->columnWidth(i));
}

bool TfrmKeywordManager::Attach(int AView)
{
    // Comes first, because it settles FListName, and InitTrees shows the list of that name.
    UpdateKeywordDir();
    if (cbActiveList->count() > 0 && cbActiveList->currentRow() < 0)
        cbActiveList->setCurrentRow(0);
    InitTrees();
    LoadEnginesFile();
    SetActiveView(AView);
    return true;
}

void TfrmKeywordManager::SetActiveView(int AValue)
{
    // Painting is off while the tool bars swap, so the change appears in one step and without
    // flicker.
    setUpdatesEnabled(false);
    // Any value but 1 selects the analyzer view, so FActiveView is 0 or 1 and nothing else.
    FActiveView = AValue == 1 ? 1 : 0;
    UpdateView();
    setUpdatesEnabled(true);
    UpdateStatusText();
}

void TfrmKeywordManager::UpdateView()
{
    // The two views share the lists and the tree and differ in tool bar, title and help topic.
    tbKeywordAnalyzer->setVisible(FActiveView == 0);
    tbKeywordTools->setVisible(FActiveView == 1);
    const QString tool = FActiveView == 0 ? text("IDS_KeywordAnalyzer", "Keyword Analyzer")
                                          : text("IDS_KeywordTools", "Keyword Tools");
    setWindowTitle(text("IDS_9", "Keywords:") + QLatin1Char(' ') + tool);
    SetHelpContext(FActiveView == 0 ? kHelpAnalyzer : kHelpTools);
    UpdateActions();
    if (frmMain && !FLoading)
        frmMain->UpdateStatus();
}

TKeywordsTemplateItem *TfrmKeywordManager::CurrentList() const
{
    // Looked up by name on each call, because a change may replace the stored items. Use the
    // result at once and do not keep it across changeList.
    return FListName.isEmpty() ? nullptr : FindKeywordList(KeywordsTemplates, FListName);
}

TEngineInfo *TfrmKeywordManager::Engine() const
{
    // Without a selection currentData is an invalid QVariant, which converts to a null pointer;
    // callers have to test for it.
    return static_cast<TEngineInfo *>(cbEngines->currentData().value<void *>());
}

void TfrmKeywordManager::UpdateKeywordDir()
{
    // Clearing and filling the box emits currentRowChanged. The flag makes selectList ignore those
    // signals, which would otherwise empty FListName and rebuild the tree along the way.
    FKeywordDirUpdating = true;
    const QString keep = FListName;
    cbActiveList->clear();
    int select = -1;
    if (KeywordsTemplates) {
        const TKeywordsTemplates *lists = KeywordsTemplates->Templates();
        for (int i = 0; i < lists->Count(); ++i) {
            cbActiveList->addItem(lists->Items(i)->Name);
            if (lists->Items(i)->Name.compare(keep, Qt::CaseInsensitive) == 0)
                select = i;
        }
    }
    // The former list is gone or none was active, so the first one takes over: with A, B and C and
    // B deleted, A becomes active. With no list left the row stays -1 and the name becomes empty.
    if (select < 0 && cbActiveList->count() > 0)
        select = 0;
    cbActiveList->setCurrentRow(select);
    // Read back from the box, so FListName takes the stored spelling when it differed from the old
    // name in case.
    FListName = select >= 0 ? cbActiveList->item(select)->text() : QString();
    FKeywordDirUpdating = false;
}

void TfrmKeywordManager::selectList(int ARow)
{
    if (FKeywordDirUpdating)
        return;
    FListName = ARow >= 0 ? cbActiveList->item(ARow)->text() : QString();
    InitTrees();
}

void TfrmKeywordManager::InitTrees()
{
    m_model->SetList(CurrentList());
    // The header still holds the column and direction the user chose, so the sorting carries over
    // when another list is shown or the same one is loaded again.
    m_proxy->sort(vtKeywords->header()->sortIndicatorSection(), vtKeywords->header()->sortIndicatorOrder());
    UpdateStatusText();
    UpdateActions();
}

void TfrmKeywordManager::LoadEnginesFile()
{
    const QString keep = g_LastUsedEngine;
    FillEngineCombo(cbEngines, KeywordServiceEngines(AllRankEngines()), QString());
    // MatchFixedString compares without regard to case. An engine no longer offered gives way to
    // the first one; an empty box keeps -1, so Engine() returns nullptr and AnalyzeKeywords does
    // nothing.
    int index = cbEngines->findText(keep, Qt::MatchFixedString);
    if (index < 0 && cbEngines->count() > 0)
        index = 0;
    cbEngines->setCurrentIndex(index);
    UpdateActions();
}

void TfrmKeywordManager::UpdateStatusText()
{
    int total = 0, analyzed = 0;
    if (const TKeywordsTemplateItem *list = CurrentList()) {
        total = list->KeywordItems()->Count();
        for (int i = 0; i < total; ++i)
            if (list->KeywordItems()->Items(i)->LU > 1)
                ++analyzed;
    }
    QString line = text("IDS_6", "Total keywords: %d; Analyzed keywords: %d");
    // Each pass replaces the first %d still left, so the total has to come before the analyzed
    // count: 12 and 5 give "Total keywords: 12; Analyzed keywords: 5". A translation with fewer
    // placeholders just shows fewer numbers.
    for (const int n : {total, analyzed}) {
        const qsizetype at = line.indexOf(QLatin1String("%d"));
        if (at >= 0)
            line.replace(at, 2, QString::number(n));
    }
    if (frmMain)
        frmMain->SetStatusText(1, line);
}

void TfrmKeywordManager::UpdateActions()
{
    const bool hasList = CurrentList() != nullptr;
    // One entry per selected row, as proxy indexes; the first one is mapped to the source model
    // before its kind is asked.
    const QModelIndexList rows = vtKeywords->selectionModel()->selectedRows();
    const QModelIndex first = rows.isEmpty() ? QModelIndex() : m_proxy->mapToSource(rows.first());
    const bool oneKeyword = rows.size() == 1 && !m_model->IsTopURL(first);
    const bool oneTop = rows.size() == 1 && m_model->IsTopURL(first);
    // Unlike oneKeyword this allows several rows. With a keyword as the first selected row and a
    // URL as the second, Analyze and Delete stay enabled while Properties and Replace go off.
    const bool firstKeyword = first.isValid() && !m_model->IsTopURL(first);
    acDeleteList->setEnabled(hasList);
    acRenameList->setEnabled(hasList);
    for (QAction *a : {acAddKeyword, acLoadKeywordsFile, acPasteKeywords, acLoadKewordsURL, acSuggestKeywords,
                       acWebServices, acCompetitor, acGenerateCombs})
        a->setEnabled(hasList);
    acKeywordProperties->setEnabled(oneKeyword);
    acRenameKeyword->setEnabled(oneKeyword);
    acDeleteKeyword->setEnabled(firstKeyword);
    acAnalyzeSelected->setEnabled(firstKeyword);
    for (QAction *a : {acOpenInBrowser, acCopyToClipboard, acSiteScanner, acCreateProject})
        a->setEnabled(oneTop);
}

QModelIndex TfrmKeywordManager::currentSource() const
{
    // Goes by the selection and not by the cell with the focus. The URL actions are enabled only
    // while exactly one row is selected, so for them this is that row.
    const QModelIndexList rows = vtKeywords->selectionModel()->selectedRows();
    return rows.isEmpty() ? QModelIndex() : m_proxy->mapToSource(rows.first());
}

QList<TKeywordItem *> TfrmKeywordManager::selectedKeywords() const
{
    QList<TKeywordItem *> out;
    for (const QModelIndex &row : vtKeywords->selectionModel()->selectedRows()) {
        TKeywordItem *k = m_model->KeywordOf(m_proxy->mapToSource(row));
        // A selected URL stands for its keyword, so a keyword selected together with two of its
        // URLs still gives one entry.
        if (k && !out.contains(k))
            out << k;
    }
    return out;
}

bool TfrmKeywordManager::changeList(const std::function<void(TKeywordsTemplateItem *AList)> &AChange)
{
    if (!KeywordsTemplates)
        return false;
    bool ok = true;
    // The model lets go of the list first: a store that re-reads its file
    // frees the items the grid shows.
    m_model->SetList(nullptr);
    try {
        // AChange has to work on the list it is given and find its items there, by text for
        // instance. Item pointers taken earlier may have been freed when the store re-read its
        // file.
        ChangeKeywordList(KeywordsTemplates, FListName, AChange);
    } catch (const vx::SilentAbort &) {
        ok = false;
    } catch (const vx::Error &e) {
        KeywordWarning(this, e.message());
        ok = false;
    }
    // Runs after success and failure alike: the model has held no list since the start of the
    // change, and the tree would stay empty without it.
    UpdateKeywordDir();
    InitTrees();
    return ok;
}

void TfrmKeywordManager::AddKeywordLines(const QStringList &ALines)
{
    changeList([&](TKeywordsTemplateItem *AList) {
        if (AList)
            AddKeywords(AList, ALines);
    });
}

void TfrmKeywordManager::importKeywords(const std::function<bool(QStringList &ALines)> &ASource)
{
    if (!CurrentList())
        return;
    QStringList lines;
    // False from the source, such as a cancelled dialog, ends the import before the store is
    // touched.
    if (!ASource(lines))
        return;
    AddKeywordLines(lines);
}

void TfrmKeywordManager::loadFile()
{
    const QString file = KeywordFileDialog(this, acLoadKeywordsFile->text(), QString(),
                                           QStringLiteral("Text Files (*.txt);;All Files (*)"), false);
    if (!file.isEmpty())
        LoadKeywordsFile(file);
}

void TfrmKeywordManager::LoadKeywordsFile(const QString &AFileName)
{
    QStringList lines;
    qint64 size = 0;
    TKeywordFileCheck check = CheckKeywordFile(AFileName, lines, size);
    // Large only asks for a decision and says nothing yet about the content. After a yes,
    // CheckKeywordLines judges the lines already read, and its answer replaces Large for the
    // switch below. The size is shown in units of 1024 bytes: 1536000 bytes appear as 1500.00.
    if (check == TKeywordFileCheck::Large) {
        const QString question = QString(text("IDS_32", "The file size is %f KBytes. Are you sure you want to load it?"))
                                     .replace(QLatin1String("%f"), QString::number(double(size) / 1024, 'f', 2));
        if (!KeywordConfirm(this, question))
            return;
        check = CheckKeywordLines(lines);
    }
    QString error;
    // Any result without a case here counts as good and leaves the error text empty.
    switch (check) {
    case TKeywordFileCheck::Invalid: error = text("IDS_30", "Could not import data. File is invalid."); break;
    case TKeywordFileCheck::Empty: error = text("IDS_33", "File is empty."); break;
    case TKeywordFileCheck::TooLong: error = text("IDS_34", "Invalid data. Lines are too long."); break;
    default: break;
    }
    if (!error.isEmpty()) {
        KeywordWarning(this, text("IDS_35", "Import Error") + QStringLiteral(": ") + error);
        return;
    }
    AddKeywordLines(lines);
}

void TfrmKeywordManager::loadFromURL()
{
    QString url;
    if (!InputQuery(this, text("IDS_24", "Import keywords from URL"), text("IDS_25", "Enter URL:"), url))
        return;
    url = url.trimmed();
    if (url.isEmpty())
        return;
    if (!url.contains(QLatin1String("://")))
        url.prepend(QStringLiteral("http://"));
    importKeywords([&](QStringList &l) { return Tools::GetKeywordsFromURL(url, l); });
}

void TfrmKeywordManager::newList()
{
    if (!KeywordsTemplates)
        return;
    QString name;
    // As in changeList, the model drops its list before the store changes; the two calls at the
    // end give it one again, whether the new list was created, refused or failed with an error.
    m_model->SetList(nullptr);
    try {
        KeywordsTemplates->ChangeLocked([&] {
            // Added before the user has named it, because the editor works on a real item.
            // Everything below has to either accept the item or take it out again.
            TKeywordsTemplateItem *item = KeywordsTemplates->Templates()->Add();
            bool ok;
            if (NewTemplateEditor) {
                ok = NewTemplateEditor(item, this);
            } else {
                ok = InputQuery(this, windowTitle(), text("IDS_11", "Enter a new keyword list name"), item->Name)
                    && !item->Name.trimmed().isEmpty();
                // The new item already sits in the collection under this name, so it is passed
                // along to be left out of the comparison.
                if (ok && KeywordListNameTaken(KeywordsTemplates, item->Name, item)) {
                    KeywordWarning(this, text("IDS_1", "Another template with the same name already exists. "
                                                       "Please choose a different name."));
                    ok = false;
                }
            }
            // A refused item is removed again, and SilentAbort then leaves the locked change. The
            // handler below shows nothing, and FListName keeps the former list.
            if (!ok) {
                KeywordsTemplates->Templates()->Delete(item->Index());
                throw vx::SilentAbort();
            }
            name = item->Name;
        });
        // Set once the locked change has gone through, so UpdateKeywordDir selects the new list.
        FListName = name;
    } catch (const vx::SilentAbort &) {
    } catch (const vx::Error &e) {
        KeywordWarning(this, e.message());
    }
    UpdateKeywordDir();
    InitTrees();
}

void TfrmKeywordManager::deleteList()
{
    if (!CurrentList()
        || !KeywordConfirm(this, text("IDS_22", "Are you sure you want to delete the active keyword list?")))
        return;
    if (changeList([](TKeywordsTemplateItem *AList) {
            if (AList)
                AList->Collection()->Delete(AList->Index());
        })) {
        // An empty name matches no list, so the first one becomes active, or none when the deleted
        // list was the last.
        FListName.clear();
        UpdateKeywordDir();
        InitTrees();
    }
}

void TfrmKeywordManager::renameList()
{
    TKeywordsTemplateItem *list = CurrentList();
    if (!list)
        return;
    // The user edits a copy, so a cancelled or refused name leaves the list untouched.
    QString name = list->Name;
    if (!InputQuery(this, windowTitle(), text("IDS_11", "Enter a new keyword list name"), name)
        || name.trimmed().isEmpty())
        return;
    if (KeywordListNameTaken(KeywordsTemplates, name, list)) {
        KeywordWarning(this, text("IDS_1", "Another template with the same name already exists. "
                                           "Please choose a different name."));
        return;
    }
    if (changeList([&](TKeywordsTemplateItem *AList) {
            if (AList)
                AList->Name = name;
        })) {
        // changeList refreshed the view while FListName still held the old name, which no longer
        // matched, so the first list was picked. Setting the new name and refreshing again brings
        // the renamed list back.
        FListName = name;
        UpdateKeywordDir();
        InitTrees();
    }
}

void TfrmKeywordManager::keywordProperties()
{
    const QList<TKeywordItem *> selected = selectedKeywords();
    if (selected.size() != 1)
        return;
    // The dialog works on a copy, merged into the store on OK.
    TKeywordItem copy;
    copy.Assign(selected.first());
    // What an analysis run from the dialog changes; it counts even when the
    // dialog is closed with Cancel.
    const auto figures = [](const TKeywordItem &AItem) {
        // LU counts days; times 86400000 it becomes whole milliseconds, so two times compare as
        // integers: half a day, 0.5, gives 43200000.
        QList<qint64> out{qint64(AItem.LU * 86400000.0), AItem.Tops()->Count()};
        for (int i = 0; i < AItem.Tops()->Count(); ++i) {
            const TTopURLItem *t = AItem.Tops()->Items(i);
            out << t->NTitle << t->NDesc << t->NBody << t->LinkPop;
        }
        return out;
    };
    const QList<qint64> before = figures(copy);
    // The dialog stands first in the condition, so it has run by the time the figures are
    // compared. Nothing is saved only when it was cancelled and the figures are unchanged.
    if (!ShowKeywordDetails(this, &copy) && figures(copy) == before)
        return;
    // The copy is merged into the list the store hands over, because the item it was taken from
    // may no longer exist by then.
    changeList([&](TKeywordsTemplateItem *AList) { MergeKeywordResults(AList, {&copy}); });
}

bool TfrmKeywordManager::renameKeyword(TKeywordItem *AItem, const QString &AText)
{
    TKeywordsTemplateItem *list = CurrentList();
    if (!list)
        return false;
    // A trial run on a copy: it reports a duplicate or an unusable text against the current list
    // while the item in the grid stays as it is.
    TKeywordItem probe;
    probe.Assign(AItem);
    const TKeywordRename result = RenameKeyword(list->KeywordItems(), &probe, AText);
    if (result == TKeywordRename::Duplicate)
        KeywordInformation(this, text("IDS_13", "The same keyword already exists"));
    if (result != TKeywordRename::Renamed)
        return false;
    // The old text serves as the key for the queued call, since AItem itself may be freed before
    // that runs. Both texts are captured by value for the same reason.
    const QString oldText = AItem->Text;
    // Applied after the editor closed: the change rebuilds the grid.
    QMetaObject::invokeMethod(
        this,
        [this, oldText, AText] {
            changeList([&](TKeywordsTemplateItem *AList) {
                if (!AList)
                    return;
                // The list may have changed since the trial run, so the keyword is looked up
                // again. One that is gone is skipped, and a new duplicate becomes an error that
                // changeList shows as a warning.
                if (TKeywordItem *item = AList->KeywordItems()->FindKeyword(oldText))
                    if (RenameKeyword(AList->KeywordItems(), item, AText) == TKeywordRename::Duplicate)
                        throw vx::Error(text("IDS_13", "The same keyword already exists"));
            });
        },
        Qt::QueuedConnection);
    // Tells the model that the text was accepted; the stored change is still to come.
    return true;
}

void TfrmKeywordManager::deleteKeywords()
{
    // Texts and not pointers, because changeList may replace the items. Unlike in
    // selectedKeywords, a selected URL does not stand for its keyword here, so selecting a URL
    // cannot delete the keyword above it.
    QStringList texts;
    for (const QModelIndex &row : vtKeywords->selectionModel()->selectedRows()) {
        const QModelIndex source = m_proxy->mapToSource(row);
        if (!m_model->IsTopURL(source))
            texts << m_model->KeywordOf(source)->Text;
    }
    if (texts.isEmpty()
        || !KeywordConfirm(this, text("IDS_21", "Are you sure you want to delete the selected keyword(s)?")))
        return;
    changeList([&](TKeywordsTemplateItem *AList) {
        if (!AList)
            return;
        // The index is read anew for each keyword, because a deletion moves the later items up:
        // with indexes gathered beforehand, deleting 2 would make 5 mean the former 6.
        for (const QString &t : texts)
            if (TKeywordItem *item = AList->KeywordItems()->FindKeyword(t))
                AList->KeywordItems()->Delete(item->Index());
    });
}

void TfrmKeywordManager::AnalyzeKeywords(const QList<TKeywordItem *> &AItems)
{
    TEngineInfo *engine = Engine();
    if (!engine || AItems.isEmpty())
        return;
    // The analysis runs on copies: the store may re-read its file before the
    // results are saved.
    std::vector<std::unique_ptr<TKeywordItem>> copies;
    // copies owns the items, and work holds the raw pointers the job takes. The unique_ptr
    // elements keep the addresses fixed while the vector grows.
    QList<TKeywordItem *> work;
    // A copy the job did not reach keeps this mark.
    constexpr TDateTime kNotAnalysed = -1;
    for (const TKeywordItem *item : AItems) {
        copies.push_back(std::make_unique<TKeywordItem>());
        copies.back()->Assign(item);
        // Replaces the copied time, so a keyword analysed in an earlier run is not mistaken for
        // one finished in this run.
        copies.back()->LU = kNotAnalysed;
        work << copies.back().get();
    }
    AnalyzeKeywordItems(this, work, engine, seMaxMatches->value());
    // Items finished before a cancel keep their new values too.
    QList<const TKeywordItem *> results;
    // When the job has set LU on two of five copies before a cancel, those two are merged and the
    // stored values of the other three stay as they were.
    for (const TKeywordItem *item : work)
        if (item->LU != kNotAnalysed)
            results << item;
    if (!results.isEmpty())
        changeList([&](TKeywordsTemplateItem *AList) { MergeKeywordResults(AList, results); });
}

void TfrmKeywordManager::CreateProjectFor(const QString &AURL)
{
    if (AURL.isEmpty() || !frmMain)
        return;
    // The address travels in a global that is set just for the NewProject call. It is cleared on
    // the normal way out and on an exception, so a project created later does not pick it up.
    NewProjectURL = ExtractRootURL(AURL);
    try {
        frmMain->NewProject();
    } catch (...) {
        NewProjectURL.clear();
        throw;
    }
    NewProjectURL.clear();
}

void TfrmKeywordManager::showContextMenu(const QPoint &APos)
{
    QMenu menu(this);
    // Without a selection the index is invalid and does not count as a top URL, so the keyword
    // menu opens; UpdateActions has already disabled the entries that need a row.
    if (m_model->IsTopURL(currentSource()))
        menu.addActions({acOpenInBrowser, acCopyToClipboard, acSiteScanner, acCreateProject});
    else
        menu.addActions({acAnalyzeSelected, acSelectAll, acExpandAll, acCollapseAll, acDeleteKeyword,
                         acRenameKeyword, acKeywordProperties});
    menu.exec(vtKeywords->viewport()->mapToGlobal(APos));
}

void TfrmKeywordManager::exportTo(int AKind)
{
    // The clipboard needs no file name. This branch has to return before the arrays below, which
    // have four entries, for kinds 0 to 3.
    if (AKind == 4) {
        QStringList csv;
        QString html = QStringLiteral("<table><tr>");
        for (const QString &c : m_model->Captions)
            html += QStringLiteral("<th>%1</th>").arg(EscapeHTML(c));
        html += QStringLiteral("</tr>");
        QStringList captions;
        for (const QString &c : m_model->Captions)
            captions << vx::csvExportField(c);
        csv << captions.join(QLatin1Char(';'));
        // The rows come from the proxy, so the copy has the sorting on screen. rowCount without a
        // parent counts keywords, so the top URLs appear only as the text of their column.
        for (int r = 0; r < m_proxy->rowCount(); ++r) {
            QStringList fields;
            html += QStringLiteral("<tr>");
            for (int c = 0; c < TKeywordTreeModel::ColumnCount; ++c) {
                const QString cell = m_proxy->index(r, c).data().toString();
                // The same cell goes out twice and needs its own treatment each time, since
                // characters such as < or ; would break the table or the separated line.
                fields << vx::csvExportField(cell);
                html += QStringLiteral("<td>%1</td>").arg(EscapeHTML(cell));
            }
            html += QStringLiteral("</tr>");
            csv << fields.join(QLatin1Char(';'));
        }
        html += QStringLiteral("</table>");
        // One clipboard entry in three forms, plain text, CSV and an HTML table, so the program
        // that pastes can take the one it understands. setMimeData takes ownership of the object.
        auto *mime = new QMimeData;
        mime->setText(csv.join(QStringLiteral("\r\n")));
        mime->setData(QStringLiteral("text/csv"), csv.join(QStringLiteral("\r\n")).toUtf8());
        mime->setHtml(html);
        QApplication::clipboard()->setMimeData(mime);
        return;
    }
    static const char *const filters[] = {"CSV Files (*.csv)", "Text Files (*.txt)", "Excel Files (*.xlsx)",
                                          "Rich Text Files (*.rtf)"};
    static const char *const extensions[] = {".csv", ".txt", ".xlsx", ".rtf"};
    const QString name = text("IDS_31", "Keywords");
    // The suggested name joins the caption and the extension of the kind: for kind 2 in English
    // that is Keywords.xlsx.
    const QString file = KeywordFileDialog(this, windowTitle(), name + QString::fromLatin1(extensions[AKind]),
                                           QString::fromLatin1(filters[AKind]), true);
    if (file.isEmpty())
        return;
    try {
        // The exporters get the proxy and not the model, so the files follow the sorting on
        // screen.
        switch (AKind) {
        case 0: ExportTreeToCSV(*m_proxy, file, 0); break;
        case 1: ExportTreeToText(*m_proxy, file, 0); break;
        case 2: ExportTreeToExcel(*m_proxy, file, name, 0); break;
        case 3: ExportTreeToWord(*m_proxy, file, name, 0); break;
        }
    } catch (const vx::Error &e) {
        KeywordWarning(this, e.message());
    }
}

/*
 * Shows a fixed guide of steps and tickable items as a tree and keeps the ticks in a project.
 * BuildGuide fills FGuide from the static tables, TCheckListModel presents it without a copy of
 * its own, and the delegate makes rows high enough for wrapped texts. OpenProjectZT borrows the
 * current project or loads its own, then lays the saved ticks over the guide, so the guide has to
 * be built before the ticks are loaded, and a model reset has to follow. A click on a box travels
 * from setData through the ItemToggled signal to the window, which changes the item and writes the
 * list back to the project.
 */
#include "shell/ztCheckList.h"

#include "core/ztClasses.h"
#include "core/ztFormLang.h"
#include "core/ztMainFormIntf.h"
#include "core/ztProjectTasks.h"
#include "core/ztUtilsText.h"
#include "platform/DateTime.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Colours of the list, as red + green * 256 + blue * 65536.
QColor colorOf(int value)
{
    // The lowest byte is red. 13395456 is 204 * 65536 + 102 * 256 + 0, which gives red 0, green
    // 102 and blue 204.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}
const QColor kItemColor = colorOf(13395456);
const QColor kHotColor = colorOf(16750899);
constexpr int kRowHeight = 24;
constexpr int kTextColumn = 0, kStateColumn = 1, kActionColumn = 2;

// The steps: title key and the keys of the explanation, a blank between keys
// of one paragraph, "|" between paragraphs.
struct StepDef
{
    const char *titleKey;
    const char *comments;
};
// The position in this table is the step's number, which the items refer to, so inserting or
// moving a row means renumbering the first field in kItems.
const StepDef kSteps[] = {
    {"IDS_5", "IDS_6 IDS_7 IDS_8"},
    {"IDS_10", "IDS_13 IDS_14|IDS_15|IDS_16 IDS_17"},
    {"IDS_19", "IDS_20 IDS_21"},
    {"IDS_23", "IDS_24 IDS_25|IDS_26|IDS_27 IDS_28|IDS_29 IDS_30"},
    {"IDS_44", "IDS_45 IDS_46|IDS_47|IDS_48 IDS_49"},
    {"IDS_60", "IDS_61"},
    {"IDS_80", "IDS_81"},
    {"IDS_102", "IDS_103"},
    {"IDS_115", "IDS_116 IDS_117 IDS_118|IDS_119 IDS_120|IDS_121 IDS_122|IDS_123 IDS_124|IDS_125"},
    {"IDS_130", "IDS_131 IDS_132|IDS_133"},
    {"IDS_68", "IDS_69"},
    {"IDS_138", "IDS_139 IDS_140 IDS_141|IDS_142"},
};

// The items: step (from 1), check type, text keys (joined by a blank),
// main-window action and help topic.
struct ItemDef
{
    // BuildGuide looks the step up at step - 1, so the value has to lie between 1 and the number
    // of rows in kSteps.
    int step;
    TSEOCheckType type;
    const char *textKeys;
    const char *action;
    int topic;
};
const ItemDef kItems[] = {
    {1, seoContent, "IDS_9", "acReadHelp", 68},
    {2, seoDomain, "IDS_9", "acReadHelp", 69},
    {3, seoDesign, "IDS_9", "acReadHelp", 70},
    {4, seoKeywords1, "IDS_31", nullptr, 0},
    {4, seoKeywords3, "IDS_33 IDS_32", nullptr, 0},
    {4, seoKeywords4, "IDS_34", nullptr, 0},
    {4, seoKeywords4a, "IDS_35", "acKeywordTools", 0},
    {4, seoKeywords4b, "IDS_36", "acKeywordTools", 0},
    {4, seoKeywords4c, "IDS_37", nullptr, 0},
    {5, seoOptim1a, "IDS_50", nullptr, 0},
    {5, seoOptim1, "IDS_51", "acSEOAnalyzer", 0},
    {5, seoOptim2, "IDS_52", "acSEOAnalyzer", 0},
    {5, seoOptim3, "IDS_53", "acSEOAnalyzer", 0},
    {5, seoOptim4, "IDS_54", "acSEOAnalyzer", 0},
    {5, seoOptim5, "IDS_55", "acSEOAnalyzer", 0},
    {5, seoOptim5, "IDS_56", "acSEOAnalyzer", 0},
    {5, seoOptim6, "IDS_57", "acSEOAnalyzer", 0},
    {5, seoOptim7, "IDS_58", "acSEOAnalyzer", 0},
    {5, seoOptim8, "IDS_59", "acSEOAnalyzer", 0},
    {6, seoLinks1, "IDS_63", "acCheckLinks", 0},
    {6, seoLinks1a, "IDS_64", "acCheckLinks", 0},
    {6, seoLinks1b, "IDS_65", "acCheckLinks", 0},
    {6, seoLinks2, "IDS_66", "acCheckLinks", 0},
    {6, seoLinks1c, "IDS_67", "acToolsPageRankCalculator", 0},
    {7, seoCheck1a, "IDS_83", "acCheckHTML", 0},
    {7, seoCheck1b, "IDS_84", "acCheckLinks", 0},
    {7, seoCheck1c, "IDS_85", "acToolsMetatags", 0},
    {7, seoCheck1d, "IDS_86", "acToolsSiteMap", 0},
    {7, seoCheck1e, "IDS_87", "acCheckLoadTime", 0},
    {7, seoCheck1f, "IDS_88", "acCheckHTML", 0},
    {7, seoCheck2a, "IDS_89", "acCheckLinks", 0},
    {7, seoCheck2b, "IDS_90", "acToolsSpiderSimulator", 0},
    {7, seoCheck1, "IDS_91", "acProjects", 0},
    {7, seoCheck2, "IDS_92", "acProjects", 0},
    {7, seoCheck3, "IDS_93", "acSEOAnalyzer", 0},
    {7, seoCheck4, "IDS_94", "acSEOAnalyzer", 0},
    {7, seoCheck5, "IDS_95", "acSEOAnalyzer", 0},
    {7, seoCheck6, "IDS_96", "acSEOAnalyzer", 0},
    {7, seoCheck7, "IDS_97", "acSEOAnalyzer", 0},
    {7, seoCheck8, "IDS_98", "acSEOAnalyzer", 0},
    {7, seoCheck9, "IDS_99", "acSEOAnalyzer", 0},
    {7, seoCheck10, "IDS_100", "acSEOAnalyzer", 0},
    {7, seoCheck11, "IDS_101", "acSEOAnalyzer", 0},
    {8, seoKeine1, "IDS_104", nullptr, 0},
    {8, seoKeine2, "IDS_105", nullptr, 0},
    {8, seoKeine3, "IDS_106", nullptr, 0},
    {8, seoKeine4, "IDS_107", nullptr, 0},
    {8, seoKeine5, "IDS_108", nullptr, 0},
    {8, seoKeine6, "IDS_109", nullptr, 0},
    {8, seoKeine7, "IDS_110", nullptr, 0},
    {8, seoKeine8, "IDS_111", nullptr, 0},
    {8, seoKeine9, "IDS_112", nullptr, 0},
    {8, seoKeine9a, "IDS_113", nullptr, 0},
    {8, seoKeine9b, "IDS_114", nullptr, 0},
    {9, seoMelden1, "IDS_126", "acSEOAnalyzer", 0},
    {9, seoMelden3, "IDS_127", nullptr, 0},
    {9, seoMelden2, "IDS_128", nullptr, 0},
    {9, seoMelden3a, "IDS_129", "acSubmissionManual", 0},
    {10, seoMelden4, "IDS_134", "acSEOAnalyzer", 0},
    {10, seoMelden5, "IDS_127", nullptr, 0},
    {10, seoMelden5a, "IDS_128", nullptr, 0},
    {10, seoMelden5b, "IDS_128", "acSubmissionAuto", 0},
    {11, seoLinks4, "IDS_71", nullptr, 0},
    {11, seoLinks5, "IDS_72", nullptr, 0},
    {11, seoLinks6, "IDS_73", nullptr, 0},
    {11, seoLinks7, "IDS_74", nullptr, 0},
    {11, seoLinks8, "IDS_76", nullptr, 0},
    {11, seoLinks8a, "IDS_77", "acBacklinksSummary", 0},
    {11, seoLinks8b, "IDS_78", nullptr, 0},
    {12, seoRank1, "IDS_143", "acRankingQuery", 0},
    {12, seoEnd1, "IDS_145", nullptr, 0},
    {12, seoEnd2, "IDS_146", nullptr, 0},
    {12, seoEnd3, "IDS_147", nullptr, 0},
    {12, seoEnd4, "IDS_148", nullptr, 0},
    {12, seoEnd5, "IDS_149", nullptr, 0},
};

// Where the main window's navigation actions lead (group, view), for a
// main window that offers no action of that name.
struct NavDef
{
    const char *action;
    int group, view;
};
const NavDef kNavigation[] = {
    {"acProjects", 0, 0},          {"acKeywordTools", 3, 1},         {"acSEOAnalyzer", 2, 0},
    {"acBacklinksSummary", 4, 0},  {"acRankingQuery", 5, 0},         {"acCheckLinks", 6, 0},
    {"acCheckHTML", 6, 1},         {"acToolsSpiderSimulator", 6, 3}, {"acToolsPageRankCalculator", 6, 4},
    {"acToolsSiteMap", 6, 5},      {"acCheckLoadTime", 6, 7},        {"acToolsMetatags", 6, 9},
    {"acSubmissionAuto", 6, 10},   {"acSubmissionManual", 6, 11},
};

// Keeping the step in the id lets parent() work without a search: the items under step row 3 carry
// id 4, and 4 - 1 gives row 3 again. The added 1 keeps the items of row 0 apart from step rows.
constexpr quintptr kStepId = 0; // internal id of step rows; items carry step + 1

// Rows are 24 pixels high; a text that wraps in its column's width makes its
// row that high plus 8.
class CheckListDelegate : public QStyledItemDelegate
{
public:
    explicit CheckListDelegate(QTreeView *view) : QStyledItemDelegate(view), m_view(view) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The text has less room than the column. In a text column of 400 pixels, with an
        // indentation of 20 and a decoration 16 wide, a checkable item is left with 400 - 12 - 40
        // - 16 - 24 = 308 pixels.
        int width = m_view->header()->sectionSize(index.column()) - 12;
        if (index.column() == 0) {
            const int depth = index.parent().isValid() ? 2 : 1;
            width -= m_view->indentation() * depth + opt.decorationSize.width()
                     + (index.flags() & Qt::ItemIsUserCheckable ? 24 : 0);
        }
        // The rectangle is very tall so that only the width limits the text. At least 40 pixels
        // are assumed, so a narrow column cannot lead to a zero or negative width.
        const QRect text = opt.fontMetrics.boundingRect(QRect(0, 0, qMax(40, width), 100000),
                                                        Qt::TextWordWrap, opt.text);
        // One and a half line heights tell one line from two. With a line height of 16 the limit
        // is 24: one line gets the plain 24 pixel row, two lines (32) get 40.
        const bool wraps = text.height() > opt.fontMetrics.height() * 3 / 2;
        size.setHeight(wraps ? text.height() + 8 : kRowHeight);
        return size;
    }

private:
    QTreeView *m_view;
};

} // namespace

// ---------------------------------------------------------------- model

TCheckListModel::TCheckListModel(TSEOComponents *guide, TFormLang *lang, QObject *parent)
    : QAbstractItemModel(parent), m_guide(guide), m_lang(lang)
{
}

// For use after the guide has been refilled, when indexes handed out earlier may point at rows
// that have changed. The hot row is dropped too, since it may no longer exist.
void TCheckListModel::Reset()
{
    beginResetModel();
    m_hot = QPersistentModelIndex();
    endResetModel();
}

// Enabling changes the flags of all rows at once, so the whole model is reset. The early return
// matters because a reset also drops the view's selection and expansion.
void TCheckListModel::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    beginResetModel();
    m_enabled = enabled;
    endResetModel();
}

// Reduced to column 0, so moving the mouse within a row changes nothing. m_hot is set before the
// signals because data() reads it when the views repaint. Both the old and the new row are
// announced, or the old one would stay underlined.
void TCheckListModel::SetHotIndex(const QModelIndex &index)
{
    const QModelIndex row = index.isValid() ? index.siblingAtColumn(0) : QModelIndex();
    if (row == m_hot)
        return;
    const QModelIndex old = m_hot;
    m_hot = row;
    if (old.isValid())
        emit dataChanged(old, old.siblingAtColumn(kActionColumn));
    if (row.isValid())
        emit dataChanged(row, row.siblingAtColumn(kActionColumn));
}

// Works for both levels: a step row gives its own step, an item row the step it belongs to. The
// range test gives null for an index that no longer fits the guide.
TSEOComponent *TCheckListModel::StepOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    const int step = index.internalId() == kStepId ? index.row() : int(index.internalId() - 1);
    return step >= 0 && step < m_guide->Count() ? m_guide->Items(step) : nullptr;
}

TSEOCheckListItem *TCheckListModel::ItemOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == kStepId)
        return nullptr;
    TSEOComponent *step = StepOf(index);
    if (!step || index.row() >= step->SEOCheckList()->Count())
        return nullptr;
    return step->SEOCheckList()->Items(index.row());
}

// The tree has exactly two levels, so asking for children of an item gives an invalid index, as
// does a row past the end.
QModelIndex TCheckListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column > kActionColumn)
        return {};
    if (!parent.isValid())
        return row < m_guide->Count() ? createIndex(row, column, kStepId) : QModelIndex();
    if (parent.internalId() != kStepId)
        return {};
    const TSEOComponent *step = StepOf(parent);
    if (!step || row >= step->SEOCheckList()->Count())
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

// The result is in column 0, since by Qt's convention only that column has children; rowCount
// follows the same rule.
QModelIndex TCheckListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kStepId)
        return {};
    return createIndex(int(child.internalId() - 1), 0, kStepId);
}

int TCheckListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_guide->Count();
    if (parent.column() != 0 || parent.internalId() != kStepId)
        return 0;
    const TSEOComponent *step = StepOf(parent);
    return step ? step->SEOCheckList()->Count() : 0;
}

int TCheckListModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant TCheckListModel::data(const QModelIndex &index, int role) const
{
    const TSEOComponent *step = StepOf(index);
    if (!step)
        return {};
    const TSEOCheckListItem *item = ItemOf(index);
    const bool isStep = index.internalId() == kStepId;
    QAction *action = isStep ? step->Action : item ? item->Action : nullptr;
    // Row and parent are compared rather than the index itself, so that all three columns of the
    // row light up. Two step rows both have an invalid parent, which compares equal.
    const bool hot = m_hot.isValid() && m_hot.row() == index.row() && m_hot.parent() == index.parent();
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == kTextColumn) {
            if (isStep)
                return vx::formatMessage(m_lang->Tr(QStringLiteral("IDS_162"), QStringLiteral("Step %d: %s")),
                                         {QString::number(index.row() + 1), step->DisplayName});
            return item ? item->DisplayName : QString();
        }
        if (index.column() == kStateColumn) {
            if (isStep)
                return vx::formatFloat(m_lang->Tr(QStringLiteral("IDS_156"), QStringLiteral("#0.00 % Ready")),
                                       step->GetReadyPercent());
            return item && item->IsDone ? m_lang->Tr(QStringLiteral("IDS_164"), QStringLiteral("Done"))
                                        : m_lang->Tr(QStringLiteral("IDS_12"), QStringLiteral("Pending"));
        }
        return action ? action->text().remove(QLatin1Char('&')) : QString();
    case Qt::CheckStateRole:
        if (!isStep && item && index.column() == kTextColumn)
            return item->IsDone ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        if (index.column() == kActionColumn && action && !action->icon().isNull())
            return action->icon();
        return {};
    case Qt::ToolTipRole:
        if (index.column() == kActionColumn && action)
            return action->statusTip().isEmpty() ? action->toolTip() : action->statusTip();
        if (index.column() == kTextColumn && item)
            return item->DisplayName;
        return {};
    case Qt::FontRole: {
        QFont font = QApplication::font();
        font.setBold(isStep);
        font.setUnderline(hot);
        return font;
    }
    case Qt::ForegroundRole:
        if (hot)
            return kHotColor;
        if (!isStep)
            return kItemColor;
        return {};
    default:
        return {};
    }
}

// Does not change the item itself: the window handles ItemToggled directly and flips IsDone before
// the emit returns, so the dataChanged signals that follow already show the new state.
bool TCheckListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TSEOCheckListItem *item = ItemOf(index);
    if (!item || role != Qt::CheckStateRole || index.column() != kTextColumn || !m_enabled)
        return false;
    const bool ticked = value.toInt() == Qt::Checked;
    // The window's handler flips the state rather than taking a value, so a request for the state
    // already held has to stop here or it would undo the tick.
    if (ticked == item->IsDone)
        return false;
    emit ItemToggled(item);
    emit dataChanged(index, index.siblingAtColumn(kActionColumn));
    const QModelIndex step = index.parent();
    // The tick also changes the step's percentage, which sits in another row and would otherwise
    // stay stale on screen.
    emit dataChanged(step.siblingAtColumn(kStateColumn), step.siblingAtColumn(kStateColumn));
    return true;
}

Qt::ItemFlags TCheckListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (!m_enabled)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.internalId() != kStepId) {
        f |= Qt::ItemNeverHasChildren;
        if (index.column() == kTextColumn)
            f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

QVariant TCheckListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case kTextColumn: return m_lang->Tr(QStringLiteral("colCheckItem"), QStringLiteral("Step / Item"));
    case kStateColumn: return m_lang->Tr(QStringLiteral("colCheckState"), QStringLiteral("State"));
    default: return m_lang->Tr(QStringLiteral("colCheckAction"), QStringLiteral("Helpful Function"));
    }
}

// ---------------------------------------------------------------- window

TfrmSEOCheckList::TfrmSEOCheckList(QWidget *parent)
    : TZTCustomForm(parent),
      FLang(new TFormLang(this, QStringLiteral("TfrmSEOCheckList"))),
      FGuide(new TSEOComponents(this))
{
    setObjectName(QStringLiteral("frmSEOCheckList"));
    setWindowTitle(QStringLiteral("SEO Check-List"));

    FModel = new TCheckListModel(FGuide, FLang, this);
    tvCheckList = new QTreeView(this);
    tvCheckList->setObjectName(QStringLiteral("tvCheckList"));
    // Has to come before selectionModel() is used below, because setModel gives the view a new
    // selection model.
    tvCheckList->setModel(FModel);
    tvCheckList->setItemDelegate(new CheckListDelegate(tvCheckList));
    tvCheckList->setWordWrap(true);
    tvCheckList->setTextElideMode(Qt::ElideNone);
    tvCheckList->setUniformRowHeights(false);
    // Without mouse tracking the entered signal comes only while a button is held, and rows would
    // not light up under the pointer.
    tvCheckList->setMouseTracking(true);
    tvCheckList->setAllColumnsShowFocus(true);
    tvCheckList->setSelectionMode(QAbstractItemView::SingleSelection);
    tvCheckList->header()->setStretchLastSection(false);
    tvCheckList->header()->setSectionResizeMode(kTextColumn, QHeaderView::Stretch);
    tvCheckList->header()->resizeSection(kStateColumn, 130);
    tvCheckList->header()->resizeSection(kActionColumn, 190);

    pcComments = new QTabWidget(this);
    pcComments->setObjectName(QStringLiteral("pcComments"));
    memComments = new QTextBrowser(pcComments);
    memComments->setObjectName(QStringLiteral("tsComments"));
    memComments->setOpenLinks(false);
    pcComments->addTab(memComments, QStringLiteral("Comments"));

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(tvCheckList);
    splitter->addWidget(pcComments);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // Row heights depend on the column width, so a resize needs a new layout. It is put off until
    // control is back in the event loop, and the tree as context object cancels it if the tree is
    // gone by then.
    connect(tvCheckList->header(), &QHeaderView::sectionResized, tvCheckList, [this] {
        QTimer::singleShot(0, tvCheckList, [this] { tvCheckList->doItemsLayout(); });
    });
    connect(FModel, &TCheckListModel::ItemToggled, this, &TfrmSEOCheckList::ItemToggled);
    connect(tvCheckList, &QAbstractItemView::entered, FModel, &TCheckListModel::SetHotIndex);
    // The entered signal tells only when the pointer reaches a row; leaving the list is noticed
    // through the viewport's Leave event.
    tvCheckList->viewport()->installEventFilter(this);
    connect(tvCheckList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { ShowComments(current); });
    connect(tvCheckList, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == kActionColumn)
            RunItemAction(index);
    });
    // One bit per step row: rows 0 and 2 open give 1 + 4 = 5. The bits outlast model resets, which
    // fold the tree without emitting collapsed, and OpenProjectZT uses them to unfold it again.
    connect(tvCheckList, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (!index.parent().isValid() && index.row() < 32)
            FExpanded |= 1u << index.row();
    });
    connect(tvCheckList, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (!index.parent().isValid() && index.row() < 32)
            FExpanded &= ~(1u << index.row());
    });
    connect(FLang, &TFormLang::LanguageApplied, this, [this] {
        // The guide's texts follow the language; ticks stay.
        TSEOCheckList keep;
        // BuildGuide replaces all items, so the ticks wait in a temporary list and are loaded into
        // the new ones afterwards.
        FGuide->SaveToCheckList(&keep);
        BuildGuide();
        FGuide->LoadFromCheckList(&keep);
        FModel->Reset();
    });
    FLang->Apply();

    BuildGuide();
    FModel->Reset();
    tvCheckList->setEnabled(false);
    pcComments->setEnabled(false);
}

TfrmSEOCheckList::~TfrmSEOCheckList()
{
    FreeOwnProject();
}

// The helper actions belong to the window and are stored by name, so rebuilding the guide reuses
// them instead of adding further actions and connections. Several items can share one action.
QAction *TfrmSEOCheckList::ActionFor(const QString &name)
{
    if (QAction *known = FActions.value(name))
        return known;
    QAction *main = nullptr;
    if (frmMain && frmMain->Window())
        main = frmMain->Window()->findChild<QAction *>(name);
    auto *action = new QAction(this);
    action->setObjectName(name);
    action->setText(main ? main->text() : FLang->Tr(name, name));
    if (main) {
        action->setIcon(main->icon());
        action->setStatusTip(main->statusTip());
        action->setToolTip(main->toolTip());
    }
    // The main window's action is looked up again at each trigger, so one that has come or gone
    // since then is handled. The name is captured by value because the handler outlives this call.
    connect(action, &QAction::triggered, this, [name, action] {
        QAction *target = frmMain && frmMain->Window()
                              ? frmMain->Window()->findChild<QAction *>(name) : nullptr;
        if (target) {
            target->setProperty("HelpContext", action->property("HelpContext"));
            target->trigger();
            return;
        }
        for (const NavDef &nav : kNavigation)
            if (name == QLatin1String(nav.action) && frmMain)
                frmMain->SelectNavItem(nav.group, nav.view);
    });
    FActions.insert(name, action);
    return action;
}

// Discards the current items, so ticks are lost unless the caller loads them again, and the model
// needs a reset before the views use it.
void TfrmSEOCheckList::BuildGuide()
{
    FGuide->Clear();
    // Joins the translations of keys separated by blanks: "IDS_33 IDS_32" gives the text of 33, a
    // blank, then the text of 32.
    const auto text = [this](const char *keys) {
        QStringList parts;
        for (const QString &key : QString::fromLatin1(keys).split(QLatin1Char(' ')))
            parts << FLang->Tr(key);
        return parts.join(QLatin1Char(' '));
    };
    for (const StepDef &def : kSteps) {
        TSEOComponent *step = FGuide->Add();
        step->DisplayName = FLang->Tr(QString::fromLatin1(def.titleKey));
        QStringList paragraphs;
        for (const QString &paragraph : QString::fromLatin1(def.comments).split(QLatin1Char('|')))
            paragraphs << text(paragraph.toLatin1().constData());
        step->Comments = paragraphs.join(QStringLiteral("\n\n"));
    }
    for (const ItemDef &def : kItems) {
        TSEOCheckListItem *item = FGuide->Items(def.step - 1)->SEOCheckList()->Add();
        item->CheckType = def.type;
        item->DisplayName = text(def.textKeys);
        if (def.action) {
            item->Action = ActionFor(QString::fromLatin1(def.action));
            item->HelpContext = def.topic;
        }
    }
}

// Returns false when loading fails; the guide then stays on show but disabled. FLoading makes
// ItemToggled ignore ticks until the end.
bool TfrmSEOCheckList::OpenProjectZT(const QString &AFileName)
{
    FLoading = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = true;
    FreeOwnProject();
    BuildGuide();
    try {
        // A file that is already open is shared, so that ticks go into the live project instead of
        // a second copy. Both paths are made absolute, so a relative name matches as well.
        if (CurrentProject && !CurrentProjectFileName.isEmpty()
            && QFileInfo(AFileName).absoluteFilePath() == QFileInfo(CurrentProjectFileName).absoluteFilePath()) {
            FProject = CurrentProject;
        } else {
            auto *project = new TZTProject;
            FProject = project;
            // Set before loading, so that the handler below deletes the project if LoadFromFile
            // throws.
            FOwnsProject = true;
            project->LoadFromFile(AFileName);
        }
        FGuide->LoadFromCheckList(FProject->SEOCheckList());
    } catch (...) {
        FreeOwnProject();
        ok = false;
    }
    FModel->SetEnabled(ok);
    FModel->Reset();
    tvCheckList->setEnabled(ok);
    pcComments->setEnabled(ok);
    // The reset folded the tree, so the steps that the user had open are unfolded again; the mask
    // holds 32 steps at most.
    for (int i = 0; i < FGuide->Count() && i < 32; ++i)
        tvCheckList->setExpanded(FModel->index(i, 0), FExpanded & (1u << i));
    // Put off until the event loop runs again; a row that has become current by then is left
    // alone.
    if (ok)
        QTimer::singleShot(0, this, [this] {
            if (!tvCheckList->currentIndex().isValid() && FModel->rowCount() > 0) {
                const QModelIndex first = FModel->index(0, 0);
                tvCheckList->setCurrentIndex(first);
                tvCheckList->setFocus();
                ShowComments(first);
            }
        });
    QApplication::restoreOverrideCursor();
    FModified = false;
    FLoading = false;
    return ok;
}

void TfrmSEOCheckList::CloseProject()
{
    FreeOwnProject();
    FProject = nullptr;
    FModified = false;
    BuildGuide();
    FModel->SetEnabled(false);
    FModel->Reset();
    tvCheckList->setEnabled(false);
    pcComments->setEnabled(false);
    // A reset clears the current row without a currentChanged signal, so the old explanation would
    // stay on show without this.
    memComments->clear();
}

// Leaves FProject null in either case: an owned project is deleted, a borrowed one is only let go,
// since it belongs elsewhere.
void TfrmSEOCheckList::FreeOwnProject()
{
    if (FOwnsProject) {
        try {
            delete FProject;
        } catch (...) {
        }
    }
    if (FOwnsProject || FProject)
        FProject = nullptr;
    FOwnsProject = false;
}

void TfrmSEOCheckList::ItemToggled(TSEOCheckListItem *item)
{
    if (FLoading)
        return;
    if (!item->IsDone) {
        item->IsDone = true;
        item->DoneTime = vx::Now();
    } else {
        item->IsDone = false;
        item->DoneTime = 0;
    }
    FModified = true;
    if (FProject) {
        // The whole list is written back at each tick, so the project in memory keeps up with the
        // screen; without a project only the guide changes.
        FGuide->SaveToCheckList(FProject->SEOCheckList());
        FProject->Modified = true;
    }
}

bool TfrmSEOCheckList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tvCheckList->viewport() && event->type() == QEvent::Leave)
        FModel->SetHotIndex(QModelIndex());
    return TZTCustomForm::eventFilter(watched, event);
}

// StepOf maps an item to its step, so selecting an item shows the explanation of the whole step;
// an invalid index empties the text.
void TfrmSEOCheckList::ShowComments(const QModelIndex &index)
{
    const TSEOComponent *step = FModel->StepOf(index);
    memComments->setPlainText(step ? step->Comments : QString());
}

void TfrmSEOCheckList::RunItemAction(const QModelIndex &index)
{
    TSEOCheckListItem *item = FModel->ItemOf(index);
    if (!item || !item->Action || !FModel->Enabled())
        return;
    try {
        // Items share actions, so the topic is set anew before each run: acReadHelp serves topics
        // 68, 69 and 70. An invalid QVariant removes the property, so the topic of an earlier item
        // does not stick.
        item->Action->setProperty("HelpContext", item->HelpContext > 0 ? QVariant(item->HelpContext) : QVariant());
        item->Action->trigger();
    } catch (...) {
        // a helper that fails leaves the list as it was
    }
}

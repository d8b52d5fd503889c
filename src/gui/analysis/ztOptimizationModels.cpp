/*
 * Draws the small icons of the optimisation view and feeds its lists and trees to Qt views. A
 * caller hands over a finished tree or list through SetTree or SetItems, which swaps it in within
 * a model reset; data() then turns single cells into text, tool tips and icons on request. Sorting
 * reorders row numbers or sibling lists and remaps persistent indexes between the two layout
 * signals, so selections follow their rows. The models keep bare pointers to items and pages and
 * delete none of them, so those objects have to outlive their stay in a model.
 */
#include "analysis/ztOptimizationModels.h"

#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "web/ztSiteMapTypes.h"

#include "core/AppInfo.h"
#include "core/ztGlobals.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextDocument>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <algorithm>

namespace vx::optimization {

namespace {

// Runs the given drawing code on a 16 by 16 canvas and wraps the result as an icon. A QPixmap
// needs a running QGuiApplication, so the icons made here are built on first use and not at
// program start.
QIcon painted(const std::function<void(QPainter &)> &paint)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content; without this fill, the parts the drawing leaves out
    // would show arbitrary pixels.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return QIcon(pixmap);
}

QIcon themed(const QString &name, QStyle::StandardPixmap fallback)
{
    const QIcon icon = QIcon::fromTheme(name);
    return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

} // namespace

// The pictures are function statics, loaded or drawn once and then shared by later calls.
// osUnknown leaves the switch and gets the warning picture, as would a value outside the four
// cases.
QIcon StatusIcon(TOptimizationStatus AStatus)
{
    static const QIcon ok(QStringLiteral(":/html/OK.PNG"));
    static const QIcon error(QStringLiteral(":/html/ERROR.PNG"));
    static const QIcon unknown(QStringLiteral(":/html/WARNING.PNG"));
    static const QIcon excluded = painted([](QPainter &p) {
        p.setPen(QPen(QColor(110, 110, 110), 1.5));
        p.setBrush(QColor(200, 200, 200));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(QColor(70, 70, 70), 2));
        p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
    });
    switch (AStatus) {
    case osOptimized: return ok;
    case osNotoptimized: return error;
    case osExcluded: return excluded;
    case osUnknown: break;
    }
    return unknown;
}

// Draws three rising bars and fills those up to the level in the colour of that level, the rest in
// grey. Values outside 0 to 2 are clamped, so 7 looks like 2 and -1 like 0. Each level is drawn
// when first asked for and then reused.
QIcon ImportanceIcon(int AImportance)
{
    static QIcon icons[3];
    const int level = std::clamp(AImportance, 0, 2);
    if (icons[level].isNull()) {
        icons[level] = painted([level](QPainter &p) {
            const QColor colors[3] = {QColor(120, 170, 90), QColor(230, 160, 40), QColor(210, 60, 50)};
            for (int bar = 0; bar < 3; ++bar) {
                // The bars are 5, 9 and 13 pixels high and start at x = 1, 6 and 11. Subtracting
                // the height from 15 puts their tops at y = 10, 6 and 2, so they share one base
                // line.
                const qreal height = 5 + bar * 4;
                const QRectF r(1 + bar * 5, 15 - height, 4, height);
                p.setPen(Qt::NoPen);
                p.setBrush(bar <= level ? colors[level] : QColor(215, 215, 215));
                p.drawRect(r);
            }
        });
    }
    return icons[level];
}

QIcon ProblemIcon()
{
    return StatusIcon(osNotoptimized);
}

QIcon HtmlFileIcon()
{
    static const QIcon icon = themed(QMimeDatabase().mimeTypeForName(QStringLiteral("text/html")).iconName(),
                                     QStyle::SP_FileIcon);
    return icon;
}

QIcon FolderIcon()
{
    static const QIcon icon = themed(QStringLiteral("folder"), QStyle::SP_DirClosedIcon);
    return icon;
}

QIcon SiteIcon()
{
    static const QIcon icon = themed(QStringLiteral("network-server"), QStyle::SP_DriveNetIcon);
    return icon;
}

// Icons are cached by MIME type and not by file name, so a.jpg and b.jpeg share one entry. A type
// the database can't tell from the name gets the HTML icon without entering the cache.
QIcon FileIcon(const QString &AFileName)
{
    static QHash<QString, QIcon> cache;
    // MatchExtension keeps the lookup from opening the file, so names of pages that don't exist on
    // this disk work too.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(AFileName, QMimeDatabase::MatchExtension);
    if (type.isDefault())
        return HtmlFileIcon();
    auto it = cache.constFind(type.name());
    if (it == cache.cend()) {
        // The lookup goes from the exact icon of the type to its generic one; if the theme has
        // neither, the next line stores the HTML icon, so the search isn't repeated for this type.
        QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        it = cache.insert(type.name(), icon.isNull() ? HtmlFileIcon() : icon);
    }
    return *it;
}

// Qt guesses from the text whether a tool tip is markup. Text that would pass as markup is escaped
// and put in qt tags, so "<b>x</b>" appears with its tags visible; other text goes through
// unchanged, as escaping it would show entities such as &amp;.
QString PlainToolTip(const QString &AText)
{
    return Qt::mightBeRichText(AText) ? QStringLiteral("<qt>%1</qt>").arg(AText.toHtmlEscaped()) : AText;
}

// Tries three ways in order: silence in scheduled mode, where nobody could close a box; then the
// installed Warning hook, which receives the text but neither caption nor parent; and last a modal
// box that blocks until it is closed.
void ShowWarning(QWidget *AParent, const QString &AText, const QString &ACaption)
{
    if (ScheduledMode)
        return;
    if (vx::DMUserPrompts::Warning) {
        vx::DMUserPrompts::Warning(AText);
        return;
    }
    QMessageBox box(QMessageBox::Warning, ACaption.isEmpty() ? QString::fromLatin1(vx::kProductTitle) : ACaption,
                    AText, QMessageBox::Ok, AParent);
    // The format has to be set before the box is shown, because the default lets Qt treat text
    // that looks like HTML as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace vx::optimization

using namespace vx::optimization;

namespace {

// Stable in both directions: equal rows keep their order.
template <class Compare>
void sortByCompare(std::vector<int> &list, bool descending, const Compare &compare)
{
    std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
        const int c = compare(a, b);
        // The comparison returns a negative, zero or positive number. Descending order tests c > 0
        // instead of reversing a sorted list, because a reversal would also flip rows that compare
        // equal.
        return descending ? c > 0 : c < 0;
    });
}

} // namespace

void TCaptionedModel::SetHeaders(const QStringList &ACaptions)
{
    m_headers = ACaptions;
    // columnCount() is virtual and comes from the derived model, so the signal covers its columns
    // even when fewer captions were given; sections without a caption return an empty value.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant TCaptionedModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    if (role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return {};
}

// ---- check tree ---------------------------------------------------------------------------

TOptimizationTreeModel::TOptimizationTreeModel(QObject *parent) : TNodeTreeModel(parent) {}

// Both lookups hold node numbers of the old tree, so they are dropped along with it, before
// endResetModel() lets views ask for data again. They are rebuilt on demand by nodesOf() and
// sort().
void TOptimizationTreeModel::SetTree(TOptimizationTree ATree)
{
    beginResetModel();
    m_tree = std::move(ATree);
    m_nodesOf.clear();
    m_nodesIndexed = false;
    for (auto &ranks : m_textRanks)
        ranks.clear();
    endResetModel();
}

void TOptimizationTreeModel::Clear()
{
    SetTree({});
}

TsviValueItem *TOptimizationTreeModel::ItemOf(const QModelIndex &AIndex) const
{
    const int node = NodeOf(AIndex);
    return node >= 0 ? m_tree.Nodes[size_t(node)].Item : nullptr;
}

bool TOptimizationTreeModel::IsGroup(const QModelIndex &AIndex) const
{
    const int node = NodeOf(AIndex);
    return node >= 0 && m_tree.IsGroup(node);
}

QModelIndex TOptimizationTreeModel::IndexOfItem(const TsviValueItem *AItem) const
{
    const auto values = nodesOf().values(AItem);
    // One item can stand behind several nodes, and the hash returns their numbers in no useful
    // order. The lowest number is the node stored first in the tree, whatever the current sorting.
    return values.isEmpty() ? QModelIndex() : IndexOfNode(*std::min_element(values.begin(), values.end()));
}

void TOptimizationTreeModel::ItemChanged(const TsviValueItem *AItem)
{
    const auto &nodes = nodesOf();
    // Entries with the same key lie next to each other in a QMultiHash, so the walk can stop at
    // the first different key.
    for (auto it = nodes.constFind(AItem); it != nodes.cend() && it.key() == AItem; ++it)
        emit dataChanged(IndexOfNode(*it, 0), IndexOfNode(*it, acAnalysisColumns - 1));
}

// Fills the index from item to node numbers on the first call after SetTree. Sorting doesn't
// invalidate it, since nodes keep their place in Nodes and only the sibling lists and row numbers
// change.
const QMultiHash<const TsviValueItem *, int> &TOptimizationTreeModel::nodesOf() const
{
    if (!m_nodesIndexed) {
        m_nodesOf.reserve(qsizetype(m_tree.Nodes.size()));
        for (size_t i = 0; i < m_tree.Nodes.size(); ++i)
            m_nodesOf.insert(m_tree.Nodes[i].Item, int(i));
        m_nodesIndexed = true;
    }
    return m_nodesOf;
}

int TOptimizationTreeModel::columnCount(const QModelIndex &) const
{
    return acAnalysisColumns;
}

QVariant TOptimizationTreeModel::data(const QModelIndex &index, int role) const
{
    const int node = NodeOf(index);
    if (node < 0)
        return {};
    const auto &n = m_tree.Nodes[size_t(node)];
    const TsviValueItem *item = n.Item;
    const bool group = n.Parent < 0;
    switch (role) {
    case Qt::DisplayRole:
        return AnalysisCellText(item, index.column(), group);
    case Qt::ToolTipRole:
        return PlainToolTip(AnalysisCellText(item, index.column(), group));
    case Qt::DecorationRole:
        if (group)
            return {};
        if (index.column() == acImportance)
            return ImportanceIcon(item->Importance);
        if (index.column() == acStatus)
            return StatusIcon(item->OptimizationStatus);
        if (index.column() == acElement && !m_tree.IsElement(node)) {
            // An item with engine data shows that engine's logo. If the logo is null the cell
            // stays without an icon, as the FixAction branch is tried only when engine data or DM
            // is absent.
            if (item->EngineData && DM) {
                const QImage logo = DM->imlLogos.Image(item->EngineData->ImageIndex);
                if (!logo.isNull())
                    return QIcon(QPixmap::fromImage(logo));
            } else if (item->FixAction == 1 || item->FixAction == 9) {
                return HtmlFileIcon();
            }
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TOptimizationTreeModel::flags(const QModelIndex &index) const
{
    const int node = NodeOf(index);
    if (node < 0)
        return Qt::NoItemFlags;
    // A disabled node stays selectable but is not enabled, so views draw it greyed.
    if (m_tree.Nodes[size_t(node)].Disabled)
        return Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TOptimizationTreeModel::sort(int column, Qt::SortOrder order)
{
    // The return comes before any layout signal, so the rows stay as they are. A column of -1,
    // which Qt uses for "not sorted", ends here as well.
    if (column < 0 || column >= acValue) // "Value" keeps the order
        return;
    const bool descending = order == Qt::DescendingOrder;
    const QCollator collator = OptimizationCollator();
    const auto itemOf = [this](int n) { return m_tree.Nodes[size_t(n)].Item; };
    if (column == acElement || column == acDescription) {
        // One ranking for the whole tree, kept until the tree is filled
        // again: the per-page checks repeat the same titles.
        std::vector<int> &ranks = m_textRanks[column];
        // Ranks are stored by node number, not by row, so they stay valid after sorting and serve
        // both directions. With them, the collator isn't needed for each comparison: nodes ranked
        // 4 and 9 give -5, and the first goes ahead when ascending.
        if (ranks.empty()) {
            std::vector<QString> texts;
            texts.reserve(m_tree.Nodes.size());
            for (const auto &n : m_tree.Nodes)
                texts.push_back(column == acElement ? n.Item->Title : n.Item->Description);
            ranks = CollationRanks(texts, collator);
        }
        sortSiblingLists([&](std::vector<int> &siblings) {
            sortByCompare(siblings, descending, [&](int a, int b) { return ranks[size_t(a)] - ranks[size_t(b)]; });
        });
        return;
    }
    sortSiblingLists([&](std::vector<int> &siblings) {
        sortByCompare(siblings, descending,
                      [&](int a, int b) { return CompareAnalysisItems(itemOf(a), itemOf(b), column, collator); });
    });
}

// ---- problem list ---------------------------------------------------------------------------

TProblemListModel::TProblemListModel(QObject *parent) : TCaptionedModel(parent) {}

// The project URL is stored inside the same reset because ProblemCellText needs it for the cell
// texts; setting it apart would let a view mix new items with the old URL.
void TProblemListModel::SetItems(QList<TsviValueItem *> AItems, const QString &AProjectURL)
{
    beginResetModel();
    m_items = std::move(AItems);
    m_projectURL = AProjectURL;
    endResetModel();
}

void TProblemListModel::Clear()
{
    SetItems({}, QString());
}

TsviValueItem *TProblemListModel::ItemOf(const QModelIndex &AIndex) const
{
    // The row is checked against the current list because an index kept by a caller may be older
    // than the last SetItems or RemoveItem.
    if (!AIndex.isValid() || AIndex.model() != this || AIndex.row() >= m_items.size())
        return nullptr;
    return m_items.at(AIndex.row());
}

QModelIndex TProblemListModel::IndexOfItem(const TsviValueItem *AItem) const
{
    const qsizetype row = m_items.indexOf(AItem);
    return row < 0 ? QModelIndex() : index(int(row), 0);
}

// Takes the row out of the list without deleting the item, and does nothing if the item isn't
// listed. The search compares pointers, so it never reads the item itself.
void TProblemListModel::RemoveItem(const TsviValueItem *AItem)
{
    const qsizetype row = m_items.indexOf(AItem);
    if (row < 0)
        return;
    // Views must hear of the removal while the row still exists. First and last row are inclusive,
    // so the same number twice means one row.
    beginRemoveRows({}, int(row), int(row));
    m_items.removeAt(row);
    endRemoveRows();
}

// Repaints the row where it stands; a changed value doesn't move it until the next sort().
void TProblemListModel::ItemChanged(const TsviValueItem *AItem)
{
    const QModelIndex i = IndexOfItem(AItem);
    if (i.isValid())
        emit dataChanged(i, index(i.row(), pcProblemColumns - 1));
}

QModelIndex TProblemListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_items.size() || column < 0 || column >= pcProblemColumns)
        return {};
    return createIndex(row, column);
}

QModelIndex TProblemListModel::parent(const QModelIndex &) const
{
    return {};
}

int TProblemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int TProblemListModel::columnCount(const QModelIndex &) const
{
    return pcProblemColumns;
}

QVariant TProblemListModel::data(const QModelIndex &index, int role) const
{
    const TsviValueItem *item = ItemOf(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return ProblemCellText(item, index.column(), m_projectURL);
    case Qt::ToolTipRole:
        return PlainToolTip(ProblemCellText(item, index.column(), m_projectURL));
    case Qt::DecorationRole:
        if (index.column() == pcProblem)
            return ProblemIcon();
        if (index.column() == pcImportance)
            return ImportanceIcon(item->Importance);
        return {};
    default:
        return {};
    }
}

void TProblemListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= pcProblemColumns)
        return;
    const bool descending = order == Qt::DescendingOrder;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Views may create persistent indexes in answer to layoutAboutToBeChanged, so the list is
    // taken after that signal.
    const QModelIndexList before = persistentIndexList();
    QList<QPair<TsviValueItem *, int>> items;
    items.reserve(before.size());
    // The item is remembered instead of the row, since rows are about to change. ItemOf reads
    // m_items, so this has to be done before the swap below.
    for (const QModelIndex &i : before)
        items.append({ItemOf(i), i.column()});

    // Row numbers are sorted, not the items. With rows = {2, 0, 1} the item from row 2 moves to
    // row 0, and rowOf records that for the persistent indexes.
    std::vector<int> rows(size_t(m_items.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    if (column == pcImportance) {
        sortByCompare(rows, descending, [&](int a, int b) {
            return CompareProblemItems(m_items.at(a), m_items.at(b), column, QCollator());
        });
    } else {
        SortByText(rows, [&](int r) { return column == pcProblem ? m_items.at(r)->Data : m_items.at(r)->Title; },
                   OptimizationCollator(), descending);
    }
    QList<TsviValueItem *> sorted;
    sorted.reserve(m_items.size());
    QHash<const TsviValueItem *, int> rowOf;
    rowOf.reserve(m_items.size());
    for (const int r : rows) {
        rowOf.insert(m_items.at(r), int(sorted.size()));
        sorted.append(m_items.at(r));
    }
    m_items.swap(sorted);

    QModelIndexList after;
    after.reserve(before.size());
    // An index without an item becomes invalid but still gets an entry, because
    // changePersistentIndexList pairs the two lists by position.
    for (const auto &[item, col] : items)
        after.append(item ? createIndex(rowOf.value(item), col) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- page tree -------------------------------------------------------------------------------

TPageTreeModel::TPageTreeModel(QObject *parent) : TNodeTreeModel(parent) {}

// Only stores the formats and sends no signal, so cells already drawn keep their text until the
// view asks again.
void TPageTreeModel::SetCountFormats(const QString &AHTMLErrors, const QString &ALinkErrors)
{
    m_htmlErrors = AHTMLErrors;
    m_linkErrors = ALinkErrors;
}

void TPageTreeModel::SetTree(TPageTree ATree)
{
    beginResetModel();
    m_tree = std::move(ATree);
    endResetModel();
}

void TPageTreeModel::Clear()
{
    SetTree({});
}

TXMLUrlItem *TPageTreeModel::PageOf(const QModelIndex &AIndex) const
{
    const int node = NodeOf(AIndex);
    return node >= 0 ? m_tree.Nodes[size_t(node)].Page : nullptr;
}

QStringList TPageTreeModel::RowTexts(const QModelIndex &AIndex) const
{
    QStringList texts;
    const int node = NodeOf(AIndex);
    if (node < 0)
        return texts;
    for (int c = 0; c < pgPageColumns; ++c)
        texts << PageCellText(m_tree.Nodes[size_t(node)], c, m_htmlErrors, m_linkErrors);
    return texts;
}

int TPageTreeModel::columnCount(const QModelIndex &) const
{
    return pgPageColumns;
}

QVariant TPageTreeModel::data(const QModelIndex &index, int role) const
{
    const int node = NodeOf(index);
    if (node < 0)
        return {};
    const auto &n = m_tree.Nodes[size_t(node)];
    switch (role) {
    case Qt::DisplayRole:
        return PageCellText(n, index.column(), m_htmlErrors, m_linkErrors);
    case Qt::ToolTipRole:
        return PlainToolTip(PageCellText(n, index.column(), m_htmlErrors, m_linkErrors));
    case Qt::DecorationRole:
        if (index.column() != pgURL)
            return {};
        if (n.Parent < 0)
            return SiteIcon();
        // A node counts as a folder if it has children, has no page of its own, or its address
        // ends in a slash or backslash. So "docs/" gets a folder even without children, while a
        // childless "docs/a.pdf" gets the icon of its file type.
        if (!n.Children.empty() || !n.Page || n.Page->Loc.endsWith(QLatin1Char('/'))
            || n.Page->Loc.endsWith(QLatin1Char('\\')))
            return FolderIcon();
        return FileIcon(n.Caption);
    default:
        return {};
    }
}

void TPageTreeModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= pgPageColumns)
        return;
    const bool descending = order == Qt::DescendingOrder;
    // Ranks are worked out once per sort and only for the URL column; the other columns get an
    // empty TPageRanks.
    const TPageRanks ranks = column == pgURL ? PageRanks(m_tree, OptimizationCollator()) : TPageRanks();
    sortSiblingLists([&](std::vector<int> &siblings) {
        sortByCompare(siblings, descending,
                      [&](int a, int b) { return ComparePageNodes(m_tree, a, b, column, ranks); });
    });
}

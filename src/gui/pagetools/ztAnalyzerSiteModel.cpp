/*
 * Keeps a crawl's pages as an item-model tree, with a proxy that sorts it. The crawler's signals
 * add, repaint or drop pages one at a time; a new page's address is split into captions and walked
 * down from the first top-level node, creating what is missing. The tree owns its nodes while a
 * hash maps each page back to its node, so the two must change together. Model indexes carry the
 * node pointer, which is why structural changes run between the matching begin and end calls. The
 * proxy compares the model's sort keys rather than its displayed text.
 */
#include "pagetools/ztAnalyzerSiteModel.h"

#include "core/ztCrawlViewKit.h"
#include "core/ztGlobals.h"
#include "core/ztUtilsText.h"
#include "pagetools/ztSiteCheckerTypes.h"
#include "platform/DateTime.h"
#include "web/ThisAndThat.h"

#include <QIcon>
#include <QRegularExpression>

#include <functional>

// Found by searching the parent's children, so removing a sibling needs no renumbering. The cost
// grows with the number of siblings, and each index built from a node pays it.
int TAnalyzerSiteModel::Node::Row() const
{
    if (!Parent)
        return 0;
    for (std::size_t i = 0; i < Parent->Children.size(); ++i)
        if (Parent->Children[i].get() == this)
            return int(i);
    return 0;
}

TAnalyzerSiteModel::TAnalyzerSiteModel(QObject *parent) : QAbstractItemModel(parent) {}

TAnalyzerSiteModel::~TAnalyzerSiteModel() = default;

void TAnalyzerSiteModel::SetCaptions(const QStringList &ACaptions)
{
    m_captions = ACaptions;
    // Sent for the full column range even when fewer captions were given; headerData returns an
    // empty text for the rest.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void TAnalyzerSiteModel::SetManager(TSiteCheckManager *AManager)
{
    // The old manager's signals must be cut before the switch, or its pages would still be added
    // to the new manager's tree.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_manager = AManager;
    if (AManager) {
        m_connections << connect(AManager, &TSiteCheckManager::OnItemAdded, this,
                                 [this](TSiteCheckUrlItem *item) { addItem(item); })
                      << connect(AManager, &TSiteCheckManager::OnItemRemoving, this,
                                 [this](TSiteCheckUrlItem *item) { RemoveItem(item); })
                      << connect(AManager, &TSiteCheckManager::OnListCleared, this, [this] { Clear(); })
                      << connect(AManager, &TSiteCheckManager::OnUpdateTreeNode, this,
                                 [this](TSiteCheckUrlItem *item) { UpdateItem(item); });
    }
    // Also runs for null, where it just leaves the tree empty. The manager is held by plain
    // pointer and not owned, so it must outlive its use here.
    LoadTree();
}

void TAnalyzerSiteModel::Clear()
{
    beginResetModel();
    m_top.Children.clear();
    // The hash points into the nodes just freed, so it has to be emptied within the same reset.
    m_nodes.clear();
    endResetModel();
}

void TAnalyzerSiteModel::LoadTree()
{
    Clear();
    if (!m_manager)
        return;
    TSiteCheckUrlItems *items = m_manager->XMLUrlItems();
    for (int i = 0; items && i < items->Count(); ++i)
        addItem(items->GetItem(i));
}

void TAnalyzerSiteModel::addItem(TSiteCheckUrlItem *AItem)
{
    // An item has at most one node; a repeated add signal or a reload over existing entries
    // changes nothing.
    if (!AItem || m_nodes.contains(AItem))
        return;
    // The first page is the site's root, whatever its address.
    Node *node = m_top.Children.empty() ? addChild(&m_top, AItem->Loc) : nodeOf(ForceAddNode(AItem->Loc));
    if (node && node->Item && node->Item != AItem)
        node = addChild(node->Parent, node->Caption); // two pages of one name keep a node each
    // The node may be fresh or a folder that had no page yet: after "a/b.htm" created folder "a",
    // a page whose path is "a/" takes over that same node.
    if (node)
        bind(node, AItem);
}

void TAnalyzerSiteModel::bind(Node *ANode, TSiteCheckUrlItem *AItem)
{
    ANode->Item = AItem;
    m_nodes.insert(AItem, ANode);
    // The row was announced before it had a page, so its cells have to be read again now.
    emit dataChanged(indexOf(ANode, 0), indexOf(ANode, ColumnCount - 1));
}

TAnalyzerSiteModel::Node *TAnalyzerSiteModel::addChild(Node *AParent, const QString &ACaption)
{
    const int row = int(AParent->Children.size());
    beginInsertRows(AParent == &m_top ? QModelIndex() : indexOf(AParent), row, row);
    auto node = std::make_unique<Node>();
    node->Caption = ACaption;
    node->Parent = AParent;
    Node *result = node.get();
    // Children are held by unique_ptr, so a growing vector moves the pointers and not the nodes.
    // Pointers kept in indexes and in the hash therefore stay valid.
    AParent->Children.push_back(std::move(node));
    endInsertRows();
    return result;
}

// Depth-first search that matches pages by either of their two addresses. Folder nodes never
// match, but their children are still searched.
TAnalyzerSiteModel::Node *TAnalyzerSiteModel::findByURL(const Node *AFrom, const QString &AURL) const
{
    for (const auto &child : AFrom->Children) {
        if (child->Item && (child->Item->Loc == AURL || child->Item->OriginalURL == AURL))
            return child.get();
        if (Node *found = findByURL(child.get(), AURL))
            return found;
    }
    return nullptr;
}

QModelIndex TAnalyzerSiteModel::ForceAddNode(const QString &AURL)
{
    const QString base = m_manager ? m_manager->BaseURL() : QString();
    if (m_top.Children.empty() && AURL == base)
        return indexOf(addChild(&m_top, base));
    if (Node *found = findByURL(&m_top, AURL))
        return indexOf(found);

    // The address below the folder of the site's root: its folders and its
    // file name (with the query) are the captions of the path's nodes.
    QString rest;
    const int hostEnd = base.indexOf(QLatin1Char('/'), base.indexOf(QLatin1String("://")) + 3);
    const QString baseFolder = base.left(qMax(base.lastIndexOf(QLatin1Char('/')), hostEnd) + 1);
    const bool file = AURL.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
    const QString afterScheme = AURL.mid(AURL.indexOf(QLatin1String("://")) + 1).mid(file ? 0 : 2);
    // The empty check matters because every text starts with an empty one; without a base the
    // address has to reach the branches below.
    if (!baseFolder.isEmpty() && AURL.startsWith(baseFolder))
        rest = AURL.mid(baseFolder.size());
    else if (!file && SameHost(AURL, base))
        rest = afterScheme.mid(qMax(0, afterScheme.indexOf(QLatin1Char('/')))); // the path from the host's root
    else
        rest = afterScheme; // another host: its name leads the path
    // The query is cut off before splitting so that a slash inside it creates no folders.
    // "a/b.htm?p=x/y" gives the captions "a" and "b.htm?p=x/y".
    const int q = rest.indexOf(QLatin1Char('?'));
    const QString query = q >= 0 ? rest.mid(q) : QString();
    const QString path = q >= 0 ? rest.left(q) : rest;
    QStringList pieces = path.split(file ? QRegularExpression(QStringLiteral("[\\\\/]")) : QRegularExpression(QStringLiteral("/")),
                                    Qt::SkipEmptyParts);
    // Nothing is left when the address is the base folder itself. The whole address then serves as
    // caption, or just the query if there is one; either way last() below has an element.
    if (pieces.isEmpty())
        pieces << (query.isEmpty() ? AURL : QString());
    pieces.last() += query;

    Node *node = m_top.Children.empty() ? addChild(&m_top, base) : m_top.Children.front().get();
    // Reuses a child with exactly the same caption, case included, so "a/b.htm" and "a/c.htm"
    // share one "a". From the first missing piece on, new nodes are created.
    for (const QString &piece : std::as_const(pieces)) {
        Node *next = nullptr;
        for (const auto &child : node->Children)
            if (child->Caption == piece) {
                next = child.get();
                break;
            }
        node = next ? next : addChild(node, piece);
    }
    return indexOf(node);
}

void TAnalyzerSiteModel::UpdateItem(TSiteCheckUrlItem *AItem)
{
    if (!AItem)
        return;
    if (!m_nodes.contains(AItem))
        addItem(AItem);
    // Repaints before the signal goes out, so receivers find the views already told of the new
    // data.
    RefreshItem(AItem);
    emit ItemUpdated(AItem);
}

void TAnalyzerSiteModel::RefreshItem(const TSiteCheckUrlItem *AItem)
{
    if (Node *node = m_nodes.value(AItem))
        emit dataChanged(indexOf(node, 0), indexOf(node, ColumnCount - 1));
}

void TAnalyzerSiteModel::RemoveItem(TSiteCheckUrlItem *AItem)
{
    // Taken out of the hash first; the item is used only as a key here and its fields are never
    // read.
    Node *node = m_nodes.take(AItem);
    if (!node)
        return;
    node->Item = nullptr;
    // The children still need this node as their path, so it stays on as a folder showing its
    // caption.
    if (!node->Children.empty()) {
        emit dataChanged(indexOf(node, 0), indexOf(node, ColumnCount - 1));
        return;
    }
    // The node goes, and with it the folders that held nothing else.
    while (node != &m_top && node->Children.empty() && !node->Item) {
        // Parent and row are read before the erase, which frees the node. The climb ends at the
        // first ancestor that has a page or other children, and may take the root node too.
        Node *parent = node->Parent;
        const int row = node->Row();
        beginRemoveRows(parent == &m_top ? QModelIndex() : indexOf(parent), row, row);
        parent->Children.erase(parent->Children.begin() + row);
        endRemoveRows();
        node = parent;
    }
}

TSiteCheckUrlItem *TAnalyzerSiteModel::ItemAt(const QModelIndex &AIndex) const
{
    const Node *node = nodeOf(AIndex);
    return node ? node->Item : nullptr;
}

QString TAnalyzerSiteModel::CaptionAt(const QModelIndex &AIndex) const
{
    const Node *node = nodeOf(AIndex);
    return node ? node->Caption : QString();
}

QModelIndex TAnalyzerSiteModel::IndexOf(const TSiteCheckUrlItem *AItem) const
{
    const Node *node = m_nodes.value(AItem);
    return node ? indexOf(node) : QModelIndex();
}

QModelIndexList TAnalyzerSiteModel::AllIndexes() const
{
    QModelIndexList result;
    // A std::function because the lambda has to call itself. Each node is listed before its
    // children, column 0 only.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < rowCount(parent); ++r) {
            const QModelIndex i = index(r, 0, parent);
            result << i;
            walk(i);
        }
    };
    walk({});
    return result;
}

TAnalyzerSiteModel::Node *TAnalyzerSiteModel::nodeOf(const QModelIndex &AIndex) const
{
    // Indexes of another model, such as the sort proxy's, give null instead of a wrong cast; map
    // them to this model first.
    return AIndex.isValid() && AIndex.model() == this ? static_cast<Node *>(AIndex.internalPointer()) : nullptr;
}

QModelIndex TAnalyzerSiteModel::indexOf(const Node *ANode, int AColumn) const
{
    // The invisible top has no index of its own. This makes parent() return an invalid index for
    // top-level nodes, as Qt expects.
    if (!ANode || ANode == &m_top)
        return {};
    return createIndex(ANode->Row(), AColumn, const_cast<Node *>(ANode));
}

QModelIndex TAnalyzerSiteModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *p = parent.isValid() ? nodeOf(parent) : &m_top;
    if (!p || row < 0 || row >= int(p->Children.size()) || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column, p->Children[std::size_t(row)].get());
}

QModelIndex TAnalyzerSiteModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeOf(child);
    return node ? indexOf(node->Parent) : QModelIndex();
}

int TAnalyzerSiteModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const Node *p = parent.isValid() ? nodeOf(parent) : &m_top;
    return p ? int(p->Children.size()) : 0;
}

int TAnalyzerSiteModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant TAnalyzerSiteModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return m_captions.value(section);
}

// A folder fills only the URL column, with its caption; a page shows its full address there.
// Unknown sizes and dates stay blank instead of showing a zero.
QVariant TAnalyzerSiteModel::cellText(const Node *ANode, int AColumn) const
{
    const TSiteCheckUrlItem *item = ANode->Item;
    if (!item)
        return AColumn == colURL ? QVariant(ANode->Caption) : QVariant();
    switch (AColumn) {
    case colURL: return item->Loc;
    case colStatus: return CrawlStatusText(item->Status, item->StatusCode, item->StatusDesc);
    case colTitle: return item->Title;
    case colKeywords: return item->OptimKeywordsUsed;
    case colType: return item->ContentType;
    case colSize: return item->DocSize > 0 ? QVariant(FormatFileSize(QString(), item->DocSize)) : QVariant();
    case colModified:
        return item->Lastmod > 1.0 ? QVariant(vx::toQDateTime(item->Lastmod).toString(DateTimeFormat)) : QVariant();
    case colRating: return QStringLiteral("%1 %").arg(item->Rating);
    }
    return {};
}

// Keys are raw values, so a size of 900 bytes sorts below 2000 whatever units the cells show.
QVariant TAnalyzerSiteModel::sortKey(const Node *ANode, int AColumn) const
{
    const TSiteCheckUrlItem *item = ANode->Item;
    if (!item)
        return AColumn == colURL ? QVariant(ANode->Caption) : QVariant(QString());
    switch (AColumn) {
    case colStatus: return ANode->Row(); // not sorted: the order stays
    case colSize: return double(item->DocSize);
    // Negated, so with ascending order 45000 becomes -45000 and comes before 40000.
    case colModified: return -item->Lastmod; // later dates first
    case colRating: return double(item->Rating);
    default: return cellText(ANode, AColumn).toString();
    }
}

QVariant TAnalyzerSiteModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(node, index.column());
    case SortRole:
        return sortKey(node, index.column());
    case FolderRole:
        return !node->Children.empty() || !node->Item;
    case Qt::TextAlignmentRole:
        return index.column() == colSize || index.column() == colRating ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                                                        : QVariant();
    case Qt::DecorationRole: {
        if (index.column() != colURL)
            return {};
        // Function-local statics are loaded on the first request, when the GUI application already
        // exists; QIcon needs that.
        static const QIcon site = QIcon::fromTheme(QStringLiteral("network-server"), FileTypeIcon(QStringLiteral("page.htm")));
        static const QIcon folder = QIcon::fromTheme(QStringLiteral("folder"));
        // Tested before the folder rule, so a top-level node gets the site icon even when it has
        // children.
        if (node->Parent == &m_top)
            return site;
        if (!node->Children.empty() || !node->Item || node->Item->Loc.endsWith(QLatin1Char('/'))
            || node->Item->Loc.endsWith(QLatin1Char('\\')))
            return folder;
        const QIcon icon = FileTypeIcon(ExtractURLFileName(node->Item->Loc, QString()));
        return icon.isNull() ? FileTypeIcon(QStringLiteral("page.htm")) : icon;
    }
    }
    return {};
}

// ---- sorting ------------------------------------------------------------------------------

TAnalyzerSortProxy::TAnalyzerSortProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(TAnalyzerSiteModel::SortRole);
    // The proxy doesn't re-sort as pages arrive or change; the order is refreshed when sort() is
    // called.
    setDynamicSortFilter(false);
}

bool TAnalyzerSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const bool leftFolder = left.data(TAnalyzerSiteModel::FolderRole).toBool();
    const bool rightFolder = right.data(TAnalyzerSiteModel::FolderRole).toBool();
    // For descending order Qt calls this with the two sides swapped. To rank folder A against page
    // B it asks lessThan(B, A), and returning rightFolder answers true, so folders lead in both
    // directions.
    if (leftFolder != rightFolder)
        return sortOrder() == Qt::AscendingOrder ? leftFolder : rightFolder;
    return CrawlSortKeyLess(left.data(sortRole()), right.data(sortRole()));
}

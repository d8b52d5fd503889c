/*
 * Keeps a tree of Node objects under a hidden root and serves it to Qt views. Items arrive in bulk
 * through LoadTree or singly through the manager's signals; the latter wait in m_pending until the
 * timer, a look-up or the end of the scan calls FlushPending. Two tables, m_nodesOf (item to rows)
 * and m_byURL (address to row), have to change together with the tree: bind fills them, forget
 * empties them. Model indexes carry raw Node pointers, so a structural change must sit between the
 * matching begin and end calls of QAbstractItemModel.
 */
#include "web/ztCrawlItemModel.h"

#include "web/ThisAndThat.h"
#include "web/ztSiteMapManager.h"

#include <QRegularExpression>

#include <utility>

// A parent owns its children through unique_ptr, so a Node keeps its address while the vector
// grows; the pointers in indexes and in both tables depend on that.
struct TCrawlItemModel::Node
{
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    // Not owned. Null in folder and host rows and in child rows hung up without an item.
    TXMLUrlItem *item = nullptr;
    QString caption;
    QStringList keys; // what m_byURL holds for this row
    int tag = -1;
    // Position in parent->children, stored so that indexOfNode needs no search; removeNode
    // renumbers the rows behind a gap.
    int row = 0;
    // Set by SetChildren. Such rows stay out of m_byURL, IndexOf, CheckedItems and TopItems.
    bool childRow = false;
    bool checkable = false;
    Qt::CheckState check = Qt::Unchecked;
};

namespace {

// "/docs/a.html" -> "/docs/"
QString folderOf(const QString &path)
{
    // Either slash ends a folder. Without one both searches give -1, so "a.html" has an empty
    // folder.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash >= 0 ? path.left(slash + 1) : QString();
}

} // namespace

TCrawlItemModel::TCrawlItemModel(QObject *parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>()), m_flushTimer(new QTimer(this))
{
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(FlushDelayMs);
    connect(m_flushTimer, &QTimer::timeout, this, &TCrawlItemModel::FlushPending);
}

// Stands here because unique_ptr needs the complete Node to delete it, and the header only
// declares the type.
TCrawlItemModel::~TCrawlItemModel() = default;

void TCrawlItemModel::SetManager(TLinkCheckManager *AManager)
{
    // The old manager is cut off before the rows go, so its later signals can't touch rows of the
    // new one.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    Clear();
    m_manager = AManager;
    if (!AManager)
        return;
    // The end of a scan flushes at once, so the last rows don't wait for the timer.
    m_connections << connect(AManager, &TLinkCheckManager::OnItemAdded, this, &TCrawlItemModel::itemAdded)
                  << connect(AManager, &TLinkCheckManager::OnItemRemoving, this, &TCrawlItemModel::itemRemoving)
                  << connect(AManager, &TLinkCheckManager::OnListCleared, this, &TCrawlItemModel::Clear)
                  << connect(AManager, &TLinkCheckManager::OnScanCompleted, this, &TCrawlItemModel::FlushPending)
                  << connect(AManager, &TLinkCheckManager::OnUpdateTreeNode, this,
                             [this](TXMLUrlItem *item, void *) { itemChanged(item); });
}

void TCrawlItemModel::SetColumns(const QStringList &ACaptions)
{
    beginResetModel();
    // At least one column remains, so columnCount() - 1 in the dataChanged calls stays a valid
    // column.
    m_columns = ACaptions.isEmpty() ? QStringList{QStringLiteral("URL")} : ACaptions;
    endResetModel();
}

void TCrawlItemModel::Clear()
{
    // The queue goes too: a later flush would otherwise make rows for items of the cleared list.
    m_pending.clear();
    m_flushTimer->stop();
    beginResetModel();
    m_root = std::make_unique<Node>();
    m_nodesOf.clear();
    m_byURL.clear();
    endResetModel();
}

// ------------------------------------------------------------------ nodes

TCrawlItemModel::Node *TCrawlItemModel::nodeOf(const QModelIndex &index) const
{
    // An invalid index means the hidden root, as Qt addresses the top level; the result is
    // therefore never null.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

QModelIndex TCrawlItemModel::indexOfNode(const Node *node, int column) const
{
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->row, column, const_cast<Node *>(node));
}

// Appends the row at the end, which leaves the numbers of its siblings unchanged.
TCrawlItemModel::Node *TCrawlItemModel::addNode(Node *parent, TXMLUrlItem *item, const QString &caption,
                                                bool checkable)
{
    const int row = int(parent->children.size());
    beginInsertRows(indexOfNode(parent), row, row);
    auto node = std::make_unique<Node>();
    node->parent = parent;
    node->row = row;
    node->caption = caption;
    node->checkable = checkable;
    node->check = checkable ? Qt::Checked : Qt::Unchecked;
    Node *raw = node.get();
    parent->children.push_back(std::move(node));
    // Bound before endInsertRows, so a view that reads the new row at once already finds its item.
    if (item)
        bind(raw, item);
    endInsertRows();
    return raw;
}

// Ties a row to its item and enters it in the tables. It doesn't undo an earlier binding: the row
// must have no item yet, or its old entries must be gone, since a QMultiHash would keep the same
// pair twice.
void TCrawlItemModel::bind(Node *node, TXMLUrlItem *item)
{
    node->item = item;
    m_nodesOf.insert(item, node);
    if (node->childRow)
        return;
    // The item keeps the check mark, so that it is stored with the list.
    if (node->checkable)
        node->check = item->InSiteMap ? Qt::Checked : Qt::Unchecked;
    // If both addresses are equal, the second is skipped. An address held by another row stays
    // there and isn't noted in keys, so this row can't take it away later.
    for (const QString &key : {item->Loc, item->OriginalURL}) {
        if (key.isEmpty() || node->keys.contains(key))
            continue;
        if (!m_byURL.contains(key)) {
            m_byURL.insert(key, node);
            node->keys << key;
        }
    }
}

// Takes the row and everything below it out of both tables; an entry left behind would point to a
// deleted Node.
void TCrawlItemModel::forget(Node *node)
{
    for (auto &child : node->children)
        forget(child.get());
    if (node->item)
        m_nodesOf.remove(node->item, node);
    for (const QString &key : std::as_const(node->keys))
        if (m_byURL.value(key) == node)
            m_byURL.remove(key);
    node->keys.clear();
}

void TCrawlItemModel::removeNode(Node *node)
{
    Node *parent = node->parent;
    const int row = node->row;
    beginRemoveRows(indexOfNode(parent), row, row);
    // Must come before the erase, which destroys the node and its subtree.
    forget(node);
    parent->children.erase(parent->children.begin() + row);
    // With rows 0 to 4 and row 2 removed, the former rows 3 and 4 become 2 and 3. A stale number
    // would make indexOfNode name the wrong row.
    for (std::size_t i = std::size_t(row); i < parent->children.size(); ++i)
        parent->children[i]->row = int(i);
    endRemoveRows();
}

TCrawlItemModel::Node *TCrawlItemModel::nodeByURL(const QString &url) const
{
    return m_byURL.value(url, nullptr);
}

// Finds or builds the row of an address in the folder tree. An empty tree takes the base address
// as its top row; a known address gives its row; otherwise the path is walked by segments from the
// first top row. With the base path "/docs/index.html", the path "/docs/a/b.html" leaves
// "a/b.html", so "b.html" lands under "a".
TCrawlItemModel::Node *TCrawlItemModel::forceAddNode(const QString &url)
{
    const QString base = m_manager ? m_manager->BaseURL() : QString();
    if (m_root->children.empty() && url == base)
        return addNode(m_root.get(), nullptr, url, true);
    if (Node *known = nodeByURL(url))
        return known;
    vx::UrlParts p, b;
    // An address that can't be cracked is split as a whole.
    QString rest = url;
    if (vx::crackUrl(url, p, true)) {
        const QString path = p.urlPath.left(p.urlPath.size() - p.extraInfo.size());
        QString basePath;
        if (vx::crackUrl(base, b, true))
            basePath = folderOf(b.urlPath.left(b.urlPath.size() - b.extraInfo.size()));
        // Only the path is compared with the base folder; extraInfo is put back afterwards, so
        // pages that differ there can get separate rows. A path outside the base folder keeps all
        // its segments.
        rest = (!basePath.isEmpty() && path.startsWith(basePath) ? path.mid(basePath.size()) : path) + p.extraInfo;
    }
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList segments = rest.split(separators, Qt::SkipEmptyParts);
    Node *node = m_root->children.empty() ? m_root.get() : m_root->children.front().get();
    // Without segments the walk would end on the hidden root, which must not be bound to an item,
    // so the address gets a top row.
    if (segments.isEmpty() && node == m_root.get())
        return addNode(node, nullptr, url, true);
    for (const QString &segment : segments) {
        Node *next = nullptr;
        for (auto &child : node->children)
            if (!child->childRow && child->caption == segment) {
                next = child.get();
                break;
            }
        node = next ? next : addNode(node, nullptr, segment, false);
    }
    // Folders made on the way have no check box. The row where the address ends gets one, even if
    // it began as a plain folder.
    if (!node->checkable) {
        node->checkable = true;
        node->check = Qt::Checked;
    }
    return node;
}

TCrawlItemModel::Node *TCrawlItemModel::addNodeByDomain(const QString &url)
{
    if (Node *known = nodeByURL(url))
        return known;
    const QString host = ExtractHostName(url);
    Node *group = nullptr;
    // Host names match in any case. A row with an item is no host row, whatever its caption.
    for (auto &top : m_root->children)
        if (!top->item && top->caption.compare(host, Qt::CaseInsensitive) == 0) {
            group = top.get();
            break;
        }
    if (!group)
        group = addNode(m_root.get(), nullptr, host, false);
    // The caption stays empty, so data shows the item's Loc after bind; only bind enters the
    // address in m_byURL.
    return addNode(group, nullptr, QString(), true);
}

QModelIndex TCrawlItemModel::ForceAddNode(const QString &AURL)
{
    // Queued items get their rows first, or the search could miss one and add a second row for its
    // address.
    FlushPending();
    return indexOfNode(forceAddNode(AURL));
}

QModelIndex TCrawlItemModel::AddNodebyDomain(const QString &AURL)
{
    FlushPending();
    return indexOfNode(addNodeByDomain(AURL));
}

// ------------------------------------------------------------------ layouts

void TCrawlItemModel::LoadTree()
{
    // Only the clearing is one reset. The new rows follow after endResetModel, because addNode
    // announces each insertion itself and that must not happen inside a reset.
    m_pending.clear();
    m_flushTimer->stop();
    beginResetModel();
    m_root = std::make_unique<Node>();
    m_nodesOf.clear();
    m_byURL.clear();
    endResetModel();
    if (!m_manager)
        return;
    TXMLUrlItems *items = m_manager->XMLUrlItems();
    // Without a filter, or when the filter throws, the item is kept.
    const auto rejected = [this](TXMLUrlItem *item) {
        try {
            return OnFilter && OnFilter(item);
        } catch (...) {
            return false;
        }
    };
    for (int i = 0; i < items->Count(); ++i) {
        TXMLUrlItem *item = items->Items(i);
        m_manager->ReinitItem(item);
        switch (m_layout) {
        case clPlain:
            if (!rejected(item))
                addNode(m_root.get(), item, QString(), true);
            break;
        case clHierarchy:
            // The first item counts as the start page and takes the row of the base address
            // whatever its type; later items need to be internal HTML pages.
            if (i == 0) {
                bind(forceAddNode(m_manager->BaseURL()), item);
            } else if (item->IsLinkInternal && item->ContentType.contains(QLatin1String("text/html"), Qt::CaseInsensitive)) {
                Node *node = forceAddNode(item->Loc);
                // A row that already shows an item keeps it; a second item with the same address
                // gets no row here.
                if (!node->item)
                    bind(node, item);
            }
            break;
        case clGrouped:
        case clByDomain:
            if (m_layout == clByDomain || !rejected(item)) {
                Node *node = addNodeByDomain(item->Loc);
                if (!node->item)
                    bind(node, item);
            }
            break;
        }
    }
}

void TCrawlItemModel::itemAdded(TXMLUrlItem *item, bool showRow)
{
    if (!showRow)
        return;
    m_pending << item;
    // A running timer isn't restarted, so a steady stream of items can't put off the flush.
    if (!m_flushTimer->isActive())
        m_flushTimer->start();
}

void TCrawlItemModel::FlushPending()
{
    m_flushTimer->stop();
    if (m_pending.isEmpty())
        return;
    // The queue is emptied before rows are made: a view that answers the insertion with IndexOf
    // comes back here and must find nothing to do.
    const QList<TXMLUrlItem *> items = std::exchange(m_pending, {});
    // In the other layouts the items of a batch can belong under different parents, so each is
    // placed on its own.
    if (m_layout != clPlain) {
        for (TXMLUrlItem *item : items)
            addRowOf(item);
        return;
    }
    // One insertion for the whole batch.
    Node *root = m_root.get();
    const int first = int(root->children.size());
    // With 10 rows and 3 new items the range is 10 to 12. An empty batch would give a last row
    // before the first, which the early return rules out.
    beginInsertRows({}, first, first + int(items.size()) - 1);
    for (TXMLUrlItem *item : items) {
        auto node = std::make_unique<Node>();
        node->parent = root;
        node->row = int(root->children.size());
        node->checkable = true;
        node->check = Qt::Checked;
        Node *raw = node.get();
        root->children.push_back(std::move(node));
        bind(raw, item);
    }
    endInsertRows();
}

void TCrawlItemModel::addRowOf(TXMLUrlItem *item)
{
    Node *node = nullptr;
    switch (m_layout) {
    case clPlain:
        addNode(m_root.get(), item, QString(), true);
        return;
    case clHierarchy:
        node = forceAddNode(item->Loc);
        break;
    case clGrouped:
    case clByDomain:
        node = addNodeByDomain(item->Loc);
        break;
    }
    // The row may have been announced before it had an item, so it is repainted after bind. A row
    // that shows another item is left alone.
    if (node && !node->item) {
        bind(node, item);
        const QModelIndex index = indexOfNode(node);
        emit dataChanged(index, index.siblingAtColumn(columnCount() - 1));
    }
}

void TCrawlItemModel::itemRemoving(TXMLUrlItem *item)
{
    // An item still in the queue must leave it, or the next flush would make a row for it.
    m_pending.removeAll(item);
    // Rows of their own go; a folder row with pages below keeps its place.
    while (Node *node = m_nodesOf.value(item, nullptr)) {
        // Each pass takes one pair out of m_nodesOf, here through forget and below by hand, so the
        // loop ends.
        if (node->childRow || node->children.empty()) {
            removeNode(node);
            continue;
        }
        m_nodesOf.remove(item, node);
        for (const QString &key : std::as_const(node->keys))
            if (m_byURL.value(key) == node)
                m_byURL.remove(key);
        node->keys.clear();
        // Must happen while the item can still be read: a row that took its text from Loc would
        // turn blank.
        if (node->caption.isEmpty())
            node->caption = item->Loc;
        node->item = nullptr;
        const QModelIndex index = indexOfNode(node);
        emit dataChanged(index, index.siblingAtColumn(columnCount() - 1));
    }
}

void TCrawlItemModel::itemChanged(TXMLUrlItem *item)
{
    if (!item)
        return;
    // values() returns a copy, which the loop needs because it changes m_nodesOf.
    const QList<Node *> nodes = m_nodesOf.values(item);
    for (Node *node : nodes) {
        if (!node->childRow) {
            // A redirect changes Loc: look-ups follow it.
            for (const QString &key : std::as_const(node->keys))
                if (m_byURL.value(key) == node)
                    m_byURL.remove(key);
            node->keys.clear();
            // Without this, bind would enter the same pair again. It also reads the check mark
            // anew from InSiteMap.
            m_nodesOf.remove(item, node);
            bind(node, item);
        }
        const QModelIndex index = indexOfNode(node);
        emit dataChanged(index, index.siblingAtColumn(columnCount() - 1));
    }
    // Also sent for an item without a row, such as a queued one. It comes last because a slot may
    // call SetChildren, which deletes rows the loop could still be using.
    emit ItemUpdated(item);
}

// Repaints only; unlike itemChanged it reads neither addresses nor the check mark again.
void TCrawlItemModel::UpdateItem(TXMLUrlItem *AItem)
{
    for (Node *node : m_nodesOf.values(AItem)) {
        const QModelIndex index = indexOfNode(node);
        emit dataChanged(index, index.siblingAtColumn(columnCount() - 1));
    }
}

void TCrawlItemModel::SetChildren(TXMLUrlItem *AItem, const QList<TCrawlChild> &AChildren)
{
    FlushPending();
    const QModelIndex at = IndexOf(AItem);
    if (!at.isValid())
        return;
    Node *node = nodeOf(at);
    // Runs backwards, since removeNode shifts the rows behind the gap. Page rows under the same
    // parent stay, and the new child rows go after them.
    for (int i = int(node->children.size()) - 1; i >= 0; --i)
        if (node->children[std::size_t(i)]->childRow)
            removeNode(node->children[std::size_t(i)].get());
    if (AChildren.isEmpty())
        return;
    const int first = int(node->children.size());
    beginInsertRows(at, first, first + int(AChildren.size()) - 1);
    for (const TCrawlChild &c : AChildren) {
        auto child = std::make_unique<Node>();
        child->parent = node;
        child->row = int(node->children.size());
        child->childRow = true;
        child->tag = c.Tag;
        Node *raw = child.get();
        node->children.push_back(std::move(child));
        // The entry in m_nodesOf lets the child row repaint and leave with its item.
        if (c.Item)
            bind(raw, c.Item);
    }
    endInsertRows();
}

// ------------------------------------------------------------------ reading

TCrawlRow TCrawlItemModel::Row(const QModelIndex &AIndex) const
{
    TCrawlRow r;
    // The internal pointer of an index from another model, such as a sort proxy, is no Node of
    // this tree.
    if (!AIndex.isValid() || AIndex.model() != this)
        return r;
    const Node *node = nodeOf(AIndex);
    r.Item = node->item;
    r.Tag = node->tag;
    r.Caption = node->caption;
    if (node->parent && node->parent != m_root.get())
        r.ParentItem = node->parent->item;
    // The hidden root isn't counted: a top row has depth 0, a page under its host row 1.
    for (const Node *p = node->parent; p && p != m_root.get(); p = p->parent)
        ++r.Depth;
    return r;
}

QModelIndex TCrawlItemModel::IndexOf(const TXMLUrlItem *AItem) const
{
    const_cast<TCrawlItemModel *>(this)->FlushPending(); // rows found meanwhile count
    const Node *best = nullptr;
    int bestDepth = 0;
    for (const Node *node : m_nodesOf.values(AItem)) {
        if (node->childRow)
            continue;
        int depth = 0;
        for (const Node *p = node->parent; p; p = p->parent)
            ++depth;
        // The hash keeps no row order, so the row nearest the top wins, then the one with the
        // lower number.
        if (!best || depth < bestDepth || (depth == bestDepth && node->row < best->row)) {
            best = node;
            bestDepth = depth;
        }
    }
    // Without a row for the item, best is null and the index invalid.
    return indexOfNode(best);
}

QList<TXMLUrlItem *> TCrawlItemModel::CheckedItems() const
{
    const_cast<TCrawlItemModel *>(this)->FlushPending(); // rows found meanwhile count
    QList<TXMLUrlItem *> out;
    // Lists a row before the rows below it. Each row counts by its own mark, so checked pages
    // below an unchecked folder are still taken.
    std::function<void(const Node *)> visit = [&](const Node *node) {
        for (const auto &child : node->children) {
            if (child->childRow)
                continue;
            if (child->item && child->checkable && child->check == Qt::Checked)
                out << child->item;
            visit(child.get());
        }
    };
    visit(m_root.get());
    return out;
}

QList<TXMLUrlItem *> TCrawlItemModel::TopItems() const
{
    const_cast<TCrawlItemModel *>(this)->FlushPending(); // rows found meanwhile count
    QList<TXMLUrlItem *> out;
    // Goes through all depths, below rows with an item too; check marks play no part.
    std::function<void(const Node *)> visit = [&](const Node *node) {
        for (const auto &child : node->children) {
            if (child->childRow)
                continue;
            if (child->item)
                out << child->item;
            visit(child.get());
        }
    };
    visit(m_root.get());
    return out;
}

QModelIndex TCrawlItemModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *p = nodeOf(parent);
    if (row < 0 || column < 0 || column >= columnCount() || std::size_t(row) >= p->children.size())
        return {};
    return createIndex(row, column, p->children[std::size_t(row)].get());
}

QModelIndex TCrawlItemModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    // For a top row this is the hidden root, which becomes an invalid index. Parents are given in
    // column 0, the only column for which rowCount reports children.
    return indexOfNode(nodeOf(child)->parent);
}

int TCrawlItemModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int TCrawlItemModel::columnCount(const QModelIndex &) const
{
    return int(m_columns.size());
}

QVariant TCrawlItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Node *node = nodeOf(index);
    // Answered before CellData, which is therefore never asked for check states.
    if (role == Qt::CheckStateRole)
        return index.column() == 0 && node->checkable && m_showChecks ? QVariant(int(node->check)) : QVariant();
    if (CellData) {
        try {
            const QVariant v = CellData(Row(index), index.column(), role);
            if (v.isValid())
                return v;
        } catch (...) {
            return {};
        }
    }
    // Reached without CellData or when it gave nothing; a thrown exception has already left the
    // cell empty.
    if ((role == Qt::DisplayRole || role == SortRole) && index.column() == 0)
        return !node->caption.isEmpty() ? node->caption : node->item ? node->item->Loc : QString();
    return {};
}

bool TCrawlItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != 0)
        return false;
    Node *node = nodeOf(index);
    if (!node->checkable || !m_showChecks)
        return false;
    node->check = Qt::CheckState(value.toInt());
    // The item keeps the mark, and bind takes it from there when the row is made again. A partial
    // check counts as not included.
    if (node->item && !node->childRow)
        node->item->InSiteMap = node->check == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TCrawlItemModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The same condition as in data and setData, so a box that shows can also be switched.
    if (index.column() == 0 && nodeOf(index)->checkable && m_showChecks)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TCrawlItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section);
    return {};
}

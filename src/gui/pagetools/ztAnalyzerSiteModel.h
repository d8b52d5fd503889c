#pragma once
// The SEO analyzer's site list: the pages of a site-check crawl as a tree of
// the site's folders, built from the crawler's signals. Each node carries a
// caption and, for a page, its item; folder nodes without a page stand for
// the path between the site's root and its pages.
#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>

#include <memory>
#include <vector>

class TSiteCheckManager;
class TSiteCheckUrlItem;

class TAnalyzerSiteModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum TColumn { colURL, colStatus, colTitle, colKeywords, colType, colSize, colModified, colRating, ColumnCount };
    // What the sort compares; FolderRole: true for nodes with children or without a page.
    static constexpr int SortRole = Qt::UserRole + 1;
    static constexpr int FolderRole = Qt::UserRole + 2;

    explicit TAnalyzerSiteModel(QObject *parent = nullptr);
    ~TAnalyzerSiteModel() override;

    // Follows the manager's items from now on (null: none); the list is rebuilt.
    void SetManager(TSiteCheckManager *AManager);
    TSiteCheckManager *Manager() const { return m_manager; }
    void SetCaptions(const QStringList &ACaptions);

    // Empties the list (the items stay).
    void Clear();
    // Rebuilds the list from the manager's items, in their order.
    void LoadTree();
    // The node for AURL: the root node when the list is empty and AURL is the
    // manager's base URL, the node of a page with that address, else the
    // folder path below the site's root down to a new node.
    QModelIndex ForceAddNode(const QString &AURL);
    // The item's node (added when it has none) repainted.
    void UpdateItem(TSiteCheckUrlItem *AItem);
    // Repaints the item's node only.
    void RefreshItem(const TSiteCheckUrlItem *AItem);
    // Drops the item's node (a node with children keeps them, without the page).
    void RemoveItem(TSiteCheckUrlItem *AItem);

    TSiteCheckUrlItem *ItemAt(const QModelIndex &AIndex) const;
    QString CaptionAt(const QModelIndex &AIndex) const;
    QModelIndex IndexOf(const TSiteCheckUrlItem *AItem) const;
    // Every node in tree order.
    QModelIndexList AllIndexes() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A page's state or data changed (after its node was repainted).
    void ItemUpdated(TSiteCheckUrlItem *AItem);

private:
    struct Node
    {
        QString Caption;
        TSiteCheckUrlItem *Item = nullptr;
        Node *Parent = nullptr;
        std::vector<std::unique_ptr<Node>> Children;
        int Row() const;
    };
    Node *nodeOf(const QModelIndex &AIndex) const;
    QModelIndex indexOf(const Node *ANode, int AColumn = 0) const;
    Node *addChild(Node *AParent, const QString &ACaption);
    Node *findByURL(const Node *AFrom, const QString &AURL) const;
    void bind(Node *ANode, TSiteCheckUrlItem *AItem);
    void addItem(TSiteCheckUrlItem *AItem);
    QVariant cellText(const Node *ANode, int AColumn) const;
    QVariant sortKey(const Node *ANode, int AColumn) const;

    TSiteCheckManager *m_manager = nullptr;
    QList<QMetaObject::Connection> m_connections;
    Node m_top; // invisible: its children are the top-level nodes
    QHash<const TSiteCheckUrlItem *, Node *> m_nodes;
    QStringList m_captions;
};

// Sorts the site list: folder nodes before pages, then by the column's sort
// key (numbers as numbers, texts locale-aware and case-sensitive).
class TAnalyzerSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TAnalyzerSortProxy(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

#pragma once
// The rows of a crawl for the views: a tree model over the items of one
// TLinkCheckManager. It fills itself in one of four layouts and, while a
// crawl runs, mirrors it (new items become rows, changed items repaint,
// freed items leave). Rows carry the item they show; a view may hang child
// rows under an item's row (a referring page, a validation message, an
// embedded file), each carrying an item and a number of its own.
//
// Cell texts come from the view (CellData); the model only knows the URL.
#include "web/ztSiteMapManager.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>


// What one row stands for.
struct TCrawlRow
{
    TXMLUrlItem *Item = nullptr;       // none for a folder or host row
    TXMLUrlItem *ParentItem = nullptr; // the item of the parent row, if any
    int Tag = -1;                      // a child row's own number (a message index ...)
    int Depth = 0;                     // 0 for top rows
    QString Caption;                   // folder or host rows
};

// A child row a view hangs under an item's row.
struct TCrawlChild
{
    TXMLUrlItem *Item = nullptr;
    int Tag = -1;
};

class TCrawlItemModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // Plain: one row per item in list order. Hierarchy: the site's folders
    // as a tree, pages under their folder. Grouped: one row per item under a
    // row of its host. By domain: like grouped, but every item and no filter
    // (a live crawl of many hosts).
    enum TLayout { clPlain, clHierarchy, clGrouped, clByDomain };
    // The sort key of a cell (a number or a text); CellData answers it.
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit TCrawlItemModel(QObject *parent = nullptr);
    ~TCrawlItemModel() override;

    // Mirrors this manager's list from now on (nullptr: none). Rows are made
    // by LoadTree or by the crawl.
    void SetManager(TLinkCheckManager *AManager);
    TLinkCheckManager *Manager() const { return m_manager; }
    void SetLayout(TLayout ALayout) { m_layout = ALayout; }
    TLayout Layout() const { return m_layout; }

    // Whether rows show their check boxes (lists that only report hide them;
    // CheckedItems then takes every row that has one).
    void SetShowChecks(bool AShow) { m_showChecks = AShow; }
    void SetColumns(const QStringList &ACaptions);
    QStringList Columns() const { return m_columns; }
    // The data of one cell; an invalid QVariant for nothing. Without it,
    // column 0 shows the URL (or the caption of a folder or host row).
    // A failure inside it gives an empty cell.
    std::function<QVariant(const TCrawlRow &ARow, int AColumn, int ARole)> CellData;
    // True rejects the item: it gets no row in LoadTree (plain and grouped).
    std::function<bool(TXMLUrlItem *AItem)> OnFilter;

    // Rebuilds the rows from the manager's list in the current layout;
    // every item gets the manager's crawl settings again (ReinitItem).
    void LoadTree();
    void Clear();

    // The rows, as the manager would build a tree: the node for a URL in the
    // folder tree, and the node for a URL under its host's row.
    QModelIndex ForceAddNode(const QString &AURL);
    QModelIndex AddNodebyDomain(const QString &AURL);

    // Replaces the child rows under the first row of AItem.
    void SetChildren(TXMLUrlItem *AItem, const QList<TCrawlChild> &AChildren);
    // Repaints every row of the item.
    void UpdateItem(TXMLUrlItem *AItem);

    TCrawlRow Row(const QModelIndex &AIndex) const;
    TXMLUrlItem *ItemAt(const QModelIndex &AIndex) const { return Row(AIndex).Item; }
    // The first row that shows the item (column 0).
    QModelIndex IndexOf(const TXMLUrlItem *AItem) const;
    // Items of the checked rows in row order.
    QList<TXMLUrlItem *> CheckedItems() const;
    // Items of the top rows in row order (folder and host rows skipped,
    // their children taken instead).
    QList<TXMLUrlItem *> TopItems() const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // An item's row changed (after the repaint); views rebuild child rows here.
    void ItemUpdated(TXMLUrlItem *AItem);

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOfNode(const Node *node, int column = 0) const;
    Node *addNode(Node *parent, TXMLUrlItem *item, const QString &caption, bool checkable);
    void bind(Node *node, TXMLUrlItem *item);
    void removeNode(Node *node);
    void forget(Node *node);
    Node *nodeByURL(const QString &url) const;
    Node *forceAddNode(const QString &url);
    Node *addNodeByDomain(const QString &url);
    void itemAdded(TXMLUrlItem *item, bool showRow);
    void itemRemoving(TXMLUrlItem *item);
    void itemChanged(TXMLUrlItem *item);

    QPointer<TLinkCheckManager> m_manager;
    TLayout m_layout = clPlain;
    bool m_showChecks = true;
    QStringList m_columns{QStringLiteral("URL")};
    std::unique_ptr<Node> m_root;
    QMultiHash<const TXMLUrlItem *, Node *> m_nodesOf;
    QHash<QString, Node *> m_byURL; // Loc and OriginalURL of bound rows, first row wins
    QList<QMetaObject::Connection> m_connections;
};

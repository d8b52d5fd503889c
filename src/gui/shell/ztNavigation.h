#pragma once
// The main window's navigation: the table of groups and items (navigation
// bar, View menu and navigation actions all come from it), the model the
// navigation bar shows, and the Back/Forward history.
#include <QAbstractItemModel>
#include <QList>
#include <QString>

#include <functional>

struct TNavGroup
{
    int Group;
    const char *Key;    // key of the header text
    const char *Header; // English header, also the View sub-menu's title
};

struct TNavEntry
{
    int Group;
    int View;
    const char *Action;  // objectName of the navigation action
    const char *Key;     // key of the caption
    const char *Caption; // English caption
    bool InNavBar;       // false: an action only, always hidden
};

// Groups 0 to 7 in order.
const QList<TNavGroup> &NavGroups();
// Every item in navigation-bar order.
const QList<TNavEntry> &NavEntries();
// The entry of a pair; nullptr when there is none.
const TNavEntry *FindNavEntry(int AGroup, int AView);

// A pair packed into one integer as the history keeps it.
constexpr int PackNavPair(int AGroup, int AView) { return AGroup * 65536 + AView; }
constexpr int NavGroupOf(int APacked) { return APacked / 65536; }
constexpr int NavViewOf(int APacked) { return APacked % 65536; }

// Texts by key with the English fallback (the window's key table).
using TNavTextSource = std::function<QString(const QString &key, const QString &fallback)>;

// The navigation bar's content: the groups as top-level rows (not
// selectable), their items below them. The item of the current pair is bold.
class TNavBarModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Roles { GroupRole = Qt::UserRole + 1, ViewRole };

    explicit TNavBarModel(QObject *parent = nullptr);

    void SetTextSource(TNavTextSource source) { m_text = std::move(source); }
    // Builds the rows again from the table (texts of the current language).
    void Rebuild();
    // The item of a pair; invalid when the bar has none.
    QModelIndex IndexOf(int AGroup, int AView) const;
    void SetCurrentPair(int AGroup, int AView);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Row
    {
        int Group;
        QString Text;
        QList<QPair<int, QString>> Items; // view, caption
    };
    QString text(const char *key, const char *fallback) const;

    TNavTextSource m_text;
    QList<Row> m_rows;
    int m_currentGroup = -1;
    int m_currentView = -1;
};

// Visited views, newest first, at most MaxEntries; Index is the position of
// the view shown (0 = newest).
class TNavHistory
{
public:
    static constexpr int MaxEntries = 20;
    struct Entry
    {
        QString Caption;
        int Packed;
    };

    const QList<Entry> &Entries() const { return m_entries; }
    int Count() const { return int(m_entries.size()); }
    int Index() const { return m_index; }
    void SetIndex(int AIndex) { m_index = AIndex; }

    // A view was shown by a selection (not by a Back or Forward step): the
    // entries newer than the one shown go, the view becomes the newest entry
    // unless the newest already carries its caption, the oldest go past the cap.
    void Visited(const QString &ACaption, int APacked);

    bool CanBack() const;
    bool CanForward() const;
    // Position a Back or Forward step goes to: the entry of APacked in that
    // direction, else one step; -1 when there is nowhere to go.
    int BackTarget(int APacked = -1) const;
    int ForwardTarget(int APacked = -1) const;

private:
    QList<Entry> m_entries;
    int m_index = 0;
};

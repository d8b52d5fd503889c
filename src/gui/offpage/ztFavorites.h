#pragma once
// The favorites panel of the bookmarks browser, docked beside the page: the
// stored accounts grouped by site (then "(Other)"), the recommended sites
// (their addresses are settings) and the browser's own history. Opening an
// entry asks the browser to show it; the account commands change the store
// and save it.
#include <QDateTime>
#include <QDockWidget>
#include <QList>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QStandardItem;
class QStandardItemModel;
class QTabWidget;
class QTreeView;
class TFormLang;
class TSocialAccount;

struct THistoryEntry
{
    QString URL, Title;
    QDateTime Visited;
};

class TfrmFavorites : public QDockWidget
{
    Q_OBJECT
public:
    enum { AccountRole = Qt::UserRole + 1, URLRole };
    static const char *const OtherGroup; // "(Other)"

    explicit TfrmFavorites(QWidget *AParent);
    ~TfrmFavorites() override;

    // Rebuilds the account list from SocialStorage.
    void LoadAccounts();
    // Fills one account row from its account (icon, title, user, address) and
    // puts it into its site's group.
    void UpdateListItem(QStandardItem *ARow);
    // The history the History page shows, most recent first.
    void SetHistory(const QList<THistoryEntry> &AHistory);
    void LoadHistory();

    // The accounts of the selected rows, in list order.
    QList<TSocialAccount *> SelectedAccounts() const;
    void OpenSelected();
    void DeleteSelected();
    void PropertiesOfSelected();

    QTabWidget *pcFavorites = nullptr;
    QTreeView *lvAccounts = nullptr;
    QTreeView *lvRecommended = nullptr;
    QTreeView *tvHistory = nullptr;
    QAction *acOpen = nullptr, *acDelete = nullptr, *acProperties = nullptr;

    QStandardItemModel *AccountsModel() const { return m_accounts; }
    QStandardItemModel *RecommendedModel() const { return m_recommended; }
    QStandardItemModel *HistoryModel() const { return m_history; }

    // The recommended sites: name, settings key and default address.
    struct TRecommendedSite { const char *Name, *Key, *Address, *Comments; };
    static const QList<TRecommendedSite> &RecommendedSites();

signals:
    void NavigateRequested(const QString &AURL);
    // An account was changed or deleted here (the store is saved already).
    void AccountsChanged();

private:
    void buildWidgets();
    void loadRecommended();
    void updateActions();
    QStandardItem *groupOf(const QString &ASite);
    TSocialAccount *accountOf(const QModelIndex &AIndex) const;
    // The account's row; null when the list has none.
    QStandardItem *rowOf(const TSocialAccount *AAccount) const;
    bool saveStore();

    std::unique_ptr<TFormLang> m_lang;
    QStandardItemModel *m_accounts;
    QStandardItemModel *m_recommended;
    QStandardItemModel *m_history;
    QMenu *m_menu = nullptr;
    QList<THistoryEntry> m_historyEntries;
};

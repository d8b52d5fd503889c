/*
 * Keeps three lists in one dock: stored accounts under site headings, a fixed set of sites, and
 * visited pages under day headings. Each list is a QStandardItemModel whose rows carry their
 * meaning in item data: AccountRole holds a pointer to an account, URLRole a web address. Clicks
 * turn that data into NavigateRequested, so the panel loads no page itself. Account commands go
 * from the selection through accountOf, which looks the pointer up in SocialStorage, then change
 * the store, save it and emit AccountsChanged. The constructor leaves the account list empty until
 * LoadAccounts is called, and history rows are built when their page is opened.
 */
#include "offpage/ztFavorites.h"

#include "core/ztFormLang.h"
#include "core/ztUserPrompts.h"
#include "offpage/ztSocialAccount.h"
#include "offpage/ztSocialIcons.h"
#include "offpage/ztSocialStorage.h"
#include "platform/Errors.h"
#include "platform/Settings.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

// Serves both as the heading the user sees and as the text groupOf searches for when an account
// has no site, so the two uses cannot drift apart.
const char *const TfrmFavorites::OtherGroup = "(Other)";

namespace {

// loadRecommended looks for changed site addresses in this group alone; under another name the
// stored ones would no longer be found and the defaults would return.
const QString kFavoritesSettingsSection = QStringLiteral("Tools\\Social Bookmarks");

// Sets up what the three lists have in common. The view does not own its model: the models are
// children of the dock and outlive any single view.
QTreeView *makeList(QWidget *AParent, const char *AName, QAbstractItemModel *AModel)
{
    auto *view = new QTreeView(AParent);
    view->setObjectName(QLatin1String(AName));
    view->setModel(AModel);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setMouseTracking(true); // hot tracking
    view->setAllColumnsShowFocus(true);
    view->setUniformRowHeights(true);
    view->setIconSize(QSize(16, 16));
    return view;
}

} // namespace

// The order here is the order of the rows. Key is the settings name under which another address
// may be stored, and Address is used when there is none, so changing a Key drops the address
// stored under the old one.
const QList<TfrmFavorites::TRecommendedSite> &TfrmFavorites::RecommendedSites()
{
    static const QList<TRecommendedSite> sites = {
        {"Facebook", "RecommendedFacebook", "https://www.facebook.com/", "Social network"},
        {"Twitter", "RecommendedTwitter", "https://twitter.com/", "Short messages"},
        {"Delicious", "RecommendedDelicious", "https://del.icio.us/", "Social bookmarks"},
        {"Google+", "RecommendedGooglePlus", "https://plus.google.com/", "Social network"},
        {"Myspace", "RecommendedMyspace", "https://myspace.com/", "Social network"},
        {"LinkARENA", "RecommendedLinkARENA", "https://linkarena.com/", "Social bookmarks"},
    };
    return sites;
}

// The order matters: updateActions reads the selection of lvAccounts and switches the actions, so
// buildWidgets has to run first, and the column titles need m_lang.
TfrmFavorites::TfrmFavorites(QWidget *AParent)
    : QDockWidget(AParent),
      m_accounts(new QStandardItemModel(this)),
      m_recommended(new QStandardItemModel(this)),
      m_history(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("frmFavorites"));
    setWindowTitle(QStringLiteral("Favorites"));
    setMinimumWidth(260);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    buildWidgets();
    m_lang = std::make_unique<TFormLang>(this, QStringLiteral("frmFavorites"));
    m_lang->Apply();
    m_accounts->setHorizontalHeaderLabels({m_lang->Tr(QStringLiteral("colTitle"), QStringLiteral("Title")),
                                           m_lang->Tr(QStringLiteral("colUserName"), QStringLiteral("User name")),
                                           m_lang->Tr(QStringLiteral("colURL"), QStringLiteral("URL"))});
    m_recommended->setHorizontalHeaderLabels({m_lang->Tr(QStringLiteral("colName"), QStringLiteral("Name")),
                                              m_lang->Tr(QStringLiteral("colURL"), QStringLiteral("URL")),
                                              m_lang->Tr(QStringLiteral("colComments"), QStringLiteral("Comments"))});
    loadRecommended();
    updateActions();
}

TfrmFavorites::~TfrmFavorites() = default;

void TfrmFavorites::buildWidgets()
{
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    pcFavorites = new QTabWidget(body);
    pcFavorites->setObjectName(QStringLiteral("pcFavorites"));
    layout->addWidget(pcFavorites);
    setWidget(body);

    lvAccounts = makeList(pcFavorites, "lvAccounts", m_accounts);
    lvAccounts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvAccounts->setContextMenuPolicy(Qt::CustomContextMenu);
    pcFavorites->addTab(lvAccounts, QStringLiteral("Accounts"));
    lvAccounts->setObjectName(QStringLiteral("lvAccounts"));

    lvRecommended = makeList(pcFavorites, "lvRecommended", m_recommended);
    lvRecommended->setRootIsDecorated(false);
    pcFavorites->addTab(lvRecommended, QStringLiteral("Recommended "));

    tvHistory = makeList(pcFavorites, "tvHistory", m_history);
    tvHistory->setHeaderHidden(true);
    pcFavorites->addTab(tvHistory, QStringLiteral("History"));

    // Adding the action to lvAccounts together with the widget shortcut context makes Delete and
    // Alt+Return work only while the account list has the focus, not in the page beside the dock.
    auto make = [this](QAction *&AAction, const char *AName, const char *AText) {
        AAction = new QAction(QLatin1String(AText), this);
        AAction->setObjectName(QLatin1String(AName));
        AAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        lvAccounts->addAction(AAction);
    };
    make(acOpen, "acOpen", "Open");
    make(acDelete, "acDelete", "Delete");
    make(acProperties, "acProperties", "Properties");
    acDelete->setShortcut(QKeySequence::Delete);
    acProperties->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmAccounts"));
    m_menu->addAction(acOpen);
    m_menu->setDefaultAction(acOpen);
    m_menu->addAction(acDelete);
    m_menu->addSeparator();
    m_menu->addAction(acProperties);

    connect(acOpen, &QAction::triggered, this, &TfrmFavorites::OpenSelected);
    connect(acDelete, &QAction::triggered, this, &TfrmFavorites::DeleteSelected);
    connect(acProperties, &QAction::triggered, this, &TfrmFavorites::PropertiesOfSelected);
    // The commands are brought up to date before the menu appears. The position arrives in
    // viewport coordinates, hence the mapping through the viewport and not through the view.
    connect(lvAccounts, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        updateActions();
        m_menu->popup(lvAccounts->viewport()->mapToGlobal(APos));
    });
    // The selection model is created by setModel inside makeList. Giving the view another model
    // later would replace it, and this connection would have to be made again.
    connect(lvAccounts->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmFavorites::updateActions);
    // A plain click opens the row under the mouse; Ctrl and Shift only select.
    connect(lvAccounts, &QTreeView::clicked, this, [this](const QModelIndex &AIndex) {
        if (QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
            return;
        if (TSocialAccount *account = accountOf(AIndex))
            emit NavigateRequested(account->URL());
    });
    connect(lvAccounts, &QTreeView::activated, this, [this](const QModelIndex &AIndex) {
        if (TSocialAccount *account = accountOf(AIndex))
            emit NavigateRequested(account->URL());
    });
    // Only the first column's item carries the address, so a click on any column of the row is led
    // back to column 0.
    connect(lvRecommended, &QTreeView::clicked, this, [this](const QModelIndex &AIndex) {
        const QString url = AIndex.siblingAtColumn(0).data(URLRole).toString();
        if (!url.isEmpty())
            emit NavigateRequested(url);
    });
    // Day headings have no URLRole data. They yield an empty string here, so a click on one opens
    // nothing.
    connect(tvHistory, &QTreeView::clicked, this, [this](const QModelIndex &AIndex) {
        const QString url = AIndex.data(URLRole).toString();
        if (!url.isEmpty())
            emit NavigateRequested(url);
    });
    // History rows are made when the page is opened, which spares the icon lookups for every entry
    // while another page is in front.
    connect(pcFavorites, &QTabWidget::currentChanged, this, [this](int AIndex) {
        if (pcFavorites->widget(AIndex) == tvHistory)
            LoadHistory();
    });
}

void TfrmFavorites::loadRecommended()
{
    m_recommended->removeRows(0, m_recommended->rowCount());
    auto settings = vx::openSettings();
    settings->beginGroup(kFavoritesSettingsSection);
    for (const TRecommendedSite &site : RecommendedSites()) {
        // A stored address wins over the built-in one. If the stored value is an empty string, the
        // row still appears but a click on it does nothing.
        const QString url = settings->value(QLatin1String(site.Key), QLatin1String(site.Address)).toString();
        auto *name = new QStandardItem(QLatin1String(site.Name));
        name->setData(url, URLRole);
        const auto cached = CachedFavIcon(url);
        name->setIcon(cached ? QIcon(FavIconPixmap(*cached)) : GenericPageIcon());
        m_recommended->appendRow({name, new QStandardItem(url), new QStandardItem(QLatin1String(site.Comments))});
    }
}

// Finds the heading for a site, or appends one at the end. The comparison ignores case, so
// "facebook" lands under an existing "Facebook". The result belongs to m_accounts and is gone
// after the next LoadAccounts.
QStandardItem *TfrmFavorites::groupOf(const QString &ASite)
{
    const QString header = ASite.isEmpty() ? QLatin1String(OtherGroup) : ASite;
    for (int i = 0; i < m_accounts->rowCount(); ++i) {
        QStandardItem *group = m_accounts->item(i);
        if (group->text().compare(header, Qt::CaseInsensitive) == 0 && !group->data(AccountRole).isValid())
            return group;
    }
    auto *group = new QStandardItem(header);
    // Enabled but not selectable: a heading can be expanded, yet it never becomes part of the
    // selection that the account commands work on.
    group->setFlags(Qt::ItemIsEnabled);
    QFont bold = group->font();
    bold.setBold(true);
    group->setFont(bold);
    m_accounts->appendRow(group);
    // The heading must already be in the model at this point, because row() and index() mean
    // nothing for an item that has not been appended.
    lvAccounts->setFirstColumnSpanned(group->row(), QModelIndex(), true);
    lvAccounts->expand(group->index());
    return group;
}

void TfrmFavorites::LoadAccounts()
{
    // Removing the rows, instead of clearing the model, keeps the column titles set in the
    // constructor.
    m_accounts->removeRows(0, m_accounts->rowCount());
    if (!SocialStorage)
        return;
    // Headings for the known sites come first, in the store's order and even when they hold no
    // account, then "(Other)". An account whose site is not in that list gets a heading of its own
    // after these, made by groupOf.
    for (const QString &site : SocialStorage->WebSites()->List())
        groupOf(site);
    groupOf(QString());
    const TSocialAccounts *accounts = SocialStorage->SocialAccounts();
    for (int i = 0; i < accounts->Count(); ++i) {
        auto *row = new QStandardItem;
        // The row holds a bare pointer as a number and owns nothing. The role must be set before
        // UpdateListItem, which finds the account through it and returns at once without it.
        row->setData(QVariant::fromValue<quintptr>(quintptr(accounts->Items(i))), AccountRole);
        UpdateListItem(row);
    }
    lvAccounts->expandAll();
    lvAccounts->resizeColumnToContents(0);
    updateActions();
}

// Serves new rows and existing ones alike. A row without a parent is appended with two empty
// cells; a row whose site has changed moves to the other heading; otherwise it stays where it is
// and only its contents change.
void TfrmFavorites::UpdateListItem(QStandardItem *ARow)
{
    auto *account = reinterpret_cast<TSocialAccount *>(ARow->data(AccountRole).value<quintptr>());
    if (!account)
        return;
    // An account without an icon of its own shows its site's cached one.
    QImage image = account->FavIcon()->Image();
    if (image.isNull())
        image = CachedFavIcon(account->URL()).value_or(QImage());
    ARow->setIcon(image.isNull() ? GenericPageIcon() : QIcon(FavIconPixmap(image)));
    ARow->setText(account->Name);
    ARow->setToolTip(account->Name.toHtmlEscaped());
    // If an account goes from "Twitter" to "Facebook", takeRow lifts all three cells out of the
    // first group and appendRow puts them under the second. The row number is therefore read again
    // below, after the move, to reach columns 1 and 2.
    QStandardItem *group = groupOf(account->WebSite());
    QStandardItem *parent = ARow->parent(); // none for a new row
    if (!parent)
        group->appendRow({ARow, new QStandardItem, new QStandardItem});
    else if (parent != group)
        group->appendRow(parent->takeRow(ARow->row()));
    group->child(ARow->row(), 1)->setText(account->UserName);
    group->child(ARow->row(), 2)->setText(account->URL());
    lvAccounts->expand(group->index());
}

// Turns any cell of a row into its account. Headings, invalid indexes and a missing store give
// null, and so does a pointer the store no longer lists, so callers need only test for null.
TSocialAccount *TfrmFavorites::accountOf(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid() || !SocialStorage)
        return nullptr;
    const QVariant value = AIndex.siblingAtColumn(0).data(AccountRole);
    if (!value.isValid())
        return nullptr;
    auto *account = reinterpret_cast<TSocialAccount *>(value.value<quintptr>());
    // Rows outlive nothing: an account no longer in the store is no account.
    return SocialStorage->SocialAccounts()->IndexOf(account) >= 0 ? account : nullptr;
}

QList<TSocialAccount *> TfrmFavorites::SelectedAccounts() const
{
    QModelIndexList rows = lvAccounts->selectionModel()->selectedRows(0);
    // The selection model promises no order. Sorting by heading and then by row turns (1,0),
    // (0,2), (0,1) into (0,1), (0,2), (1,0), which is the order on screen and decides which
    // account counts as the first.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) {
        const int ga = a.parent().row(), gb = b.parent().row();
        return ga != gb ? ga < gb : a.row() < b.row();
    });
    QList<TSocialAccount *> result;
    for (const QModelIndex &row : rows)
        if (TSocialAccount *account = accountOf(row))
            result << account;
    return result;
}

void TfrmFavorites::updateActions()
{
    const bool selected = !SelectedAccounts().isEmpty();
    acOpen->setEnabled(selected);
    acDelete->setEnabled(selected);
    acProperties->setEnabled(selected);
}

// With several rows selected, only the topmost one is opened.
void TfrmFavorites::OpenSelected()
{
    const QList<TSocialAccount *> accounts = SelectedAccounts();
    if (!accounts.isEmpty())
        emit NavigateRequested(accounts.first()->URL());
}

// Needs a store: DeleteSelected tests for it, and PropertiesOfSelected gets no account from
// accountOf without one. A vx::Error is shown to the user and becomes false; other exceptions pass
// through.
bool TfrmFavorites::saveStore()
{
    try {
        SocialStorage->SaveToFile();
        return true;
    } catch (const vx::Error &e) {
        ShowViewWarning(this, e.message());
        return false;
    }
}

void TfrmFavorites::DeleteSelected()
{
    const QList<TSocialAccount *> accounts = SelectedAccounts();
    if (accounts.isEmpty() || !SocialStorage)
        return;
    if (!AskViewConfirm(this, m_lang->Tr(QStringLiteral("IDS_7"),
                                         QStringLiteral("Are you sure you want to delete the selected items?"))))
        return;
    // Detaching takes the account out of the store in memory. The rows still hold the old pointers
    // until LoadAccounts rebuilds them, so nothing should read the rows in between.
    for (auto it = accounts.crbegin(); it != accounts.crend(); ++it)
        (*it)->SetCollection(nullptr);
    // The result is not used: the accounts have left the store in memory even if writing fails, so
    // the list is rebuilt and listeners are told either way.
    saveStore();
    LoadAccounts();
    emit AccountsChanged();
}

void TfrmFavorites::PropertiesOfSelected()
{
    const QList<TSocialAccount *> selected = SelectedAccounts();
    if (selected.isEmpty())
        return;
    // The list may be rebuilt while the dialog is open (an icon arriving
    // does it): no row is kept across it, the account's row is found after.
    const QPointer<TSocialAccount> account = selected.first();
    // The QPointer turns null if the account is destroyed while the dialog is open. In that case,
    // as after a cancel, nothing is updated or saved.
    if (!EditSocialAccount(account, this) || !account)
        return;
    if (QStandardItem *row = rowOf(account))
        UpdateListItem(row);
    saveStore();
    emit AccountsChanged();
}

// Compares stored pointer values without following them, and looks exactly two levels deep:
// headings, then their rows.
QStandardItem *TfrmFavorites::rowOf(const TSocialAccount *AAccount) const
{
    const QVariant wanted = QVariant::fromValue<quintptr>(quintptr(AAccount));
    for (int g = 0; g < m_accounts->rowCount(); ++g) {
        QStandardItem *group = m_accounts->item(g);
        for (int r = 0; r < group->rowCount(); ++r)
            if (group->child(r)->data(AccountRole) == wanted)
                return group->child(r);
    }
    return nullptr;
}

// Keeps a copy of the entries. If the History page is not in view, the rows stay as they were
// until LoadHistory runs, which a switch to that page brings about.
void TfrmFavorites::SetHistory(const QList<THistoryEntry> &AHistory)
{
    m_historyEntries = AHistory;
    if (isVisible() && pcFavorites->currentWidget() == tvHistory)
        LoadHistory();
}

void TfrmFavorites::LoadHistory()
{
    m_history->removeRows(0, m_history->rowCount());
    QStandardItem *day = nullptr;
    QDate current;
    const QLocale locale;
    for (const THistoryEntry &entry : m_historyEntries) {
        const QDate date = entry.Visited.date();
        // Starts a new heading whenever the date differs from the entry before, so entries must
        // arrive ordered by time. Two visits on the 5th and one on the 4th give two headings, with
        // two rows and one. The test for a null day covers a first entry with an invalid date,
        // which would equal the initial value of current.
        if (!day || date != current) {
            current = date;
            day = new QStandardItem(QApplication::style()->standardIcon(QStyle::SP_DirIcon),
                                    locale.toString(date, QLocale::LongFormat));
            m_history->appendRow(day);
        }
        auto *item = new QStandardItem(entry.Title.isEmpty() ? entry.URL : entry.Title);
        // Qt shows a tooltip that looks like markup as rich text; escaping keeps the address
        // readable as it is.
        item->setToolTip(entry.URL.toHtmlEscaped());
        item->setData(entry.URL, URLRole);
        const auto cached = CachedFavIcon(entry.URL);
        item->setIcon(cached ? QIcon(FavIconPixmap(*cached)) : GenericPageIcon());
        day->appendRow(item);
    }
    // The newest day comes first in the list, and it alone is opened.
    if (m_history->rowCount() > 0)
        tvHistory->expand(m_history->index(0, 0));
}

/*
 * Shows the templates of six stores in tabbed lists and carries out the commands on them. A page
 * index ties the parts together: it picks the store, the columns, the object names and the
 * settings key. The models hold no rows of their own but read the store live, so a change of a
 * store has to be followed by the model's Reset. A changing command locks the store, alters it in
 * memory, saves it through SaveStore and resets the model, and StoreLock gives the lock back on
 * the way out. Changes made elsewhere come in through the folder watcher, which reloads stores not
 * locked here.
 */
#include "shell/ztLists.h"

#include "core/AppInfo.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztTemplates.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "core/ShellPrompts.h"
#include "shell/ztShellWatch.h"
#include "core/ztTemplateProperties.h"

#include <QAction>
#include <QFileInfo>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

TfrmTemplates *frmTemplates = nullptr;

namespace {

const QString kListsSection = QStringLiteral("Projects/Templates");
// Object names of the lists and also the settings keys of their view styles, so a renamed entry
// loses its stored style. The order must follow TTemplatePage, as in the two arrays below.
const char *const kListNames[tpCount] = {"lvWebsites", "lvKeywords", "lvCustomers",
                                         "lvSubmission", "lvAccess", "lvReports"};
const char *const kPageCaptions[tpCount] = {"Websites", "Keywords", "Customers", "Submission", "Access", "Report"};
const char *const kPageNames[tpCount] = {"tsWebsites", "tsKeywords", "tsCustomers",
                                         "tsSubmission", "tsAccess", "tsReports"};

// Column keys and captions of each kind.
struct Column
{
    const char *key;
    const char *caption;
};
// Indexed by page, so the order must match TTemplatePage; the position inside a row is the column
// number. columnTexts has to deliver its texts in the same order, since nothing else links a
// caption to its cells.
const QList<QList<Column>> kListsColumns = {
    {{"colName", "Name"}, {"colTitle", "Title"}, {"colDescription", "Description"}},
    {{"colName", "Name"}, {"colKeywords", "Keywords"}},
    {{"colName", "Name"}, {"colFirstName", "First Name"}, {"colLastName", "Last Name"}, {"colEmail", "E-Mail"}, {"colCompany", "Company"}},
    {{"colName", "Name"}, {"colUserName", "User Name"}, {"colEmail", "E-Mail"}},
    {{"colName", "Name"}, {"colLocation", "Location"}},
    {{"colName", "Name"}},
};

// Builds the cells of one row, the name first. An item whose class does not fit the page yields
// the name alone, and data() then shows the other cells empty.
QStringList columnTexts(int page, const TBaseTemplateItem *item)
{
    QStringList texts{item->Name};
    switch (page) {
    case tpWebsites:
        if (auto *t = qobject_cast<const TWebsiteTemplateItem *>(item))
            texts << t->Title << t->DescriptionShort;
        break;
    case tpKeywords:
        if (auto *t = qobject_cast<const TKeywordsTemplateItem *>(item)) {
            // All keywords share one cell: the lines "red" and "blue" show as "red, blue".
            QStringList words;
            for (const TKeywordLine &line : t->Keywords())
                words << line.Text;
            texts << words.join(QStringLiteral(", "));
        }
        break;
    case tpCustomers:
        if (auto *t = qobject_cast<const TCustomerTemplateItem *>(item))
            texts << t->FirstName << t->LastName << t->GeneralEmail << t->Company;
        break;
    case tpSubmission:
        if (auto *t = qobject_cast<const TSubmissionTemplateItem *>(item))
            texts << t->UserName << t->WebmasterEmail;
        break;
    case tpAccess:
        if (auto *t = qobject_cast<const TAccessTemplateItem *>(item))
            texts << t->Location();
        break;
    // Reports have the name column only, so there is nothing to add.
    default:
        break;
    }
    return texts;
}

// A store keeps its lock only for the span of one operation.
struct StoreLock
{
    // Takes over a lock that is already held and does not lock by itself, so create it only after
    // LockStore has returned true.
    explicit StoreLock(TBaseTemplatesStorage *s) : store(s) {}
    // Runs on each way out of a command, early returns and exceptions included.
    ~StoreLock() { store->UnLock(); }
    TBaseTemplatesStorage *store;
};

} // namespace

// Looks the global pointer up on each call. An index outside the pages, such as the -1 of an empty
// tab widget, gives null, so callers test the result.
TBaseTemplatesStorage *TemplateStoreOf(int APage)
{
    switch (APage) {
    case tpWebsites:
        return WebsiteTemplates;
    case tpKeywords:
        return KeywordsTemplates;
    case tpCustomers:
        return CustomerTemplates;
    case tpSubmission:
        return SubmissionTemplates;
    case tpAccess:
        return AccessTemplates;
    case tpReports:
        return ReportTemplates;
    default:
        return nullptr;
    }
}

std::unique_ptr<TBaseTemplatesStorage> NewTemplateStore(int APage)
{
    switch (APage) {
    case tpWebsites:
        return std::make_unique<TWebsiteTemplatesStorage>();
    case tpKeywords:
        return std::make_unique<TKeywordsTemplatesStorage>();
    case tpCustomers:
        return std::make_unique<TCustomerTemplatesStorage>();
    case tpSubmission:
        return std::make_unique<TSubmissionTemplatesStorage>();
    case tpAccess:
        return std::make_unique<TAccessTemplatesStorage>();
    // Reports and any index out of range end here, so the result is never null, unlike that of
    // TemplateStoreOf.
    default:
        return std::make_unique<TReportTemplatesStorage>();
    }
}

// ---------------------------------------------------------------- model

TTemplateListModel::TTemplateListModel(int APage, TFormLang *ALang, QObject *parent)
    : QAbstractTableModel(parent), FPage(APage), FLang(ALang)
{
}

// Asked for anew on each use, so the model keeps no pointer to a collection that could be replaced
// behind it.
TBaseTemplates *TTemplateListModel::Templates() const
{
    TBaseTemplatesStorage *store = TemplateStoreOf(FPage);
    return store ? store->Templates() : nullptr;
}

void TTemplateListModel::Reset()
{
    // The store has already changed at this point; the empty pair only makes the views read it
    // again. It also drops the selection without a selectionChanged signal, so a caller that needs
    // a selected row sets it afterwards.
    beginResetModel();
    endResetModel();
}

TBaseTemplateItem *TTemplateListModel::Template(int ARow) const
{
    TBaseTemplates *t = Templates();
    // Rows outside the store give null, be it the -1 of an invalid index or a number left over
    // from before a reload.
    return t && ARow >= 0 && ARow < t->Count() ? t->Items(ARow) : nullptr;
}

int TTemplateListModel::rowCount(const QModelIndex &parent) const
{
    TBaseTemplates *t = Templates();
    // A valid parent is a cell, and cells have no children. Without this test the tree view would
    // find the whole list again below each row.
    return parent.isValid() || !t ? 0 : t->Count();
}

int TTemplateListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(kListsColumns.at(FPage).size());
}

QVariant TTemplateListModel::data(const QModelIndex &index, int role) const
{
    const TBaseTemplateItem *item = Template(index.row());
    if (!item)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const QStringList texts = columnTexts(FPage, item);
        // value() returns an empty text where the item supplied fewer texts than the page has
        // columns.
        return texts.value(index.column());
    }
    // QListView shows column 0 by default, so this one icon serves the list styles and the first
    // details column alike.
    if (role == Qt::DecorationRole && index.column() == 0)
        return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return {};
}

QVariant TTemplateListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= kListsColumns.at(FPage).size())
        return {};
    const Column &c = kListsColumns.at(FPage).at(section);
    // Translated on each call, so after a change of language a model reset is enough to renew the
    // headers.
    return FLang->Tr(QString::fromLatin1(c.key), QString::fromLatin1(c.caption));
}

// ---------------------------------------------------------------- list view

TTemplateListView::TTemplateListView(TTemplateListModel *AModel, QWidget *parent)
    : QStackedWidget(parent), FModel(AModel), FList(new QListView(this)), FDetails(new QTreeView(this))
{
    FList->setModel(AModel);
    FDetails->setModel(AModel);
    // Both views work on one selection model, so a selection survives a change of style and FList
    // can be asked for it even while it is hidden. This must follow the setModel calls, because
    // setModel gives a view a new selection model.
    FDetails->setSelectionModel(FList->selectionModel());
    FDetails->setRootIsDecorated(false);
    FDetails->setUniformRowHeights(true);
    FDetails->setAllColumnsShowFocus(true);
    FDetails->header()->setStretchLastSection(true);
    FDetails->header()->setDefaultSectionSize(200);
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(FList), static_cast<QAbstractItemView *>(FDetails)}) {
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Needed in both views: selectedRows() counts a row only when all its columns are
        // selected, so a list view that picked column 0 alone would report no rows on pages with
        // several columns.
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Makes the views send customContextMenuRequested, which TfrmTemplates connects to its own
        // menu.
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(v, &QAbstractItemView::activated, this, [this](const QModelIndex &i) { emit Activated(i.row()); });
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) { emit Activated(i.row()); });
    }
    // One connection covers both views, as they share this selection model.
    connect(FList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TTemplateListView::SelectionChanged);
    addWidget(FList);
    addWidget(FDetails);
    // FStyle already starts as vsReport, but without this call the stack would show FList, the
    // widget added first.
    SetViewStyle(vsReport);
}

void TTemplateListView::SetViewStyle(int AStyle)
{
    // The value may come from the settings, so it is forced into the range 0 to 3: 7 becomes
    // vsReport and -2 becomes vsIcon. UpdateViewChecks uses the style as an array index and
    // depends on this.
    FStyle = qBound(int(vsIcon), AStyle, int(vsReport));
    switch (FStyle) {
    case vsIcon:
        FList->setViewMode(QListView::IconMode);
        FList->setIconSize(QSize(32, 32));
        FList->setGridSize(QSize(96, 64));
        FList->setWrapping(true);
        break;
    case vsSmallIcon:
        FList->setViewMode(QListView::ListMode);
        FList->setFlow(QListView::LeftToRight);
        FList->setIconSize(QSize(16, 16));
        // An empty size switches the grid off. The grid of the icon style would otherwise stay,
        // since setViewMode leaves properties alone that were set explicitly.
        FList->setGridSize(QSize());
        FList->setWrapping(true);
        break;
    case vsList:
        FList->setViewMode(QListView::ListMode);
        FList->setFlow(QListView::TopToBottom);
        FList->setIconSize(QSize(16, 16));
        FList->setGridSize(QSize());
        FList->setWrapping(true);
        break;
    // The details style needs no settings on FList; switching to the tree view below is enough.
    default:
        break;
    }
    // Icon mode lets the user drag icons about by default; Static prevents that in each style.
    FList->setMovement(QListView::Static);
    FList->setResizeMode(QListView::Adjust);
    setCurrentWidget(FStyle == vsReport ? static_cast<QWidget *>(FDetails) : FList);
}

QAbstractItemView *TTemplateListView::ActiveView() const
{
    // Matters for scrolling, which each view does for itself; selection and current index are the
    // same in both.
    return FStyle == vsReport ? static_cast<QAbstractItemView *>(FDetails) : FList;
}

QList<int> TTemplateListView::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : FList->selectionModel()->selectedRows())
        rows << i.row();
    // The selection model gives no ascending order: rows picked as 5, 1, 3 must come out as 1, 3,
    // 5. DeleteTemplates relies on this when it walks the list backwards.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TTemplateListView::SelectRow(int ARow)
{
    // A row the model does not have gives an invalid index, and the selection then stays as it is.
    const QModelIndex index = FModel->index(ARow, 0);
    if (!index.isValid())
        return;
    // The Rows flag selects all columns, without which SelectedRows would not see the row.
    FList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ActiveView()->scrollTo(index);
}

// ---------------------------------------------------------------- view

TfrmTemplates::TfrmTemplates(QWidget *parent)
    : TZTCustomForm(parent), FPages(new QTabWidget(this)), FWatcher(new TZTShellChangeNotifier(this))
{
    setObjectName(QStringLiteral("frmTemplates"));
    setWindowTitle(QStringLiteral("Projects & Templates: Templates"));
    FLang = new TFormLang(this, QStringLiteral("TfrmTemplates"));
    FPages->setObjectName(QStringLiteral("PageControl"));
    // Tabs and lists are added in the order of the enum, so tab index, index in FLists and page
    // number are the same number. The commands count on it.
    for (int page = 0; page < tpCount; ++page) {
        auto *model = new TTemplateListModel(page, FLang, this);
        // Created without a parent; adding it to the layout below makes the tab its owner.
        auto *list = new TTemplateListView(model);
        list->setObjectName(QString::fromLatin1(kListNames[page]));
        auto *tab = new QWidget;
        tab->setObjectName(QString::fromLatin1(kPageNames[page]));
        auto *lay = new QVBoxLayout(tab);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(list);
        FPages->addTab(tab, QString::fromLatin1(kPageCaptions[page]));
        FLists << list;
        // The row sent with the signal is dropped, because EditTemplate finds the row from the
        // current index and the selection.
        connect(list, &TTemplateListView::Activated, this, [this] { EditTemplate(); });
        connect(list, &TTemplateListView::SelectionChanged, this, [this] {
            UpdateActions();
            UpdateStatus();
        });
        // Either view may be the one on screen, so both are connected. Item views report the
        // position relative to their viewport, which therefore does the mapping to the screen.
        for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(list->ListView()),
                                     static_cast<QAbstractItemView *>(list->DetailsView())})
            connect(v, &QWidget::customContextMenuRequested, this,
                    [this, v](const QPoint &p) { ContextMenu(v->viewport()->mapToGlobal(p)); });
    }
    // Has to come before the toolbar is filled, which looks the actions up in FActions by name and
    // would get null for one not yet there.
    CreateActions();
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbTemplates"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A null entry stands for a separator.
    for (const char *name : std::initializer_list<const char *>{"acNewList", "acEditList", "acDeleteList", nullptr, "acRefresh",
                                                                "acViewRotate", nullptr, "acImport", "acExport"}) {
        if (!name)
            bar->addSeparator();
        else
            bar->addAction(FActions.value(QString::fromLatin1(name)));
    }
    // A click on the button itself steps to the next style, while the arrow beside it opens the
    // menu of styles.
    if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(FActions.value(QStringLiteral("acViewRotate")))))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(FPages);
    FLang->Apply();
    // Column captions are translated only when a view asks for them, so the models are reset to
    // make the views ask again.
    connect(FLang, &TFormLang::LanguageApplied, this, [this] {
        for (TTemplateListView *l : std::as_const(FLists))
            l->Model()->Reset();
    });
    // Connected after the tabs and actions exist: adding the first tab already changes the current
    // index, and UpdateActions would then find FActions empty.
    connect(FPages, &QTabWidget::currentChanged, this, [this] {
        UpdateActions();
        UpdateViewChecks();
        UpdateStatus();
    });

    // The watcher is set on the whole folder and its callback gets no file name, so
    // ReloadChangedStores asks each store whether its file changed.
    FWatcher->SetRoot(AppDataFolder);
    FWatcher->SetNotifyFilters(TZTShellChangeNotifier::nfWriteChange);
    FWatcher->SetOnChange([this] { ReloadChangedStores(); });
    FillLists();
    UpdateActions();
}

TfrmTemplates::~TfrmTemplates()
{
    // Cleared only when it points to this form, so the destruction of one form does not wipe out a
    // pointer to another.
    if (frmTemplates == this)
        frmTemplates = nullptr;
}

// Builds the actions from a table and files them in FActions under their object names, by which
// the toolbar, the context menu and UpdateActions find them. A renamed entry must be renamed in
// those places too, or the lookup gives null.
void TfrmTemplates::CreateActions()
{
    struct Def
    {
        const char *name, *caption;
        QStyle::StandardPixmap icon;
    };
    const Def defs[] = {
        {"acNewList", "New Template", QStyle::SP_FileIcon},
        {"acEditList", "Edit Template", QStyle::SP_FileDialogDetailedView},
        {"acDeleteList", "Delete Template", QStyle::SP_TrashIcon},
        {"acRefresh", "Refresh", QStyle::SP_BrowserReload},
        {"acViewRotate", "View", QStyle::SP_FileDialogListView},
        {"acViewIcon", "Icons", QStyle::SP_CustomBase},
        {"acViewSmallIcons", "Small Icons", QStyle::SP_CustomBase},
        {"acViewList", "List", QStyle::SP_CustomBase},
        {"acViewReport", "Details", QStyle::SP_CustomBase},
        {"acImport", "Import", QStyle::SP_DialogOpenButton},
        {"acExport", "Export", QStyle::SP_DialogSaveButton},
    };
    for (const Def &d : defs) {
        auto *a = new QAction(QString::fromLatin1(d.caption), this);
        a->setObjectName(QString::fromLatin1(d.name));
        // SP_CustomBase serves here as the mark for an action without an icon.
        if (d.icon != QStyle::SP_CustomBase)
            a->setIcon(style()->standardIcon(d.icon));
        FActions.insert(a->objectName(), a);
        // A shortcut tied to a widget works only if the action belongs to one, so each action is
        // added to the form itself.
        addAction(a);
    }
    FActions.value(QStringLiteral("acNewList"))->setShortcut(QKeySequence::New);
    FActions.value(QStringLiteral("acDeleteList"))->setShortcut(QKeySequence::Delete);
    FActions.value(QStringLiteral("acRefresh"))->setShortcut(QKeySequence::Refresh);
    FActions.value(QStringLiteral("acEditList"))->setShortcut(QKeySequence(Qt::Key_F2));
    // Limits the shortcuts to times when the focus is inside this form, so that Delete or F2
    // pressed elsewhere in the program does not act on templates.
    for (QAction *a : std::as_const(FActions))
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    // An action group is exclusive by default: checking one style unchecks the other three, which
    // UpdateViewChecks relies on.
    auto *styles = new QActionGroup(this);
    auto *menu = new QMenu(this);
    // The order must match vsIcon to vsReport, because the loop index is passed on as the style.
    const char *styleNames[] = {"acViewIcon", "acViewSmallIcons", "acViewList", "acViewReport"};
    for (int s = 0; s < 4; ++s) {
        QAction *a = FActions.value(QString::fromLatin1(styleNames[s]));
        a->setCheckable(true);
        styles->addAction(a);
        menu->addAction(a);
        // triggered is sent for the user's choice but not for setChecked, so UpdateViewChecks
        // cannot lead back into SetCurrentViewStyle.
        connect(a, &QAction::triggered, this, [this, s] { SetCurrentViewStyle(s); });
    }
    FActions.value(QStringLiteral("acViewRotate"))->setMenu(menu);

    connect(FActions.value(QStringLiteral("acNewList")), &QAction::triggered, this, &TfrmTemplates::NewTemplate);
    connect(FActions.value(QStringLiteral("acEditList")), &QAction::triggered, this, &TfrmTemplates::EditTemplate);
    connect(FActions.value(QStringLiteral("acDeleteList")), &QAction::triggered, this, &TfrmTemplates::DeleteTemplates);
    connect(FActions.value(QStringLiteral("acRefresh")), &QAction::triggered, this, &TfrmTemplates::RefreshList);
    connect(FActions.value(QStringLiteral("acImport")), &QAction::triggered, this, &TfrmTemplates::ImportTemplates);
    connect(FActions.value(QStringLiteral("acExport")), &QAction::triggered, this, &TfrmTemplates::ExportTemplates);
    // Goes round the four styles; from details (3) the next is (3 + 1) % 4 = 0, icons.
    connect(FActions.value(QStringLiteral("acViewRotate")), &QAction::triggered, this,
            [this] { SetCurrentViewStyle((CurrentList()->ViewStyle() + 1) % 4); });
}

TTemplateListView *TfrmTemplates::CurrentList() const
{
    // A tab widget without a current page reports -1, which is taken as page 0.
    return FLists.value(qMax(0, FPages->currentIndex()));
}

void TfrmTemplates::FillLists()
{
    for (TTemplateListView *l : std::as_const(FLists))
        l->Model()->Reset();
    UpdateActions();
    UpdateStatus();
}

void TfrmTemplates::showEvent(QShowEvent *event)
{
    TZTCustomForm::showEvent(event);
    // Picks up what happened to the stores while the form was hidden.
    FillLists();
    UpdateViewChecks();
}

void TfrmTemplates::UpdateActions()
{
    // New, import and refresh need no selection, so their actions are not touched here.
    const bool selected = !CurrentList()->SelectedRows().isEmpty();
    FActions.value(QStringLiteral("acEditList"))->setEnabled(selected);
    FActions.value(QStringLiteral("acDeleteList"))->setEnabled(selected);
    FActions.value(QStringLiteral("acExport"))->setEnabled(selected);
}

void TfrmTemplates::UpdateViewChecks()
{
    const char *styleNames[] = {"acViewIcon", "acViewSmallIcons", "acViewList", "acViewReport"};
    FActions.value(QString::fromLatin1(styleNames[CurrentList()->ViewStyle()]))->setChecked(true);
}

void TfrmTemplates::SetCurrentViewStyle(int AStyle)
{
    CurrentList()->SetViewStyle(AStyle);
    UpdateViewChecks();
}

void TfrmTemplates::UpdateStatus()
{
    // The status text belongs to the main window, so without one there is nothing to update.
    if (!frmMain)
        return;
    const int selected = int(CurrentList()->SelectedRows().size());
    if (selected > 0) {
        frmMain->SetStatusText(1, vx::formatMessage(FLang->Tr(QStringLiteral("IDS_1"), QStringLiteral("%d templates selected")),
                                                    {QString::number(selected)}));
        return;
    }
    // Without a selection the text gives this page's count and the sum over all pages: with 3, 4,
    // 0, 1, 0 and 2 templates and the first page open, the numbers are 3 and 10.
    int total = 0;
    for (TTemplateListView *l : std::as_const(FLists))
        total += l->Model()->rowCount();
    frmMain->SetStatusText(1, vx::formatMessage(FLang->Tr(QStringLiteral("IDS_2"), QStringLiteral("Templates in this group: %d; Total templates: %d")),
                                                {QString::number(CurrentList()->Model()->rowCount()), QString::number(total)}));
}

void TfrmTemplates::ContextMenu(const QPoint &APos)
{
    QMenu menu(this);
    for (const char *name : std::initializer_list<const char *>{"acNewList", "acEditList", "acDeleteList", nullptr, "acRefresh",
                                                                nullptr, "acImport", "acExport"}) {
        if (!name)
            menu.addSeparator();
        else
            menu.addAction(FActions.value(QString::fromLatin1(name)));
    }
    menu.addSeparator();
    // This is the same menu the toolbar button opens, so the check marks agree. addMenu does not
    // take ownership, so it outlives the local menu. It has no title of its own and gets the
    // action's text at each opening, which keeps it in step with the language.
    menu.addMenu(FActions.value(QStringLiteral("acViewRotate"))->menu())
        ->setText(FActions.value(QStringLiteral("acViewRotate"))->text());
    menu.exec(APos);
}

// ---------------------------------------------------------------- settings

void TfrmTemplates::LoadSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kListsSection);
    // A page without a stored style gets details; SetViewStyle limits whatever number is stored.
    for (int page = 0; page < tpCount; ++page)
        FLists.at(page)->SetViewStyle(
            settings->value(QString::fromLatin1(kListNames[page]), int(TTemplateListView::vsReport)).toInt());
    settings->endGroup();
    UpdateViewChecks();
}

void TfrmTemplates::SaveSettings()
{
    try {
        vx::updateSettings([this](QSettings &settings) {
            settings.beginGroup(kListsSection);
            for (int page = 0; page < tpCount; ++page)
                settings.setValue(QString::fromLatin1(kListNames[page]), FLists.at(page)->ViewStyle());
            settings.endGroup();
        });
    } catch (const vx::Error &) {
        // Layout only: the next start shows the default style.
    }
}

// ---------------------------------------------------------------- commands

bool TfrmTemplates::LockStore(TBaseTemplatesStorage *AStore, bool &AReloaded)
{
    // Set first, so the caller has a defined value even when locking fails.
    AReloaded = false;
    try {
        // True means the store was read again, so row numbers taken before the lock may stand for
        // other templates. After a successful return the caller holds the lock and must hand it to
        // a StoreLock at once.
        AReloaded = AStore->LockForChange();
        return true;
    } catch (const vx::Error &) {
        vx::gui::showInformation(this, FLang->Tr(QStringLiteral("IDS_3"),
                                                 QStringLiteral("These templates are being accessed by an other process. Please try this operation again later.")),
                                 QString::fromLatin1(vx::kProductTitle));
        return false;
    }
}

void TfrmTemplates::ReportFailure(const QString &AError)
{
    vx::gui::showWarning(this, FLang->Tr(QStringLiteral("IDS_4"), QStringLiteral("The templates could not be saved."))
                                   + QLatin1Char('\n') + AError);
}

// Call it with the store locked. Callers reset the model whatever the result, since the change as
// well as the reload after a failure can alter the rows.
bool TfrmTemplates::SaveStore(TBaseTemplatesStorage *AStore, const std::function<void()> &AChange)
{
    try {
        // Runs inside the try, so an error in the change itself, such as an import file that
        // cannot be read, is undone by the same reload as a failed save.
        if (AChange)
            AChange();
        AStore->SaveToFile();
        return true;
    } catch (const vx::Error &e) {
        // What is in memory stays what the file holds.
        AStore->LoadFromFile();
        ReportFailure(e.message());
        return false;
    }
}

void TfrmTemplates::NewTemplate()
{
    const int page = FPages->currentIndex();
    TBaseTemplatesStorage *store = TemplateStoreOf(page);
    bool reloaded = false;
    if (!store || !LockStore(store, reloaded))
        return;
    StoreLock lock(store);
    TTemplateListView *list = FLists.at(page);
    // Another program's templates came in with the lock. Adding does not depend on an earlier row
    // number, so the command goes on, whereas edit and delete stop at this point.
    if (reloaded)
        list->Model()->Reset();
    TBaseTemplates *templates = store->Templates();
    TBaseTemplateItem *item = templates->Add();
    // The leading :: picks the free function; the plain name would mean this method. The new item
    // is already in the store while the dialog runs, so cancelling has to take it out again.
    if (!::NewTemplate(item, this)) {
        templates->Delete(item->Index());
        list->Model()->Reset();
        return;
    }
    // Read before SaveStore, because a failed save reloads the store and the item pointer must not
    // be used after that.
    const int row = item->Index();
    const bool saved = SaveStore(store);
    list->Model()->Reset();
    if (!saved)
        return;
    // Has to follow the reset, which would drop the selection again.
    list->SelectRow(row);
    UpdateStatus();
}

void TfrmTemplates::EditTemplate()
{
    const int page = FPages->currentIndex();
    TTemplateListView *list = FLists.at(page);
    const QList<int> rows = list->SelectedRows();
    const QModelIndex current = list->ActiveView()->currentIndex();
    // The current row is edited if it is selected, otherwise the first selected one. With rows 2
    // and 5 selected, a current row 5 opens 5, while a current row 8 opens 2; without a selection
    // the result is -1.
    const int row = current.isValid() && rows.contains(current.row()) ? current.row() : rows.value(0, -1);
    TBaseTemplatesStorage *store = TemplateStoreOf(page);
    if (row < 0 || !store || !list->Model()->Template(row))
        return;
    bool reloaded = false;
    if (!LockStore(store, reloaded))
        return;
    StoreLock lock(store);
    if (reloaded) {
        // The row may stand for another template now: let the user look again.
        list->Model()->Reset();
        vx::gui::showInformation(this, FLang->Tr(QStringLiteral("IDS_5"),
                                                 QStringLiteral("Another program changed these templates; the list shows them as they are now. Please try again.")));
        return;
    }
    // Fetched only now, with the lock held and the store not reloaded, so the row still means the
    // template the user chose.
    TBaseTemplateItem *item = list->Model()->Template(row);
    // The watcher may fire while the template is being edited; ReloadChangedStores passes over a
    // locked store, so it does not replace the item during that time.
    if (!::EditTemplate(item, this))
        return;
    const bool saved = SaveStore(store);
    list->Model()->Reset();
    if (saved)
        list->SelectRow(row);
}

void TfrmTemplates::DeleteTemplates()
{
    const int page = FPages->currentIndex();
    TTemplateListView *list = FLists.at(page);
    const QList<int> rows = list->SelectedRows();
    TBaseTemplatesStorage *store = TemplateStoreOf(page);
    if (rows.isEmpty() || !store)
        return;
    // Asked before locking, so other programs are not kept out while the question is open.
    if (vx::gui::askUser(this, QString(), FLang->Tr(QStringLiteral("IDS_0"), QStringLiteral("Are you sure you want to delete the selected items?")))
        != QMessageBox::Yes)
        return;
    bool reloaded = false;
    if (!LockStore(store, reloaded))
        return;
    StoreLock lock(store);
    // The rows were gathered before the lock, so after a reload they could point to other
    // templates and nothing is deleted.
    if (reloaded) {
        list->Model()->Reset();
        vx::gui::showInformation(this, FLang->Tr(QStringLiteral("IDS_5"),
                                                 QStringLiteral("Another program changed these templates; the list shows them as they are now. Please try again.")));
        return;
    }
    // Goes from the highest row down, as each deletion moves the later rows up: with 1 and 3
    // selected, deleting 1 first would turn the old row 3 into row 2.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        store->Templates()->Delete(*it);
    // The result is not needed, since the reset shows the right rows either way: the remaining
    // ones, or those read back from the file after a failure.
    SaveStore(store);
    list->Model()->Reset();
    // The model reset sends no selectionChanged, so buttons and status text are updated by hand.
    UpdateActions();
    UpdateStatus();
}

void TfrmTemplates::RefreshList()
{
    const int page = FPages->currentIndex();
    if (TBaseTemplatesStorage *store = TemplateStoreOf(page)) {
        // A reload would throw away a change in progress, so a locked store is only shown again
        // from memory.
        if (!store->IsLocked())
            store->LoadFromFile();
        FLists.at(page)->Model()->Reset();
    }
    UpdateActions();
    UpdateStatus();
}

void TfrmTemplates::ImportTemplates()
{
    const int page = FPages->currentIndex();
    TBaseTemplatesStorage *store = TemplateStoreOf(page);
    if (!store)
        return;
    const QString filter = FLang->Tr(QStringLiteral("IDS_Filter"), QStringLiteral("Template Files (*.template)|*.template|All Files (*.*)|*.*"));
    // The file is chosen before the lock is taken, so the store is not held while the user
    // browses.
    const QStringList files = vx::gui::pickOpenFiles(this, FLang->Tr(QStringLiteral("IDS_ImportCaption"), QStringLiteral("Import templates")),
                                                     QString(), filter, false);
    if (files.isEmpty())
        return;
    bool reloaded = false;
    if (!LockStore(store, reloaded))
        return;
    StoreLock lock(store);
    SaveStore(store, [&] {
        // The file is read into a separate store of the same kind, and copies of its items are
        // added to the existing ones. Nothing is replaced: importing a file of three templates
        // twice adds six rows.
        std::unique_ptr<TBaseTemplatesStorage> source = NewTemplateStore(page);
        source->LoadFromFile(files.first());
        for (int i = 0; i < source->Templates()->Count(); ++i)
            store->Templates()->Add()->Assign(source->Templates()->Items(i));
    });
    FLists.at(page)->Model()->Reset();
    UpdateStatus();
}

void TfrmTemplates::ExportTemplates()
{
    const int page = FPages->currentIndex();
    TTemplateListView *list = FLists.at(page);
    const QList<int> rows = list->SelectedRows();
    if (rows.isEmpty())
        return;
    const QString filter = FLang->Tr(QStringLiteral("IDS_Filter"), QStringLiteral("Template Files (*.template)|*.template|All Files (*.*)|*.*"));
    QString file = vx::gui::pickSaveFile(this, FLang->Tr(QStringLiteral("IDS_ExportCaption"), QStringLiteral("Export templates")),
                                         QString(), filter);
    if (file.isEmpty())
        return;
    // "sites" becomes "sites.template", while "sites.bak" keeps its own ending.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".template");
    try {
        // The copies go into a store of their own that is saved under the chosen path, so the
        // program's store is not changed and needs no lock.
        std::unique_ptr<TBaseTemplatesStorage> target = NewTemplateStore(page);
        // Template gives null for a row that no longer exists, and such a row is left out.
        for (int row : rows)
            if (TBaseTemplateItem *item = list->Model()->Template(row))
                target->Templates()->Add()->Assign(item);
        target->SaveToFile(file);
    } catch (const vx::Error &e) {
        vx::gui::showWarning(this, e.message());
    }
}

void TfrmTemplates::ReloadChangedStores()
{
    for (int page : {int(tpWebsites), int(tpKeywords), int(tpSubmission), int(tpCustomers), int(tpAccess), int(tpReports)}) {
        // A file that does not exist is passed over too, so the templates in memory stay. The last
        // test limits the reload, and with it the loss of the selection, to pages whose file
        // really changed.
        TBaseTemplatesStorage *store = TemplateStoreOf(page);
        // A store locked here is being changed by a window of this program.
        if (!store || store->IsLocked() || !QFileInfo::exists(store->FileName) || !store->FileChangedSinceRead())
            continue;
        store->LoadFromFile();
        FLists.at(page)->Model()->Reset();
    }
    UpdateActions();
    UpdateStatus();
}

/*
 * Runs the project browser window: a folder tree, a list of the projects in the chosen folder and
 * a summary of the open project. The scan in FLocalStorage feeds both views: BuildTree fills the
 * tree, its current node leads to ListFolder, and that hands item pointers to the list model.
 * Commands change files on disk and then rebuild through Refresh. Before a move, rename or delete,
 * projectFileRefusal or HoldsOpenProject tells whether a project is in use. FUpdatingTree mutes
 * tree signals during a rebuild, while FSelectedFolder and FSelectedFile carry the selection
 * across it.
 */
#include "shell/ztProjects.h"

#include "core/AppInfo.h"
#include "core/ztClasses.h"
#include "core/ztCronJobs.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztLocalStorage.h"
#include "core/ztMainFormIntf.h"
#include "core/ztProjectFiles.h"
#include "core/ztProjectLock.h"
#include "core/ztProjectSummary.h"
#include "core/ztUtilsExt.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/Settings.h"
#include "core/ShellPrompts.h"
#include "shell/ztCheckList.h"
#include "shell/ztFileProperties.h"
#include "shell/ztReportScheme.h"
#include "shell/ztUnattended.h"
#include "web/ztFetchURL.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Points at the browser created last; the destructor clears it only when it still points at the
// window being destroyed.
TfrmProjects *frmProjects = nullptr;
// While this is empty, EditProperties shows plain file properties instead. A true result makes
// EditProperties save the file or, for the open project, refresh its row and the summary.
std::function<bool(TZTProject *, const QString &)> TfrmProjects::ShowProjectPropertiesHook;

namespace {

const QString kProjectsSection = QStringLiteral("Projects");
// Lower limit in pixels for the bottom pane. The widget, the saved height and the first splitter
// sizes all use it, so they agree with each other.
constexpr int kMinBottomHeight = 30;

// One spelling for each path, so that comparisons and prefix tests work on plain strings: "/p//a/"
// becomes "/p/a". A lone "/" is kept, because chopping it would leave nothing.
QString cleanPath(const QString &path)
{
    QString p = QDir::cleanPath(path);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

// Ignores case as well as spelling, so "/p/Site/" and "/p/site" count as the same path.
bool samePath(const QString &a, const QString &b)
{
    return cleanPath(a).compare(cleanPath(b), Qt::CaseInsensitive) == 0;
}

// The icon is built on the first call and then shared by every row and node. It must not become a
// global, since icons need the application object to exist first.
QIcon folderIcon()
{
    static const QIcon icon = QIcon::fromTheme(FolderIconName, QFileIconProvider().icon(QFileIconProvider::Folder));
    return icon;
}

QIcon projectIcon()
{
    static const QIcon icon = QIcon::fromTheme(ProjectIconName, QFileIconProvider().icon(QFileIconProvider::File));
    return icon;
}

// The reverse of mimeOf: one UTF-8 path per line. Foreign or missing data gives an empty list,
// which CanDropInto turns down.
QStringList pathsOf(const QMimeData *data)
{
    if (!data || !data->hasFormat(QLatin1String(kProjectItemsMimeType)))
        return {};
    return QString::fromUtf8(data->data(QLatin1String(kProjectItemsMimeType))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The caller owns the result. With no paths it is null, and a view that gets null from mimeData
// starts no drag.
QMimeData *mimeOf(const QStringList &paths)
{
    if (paths.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(QLatin1String(kProjectItemsMimeType), paths.join(QLatin1Char('\n')).toUtf8());
    return data;
}

// Reduced to -1, 0 or 1, because Resort multiplies the result by the sort direction.
int compareText(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// A page of the summary: static (no scripts), its links handed to the window.
class SummaryPage : public QWebEnginePage
{
public:
    // The page keeps onLink for its whole life and passes it on to the pages that createWindow
    // makes, so links from both end in the same callback.
    SummaryPage(QWebEngineProfile *profile, std::function<void(const QUrl &)> onLink, QObject *parent)
        : QWebEnginePage(profile, parent), m_onLink(std::move(onLink))
    {
    }

protected:
    // A clicked link goes to the callback and is refused here, so the summary never navigates
    // away. Loads in sub-frames are refused without a callback; only the main frame's own loads
    // pass.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeLinkClicked || !isMainFrame) {
            if (type == NavigationTypeLinkClicked)
                m_onLink(url);
            return false;
        }
        return true; // the pages the window loads itself
    }
    // A link that opens a new window: the window gets the address instead.
    QWebEnginePage *createWindow(WebWindowType) override
    {
        // The engine wants a page to load the new window's address into. This one shows nothing:
        // it inherits the link handling above and deletes itself once its address changes, or
        // after five seconds if that does not happen. With the catcher as the timer's context, an
        // earlier deletion cancels the timer.
        auto *catcher = new SummaryPage(profile(), m_onLink, this);
        connect(catcher, &QWebEnginePage::urlChanged, catcher, &QObject::deleteLater);
        QTimer::singleShot(5000, catcher, &QObject::deleteLater);
        return catcher;
    }

private:
    std::function<void(const QUrl &)> m_onLink;
};

} // namespace

// ---------------------------------------------------------------- list model

TProjectListModel::TProjectListModel(TfrmProjects *form) : QAbstractTableModel(form), m_form(form) {}

// Takes the pointers only; the items stay with the local storage. The reset drops the view's
// selection and current row, which is why ListFolder selects again afterwards.
void TProjectListModel::SetItems(const QList<TZTLocalItem *> &items)
{
    beginResetModel();
    m_items = items;
    endResetModel();
}

// Gives -1 when the name is not listed. RowChanged ignores that value, so the two calls can be
// nested without a test.
int TProjectListModel::RowOf(const QString &name) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (samePath(m_items.at(i)->Name, name))
            return i;
    return -1;
}

void TProjectListModel::RowChanged(int row)
{
    if (row >= 0 && row < m_items.size())
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// A second click on the same column turns the order round; a click on another column starts
// ascending again. The header arrow is set by the caller from SortColumn and SortDirection.
void TProjectListModel::ClickColumn(int column)
{
    if (column == m_sortColumn)
        m_direction = -m_direction;
    else {
        m_sortColumn = column;
        m_direction = 1;
    }
    Resort();
}

// Sorts the items in place by the current column and direction. ListFolder calls it after each new
// listing, so the chosen order outlives a refresh.
void TProjectListModel::Resort()
{
    // Texts that are read lazily must be there before they decide the order.
    if (m_sortColumn == colURL || m_sortColumn == colTitle || m_sortColumn == colModified
        || m_sortColumn == colSize)
        for (TZTLocalItem *item : std::as_const(m_items))
            m_form->FillItemForPaint(item);
    // A layout change instead of a reset lets the selection and the current row follow their
    // items. Each persistent index is remembered by its item pointer and looked up again after the
    // sort: an item that goes from row 2 to row 0 has its index moved to row 0, in the same
    // column.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<TZTLocalItem *> beforeItems;
    for (const QModelIndex &i : before)
        beforeItems << Item(i.row());
    const int column = m_sortColumn;
    const int direction = m_direction;
    // The sort must be stable: equal rows keep the order they had. Clicking Name and then Type
    // lists the folders first and then the projects, both groups still by name. Direction -1 flips
    // the sign of the whole result, the folder rule included, so a descending sort puts the
    // folders last.
    std::stable_sort(m_items.begin(), m_items.end(), [column, direction](TZTLocalItem *a, TZTLocalItem *b) {
        int result;
        if (a->IsFolder != b->IsFolder) {
            result = a->IsFolder ? -1 : 1; // folders first
        } else {
            switch (column) {
            case colURL: result = compareText(a->URL, b->URL); break;
            case colTitle: result = compareText(a->Title, b->Title); break;
            // Turned round compared with the other columns: the later date counts as smaller, so
            // the first click on Modified shows the newest entries on top.
            case colModified: result = a->LastModified > b->LastModified ? -1 : a->LastModified < b->LastModified ? 1 : 0; break;
            // Folders and projects were already told apart above, so two rows that get here are of
            // the same type and tie.
            case colType: result = 0; break;
            case colSize: result = a->Size < b->Size ? -1 : a->Size > b->Size ? 1 : 0; break;
            case colLocked: result = compareText(a->LockedBy, b->LockedBy); break;
            default: result = compareText(a->Name, b->Name); break;
            }
        }
        return result * direction < 0;
    });
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after << index(m_items.indexOf(beforeItems.at(i)), before.at(i).column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TProjectListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int TProjectListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Serves one cell. An index without an item gives an empty value for each role, so the cases below
// can use the item without testing it.
QVariant TProjectListModel::data(const QModelIndex &index, int role) const
{
    TZTLocalItem *item = Item(index.row());
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Title and address are read from the project file when a row is first shown, not while
        // the folder is listed. This keeps large folders quick to open. After that the item's GUID
        // is set and the call returns at once.
        m_form->FillItemForPaint(item);
        switch (index.column()) {
        case colName: return m_form->Caption(item);
        case colURL: return item->URL;
        case colTitle: return item->Title;
        case colModified:
            // FillItem stores -1 for a date it cannot read, and that shows as an empty cell.
            return item->LastModified > 0 ? vx::toQDateTime(item->LastModified).toString(DateTimeFormat) : QString();
        case colType: return item->IsFolder ? FolderTypeName : ProjectTypeName;
        case colSize: return item->IsFolder ? QString() : FormatFileSize(QString(), item->Size);
        case colLocked: return item->LockedBy;
        }
        return {};
    case Qt::DecorationRole:
        if (index.column() == colName)
            return item->IsFolder ? folderIcon() : projectIcon();
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == colSize)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::FontRole:
        // The open project is drawn in bold. The test runs at each paint, so the mark follows
        // CurrentProjectFileName without any state in the model.
        if (!item->IsFolder && m_form->IsCurrentProject(item->Name)) {
            QFont bold = QApplication::font();
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        return QDir::toNativeSeparators(item->Name);
    default:
        return {};
    }
}

// Ends an edit in the name column. No dataChanged is sent, because a successful RenameItem queues
// a Refresh that lists the folder again.
bool TProjectListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TZTLocalItem *item = Item(index.row());
    if (!item || role != Qt::EditRole || index.column() != colName)
        return false;
    return m_form->RenameItem(item, value.toString());
}

QVariant TProjectListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole && section == colSize)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // Both arrays run parallel to the column numbers: a new column needs an entry in each at the
    // same position, and a width in CreateWidgets.
    static const char *const keys[] = {"colName", "colURL", "colTitle", "colModified", "colType", "colSize", "colLocked"};
    static const char *const english[] = {"Name", "URL", "Title", "Modified", "Type", "Size", "Locked"};
    if (section < 0 || section >= ColumnCount)
        return {};
    return m_form->Tr(QLatin1String(keys[section]), QLatin1String(english[section]));
}

// The area below the rows has no item but still takes drops, which then go into the open folder. A
// project row takes none, since only folders get the drop flag.
Qt::ItemFlags TProjectListModel::flags(const QModelIndex &index) const
{
    TZTLocalItem *item = Item(index.row());
    if (!item)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
    if (index.column() == colName)
        f |= Qt::ItemIsEditable;
    if (item->IsFolder)
        f |= Qt::ItemIsDropEnabled;
    return f;
}

QStringList TProjectListModel::mimeTypes() const
{
    return {QLatin1String(kProjectItemsMimeType)};
}

// A view passes one index per selected cell, so a fully selected row arrives once for each column.
// The contains test reduces that to one path per item.
QMimeData *TProjectListModel::mimeData(const QModelIndexList &indexes) const
{
    QStringList paths;
    for (const QModelIndex &i : indexes)
        if (TZTLocalItem *item = Item(i.row()); item && !paths.contains(item->Name))
            paths << item->Name;
    return mimeOf(paths);
}

bool TProjectListModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                                        const QModelIndex &parent) const
{
    // A drop outside the rows means the open folder, a drop on a folder row means that folder. A
    // project row leaves the name empty, and the drop is refused.
    TZTLocalItem *target = Item(parent.row());
    const QString folder = target ? (target->IsFolder ? target->Name : QString()) : m_form->FOpenDir;
    return !folder.isEmpty() && m_form->CanDropInto(pathsOf(data), folder);
}

bool TProjectListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                     const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    TZTLocalItem *target = Item(parent.row());
    const QString folder = target ? target->Name : m_form->FOpenDir;
    const QStringList paths = pathsOf(data);
    // The move waits until the drop event is over, because it rebuilds the list that the view is
    // still working with. Paths and folder are captured by value, as the mime data may be gone by
    // then.
    m_form->Later([form = m_form, paths, folder] { form->MoveInto(paths, folder, false); });
    return false; // the items move on disk; the list is rebuilt, nothing is removed here
}

// ---------------------------------------------------------------- folder model

TProjectFolderModel::TProjectFolderModel(TfrmProjects *form) : QStandardItemModel(form), m_form(form) {}

// Searches the whole tree for the path stored on each node and stops at the first hit, ignoring
// case. Without a hit the result is an invalid index, which callers have to test.
QModelIndex TProjectFolderModel::IndexOfPath(const QString &path) const
{
    const QModelIndexList found =
        match(index(0, 0), FolderPathRole, cleanPath(path), 1, Qt::MatchFixedString | Qt::MatchRecursive);
    return found.value(0);
}

QStringList TProjectFolderModel::mimeTypes() const
{
    return {QLatin1String(kProjectItemsMimeType)};
}

// The paths come from the nodes' stored role, not from their texts, so they are complete paths
// that MoveInto can use.
QMimeData *TProjectFolderModel::mimeData(const QModelIndexList &indexes) const
{
    QStringList paths;
    for (const QModelIndex &i : indexes)
        if (i.parent().isValid()) // never the root
            paths << PathOf(i);
    return mimeOf(paths);
}

// Unlike the list, the tree has no default target: a drop beside the nodes is refused.
bool TProjectFolderModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                                          const QModelIndex &parent) const
{
    return parent.isValid() && m_form->CanDropInto(pathsOf(data), PathOf(parent));
}

// Works like the list's drop, deferred for the same reason. The true passed to MoveInto makes the
// target folder the selected one after the rebuild.
bool TProjectFolderModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                       const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const QStringList paths = pathsOf(data);
    const QString folder = PathOf(parent);
    m_form->Later([form = m_form, paths, folder] { form->MoveInto(paths, folder, true); });
    // With false the view does not take the dragged node out by itself; the tree is built again
    // from disk after the move.
    return false;
}

// ---------------------------------------------------------------- window

TfrmProjects::TfrmProjects(QWidget *parent)
    : TZTCustomForm(parent),
      FLang(new TFormLang(this, QStringLiteral("TfrmProjects"))),
      FLocalStorage(new TZTLocalStorage(this)),
      FListModel(new TProjectListModel(this)),
      FFolderModel(new TProjectFolderModel(this))
{
    frmProjects = this;
    setObjectName(QStringLiteral("frmProjects"));
    setWindowTitle(QStringLiteral("Projects & Templates: Project Files"));
    // The actions must exist first: CreateWidgets looks them up by name and uses the pointers
    // without testing them.
    CreateActions();
    CreateWidgets();
    FLang->Apply();
    // Column headings and summary texts are fetched through Tr at the time they are shown, so both
    // have to be asked for again when the language changes.
    connect(FLang, &TFormLang::LanguageApplied, this, [this] {
        FListModel->headerDataChanged(Qt::Horizontal, 0, TProjectListModel::ColumnCount - 1);
        RefreshSummary();
    });

    // 1. The check list, owned by the browser, on its tab.
    FCheckList = TZTCustomForm::CreateView<TfrmSEOCheckList>(tsSEOCheckList);
    tsSEOCheckList->layout()->addWidget(FCheckList);
    FCheckList->show();

    // 3. An unattended run hands over to its driver and opens nothing here.
    if (ScheduledMode) {
        StartScheduledRun(frmMain ? frmMain->Window() : nullptr);
        return;
    }
    if (!frmMain)
        return;
    // 4. A project named on the command line, else 5. the last one.
    const QString argument = QCoreApplication::arguments().value(1);
    if (!argument.isEmpty() && QFileInfo(argument).isFile() && frmMain->CanOpenProject(argument)) {
        frmMain->OpenProject(argument);
        return;
    }
    if (g_OpenLastProject && !g_LastProject.isEmpty() && QFileInfo(g_LastProject).isFile()
        && frmMain->CanOpenProject(g_LastProject))
        frmMain->OpenProject(g_LastProject);
}

// The check list came from CreateView and goes back through FreeView here, before the base class
// deletes the remaining child widgets. The pointer is then cleared.
TfrmProjects::~TfrmProjects()
{
    if (frmProjects == this)
        frmProjects = nullptr;
    TZTCustomForm::FreeView(FCheckList);
    FCheckList = nullptr;
}

QString TfrmProjects::Tr(const QString &key, const QString &english) const
{
    return FLang->Tr(key, english);
}

QAction *TfrmProjects::Action(const QString &name) const
{
    return FActions.value(name);
}

// Runs fn from the event loop once the current event is done. The window is the timer's context,
// so a call still waiting when the window is destroyed is dropped.
void TfrmProjects::Later(std::function<void()> fn)
{
    QTimer::singleShot(0, this, std::move(fn));
}

// Creates each command once. The toolbar, the context menus and the empty-list button share these
// objects, so enabling or disabling one in UpdateActions shows everywhere.
void TfrmProjects::CreateActions()
{
    // The object name is also the key in FActions. The lookups elsewhere use the same strings and
    // do not test for null, so a name has to be changed in all places together.
    const auto add = [this](const char *name, const char *text, auto slot, QKeySequence key = {}) {
        auto *action = new QAction(QString::fromLatin1(text), this);
        action->setObjectName(QString::fromLatin1(name));
        // The shortcut works only while this window or one of its children has the focus, so
        // Delete or F2 pressed elsewhere in the program does not reach the browser.
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        FActions.insert(action->objectName(), action);
        return action;
    };
    add("acOpenProject", "Open", [this] { OpenSelectedProject(); });
    // CanCloseProject is asked before the new project is begun; a no leaves the open project
    // alone.
    add("acCreateNew", "Add", [] {
        if (frmMain && frmMain->CanCloseProject())
            frmMain->NewProject();
    });
    add("acNewFolder", "New Folder", [this] { NewFolder(); });
    add("acDuplicateProject", "Duplicate", [this] { DuplicateProject(); });
    add("acEditProject", "Properties", [this] { EditProperties(); });
    add("acDeleteProject", "Delete", [this] { DeleteSelected(); }, QKeySequence::Delete);
    add("acRenameProject", "Rename", [this] { RenameSelected(); }, QKeySequence(Qt::Key_F2));
    add("acUpdateScreenShot", "Update Screenshot", [this] { UpdateScreenShot(); });
    add("acClearCache", "Clear Cache", [this] { ClearCache(); });
    add("acRefresh", "Refresh", [this] { Refresh(); }, QKeySequence::Refresh);
    QAction *summary = add("acViewSummary", "Summary", [this](bool on) {
        FViewSummary = on;
        ApplyBottomPane();
        RefreshSummary();
    });
    summary->setCheckable(true);
    // setChecked does not emit triggered, so the slot above does not run here. It would use
    // pcBottom, which CreateWidgets has yet to make.
    summary->setChecked(true);
    // The check-list pane stays hidden; its toggle is kept for the settings.
    QAction *checkList = add("acViewSEOCheckList", "SEO Check-List", [this](bool) { ApplyBottomPane(); });
    checkList->setCheckable(true);
    checkList->setVisible(false);
}

// Builds the views, joins them in two nested splitters and connects their signals. The hint, the
// bottom pane and the action states come last, because they read widgets and models made before
// them.
void TfrmProjects::CreateWidgets()
{
    tbProjects = new QToolBar(this);
    tbProjects->setObjectName(QStringLiteral("tbProjects"));
    tbProjects->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const struct { const char *action; const char *icon; } buttons[] = {
        {"acOpenProject", "document-open"},     {"acCreateNew", "document-new"},
        {"acNewFolder", "folder-new"},          {"acDuplicateProject", "edit-copy"},
        {"acEditProject", "document-properties"}, {"acDeleteProject", "edit-delete"},
        {"acRenameProject", "edit-rename"},     {"acUpdateScreenShot", "camera-photo"},
        {"acClearCache", "edit-clear"},         {"acRefresh", "view-refresh"},
        {"acViewSummary", "view-list-details"},
    };
    for (const auto &b : buttons) {
        QAction *a = FActions.value(QLatin1String(b.action));
        a->setIcon(QIcon::fromTheme(QLatin1String(b.icon)));
        tbProjects->addAction(a);
        // Separators follow these two buttons, which splits the toolbar into three groups.
        if (qstrcmp(b.action, "acCreateNew") == 0 || qstrcmp(b.action, "acClearCache") == 0)
            tbProjects->addSeparator();
    }

    tvProjects = new QTreeView(this);
    tvProjects->setObjectName(QStringLiteral("tvProjects"));
    tvProjects->setModel(FFolderModel);
    tvProjects->setHeaderHidden(true);
    // The tree offers no editing of its own. Edits start where the code calls edit(), in NewFolder
    // and RenameSelected, and the changed text comes back through itemChanged.
    tvProjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvProjects->setDragDropMode(QAbstractItemView::DragDrop);
    tvProjects->setDefaultDropAction(Qt::MoveAction);
    tvProjects->setDropIndicatorShown(true);
    tvProjects->setContextMenuPolicy(Qt::ActionsContextMenu);
    // With ActionsContextMenu the actions added to the view are its context menu, in this order.
    for (const char *name : {"acNewFolder", "acEditProject", "acDeleteProject", "acRenameProject", "acRefresh"})
        tvProjects->addAction(FActions.value(QLatin1String(name)));

    lvProjects = new QTreeView(this);
    lvProjects->setObjectName(QStringLiteral("lvProjects"));
    lvProjects->setModel(FListModel);
    lvProjects->setRootIsDecorated(false);
    lvProjects->setItemsExpandable(false);
    lvProjects->setUniformRowHeights(true);
    lvProjects->setAllColumnsShowFocus(true);
    lvProjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvProjects->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing starts through RenameSelected, which first turns down a project that is in use. A
    // double click remains free to open the item.
    lvProjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvProjects->setDragDropMode(QAbstractItemView::DragDrop);
    lvProjects->setDefaultDropAction(Qt::MoveAction);
    lvProjects->setDropIndicatorShown(true);
    lvProjects->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char *name : {"acOpenProject", "acCreateNew", "acNewFolder", "acDuplicateProject", "acEditProject",
                             "acDeleteProject", "acRenameProject", "acUpdateScreenShot", "acClearCache", "acRefresh"})
        lvProjects->addAction(FActions.value(QLatin1String(name)));
    QHeaderView *header = lvProjects->header();
    // The view's built-in sorting stays off. The model sorts itself in ClickColumn, so the arrow
    // has to be set by hand, here for the start and in the sectionClicked handler after that.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(TProjectListModel::colName, Qt::AscendingOrder);
    // One width per column, in column order; the loop below reads ColumnCount entries.
    const int widths[] = {150, 200, 300, 120, 120, 100, 120};
    for (int i = 0; i < TProjectListModel::ColumnCount; ++i)
        header->resizeSection(i, widths[i]);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        FListModel->ClickColumn(column);
        lvProjects->header()->setSortIndicator(FListModel->SortColumn(), FListModel->SortDirection() > 0
                                                                             ? Qt::AscendingOrder : Qt::DescendingOrder);
    });

    // The tab order matters: ApplyBottomPane and RefreshSummary address the summary as tab 0 and
    // the check list as tab 1.
    pcBottom = new QTabWidget(this);
    pcBottom->setObjectName(QStringLiteral("pcBottom"));
    pcBottom->setMinimumHeight(kMinBottomHeight);
    tsSummary = new QWidget(pcBottom);
    tsSummary->setObjectName(QStringLiteral("tsSummary"));
    tsSummary->setLayout(new QVBoxLayout);
    tsSummary->layout()->setContentsMargins(0, 0, 0, 0);
    tsSEOCheckList = new QWidget(pcBottom);
    tsSEOCheckList->setObjectName(QStringLiteral("tsSEOCheckList"));
    tsSEOCheckList->setLayout(new QVBoxLayout);
    tsSEOCheckList->layout()->setContentsMargins(0, 0, 0, 0);
    pcBottom->addTab(tsSummary, QStringLiteral("Summary"));
    pcBottom->addTab(tsSEOCheckList, QStringLiteral("SEO Check-List"));

    splRight = new QSplitter(Qt::Vertical, this);
    splRight->setObjectName(QStringLiteral("splRight"));
    splRight->addWidget(lvProjects);
    splRight->addWidget(pcBottom);
    splRight->setStretchFactor(0, 1);
    splRight->setStretchFactor(1, 1);
    // Dragging a handle cannot shrink the list or the bottom pane to nothing; hiding the pane is
    // left to the Summary action.
    splRight->setChildrenCollapsible(false);
    splMain = new QSplitter(Qt::Horizontal, this);
    splMain->setObjectName(QStringLiteral("splMain"));
    splMain->addWidget(tvProjects);
    splMain->addWidget(splRight);
    splMain->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbProjects);
    layout->addWidget(splMain, 1);

    // The selection model exists since setModel. Setting a model again would give the view a new
    // one, and this connection would no longer fire.
    connect(tvProjects->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // During a rebuild the current node moves for reasons of its own; BuildTree lists
                // the folder itself at the end.
                if (FUpdatingTree || !current.isValid())
                    return;
                FSelectedFolder = FFolderModel->PathOf(current);
                ListFolder(FSelectedFolder);
            });
    // This signal comes for any change to a node, also for those made in code. Outside a rebuild
    // it is taken as an edited folder name, so code that changes a node must set FUpdatingTree
    // first.
    connect(FFolderModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem *node) {
        if (!FUpdatingTree)
            RenameFolderNode(node);
    });
    connect(lvProjects->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        UpdateActions();
        UpdateStatusText();
    });
    // A folder is entered by making its tree node current, which lists it and keeps tree and list
    // in step. A project is opened.
    connect(lvProjects, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        TZTLocalItem *item = FListModel->Item(index.row());
        if (!item)
            return;
        if (item->IsFolder) {
            const QModelIndex node = FFolderModel->IndexOfPath(item->Name);
            if (node.isValid())
                tvProjects->setCurrentIndex(node);
        } else {
            OpenSelectedProject();
        }
    });
    // The filter notes which of the two views had the focus last; Delete, Rename and Properties
    // choose their target by it.
    tvProjects->installEventFilter(this);
    lvProjects->installEventFilter(this);
    BuildEmptyListHint();
    ApplyBottomPane();
    UpdateActions();
}

// Shows a short text and a button inside the list's viewport while the list has no rows.
void TfrmProjects::BuildEmptyListHint()
{
    pnlEmptyList = new QWidget(lvProjects->viewport());
    pnlEmptyList->setObjectName(QStringLiteral("pnlEmptyList"));
    auto *label = new QLabel(Tr(QStringLiteral("IDS_EmptyList"),
                                QStringLiteral("There is no project in this folder yet. Start with the address of a web "
                                               "site: the program fills in its title, keywords and language for you.")),
                             pnlEmptyList);
    label->setObjectName(QStringLiteral("lblEmptyList"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    auto *create = new QPushButton(Tr(QStringLiteral("IDS_EmptyListCreate"), QStringLiteral("&Create a Project...")),
                                   pnlEmptyList);
    create->setObjectName(QStringLiteral("btnEmptyListCreate"));
    // The button goes through the action, so it asks CanCloseProject just as the toolbar does.
    connect(create, &QPushButton::clicked, FActions.value(QStringLiteral("acCreateNew")), &QAction::trigger);
    auto *box = new QVBoxLayout(pnlEmptyList);
    box->addStretch(1);
    box->addWidget(label);
    box->addWidget(create, 0, Qt::AlignHCenter);
    box->addStretch(1);
    // The viewport has no layout of its own: the hint follows its size.
    auto *viewportLayout = new QVBoxLayout(lvProjects->viewport());
    viewportLayout->setContentsMargins(24, 8, 24, 8);
    viewportLayout->addWidget(pnlEmptyList);
    // SetItems resets the model and Resort then reports a new layout, so these first two signals
    // cover each listing. The row signals cover models that insert or remove rows one by one.
    connect(FListModel, &QAbstractItemModel::modelReset, this, &TfrmProjects::UpdateEmptyListHint);
    connect(FListModel, &QAbstractItemModel::layoutChanged, this, &TfrmProjects::UpdateEmptyListHint);
    connect(FListModel, &QAbstractItemModel::rowsInserted, this, &TfrmProjects::UpdateEmptyListHint);
    connect(FListModel, &QAbstractItemModel::rowsRemoved, this, &TfrmProjects::UpdateEmptyListHint);
    UpdateEmptyListHint();
}

void TfrmProjects::UpdateEmptyListHint()
{
    pnlEmptyList->setVisible(FListModel->rowCount() == 0);
}

// Only watches the focus and passes the event on. FTreeFocused changes when one of the two views
// gains the focus and stays put when neither has it, so a click on a toolbar button or an open
// dialog does not switch the target.
bool TfrmProjects::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == tvProjects)
            FTreeFocused = true;
        else if (watched == lvProjects)
            FTreeFocused = false;
        UpdateActions();
    }
    return TZTCustomForm::eventFilter(watched, event);
}

// Has to run before the window is first shown to affect the splitters: the sizes are only stored
// here, and showEvent applies them once. A size of 0 means that none was saved.
void TfrmProjects::LoadSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kProjectsSection);
    FViewSummary = settings->value(QStringLiteral("ViewSummary"), true).toBool();
    FTreeWidth = settings->value(QStringLiteral("tvProjects"), 0).toInt();
    FBottomHeight = settings->value(QStringLiteral("pcBottom"), 0).toInt();
    settings->endGroup();
    // Setting the check mark does not emit triggered, so the pane is updated by the explicit call
    // below.
    FActions.value(QStringLiteral("acViewSummary"))->setChecked(FViewSummary);
    FActions.value(QStringLiteral("acViewSEOCheckList"))->setChecked(false);
    ApplyBottomPane();
}

// Writes the splitter sizes under the keys LoadSettings reads: "tvProjects" holds the tree's
// width, "pcBottom" the height of the bottom pane.
void TfrmProjects::SaveSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kProjectsSection);
    settings->setValue(QStringLiteral("ViewSummary"), FViewSummary);
    settings->setValue(QStringLiteral("ViewSEOCheckList"), FActions.value(QStringLiteral("acViewSEOCheckList"))->isChecked());
    settings->setValue(QStringLiteral("tvProjects"), tvProjects->width());
    // A pane measured at 12 pixels is stored as 30, so the next start does not begin with a
    // sliver.
    settings->setValue(QStringLiteral("pcBottom"), qMax(kMinBottomHeight, pcBottom->height()));
    settings->endGroup();
}

// Brings both tabs in line with their toggles. When neither is on, the tab widget itself is hidden
// and the list gets the full height.
void TfrmProjects::ApplyBottomPane()
{
    const bool checkList = FActions.value(QStringLiteral("acViewSEOCheckList"))->isChecked();
    pcBottom->setTabVisible(0, FViewSummary);
    pcBottom->setTabVisible(1, checkList);
    pcBottom->setVisible(FViewSummary || checkList);
}

// Runs each time the window appears. The sizes are set on the first show alone, so later changes
// by the user stay; the folder is read again on each one.
void TfrmProjects::showEvent(QShowEvent *event)
{
    TZTCustomForm::showEvent(event);
    if (!FSizesApplied) {
        // The stored sizes once the view has its own; else the tree narrow
        // and the summary a little more than half of the right side.
        FSizesApplied = true;
        // Without a stored width the tree gets 240 pixels: a splitter 1000 wide is divided into
        // 240 and 760. The right side is given at least 100.
        const int treeWidth = FTreeWidth > 0 ? FTreeWidth : 240;
        splMain->setSizes({treeWidth, qMax(100, splMain->width() - treeWidth)});
        const int total = splRight->height();
        // Integer arithmetic: with a height of 600 and nothing stored, the pane gets 600 * 55 /
        // 100 = 330 and the list 270.
        const int bottom = FBottomHeight > 0 ? FBottomHeight : total * 55 / 100;
        splRight->setSizes({qMax(100, total - bottom), qMax(kMinBottomHeight, bottom)});
    }
    ShowProjectsFolder();
}

// Starts from the documents folder and from the open project. BuildTree also lists the selected
// folder, so the list needs no call of its own.
void TfrmProjects::ShowProjectsFolder()
{
    // ListFolder looks for this name and selects its row, provided the project lies in the listed
    // folder.
    FSelectedFile = CurrentProjectFileName;
    FLocalStorage->SetProjectsDir(g_DocumentsPath);
    BuildTree();
    RefreshSummary();
    UpdateStatusText();
}

// The common last step of the file commands. The first branch handles a call made before any
// folder was set. Callers set FSelectedFolder and FSelectedFile beforehand to choose what is
// selected afterwards.
void TfrmProjects::Refresh()
{
    if (FLocalStorage->ProjectsDir().isEmpty())
        FLocalStorage->SetProjectsDir(g_DocumentsPath);
    else
        FLocalStorage->Refresh();
    BuildTree();
}

// Rebuilds the tree from the scan and picks the node to show: the one for FSelectedFolder if it
// still exists, else the root. The list is then filled for that node.
void TfrmProjects::BuildTree()
{
    // Clearing and filling the model moves the current node and changes items. The flag keeps that
    // from listing folders or being taken for a rename.
    FUpdatingTree = true;
    FListModel->Clear(); // the items it points at are about to change
    FFolderModel->clear();
    TZTLocalItem *root = FLocalStorage->Root();
    QStandardItem *rootNode = nullptr;
    QStandardItem *selected = nullptr;
    if (root) {
        // Adds the folders of one level and goes down into each before the next. Project files are
        // skipped; they appear in the list only.
        const std::function<void(QStandardItem *, const TZTLocalItem *)> addFolders =
            [&](QStandardItem *node, const TZTLocalItem *folder) {
                for (int i = 0; i < folder->SubItems()->Count(); ++i) {
                    const TZTLocalItem *sub = folder->SubItems()->Items(i);
                    if (!sub->IsFolder)
                        continue;
                    auto *child = new QStandardItem(folderIcon(), QFileInfo(sub->Name).fileName());
                    // The node keeps its path beside its text. After an edit the text holds the
                    // new name while the role still holds the old path, and RenameFolderNode needs
                    // both.
                    child->setData(cleanPath(sub->Name), TProjectFolderModel::FolderPathRole);
                    child->setDropEnabled(true);
                    node->appendRow(child);
                    if (!selected && samePath(sub->Name, FSelectedFolder))
                        selected = child;
                    addFolders(child, sub);
                }
            };
        const QString rootPath = cleanPath(root->Name);
        rootNode = new QStandardItem(folderIcon(), QFileInfo(rootPath).fileName());
        rootNode->setData(rootPath, TProjectFolderModel::FolderPathRole);
        // The root is the projects folder itself, so it can be neither renamed nor dragged away.
        rootNode->setEditable(false);
        rootNode->setDragEnabled(false);
        FFolderModel->appendRow(rootNode);
        if (samePath(rootPath, FSelectedFolder))
            selected = rootNode;
        addFolders(rootNode, root);
    }
    // The remembered folder may have been deleted or moved, or none was chosen yet.
    if (!selected)
        selected = rootNode;
    FUpdatingTree = false;
    // True only when there is no root at all. With FOpenDir empty, drops beside the list rows are
    // refused and NewProjectFolder falls back to the documents folder.
    if (!selected) {
        FOpenDir.clear();
        UpdateActions();
        return;
    }
    tvProjects->expand(rootNode->index());
    tvProjects->expand(selected->index());
    tvProjects->scrollTo(selected->index());
    FSelectedFolder = FFolderModel->PathOf(selected->index());
    // Setting the index that is already current sends no signal, so the folder is listed directly
    // in that case. Otherwise the currentChanged handler does it, and calling both would list it
    // twice.
    if (tvProjects->currentIndex() == selected->index())
        ListFolder(FSelectedFolder);
    else
        tvProjects->setCurrentIndex(selected->index()); // lists it
}

// Finds the folder in the scan, gives its direct children to the model and selects FSelectedFile
// if it is among them. A folder missing from the scan gives an empty list. The wait cursor is
// always taken back, since FillItem swallows its own errors.
void TfrmProjects::ListFolder(const QString &folder)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FOpenDir = cleanPath(folder);
    QList<TZTLocalItem *> items;
    TZTLocalItem *root = FLocalStorage->Root();
    TZTLocalItem *found = nullptr;
    // Walks the scan depth first. Once found is set, both the test at the top and the loop
    // condition end the search early.
    const std::function<void(TZTLocalItem *)> find = [&](TZTLocalItem *item) {
        if (found || !item->IsFolder)
            return;
        if (samePath(item->Name, FOpenDir)) {
            found = item;
            return;
        }
        for (int i = 0; i < item->SubItems()->Count() && !found; ++i)
            find(item->SubItems()->Items(i));
    };
    if (root)
        find(root);
    if (found)
        for (int i = 0; i < found->SubItems()->Count(); ++i) {
            TZTLocalItem *item = found->SubItems()->Items(i);
            // The quick fill: lock owners for the projects and dates for the folders. The headers
            // of projects that are not open are left until a row is painted or the sort needs
            // them.
            FillItem(item, false);
            items << item;
        }
    FListModel->SetItems(items);
    // The items arrive in the order of the scan; this applies the column and direction chosen
    // earlier. It has to come before RowOf, whose row would otherwise be out of date.
    FListModel->Resort();
    const int row = FListModel->RowOf(FSelectedFile);
    if (row >= 0) {
        lvProjects->setCurrentIndex(FListModel->index(row, 0));
        // setCurrentIndex alone may select by the view's own rules; this makes sure that exactly
        // the one full row is selected.
        lvProjects->selectionModel()->select(FListModel->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        lvProjects->scrollTo(FListModel->index(row, 0));
    }
    UpdateActions();
    UpdateStatusText();
    QApplication::restoreOverrideCursor();
}

// The slash added to the folder keeps the prefix test to whole names: "/p/ab/x.sit" does not lie
// in "/p/a", because it does not start with "/p/a/". Projects at any depth below the folder count.
bool TfrmProjects::HoldsOpenProject(const QString &folder) const
{
    // The open project, or one another program holds: moving the folder
    // would pull the file from under it.
    return (!CurrentProjectFileName.isEmpty()
            && cleanPath(CurrentProjectFileName).startsWith(cleanPath(folder) + QLatin1Char('/'), Qt::CaseInsensitive))
           || vx::folderHoldsOpenProject(folder);
}

// False while no project is open. Upper and lower case count here, unlike in samePath.
bool TfrmProjects::IsCurrentProject(const QString &fileName) const
{
    return !CurrentProjectFileName.isEmpty() && cleanPath(fileName) == cleanPath(CurrentProjectFileName);
}

// The name as shown and edited: "Shop.sit" becomes "Shop", while a folder keeps its full name.
// RenameItem compares against this and puts the extension back.
QString TfrmProjects::Caption(const TZTLocalItem *item) const
{
    const QFileInfo info(item->Name);
    if (item->IsFolder)
        return info.fileName();
    QString name = info.fileName();
    if (name.endsWith(QLatin1String(".sit"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

// Reads a project's details at most once: a GUID that is not empty marks them as read, and
// clearing it asks for them again. Folders are complete after the quick fill.
void TfrmProjects::FillItemForPaint(TZTLocalItem *item)
{
    if (!item || item->IsFolder || !item->GUID.isEmpty() || FListViewUpdating)
        return;
    // Keeps a paint that happens during the read from starting another. The flag is always reset,
    // because FillItem lets no exception out.
    FListViewUpdating = true;
    FillItem(item, true);
    FListViewUpdating = false;
}

// Fills an item in two steps. Without full, a project that is not open gets only its lock owner;
// with full, its header, size and date are read too. An exception leaves the item with what was
// filled so far.
void TfrmProjects::FillItem(TZTLocalItem *item, bool full)
{
    // Reading project files for the list never reports anything.
    try {
        if (!item->IsFolder) {
            TLockFileRec rec;
            bool byOther = false;
            // No lock file, or one that cannot be read, gives an empty owner, and the item counts
            // as not locked.
            item->LockedBy = ReadLockFile(item->Name, rec, byOther) ? rec.Owner : QString();
            if (IsCurrentProject(item->Name) && CurrentProject) {
                // The open project is described from memory, so changes not yet saved already show
                // in the list.
                item->URL = CurrentProject->URL;
                item->Title = CurrentProject->Title;
                // The dash stands in for a missing ID. An empty GUID would mean that the details
                // are still to be read.
                item->GUID = CurrentProject->ProjectID().isEmpty() ? QStringLiteral("-") : CurrentProject->ProjectID();
                const QString shot = TempFolder + URLToJPGFileName(CurrentProject->URL);
                // Through the safe save: a full disk leaves no half picture
                // to be shown from then on; the next fill tries again.
                if (!CurrentProject->Screenshot()->IsEmpty() && !TempFolder.isEmpty() && !QFileInfo::exists(shot)) {
                    const QByteArray &picture = CurrentProject->Screenshot()->GraphicData;
                    // A picture that cannot be written must not stop the rest of the item from
                    // being filled, so this error ends here.
                    try {
                        vx::saveFileSafely(shot, [&picture](QIODevice &AOut) { AOut.write(picture); });
                    } catch (const vx::Error &) {
                    }
                }
            } else if (full) {
                // The header gives title and address without loading the whole project. If this
                // raises, the GUID stays empty and a later paint tries again.
                vx::readProjectHeader(item->Name, item->Title, item->URL);
                item->GUID = QStringLiteral("-"); // details read
            }
        }
        if (item->IsFolder || full) {
            const QFileInfo info(item->Name);
            if (!item->IsFolder)
                item->Size = info.size();
            // The -1 marks an unreadable date, which data() shows as an empty cell.
            item->LastModified = info.lastModified().isValid() ? vx::toTDateTime(info.lastModified()) : -1;
        }
    } catch (...) {
    }
}

// One entry per selected row. The pointers belong to the present scan, so names that are needed
// after a Refresh must be copied first.
QList<TZTLocalItem *> TfrmProjects::SelectedItems() const
{
    QList<TZTLocalItem *> items;
    const QModelIndexList rows = lvProjects->selectionModel()->selectedRows();
    for (const QModelIndex &i : rows)
        if (TZTLocalItem *item = FListModel->Item(i.row()))
            items << item;
    return items;
}

// With one row selected it is that row, with none it is null. With several it is the item of the
// current row, the one that has the keyboard focus.
TZTLocalItem *TfrmProjects::SelectedItem() const
{
    const QList<TZTLocalItem *> items = SelectedItems();
    if (items.size() == 1)
        return items.first();
    if (items.isEmpty())
        return nullptr;
    return FListModel->Item(lvProjects->currentIndex().row());
}

QString TfrmProjects::SelectedFolder() const
{
    return FFolderModel->PathOf(tvProjects->currentIndex());
}

// Tells which view had the focus last, not which one has it now.
bool TfrmProjects::TreeHasFocus() const
{
    return FTreeFocused;
}

// Called when the selection or the focus changes and after each listing. The commands check their
// conditions again when they run, so a state that is out of date here does no harm to files.
void TfrmProjects::UpdateActions()
{
    const QList<TZTLocalItem *> selected = SelectedItems();
    const QModelIndex node = tvProjects->currentIndex();
    const bool folderNotRoot = node.isValid() && node.parent().isValid();
    // Delete and Rename act on the tree or on the list, whichever had the focus last. In the tree
    // the root is excluded.
    const bool canDelete = TreeHasFocus() ? folderNotRoot : !selected.isEmpty();
    FActions.value(QStringLiteral("acDuplicateProject"))->setEnabled(selected.size() == 1 && !selected.first()->IsFolder);
    FActions.value(QStringLiteral("acDeleteProject"))->setEnabled(canDelete);
    FActions.value(QStringLiteral("acRenameProject"))->setEnabled(canDelete);
    // LockedBy is as old as the last listing. ClearCache therefore asks projectFileRefusal again
    // before it touches the file.
    TZTLocalItem *item = selected.size() == 1 ? selected.first() : nullptr;
    FActions.value(QStringLiteral("acClearCache"))
        ->setEnabled(item && !item->IsFolder && item->LockedBy.isEmpty() && !IsCurrentProject(item->Name));
}

// One selected row shows its name, several show their number, and none shows the number of rows. A
// hidden browser leaves the main window's status text alone.
void TfrmProjects::UpdateStatusText()
{
    if (!frmMain || !isVisible())
        return;
    const QList<TZTLocalItem *> selected = SelectedItems();
    QString text;
    if (selected.size() == 1)
        text = Caption(selected.first());
    else if (selected.isEmpty())
        text = vx::formatMessage(Tr(QStringLiteral("IDS_107"), QStringLiteral("%d items")),
                                 {QString::number(FListModel->rowCount())});
    else
        text = vx::formatMessage(Tr(QStringLiteral("IDS_105"), QStringLiteral("%d items selected")),
                                 {QString::number(selected.size())});
    frmMain->SetStatusText(1, text);
}

// ---------------------------------------------------------------- project events

void TfrmProjects::CloseProject()
{
    // The name has to be read before ReleaseCurrentProject clears it. Both the selection of the
    // row after the relisting and the lookup of its item depend on it.
    FSelectedFile = CurrentProjectFileName;
    if (TZTLocalItem *item = FLocalStorage->FindItem(CurrentProjectFileName))
        item->LockedBy.clear();
    ReleaseCurrentProject();
    RefreshSummary();
    // Listed again so that the bold mark and the lock owner of the closed project go away. With no
    // folder listed yet there is nothing to update.
    if (!FOpenDir.isEmpty())
        ListAgain();
}

// Brings the browser in line with a project that has just been opened. It works from
// CurrentProject and CurrentProjectFileName, not from its argument, so both must be set before the
// call.
void TfrmProjects::InitProject(TZTProject *)
{
    if (!CurrentProjectFileName.isEmpty())
        FSelectedFile = CurrentProjectFileName;
    if (TZTLocalItem *item = FLocalStorage->FindItem(CurrentProjectFileName))
        item->GUID.clear(); // read again from the open project
    if (!FOpenDir.isEmpty())
        ListAgain();
    if (CurrentProject && FCheckList)
        FCheckList->OpenProjectZT(CurrentProjectFileName);
}

// Runs after the file or folder has been moved. A failure is only reported: the move is not taken
// back, and the caller goes on.
void TfrmProjects::FollowWithJobs(const QString &AFrom, const QString &ATo)
{
    // The scheduled jobs run the project file by its path.
    try {
        vx::followMovedProjects(QFileInfo(AFrom).absoluteFilePath(), QFileInfo(ATo).absoluteFilePath());
    } catch (const vx::Error &e) {
        vx::gui::showWarning(this, Tr(QStringLiteral("IDS_JobsNotMoved"), QStringLiteral("The scheduled jobs still name the old file."))
                                       + QLatin1Char('\n') + e.message());
    }
}

// A new project goes into the folder now listed, or into the documents folder when none is listed.
QString TfrmProjects::NewProjectFolder() const
{
    return FOpenDir.isEmpty() ? cleanPath(g_DocumentsPath) : FOpenDir;
}

// Makes AProject the open project under a free name and saves it. The window keeps the object from
// the assignment on, so an error thrown at the end does not give it back to the caller. An error
// for a bad name comes before that and leaves the open project untouched.
void TfrmProjects::AddNewProject(TZTProject *AProject, const QString &AFileName)
{
    QString name = QFileInfo(AFileName).fileName();
    if (name.endsWith(QLatin1String(".sit"), Qt::CaseInsensitive))
        name.chop(4);
    if (!vx::isPlainName(name))
        throw vx::Error(QStringLiteral("\"%1\" is not a valid project name.").arg(AFileName));
    const QString folder = NewProjectFolder();
    // For "Shop" the first candidate is "Shop.sit" and the second "Shop (2).sit", so an existing
    // project is not overwritten.
    const QString file = vx::firstFreeName(folder, [&name](int n) {
        return (n == 1 ? name : vx::formatMessage(QStringLiteral("%s (%d)"), {name, QString::number(n)}))
               + QStringLiteral(".sit");
    });
    // The old project has to be gone before the globals are overwritten, or its object and lock
    // would be lost. The main window does this when there is one.
    if (frmMain)
        frmMain->CloseProject();
    else
        ReleaseCurrentProject();
    CurrentProject = AProject;
    CurrentProjectFileName = file;
    // The new project is open from here on, saved or not: a lock or a save
    // that fails leaves it open and modified, so the wizard's input is kept
    // for the next save.
    QString problem;
    try {
        // The lock is taken before the first save, so other programs see the file as in use from
        // the start.
        CurrentProjectLock = CreateLockFile(file);
        if (frmMain)
            frmMain->SaveProject();
        else
            AProject->SaveToFile(file);
        g_LastProject = file;
    } catch (const vx::Error &e) {
        // Kept until the window has been brought up to date and thrown only at the very end.
        // Modified marks the input as still unsaved.
        problem = e.message();
        AProject->Modified = true;
    }
    if (frmMain)
        frmMain->InitializeProject();
    // Selects the new project's folder and row in the rebuild that follows.
    FSelectedFolder = folder;
    FSelectedFile = file;
    Refresh();
    if (!problem.isEmpty())
        throw vx::Error(problem);
}

// ---------------------------------------------------------------- commands

void TfrmProjects::OpenSelectedProject()
{
    // Takes the current row, not the selection. Folders, the project already open and a missing
    // main window end the command without a message.
    TZTLocalItem *item = FListModel->Item(lvProjects->currentIndex().row());
    if (!item || item->IsFolder || IsCurrentProject(item->Name) || !frmMain)
        return;
    const QString file = item->Name;
    // Both questions come before anything is closed, so a no from either leaves the open project
    // as it was.
    if (!frmMain->CanOpenProject(file) || !frmMain->CanCloseProject())
        return;
    try {
        frmMain->CloseProject();
        frmMain->OpenProject(file);
        FSelectedFile = file;
        ListAgain();
    } catch (const vx::Error &e) {
        // The old project is closed by now and the new one may be half open; closing again leads
        // back to the state without a project. A scheduled run shows no dialog, since nobody is
        // there to answer it.
        frmMain->CloseProject();
        if (!ScheduledMode)
            vx::gui::showWarning(this, vx::formatMessage(Tr(QStringLiteral("IDS_6"), QStringLiteral("Could not load project \"%s\".")), {file})
                                           + QLatin1Char('\n') + Tr(QStringLiteral("IDS_3"), QStringLiteral("Error:"))
                                           + QLatin1Char(' ') + e.message());
    }
}

// Creates the folder under the tree's current node with a free name and then opens its name for
// editing. The user's text arrives later in RenameFolderNode, like any other rename.
void TfrmProjects::NewFolder()
{
    const QString parent = SelectedFolder();
    if (parent.isEmpty())
        return;
    const QString first = Tr(QStringLiteral("IDS_16"), QStringLiteral("New folder"));
    const QString numbered = Tr(QStringLiteral("IDS_18"), QStringLiteral("New folder (%d)"));
    // The plain name is tried for 1, and from 2 on the number is added: "New folder", "New folder
    // (2)".
    const QString path = vx::firstFreeName(parent, [&](int n) {
        return n == 1 ? first : vx::formatMessage(numbered, {QString::number(n)});
    });
    QString error;
    if (!vx::makeFolder(path, error)) {
        vx::gui::showWarning(this, Tr(QStringLiteral("IDS_19"), QStringLiteral("Error creating folder.")) + QLatin1Char('\n') + error);
        return;
    }
    // The parent stays selected, so it is expanded in the rebuild and the new node below it can be
    // seen.
    FSelectedFolder = parent;
    Refresh();
    const QModelIndex node = FFolderModel->IndexOfPath(path);
    if (node.isValid()) {
        tvProjects->scrollTo(node);
        // The focus moves to the tree, and the event filter makes the tree the target of Delete
        // and Rename as well.
        tvProjects->setFocus();
        tvProjects->edit(node);
    }
}

// Copies the file of the one selected project into its own folder. The copy is selected after the
// refresh but not opened.
void TfrmProjects::DuplicateProject()
{
    const QList<TZTLocalItem *> selected = SelectedItems();
    if (selected.size() != 1 || selected.first()->IsFolder)
        return;
    const QFileInfo source(selected.first()->Name);
    const QString base = source.completeBaseName();
    const QString copy = Tr(QStringLiteral("IDS_0a"), QStringLiteral(" - Copy"));
    const QString numbered = Tr(QStringLiteral("IDS_1"), QStringLiteral(" - Copy (%d)"));
    // The complete base name keeps inner dots: "a.b.sit" becomes "a.b - Copy.sit" and, if that
    // exists, "a.b - Copy (2).sit".
    const QString target = vx::firstFreeName(source.absolutePath(), [&](int n) {
        return base + (n == 1 ? copy : vx::formatMessage(numbered, {QString::number(n)})) + QStringLiteral(".sit");
    });
    try {
        vx::duplicateProjectFile(source.absoluteFilePath(), target);
    } catch (const vx::Error &e) {
        vx::gui::showWarning(this, e.message());
        return;
    }
    FSelectedFile = target;
    Refresh();
}

// Several rows get a common file properties window, a folder its own, and a single project the
// properties dialog behind the hook.
void TfrmProjects::EditProperties()
{
    const QList<TZTLocalItem *> selected = SelectedItems();
    if (selected.size() > 1) {
        QStringList paths;
        for (const TZTLocalItem *item : selected)
            paths << item->Name;
        ShowFileProperties(paths);
        return;
    }
    // With the tree focused last, or no row selected, the command is about the tree's folder.
    if (TreeHasFocus() || selected.isEmpty()) {
        const QString folder = SelectedFolder();
        if (!folder.isEmpty())
            ShowFileProperties({folder});
        return;
    }
    TZTLocalItem *item = selected.first();
    if (item->IsFolder || !ShowProjectPropertiesHook) {
        ShowFileProperties({item->Name});
        return;
    }
    const QString file = item->Name;
    try {
        // The open project is edited in memory and not saved here. Loading a second copy from disk
        // would miss its unsaved changes.
        if (IsCurrentProject(file) && CurrentProject) {
            if (ShowProjectPropertiesHook(CurrentProject, file)) {
                // Clearing the GUID makes the next paint read the details again; RowChanged asks
                // for that paint.
                item->GUID.clear();
                FListModel->RowChanged(FListModel->RowOf(file));
                RefreshSummary();
            }
        } else {
            // Another program's open project is not edited here: both saves
            // would fight. Ours is held while the dialog is up.
            QString owner;
            if (vx::projectFileRefusal(file, CurrentProjectFileName, owner) == vx::ProjectFileRefusal::LockedByOther) {
                vx::gui::showInformation(this, vx::formatMessage(Tr(QStringLiteral("IDS_Locked"), QStringLiteral("The project \"%s\" is in use by %s.")),
                                                                 {file, owner}));
                return;
            }
            // The lock lives until the end of this block and so covers loading, dialog and saving.
            // The project is a local object, and a cancelled dialog simply drops it.
            const TLockFileStream lock = CreateLockFile(file);
            TZTProject project;
            project.LoadFromFile(file);
            if (ShowProjectPropertiesHook(&project, file)) {
                project.SaveToFile(file);
                item->GUID.clear();
                FListModel->RowChanged(FListModel->RowOf(file));
            }
        }
    } catch (const vx::Error &e) {
        vx::gui::showWarning(this, vx::formatMessage(Tr(QStringLiteral("IDS_2b"), QStringLiteral("Could not edit project \"%s\".")), {file})
                                       + QLatin1Char('\n') + Tr(QStringLiteral("IDS_3"), QStringLiteral("Error:"))
                                       + QLatin1Char(' ') + e.message());
    }
}

// Asks the file manager over D-Bus first and uses the program's own dialog when there is no
// session bus or the call fails.
void TfrmProjects::ShowFileProperties(const QStringList &paths)
{
    // The desktop's own properties window, where the file manager offers one.
    QStringList uris;
    for (const QString &p : paths)
        uris << QUrl::fromLocalFile(p).toString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
        call << uris << QString();
        // The call blocks the window for at most three seconds; an error or a timeout falls
        // through to the dialog below.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return;
    }
    ShowFilePropertiesDialog(this, paths);
}

// Returns false with a text in AError for the user. The open project and one held by another
// program are turned down before the file is touched.
bool TfrmProjects::DeleteProject(const QString &AFileName, QString &AError)
{
    QString owner;
    switch (vx::projectFileRefusal(AFileName, CurrentProjectFileName, owner)) {
    case vx::ProjectFileRefusal::OpenProject:
        AError = vx::formatMessage(strsCannotDeleteOpenProject.isEmpty()
                                       ? QStringLiteral("Could not delete the opened project %s")
                                       : strsCannotDeleteOpenProject,
                                   {CurrentProjectFileName});
        return false;
    case vx::ProjectFileRefusal::LockedByOther:
        AError = vx::formatMessage(Tr(QStringLiteral("IDS_98"), QStringLiteral("Could not delete file locked by other user %s.")),
                                   {owner});
        return false;
    case vx::ProjectFileRefusal::None:
        break;
    }
    return vx::deleteProjectFile(AFileName, AError);
}

// Deletes a folder from the inside out. Messages collect in errors, and refused is set when
// something had to stay; it is never set back to false, so one flag can serve several calls.
void TfrmProjects::DeleteFolder(const QString &folder, QStringList &errors, bool &refused)
{
    // Last item first: sub-folders the same way, project files one by one.
    TZTLocalItem *item = FLocalStorage->FindItem(folder);
    // The scan may hold the path in another spelling, so the name is also tried with a slash at
    // the end and in its cleaned form.
    if (!item)
        for (int i = 0; !item && i < 2; ++i)
            item = FLocalStorage->FindItem(i == 0 ? folder + QLatin1Char('/') : cleanPath(folder));
    bool refusedHere = false;
    if (item) {
        for (int i = item->SubItems()->Count() - 1; i >= 0; --i) {
            TZTLocalItem *sub = item->SubItems()->Items(i);
            if (sub->IsFolder) {
                // A refusal deep below comes up through refusedHere, so each folder on the way to
                // a refused project is kept, while the others are still deleted.
                DeleteFolder(sub->Name, errors, refusedHere);
            } else {
                QString error; // a deleted project's item goes with the rescan that follows
                if (!DeleteProject(sub->Name, error)) {
                    errors << error;
                    refusedHere = true;
                }
            }
        }
    }
    if (refusedHere) {
        refused = true;
        return; // the folder keeps the refused projects
    }
    // The last scan may not know every project in it: the locks on disk decide.
    if (HoldsOpenProject(folder)) {
        errors << vx::formatMessage(Tr(QStringLiteral("IDS_0b"), QStringLiteral("The folder \"%s\" holds a project that is open here or in another program.")),
                                    {folder});
        refused = true;
        return;
    }
    // Also removes files that the scan does not list. Some of the content may already be gone when
    // this fails.
    if (!QDir(folder).removeRecursively()) {
        errors << QStringLiteral("Could not delete the folder \"%1\" completely.").arg(QDir::toNativeSeparators(folder));
        refused = true;
    }
}

// Asks once and then deletes the tree's folder or the selected rows. Problems are gathered and
// shown together after the refresh, so one refused project does not stop the rest.
void TfrmProjects::DeleteSelected()
{
    QStringList errors;
    bool folderDeleted = false;
    if (TreeHasFocus()) {
        const QModelIndex node = tvProjects->currentIndex();
        if (!node.isValid() || !node.parent().isValid())
            return; // never the root
        if (vx::gui::askUser(this, QString(),
                             Tr(QStringLiteral("IDS_2"),
                                QStringLiteral("Are you sure you want to delete the selected folder and all its content?")))
            != QMessageBox::Yes)
            return;
        const QString folder = FFolderModel->PathOf(node);
        // The deleted folder cannot be selected again, so its parent takes its place in the
        // rebuild.
        FSelectedFolder = FFolderModel->PathOf(node.parent());
        bool refused = false;
        DeleteFolder(folder, errors, refused);
        folderDeleted = true;
    } else {
        const QList<TZTLocalItem *> selected = SelectedItems();
        if (selected.isEmpty())
            return;
        if (vx::gui::askUser(this, QString(),
                             Tr(QStringLiteral("IDS_4"), QStringLiteral("Are you sure you want to delete the selected items?")))
            != QMessageBox::Yes)
            return;
        // Paths and kinds are copied, so the loop below does not depend on the item pointers.
        QStringList paths;
        QList<bool> folders;
        for (const TZTLocalItem *item : selected) {
            paths << item->Name;
            folders << item->IsFolder;
        }
        for (int i = paths.size() - 1; i >= 0; --i) {
            if (folders.at(i)) {
                bool refused = false;
                DeleteFolder(paths.at(i), errors, refused);
                folderDeleted = true;
            } else {
                QString error;
                if (!DeleteProject(paths.at(i), error))
                    errors << error;
            }
        }
    }
    Refresh();
    Q_UNUSED(folderDeleted)
    if (!errors.isEmpty())
        vx::gui::showWarning(this, errors.join(QLatin1Char('\n')),
                             Tr(QStringLiteral("IDS_5"), QStringLiteral("The following errors were detected")));
}

// Only opens the editor for the name; the rename itself happens in RenameFolderNode for the tree
// and in RenameItem for the list.
void TfrmProjects::RenameSelected()
{
    if (TreeHasFocus()) {
        const QModelIndex node = tvProjects->currentIndex();
        if (node.isValid() && node.parent().isValid())
            tvProjects->edit(node);
        return;
    }
    const QModelIndex current = lvProjects->currentIndex();
    TZTLocalItem *item = FListModel->Item(current.row());
    if (!item)
        return;
    // A project in use is refused before the user types a name. Folders are tested when the edit
    // ends, in RenameItem.
    if (!item->IsFolder) {
        QString owner;
        switch (vx::projectFileRefusal(item->Name, CurrentProjectFileName, owner)) {
        case vx::ProjectFileRefusal::OpenProject:
            vx::gui::showInformation(this, vx::formatMessage(Tr(QStringLiteral("IDS_0"), QStringLiteral("Cannot rename the open project \"%s\".")),
                                                             {item->Name}));
            return;
        case vx::ProjectFileRefusal::LockedByOther:
            vx::gui::showInformation(this, vx::formatMessage(Tr(QStringLiteral("IDS_Locked"), QStringLiteral("The project \"%s\" is in use by %s.")),
                                                             {item->Name, owner}));
            return;
        case vx::ProjectFileRefusal::None:
            break;
        }
    }
    // Only the name column can be edited, but the current cell may lie in any column of the row.
    lvProjects->edit(current.siblingAtColumn(TProjectListModel::colName));
}

// Called through setData when the edit ends. A false result leaves the old name in the list.
bool TfrmProjects::RenameItem(TZTLocalItem *item, const QString &newName)
{
    const QString name = newName.trimmed();
    if (name.isEmpty() || name == Caption(item))
        return false; // the old caption stays
    // Asked again, because another program may have opened the project while the editor was up.
    QString owner;
    if (!item->IsFolder && vx::projectFileRefusal(item->Name, CurrentProjectFileName, owner) != vx::ProjectFileRefusal::None)
        return false;
    const QFileInfo old(item->Name);
    // The edited text has no extension, so "Shop" becomes "Shop.sit" in the same folder; a folder
    // gets the name as typed.
    const QString target = old.absolutePath() + QLatin1Char('/') + name + (item->IsFolder ? QString() : QStringLiteral(".sit"));
    // Success is judged by this text staying empty, so moveNoReplace has to fill it when it
    // returns false. The first failing test wins, and the scheduled jobs follow only after a real
    // move.
    QString error;
    if (item->IsFolder && HoldsOpenProject(item->Name))
        error = vx::formatMessage(Tr(QStringLiteral("IDS_0b"), QStringLiteral("The folder \"%s\" holds a project that is open here or in another program.")), {item->Name});
    else if (!vx::isPlainName(name))
        error = QStringLiteral("\"%1\" is not a valid name.").arg(name);
    else if (vx::moveNoReplace(item->Name, target, error))
        FollowWithJobs(item->Name, target);
    if (!error.isEmpty()) {
        vx::gui::showWarning(this, Tr(QStringLiteral("IDS_100"), QStringLiteral("Error renaming file object.")) + QLatin1Char('\n') + error);
        return false;
    }
    FSelectedFile = target;
    // The view is still closing its editor here. Rebuilding the list now would take the row away
    // under it, so the refresh waits for the event loop.
    Later([this] { Refresh(); });
    return true;
}

// The tree has already changed the node's text when this runs, so a refused rename has to put the
// old name back.
void TfrmProjects::RenameFolderNode(QStandardItem *node)
{
    const QString oldPath = node->data(TProjectFolderModel::FolderPathRole).toString();
    const QString oldName = QFileInfo(oldPath).fileName();
    const QString name = node->text().trimmed();
    // Also reached when a node changes in ways other than its name; an unchanged text ends it
    // here. The root has no parent and is never renamed.
    if (name == oldName || !node->parent())
        return;
    const QString target = QFileInfo(oldPath).absolutePath() + QLatin1Char('/') + name;
    QString error;
    if (HoldsOpenProject(oldPath))
        error = vx::formatMessage(Tr(QStringLiteral("IDS_0b"), QStringLiteral("The folder \"%s\" holds a project that is open here or in another program.")), {oldPath});
    else if (!vx::isPlainName(name))
        error = QStringLiteral("\"%1\" is not a valid name.").arg(name);
    else if (vx::moveNoReplace(oldPath, target, error))
        FollowWithJobs(oldPath, target);
    if (!error.isEmpty()) {
        // setText sends itemChanged again. The flag keeps that from coming back here as another
        // rename.
        FUpdatingTree = true;
        node->setText(oldName);
        FUpdatingTree = false;
        vx::gui::showWarning(this, Tr(QStringLiteral("IDS_106"), QStringLiteral("Error renaming folder.")) + QLatin1Char('\n') + error);
        return;
    }
    // The selected folder may be the renamed one or lie inside it, so the front part of its path
    // is exchanged. Renaming "/p/a" to "/p/b" turns "/p/a/x" into "/p/b" plus "/x".
    if (samePath(FSelectedFolder, oldPath) || cleanPath(FSelectedFolder).startsWith(cleanPath(oldPath) + QLatin1Char('/')))
        FSelectedFolder = cleanPath(target) + cleanPath(FSelectedFolder).mid(cleanPath(oldPath).size());
    Later([this] { Refresh(); });
}

// Works on the open project, whatever row is selected. The picture is stored in the project, which
// is marked as modified but not saved here.
void TfrmProjects::UpdateScreenShot()
{
    if (!CurrentProject)
        return;
    const QString url = CurrentProject->URL;
    try {
        // The same file name is used by the summary and by FillItem, so the new picture takes the
        // place of the old one there too.
        const QString file = TempFolder + URLToJPGFileName(url);
        QString error;
        if (!TakeURLScreenshot(this, url, file, error))
            throw vx::Error(error);
        QFile jpeg(file);
        if (!jpeg.open(QIODevice::ReadOnly))
            throw vx::Error(jpeg.errorString());
        CurrentProject->Screenshot()->GraphicClass = QStringLiteral("TJPEGImage");
        CurrentProject->Screenshot()->GraphicData = jpeg.readAll();
        CurrentProject->Modified = true;
        RefreshSummary();
    } catch (const vx::Error &e) {
        vx::gui::showWarning(this, vx::formatMessage(Tr(QStringLiteral("IDS_8"), QStringLiteral("Could not update the screenshot of \"%s\".")), {url})
                                       + QLatin1Char('\n') + Tr(QStringLiteral("IDS_3"), QStringLiteral("Error:"))
                                       + QLatin1Char(' ') + e.message());
    }
}

// Only for a single project that nobody has open, ourselves included; otherwise it returns without
// a message, as the action should be disabled then.
void TfrmProjects::ClearCache()
{
    const QList<TZTLocalItem *> selected = SelectedItems();
    if (selected.size() != 1 || selected.first()->IsFolder)
        return;
    const QString file = selected.first()->Name;
    QString owner;
    if (vx::projectFileRefusal(file, CurrentProjectFileName, owner) != vx::ProjectFileRefusal::None)
        return;
    QString error;
    if (!vx::clearProjectCache(file, error))
        vx::gui::showWarning(this, error);
}

// ---------------------------------------------------------------- drag and drop

bool TfrmProjects::CanDropInto(const QStringList &paths, const QString &folder) const
{
    // Runs while the mouse moves over a target, so it tests just one path. MoveInto tests each
    // path again when the drop happens.
    if (paths.isEmpty() || folder.isEmpty())
        return false;
    // The first item decides, as it is dragged.
    const QString first = paths.first();
    if (!vx::canMoveInto(first, folder))
        return false;
    if (QFileInfo(first).isDir())
        return !HoldsOpenProject(first);
    QString owner;
    return vx::projectFileRefusal(first, CurrentProjectFileName, owner) == vx::ProjectFileRefusal::None;
}

// Items that may not be moved, or are in use, are skipped without a message. The first failed move
// is reported and ends the loop; what was moved before it stays moved.
void TfrmProjects::MoveInto(const QStringList &paths, const QString &folder, bool fromTreeDrop)
{
    for (const QString &path : paths) {
        if (!vx::canMoveInto(path, folder))
            continue;
        QString owner;
        if (QFileInfo(path).isDir()) {
            // A folder holding the open project stays where it is.
            if (HoldsOpenProject(path))
                continue;
        } else if (vx::projectFileRefusal(path, CurrentProjectFileName, owner) != vx::ProjectFileRefusal::None) {
            continue;
        }
        QString error;
        // The item keeps its own name: "/p/a/Shop.sit" dropped on "/p/b" goes to "/p/b/Shop.sit".
        // An existing file of that name is not replaced.
        const QString target = cleanPath(folder) + QLatin1Char('/') + QFileInfo(cleanPath(path)).fileName();
        if (!vx::moveNoReplace(path, target, error)) {
            vx::gui::showWarning(this, Tr(QStringLiteral("IDS_3a"), QStringLiteral("Error moving items")) + QLatin1Char('\n') + error);
            break;
        }
        FollowWithJobs(path, target);
    }
    // After a drop on the tree the target folder is shown; after a drop on the list the folder
    // listed before stays.
    if (fromTreeDrop)
        FSelectedFolder = cleanPath(folder);
    Refresh();
}

// ---------------------------------------------------------------- summary

QString TfrmProjects::SummaryFileName() const
{
    return TempFolder + QStringLiteral("summary.html");
}

QString TfrmProjects::SiteAgeToStr(TDateTime ADate) const
{
    return vx::SiteAgeToStr(ADate, vx::Now(), Tr(QStringLiteral("IDS_77"), QStringLiteral("Unknown")),
                            Tr(QStringLiteral("IDS_78"), QStringLiteral("%d months")),
                            Tr(QStringLiteral("IDS_79"), QStringLiteral("> %d years")));
}

// Does nothing while the summary tab is hidden; switching it on calls this again. Without an open
// project the view is blanked, if it exists yet.
void TfrmProjects::RefreshSummary()
{
    if (!FViewSummary || !pcBottom->isTabVisible(0))
        return;
    if (!CurrentProject) {
        if (wbSummary)
            wbSummary->setUrl(QUrl(QStringLiteral("about:blank")));
        return;
    }
    LoadSummary(CurrentProject->Summary());
}

// Writes the summary of the open project to the temp folder and shows it. The argument is not
// used; the data comes from CurrentProject.
void TfrmProjects::LoadSummary(TSummary *)
{
    if (!CurrentProject || TempFolder.isEmpty())
        return;
    try {
        // The template's files, the project's picture and the page all lie in TempFolder, which is
        // the folder the scheme handler below serves.
        PrepareReportFiles(TempFolder, CurrentReportTemplate());
        const QString body = vx::BuildProjectSummary(
            *CurrentProject, CurrentProjectFileName, TempFolder + URLToJPGFileName(CurrentProject->URL),
            [this](const QString &key, const QString &english) { return Tr(key, english); });
        vx::WriteProjectSummaryPage(SummaryFileName(), QString::fromLatin1(vx::kProductTitle),
                                    GetCSSString(CurrentReportTemplate()), body);
    } catch (...) {
        return; // the pane stays as it was
    }
    // The web view is made for the first summary, not with the window, so a browser that never
    // shows one does not pay for it.
    if (!wbSummary) {
        wbSummary = new QWebEngineView(tsSummary);
        wbSummary->setObjectName(QStringLiteral("wbSummary"));
        auto *profile = new QWebEngineProfile(); // off the record; owned by its page, below
        // The page and its files come through the program's own scheme, so
        // the view needs no access to local files.
        profile->installUrlSchemeHandler(vx::gui::kReportScheme, new vx::gui::ReportSchemeHandler(TempFolder, profile));
        // The page reports clicks to SummaryLinkClicked. The view is its parent, so view, page and
        // profile go together.
        auto *page = new SummaryPage(profile, [this](const QUrl &url) { SummaryLinkClicked(url); }, wbSummary);
        // A profile must outlive its pages: as the page's child it goes after it.
        profile->setParent(page);
        // The summary is a static page of text and pictures, so scripts, plugins and access to
        // remote or local addresses are turned off; only images load by themselves.
        QWebEngineSettings *s = page->settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::AutoLoadImages, true);
        wbSummary->setPage(page);
        wbSummary->setContextMenuPolicy(Qt::NoContextMenu);
        tsSummary->layout()->addWidget(wbSummary);
    }
    // The same address again must load again: the page has changed on disk.
    wbSummary->page()->triggerAction(QWebEnginePage::Stop);
    wbSummary->load(vx::gui::reportUrl(QFileInfo(SummaryFileName()).fileName()));
}

// Receives each link clicked in the summary. Links to a section of the summary lead to a page of
// the main window, web addresses to the browser.
void TfrmProjects::SummaryLinkClicked(const QUrl &url)
{
    // Only addresses of the program's own scheme can name a section; for others the value is 0. A
    // link to section 3, for example, selects item 1 in group 4.
    const int section = url.scheme() == QLatin1String(vx::gui::kReportScheme) ? vx::SummarySectionOf(url.toString()) : 0;
    if (section > 0) {
        if (!frmMain)
            return;
        switch (section) {
        case 3: frmMain->SelectNavItem(4, 1); break; // Backlinks List
        case 5: frmMain->SelectNavItem(5, 0); break; // Query Search Engines
        case 6: frmMain->SelectNavItem(6, 0); break; // Link Validator
        default: frmMain->SelectNavItem(1, 0); break; // Website Analysis
        }
        return;
    }
    // Other schemes, such as file or mailto, are ignored.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        OpenInHTMLBrowser(url.toString());
}

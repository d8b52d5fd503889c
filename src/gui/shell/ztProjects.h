#pragma once
// The project browser: the projects folder as a folder tree and a list of the
// selected folder's project files and sub-folders, the summary of the open
// project, and the file commands on projects and folders. Its CloseProject is
// where the current project object is freed.
#include "core/ztBaseForm.h"
#include "platform/DateTime.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStandardItemModel>

#include <functional>

class QAction;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeView;
class QWebEngineView;
class TFormLang;
class TSummary;
class TZTLocalItem;
class TZTLocalStorage;
class TZTProject;
class TfrmProjects;
class TfrmSEOCheckList;

// What a drag of projects and folders carries: their full paths.
inline constexpr const char *kProjectItemsMimeType = "application/x-vantrix11-project-items";

// The rows of the folder shown in the list: its sub-folders and project
// files, filled lazily as they are painted.
class TProjectListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { colName, colURL, colTitle, colModified, colType, colSize, colLocked, ColumnCount };

    explicit TProjectListModel(TfrmProjects *form);

    void SetItems(const QList<TZTLocalItem *> &items);
    void Clear() { SetItems({}); }
    TZTLocalItem *Item(int row) const { return row >= 0 && row < m_items.size() ? m_items.at(row) : nullptr; }
    const QList<TZTLocalItem *> &Items() const { return m_items; }
    // The row of the item of that name (compared without regard to case); -1.
    int RowOf(const QString &name) const;
    void RowChanged(int row);

    int SortColumn() const { return m_sortColumn; }
    int SortDirection() const { return m_direction; } // 1 ascending, -1 descending
    // Clicking a column: the same one again reverses the direction, another
    // one sorts by it ascending.
    void ClickColumn(int column);
    void Resort();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    TfrmProjects *m_form;
    QList<TZTLocalItem *> m_items;
    int m_sortColumn = colName;
    int m_direction = 1;
};

// The folder tree: one node per folder, the path in FolderPathRole.
class TProjectFolderModel : public QStandardItemModel
{
    Q_OBJECT
public:
    static constexpr int FolderPathRole = Qt::UserRole + 1;
    explicit TProjectFolderModel(TfrmProjects *form);

    QString PathOf(const QModelIndex &index) const { return index.data(FolderPathRole).toString(); }
    QModelIndex IndexOfPath(const QString &path) const;

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    TfrmProjects *m_form;
};

class TfrmProjects : public TZTCustomForm
{
    Q_OBJECT
    friend class TProjectListModel;
    friend class TProjectFolderModel;

public:
    explicit TfrmProjects(QWidget *parent = nullptr);
    ~TfrmProjects() override;

    // The project properties dialog (project, its file): true on OK. Empty
    // until that dialog exists: the file's own properties are shown instead.
    static std::function<bool(TZTProject *AProject, const QString &AFileName)> ShowProjectPropertiesHook;

    // Saves a new project from the wizard into the open folder under
    // AFileName's name (numbered when taken) and makes it the current project.
    void AddNewProject(TZTProject *AProject, const QString &AFileName);
    void RefreshSummary();
    void LoadSummary(TSummary *ASummary);
    QString SiteAgeToStr(TDateTime ADate) const;
    // Deletes one project file with its data folder; false with the reason.
    bool DeleteProject(const QString &AFileName, QString &AError);
    // Rescans the projects folder and rebuilds tree and list, keeping the
    // selection.
    void Refresh();
    // What showing the view does: the projects folder of the settings (read
    // again only when it changed), the tree, the summary and the status.
    void ShowProjectsFolder();

    void CloseProject() override;
    void InitProject(TZTProject *AProject) override;
    void LoadSettings() override;
    void SaveSettings() override;

    // For the tests and the main window.
    QTreeView *Tree() const { return tvProjects; }
    QTreeView *List() const { return lvProjects; }
    TProjectListModel *ListModel() const { return FListModel; }
    TProjectFolderModel *FolderModel() const { return FFolderModel; }
    TfrmSEOCheckList *CheckList() const { return FCheckList; }
    QTabWidget *BottomPane() const { return pcBottom; }
    QWebEngineView *SummaryBrowser() const { return wbSummary; }
    const QString &OpenDir() const { return FOpenDir; }
    // Moves the scheduled jobs of the projects at AFrom (a file or a folder) along.
    void FollowWithJobs(const QString &AFrom, const QString &ATo);
    // The folder AddNewProject saves into: the open folder, else the documents folder.
    QString NewProjectFolder() const;
    QString SummaryFileName() const;
    TFormLang *Lang() const { return FLang; }
    QAction *Action(const QString &name) const;

    // The commands, as the actions run them.
    void OpenSelectedProject();
    void NewFolder();
    void DuplicateProject();
    void EditProperties();
    void DeleteSelected();
    void RenameSelected();
    void UpdateScreenShot();
    void ClearCache();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateActions();
    void CreateWidgets();
    void BuildTree();
    void ListFolder(const QString &folder);
    void ListAgain() { ListFolder(FOpenDir); }
    // Light: lock and folder data only; full: also the file's title and
    // address, size and time.
    void FillItem(TZTLocalItem *item, bool full);
    void FillItemForPaint(TZTLocalItem *item);
    bool IsCurrentProject(const QString &fileName) const;
    bool HoldsOpenProject(const QString &folder) const;
    QString Caption(const TZTLocalItem *item) const;
    void UpdateActions();
    void UpdateStatusText();
    QList<TZTLocalItem *> SelectedItems() const;
    TZTLocalItem *SelectedItem() const;
    QString SelectedFolder() const;
    bool TreeHasFocus() const;
    void ApplyBottomPane();
    void DeleteFolder(const QString &folder, QStringList &errors, bool &refused);
    // Rename of a list item (true when done) and of a folder node.
    bool RenameItem(TZTLocalItem *item, const QString &newName);
    void RenameFolderNode(QStandardItem *node);
    // Drag and drop: whether the paths may go into the folder, and the move.
    bool CanDropInto(const QStringList &paths, const QString &folder) const;
    void MoveInto(const QStringList &paths, const QString &folder, bool fromTreeDrop);
    void SummaryLinkClicked(const QUrl &url);
    void ShowFileProperties(const QStringList &paths);
    QString Tr(const QString &key, const QString &english) const;
    // Runs fn after the event that asked for it (a rename commit, a drop).
    void Later(std::function<void()> fn);

    TFormLang *FLang;
    TZTLocalStorage *FLocalStorage;
    QString FOpenDir;
    QString FSelectedFolder;
    QString FSelectedFile;
    mutable bool FListViewUpdating = false;
    bool FTreeFocused = false;
    bool FUpdatingTree = false;

    TProjectListModel *FListModel;
    TProjectFolderModel *FFolderModel;
    QToolBar *tbProjects = nullptr;
    QSplitter *splMain = nullptr;
    QSplitter *splRight = nullptr;
    QTreeView *tvProjects = nullptr;
    QTreeView *lvProjects = nullptr;
    // Over the empty list: what to do first (create a project from an address).
    QWidget *pnlEmptyList = nullptr;
    void BuildEmptyListHint();
    void UpdateEmptyListHint();
    QTabWidget *pcBottom = nullptr;
    QWidget *tsSummary = nullptr;
    QWidget *tsSEOCheckList = nullptr;
    QWebEngineView *wbSummary = nullptr;
    TfrmSEOCheckList *FCheckList = nullptr;
    QHash<QString, QAction *> FActions;
    bool FViewSummary = true;
    int FTreeWidth = 0;    // stored sizes, applied once the view is shown
    int FBottomHeight = 0;
    bool FSizesApplied = false;
};

extern TfrmProjects *frmProjects;

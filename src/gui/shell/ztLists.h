#pragma once
// The template browser: one list per template kind over the program's six
// template stores, with new, edit, delete, import and export under the
// stores' lock files, and a watcher of the templates folder that reloads a
// store another program saved.
#include "core/ztBaseForm.h"

#include <QAbstractTableModel>
#include <functional>
#include <memory>
#include <QHash>
#include <QStackedWidget>

class QAbstractItemView;
class QAction;
class QListView;
class QTabWidget;
class QTreeView;
class TBaseTemplateItem;
class TBaseTemplates;
class TBaseTemplatesStorage;
class TFormLang;
class TZTShellChangeNotifier;

// The pages in order; a page's index selects its store and kind.
enum TTemplatePage { tpWebsites, tpKeywords, tpCustomers, tpSubmission, tpAccess, tpReports, tpCount };

// The store of a page (the main window's); nullptr outside its lifetime.
TBaseTemplatesStorage *TemplateStoreOf(int APage);
// A new, empty store of the page's kind (for import and export files).
std::unique_ptr<TBaseTemplatesStorage> NewTemplateStore(int APage);

// The templates of one store as rows, with the kind's columns.
class TTemplateListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TTemplateListModel(int APage, TFormLang *ALang, QObject *parent = nullptr);

    int Page() const { return FPage; }
    // Shows the store's templates anew (after any change of the store).
    void Reset();
    TBaseTemplateItem *Template(int ARow) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TBaseTemplates *Templates() const;
    int FPage;
    TFormLang *FLang;
};

// One page's list in four styles: icons, small icons, list (a QListView)
// and details (a QTreeView), sharing model and selection.
class TTemplateListView : public QStackedWidget
{
    Q_OBJECT
public:
    enum { vsIcon, vsSmallIcon, vsList, vsReport };
    explicit TTemplateListView(TTemplateListModel *AModel, QWidget *parent = nullptr);

    int ViewStyle() const { return FStyle; }
    void SetViewStyle(int AStyle);
    QListView *ListView() const { return FList; }
    QTreeView *DetailsView() const { return FDetails; }
    QAbstractItemView *ActiveView() const;
    TTemplateListModel *Model() const { return FModel; }
    // Selected rows, ascending.
    QList<int> SelectedRows() const;
    void SelectRow(int ARow);

signals:
    void Activated(int ARow);
    void SelectionChanged();

private:
    TTemplateListModel *FModel;
    QListView *FList;
    QTreeView *FDetails;
    int FStyle = vsReport;
};

class TfrmTemplates : public TZTCustomForm
{
    Q_OBJECT
public:
    explicit TfrmTemplates(QWidget *parent = nullptr);
    ~TfrmTemplates() override;

    void LoadSettings() override;
    void SaveSettings() override;

    QTabWidget *PageControl() const { return FPages; }
    TTemplateListView *List(int APage) const { return FLists.at(APage); }
    TTemplateListView *CurrentList() const;
    QAction *Action(const QString &AName) const { return FActions.value(AName); }
    TZTShellChangeNotifier *Watcher() const { return FWatcher; }

    // The actions' work, on the current page.
    void NewTemplate();
    void EditTemplate();
    void DeleteTemplates();
    void RefreshList();
    void ImportTemplates();
    void ExportTemplates();
    // Reloads every store whose file another program changed.
    void ReloadChangedStores();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CreateActions();
    void UpdateActions();
    void UpdateStatus();
    void UpdateViewChecks();
    void SetCurrentViewStyle(int AStyle);
    void FillLists();
    // Locks the page's store for a change (reloading it when another program
    // saved it); false after telling the user it is in use.
    bool LockStore(TBaseTemplatesStorage *AStore, bool &AReloaded);
    void ReportFailure(const QString &AError);
    // Runs AChange (when given) and saves the store; on failure the store is
    // read back from its file and the user told. True when saved.
    bool SaveStore(TBaseTemplatesStorage *AStore, const std::function<void()> &AChange = {});
    void ContextMenu(const QPoint &APos);

    TFormLang *FLang;
    QTabWidget *FPages;
    QList<TTemplateListView *> FLists;
    QHash<QString, QAction *> FActions;
    TZTShellChangeNotifier *FWatcher;
};

extern TfrmTemplates *frmTemplates;

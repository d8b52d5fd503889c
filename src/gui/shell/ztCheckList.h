#pragma once
// The SEO check list: a fixed guide of twelve steps with their items, shown
// as a two-level tree with each step's progress and each item's state and
// helping function. Ticks are stored with their time in the bound project's
// SEOCheckList.
#include "core/ztBaseForm.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPersistentModelIndex>

class QAction;
class QTabWidget;
class QTextBrowser;
class QTreeView;
class TFormLang;
class TSEOCheckListItem;
class TSEOComponent;
class TSEOComponents;
class TZTProject;

// Steps at the top, their items below; columns: text, state, action.
class TCheckListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    TCheckListModel(TSEOComponents *guide, TFormLang *lang, QObject *parent = nullptr);

    // After the guide was rebuilt or reloaded.
    void Reset();
    void SetEnabled(bool enabled);
    bool Enabled() const { return m_enabled; }
    // The row under the mouse (drawn underlined); invalid for none.
    void SetHotIndex(const QModelIndex &index);

    TSEOComponent *StepOf(const QModelIndex &index) const;
    TSEOCheckListItem *ItemOf(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // An item was ticked or unticked by the user.
    void ItemToggled(TSEOCheckListItem *item);

private:
    TSEOComponents *m_guide;
    TFormLang *m_lang;
    bool m_enabled = false;
    QPersistentModelIndex m_hot;
};

class TfrmSEOCheckList : public TZTCustomForm
{
    Q_OBJECT
public:
    explicit TfrmSEOCheckList(QWidget *parent = nullptr);
    ~TfrmSEOCheckList() override;

    // Binds the pane to the project of the file: the open project when it is
    // that file, else one loaded here (and owned). False when anything fails.
    bool OpenProjectZT(const QString &AFileName);
    void CloseProject() override;

    TZTProject *Project() const { return FProject; }
    bool Modified() const { return FModified; }
    TSEOComponents *Guide() const { return FGuide; }
    TCheckListModel *Model() const { return FModel; }
    QTreeView *Tree() const { return tvCheckList; }

    // Runs the action of an item (column 2), giving it the item's help topic.
    void RunItemAction(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildGuide();
    void ShowComments(const QModelIndex &index);
    void ItemToggled(TSEOCheckListItem *item);
    // The guide's helper for a main-window action by its name: the main
    // window's own action when it has one by that name, else a stand-in that
    // shows the action's view.
    QAction *ActionFor(const QString &name);
    void FreeOwnProject();

    TFormLang *FLang;
    TSEOComponents *FGuide;
    TCheckListModel *FModel;
    QTreeView *tvCheckList;
    QTabWidget *pcComments;
    QTextBrowser *memComments;
    QHash<QString, QAction *> FActions;
    TZTProject *FProject = nullptr;
    bool FOwnsProject = false;
    bool FLoading = false;
    bool FModified = false;
    quint32 FExpanded = 0; // bit n: step n is expanded
};

#pragma once
// Editing filter groups: the "Edit Filter Group" dialog with its condition
// rows, the group panel of the filter strip, and the strip itself, which
// shows the groups from left to right with the AND/OR choice between them.
#include "analysis/ztFilterGroups.h"
#include "core/ztTypes.h"

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPointer>

#include <memory>

namespace Ui {
class TFilterCondition;
class TfrmFilterBlock;
} // namespace Ui
class QComboBox;
class QHBoxLayout;
class QLabel;
class QToolButton;
class TFormLang;

// One condition row of the dialog.
class TFilterCondition : public QWidget
{
    Q_OBJECT
public:
    TFilterCondition(const TFilterDataArray &AColumns, QWidget *AParent);
    ~TFilterCondition() override;

    void Clear(); // empties the value
    // The last row hides its logic line.
    void SetIsLast(bool AIsLast);

    int Column() const;
    // Refills the operators for the column's data type, the first selected.
    void SetColumn(int AColumn);
    TFilterOperator Condition() const;
    void SetCondition(TFilterOperator AOperator);
    QString Value() const;
    void SetValue(const QString &AValue);
    bool BoolAnd() const;
    void SetBoolAnd(bool ABoolAnd);

    QComboBox *ColumnBox() const;
    QComboBox *ConditionBox() const;
    QComboBox *LogicBox() const;

signals:
    void OnColumnChange();
    void OnRemoveClick();

private:
    void fillOperators();

    std::unique_ptr<Ui::TFilterCondition> ui;
    TFilterDataArray m_columns;
};

class TfrmFilterBlock : public QDialog
{
    Q_OBJECT
public:
    TfrmFilterBlock(const TFilterDataArray &AColumns, bool AIsNew, QWidget *AParent = nullptr);
    ~TfrmFilterBlock() override;

    // One row per condition of the group; one empty row for an empty group.
    void LoadBlock(const TFilterBlock *ABlock);
    // The rows with a value become the group's conditions, in order.
    void StoreBlock(TFilterBlock *ABlock) const;

    QList<TFilterCondition *> Rows() const { return m_rows; }
    TFilterCondition *AddRow();

private:
    void removeRow(TFilterCondition *ARow);
    void layoutRows();

    std::unique_ptr<Ui::TfrmFilterBlock> ui;
    TFormLang *m_lang;
    TFilterDataArray m_columns;
    QList<TFilterCondition *> m_rows;
};

// Shows the dialog for the group; OK writes the conditions into it and
// returns true, Cancel leaves it unchanged.
bool EditFilterBlock(const TFilterDataArray &AColumns, TFilterBlock *ABlock, bool AIsNew,
                     QWidget *AParent = nullptr);

// One group in the filter strip: its conditions in brackets, with delete and
// edit buttons.
class TFilterBlockView : public QFrame
{
    Q_OBJECT
public:
    explicit TFilterBlockView(QWidget *AParent = nullptr);

    TFilterBlock *FilterBlock() const { return m_block; }
    // Rebuilds the title from the group.
    void SetFilterBlock(TFilterBlock *ABlock);
    QString TitleHtml() const;
    QToolButton *EditButton() const { return m_edit; }
    QToolButton *RemoveButton() const { return m_remove; }

signals:
    void OnEditClick();
    void OnRemoveClick();

private:
    TFilterBlock *m_block = nullptr;
    QLabel *m_title;
    QToolButton *m_remove;
    QToolButton *m_edit;
};

// The strip under the optimisation view's pages: a label when there is no
// group, else the group panels with an OR/AND list between neighbours.
class TFilterStrip : public QWidget
{
    Q_OBJECT
public:
    TFilterStrip(TFilterBlocks *ABlocks, QWidget *AParent = nullptr);

    void SetColumns(const TFilterDataArray &AColumns) { m_columns = AColumns; }
    // Rebuilds the panels from the groups.
    void Rebuild();
    QList<TFilterBlockView *> Views() const { return m_views; }
    QList<QComboBox *> JoinBoxes() const { return m_joins; }
    QLabel *EmptyLabel() const { return m_empty; }

    // Adds a group and edits it; Cancel takes it away again.
    bool NewGroup();

signals:
    // The groups changed (edited, removed, joined anew).
    void GroupsChanged();

private:
    void editGroup(TFilterBlock *ABlock);
    void removeGroup(TFilterBlock *ABlock);

    TFilterBlocks *m_blocks;
    TFilterDataArray m_columns;
    QHBoxLayout *m_row;
    QLabel *m_empty;
    QList<TFilterBlockView *> m_views;
    QList<QComboBox *> m_joins;
};

/*
 * Edits groups of filter conditions and shows them side by side in a strip. A TFilterCondition is
 * one row of the dialog, TfrmFilterBlock loads a TFilterBlock into such rows and stores them back,
 * and EditFilterBlock wraps this so the block changes only on OK. TFilterStrip draws the blocks as
 * TFilterBlockView panels with OR/AND boxes between them, rebuilds them after a group is added,
 * edited or removed, and then emits GroupsChanged. At both levels BoolAnd sits on the left-hand
 * element or block and joins it to the next one.
 */
#include "analysis/ztFilterBlock.h"
#include "ui_ztFilterBlock.h"
#include "ui_ztFilterCondition.h"

#include "core/ztDataModule.h"
#include "core/ztFormLang.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The desktop theme may lack the icon, or there may be no theme at all; the style's own picture
// then stands in.
QIcon themedIcon(const char *name, QStyle::StandardPixmap fallback)
{
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

} // namespace

// ---- one condition row -------------------------------------------------------------------

TFilterCondition::TFilterCondition(const TFilterDataArray &AColumns, QWidget *AParent)
    : QWidget(AParent), ui(std::make_unique<Ui::TFilterCondition>()), m_columns(AColumns)
{
    ui->setupUi(this);
    // The translated texts may be empty, in which case the captions from the form stay.
    ui->btnRemove->setText(strSRemove.isEmpty() ? ui->btnRemove->text() : strSRemove);
    if (!strSLogOp.isEmpty())
        ui->lblLogOp->setText(strSLogOp);
    // The positions matter, not the words: item 0 is OR and item 1 is AND, as BoolAnd and
    // SetBoolAnd assume.
    if (!strSOR.isEmpty())
        ui->cbLogic->setItemText(0, strSOR);
    if (!strSAND.isEmpty())
        ui->cbLogic->setItemText(1, strSAND);
    for (const TFilterDataRec &c : m_columns)
        ui->cbColumn->addItem(c.DisplayName);
    ui->cbColumn->setCurrentIndex(m_columns.isEmpty() ? -1 : 0);
    // Called directly because the signal is connected only afterwards; that order also keeps
    // OnColumnChange from being emitted during construction.
    fillOperators();
    connect(ui->cbColumn, &QComboBox::currentIndexChanged, this, [this] {
        fillOperators();
        emit OnColumnChange();
    });
    connect(ui->btnRemove, &QPushButton::clicked, this, &TFilterCondition::OnRemoveClick);
}

TFilterCondition::~TFilterCondition() = default;

// Offers the operators that suit the column's data type and selects the first, so an earlier
// choice is lost. Without a valid column the string operators are used. The operator itself
// travels as item data, which keeps Condition independent of the translated names and of the list
// order.
void TFilterCondition::fillOperators()
{
    ui->cbCondition->clear();
    const int column = Column();
    const TFilterDatatype type = column >= 0 && column < m_columns.size() ? m_columns[column].DataType : fdString;
    for (const TFilterOperator op : FilterOperatorsFor(type))
        ui->cbCondition->addItem(FilterOperatorName(op), int(op));
    ui->cbCondition->setCurrentIndex(0);
}

void TFilterCondition::Clear()
{
    ui->edValue->clear();
}

// The logic box links a row to the one below it, so the last row hides it. Its value is kept while
// hidden and counts again once another row follows.
void TFilterCondition::SetIsLast(bool AIsLast)
{
    ui->pnlLogic->setVisible(!AIsLast);
}

int TFilterCondition::Column() const
{
    return ui->cbColumn->currentIndex();
}

// Selecting the column that is already current emits no signal, so the operators are refilled by
// hand to give the same result in both cases. Since this resets the operator, SetColumn must be
// called before SetCondition.
void TFilterCondition::SetColumn(int AColumn)
{
    if (AColumn == Column())
        fillOperators();
    else
        ui->cbColumn->setCurrentIndex(AColumn); // refills through the signal
}

TFilterOperator TFilterCondition::Condition() const
{
    const QVariant op = ui->cbCondition->currentData();
    return op.isValid() ? TFilterOperator(op.toInt()) : foContaining;
}

// An operator the current column type does not offer is not found, and the row keeps the one it
// has.
void TFilterCondition::SetCondition(TFilterOperator AOperator)
{
    const int i = ui->cbCondition->findData(int(AOperator));
    if (i >= 0)
        ui->cbCondition->setCurrentIndex(i);
}

QString TFilterCondition::Value() const
{
    return ui->edValue->text();
}

void TFilterCondition::SetValue(const QString &AValue)
{
    ui->edValue->setText(AValue);
}

bool TFilterCondition::BoolAnd() const
{
    return ui->cbLogic->currentIndex() == 1;
}

void TFilterCondition::SetBoolAnd(bool ABoolAnd)
{
    ui->cbLogic->setCurrentIndex(ABoolAnd ? 1 : 0);
}

QComboBox *TFilterCondition::ColumnBox() const
{
    return ui->cbColumn;
}

QComboBox *TFilterCondition::ConditionBox() const
{
    return ui->cbCondition;
}

QComboBox *TFilterCondition::LogicBox() const
{
    return ui->cbLogic;
}

// ---- the dialog -------------------------------------------------------------------------------

TfrmFilterBlock::TfrmFilterBlock(const TFilterDataArray &AColumns, bool AIsNew, QWidget *AParent)
    : QDialog(AParent), ui(std::make_unique<Ui::TfrmFilterBlock>()), m_columns(AColumns)
{
    // The dialog starts without rows; LoadBlock supplies them and leaves at least one.
    ui->setupUi(this);
    m_lang = new TFormLang(this, QStringLiteral("frmFilterBlock"));
    m_lang->Apply();
    setWindowTitle(AIsNew ? m_lang->Tr(QStringLiteral("IDS_0"), QStringLiteral("New Filter Group"))
                          : m_lang->Tr(QStringLiteral("IDS_1"), QStringLiteral("Edit Filter Group")));
    // Wheel steps of the rows follow the system's lines per notch.
    ui->sbConditions->verticalScrollBar()->setSingleStep(fontMetrics().height());
    connect(ui->btnAddCondition, &QPushButton::clicked, this, [this] {
        TFilterCondition *row = AddRow();
        // The new row takes the focus, so the user can go on by keyboard from its first field.
        row->ColumnBox()->setFocus();
    });
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmFilterBlock::~TfrmFilterBlock() = default;

// The form's layout ends with a spacer, and inserting at count minus one keeps it last: with the
// spacer alone the row goes to 0, the next one to 1. m_rows has the same order as the layout, and
// LoadBlock and StoreBlock build on it.
TFilterCondition *TfrmFilterBlock::AddRow()
{
    auto *row = new TFilterCondition(m_columns, ui->pnlConditions);
    auto *layout = static_cast<QVBoxLayout *>(ui->pnlConditions->layout());
    layout->insertWidget(layout->count() - 1, row); // before the closing spacer
    m_rows.append(row);
    connect(row, &TFilterCondition::OnRemoveClick, this, [this, row] { removeRow(row); });
    layoutRows();
    return row;
}

void TfrmFilterBlock::removeRow(TFilterCondition *ARow)
{
    // Cleared first, so that in the case of a single row this is the whole effect and the dialog
    // never runs out of rows.
    ARow->Clear();
    if (m_rows.size() <= 1)
        return; // the last row is only emptied
    m_rows.removeOne(ARow);
    ARow->hide();
    ARow->deleteLater(); // its own button is still running
    // Run after the row has left m_rows, so that the new last row hides its logic box and the tab
    // chain skips the one going away.
    layoutRows();
    m_rows.last()->ColumnBox()->setFocus();
}

// Must follow each change of m_rows. It marks the last row and links the tab order as column,
// operator, value, remove button and logic box, then on to the next row and finally to the add
// button.
void TfrmFilterBlock::layoutRows()
{
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->SetIsLast(i == m_rows.size() - 1);
    // Tab order follows the rows.
    QWidget *previous = ui->sbConditions;
    for (TFilterCondition *row : m_rows) {
        // The value field and the button are looked up by their object names, which therefore have
        // to match the form.
        for (QWidget *w : {static_cast<QWidget *>(row->ColumnBox()), static_cast<QWidget *>(row->ConditionBox()),
                           row->findChild<QWidget *>(QStringLiteral("edValue")),
                           row->findChild<QWidget *>(QStringLiteral("btnRemove")),
                           static_cast<QWidget *>(row->LogicBox())}) {
            setTabOrder(previous, w);
            previous = w;
        }
    }
    setTabOrder(previous, ui->btnAddCondition);
}

// Meant for a fresh dialog, as rows are appended to those already there. The setters run in a
// fixed order: the column refills the operator list from which SetCondition then picks.
void TfrmFilterBlock::LoadBlock(const TFilterBlock *ABlock)
{
    const TFilterElements *elements = ABlock->Elements();
    for (int i = 0; i < elements->Count(); ++i) {
        const TFilterElement *e = elements->Items(i);
        TFilterCondition *row = AddRow();
        row->SetColumn(e->ColumnIndex);
        row->SetCondition(e->FilterOperator);
        row->SetValue(e->Value);
        row->SetBoolAnd(e->BoolAnd);
    }
    if (m_rows.isEmpty())
        AddRow();
}

// Replaces the block's elements with the rows that have a value; rows left empty are dropped. Of
// three rows with values "a", "" and "b", two elements remain, and the first keeps its own
// BoolAnd, which now joins it to "b".
void TfrmFilterBlock::StoreBlock(TFilterBlock *ABlock) const
{
    TFilterElements *elements = ABlock->Elements();
    elements->Clear();
    for (const TFilterCondition *row : m_rows) {
        if (row->Value().isEmpty())
            continue;
        TFilterElement *e = elements->Add();
        e->ColumnIndex = row->Column();
        // Title and type are copied next to the index, so the block can be shown later without the
        // column list. With no valid column these two fields are not set.
        if (e->ColumnIndex >= 0 && e->ColumnIndex < m_columns.size()) {
            e->ColumnTitle = m_columns[e->ColumnIndex].DisplayName;
            e->ColumnDataType = m_columns[e->ColumnIndex].DataType;
        }
        e->FilterOperator = row->Condition();
        e->Value = row->Value();
        e->BoolAnd = row->BoolAnd();
    }
}

// The block is read at the start and written only after OK, so Cancel returns false with the block
// unchanged.
bool EditFilterBlock(const TFilterDataArray &AColumns, TFilterBlock *ABlock, bool AIsNew, QWidget *AParent)
{
    TfrmFilterBlock dialog(AColumns, AIsNew, AParent);
    dialog.LoadBlock(ABlock);
    if (!dialog.Rows().isEmpty())
        dialog.Rows().first()->ColumnBox()->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.StoreBlock(ABlock);
    return true;
}

// ---- a group in the strip ------------------------------------------------------------------------

TFilterBlockView::TFilterBlockView(QWidget *AParent) : QFrame(AParent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblFilterTitle"));
    // The title comes as HTML from TitleHtml, which colours columns and values.
    m_title->setTextFormat(Qt::RichText);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(10);
    m_title->setFont(font);
    layout->addWidget(m_title);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    m_remove = new QToolButton(this);
    m_remove->setObjectName(QStringLiteral("btnRemoveGroup"));
    m_remove->setIcon(themedIcon("edit-delete", QStyle::SP_TrashIcon));
    m_remove->setAutoRaise(true);
    m_remove->setToolTip(strSRemove);
    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    m_edit = new QToolButton(this);
    m_edit->setObjectName(QStringLiteral("btnEditGroup"));
    m_edit->setIcon(themedIcon("document-edit", QStyle::SP_FileDialogDetailedView));
    m_edit->setAutoRaise(true);
    bar->addWidget(m_remove);
    bar->addWidget(separator);
    bar->addWidget(m_edit);
    bar->addStretch();
    layout->addLayout(bar);
    connect(m_remove, &QToolButton::clicked, this, &TFilterBlockView::OnRemoveClick);
    connect(m_edit, &QToolButton::clicked, this, &TFilterBlockView::OnEditClick);
}

// Builds one line such as "( Name contains abc AND Size equals 5 )", with the join word taken from
// the element on its left and none after the last.
QString TFilterBlockView::TitleHtml() const
{
    if (!m_block)
        return QString();
    QString html = QStringLiteral("<b>(</b>");
    const TFilterElements *elements = m_block->Elements();
    for (int i = 0; i < elements->Count(); ++i) {
        const TFilterElement *e = elements->Items(i);
        // Names and values are escaped, so a "<" typed by the user appears as text and not as
        // markup. The three go into one arg call, which fills the places in a single pass: a value
        // containing "%2" is not taken for a placeholder.
        html += QStringLiteral(" <span style=\"color:#0066cc\">%1</span> <b>%2</b> "
                               "<span style=\"color:#800000\">%3</span>")
                    .arg(e->ColumnTitle.toHtmlEscaped(), FilterOperatorName(e->FilterOperator).toHtmlEscaped(),
                         e->Value.toHtmlEscaped());
        if (i < elements->Count() - 1)
            html += QStringLiteral(" <b>%1</b>").arg(FilterJoinName(e->BoolAnd).toHtmlEscaped());
    }
    return html + QStringLiteral(" <b>)</b>");
}

// Keeps the pointer without taking ownership. The title is a snapshot, so a changed block needs
// another call, or a new panel as the strip makes.
void TFilterBlockView::SetFilterBlock(TFilterBlock *ABlock)
{
    m_block = ABlock;
    m_title->setText(TitleHtml());
    // 300 pixels, widened to 20 past the closing bracket.
    setFixedWidth(std::max(300, m_title->sizeHint().width() + 20 + layout()->contentsMargins().left()));
}

// ---- the strip ---------------------------------------------------------------------------------------

TFilterStrip::TFilterStrip(TFilterBlocks *ABlocks, QWidget *AParent) : QWidget(AParent), m_blocks(ABlocks)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbFilterGroups"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    m_row = new QHBoxLayout(content);
    m_row->setContentsMargins(4, 4, 4, 4);
    m_empty = new QLabel(content);
    m_empty->setObjectName(QStringLiteral("lblNoFilter"));
    m_empty->setText(QStringLiteral("No filter defined. To create a filter, click \"New Filter Condition.\""));
    // The hint label stays in the layout at index 0 and the stretch at the end; Rebuild places the
    // panels between them. Both must exist before the call to Rebuild below.
    m_row->addWidget(m_empty);
    m_row->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
    Rebuild();
}

// Drops the old panels and join boxes and makes new ones from m_blocks, so handlers never hold on
// to a block from an earlier state of the list.
void TFilterStrip::Rebuild()
{
    for (TFilterBlockView *v : std::as_const(m_views)) {
        v->hide();
        v->deleteLater(); // a panel's own button may be what started this
    }
    for (QComboBox *c : std::as_const(m_joins)) {
        c->hide();
        c->deleteLater();
    }
    m_views.clear();
    m_joins.clear();
    m_empty->setVisible(m_blocks->Count() == 0);
    QWidget *content = m_empty->parentWidget();
    // Index 0 is the hint label, so the first panel goes to 1, the first join box to 2 and the
    // second panel to 3. Old widgets waiting for deletion may still be in the layout; they are
    // pushed behind the new ones and, being hidden, take no room.
    int at = 1;
    for (int i = 0; i < m_blocks->Count(); ++i) {
        TFilterBlock *block = m_blocks->Items(i);
        if (i > 0) {
            TFilterBlock *left = m_blocks->Items(i - 1);
            auto *join = new QComboBox(content);
            join->setObjectName(QStringLiteral("cbJoin%1").arg(i - 1));
            join->addItems({strSOR.isEmpty() ? QStringLiteral("OR") : strSOR,
                            strSAND.isEmpty() ? QStringLiteral("AND") : strSAND});
            join->setFixedWidth(64);
            join->setCurrentIndex(left->BoolAnd ? 1 : 0);
            // activated fires for a choice by the user and not for setCurrentIndex, so filling the
            // box does not announce a change. No rebuild is needed, as the panels do not show the
            // join between groups.
            connect(join, &QComboBox::activated, this, [this, left](int index) {
                left->BoolAnd = index == 1;
                emit GroupsChanged();
            });
            m_row->insertWidget(at++, join, 0, Qt::AlignVCenter);
            m_joins.append(join);
        }
        auto *view = new TFilterBlockView(content);
        view->setObjectName(QStringLiteral("FilterBlockView%1").arg(i));
        view->SetFilterBlock(block);
        // The handlers capture the block itself, not its number i; removeGroup asks for the
        // position at the moment of the click.
        connect(view, &TFilterBlockView::OnEditClick, this, [this, block] { editGroup(block); });
        connect(view, &TFilterBlockView::OnRemoveClick, this, [this, block] { removeGroup(block); });
        m_row->insertWidget(at++, view);
        m_views.append(view);
    }
}

// The block is added first so that the dialog has something to fill, and is taken out again on
// Cancel. The panels were not rebuilt in between, so the strip still shows the right groups and no
// signal is due.
bool TFilterStrip::NewGroup()
{
    TFilterBlock *block = m_blocks->Add();
    if (!EditFilterBlock(m_columns, block, true, window())) {
        m_blocks->Delete(block->Index());
        return false;
    }
    Rebuild();
    emit GroupsChanged();
    return true;
}

void TFilterStrip::editGroup(TFilterBlock *ABlock)
{
    if (!EditFilterBlock(m_columns, ABlock, false, window()))
        return;
    // The strip is brought up to date before the signal, so a listener finds panels and blocks in
    // agreement.
    Rebuild();
    emit GroupsChanged();
}

void TFilterStrip::removeGroup(TFilterBlock *ABlock)
{
    // Deleting comes before the rebuild, which then reads the shortened list, rejoins the
    // neighbours and shows the hint again when no group is left.
    m_blocks->Delete(ABlock->Index());
    Rebuild();
    emit GroupsChanged();
}

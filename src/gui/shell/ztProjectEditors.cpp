/*
 * Three small modal dialogs, for a keyword list, a task's account and a delimited list of values,
 * each with a function that runs it. These functions copy the caller's values into the dialog and
 * write them back only on OK, so after Cancel the caller's variables are unchanged. The buttons
 * are enabled from the current content of the fields, and the value list repeats those conditions
 * in its slots.
 */
#include "shell/ztProjectEditors.h"

#include "core/ztFormLang.h"
#include "core/ztProjectSetup.h"
#include "core/ztToolRegistry.h"
#include "ui_ztKeywordAssist.h"
#include "ui_ztMultiLineEdit.h"
#include "ui_ztTaskPassword.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QStringListModel>

namespace {
// The form must have the boxes edKey1 to edKey15: the loops use what Box returns without a null
// test.
constexpr int kKeywordBoxes = 15;

QWidget *parentOr(QWidget *AParent)
{
    return AParent ? AParent : QApplication::activeWindow();
}
} // namespace

// ---------------------------------------------------------------- keywords

TfrmKeywordAssist::TfrmKeywordAssist(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmKeywordAssist>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FLang = new TFormLang(this, QStringLiteral("TfrmKeywordAssist"));
    FLang->Apply();
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Button3, &QPushButton::clicked, this, &TfrmKeywordAssist::FromClipboard);
    // Another program can change the clipboard while the dialog is open, so the button follows it.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TfrmKeywordAssist::UpdateClipboardButton);
    UpdateClipboardButton();
}

TfrmKeywordAssist::~TfrmKeywordAssist() = default;

QLineEdit *TfrmKeywordAssist::Box(int n) const
{
    // Looks the box up by name; n counts from 1, while the lists count from 0.
    return findChild<QLineEdit *>(QStringLiteral("edKey%1").arg(n));
}

void TfrmKeywordAssist::SetKeywords(const QStringList &AKeywords)
{
    // Positions past the end of the list yield an empty string, so three keywords fill boxes 1 to
    // 3 and clear 4 to 15.
    for (int n = 1; n <= kKeywordBoxes; ++n)
        Box(n)->setText(AKeywords.value(n - 1).trimmed());
}

QStringList TfrmKeywordAssist::Keywords() const
{
    QStringList keywords;
    // Gaps close up: with only boxes 1 and 4 filled, the result has two entries. Order and
    // duplicates are kept.
    for (int n = 1; n <= kKeywordBoxes; ++n) {
        const QString k = Box(n)->text().trimmed();
        if (!k.isEmpty())
            keywords << k;
    }
    return keywords;
}

void TfrmKeywordAssist::UpdateClipboardButton()
{
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    // Needs both a registered preview tool and some text on the clipboard.
    ui->Button3->setEnabled(bool(ToolProviders().ClipboardPreview) && clip && clip->hasText() && !clip->text().isEmpty());
}

void TfrmKeywordAssist::FromClipboard()
{
    QStringList fields;
    if (!Tools::ClipboardPreview(this, fields))
        return;
    // Only fields with content are taken over: "a", "", "c" sets boxes 1 and 3 and leaves box 2 as
    // it was.
    for (int n = 1; n <= kKeywordBoxes; ++n)
        if (!fields.value(n - 1).isEmpty())
            Box(n)->setText(fields.value(n - 1));
}

bool EditKeywordList(QStringList &Keywords, QWidget *AParent)
{
    TfrmKeywordAssist dialog(parentOr(AParent));
    dialog.SetKeywords(Keywords);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Keywords = dialog.Keywords();
    return true;
}

// ---------------------------------------------------------------- run-as account

TfrmTaskPassword::TfrmTaskPassword(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmTaskPassword>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FLang = new TFormLang(this, QStringLiteral("TfrmTaskPassword"));
    FLang->Apply();
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->edtPass1, &QLineEdit::textChanged, this, &TfrmTaskPassword::UpdateOK);
    connect(ui->edtPass2, &QLineEdit::textChanged, this, &TfrmTaskPassword::UpdateOK);
    UpdateOK();
}

TfrmTaskPassword::~TfrmTaskPassword() = default;

void TfrmTaskPassword::UpdateOK()
{
    // Two empty fields are equal too, so OK is enabled from the start and an empty password can be
    // entered.
    ui->btnOK->setEnabled(ui->edtPass1->text() == ui->edtPass2->text());
}

bool AskTaskAccount(QString &Account, QString &Password, QWidget *AParent)
{
    TfrmTaskPassword dialog(AParent);
    QString user = Account;
    // Without a given account the login name is proposed: the USER variable, or the name of the
    // home folder if that is not set.
    if (user.isEmpty())
        user = qEnvironmentVariable("USER", QDir::home().dirName());
    dialog.Form()->edtAccount->setText(user);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Account = dialog.Form()->edtAccount->text();
    // Either field would do, since OK is enabled only while both are the same.
    Password = dialog.Form()->edtPass1->text();
    return true;
}

// ---------------------------------------------------------------- value lists

TfrmMultiLineEditor::TfrmMultiLineEditor(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmMultiLineEditor>()), FModel(new QStringListModel(this))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FLang = new TFormLang(this, QStringLiteral("TfrmMultiLineEditor"));
    FLang->Apply();
    // Must come before the connection to selectionModel below, because setModel gives the view a
    // new selection model.
    ui->lbStrings->setModel(FModel);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmMultiLineEditor::Add);
    connect(ui->btnReplace, &QPushButton::clicked, this, &TfrmMultiLineEditor::Replace);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TfrmMultiLineEditor::Delete);
    connect(ui->edtValue, &QLineEdit::textChanged, this, &TfrmMultiLineEditor::UpdateButtons);
    connect(ui->lbStrings->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmMultiLineEditor::RowSelected);
    UpdateButtons();
}

TfrmMultiLineEditor::~TfrmMultiLineEditor() = default;

void TfrmMultiLineEditor::SetValue(const QString &ACaption, const QString &AValue)
{
    // The label's text serves as the title without its colon: "Folders:" becomes "Folders".
    setWindowTitle(QString(ACaption).remove(QLatin1Char(':')));
    ui->lblCaption->setText(ACaption);
    FModel->setStringList(vx::DelimitedListLines(AValue));
    // Starts on the first value; -1 for an empty list clears the field and disables Replace and
    // Delete.
    SelectRow(FModel->rowCount() > 0 ? 0 : -1);
}

QString TfrmMultiLineEditor::Value() const
{
    return vx::JoinDelimitedList(FModel->stringList());
}

int TfrmMultiLineEditor::SelectedRow() const
{
    // The current row counts only if it is also selected, since a view can have a current row that
    // is not marked.
    const QModelIndex current = ui->lbStrings->currentIndex();
    return current.isValid() && ui->lbStrings->selectionModel()->isSelected(current) ? current.row() : -1;
}

void TfrmMultiLineEditor::SelectRow(int ARow)
{
    // A row outside the list means no selection, so callers may pass -1.
    if (ARow < 0 || ARow >= FModel->rowCount()) {
        ui->lbStrings->selectionModel()->clearCurrentIndex();
        ui->lbStrings->selectionModel()->clearSelection();
    } else {
        ui->lbStrings->setCurrentIndex(FModel->index(ARow));
    }
    // Called directly because currentChanged is not sent when the row was already current, as
    // after Replace; the field and buttons would otherwise keep their old state.
    RowSelected();
}

void TfrmMultiLineEditor::RowSelected()
{
    const int row = SelectedRow();
    // Choosing a row overwrites the field, including a typed value that was not added yet.
    ui->edtValue->setText(row >= 0 ? FModel->stringList().at(row) : QString());
    UpdateButtons();
}

void TfrmMultiLineEditor::UpdateButtons()
{
    const QString value = ui->edtValue->text().trimmed();
    // Add and Replace need a value the list does not contain yet. Right after a row is chosen, the
    // field repeats that row, so both stay disabled until the text is changed.
    const bool canAdd = !value.isEmpty() && !vx::ContainsText(FModel->stringList(), value);
    ui->btnAdd->setEnabled(canAdd);
    ui->btnReplace->setEnabled(canAdd && SelectedRow() >= 0);
    ui->btnDelete->setEnabled(SelectedRow() >= 0);
}

void TfrmMultiLineEditor::Add()
{
    // The slot can also be called without the button, so its state is tested here to keep empty
    // and repeated values out.
    if (!ui->btnAdd->isEnabled())
        return;
    QStringList lines = FModel->stringList();
    lines << ui->edtValue->text().trimmed();
    // Setting the whole list resets the model and with it the selection; the new last row is
    // selected afterwards.
    FModel->setStringList(lines);
    SelectRow(int(lines.size()) - 1);
}

void TfrmMultiLineEditor::Replace()
{
    const int row = SelectedRow();
    if (!ui->btnReplace->isEnabled() || row < 0)
        return;
    // Changes the one row in place, so the order of the values stays the same.
    FModel->setData(FModel->index(row), ui->edtValue->text().trimmed());
    SelectRow(row);
}

void TfrmMultiLineEditor::Delete()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    FModel->removeRow(row);
    // The value that moved up into the gap is selected, or the new last one. Of three rows,
    // deleting row 1 selects row 1 again and deleting row 2 selects min(2, 1) = 1; deleting the
    // only row gives -1, no selection.
    SelectRow(qMin(row, FModel->rowCount() - 1));
}

bool EditDelimitedList(const QString &Caption, QString &Value, QWidget *AParent)
{
    TfrmMultiLineEditor dialog(parentOr(AParent));
    dialog.SetValue(Caption, Value);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The list is joined again by the counterpart of the split in SetValue.
    Value = dialog.Value();
    return true;
}

/*
 * Asks for one line of text and can offer and extend a list of earlier answers. ShowInputQuery
 * builds the dialog, loads the history, sets the start value and runs it; only an accepted dialog
 * changes the caller's text and saves the history. OK stays disabled while the text is blank.
 */
#include "core/ztInputQueryDlg.h"

#include "core/ztFormLang.h"
#include "core/ztProjectLock.h"
#include "core/ztProjectSetup.h"
#include "ui_ztInputQueryDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

TfrmInputQuery::TfrmInputQuery(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmInputQuery>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowIcon(QApplication::windowIcon());
    FLang = new TFormLang(this, QStringLiteral("TfrmInputQuery"));
    FLang->Apply();
    // An editable combo box completes from its entries by default, which could change what the
    // user types into an old answer.
    ui->edtValue->setCompleter(nullptr);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->edtValue, &QComboBox::editTextChanged, this, &TfrmInputQuery::UpdateOK);
    // Sets the button for the starting text, since no edit signal has come yet.
    UpdateOK();
}

TfrmInputQuery::~TfrmInputQuery() = default;

QString TfrmInputQuery::Value() const
{
    return ui->edtValue->currentText();
}

void TfrmInputQuery::SetValue(const QString &AValue)
{
    ui->edtValue->setEditText(AValue);
    ui->edtValue->lineEdit()->selectAll();
    UpdateOK();
}

void TfrmInputQuery::UpdateOK()
{
    ui->btnOK->setEnabled(!Value().trimmed().isEmpty());
}

bool ShowInputQuery(const QString &ACaption, const QString &APrompt, QString &AValue,
                    const QString &AIdent, QWidget *AParent)
{
    TfrmInputQuery dialog(AParent ? AParent : QApplication::activeWindow());
    if (!ACaption.isEmpty())
        dialog.setWindowTitle(ACaption);
    if (!APrompt.isEmpty())
        dialog.Form()->lblPrompt->setText(APrompt);
    QStringList history;
    if (!AIdent.isEmpty()) {
        LoadMRU(history, AIdent);
        dialog.Form()->edtValue->addItems(history);
    }
    // Comes after addItems, because adding to an empty box selects its first entry and would
    // replace the value.
    dialog.SetValue(AValue);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AValue = dialog.Value();
    if (!AIdent.isEmpty()) {
        vx::AddToInputHistory(history, AValue);
        SaveMRU(history, AIdent);
    }
    return true;
}

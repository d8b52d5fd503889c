/*
 * Asks for an e-mail address and a password in a modal dialog: EditGoogleAccount fills both boxes,
 * runs the dialog and copies the boxes back when OK is pressed.
 */
#include "ranking/ztGoogleAccount.h"

#include "core/ztFormLang.h"
#include "ui_ztGoogleAccount.h"

TfrmGoogleAccount::TfrmGoogleAccount(QWidget *AParent) : QDialog(AParent), ui(new Ui::frmGoogleAccount)
{
    ui->setupUi(this);
    m_lang = new TFormLang(this, QStringLiteral("frmGoogleAccount"));
    m_lang->Apply();
    connect(ui->chkHide, &QCheckBox::clicked, this, &TfrmGoogleAccount::applyHide);
    connect(ui->edtEmail, &QLineEdit::textChanged, this, &TfrmGoogleAccount::updateActions);
    connect(ui->edtPassword, &QLineEdit::textChanged, this, &TfrmGoogleAccount::updateActions);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateActions();
}

TfrmGoogleAccount::~TfrmGoogleAccount()
{
    delete ui;
}

void TfrmGoogleAccount::showEvent(QShowEvent *AEvent)
{
    // Set before the window appears, so a password filled in beforehand is already masked or
    // readable as chkHide says.
    applyHide();
    QDialog::showEvent(AEvent);
}

void TfrmGoogleAccount::applyHide()
{
    ui->edtPassword->setEchoMode(ui->chkHide->isChecked() ? QLineEdit::Password : QLineEdit::Normal);
}

void TfrmGoogleAccount::updateActions()
{
    // Spaces count as input, because neither text is trimmed.
    ui->btnOK->setEnabled(!ui->edtEmail->text().isEmpty() && !ui->edtPassword->text().isEmpty());
}

bool EditGoogleAccount(QWidget *AParent, QString &AEmail, QString &APassword)
{
    TfrmGoogleAccount dialog(AParent);
    dialog.Form()->edtEmail->setText(AEmail);
    dialog.Form()->edtPassword->setText(APassword);
    // Cancel returns before the assignments and leaves the caller's strings as they were.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AEmail = dialog.Form()->edtEmail->text();
    APassword = dialog.Form()->edtPassword->text();
    return true;
}

/*
 * Edits one account through a dialog that leaves the account untouched until OK. The constructor
 * fills the fields from the account and makes a working copy, which UpdateIcon uses for the
 * address and icon of a fetch. Both closing buttons end in done, which calls Apply for an accepted
 * dialog and saves the window placement. EditSocialAccount wraps this in a modal call, and the
 * account has to outlive it because the dialog keeps just a pointer.
 */
#include "offpage/ztSocialAccount.h"

#include "core/FormPlacement.h"
#include "core/ztFormLang.h"
#include "core/ztHelp.h"
#include "offpage/ztSocialIcons.h"
#include "offpage/ztSocialStorage.h"
#include "ui_ztSocialAccount.h"

#include <QPointer>
#include <QPushButton>
#include <QShortcut>

namespace {
constexpr int kSocialAccountHelpContext = 86;
const QString kPlacementSection = QStringLiteral("Tools\\Social Bookmarks\\Account");
} // namespace

TfrmSocialAccount::TfrmSocialAccount(TSocialAccount *AAccount, QWidget *AParent)
    : QDialog(AParent), ui(new Ui::frmSocialAccount), m_account(AAccount), m_copy(std::make_unique<TSocialAccount>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_lang = new TFormLang(this, QStringLiteral("frmSocialAccount"));
    m_lang->Apply();
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [] { ShowHelpContext(kSocialAccountHelpContext); });

    m_copy->Assign(m_account);
    ui->edtName->setText(m_account->Name);
    ui->edtLocation->setText(m_account->URL());
    ui->edtUserName->setText(m_account->UserName);
    ui->edtPassword->setText(m_account->Password());
    ui->memComments->setPlainText(m_account->Comments);
    if (m_account->PasswordUnreadable())
        ui->lblStatus->setText(m_lang->Tr(QStringLiteral("IDS_Unreadable"),
                                          QStringLiteral("The stored password cannot be decrypted with your key. "
                                                         "Enter the password again.")));
    showIcon();

    // These three fields alone decide whether OK is enabled; address and comments may stay empty.
    for (QLineEdit *edit : {ui->edtName, ui->edtUserName, ui->edtPassword})
        connect(edit, &QLineEdit::textChanged, this, &TfrmSocialAccount::updateActions);
    connect(ui->btnUpdateIcon, &QPushButton::clicked, this, &TfrmSocialAccount::UpdateIcon);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateActions();

    // The size the user gave it last time, centred on the window it belongs to.
    LoadFormPlacement(this, kPlacementSection);
    if (QWidget *over = AParent ? AParent->window() : nullptr)
        move(over->geometry().center() - rect().center());
}

TfrmSocialAccount::~TfrmSocialAccount()
{
    delete ui;
}

void TfrmSocialAccount::updateActions()
{
    ui->btnOK->setEnabled(!ui->edtName->text().trimmed().isEmpty() && !ui->edtUserName->text().trimmed().isEmpty()
                          && !ui->edtPassword->text().trimmed().isEmpty());
    ui->btnUpdateIcon->setEnabled(!m_updating);
}

void TfrmSocialAccount::showIcon()
{
    const QImage &image = m_copy->FavIcon()->Image();
    ui->imgIcon->setPixmap(image.isNull() ? GenericPageIcon().pixmap(16, 16) : FavIconPixmap(image));
}

void TfrmSocialAccount::UpdateIcon()
{
    if (m_updating)
        return;
    m_copy->SetURL(ui->edtLocation->text().trimmed());
    // The flag is set before updateActions, which reads it to disable the button; the callback
    // clears it in the same order.
    m_updating = true;
    ui->lblStatus->clear();
    updateActions();
    setCursor(Qt::BusyCursor);
    FetchFavIconAsync(this, m_copy->URL(), [this](const std::optional<QImage> &icon) {
        m_updating = false;
        unsetCursor();
        // The icon goes into the working copy alone and reaches the account through Apply, so
        // Cancel drops it. A failed fetch keeps the icon shown before.
        if (icon) {
            m_copy->FavIcon()->SetImage(*icon);
            showIcon();
        } else {
            ui->lblStatus->setText(m_lang->Tr(QStringLiteral("IDS_NoIcon"),
                                              QStringLiteral("The site's icon could not be fetched.")));
        }
        updateActions();
    });
}

void TfrmSocialAccount::Apply()
{
    m_account->Name = ui->edtName->text().trimmed();
    m_account->SetURL(ui->edtLocation->text().trimmed());
    m_account->UserName = ui->edtUserName->text().trimmed();
    // The password is stored as typed, unlike the trimmed name, address and user name, since
    // spaces can belong to it.
    m_account->SetPassword(ui->edtPassword->text());
    m_account->Comments = ui->memComments->toPlainText();
    m_account->Bookmarks()->Assign(m_copy->Bookmarks());
    m_account->FavIcon()->Assign(m_copy->FavIcon());
}

void TfrmSocialAccount::done(int AResult)
{
    if (AResult == QDialog::Accepted) {
        // An accept that arrives while a required field is blank is dropped here and the dialog
        // stays open. Cancel skips this test and still saves the placement.
        if (!ui->btnOK->isEnabled())
            return;
        Apply();
    }
    SaveFormPlacement(this, kPlacementSection);
    QDialog::done(AResult);
}

bool EditSocialAccount(TSocialAccount *AAccount, QWidget *AParent)
{
    // Without an account there is nothing to edit, and the result is the same as for Cancel.
    if (!AAccount)
        return false;
    TfrmSocialAccount dialog(AAccount, AParent);
    return dialog.exec() == QDialog::Accepted;
}

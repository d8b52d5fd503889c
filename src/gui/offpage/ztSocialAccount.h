#pragma once
// The account dialog: name, address, login, comments and the site's icon,
// which "Update Icon" fetches anew for the address typed.
#include <QDialog>

#include <memory>

namespace Ui {
class frmSocialAccount;
}
class TFormLang;
class TSocialAccount;

class TfrmSocialAccount : public QDialog
{
    Q_OBJECT
public:
    TfrmSocialAccount(TSocialAccount *AAccount, QWidget *AParent);
    ~TfrmSocialAccount() override;
    Ui::frmSocialAccount *Form() const { return ui; }
    // The working copy: the icon "Update Icon" fetched.
    TSocialAccount *WorkingCopy() const { return m_copy.get(); }
    // An icon fetch is under way.
    bool UpdatingIcon() const { return m_updating; }

    void UpdateIcon();
    // Writes the fields and the working copy's icon into the account.
    void Apply();

protected:
    void done(int AResult) override;

private:
    void updateActions();
    void showIcon();

    Ui::frmSocialAccount *ui;
    TFormLang *m_lang;
    TSocialAccount *m_account;
    std::unique_ptr<TSocialAccount> m_copy;
    bool m_updating = false;
};

// The dialog, modal, for the account; true when it was confirmed with OK
// (the account was then updated).
bool EditSocialAccount(TSocialAccount *AAccount, QWidget *AParent = nullptr);

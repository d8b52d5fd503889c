#pragma once
// The account of the keyword service: e-mail and password.
#include <QDialog>

namespace Ui {
class frmGoogleAccount;
}
class TFormLang;

class TfrmGoogleAccount : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGoogleAccount(QWidget *AParent);
    ~TfrmGoogleAccount() override;
    Ui::frmGoogleAccount *Form() const { return ui; }

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void applyHide();
    void updateActions();

    Ui::frmGoogleAccount *ui;
    TFormLang *m_lang;
};

// The boxes start with AEmail and APassword; on OK both hold what was typed.
bool EditGoogleAccount(QWidget *AParent, QString &AEmail, QString &APassword);

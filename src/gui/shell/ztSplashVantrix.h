#pragma once
// The splash window shown while the program starts.
#include <QWidget>

namespace Ui {
class TfrmSplashMain;
}
class TFormLang;

class TfrmSplashMain : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSplashMain(QWidget *parent = nullptr);
    ~TfrmSplashMain() override;

    // Shows the window centred on the screen and paints it at once.
    void ShowNow();

    Ui::TfrmSplashMain *ui;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TFormLang *m_lang;
    QString m_versionText, m_copyrightText;
};

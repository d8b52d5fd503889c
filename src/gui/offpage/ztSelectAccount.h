#pragma once
// The account chooser of the bookmarks browser: one button per account of the
// site; a click fills the login form with that account and closes the
// chooser. Not modal; it closes when it loses the focus and frees itself.
#include <QWidget>

#include <functional>

class QButtonGroup;
class QToolButton;
class TFormLang;
class TSocialAccount;

class TfrmSelectAccount : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxCaptionLength = 60;
    using TChoose = std::function<void(TSocialAccount *AAccount)>;

    TfrmSelectAccount(const QList<TSocialAccount *> &AAccounts, TChoose AChoose, QWidget *ABrowser);

    QList<QToolButton *> Buttons() const;
    // "user - name": the hint trimmed; the caption cut to 60 characters and "...".
    static QString ButtonHint(const TSocialAccount *AAccount);
    static QString ButtonCaption(const TSocialAccount *AAccount);

protected:
    void changeEvent(QEvent *AEvent) override;

private:
    QButtonGroup *m_group;
    TFormLang *m_lang;
};

// Shows the chooser centred on ABrowser; AChoose runs for the button clicked.
TfrmSelectAccount *SelectAccount(const QList<TSocialAccount *> &AAccounts, TfrmSelectAccount::TChoose AChoose,
                                 QWidget *ABrowser);

#pragma once
// The three small editors of the project dialogs: fifteen keyword boxes,
// the account a scheduled job runs under, and a ";"-separated value list.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ui {
class TfrmKeywordAssist;
class TfrmTaskPassword;
class TfrmMultiLineEditor;
}
class QLineEdit;
class QStringListModel;
class TFormLang;

class TfrmKeywordAssist : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKeywordAssist(QWidget *parent = nullptr);
    ~TfrmKeywordAssist() override;
    Ui::TfrmKeywordAssist *Form() const { return ui.get(); }
    // Box n (1 to 15).
    QLineEdit *Box(int n) const;
    void SetKeywords(const QStringList &AKeywords);
    QStringList Keywords() const;
    void FromClipboard();

private:
    void UpdateClipboardButton();
    std::unique_ptr<Ui::TfrmKeywordAssist> ui;
    TFormLang *FLang;
};

class TfrmTaskPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTaskPassword(QWidget *parent = nullptr);
    ~TfrmTaskPassword() override;
    Ui::TfrmTaskPassword *Form() const { return ui.get(); }

private:
    void UpdateOK();
    std::unique_ptr<Ui::TfrmTaskPassword> ui;
    TFormLang *FLang;
};

class TfrmMultiLineEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMultiLineEditor(QWidget *parent = nullptr);
    ~TfrmMultiLineEditor() override;
    Ui::TfrmMultiLineEditor *Form() const { return ui.get(); }
    QStringListModel *Model() const { return FModel; }
    void SetValue(const QString &ACaption, const QString &AValue);
    QString Value() const;

    void Add();
    void Replace();
    void Delete();

private:
    int SelectedRow() const;
    void SelectRow(int ARow);
    void RowSelected();
    void UpdateButtons();
    std::unique_ptr<Ui::TfrmMultiLineEditor> ui;
    TFormLang *FLang;
    QStringListModel *FModel;
};

// Up to fifteen keywords in boxes; on OK (true) Keywords holds the non-empty
// boxes' trimmed texts in box order.
bool EditKeywordList(QStringList &Keywords, QWidget *AParent = nullptr);
// The account and password of a scheduled job (the passwords typed twice
// must match exactly); true on OK.
bool AskTaskAccount(QString &Account, QString &Password, QWidget *AParent = nullptr);
// A ";"-separated list edited line by line; Caption is the field label's
// caption. True on OK with the edited list in Value.
bool EditDelimitedList(const QString &Caption, QString &Value, QWidget *AParent = nullptr);

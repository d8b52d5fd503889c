#pragma once
// The prompt for one line of text, with an optional history of earlier
// answers kept per purpose in the settings section "MRU".
#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TfrmInputQuery;
}
class TFormLang;

class TfrmInputQuery : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInputQuery(QWidget *parent = nullptr);
    ~TfrmInputQuery() override;

    Ui::TfrmInputQuery *Form() const { return ui.get(); }
    QString Value() const;
    void SetValue(const QString &AValue);

private:
    void UpdateOK();

    std::unique_ptr<Ui::TfrmInputQuery> ui;
    TFormLang *FLang;
};

// Shows the prompt (ACaption and APrompt; the defaults "Input Query" and
// "Input:" when empty) with AValue to edit. True on OK with the text, as
// typed, in AValue; False on Cancel with AValue unchanged. A non-empty
// AIdent names the history offered in the drop-down and kept on OK.
bool ShowInputQuery(const QString &ACaption, const QString &APrompt, QString &AValue,
                    const QString &AIdent = QString(), QWidget *AParent = nullptr);

#pragma once
// Keywords typed or pasted freely, one per line.
#include <QDialog>
#include <QStringList>

namespace Ui {
class frmAddKeywords;
}
class TFormLang;

class TfrmAddKeywords : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddKeywords(QWidget *AParent);
    ~TfrmAddKeywords() override;

    // The editor's lines as they stand.
    QStringList Lines() const;
    Ui::frmAddKeywords *Form() const { return ui; }

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    Ui::frmAddKeywords *ui;
    TFormLang *m_lang;
};

// On OK AKeywords becomes the editor's lines (unfiltered).
bool ShowAddKeywords(QWidget *AParent, QStringList &AKeywords);

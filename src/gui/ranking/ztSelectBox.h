#pragma once
// Keywords from one of the stored keyword collections, ticked to be taken.
#include <QDialog>
#include <QStringList>

namespace Ui {
class frmKeywordsFromBox;
}
class QAction;
class TFormLang;
class TKeywordCheckModel;

class TfrmKeywordsFromBox : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKeywordsFromBox(QWidget *AParent);
    ~TfrmKeywordsFromBox() override;

    // The ticked keywords in list order.
    QStringList CheckedKeywords() const;
    Ui::frmKeywordsFromBox *Form() const { return ui; }
    TKeywordCheckModel *Model() const { return m_model; }

    QAction *acCheckAll, *acUncheckAll, *acInvert;

private:
    void collectionChosen(int AIndex);
    void updateActions();

    Ui::frmKeywordsFromBox *ui;
    TFormLang *m_lang;
    TKeywordCheckModel *m_model;
};

// On OK AKeywords holds the ticked keywords in list order.
bool SelectKeywordsFromBox(QWidget *AParent, QStringList &AKeywords);

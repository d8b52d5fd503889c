#pragma once
// Which keyword to ask which engine for how many top URLs.
#include <QDialog>

namespace Ui {
class frmGetTopURLs;
}
class TEngineInfo;
class TFormLang;

class TfrmGetTopURLs : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGetTopURLs(QWidget *AParent);
    ~TfrmGetTopURLs() override;

    TEngineInfo *Engine() const;
    // The number typed or chosen; 10 when it is not a number.
    int MaxMatches() const;
    Ui::frmGetTopURLs *Form() const { return ui; }

private:
    void updateActions();

    Ui::frmGetTopURLs *ui;
    TFormLang *m_lang;
};

// On OK: the keyword, the engine, the number; the engine's name is kept as
// the last one used.
bool ShowGetTopURLs(QWidget *APopupParent, QString &AKeyword, TEngineInfo *&AEngine, int &AMaxMatches);

// The engines of the engine database in a selection box, with their logos.
void FillEngineCombo(class QComboBox *ABox, const QList<TEngineInfo *> &AEngines, const QString &ASelect);
QList<TEngineInfo *> AllRankEngines();

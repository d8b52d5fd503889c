#pragma once
// The properties of a researched keyword: its figures and its top URLs,
// which the keyword analyzer can fetch again.
#include <QDialog>

#include <functional>

namespace Ui {
class frmKeywordDetails;
}
class QAbstractItemModel;
class QAction;
class TEngineInfo;
class TFormLang;
class TKeywordItem;
class TTopURLItem;
class TTopURLModel;

class TfrmKeywordDetails : public QDialog
{
    Q_OBJECT
public:
    // What the keyword analyzer offers the dialog; unset, its actions stay off.
    // AnalyzeKeyword: fetches the keyword's top URLs with the engine (none:
    // no link popularity), at most AMax; AnalyzeTopURLs: measures the given
    // top URLs for the keyword. Both true when the worker ended with OK.
    static std::function<bool(QWidget *AParent, TKeywordItem *AKeyword, TEngineInfo *AEngine, int AMax)>
        AnalyzeKeyword;
    static std::function<bool(QWidget *AParent, const QList<TTopURLItem *> &AItems, TEngineInfo *AEngine,
                              const QString &AKeyword)>
        AnalyzeTopURLs;

    explicit TfrmKeywordDetails(QWidget *AParent);
    ~TfrmKeywordDetails() override;

    void ShowKeyword(TKeywordItem *AItem);
    TEngineInfo *Engine() const;
    Ui::frmKeywordDetails *Form() const { return ui; }
    // The top URLs shown.
    QAbstractItemModel *Model() const;

    QAction *acGetTopURLs, *acAnalyzeURL;

private:
    void updateActions();
    void getTopURLs();
    void analyzeURLs();

    Ui::frmKeywordDetails *ui;
    TFormLang *m_lang;
    TTopURLModel *m_model;
    TKeywordItem *FKeyword = nullptr;
};

// True when closed with OK; the item may have been analysed again meanwhile.
bool ShowKeywordDetails(QWidget *APopupParent, TKeywordItem *AKeyword);

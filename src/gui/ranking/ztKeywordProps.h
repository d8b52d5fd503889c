#pragma once
// The properties of a researched keyword: its figures and its top URLs,
// which the keyword analyzer can fetch again.
#include <QDialog>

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
    // "Get Top URLs" and "Analyze URL(s)" run the keyword analyzer's jobs
    // (core/ztToolRegistry.h); they stay off while the program has none.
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

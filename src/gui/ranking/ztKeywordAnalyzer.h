#pragma once
// The small modal window that runs one keyword research job at a time with
// a status line, a progress bar and Cancel. The job itself lives in
// TKeywordAnalyzer (base); pages load in a hidden embedded browser.
#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class frmKeywordAnalyzer;
}
class TEngineInfo;
class TFormLang;
class TKeywordAnalyzer;
class TKeywordItem;
class TRankingBrowser;
class TTopURLItem;

class TfrmKeywordAnalyzer : public QDialog
{
    Q_OBJECT
public:
    // The jobs (the window's tag).
    enum TJob { jobAnalyzeKeywords = 1, jobSuggest, jobCompetitors, jobTopURLs, jobImport, jobAnalyzeTopURLs };

    // Makes the browser the jobs load their pages in: the embedded browser
    // unless a test puts a stand-in here.
    static std::function<std::unique_ptr<TRankingBrowser>(QWidget *AOwner)> MakeBrowser;

    TfrmKeywordAnalyzer(QWidget *AParent, TJob AJob);
    ~TfrmKeywordAnalyzer() override;
    Ui::frmKeywordAnalyzer *Form() const { return ui; }
    TKeywordAnalyzer *Analyzer() const { return m_analyzer.get(); }

    // The job's work, run once the window is shown; it throws what the
    // analyzer throws. Set by the entry functions.
    std::function<void()> Work;
    TJob Job() const { return FJob; }

protected:
    void showEvent(QShowEvent *AEvent) override;
    void reject() override;

private:
    void startJob();
    void CheckAborted();

    Ui::frmKeywordAnalyzer *ui;
    TFormLang *m_lang;
    TJob FJob;
    std::unique_ptr<TRankingBrowser> m_browser;
    std::unique_ptr<TKeywordAnalyzer> m_analyzer;
    bool FAborted = false;
    bool FRunning = false;
    bool FStarted = false;
};

// The entry functions: each runs its job in the window over AParent and
// answers true when the job finished (false on Cancel).
bool AnalyzeKeywordItems(QWidget *AParent, const QList<TKeywordItem *> &AItems, const TEngineInfo *AEngine,
                         int AMaxMatches);
bool SuggestKeywords(QWidget *AParent, const QString &ABaseWord, int AMaxNumber, QStringList &AKeywords);
// Each word with how often it occurs on the pages.
bool ExtractCompetitorKeywords(QWidget *AParent, const QStringList &AURLs,
                               QList<QPair<QString, int>> &AKeywords);
bool DetectTopURLs(QWidget *AParent, const QString &AKeyword, const TEngineInfo *AEngine, int AMaxMatches,
                   QStringList &AURLs);
bool GetKeywordsFromURL(QWidget *AParent, const QString &AURL, QStringList &AKeywords);
bool AnalyzeTopURLs(QWidget *AParent, const TEngineInfo *AEngine, const QString &AKeyword,
                    const QList<TTopURLItem *> &AItems);

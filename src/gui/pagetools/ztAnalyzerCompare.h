#pragma once
// The two pages of the SEO analyzer that rate pages against each other
// instead of crawling a site: "Compare" (one page beside another for one
// keyword) and "Top 10 Compare" (the user's page beside the search results
// or the project's competitors). Each page owns a crawler that never follows
// links; the analyzer view creates both pages and drives their actions.
#include "platform/DateTime.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>


class QAction;
class QComboBox;
class QMenu;
class QToolBar;
class QTreeView;
class TReportBrowser;
class TSiteCheckManager;
class TSiteCheckUrlItem;

// The grid of a top-10 comparison: column captions (the element column,
// then one column per page) and rows of ready-made cell texts.
class TTop10GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TTop10GridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Only the element column stays.
    void Clear();
    void AddColumn(const QString &ACaption);
    void SetRows(const QList<QStringList> &ARows);
    QStringList Captions() const { return m_captions; }
    QList<QStringList> Rows() const { return m_rows; }

private:
    QStringList m_captions;
    QList<QStringList> m_rows;
};

// What both pages share: a crawler that never follows links, the "URL:"
// and "Keyword:" bands around a band of the page's own, a report browser,
// and a run that Cancel or Stop ends before its next factor.
class TAnalyzerPageBase : public QWidget
{
    Q_OBJECT
public:
    ~TAnalyzerPageBase() override;

    // The crawler holds pages (the exports have something).
    bool HasItems() const;
    // The report last written; empty when none.
    QString ReportFile() const { return m_reportFile; }
    // Ends a running comparison before its next factor (the progress
    // window's Cancel does the same).
    void Stop();
    bool Running() const { return m_running; }

    TSiteCheckManager *Manager() const { return m_manager; }
    QToolBar *ToolBar() const { return m_toolBar; }
    TReportBrowser *Browser() const { return m_browser; }
    QComboBox *URLCombo() const { return m_cbURL; }
    QComboBox *KeywordCombo() const { return m_cbKeyword; }

signals:
    void ActionsChanged();

protected:
    // APrefix names the controls ("Compare": cbCompareURL, ...); the middle
    // band is the page's own.
    TAnalyzerPageBase(QWidget *parent, const QString &APrefix, const QString &AMiddleCaption,
                      const QString &AMiddleName);

    QComboBox *MiddleCombo() const { return m_cbMiddle; }
    bool Cancelled() const;
    // Runs ABody as the page's run: one at a time, failures shown, the
    // actions updated before and after.
    void Run(const std::function<void()> &ABody);
    // Clears the browser, writes the report (failures shown) and shows it
    // once laid out; the file name, empty on failure.
    QString WriteAndShowReport(const std::function<QString()> &AWrite);
    // Empties the crawler, the URL list and the report.
    void ClearPage();
    // Choosing a crawled page in "URL:" gives its keywords to "Keyword:";
    // AKeepText keeps the typed keyword.
    void BindKeywords(bool AKeepText);
    void SetSite(TSiteCheckManager *ASite);
    TSiteCheckManager *Site() const;

    TReportBrowser *m_browser = nullptr;
    QString m_reportFile;

private:
    TSiteCheckManager *m_manager = nullptr; // a child of the page
    QPointer<QObject> m_site;               // the site crawl the URL combos list
    QToolBar *m_toolBar = nullptr;
    QComboBox *m_cbURL = nullptr;
    QComboBox *m_cbMiddle = nullptr;
    QComboBox *m_cbKeyword = nullptr;
    bool m_stop = false;
    bool m_running = false;
};

class TAnalyzerComparePage : public TAnalyzerPageBase
{
    Q_OBJECT
public:
    explicit TAnalyzerComparePage(QWidget *parent = nullptr);

    // The "URL:" and "Compare to:" lists from the site crawl (each entry
    // bound to its page); the typed texts stay.
    void RefillURLCombos(TSiteCheckManager *ASite);
    void CloseProject();
    // Writes "compare_docs.html" in the report folder and shows it; the file
    // name, empty on failure.
    QString GenerateReport();
    void SetHideDescription(bool AHide);
    bool HideDescription() const { return m_hideDescription; }
    // The first URL is valid, the second is given and differs, a keyword is given.
    bool CanCompare() const;
    // What the user still has to choose before comparing, in words; empty
    // when nothing is missing.
    QString MissingForCompare() const;
    // Fetches and analyses both pages, then generates and shows the report.
    void Compare();

    QComboBox *CompareToCombo() const { return MiddleCombo(); }

private:
    void RunComparison();

    bool m_hideDescription = false;
};

class TAnalyzerTop10Page : public TAnalyzerPageBase
{
    Q_OBJECT
public:
    explicit TAnalyzerTop10Page(QWidget *parent = nullptr);

    void RefillURLCombos(TSiteCheckManager *ASite);
    // The engines of the engine database; keeps the chosen one (the
    // project's primary engine when none is chosen yet).
    void RefillEngineCombo();
    void CloseProject();
    // Writes "Reports/top10compare.html" in the project folder into the
    // hidden browser; the file name, empty on failure.
    QString GenerateReport();
    // The end of the last completed run; 0 when none.
    TDateTime LastTop10Time() const { return m_lastTop10Time; }
    // The user's page against the search results of the chosen engine, or
    // against the project's competitors.
    void AnalyseTop10(bool AUseProjectCompetitors);
    // What the user still has to choose before that run, in words; empty
    // when nothing is missing.
    QString MissingForTop10(bool AUseProjectCompetitors) const;
    // "from SERP": a valid URL, an engine and a keyword.
    bool CanAnalyseFromSERP() const;
    // "List of Competitors": as above, and the project has competitors.
    bool CanAnalyseCompetitors() const;

    // The header menu's commands for a page column (k >= 1).
    void CopyURL(int AColumn) const;
    void OpenURL(int AColumn) const;

    TTop10GridModel *GridModel() const { return m_model; }
    QTreeView *Grid() const { return m_grid; }
    QComboBox *EngineCombo() const { return MiddleCombo(); }
    QMenu *HeaderMenu() const { return m_pmTop10; }

    // The progress positions of the last run (position out of 100).
    QList<int> ProgressPositions() const { return m_positions; }

private:
    QStringList ResultURLs(bool AUseProjectCompetitors);
    void RunTop10(bool AUseProjectCompetitors);
    void ShowHeaderMenu(int AColumn, const QPoint &AGlobalPos);
    void ApplyColumnWidths();

    QTreeView *m_grid = nullptr;
    TTop10GridModel *m_model = nullptr;
    QMenu *m_pmTop10 = nullptr;
    int m_headerColumn = -1; // the column whose header was last right-clicked
    TDateTime m_lastTop10Time = 0;
    QList<int> m_positions;
};

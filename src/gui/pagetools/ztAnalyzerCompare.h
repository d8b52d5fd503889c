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

class TAnalyzerComparePage : public QWidget
{
    Q_OBJECT
public:
    explicit TAnalyzerComparePage(QWidget *parent = nullptr);
    ~TAnalyzerComparePage() override;

    // The "URL:" and "Compare to:" lists from the site crawl (each entry
    // bound to its page); the typed texts stay.
    void RefillURLCombos(TSiteCheckManager *ASite);
    void CloseProject();
    // The comparison crawler holds pages (the exports have something).
    bool HasItems() const;
    // Writes "compare_docs.html" in the report folder and shows it; the file
    // name, empty on failure.
    QString GenerateReport();
    QString ReportFile() const;
    void SetHideDescription(bool AHide);
    bool HideDescription() const { return m_hideDescription; }
    // The first URL is valid, the second is given and differs, a keyword is given.
    bool CanCompare() const;
    // Fetches and analyses both pages, then generates and shows the report.
    void Compare();
    // Ends a running comparison before its next factor (the progress
    // window's Cancel does the same).
    void Stop();

    TSiteCheckManager *Manager() const { return m_manager; }
    QToolBar *ToolBar() const { return m_toolBar; }
    TReportBrowser *Browser() const { return m_browser; }
    QComboBox *URLCombo() const { return m_cbURL; }
    QComboBox *CompareToCombo() const { return m_cbCompareTo; }
    QComboBox *KeywordCombo() const { return m_cbKeyword; }

signals:
    void ActionsChanged();

private:
    void URLChosen(int AIndex);
    bool Cancelled() const;
    void AnalysePage(TSiteCheckUrlItem *AItem);

    TSiteCheckManager *m_manager = nullptr; // a child of the page
    QPointer<QObject> m_site;               // the site crawl the URL combos list
    QToolBar *m_toolBar = nullptr;
    QComboBox *m_cbURL = nullptr;
    QComboBox *m_cbCompareTo = nullptr;
    QComboBox *m_cbKeyword = nullptr;
    TReportBrowser *m_browser = nullptr;
    bool m_hideDescription = false;
    bool m_stop = false;
    bool m_running = false;
};

class TAnalyzerTop10Page : public QWidget
{
    Q_OBJECT
public:
    explicit TAnalyzerTop10Page(QWidget *parent = nullptr);
    ~TAnalyzerTop10Page() override;

    void RefillURLCombos(TSiteCheckManager *ASite);
    // The engines of the engine database; keeps the chosen one (the
    // project's primary engine when none is chosen yet).
    void RefillEngineCombo();
    void CloseProject();
    bool HasItems() const;
    // Writes "Reports/top10compare.html" in the project folder into the
    // hidden browser; the file name, empty on failure.
    QString GenerateReport();
    QString ReportFile() const;
    // The end of the last completed run; 0 when none.
    TDateTime LastTop10Time() const { return m_lastTop10Time; }
    // The user's page against the search results of the chosen engine, or
    // against the project's competitors.
    void AnalyseTop10(bool AUseProjectCompetitors);
    // "from SERP": a valid URL, an engine and a keyword.
    bool CanAnalyseFromSERP() const;
    // "List of Competitors": as above, and the project has competitors.
    bool CanAnalyseCompetitors() const;
    void Stop();

    // The header menu's commands for a page column (k >= 1).
    void CopyURL(int AColumn) const;
    void OpenURL(int AColumn) const;

    TSiteCheckManager *Manager() const { return m_manager; }
    TTop10GridModel *GridModel() const { return m_model; }
    QTreeView *Grid() const { return m_grid; }
    QToolBar *ToolBar() const { return m_toolBar; }
    TReportBrowser *Browser() const { return m_browser; }
    QComboBox *URLCombo() const { return m_cbURL; }
    QComboBox *EngineCombo() const { return m_cbEngine; }
    QComboBox *KeywordCombo() const { return m_cbKeyword; }
    QMenu *HeaderMenu() const { return m_pmTop10; }

    // The progress positions of the last run (position out of 100).
    QList<int> ProgressPositions() const { return m_positions; }

signals:
    void ActionsChanged();

private:
    void URLChosen(int AIndex);
    bool Cancelled() const;
    QStringList ResultURLs(bool AUseProjectCompetitors);
    void HeaderMenuRequested(const QPoint &APos);
    void ApplyColumnWidths();

    TSiteCheckManager *m_manager = nullptr; // a child of the page
    QPointer<QObject> m_site;               // the site crawl the URL combos list
    QToolBar *m_toolBar = nullptr;
    QComboBox *m_cbURL = nullptr;
    QComboBox *m_cbEngine = nullptr;
    QComboBox *m_cbKeyword = nullptr;
    QTreeView *m_grid = nullptr;
    TTop10GridModel *m_model = nullptr;
    TReportBrowser *m_browser = nullptr;
    QMenu *m_pmTop10 = nullptr;
    int m_headerColumn = -1; // the column whose header was last right-clicked
    TDateTime m_lastTop10Time = 0;
    QList<int> m_positions;
    bool m_stop = false;
    bool m_running = false;
};

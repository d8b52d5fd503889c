#pragma once
// The website submission view: the automatic page (engine list, submission
// through the hidden browser, reply pane), the manual page (the engine's own
// form in a browser, form filling, the field list that drags onto the form,
// marks) and the report page (report, history, exports). Settings section
// "Submission".
#include "core/ztBaseForm.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QListView;
class QSortFilterProxyModel;
class QSplitter;
class QStackedWidget;
class QStandardItemModel;
class QTabWidget;
class QToolBar;
class QTreeView;
class TBaseTemplateItem;
class TEngineSubmissionItem;
class TFormLang;
class TSubmissionBrowser;
class TSubmissionEngineModel;
class TSubmissionFieldModel;
class TSubmissionSender;
class TSubmissionTemplateItem;
class TWebBrowser2;
class TfrmSubmitProgress;
class TsviValueItem;

class TfrmSubmission : public TZTCustomForm
{
    Q_OBJECT
public:
    static constexpr int kGroup = 6;
    static constexpr int kAutomaticView = 10;
    static constexpr int kManualView = 11;

    explicit TfrmSubmission(QWidget *parent = nullptr);
    ~TfrmSubmission() override;

    void LoadSettings() override;
    void SaveSettings() override;
    bool Attach(int AView) override;
    bool Deattach() override;
    void CloseProject() override;
    void InitProject(TZTProject *AProject) override;

    // The analysis' fixes: the one engine of AItem, or the selected engines.
    void SelectEngineForSubmission(TsviValueItem *AItem);
    void SelectRecommended();

    // Submits to the checked engines of the automatic list. True when every
    // engine took it; AError lists what failed (or that nothing was checked).
    bool SubmitAutomatic(QString *AError = nullptr);
    bool Submitting() const { return FSubmitting; }
    // Sets FSubmitAborted, as the progress window's Cancel does.
    void CancelSubmission() { FSubmitAborted = true; }

    // The template editor of the program (tests replace it): true on OK.
    static std::function<bool(TBaseTemplateItem *AItem, QWidget *AParent)> NewTemplateEditor;
    static std::function<bool(TBaseTemplateItem *AItem, QWidget *AParent)> EditTemplateEditor;
    // Tests replace the hidden browser.
    void SetSender(TSubmissionSender *ASender) { m_testSender = ASender; }

    // What the manual page's form filling did to the last page: the number of
    // elements written, or -1 when the page was not filled.
    int LastFillCount() const { return m_lastFill; }
    void FillForm();

    // Widgets, by their control names.
    QTabWidget *pcSubmission = nullptr;
    QStackedWidget *pcInner = nullptr;
    QComboBox *cbTemplate = nullptr;
    QLabel *lblSubmitHint = nullptr; // why Submit is disabled
    QTreeView *vstAutomatic = nullptr;
    QTreeView *vstManual = nullptr;
    QTreeView *vstFields = nullptr;
    QComboBox *cbAddress = nullptr;
    TWebBrowser2 *wbReply = nullptr;
    TWebBrowser2 *wbManual = nullptr;
    TWebBrowser2 *wbReport = nullptr;
    QListView *lvHistory = nullptr;
    QToolBar *tbAutomatic = nullptr, *tbManual = nullptr, *tbReport = nullptr;
    QAction *acSubmit, *acCheckAll, *acUncheckAll, *acCheckRecommended, *acShowSelection, *acViewReplyPage;
    QAction *acNavigate, *acBack, *acForward, *acStop, *acRefresh, *acFillForm, *acClearForm;
    QAction *acMarkSubmitted, *acMarkUnsubmitted, *acNewTemplate, *acEditTemplate;
    QAction *acNewReport, *acTemplate, *acPrintPreview, *acPrint, *acOpenHistory, *acDeleteHistory, *acViewHistory;
    QAction *acExportHTML, *acExportPDF, *acExportCSV, *acExportExcel, *acExportWord;

    TSubmissionEngineModel *AutomaticModel() const { return m_autoModel; }
    TSubmissionEngineModel *ManualModel() const { return m_manualModel; }
    TSubmissionFieldModel *FieldModel() const { return m_fieldModel; }
    // The engines checked in the automatic list, in the list's order.
    QList<TEngineSubmissionItem *> CheckedAutomaticEngines() const;
    // The progress window while a submission runs; null otherwise.
    TfrmSubmitProgress *ProgressWindow() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void WindowMessage(int Msg, qintptr WParam, qintptr LParam) override;

private:
    void buildWidgets();
    void createActions();
    QTreeView *makeEngineTree(const QString &AName, TSubmissionEngineModel *AModel, QSortFilterProxyModel *&AProxy);
    void updateActions();
    void ShowSelectedCount();
    QTreeView *GetActiveEngineTree() const;
    TSubmissionEngineModel *activeModel() const;
    TSubmissionTemplateItem *chosenTemplate() const;
    void fillTemplateBox();
    void LoadFields();
    void LoadEngineFields(int AEngineID);
    void CheckSubmitAbort();
    void showReplyPage();
    void manualEngineFocused();
    void markManual(bool ASubmitted);
    void templateAction(bool ANew);
    void showReport();
    void loadHistory();
    void printReport(bool APreview);
    QString reportsFolder() const;
    void exportReport(QAction *AAction);
    void dropOnBrowser(int ARow, const QString &AValue, const QPointF &APos);
    void registerUnattendedJob();

    std::unique_ptr<TFormLang> m_lang;
    TSubmissionEngineModel *m_autoModel;
    TSubmissionEngineModel *m_manualModel;
    QSortFilterProxyModel *m_autoProxy = nullptr;
    QSortFilterProxyModel *m_manualProxy = nullptr;
    TSubmissionFieldModel *m_fieldModel;
    QStandardItemModel *m_historyModel;
    QSplitter *m_replySplitter = nullptr;
    QSplitter *m_reportSplitter = nullptr;
    TSubmissionBrowser *m_browser;
    TSubmissionSender *m_testSender = nullptr;
    QPointer<TfrmSubmitProgress> m_progress;
    QStringList EngineFields;
    QString FManualURL; // the manual page's engine
    QString FCurrentFileName;
    bool FSubmitting = false;
    bool FSubmitAborted = false;
    bool m_loading = false;
    int m_lastFill = -1;
};

// The one view, made by the main window's view factory; null before.
extern TfrmSubmission *frmSubmission;

#pragma once
// The application's main window: the shared stores, the life of the current
// project (open, new, save, save as, close, recent files), the navigation
// bar with the view factory and the Back/Forward history, the status bar,
// the menus and the tool bar. Views reach it through TfrmMainBase (frmMain).
#include "core/ztMainFormIntf.h"
#include "shell/ztNavigation.h"
#include "shell/ztViewFactory.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QSessionManager;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeView;
class TFilterPanel;
class TFormLang;
class TProgressPanel;

// vx::Error unless the file starts as a stored project does.
void RequireProjectFile(const QString &AFileName);

class TfrmMain : public QMainWindow, public TfrmMainBase
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // ---- TfrmMainBase ---------------------------------------------------------
    QWidget *Window() override { return this; }
    void OpenProject(const QString &AFileName) override;
    bool CanOpenProject(const QString &AFileName) override;
    bool CanCloseProject() override;
    void CloseProject() override;
    void SaveProject() override;
    void NewProject() override;
    void InitializeProject() override;
    void SelectNavItem(int AGroup, int AView) override;
    TZTCustomForm *GetView(int AGroup, int AView) override;
    TZTCustomForm *AttachedForm() override { return FAttachedForm; }
    void UpdateStatus() override;
    void SetStatusText(int APanel, const QString &AText) override;
    int Progress() const override { return FProgress; }
    int ProgressMax() const override { return FProgressMax; }
    void SetProgress(int AValue) override;
    void SetProgressMax(int AValue) override;
    bool Filtered() const override { return FFiltered; }
    void SetFiltered(bool AValue) override;
    void SetTaskbarProgress(int AValue, int AMax) override;
    void LoadReportTempates(QMenu *AMenu) override;
    QMenu *EditPopupMenu() override { return pmSynEdit; }

    // ---- commands and navigation ------------------------------------------------
    // Opens AFileName as a user's Open does: nothing when it is the open
    // project, else asks CanOpenProject and CanCloseProject, closes, opens.
    void OpenProjectChain(const QString &AFileName);
    void SaveProjectAs();
    // Shows the view of a pair; false when it was refused (the docked view stays).
    bool ShowView(int AGroup, int AView);
    bool AttachView(TZTCustomForm *AForm, int AView);
    void UpdateNavControls();
    void ApplyZTMode();
    // Starts the update service with "/bg" when a check is due; true when started.
    bool CheckForUpdates();
    // The recent projects, newest first.
    const QStringList &MRUList() const { return FMRUList; }
    void AddToRecent(const QString &AFileName);
    const TNavHistory &History() const { return FHistory; }
    TViewFactory &ViewFactory() { return FViewFactory; }
    QAction *Action(const QString &AName) const;
    QString Tr(const QString &AKey, const QString &AFallback) const;

    // The unattended run driver's timer (disabled, 1000 ms): the project
    // browser enables it in an unattended run, its first tick runs the driver.
    QTimer *TimerSchedule;
    // Makes the views that live from start to end (the website analysis, the
    // optimisation view that writes its reports, the report form), before the
    // window is first shown.
    void CreateLongLivedViews();

    // The update service's program; empty: "kdUpdater" beside this program.
    static QString UpdaterProgram;
    static QString UpdaterPath();

    // The options dialog with its start page; true on OK. Tests answer in its place.
    std::function<bool(int APage)> RunOptionsDialog;

    // Controls other parts and tests reach by name.
    QTreeView *NavBar;
    TNavBarModel *NavModel;
    QSplitter *Splitter;
    QWidget *pnlMain;
    QLabel *lblHeader;
    QWidget *pnlContent;
    QMenu *Reopen1;
    QMenu *pmSynEdit;
    QMenu *pmBack;
    QMenu *pmForward;
    QLabel *StatusPanel0;
    QLabel *StatusPanel1;
    TFilterPanel *StatusFilter;
    TProgressPanel *StatusProgress;
    QLabel *StatusPanel4;

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createCentral();
    void createStatusBar();
    void languageApplied();
    void rebuildReopenMenu();
    void updateActions();
    void onNavCurrentChanged(const QModelIndex &current);
    bool selectNavItem(int AGroup, int AView);
    void setNavSelection(int AGroup, int AView);
    void historyStep(bool ABack, int APacked);
    void deferredStart();
    void commitData(QSessionManager &manager);
    void notAvailable();
    // Runs the features' project savers; a failure leaves the project modified.
    void runProjectSavers();
    void warning(const QString &AText, const QString &ATitle = {});
    void analysisControl(qintptr AWParam);
    QString projectFilter() const;
    void actionNewProject();
    void actionOpenProject();
    void actionProperties();
    void actionBulkProjects();
    void actionSaveProject();
    void actionCloseProject();
    void actionOptions();
    void actionSearchForUpdates();
    void openAddress(const QString &AKey);
    void loadNavBarSettings();
    void saveNavBarSettings();
    void clearCacheFolder();

    TFormLang *FLang = nullptr;
    TViewFactory FViewFactory;
    QPointer<TZTCustomForm> FAttachedForm;
    QMetaObject::Connection FHeaderConnection; // the header follows the docked view's caption
    int FCurrentSection = -1;
    int FCurrentView = -1;
    int FShownGroup = -1; // pair of the docked view
    int FShownView = -1;
    TNavHistory FHistory;
    bool FHistoryUpdating = false;
    bool FNavHandlerBlocked = false;
    bool FFiltered = false;
    int FProgress = 0;
    int FProgressMax = 0;
    int FNavBarWidth = 251; // kept while the bar is hidden
    int FTaskbarProgress = 0;
    int FTaskbarMax = 0;
    QStringList FMRUList;
    bool FShownOnce = false;
    bool FLanguageNoticeShown = false;
    QTimer *FIdleTimer;
    QToolButton *FBackButton = nullptr;
    QToolButton *FForwardButton = nullptr;
};

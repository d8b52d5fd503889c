#pragma once
// What the views may ask of the main window. The main window (shell/) is the
// only implementation in the program; tests supply their own. Views include
// this header, never the main window's own, so no feature folder depends on
// the shell.
#include <QString>

class QMenu;
class QWidget;
class TZTCustomForm;

class TfrmMainBase
{
public:
    virtual ~TfrmMainBase() = default;

    // The main window itself (parent of dialogs, disabled under progress windows).
    virtual QWidget *Window() = 0;

    // ---- project lifecycle -------------------------------------------------
    virtual void OpenProject(const QString &AFileName) = 0;
    virtual bool CanOpenProject(const QString &AFileName) = 0;
    virtual bool CanCloseProject() = 0;
    virtual void CloseProject() = 0;
    // vx::Error when the project cannot be saved; it stays open and modified.
    virtual void SaveProject() = 0;
    virtual void NewProject() = 0;
    // InitProject with the current project on every view, then the browser's summary.
    virtual void InitializeProject() = 0;

    // ---- navigation --------------------------------------------------------
    // Selects the navigation item of the pair and shows its view, as a click would.
    virtual void SelectNavItem(int AGroup, int AView) = 0;
    // The view of a pair, created on first use; null when no view serves it.
    virtual TZTCustomForm *GetView(int AGroup, int AView) = 0;
    virtual TZTCustomForm *AttachedForm() = 0;

    // ---- status --------------------------------------------------------------
    virtual void UpdateStatus() = 0;                              // the caption
    virtual void SetStatusText(int APanel, const QString &AText) = 0; // panels 0, 1, 4
    virtual int Progress() const = 0;
    virtual int ProgressMax() const = 0;
    virtual void SetProgress(int AValue) = 0;
    virtual void SetProgressMax(int AValue) = 0;
    virtual bool Filtered() const = 0;
    virtual void SetFiltered(bool AValue) = 0;
    // The progress shown on the program's task-bar entry (0..AMax); AMax 0 hides it.
    virtual void SetTaskbarProgress(int AValue, int AMax) = 0;
    // Fills a view's report-template menu from the stored report templates.
    virtual void LoadReportTempates(QMenu *AMenu) = 0;
    // The shared edit pop-up menu of the source editors (cut, copy, paste, ...).
    virtual QMenu *EditPopupMenu() = 0;
};

// The main window; null before it exists and in tests that have none.
extern TfrmMainBase *frmMain;

// The address the next new project starts with; set by a feature just
// before it runs the main window's New Project and cleared right after.
extern QString NewProjectURL;

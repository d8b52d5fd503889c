#include "shell/ztUnattended.h"

#include "core/ztBaseForm.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztLocalization.h"
#include "core/ztMainFormIntf.h"
#include "core/ztOptions.h"
#include "core/ztProjectLock.h"
#include "core/ztScheduledJobs.h"
#include "core/ztUnattendedLog.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "platform/Wait.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

struct JobView
{
    TScheduledJob job;
    int group, view; // the navigation item that shows the job's view
    const char *name;
};

std::optional<JobView> jobViewOf(vx::UnattendedJob job)
{
    switch (job) {
    case vx::UnattendedJob::Analysis: return JobView{TScheduledJob::Analysis, 1, 0, "website analysis"};
    case vx::UnattendedJob::Ranking: return JobView{TScheduledJob::Ranking, 5, 0, "ranking query"};
    case vx::UnattendedJob::Submit: return JobView{TScheduledJob::Submit, 6, 10, "automatic submission"};
    case vx::UnattendedJob::None: break;
    }
    return std::nullopt;
}

// The message texts of the run come from the project browser's table.
QString browserText(const QString &key, const QString &english)
{
    TsiLang table;
    try {
        table.LoadFromFile(QStringLiteral(":/lang/TfrmProjects.tsv"));
    } catch (const vx::Error &) {
        return english;
    }
    if (DM)
        table.SetDispatcher(DM->siLangDispatcher1);
    const QString text = table.GetText(key);
    return text.isEmpty() ? english : text;
}

// What the run needs of a main window while the program has none: the
// current project's opening and closing as the main window does them.
class TUnattendedHost : public TfrmMainBase
{
public:
    QWidget *Window() override { return &m_window; }

    void OpenProject(const QString &AFileName) override
    {
        CurrentProject = new TZTProject;
        try {
            CurrentProject->LoadFromFile(AFileName);
            CurrentProjectFileName = AFileName;
            CurrentProjectLock = CreateLockFile(AFileName);
            g_LastProject = AFileName;
            InitializeProject();
        } catch (const vx::Error &e) {
            ReleaseCurrentProject();
            throw vx::Error(vx::formatMessage(browserText(QStringLiteral("IDS_6"),
                                                          QStringLiteral("Could not load project \"%s\".")),
                                              {AFileName})
                            + QLatin1Char('\n') + e.message());
        }
    }
    bool CanOpenProject(const QString &) override { return true; }
    bool CanCloseProject() override { return true; }
    void CloseProject() override
    {
        for (TZTCustomForm *view : TZTCustomForm::AllViews())
            view->CloseProject();
        if (CurrentProject || CurrentProjectLock)
            ReleaseCurrentProject();
    }
    void SaveProject() override
    {
        if (CurrentProject)
            CurrentProject->SaveToFile(CurrentProjectFileName);
    }
    void NewProject() override {}
    void InitializeProject() override
    {
        if (!CurrentProject)
            return;
        for (TZTCustomForm *view : TZTCustomForm::AllViews())
            view->InitProject(CurrentProject);
    }
    void SelectNavItem(int, int) override {}
    TZTCustomForm *GetView(int, int) override { return nullptr; }
    TZTCustomForm *AttachedForm() override { return nullptr; }
    void UpdateStatus() override {}
    void SetStatusText(int, const QString &) override {}
    int Progress() const override { return 0; }
    int ProgressMax() const override { return 0; }
    void SetProgress(int) override {}
    void SetProgressMax(int) override {}
    bool Filtered() const override { return false; }
    void SetFiltered(bool) override {}
    void SetTaskbarProgress(int, int) override {}
    void LoadReportTempates(QMenu *) override {}
    QMenu *EditPopupMenu() override { return nullptr; }

private:
    QWidget m_window;
};

bool noDisplay()
{
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

namespace vx::gui {

bool prepareUnattendedStart(int argc, char **argv)
{
    if (argc < 2 || unattendedJobOf(QString::fromLocal8Bit(argv[1])) == UnattendedJob::None)
        return false;
    ScheduledMode = true;
    if (noDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}

int runUnattended(const QStringList &args)
{
    InitializeGlobals();
    LoadGlobalSettings();
    TDM dataModule;
    TUnattendedHost host;
    TfrmMainBase *previous = frmMain;
    frmMain = &host;
    StartScheduledRun(nullptr, args);
    const int code = QApplication::exec();
    host.CloseProject();
    frmMain = previous;
    return code;
}

} // namespace vx::gui

void StartScheduledRun(QWidget *AMainWindow, const QStringList &args)
{
    if (AMainWindow)
        AMainWindow->move(AMainWindow->x() - 5000, AMainWindow->y());
    QTimer::singleShot(1000, QCoreApplication::instance(), [args] { RunScheduledJobs(args); });
}

void RunScheduledJobs(const QStringList &args)
{
    const auto jobView = jobViewOf(vx::unattendedJobOf(args.value(1)));
    if (!frmMain || args.value(2).isEmpty() || !jobView) {
        std::fprintf(stderr, "vantrix11: an unattended run needs a project or list file; nothing was run.\n");
        QCoreApplication::exit(0);
        return;
    }

    vx::UnattendedHost host;
    host.openProject = [](const QString &path) { frmMain->OpenProject(path); };
    host.projectOpen = [] { return CurrentProject != nullptr; };
    host.closeProject = [] { frmMain->CloseProject(); };
    host.pump = [](int ms) { vx::pumpFor(ms); };
    host.runJob = [jobView](QString &error) {
        // Showing the job's view creates it, and with it registers its runner.
        frmMain->SelectNavItem(jobView->group, jobView->view);
        const TScheduledJobRunner runner = ScheduledJobRunner(jobView->job);
        if (!runner) {
            error = QStringLiteral("The %1 cannot run unattended in this version of the program.")
                        .arg(QLatin1String(jobView->name));
            return false;
        }
        return runner(error);
    };
    host.timeLimitSeconds = qMax(0, g_UnattendedTimeLimit);
    host.graceSeconds = qBound(1, host.timeLimitSeconds / 10, 60);
    host.stopJob = [] { PostWindowMessage(frmMain->AttachedForm(), WM_CANCELTASK); };

    vx::runUnattended(args.value(2), args.value(3), host);
    QCoreApplication::processEvents();
    QCoreApplication::exit(0);
}

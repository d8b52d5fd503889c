#include "shell/ztUnattended.h"

#include "core/ztBaseForm.h"
#include "core/ztClasses.h"
#include "core/ztCronJobs.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztScheduledJobs.h"
#include "core/ztUnattendedLog.h"
#include "platform/Errors.h"
#include "platform/Wait.h"
#include "shell/ztMainForm.h"

#include <QTimer>

#include <cstdio>
#include <optional>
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

} // namespace vx::gui

void StartScheduledRun(QWidget *AMainWindow)
{
    auto *main = qobject_cast<TfrmMain *>(AMainWindow);
    if (!main) {
        // Nothing to drive the run: end without a log, the planner sees a failure.
        std::fprintf(stderr, "vantrix11: an unattended run needs the main window; nothing was run.\n");
        QCoreApplication::exit(1);
        return;
    }
    main->move(main->x() - 5000, main->y());
    // Not from inside the window's own show handler, which is where this is called.
    QMetaObject::invokeMethod(main, &QWidget::hide, Qt::QueuedConnection);
    main->TimerSchedule->start();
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
        // The job's view shows first, as its navigation command shows it; a
        // view whose job runs unattended registered its runner when it was made.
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

    // Started by a crontab line (no task number): a "once" schedule of the
    // job is spent now, and goes.
    if (args.value(3).isEmpty() && jobView->job != TScheduledJob::Analysis) {
        try {
            vx::cron::RemoveStartedOnceTriggers(args.value(2), jobView->job == TScheduledJob::Ranking
                                                                   ? vx::cron::JobKind::Ranking
                                                                   : vx::cron::JobKind::Submit);
        } catch (const vx::Error &e) {
            std::fprintf(stderr, "vantrix11: the spent schedule could not be removed from the crontab: %s\n",
                         qPrintable(e.message()));
        }
    }
    vx::runUnattended(args.value(2), args.value(3), host);
    QCoreApplication::processEvents();
    QCoreApplication::exit(0);
}

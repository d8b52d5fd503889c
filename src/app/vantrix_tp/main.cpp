/*
 * Starts the task planner, after making sure that it is the user's only one. The lock is taken
 * before settings are loaded or a window exists, and it is held until main returns. The window
 * then opens or goes to the tray, and its Finished signal ends the event loop.
 */
#include "core/AppInfo.h"
#include "core/ztStyles.h"
#include "platform/Errors.h"
#include "platform/LockFile.h"
#include "platform/TempFiles.h"
#include "shell/GuiStartup.h"
#include "taskplanner/ztTaskPlannerMain.h"
#include "taskplanner/ztTaskPlannerSettings.h"

#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    if (vx::handleVersionArgument(argc, argv, "vantrix_tp"))
        return 0;
    vx::gui::prepareGuiApplication();
    vx::gui::GuardedApplication app(argc, argv);

    // Only the first argument counts, in either case: "/BG" works, but "/bg" as the second
    // argument does not.
    const bool background = app.arguments().size() > 1
                            && app.arguments().at(1).compare(QLatin1String("/bg"), Qt::CaseInsensitive) == 0;
    // In the tray the planner still has a user to tell.
    vx::gui::installUnhandledErrorReport(QStringLiteral("vantrix_tp"), false);

    // One planner per user: a second start ends without a word. A lock that
    // cannot be made at all is said and ends the start, or two planners
    // would run the same tasks.
    std::unique_ptr<vx::LockFile> instance;
    QString problem;
    try {
        instance = std::make_unique<vx::LockFile>(vx::privateTempFolder()
                                                  + QStringLiteral("VantrixTaskPlanner10Mutex.lock"));
        if (!instance->tryLock()) {
            // A lock held by another planner is the normal second start and gives exit code 0; any
            // other failure is kept as the problem to report.
            if (vx::LockFile::isHeld(instance->path()))
                return 0;
            problem = instance->errorString();
        }
    } catch (const vx::Error &e) {
        problem = e.message();
    }
    if (!problem.isEmpty()) {
        const QString text = QStringLiteral("The task planner cannot start, because it cannot create its lock "
                                            "file: %1\nCheck that your temporary folder can be written to, "
                                            "then start the task planner again.")
                                 .arg(problem);
        // A background start shows no message box, so this line and exit code 1 are its only signs
        // of failure.
        fprintf(stderr, "%s\n", qPrintable(text));
        if (!background)
            QMessageBox::critical(nullptr, QStringLiteral("Vantrix 11 Task Planner"), text);
        return 1;
    }

    QApplication::setQuitOnLastWindowClosed(false);
    taskplanner::LoadPlannerSettings();
    ApplyVisualStyle();

    taskplanner::TfrmMainTaskPlanner window;
    // Queued, so the code that emits Finished returns before the application quits.
    QObject::connect(&window, &taskplanner::TfrmMainTaskPlanner::Finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (background)
        window.MinimizeToTray();
    else
        window.show();
    // The zero timer fires once the event loop runs, so the report comes after the window is shown
    // or sent to the tray.
    QTimer::singleShot(0, &window, [&window] { window.ReportLoadProblem(); });
    return app.exec();
}

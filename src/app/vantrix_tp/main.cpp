#include "core/AppInfo.h"
#include "core/ztStyles.h"
#include "platform/Errors.h"
#include "platform/LockFile.h"
#include "platform/TempFiles.h"
#include "shell/GuiStartup.h"
#include "taskplanner/ztTaskPlannerMain.h"
#include "taskplanner/ztTaskPlannerSettings.h"

#include <QApplication>
#include <QTimer>

#include <memory>

int main(int argc, char **argv)
{
    if (vx::handleVersionArgument(argc, argv, "vantrix_tp"))
        return 0;
    vx::gui::prepareGuiApplication();
    QApplication app(argc, argv);

    // One planner per user: a second start ends without a word.
    std::unique_ptr<vx::LockFile> instance;
    try {
        instance = std::make_unique<vx::LockFile>(vx::privateTempFolder()
                                                  + QStringLiteral("VantrixTaskPlanner10Mutex.lock"));
    } catch (const vx::Error &) {
    }
    if (instance && !instance->tryLock())
        return 0;

    QApplication::setQuitOnLastWindowClosed(false);
    taskplanner::LoadPlannerSettings();
    ApplyVisualStyle();

    taskplanner::TfrmMainTaskPlanner window;
    QObject::connect(&window, &taskplanner::TfrmMainTaskPlanner::Finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    const bool background = app.arguments().size() > 1
                            && app.arguments().at(1).compare(QLatin1String("/bg"), Qt::CaseInsensitive) == 0;
    if (background)
        window.MinimizeToTray();
    else
        window.show();
    QTimer::singleShot(0, &window, [&window] { window.ReportLoadProblem(); });
    return app.exec();
}

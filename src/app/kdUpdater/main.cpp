/*
 * Answers a version request first, then sets up the application, curl and the settings, and lets
 * one updater form do its run inside the event loop.
 */
#include "core/AppInfo.h"
#include "core/ztStyles.h"
#include "shell/GuiStartup.h"
#include "updater/kdUpdate.h"
#include "updater/kdUpdateEngine.h"
#include "web/ThisAndThatHttp.h"


int main(int argc, char **argv)
{
    if (vx::handleVersionArgument(argc, argv, "kdUpdater"))
        return 0;
    vx::gui::prepareGuiApplication();
    vx::gui::GuardedApplication app(argc, argv);
    // The run ends by itself (a background run has no window to close).
    app.setQuitOnLastWindowClosed(false);
    vx::curlGlobalInit();

    // mid(1) drops the program path, so only real arguments can select a background run.
    const bool background = IsBackgroundArgument(app.arguments().mid(1));
    vx::gui::installUnhandledErrorReport(QStringLiteral("kdUpdater"), background);
    LoadUpdaterSettings();
    ApplyVisualStyle();
    TfrmUpdater form(background);
    form.Start();
    return app.exec();
}

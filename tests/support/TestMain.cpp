// One main for every test program: a QApplication on the offscreen platform
// unless the caller chose another, so widget and event-loop tests work headless.
#include "shell/GuiStartup.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    vx::gui::prepareGuiApplication();
    // The programs' own application object: an error that reaches the event
    // loop is reported (a warning, unless a test installs its report).
    vx::gui::GuardedApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

#include "core/AppInfo.h"
#include "shell/GuiStartup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (vx::handleVersionArgument(argc, argv, "vantrix11"))
        return 0;
    vx::gui::prepareGuiApplication();
    QApplication app(argc, argv);
    return 0;
}

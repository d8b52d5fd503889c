#include "shell/GuiStartup.h"

#include "core/AppInfo.h"

#include <QCoreApplication>

namespace vx::gui {

void prepareGuiApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganization));
    QCoreApplication::setApplicationName(QString::fromLatin1(kProductTitle));
    QCoreApplication::setApplicationVersion(programVersion());
}

} // namespace vx::gui

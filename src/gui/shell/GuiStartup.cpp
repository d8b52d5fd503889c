#include "shell/GuiStartup.h"

#include "core/AppInfo.h"
#include "shell/ztReportScheme.h"

#include <QCoreApplication>

namespace vx::gui {

void prepareGuiApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    registerReportScheme();
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganization));
    QCoreApplication::setApplicationName(QString::fromLatin1(kProductTitle));
    QCoreApplication::setApplicationVersion(programVersion());
}

} // namespace vx::gui

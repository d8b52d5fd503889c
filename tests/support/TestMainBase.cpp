// The main of the base layer's test programs: no widgets, so these programs
// (and the sanitizer run, which builds only them) never need the widget layer.
#include "core/AppInfo.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(vx::kOrganization));
    QCoreApplication::setApplicationName(QString::fromLatin1(vx::kProductTitle));
    QCoreApplication::setApplicationVersion(vx::programVersion());
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

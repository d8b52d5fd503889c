// Pictures of the program as a user meets it: the main window with the
// project browser over a projects folder, then the website analysis of a
// small loopback site during and after its run. Run by hand under a display
// (one command):
//   VX_SCREENSHOTS=/tmp/shots xvfb-run -a -s "-screen 0 1600x1000x24"
//     env QT_QPA_PLATFORM=xcb build/tests/nettest_gui --gtest_also_run_disabled_tests
//     --gtest_filter='*Screenshots*'
#include "gui/shell/MainFormFixture.h"

#include "analysis/ztAnalysis.h"
#include "analysis/ztAnalysisChecks.h"
#include "analysis/ztAnalysisRun.h"
#include "fixtures/HttpTestServer.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "shell/ztProjects.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

using namespace vx::test;

namespace {

class ProgramScreens : public MainFormTest
{
protected:
    // The whole screen: the progress window is a window of its own.
    void shoot(const QString &name)
    {
        vx::pumpFor(300);
        QScreen *screen = QGuiApplication::primaryScreen();
        QPixmap picture = QGuiApplication::platformName() == QLatin1String("offscreen")
                              ? form->grab()
                              : screen->grabWindow(0, 0, 0, 1600, 1000);
        picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    QString folder = qEnvironmentVariable("VX_SCREENSHOTS", QDir::tempPath());
};

} // namespace

TEST_F(ProgramScreens, DISABLED_Screenshots)
{
    QDir().mkpath(folder);
    HttpTestServer srv;
    ASSERT_TRUE(srv.start());
    QByteArray page = "<html><head><title>Fresh coffee at home</title>"
                      "<meta name=\"description\" content=\"Beans, roasts and brewing\"></head><body>"
                      "<h1>Coffee</h1>";
    for (int i = 0; i < 12; ++i) {
        const QByteArray path = "/page" + QByteArray::number(i) + ".html";
        page += "<a href=\"" + path + "\">Page " + QByteArray::number(i) + "</a> ";
        srv.route(QString::fromLatin1(path),
                  HttpReply::html("<html><head><title>Coffee " + QByteArray::number(i) +
                                  "</title></head><body><a href=\"/\">Home</a></body></html>"));
    }
    srv.route(QStringLiteral("/"), HttpReply::html(page + "</body></html>"));

    const QString docs = env->path(QStringLiteral("Documents/Vantrix 11"));
    g_DocumentsPath = docs + QLatin1Char('/');
    QString coffee;
    for (const char *name : {"Coffee", "Tea shop", "Bakery"}) {
        TZTProject project;
        project.Title = QString::fromLatin1(name);
        project.URL = name == QLatin1String("Coffee") ? srv.url(QStringLiteral("/"))
                                                      : QStringLiteral("https://www.example.com/");
        project.SetProjectID(CreateProjectID());
        project.SetPrimaryKeyword(QStringLiteral("coffee"));
        project.AnalysisItem()->Initialize();
        const QString file = docs + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".sit");
        QDir().mkpath(docs);
        project.SaveToFile(file);
        if (project.Title == QLatin1String("Coffee"))
            coffee = file;
    }
    // A few checks with values of their own so the tree shows a mix.
    const QHash<int, TAnalysisCheck> saved = AnalysisChecks();
    int n = 0, ran = 0;
    for (int id : {1793, 1794, 1795, 1796, 1797, 1817}) {
        AnalysisChecks()[id] = [this, n, &ran](TAnalysisRun &ARun, TAnalysisNode *, TsviValueItem *AItem) {
            for (int i = 0; i < 20; ++i)
                ARun.WaitStep();
            AItem->SetValue((n * 37 + 30) % 101);
            AItem->Data = QStringLiteral("%1 of the pages show it").arg(n + 1);
            if (++ran == 3)
                shoot(QStringLiteral("analysis-running"));
        };
        ++n;
    }

    longLivedViews = true;
    createForm();
    form->resize(1400, 900);
    form->move(0, 0);
    shoot(QStringLiteral("main-projects"));

    openName = coffee;
    press(QKeySequence::Open);
    ASSERT_NE(CurrentProject, nullptr) << messages.join('\n').toStdString();
    shoot(QStringLiteral("main-project-open"));

    clickNav(1, 0);
    shoot(QStringLiteral("analysis-before"));

    // The run ends with its summary, which is pictured and closed.
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            poll.stop();
            shoot(QStringLiteral("analysis-summary"));
            modal->close();
        }
    });
    poll.start();
    frmAnalysis->acStartAnalysis->trigger();
    vx::waitUntil([] { return !frmAnalysis->Run()->Running(); }, 120000);
    poll.stop();
    shoot(QStringLiteral("analysis-after"));
    AnalysisChecks() = saved;
}

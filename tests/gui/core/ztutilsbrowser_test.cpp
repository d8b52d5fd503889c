// Showing HTML in the embedded browser, reading it back, saving a shown page.
#include "core/ztUtilsBrowser.h"

#include "core/ztGlobals.h"
#include "platform/Wait.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {
// The browser profile keeps the folders it first saw until the process ends.
vx::test::TestEnv &home()
{
    static vx::test::TestEnv env;
    return env;
}
} // namespace

TEST(BrowserHelpers, LoadedTextReadsBack)
{
    home();
    QWebEngineView view;
    LoadHTMLIntoBrowser(&view, QStringLiteral("<html><body><p id=x>Grüße &amp; more</p></body></html>"));
    QString html;
    GetBrowserHTML(&view, html);
    EXPECT_TRUE(html.contains(QStringLiteral("Grüße &amp; more"))) << html.toStdString();

    // Larger than an inline page may be: goes through a temporary file.
    const QString big = QStringLiteral("<html><body>") + QString(3 << 20, QLatin1Char('a'))
                        + QStringLiteral("<p>end-marker</p></body></html>");
    LoadHTMLIntoBrowser(&view, big);
    GetBrowserHTML(&view, html);
    EXPECT_TRUE(html.contains(QStringLiteral("end-marker")));
    EXPECT_GT(html.size(), 3 << 20);
}

TEST(BrowserHelpers, ShownLocalPageIsSavedWithItsFiles)
{
    vx::test::TestEnv &env = home();
    ScheduledMode = true; // no warning box, no desktop
    env.writeFile("shown/pic.png", "PNG");
    const QString page = env.writeFile("shown/page.html", "<html><body><img src=\"pic.png\"></body></html>");
    QWebEngineView view;
    bool loaded = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
    view.load(QUrl::fromLocalFile(page));
    ASSERT_TRUE(vx::waitUntil([&] { return loaded; }, 30000));

    const QString target = env.path("copy/saved.html");
    QDir().mkpath(env.path("copy"));
    SaveBrowserPage(&view, target);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("src=\"saved_files/pic.png\""));
    EXPECT_TRUE(QFile::exists(env.path("copy/saved_files/pic.png")));
    ScheduledMode = false;
}

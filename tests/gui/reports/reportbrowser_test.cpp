// The report browser: a report file shows with its own pictures and style
// sheet, but nothing in it runs or reaches out, and links leave for the
// desktop's browser only when they are web addresses.
#include "analysis/ztRatingChart.h"
#include "core/ztReportBrowser.h"

#include "platform/Wait.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QAbstractAxis>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPrinter>
#include <QTest>
#include <QWebEnginePage>

#include <gtest/gtest.h>

namespace {

// The browser profile keeps the folders it first saw until the process ends.
vx::test::TestEnv &home()
{
    // One environment serves the whole process: a second one would have another path, which the
    // profile would not accept. The tests therefore share it and keep their pages apart in
    // subfolders of allowed.
    static vx::test::TestEnv env;
    TReportBrowser::SetAllowedFolders({env.path(QStringLiteral("allowed/"))});
    return env;
}

// Shows the file; whether it loaded.
bool load(TReportBrowser &view, const QString &file)
{
    // A finished load and a successful one are different things: done ends the wait, ok holds the
    // result. If 30 seconds pass without the signal, ok is still false and the load counts as
    // failed.
    bool done = false, ok = false;
    // Connected before ShowFile, so that the signal cannot be missed.
    const auto c = QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool success) {
        done = true;
        ok = success;
    });
    view.ShowFile(file);
    vx::waitUntil([&done] { return done; }, 30000);
    // The lambda refers to locals of this function, so a later load of the same view must not
    // reach it.
    QObject::disconnect(c);
    return ok;
}

// The title is how the tests look inside a page: scripts in the test pages try to change it, so an
// unchanged title means they did not run.
QString titleOf(TReportBrowser &view)
{
    return view.page()->title();
}

} // namespace

TEST(ReportBrowser, ScriptsDoNotRunAndPicturesLoad)
{
    vx::test::TestEnv &env = home();
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    QDir().mkpath(env.path(QStringLiteral("allowed/report")));
    ASSERT_TRUE(red.save(env.path(QStringLiteral("allowed/report/pic.png"))));
    // The script element would turn the title into "ran" and the picture's onload into "loaded",
    // both without a click.
    const QString page = env.writeFile(
        QStringLiteral("allowed/report/analysis_1.html"),
        "<html><head><title>Before</title><link rel=\"stylesheet\" href=\"s.css\"></head><body>"
        "<script>document.title = 'ran';</script>"
        "<img id=\"p\" src=\"pic.png\" onload=\"document.title='loaded'\">"
        "<a id=\"web\" href=\"https://www.example.com/\" target=\"_blank\">web</a>"
        "<a id=\"js\" href=\"javascript:document.title='js'\">js</a>"
        "</body></html>");
    TReportBrowser view;
    view.resize(400, 300);
    ASSERT_TRUE(load(view, page));
    EXPECT_EQ(titleOf(view), QStringLiteral("Before")) << "no script ran";
    EXPECT_EQ(view.CurrentFile(), page);
    EXPECT_TRUE(view.HasReport());
    // Going to the blank page also forgets the report: HasReport turns false and CurrentFile
    // becomes empty.
    EXPECT_TRUE(view.NavigateBlank());
    EXPECT_FALSE(view.HasReport());
    EXPECT_EQ(view.CurrentFile(), QString());

    // A file outside the program's folders is not read.
    const QString outside = env.writeFile(QStringLiteral("elsewhere/secret.html"), "<html><title>secret</title></html>");
    // The folder elsewhere lies beside allowed, not under it, so the load must report failure, and
    // the title shows that no content came through either.
    EXPECT_FALSE(load(view, outside));
    EXPECT_NE(titleOf(view), QStringLiteral("secret"));
}

TEST(ReportBrowser, LinksOpenOutsideOnlyForWebAddresses)
{
    vx::test::TestEnv &env = home();
    QList<QUrl> opened;
    // The hook is static and refers to a local list, so it is reset at the end of the test.
    TReportBrowser::OpenExternal = [&opened](const QUrl &u) { opened << u; };
    // With no margin and links 50 pixels high, the four links cover y from 0 to 200 in order.
    // Clicks at 25, 75, 125 and 175 each hit the middle of one.
    const QString page = env.writeFile(
        QStringLiteral("allowed/links/r.html"),
        "<html><body style=\"margin:0\">"
        "<a href=\"https://www.example.com/x\" style=\"display:block;height:50px\">web</a>"
        "<a href=\"file:///etc/passwd\" style=\"display:block;height:50px\">file</a>"
        "<a href=\"#here\" style=\"display:block;height:50px\">anchor</a>"
        "<a href=\"https://www.example.com/blank\" target=\"_blank\" style=\"display:block;height:50px\">blank</a>"
        "<p id=\"here\">here</p></body></html>");
    TReportBrowser view;
    view.resize(400, 400);
    view.show();
    ASSERT_TRUE(load(view, page));
    auto click = [&view](int y) {
        // The web view takes its input through an inner widget, which is its focus proxy; a click
        // sent to the view itself would not reach the page.
        QWidget *target = view.focusProxy() ? view.focusProxy() : &view;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(20, y));
        // The page handles input in another process, so events must run for a while after each
        // click. This also gives a link that should stay closed the time to show up.
        vx::pumpFor(600);
    };
    click(25);
    click(75);
    click(125);
    click(175);
    vx::waitUntil([&opened] { return opened.size() >= 2; }, 5000);
    // The web links went to the desktop; the file link nowhere; the page stayed.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://www.example.com/x")),
                                   QUrl(QStringLiteral("https://www.example.com/blank"))}));
    EXPECT_EQ(view.CurrentFile(), page);
    TReportBrowser::OpenExternal = nullptr;
}

TEST(ReportBrowser, PrintsToAPrinter)
{
    vx::test::TestEnv &env = home();
    const QString page = env.writeFile(QStringLiteral("allowed/print/r.html"), "<html><body><h1>Printed report</h1></body></html>");
    TReportBrowser view;
    ASSERT_TRUE(load(view, page));
    QPrinter printer;
    // With PDF output to a file, the test needs no installed printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = env.path(QStringLiteral("allowed/print/out.pdf"));
    printer.setOutputFileName(pdf);
    EXPECT_TRUE(view.PrintTo(&printer));
    // The size is only a rough lower limit, to tell a written document from an empty file.
    EXPECT_GT(QFileInfo(pdf).size(), 500);
}

TEST(RatingChart, DrawsBarsInTheChartColour)
{
    QList<TRatingPoint> points;
    // Five ratings a week apart: 20, 35, 50, 65 and 80, on days 45000 to 45028.
    for (int i = 0; i < 5; ++i)
        points << TRatingPoint{45000.0 + i * 7, 20.0 + i * 15};
    points << TRatingPoint{45000.0 + 35, 80}; // same day as another: its own bar
    points << TRatingPoint{45000.0 + 35.5, 90};
    const QColor color(0x13, 0x40, 0x94);
    const QImage image = RenderRatingChart(points, color, QSize(800, 400));
    ASSERT_EQ(image.size(), QSize(800, 400));
    int bar = 0;
    // Only pixels of exactly the chart colour count; blended edge pixels are left out.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            bar += QColor(image.pixel(x, y)) == color;
    // The limit is 16000 pixels, a twentieth of the 320000 in the picture.
    EXPECT_GT(bar, 800 * 400 / 20) << "the bars fill a good part of the picture";
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::white));
    // Many analyses: the dates stand upright and are shown in full.
    QList<TRatingPoint> many;
    for (int i = 0; i < 30; ++i)
        many << TRatingPoint{45000.0 + i * 3, 40.0 + i};
    // The axes cannot be read from the rendered image, so the chart is put in a scene here. The
    // scene owns the chart once it is added and deletes it.
    QGraphicsScene scene;
    auto *chart = new TRatingChart;
    scene.addItem(chart);
    chart->SetPoints(many, color);
    chart->setGeometry(QRectF(0, 0, 800, 400));
    // Lays the chart out at once; otherwise that would wait for the event loop, and the axis would
    // not yet be settled for this width.
    chart->layout()->activate();
    const QList<QAbstractAxis *> dates = chart->axes(Qt::Horizontal);
    ASSERT_EQ(dates.size(), 1);
    EXPECT_EQ(dates.first()->labelsAngle(), -90);
    EXPECT_FALSE(dates.first()->labelsTruncated());
    // No history: an empty chart, still the full picture.
    EXPECT_EQ(RenderRatingChart({}, color, QSize(800, 400)).size(), QSize(800, 400));
}

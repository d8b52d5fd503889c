// The about box and the splash window.
#include "core/ztFormLang.h"
#include "platform/DateTime.h"
#include "platform/Settings.h"
#include "shell/ztAboutVantrix.h"
#include "shell/ztSplashVantrix.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// An EXPECT, since gtest's ASSERT macros need a function that returns void; the printed name tells
// which label is missing.
QLabel *label(QWidget *w, const char *name)
{
    auto *l = w->findChild<QLabel *>(QString::fromLatin1(name));
    EXPECT_NE(l, nullptr) << name;
    return l;
}

// Takes over https links for as long as it lives, so a click is recorded and no browser starts. Qt
// calls the handler by its name, which is why open has to be a slot and the class needs its own
// moc output.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    LinkRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~LinkRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace

// The scale is dpi / 96, and the logo is the largest one not above it: 120 gives 1.25 and keeps
// the 1.0 image, 168 gives 1.75 and keeps the 1.5 image.
TEST(AboutBox, LogoFollowsThePixelDensity)
{
    const QList<QPair<qreal, QString>> cases = {
        {96, QStringLiteral(":/shell/ORVANTA_1_0.png")},  {120, QStringLiteral(":/shell/ORVANTA_1_0.png")},
        {144, QStringLiteral(":/shell/ORVANTA_1_5.png")}, {168, QStringLiteral(":/shell/ORVANTA_1_5.png")},
        {192, QStringLiteral(":/shell/ORVANTA_2_0.png")},
    };
    for (const auto &[dpi, resource] : cases) {
        EXPECT_EQ(AboutLogoFor(dpi).Resource, resource) << dpi;
        // Also proves that the named image is built into the resources and can be decoded.
        EXPECT_FALSE(QPixmap(resource).isNull()) << resource.toStdString();
    }
}

TEST(AboutBox, VersionsYearAndLinks)
{
    vx::test::TestEnv env;
    vx::setFixedNow(QDateTime(QDate(2031, 3, 4), QTime(9, 0)));
    {
        TfrmAbout box;
        box.show();
        // Never updated: the shipped database's version, not an empty field.
        EXPECT_EQ(label(&box, "lblVersion")->text(), QStringLiteral("Program Version: %1\nDatabase Version: 4.0.0").arg(QStringLiteral(VX_VERSION)));
        EXPECT_EQ(box.windowTitle(), QStringLiteral("About Vantrix 11"));
        EXPECT_TRUE(label(&box, "lblCopyright")->text().contains(QStringLiteral("2031")));
        EXPECT_TRUE(label(&box, "lblVisitWebsite")->text().contains(QStringLiteral("Visit Vantrix 11 web-site")));
        EXPECT_FALSE(label(&box, "imgLogo")->pixmap().isNull());
        EXPECT_FALSE(label(&box, "imgIcon")->pixmap().isNull());
        EXPECT_EQ(label(&box, "imgIcon")->pixmap().size(), QSize(256, 256));

        LinkRecorder links;
        QLabel *support = label(&box, "lblSupport");
        // The click lands 4 pixels from the left edge at half height, where the link text begins;
        // the middle of a wide label could be empty.
        QTest::mouseClick(support, Qt::LeftButton, {}, QPoint(4, support->height() / 2));
        ASSERT_EQ(links.urls.size(), 1);
        EXPECT_EQ(links.urls.first().host(), QStringLiteral("www.vantrix.example"));
        // The visited colour belongs to the clicked link alone; the web-site label keeps its own.
        EXPECT_TRUE(label(&box, "lblSupport")->text().contains(QStringLiteral("purple"))) << "visited";
        EXPECT_FALSE(label(&box, "lblVisitWebsite")->text().contains(QStringLiteral("purple")));

        QTest::mouseClick(box.findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
        EXPECT_EQ(box.result(), QDialog::Accepted);
    }
    // The first box is gone by now. The second one picks the stored value up while it is
    // constructed, so it need not be shown.
    vx::openSettings()->setValue(QStringLiteral("DB"), QStringLiteral("2024.07"));
    TfrmAbout box;
    EXPECT_TRUE(label(&box, "lblVersion")->text().endsWith(QStringLiteral("Database Version: 2024.07")));
    // The fixed time is global and would otherwise reach the tests that follow.
    vx::resetClock();
}

// A margin of 10 pixels is kept to the edges of the area. For the third frame the right limit
// gives x = 1000 - 10 - 400 = 590 and the bottom limit y = 700 - 10 - 300 = 390. The last frame is
// wider than the area: its size is kept and its left edge goes to 10, so the title's start stays
// reachable.
TEST(AboutBox, StaysInsideTheWorkArea)
{
    const QRect area(0, 0, 1000, 700);
    struct Case
    {
        QRect frame, placed;
    };
    const QList<Case> cases = {
        {QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},
        {QRect(-50, 5, 400, 300), QRect(10, 10, 400, 300)},
        {QRect(800, 600, 400, 300), QRect(590, 390, 400, 300)},
        {QRect(300, 200, 2000, 300), QRect(10, 200, 2000, 300)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeepInside(c.frame, area), c.placed) << c.frame.x() << "," << c.frame.y();
}

TEST(Splash, ShowsVersionAndYear)
{
    vx::test::TestEnv env;
    vx::setFixedNow(QDateTime(QDate(2030, 1, 2), QTime(9, 0)));
    TfrmSplashMain splash;
    splash.ShowNow();
    // The test runs no event loop in between, so ShowNow itself has to make the window visible.
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Vantrix 11"));
    EXPECT_EQ(label(&splash, "lblVersion")->text(), QStringLiteral("Version %1").arg(QStringLiteral(VX_VERSION)));
    EXPECT_TRUE(label(&splash, "lblCopyright")->text().contains(QStringLiteral("2030")));
    vx::resetClock();
}

#include "about_test.moc"

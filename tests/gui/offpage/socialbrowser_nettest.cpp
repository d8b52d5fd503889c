// The bookmarks browser on login pages served on 127.0.0.1: the page script
// reports a submit once, the create bar is offered, the next visit is filled,
// a page of another origin is not, several forms wait for the user's own
// click; "Update Icon" fetches the site's icon.
#include "SocialFixture.h"

#include "fixtures/HttpTestServer.h"
#include "offpage/ztSocialAccount.h"
#include "support/PageScript.h"
#include "support/Screenshots.h"

#include <QBuffer>
#include <QLineEdit>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::SocialFixture;

namespace {

// The page holds a search form without a password ahead of the login form, so a fill that went to
// the wrong form would show in "q". The title and the description are what the new account is
// expected to take as its name and comments. The button really submits, which leads on to /done.
const QByteArray kLoginPage =
    "<html><head><title>Loop Login</title><meta name=\"Description\" content=\"A loopback site\"></head><body>"
    "<form id=\"search\" action=\"/search\"><input name=\"q\"></form>"
    "<form id=\"login\" action=\"/done\" method=\"post\">"
    "<input type=\"email\" name=\"email\"><input type=\"password\" name=\"password\">"
    "<button id=\"go\" type=\"submit\">Log in</button></form></body></html>";

// Encodes a 16 by 16 icon of a single colour in memory, so a test can tell by one pixel which icon
// it is looking at.
QByteArray iconBytes(QColor AColor)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "ICO");
    return bytes;
}

// Runs two servers on the same host with the same login page. They differ in their port, which
// makes them two origins; the extra pages with two forms and with a frame exist on the first one
// alone.
class SocialBrowserNet : public SocialFixture
{
protected:
    void SetUp() override
    {
        SocialFixture::SetUp();
        // A fatal failure here merely returns from SetUp(), but GoogleTest then skips the test
        // body, so no test runs against a server that did not start.
        for (vx::test::HttpTestServer *srv : {&site, &other}) {
            ASSERT_TRUE(srv->start()) << srv->errorString().toStdString();
            srv->route(QStringLiteral("/login"), HttpReply::html(kLoginPage));
            srv->route(QStringLiteral("/done"), HttpReply::html("<html><title>Welcome</title>welcome</html>"));
            srv->route(QStringLiteral("/favicon.ico"), HttpReply::text(iconBytes(Qt::blue)));
        }
        const QByteArray form = "<form action=\"/done\" method=\"post\"><input type=\"email\" name=\"email\">"
                                "<input type=\"password\" name=\"password\"><button type=\"submit\">Go</button></form>";
        site.route(QStringLiteral("/two"), HttpReply::html("<html><body><div id=\"a\">" + form + "</div><div id=\"b\">"
                                                             + form + "</div></body></html>"));
        // A login form inside a frame of the page.
        site.route(QStringLiteral("/framed"),
                   HttpReply::html("<html><body><iframe id=\"f\" src=\"/login\"></iframe></body></html>"));
    }
    // The connection is made before navigating so that the end of the load cannot be missed. The
    // result says that loading ended within 20 seconds, not that it succeeded, as the signal's own
    // flag is ignored. The connection must be cut before returning, because the lambda refers to a
    // local variable.
    bool load(const QString &AURL)
    {
        bool done = false;
        auto c = QObject::connect(view->Browser(), &QWebEngineView::loadFinished, view, [&](bool) { done = true; });
        view->Navigate(AURL);
        const bool ok = vx::waitUntil([&] { return done; }, 20000);
        QObject::disconnect(c);
        return ok;
    }
    // Reads the current value of an input, either in the page or in the document of the named
    // frame. Reaching into a frame works only when it has the page's origin. The names go into the
    // script unquoted, so they must be plain identifiers.
    QString field(const QString &AName, const QString &AFrame = QString())
    {
        const QString doc = AFrame.isEmpty() ? QStringLiteral("document")
                                             : QStringLiteral("document.getElementById('%1').contentDocument").arg(AFrame);
        return vx::test::evaluateInPage(view->Browser()->page(),
                        QStringLiteral("%1.querySelector('[name=%2]').value").arg(doc, AName))
            .toString();
    }
    vx::test::HttpTestServer site, other;
};

} // namespace

TEST_F(SocialBrowserNet, LoginIsCapturedOnceThenFilledOnTheNextVisitOnlyOnItsOrigin)
{
    makeView();
    ASSERT_TRUE(load(site.url(QStringLiteral("/login"))));
    // The page script runs once the channel is up; give it that moment.
    QTest::qWait(500);
    // The button is clicked from script because that raises a submit event, which a call to the
    // form's submit() would not. The password contains both kinds of quote and a closing script
    // tag, which would break text pasted into a script without escaping.
    vx::test::evaluateInPage(view->Browser()->page(),
             QStringLiteral("document.querySelector('[name=email]').value = 'ann@loop.example';"
                            "document.querySelector('[name=password]').value = 'p\\'\"</script>';"
                            "document.getElementById('go').click();"));
    ASSERT_TRUE(vx::waitUntil([this] { return view->pnlCreate->isVisible(); }, 10000));
    // The bar is already up; the extra half second gives a second report of the same submit the
    // chance to arrive before the captures are counted.
    QTest::qWait(500);
    EXPECT_EQ(view->CaptureCount(), 1);
    ASSERT_NE(view->PendingAccount(), nullptr);
    EXPECT_EQ(view->PendingAccount()->UserName, QStringLiteral("ann@loop.example"));
    EXPECT_EQ(view->PendingAccount()->Password(), QStringLiteral("p'\"</script>"));
    EXPECT_EQ(view->PendingAccount()->Name, QStringLiteral("Loop Login"));
    EXPECT_EQ(view->PendingAccount()->Comments, QStringLiteral("A loopback site"));
    vx::test::saveScreenshot(view, QStringLiteral("social_browser_capture"));
    QTest::mouseClick(view->btnCreate, Qt::LeftButton);
    ASSERT_EQ(store->SocialAccounts()->Count(), 1);
    TSocialAccount *account = store->SocialAccounts()->Items(0);
    // The icon comes from a worker thread and is saved with the account.
    EXPECT_TRUE(vx::waitUntil([account] { return !account->FavIcon()->IsEmpty(); }, 10000));

    // Next visit: filled, the password as typed (quotes and all).
    ASSERT_TRUE(load(site.url(QStringLiteral("/login"))));
    // The fill comes some time after the load has ended, so the field is polled.
    ASSERT_TRUE(vx::waitUntil([this] { return field(QStringLiteral("email")) == QLatin1String("ann@loop.example"); },
                              10000));
    EXPECT_EQ(field(QStringLiteral("password")), QStringLiteral("p'\"</script>"));
    // The search form on the same page must be left alone.
    EXPECT_TRUE(field(QStringLiteral("q")).isEmpty());
    QTest::qWait(700); // the picture of the page follows the page
    vx::test::saveScreenshot(view, QStringLiteral("social_browser_filled"));

    // Same host, another port: another origin, nothing filled.
    ASSERT_TRUE(load(other.url(QStringLiteral("/login"))));
    // Nothing announces that no fill will come, so the test can only wait a fixed time and then
    // look.
    QTest::qWait(1500);
    EXPECT_TRUE(field(QStringLiteral("email")).isEmpty());
    EXPECT_TRUE(field(QStringLiteral("password")).isEmpty());
}

TEST_F(SocialBrowserNet, FormsInsideFramesAreCapturedAndFilled)
{
    // The account's address is /login while the page opened is /framed, so the fill depends on the
    // frame's origin and not on the address of the outer page.
    TSocialAccount *a = addAccount(site.url(QStringLiteral("/login")), QStringLiteral("framed@loop.example"),
                                   QStringLiteral("old"));
    makeView();
    ASSERT_TRUE(load(site.url(QStringLiteral("/framed"))));
    ASSERT_TRUE(vx::waitUntil(
        [this] { return field(QStringLiteral("email"), QStringLiteral("f")) == QLatin1String("framed@loop.example"); },
        10000));
    // Only the password is altered; the user name is the one just filled in. The submit therefore
    // matches the stored account with a different password and leads to the update bar.
    vx::test::evaluateInPage(view->Browser()->page(),
             QStringLiteral("var d = document.getElementById('f').contentDocument;"
                            "d.querySelector('[name=password]').value = 'changed';"
                            "d.getElementById('go').click();"));
    ASSERT_TRUE(vx::waitUntil([this] { return view->pnlUpdate->isVisible(); }, 10000));
    QTest::mouseClick(view->btnUpdate, Qt::LeftButton);
    EXPECT_EQ(a->Password(), QStringLiteral("changed"));
}

TEST_F(SocialBrowserNet, CancelAfterUpdateIconKeepsTheOldIcon)
{
    TSocialAccount *a = addAccount(site.url(QStringLiteral("/login")), QStringLiteral("u"), QStringLiteral("p"));
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // Red here and blue from the server make it plain which icon the account has at each step.
    a->FavIcon()->SetImage(red);
    {
        TfrmSocialAccount dialog(a, nullptr);
        dialog.show();
        dialog.UpdateIcon();
        // The fetch runs in the background, and the new icon can be read once the dialog no longer
        // reports that it is updating.
        ASSERT_TRUE(vx::waitUntil([&] { return !dialog.UpdatingIcon(); }, 10000));
        // The fetched icon goes into the dialog's working copy first, so rejecting the dialog is
        // enough to leave the account's red icon in place.
        EXPECT_EQ(dialog.WorkingCopy()->FavIcon()->Image().pixelColor(4, 4), QColor(Qt::blue));
        vx::test::saveScreenshot(&dialog, QStringLiteral("social_account_icon"));
        dialog.reject();
    }
    EXPECT_EQ(a->FavIcon()->Image().pixelColor(4, 4), QColor(Qt::red));
    {
        TfrmSocialAccount dialog(a, nullptr);
        dialog.UpdateIcon();
        ASSERT_TRUE(vx::waitUntil([&] { return !dialog.UpdatingIcon(); }, 10000));
        // Accepting is what carries the icon from the working copy over to the account.
        dialog.accept();
    }
    EXPECT_EQ(a->FavIcon()->Image().pixelColor(4, 4), QColor(Qt::blue));
}

// With several forms only the one the user clicks is filled; a click the
// page's own script makes fills none.
TEST_F(SocialBrowserNet, SeveralFormsAreFilledOnlyWhenTheUserClicksOne)
{
    addAccount(site.url(QStringLiteral("/login")), QStringLiteral("two@loop.example"), QStringLiteral("pw2"));
    makeView();
    ASSERT_TRUE(load(site.url(QStringLiteral("/two"))));
    // Reads the e-mail field of one of the two forms, chosen by the id of the div around it.
    const auto value = [this](const char *AForm) {
        return vx::test::evaluateInPage(view->Browser()->page(),
                                        QStringLiteral("document.querySelector('#%1 [name=email]').value")
                                            .arg(QLatin1String(AForm)))
            .toString();
    };
    // There is one account, so no chooser is involved; the fields stay empty because the page has
    // two forms and waits for a click.
    QTest::qWait(1500);
    EXPECT_TRUE(value("a").isEmpty());
    EXPECT_TRUE(value("b").isEmpty());
    // Covers a call to click(), a dispatched mouse event and a click in the other form. Browsers
    // give events made by script an isTrusted value of false, unlike those from real input.
    vx::test::evaluateInPage(view->Browser()->page(),
                             QStringLiteral("var e = document.querySelector('#b [name=email]'); e.click();"
                                            "e.dispatchEvent(new MouseEvent('click', {bubbles: true}));"
                                            "document.querySelector('#a [name=password]').click();"));
    QTest::qWait(1000);
    EXPECT_TRUE(value("a").isEmpty());
    EXPECT_TRUE(value("b").isEmpty()) << "a click made by the page";

    // The user's own click, on the page as shown.
    const QVariantList box = vx::test::evaluateInPage(
                                 view->Browser()->page(),
                                 QStringLiteral("var r = document.querySelector('#b [name=email]')"
                                                ".getBoundingClientRect(); [r.left + r.width / 2, r.top + r.height / 2]"))
                                 .toList();
    ASSERT_EQ(box.size(), 2);
    // The rectangle is in CSS pixels and the click needs widget coordinates, so both are scaled by
    // the zoom: at a factor of 1.25 the point (100, 40) becomes (125, 50).
    const qreal zoom = view->Browser()->zoomFactor();
    // The web view passes input on to an inner widget, its focus proxy; a click sent to the view
    // itself would not reach the page.
    QTest::mouseClick(view->Browser()->focusProxy(), Qt::LeftButton, {},
                      QPoint(qRound(box[0].toDouble() * zoom), qRound(box[1].toDouble() * zoom)));
    ASSERT_TRUE(vx::waitUntil([&] { return value("b") == QLatin1String("two@loop.example"); }, 5000));
    // The form that was not clicked must stay empty even after the other one has been filled.
    EXPECT_TRUE(value("a").isEmpty());
}

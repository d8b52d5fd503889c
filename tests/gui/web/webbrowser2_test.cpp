/*
 * Drives real TWebBrowser2 controls against the fixture's HTTP server and judges them by effects
 * from outside: which requests the server counted, which User-Agent it last received, and what
 * title or text the page ended up with. SetUp registers the pages before a test navigates, and the
 * helpers turn the engine's asynchronous signals and callbacks into waits. A check after load()
 * therefore sees a page whose load has ended.
 */
#include "BrowserTestSupport.h"

#include "web/WebBrowser2.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWebEngineSettings>
#include <gtest/gtest.h>

namespace {

using vx::test::HttpReply;

class WebBrowser2 : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // The static title is "Plain" and the script replaces it with "Scripted", so the title
        // alone tells whether scripts ran.
        server.route("/content",
                     HttpReply::html("<html><head><title>Plain</title></head><body><img src=\"/pixel.png\">"
                                     "<script>document.title = 'Scripted'</script></body></html>"));
        HttpReply pixel;
        pixel.body = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5ErkJggg==");
        server.route("/pixel.png", pixel.header("Content-Type", "image/png"));
        // The title is written only after all three dialog calls have returned, so a title
        // starting with "after:" proves that none of them blocked the script.
        server.route("/dialogs",
                     HttpReply::html("<html><body><script>alert('hello'); var ok = confirm('sure?');"
                                     "var answer = prompt('name?', 'x');"
                                     "document.title = 'after:' + ok + ':' + answer;</script></body></html>"));
    }

    int images() const { return server.requestCount(QStringLiteral("/pixel.png")); }
    QByteArray userAgent() const { return lastRequestTo(server, "/echo/ua").header("User-Agent"); }

    // Loads and waits for the end of the load.
    void load(TWebBrowser2 &browser, const QString &path)
    {
        bool done = false;
        // Connected before Navigate so that a quick finish cannot be missed. The signal's success
        // flag is ignored: a failed load ends the wait too.
        auto c = QObject::connect(&browser, &QWebEngineView::loadFinished, [&] { done = true; });
        browser.Navigate(server.url(path));
        ASSERT_TRUE(eventually([&] { return done; }));
        QObject::disconnect(c);
    }

    QString text(TWebBrowser2 &browser)
    {
        QString result;
        bool done = false;
        // The text arrives later through a callback, hence the wait before returning it.
        browser.page()->toPlainText([&](const QString &t) { result = t; done = true; });
        eventually([&] { return done; });
        return result;
    }

};

TEST_F(WebBrowser2, DownloadOptionsGiveTheirFlagValue)
{
    struct Case
    {
        TDownloadControlOptions options;
        quint32 value;
    };
    // Flags combine by OR: the default row is 0x40000190. WorkOffline is the top bit, which a
    // signed 32-bit value could not hold.
    const Case cases[] = {
        {TWebBrowser2::DefaultDownloadOptions, 0x10 | 0x80 | 0x100 | 0x40000000},
        {{}, 0},
        {DownloadImages | DownloadVideos, 0x30},
        {WorkOffline, 0x80000000u},
        {ForceOfflineMode | DontPerformClientPull, 0x30000000},
    };
    TWebBrowser2 browser;
    // Read before any SetDownloadOptions call, so this checks what a new control starts with.
    EXPECT_EQ(browser.DownloadOptionValue(), cases[0].value);
    // One control runs through all rows, so each set must replace the former options: the empty
    // row has to give 0 right after the defaults.
    for (const Case &c : cases) {
        browser.SetDownloadOptions(c.options);
        EXPECT_EQ(browser.DownloadOptionValue(), c.value);
    }
}

// Images and scripts follow the options: the server sees the image request or
// not, the script's title shows or not.
TEST_F(WebBrowser2, ImagesAndScriptsFollowTheOptions)
{
    struct Case
    {
        TDownloadControlOptions options;
        bool image;
        bool script;
    };
    const Case cases[] = {
        {TWebBrowser2::DefaultDownloadOptions, true, false},
        {{}, false, true},
        {DownloadImages, true, true},
        {DontExecuteScripts, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.toInt());
        TWebBrowser2 browser;
        browser.SetDownloadOptions(c.options);
        // The server's count carries over from earlier rows, so each row compares with its own
        // starting value.
        const int before = images();
        load(browser, "/content");
        // An expected image request may be counted late and gets up to three seconds; its absence
        // is read once, after the load. With empty options the count stays at its old value while
        // the title becomes "Scripted".
        if (c.image)
            EXPECT_TRUE(eventually([&] { return images() > before; }, 3000));
        else
            EXPECT_EQ(images(), before);
        EXPECT_EQ(browser.title(), c.script ? "Scripted" : "Plain");
    }
}

// Script dialogs never open a window: they would stop every wait on the page.
TEST_F(WebBrowser2, SilentControlAnswersScriptDialogsItself)
{
    struct Case
    {
        const char *name;
        bool silent;
        TDownloadControlOptions options;
    };
    // Each row turns on one switch and leaves the other off, so either must be enough alone.
    const Case cases[] = {
        {"silent control", true, {}},
        {"silent download option", false, DownloadInSilentMode},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TWebBrowser2 browser;
        browser.SetSilent(c.silent);
        browser.SetDownloadOptions(c.options);
        browser.show();
        load(browser, "/dialogs");
        EXPECT_TRUE(eventually([&] { return browser.title().startsWith("after:"); }, 5000));
        // The dialogs are answered as if cancelled: confirm gives false and prompt gives null, not
        // its default 'x'.
        EXPECT_EQ(browser.title(), "after:false:null");
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QDialog *>(w) && w->isVisible());
    }
}

// The order of loads matters, since the agent is shared by both controls: the server sees the
// default, then AgentA/1.0, then AgentB/2.0, and AgentB/2.0 again from the first control.
TEST_F(WebBrowser2, UserAgentIsHandedOverWhenChangedAndHoldsProcessWide)
{
    TWebBrowser2 first;
    load(first, "/echo/ua");
    EXPECT_EQ(userAgent(), TWebBrowser2::DefaultUserAgent);

    first.SetUserAgent("AgentA/1.0");
    load(first, "/echo/ua");
    EXPECT_EQ(userAgent(), "AgentA/1.0");
    EXPECT_TRUE(text(first).contains("AgentA/1.0"));

    TWebBrowser2 second;
    second.SetUserAgent("AgentB/2.0");
    load(second, "/echo/ua");
    EXPECT_EQ(userAgent(), "AgentB/2.0");

    // The first control's agent did not change, so it is not set again: the
    // last one handed over still holds.
    load(first, "/echo/ua");
    EXPECT_EQ(userAgent(), "AgentB/2.0");
}

} // namespace

#include "BrowserTestSupport.h"
#include "LoopbackServer.h"

#include "web/WebBrowser2.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWebEngineSettings>
#include <gtest/gtest.h>

namespace {

class WebBrowser2 : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { isolateBrowserStorage(); }

    void SetUp() override
    {
        server.route("/echo", [](const LoopbackRequest &req) {
            return LoopbackReply{200, "<html><body><pre>" + req.head + "</pre></body></html>", {}};
        });
        server.page("/content",
                    "<html><head><title>Plain</title></head><body><img src=\"/pixel.png\">"
                    "<script>document.title = 'Scripted'</script></body></html>");
        server.route("/pixel.png", [](const LoopbackRequest &) {
            return LoopbackReply{200, QByteArray::fromBase64(
                "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5ErkJggg=="),
                {{"Content-Type", "image/png"}}};
        });
        server.page("/dialogs",
                    "<html><body><script>alert('hello'); var ok = confirm('sure?');"
                    "var answer = prompt('name?', 'x');"
                    "document.title = 'after:' + ok + ':' + answer;</script></body></html>");
    }

    // Loads and waits for the end of the load.
    void load(TWebBrowser2 &browser, const QByteArray &path)
    {
        bool done = false;
        auto c = QObject::connect(&browser, &QWebEngineView::loadFinished, [&] { done = true; });
        browser.Navigate(server.url(path));
        ASSERT_TRUE(eventually([&] { return done; }));
        QObject::disconnect(c);
    }

    QString text(TWebBrowser2 &browser)
    {
        QString result;
        bool done = false;
        browser.page()->toPlainText([&](const QString &t) { result = t; done = true; });
        eventually([&] { return done; });
        return result;
    }

    LoopbackServer server;
};

TEST_F(WebBrowser2, DownloadOptionsGiveTheirFlagValue)
{
    struct Case
    {
        TDownloadControlOptions options;
        quint32 value;
    };
    const Case cases[] = {
        {TWebBrowser2::DefaultDownloadOptions, 0x10 | 0x80 | 0x100 | 0x40000000},
        {{}, 0},
        {DownloadImages | DownloadVideos, 0x30},
        {WorkOffline, 0x80000000u},
        {ForceOfflineMode | DontPerformClientPull, 0x30000000},
    };
    TWebBrowser2 browser;
    EXPECT_EQ(browser.DownloadOptionValue(), cases[0].value);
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
        const int images = server.hits("/pixel.png");
        load(browser, "/content");
        if (c.image)
            EXPECT_TRUE(eventually([&] { return server.hits("/pixel.png") > images; }, 3000));
        else
            EXPECT_EQ(server.hits("/pixel.png"), images);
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
        EXPECT_EQ(browser.title(), "after:false:null");
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QDialog *>(w) && w->isVisible());
    }
}

TEST_F(WebBrowser2, UserAgentIsHandedOverWhenChangedAndHoldsProcessWide)
{
    TWebBrowser2 first;
    load(first, "/echo");
    EXPECT_EQ(server.last("/echo").header("user-agent"), TWebBrowser2::DefaultUserAgent);

    first.SetUserAgent("AgentA/1.0");
    load(first, "/echo");
    EXPECT_EQ(server.last("/echo").header("user-agent"), "AgentA/1.0");
    EXPECT_TRUE(text(first).contains("AgentA/1.0"));

    TWebBrowser2 second;
    second.SetUserAgent("AgentB/2.0");
    load(second, "/echo");
    EXPECT_EQ(server.last("/echo").header("user-agent"), "AgentB/2.0");

    // The first control's agent did not change, so it is not set again: the
    // last one handed over still holds.
    load(first, "/echo");
    EXPECT_EQ(server.last("/echo").header("user-agent"), "AgentB/2.0");
}

} // namespace

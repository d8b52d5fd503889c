// The hidden submission browser, form filling and the unattended "-submit"
// run against servers on 127.0.0.1.
#include "support/TestPaths.h"
#include "SubmissionViewFixture.h"

#include "core/ztProjectLock.h"
#include "core/ztUnattendedLog.h"
#include "fixtures/HttpTestServer.h"
#include "platform/Errors.h"
#include "platform/Wait.h"
#include "submission/ztSubmissionBrowser.h"
#include "submission/ztSubmissionModels.h"
#include "submission/ztSubmissionRun.h"
#include "support/Screenshots.h"
#include "web/WebBrowser2.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QTcpServer>
#include <QTreeView>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWidget>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::TestEngine;

namespace {

// runJavaScript answers later through a callback, so this runs the event loop until the answer is
// in or five seconds have passed. A timeout gives an invalid QVariant. The script runs in the
// application world, which shares the page's DOM but not its script variables.
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    // Held by shared_ptr because a callback that comes after the timeout still writes here, when
    // this function has already returned.
    auto answer = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer](const QVariant &v) {
        answer->second = v;
        answer->first = true;
    });
    vx::waitUntil([answer] { return answer->first; }, 5000);
    return answer->second;
}

// Yields a port on which a connection is refused: the system picks a free one, and it is given up
// again on return.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed again when probe goes
}

// Sends requests through a real TSubmissionBrowser to a local server, with a fresh browser and
// server for each test but one environment for the whole suite.
class SubmissionBrowser : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static vx::test::TestEnv env; // the browser profile keeps its first home
    }
    void SetUp() override
    {
        ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
        srv.route(QStringLiteral("/submit"), [](const HttpRequest &) { return HttpReply::html("<p>Thanks</p>"); });
        srv.route(QStringLiteral("/slow"), [](const HttpRequest &) {
            HttpReply r = HttpReply::html("<p>late</p>");
            // Longer than the 1 second timeout of the status test and shorter than the 10 seconds
            // of the cancel test, so the first one times out and the second one can end early only
            // through its callback.
            r.delayMs = 4000;
            return r;
        });
    }
    // The last request to APath (the browser may ask for a favicon after it).
    HttpRequest lastTo(const QString &APath) const
    {
        // No break at a match, so the latest request wins. Without a match the result is a default
        // HttpRequest, whose fields then fail the comparisons.
        HttpRequest found;
        for (const HttpRequest &r : srv.requests())
            if (r.path == APath)
                found = r;
        return found;
    }
    TSubmissionReply send(const QString &method, const QString &url, const QByteArray &body = {}, int timeout = 10)
    {
        // The empty callback never aborts. The timeout is in seconds, unlike the server's delayMs.
        return browser.Send({method, url, body}, timeout, [] {});
    }

    // Declared before the browser that gets its address, so it is destroyed after it.
    QWidget owner;
    TSubmissionBrowser browser{&owner};
    vx::test::HttpTestServer srv;
};

} // namespace

TEST_F(SubmissionBrowser, StatusOfTheReplyDecides)
{
    // Set before the first request, since the header is compared with this text below.
    g_UserAgent = QStringLiteral("VantrixTest/1.0");
    // The & inside x is sent as %26. It must arrive still encoded, otherwise the server would see
    // x=A and a second parameter B.
    const TSubmissionReply ok = send("GET", srv.url("/submit?url=http%3a%2f%2fa.example%2f&x=A%26B"));
    EXPECT_EQ(ok.StatusCode, 200);
    EXPECT_TRUE(ok.Html.contains("Thanks"));
    const HttpRequest get = lastTo(QStringLiteral("/submit"));
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.query.queryItemValue("x", QUrl::FullyDecoded), "A&B");
    EXPECT_EQ(get.header("User-Agent"), "VantrixTest/1.0");

    const TSubmissionReply post = send("POST", srv.url("/submit"), "title=My%20Site&pw=s");
    EXPECT_EQ(post.StatusCode, 200);
    const HttpRequest sent = lastTo(QStringLiteral("/submit"));
    EXPECT_EQ(sent.method, "POST");
    // Compared byte for byte: the body goes out as given, with %20 neither decoded nor turned into
    // a plus sign.
    EXPECT_EQ(sent.body, "title=My%20Site&pw=s");
    EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");

    struct Case
    {
        QString url;
        int status;
    };
    // A redirect is followed, so the status is that of the page at its end, 200. Error statuses
    // come back as they are, and a refused connection has no HTTP status and gives -1.
    const QList<Case> cases = {
        {srv.url("/status/403"), 403},
        {srv.url("/status/404"), 404},
        {srv.url("/status/500"), 500},
        {srv.url("/redirect/1"), 200},
        {QStringLiteral("http://127.0.0.1:%1/submit").arg(closedPort()), -1},
    };
    for (const Case &c : cases) {
        const TSubmissionReply r = send("GET", c.url);
        EXPECT_EQ(r.StatusCode, c.status) << c.url.toStdString();
        // For these cases success means 200; -1 must not pass as success either.
        EXPECT_EQ(IsSubmissionSuccess(r.StatusCode), c.status == 200) << c.url.toStdString();
    }
    // The server holds this reply for 4 seconds, so the 1 second limit ends the request. The
    // status is -1 as for a refused connection, and the Error text tells the two apart.
    const TSubmissionReply slow = send("GET", srv.url("/slow"), {}, 1);
    EXPECT_EQ(slow.StatusCode, -1);
    EXPECT_EQ(slow.Error, "Timeout");
}

TEST_F(SubmissionBrowser, CancelStopsTheRequest)
{
    // Counts the callback's calls: the first three return and the fourth throws. That shows Send
    // calls it repeatedly while it waits, and that the exception reaches the caller instead of
    // being swallowed.
    int passes = 0;
    EXPECT_THROW(browser.Send({"GET", srv.url("/slow"), {}}, 10,
                              [&passes] {
                                  if (++passes > 3)
                                      throw vx::SilentAbort();
                              }),
                 vx::SilentAbort);
}

// ---- form filling on the manual page -----------------------------------------------------------

namespace {

const QByteArray kForm =
    "<html><body><form id='f'>"
    "<input type='text' name='site_url' value='http://'>"
    "<input name='company_title'>"
    "<input type='text' name='your_email'>"
    "<input type='text' name='name'>"
    "<input type='text' name='username'>"
    "<input type='password' name='pw'>"
    "<input type='checkbox' name='url_ok' value='on'>"
    "<input type='text' name='color'>"
    "<input type='text' name='engine_field'>"
    "<textarea name='description'></textarea>"
    "</form></body></html>";

// Turns the form into a JSON list of "name=value" in document order. A check box reports "on"
// whether or not it is ticked, so url_ok=on says nothing about its tick.
const char *const kValues =
    "JSON.stringify(Array.prototype.map.call(document.getElementById('f').elements,"
    " function (e) { return e.name + '=' + e.value; }))";

// Opens the manual page with one engine whose form is served locally, so filling and dropping run
// against a real page in the view's browser.
class ManualForm : public vx::test::SubmissionViewFixture
{
protected:
    void SetUp() override
    {
        SubmissionViewFixture::SetUp();
        ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
        srv.route(QStringLiteral("/form"), HttpReply::html(kForm));
        engine = record({QStringLiteral("Loopback Directory"), {}, {}, {}, {{"engine_field", 26}}, {}, 0, true,
                         srv.url("/form")},
                        false, 0);
        makeView();
        // makeView() opens the automatic page, so the manual one has to be attached after it.
        ASSERT_TRUE(view->Attach(TfrmSubmission::kManualView));
    }
    bool loaded(const QString &url)
    {
        // Both conditions are needed: the address can change while the new page is still loading,
        // and a finished load may belong to the page before it.
        return vx::waitUntil([&] { return view->wbManual->url().toString() == url && !view->wbManual->page()->isLoading(); },
                             15000);
    }
    QStringList values()
    {
        // If the script gives no answer, the text is empty, the JSON does not parse and the list
        // is empty.
        return QJsonDocument::fromJson(evaluate(view->wbManual->page(), QString::fromLatin1(kValues)).toString().toUtf8())
            .toVariant()
            .toStringList();
    }

    vx::test::HttpTestServer srv;
    TEngineSubmissionItem *engine = nullptr;
};

} // namespace

TEST_F(ManualForm, FillsTheEnginesOwnFormByTheRules)
{
    auto *proxy = static_cast<QSortFilterProxyModel *>(view->vstManual->model());
    // Making the engine's row current is what opens its form in the browser. The index has to be
    // mapped, since the tree shows the model through a sorting proxy.
    view->vstManual->setCurrentIndex(proxy->mapFromSource(view->ManualModel()->IndexOf(engine)));
    ASSERT_TRUE(loaded(srv.url("/form")));
    // Filled once the page is complete.
    vx::waitUntil([this] { return view->LastFillCount() >= 0; }, 5000);
    // Eight of the ten elements: url_ok and color are not counted.
    EXPECT_EQ(view->LastFillCount(), 8);
    // The "name" input gets first and last name joined, "username" the user name alone, so a rule
    // that only looks for "name" inside a field's name would fail here. engine_field gets its
    // value from the engine's own definition, as its name suggests no other.
    EXPECT_EQ(values(), (QStringList{"site_url=http://www.site.example/", "company_title=My Site",
                                     "your_email=tom@t.example", "name=Tom Template", "username=tom_t",
                                     "pw=tpl-secret", "url_ok=on", "color=", "engine_field=35",
                                     "description=A fine site"}));
    vx::test::saveScreenshot(view, QStringLiteral("submission_manual_filled"));
}

TEST_F(ManualForm, NoFillOnAForeignHost)
{
    auto *proxy = static_cast<QSortFilterProxyModel *>(view->vstManual->model());
    view->vstManual->setCurrentIndex(proxy->mapFromSource(view->ManualModel()->IndexOf(engine)));
    // Starts on the engine's own page, so the later navigation is a real change of host.
    ASSERT_TRUE(loaded(srv.url("/form")));
    // The same page under another host name is not the engine's.
    const QString foreign = QStringLiteral("http://localhost:%1/form").arg(srv.port());
    // Server, port and path stay the same and only the host name differs, so nothing but the host
    // comparison can stop the filling.
    view->wbManual->Navigate(foreign);
    ASSERT_TRUE(loaded(foreign));
    // There is no event to wait for when nothing happens, so an unwanted fill gets 300 ms to show
    // itself.
    vx::pumpFor(300);
    // The first page may have been filled already; the count must be back at -1 for the foreign
    // one.
    EXPECT_EQ(view->LastFillCount(), -1);
    // Asking for it directly is refused as well, not just the automatic fill after loading.
    view->FillForm();
    EXPECT_EQ(view->LastFillCount(), -1);
    // The password must not have reached the foreign page, and the URL input still has its initial
    // prefix.
    EXPECT_EQ(values().value(5), "pw=");
    EXPECT_EQ(values().value(0), "site_url=http://");
}

TEST_F(ManualForm, DroppedRowsGoIntoTheInputUnderThePointer)
{
    auto *proxy = static_cast<QSortFilterProxyModel *>(view->vstManual->model());
    view->vstManual->setCurrentIndex(proxy->mapFromSource(view->ManualModel()->IndexOf(engine)));
    ASSERT_TRUE(loaded(srv.url("/form")));
    // The automatic fill has to be over first, or it could overwrite the values the script sets
    // below.
    vx::waitUntil([this] { return view->LastFillCount() >= 0; }, 5000);
    // The browser view hands its input to an inner widget, its focus proxy. Drag events sent
    // straight to that widget take the path real ones do.
    QWidget *target = view->wbManual->focusProxy();
    ASSERT_TRUE(target);
    // Where an element is, in the browser's widget.
    auto centre = [this](const QString &name) {
        // The rectangle is relative to the visible part of the page, which lets its centre serve
        // as a position in the widget. The position is asked for anew at each call, so changes of
        // layout are followed.
        const QVariantList r = evaluate(view->wbManual->page(),
                                        QStringLiteral("(function () { var b = document.getElementsByName('%1')[0]"
                                                       ".getBoundingClientRect(); return [b.left + b.width / 2,"
                                                       " b.top + b.height / 2]; })()").arg(name)).toList();
        return QPointF(r.value(0).toDouble(), r.value(1).toDouble());
    };
    // Sends a drag enter and then a drop, without a move between them, so the target has to be
    // worked out from the drop's own position.
    auto drop = [&](int row, const QString &name) {
        QMimeData *mime = view->FieldModel()->mimeData({view->FieldModel()->index(row, 1)});
        QDragEnterEvent enter(centre(name).toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(centre(name), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        // mimeData() hands over a new object and the events only point to it, so it can go only
        // after both are delivered.
        delete mime;
    };
    evaluate(view->wbManual->page(), QStringLiteral("document.getElementsByName('site_url')[0].value = 'http://';"
                                                    "document.getElementsByName('color')[0].value = 'dark ';"));
    drop(1, QStringLiteral("site_url"));  // the URL row onto "http://"
    drop(0, QStringLiteral("color"));     // the title row is appended
    drop(8, QStringLiteral("url_ok"));    // a check box takes no text
    const QStringList v = values();
    EXPECT_EQ(v.value(0), "site_url=http://www.site.example/");
    EXPECT_EQ(v.value(7), "color=dark My Site");
    // Had the text been dropped into the check box, its value would no longer be "on".
    EXPECT_EQ(v.value(6), "url_ok=on");

    // A drag that does not come from the field list is refused.
    QMimeData plain;
    plain.setText(QStringLiteral("text from elsewhere"));
    QDragEnterEvent enter(centre("color").toPoint(), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // Refusing the drag at its entry is enough: no drop follows a refused drag, so none is sent
    // here.
    EXPECT_FALSE(enter.isAccepted());
}

// ---- the unattended run ------------------------------------------------------------------------------

TEST(SubmitUnattended, HeadlessRunSubmitsToTheStubAndLogsSuccess)
{
    const QString program = (vxBinaryDir() + QStringLiteral("/bin/vantrix11"));
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    vx::test::TestEnv env;
    RestoreDefaultGlobalSettings();
    ReinitializeGlobals();
    CreateAppDataFolder();
    vx::test::HttpTestServer stub;
    ASSERT_TRUE(stub.start()) << stub.errorString().toStdString();
    stub.route(QStringLiteral("/indexnow"), HttpReply::html("<p>Accepted</p>", 202));

    QString projectFile, replyFile;
    // The inner block closes the data module and the project before the program starts, so that
    // the program works from the files alone.
    int stubID = 0;
    {
        // The user's engine database holds only the stub.
        TDM dm;
        // Removes the engines the module came with, so the run can reach no real search engine.
        dm.cdSearchEngine->EmptyDataSet();
        stubID = vx::test::addTestEngine(dm, {QStringLiteral("Loopback IndexNow"), stub.url("/indexnow"), "GET", {},
                                              {}, {{"url", "URL"}, {"key", "IndexNow key"}}});
        // The program is another process and sees just what is on disk, so all three tables have
        // to be written out.
        for (vx::ClientDataSet *table : {dm.cdSearchEngine, dm.cdAcceptedFields, dm.cdRefFields})
            table->Save();
        TZTProject project;
        project.Title = QStringLiteral("Site");
        project.URL = QStringLiteral("https://www.site.example/");
        project.Loaded();
        projectFile = env.path(QStringLiteral("site.sit"));
        project.SaveToFile(projectFile);
        // Worked out while the project is loaded, since the reply's folder depends on it.
        replyFile = SubmissionReplyFileName(GetProjectFolder(&project) + QStringLiteral("Submission/"), stubID);
    }

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these the program finds no display and no chosen Qt platform, as when a scheduler
    // starts it.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // The last argument ends up in the log's name: "4" gives site.sit4.log, and the "5" of the
    // second run keeps the two logs apart.
    process.start(program, {QStringLiteral("-submit"), projectFile, QStringLiteral("4")});
    // This blocks without running an event loop here, so the stub server has to answer on its own.
    ASSERT_TRUE(process.waitForFinished(180000));
    EXPECT_EQ(process.exitCode(), 0);

    const QByteArray log = vx::test::readFile(projectFile + "4.log");
    // Four parts joined by CRLF with none after the last: the project file, the text for no error,
    // an empty part and the result 0.
    EXPECT_EQ(log, (QStringList{projectFile, vx::noErrorText(), "", "0"}.join("\r\n")).toUtf8()) << log.constData();
    // Exactly one request, so a repeated submission fails the test too.
    ASSERT_EQ(stub.requestCount(QStringLiteral("/indexnow")), 1);
    for (const HttpRequest &r : stub.requests())
        if (r.path == QLatin1String("/indexnow")) {
            EXPECT_EQ(r.method, "GET");
            // Decoded before comparing, so the test does not depend on how the program escapes the
            // URL.
            EXPECT_EQ(r.query.queryItemValue("url", QUrl::FullyDecoded), "https://www.site.example/") << r.target.constData();
        }
    EXPECT_TRUE(vx::test::readFile(replyFile).contains("Accepted")) << replyFile.toStdString();
    // The program changed the file and not an object in this process, so the project is read
    // again.
    TZTProject saved;
    saved.LoadFromFile(projectFile);
    const TEngineSubmissionItem *rec = saved.EngineSubmissionItems()->FindItem(stubID);
    ASSERT_TRUE(rec);
    // The stub answered 202, which thus counts as a completed submission just as 200 does.
    EXPECT_EQ(rec->Status, tsCompleted);
    EXPECT_GT(rec->LastSubmitted, 0);

    // Once submitted, nothing is due: the next run has nothing to submit and says so.
    process.start(program, {QStringLiteral("-submit"), projectFile, QStringLiteral("5")});
    ASSERT_TRUE(process.waitForFinished(180000));
    const QByteArray second = vx::test::readFile(projectFile + "5.log");
    // The second log ends in an empty part and -1 where the first ended in an empty part and 0.
    EXPECT_TRUE(second.endsWith("\r\n\r\n-1")) << second.constData();
    EXPECT_TRUE(second.contains("No search engine is checked")) << second.constData();
}

// The backlinks analyzer end to end against loopback servers: backlinks
// retrieved from a stand-in of the link-metrics service, verified against
// loopback pages (one link gone, one nofollow), listed, filtered, reported;
// and the import wizards driven through their pages.
#include "core/ztClasses.h"
#include "core/ztCrawlViewKit.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztOptionsHelpers.h"
#include "core/ztToolRegistry.h"
#include "core/ztWizardTemplate.h"
#include "fixtures/HttpTestServer.h"
#include "offpage/ztBackLinks.h"
#include "offpage/ztBackLinksAnalyzer.h"
#include "offpage/ztBackLinksImportWizard.h"
#include "offpage/ztBackLinksRegister.h"
#include "platform/Wait.h"
#include "sitetools/ztRegisterSiteTools.h"
#include "support/FakeMainForm.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"
#include "web/ztCrawlItemModel.h"
#include "web/ztSiteMapManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>

#include <gtest/gtest.h>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::HttpTestServer;

namespace {

// Runs the backlinks view against one loopback server that plays both the link-metrics service and
// the pages it reports. SetUp redirects the service addresses and folders, then installs a project
// and prompt answers; TearDown undoes this in an order that frees the view while the data module
// and project are still alive. Tests call createView first, since waitForCrawl and item both reach
// the link manager through the view.
class BacklinksView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the assignments below, which it would otherwise overwrite with
        // defaults.
        RestoreDefaultGlobalSettings();
        ReinitializeGlobals();
        DataFolder = env.path(QStringLiteral("data/"));
        QDir().mkpath(DataFolder);
        m_appData = AppDataFolder;
        AppDataFolder = env.path(QStringLiteral("Documents/Vantrix 11/AppData/"));
        QDir().mkpath(AppDataFolder + QStringLiteral("Projects"));
        dm = std::make_unique<TDM>();
        // The port is part of every address built from here on, so the server has to be listening
        // before the first srv.url() call.
        ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
        g_LinkMetricsAPIURL = srv.url("");
        g_PageRankURL = srv.url("/rank");
        g_TrafficRankURL = srv.url("/rank");
        g_DefaultSeoMozID = QStringLiteral("member");
        g_DefaultSeoMozKey = QStringLiteral("secret");
        g_MaxThreads = 3;
        MaxBacklinks = 2000;
        const QByteArray home = srv.url("/").toUtf8();
        // The three pages cover the three outcomes of a check: a plain link to the project's
        // address, the same link marked nofollow, and a page that links only elsewhere.
        srv.route("/linking.html", HttpReply::html("<html><body><a href=\"" + home + "\">Our site</a></body></html>"));
        srv.route("/nofollow.html",
                  HttpReply::html("<html><body><a rel=\"nofollow\" href=\"" + home + "\">paid</a></body></html>"));
        srv.route("/gone.html", HttpReply::html("<html><body><a href=\"http://elsewhere.invalid/\">x</a></body></html>"));
        srv.route("/", HttpReply::html("<html><body>home</body></html>"));
        const QByteArray host = srv.url("").mid(7).toUtf8(); // "127.0.0.1:port"
        // `host` is captured by value because the handler runs long after SetUp has returned. The
        // reply holds four entries but only three distinct pages, as linking.html appears twice
        // with different titles; the first one carries the title the tests expect to keep.
        srv.routePrefix("/linkscape/links/", [this, host](const HttpRequest &r) {
            linkRequests << QString::fromUtf8(r.target);
            return HttpReply::json("[{\"uu\":\"" + host + "/linking.html\",\"ut\":\"Linking <page>\",\"upa\":45.5},"
                                   "{\"uu\":\"" + host + "/nofollow.html\",\"ut\":\"Paid\"},"
                                   "{\"uu\":\"" + host + "/gone.html\",\"ut\":\"Gone\"},"
                                   "{\"uu\":\"" + host + "/linking.html\",\"ut\":\"Twice\"}]");
        });
        // Page metrics and ranks are answered with 404, so these look-ups stay on the loopback
        // server and bring no values into the rows.
        srv.routePrefix("/linkscape/url-metrics/", [](const HttpRequest &) { return HttpReply::json("[]", 404); });
        srv.routePrefix("/rank", [](const HttpRequest &) { return HttpReply::text("none", 404); });

        project.SetProjectID(CreateProjectID());
        project.URL = srv.url("/");
        // The global points into the fixture, so TearDown has to clear it before the project is
        // destroyed.
        CurrentProject = &project;
        vx::DMUserPrompts::Warning = [this](const QString &t) { messages << t; };
        vx::DMUserPrompts::Confirm = [](const QString &) { return true; };
        // Copied before the tools are registered, so that putting it back also removes what this
        // test, or a later registration within it, has added.
        saved = ToolProviders();
        RegisterBackLinksTools();
    }
    void TearDown() override
    {
        if (view)
            TZTCustomForm::FreeView(view);
        // The saver is removed by name, separately from the provider table; left registered, it
        // would still be run for the projects of later tests.
        UnregisterProjectSaver(QStringLiteral("backlinks"));
        ToolProviders() = saved;
        vx::DMUserPrompts::Warning = nullptr;
        vx::DMUserPrompts::Confirm = nullptr;
        TfrmWizardTemplate::ConfirmExit = TfrmWizardTemplate::DefaultConfirmExit;
        CurrentProject = nullptr;
        AppDataFolder = m_appData;
        // Released after the view, which may use the data module until it is freed.
        dm.reset();
        RestoreDefaultGlobalSettings();
    }
    void createView(int AView)
    {
        view = TZTCustomForm::CreateView<TfrmBackLinks>();
        view->resize(1200, 700);
        ASSERT_TRUE(view->Attach(AView));
        view->show();
        QApplication::processEvents();
    }
    void waitForCrawl()
    {
        TLinkCheckManager *m = view->Analyzer()->Manager();
        // Both conditions are needed: scanning may have ended while a request is still running on
        // the channel. The wait gives up after 30 seconds and fails; the events processed
        // afterwards let the view catch up with the last results.
        ASSERT_TRUE(vx::waitUntil([m] { return !m->Scanning && m->Window()->Channel()->Running() == 0; }, 30000));
        QApplication::processEvents();
    }
    // A file in the test's folder holding the bytes; its path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = env.path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Takes a path on the test server, such as "/gone.html", and looks up the full address.
    // Returns null when the list has no such row; the row belongs to the manager, so the pointer
    // is dead once the list is cleared or the row deleted.
    TXMLUrlItem *item(const char *path)
    {
        TLinkCheckManager *m = view->Analyzer()->Manager();
        const int i = m->IndexOfURL(srv.url(path));
        return i >= 0 ? m->XMLUrlItems()->Items(i) : nullptr;
    }

    vx::test::TestEnv env;
    vx::test::FakeMainForm mainForm;
    std::unique_ptr<TDM> dm;
    HttpTestServer srv;
    TZTProject project;
    TfrmBackLinks *view = nullptr;
    QStringList messages, linkRequests;
    TToolProviders saved;
    QString m_appData;
};

// Follows one list through its whole life: retrieval, verification, a repeated retrieval,
// filtering, the report, and saving with the project. Later steps rely on the three rows made at
// the start, so their order matters.
TEST_F(BacklinksView, RetrieveVerifyFilterAndReport)
{
    createView(1);
    view->RetrieveBacklinks();
    waitForCrawl();
    ASSERT_EQ(linkRequests.size(), 1);
    // MaxBacklinks is 2000, yet a single request asks for 1000. The reply has only four entries,
    // and no second request follows it.
    EXPECT_TRUE(linkRequests[0].contains(QStringLiteral("Limit=1000"))) << linkRequests[0].toStdString();
    ASSERT_EQ(view->Analyzer()->Manager()->XMLUrlItems()->Count(), 3); // the repeated page once

    TXMLUrlItem *linking = item("/linking.html");
    TXMLUrlItem *nofollow = item("/nofollow.html");
    TXMLUrlItem *gone = item("/gone.html");
    ASSERT_TRUE(linking && nofollow && gone);
    EXPECT_EQ(linking->Status, tsCompleted);
    EXPECT_FALSE(linking->Target.isEmpty());
    EXPECT_EQ(linking->Title, QStringLiteral("Linking <page>"));
    EXPECT_EQ(linking->IPAddress, QStringLiteral("127.0.0.1"));
    // A nofollow link has a status of its own, whereas a missing link does not: gone.html is
    // completed like linking.html, and only its empty Target tells that no link to the project was
    // found.
    EXPECT_EQ(nofollow->Status, tsSkipNOINDEX);
    EXPECT_EQ(gone->Status, tsCompleted);
    EXPECT_TRUE(gone->Target.isEmpty());
    EXPECT_EQ(view->Statistics().Missing, 1);
    EXPECT_EQ(view->Statistics().NoFollow, 1);
    EXPECT_TRUE(mainForm.status.value(1).contains(QStringLiteral("Missing backlinks: 1")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    vx::test::saveScreenshot(view, QStringLiteral("backlinks_list"));

    // A second retrieval adds nothing and verifies nothing again.
    view->RetrieveBacklinks();
    waitForCrawl();
    EXPECT_EQ(view->Analyzer()->Manager()->XMLUrlItems()->Count(), 3);

    // The filter keeps the nofollow page.
    view->Filter().Rows = {{bcAttributes, fcContaining, QStringLiteral("nofollow")}};
    view->Filter().Applied = true;
    view->ApplyFilter(true); // reads the rows from the panel again
    // Set a second time because ApplyFilter(true) has just replaced the rows with those in the
    // panel. Refilter is then called on the proxy directly, which leaves the panel out of it.
    view->Filter().Rows = {{bcAttributes, fcContaining, QStringLiteral("nofollow")}};
    view->Filter().Applied = true;
    static_cast<TBacklinksProxy *>(view->List()->model())->Refilter();
    EXPECT_EQ(view->List()->model()->rowCount(), 1);
    // Switching Applied off shows all three rows again although the filter's rows are still in
    // place.
    view->Filter().Applied = false;
    static_cast<TBacklinksProxy *>(view->List()->model())->Refilter();
    EXPECT_EQ(view->List()->model()->rowCount(), 3);

    const QString report = view->GenerateReport();
    ASSERT_FALSE(report.isEmpty());
    EXPECT_TRUE(QFileInfo(report).fileName().startsWith(QStringLiteral("backlinks_")));
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    // The angle brackets must arrive escaped, or a browser would take the label for a tag and show
    // nothing.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;Missing backlinks&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("nofollow")));
    EXPECT_TRUE(html.contains(QStringLiteral("(NOINDEX)")) || html.contains(QStringLiteral("NOINDEX")));
    view->pcList->setCurrentIndex(1);
    QApplication::processEvents();
    vx::test::saveScreenshot(view, QStringLiteral("backlinks_report"));

    // The list is saved with the project and read back.
    RunProjectSavers(&project);
    // A new analyzer starts without rows, so the three it counts can only come from what the
    // savers stored for the project.
    TBackLinksAnalyzer again;
    again.InitProject(&project);
    EXPECT_EQ(again.Manager()->XMLUrlItems()->Count(), 3);

    ASSERT_TRUE(view->Attach(0));
    QApplication::processEvents();
    vx::test::saveScreenshot(view, QStringLiteral("backlinks_summary"));
}

namespace {

// Presses OK on the next modal dialog once it is shown.
void pressOKOnNextDialog(int attempts = 100)
{
    // Looks for a modal dialog every 30 ms and queues itself again while there is none. With the
    // default of 100 retries that makes 101 looks, about three seconds, before the test is marked
    // as failed. It returns at once, so call it before the action that opens the dialog.
    QTimer::singleShot(30, [attempts] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            if (attempts > 0)
                pressOKOnNextDialog(attempts - 1);
            else
                ADD_FAILURE() << "no dialog appeared";
            return;
        }
        if (auto *ok = modal->findChild<QPushButton *>(QStringLiteral("btnOK")))
            ok->click();
        else
            ADD_FAILURE() << "no OK button";
    });
}

} // namespace

// Checks that a row whose address has changed can still be found and deleted. Each round builds
// two rows, changes one by the edit action or the properties dialog, then refuses and finally
// confirms its deletion.
TEST_F(BacklinksView, DeleteAfterEditOrPropertiesRemovesTheRow)
{
    RegisterSiteToolsTools(); // the properties dialog
    createView(1);
    TLinkCheckManager *m = view->Analyzer()->Manager();
    // Addresses as an import leaves them: a site root without its "/".
    const QString root = srv.url("");
    const QString other = srv.url("/other.html");
    const struct
    {
        const char *change;
        // The third case types nothing: pressing OK in the properties dialog is enough to turn the
        // bare root into the same address with a trailing "/".
        QString before, after;
    } cases[] = {{"Edit Backlink", srv.url("/edited.html"), srv.url("/renamed.html")},
                 {"Edit Backlink", srv.url("/edited.html"), other}, // onto the other row's address
                 {"Properties", root, root + QLatin1Char('/')}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change + (" to " + c.after.toStdString()));
        // Holds the address `other` from the start, so in the second case both rows end up with
        // the same one.
        TXMLUrlItem *kept = m->NewNode(other);
        TXMLUrlItem *item = m->NewNode(c.before);
        view->LoadTable();
        SelectCrawlItem(view->List(), item);
        if (QLatin1String(c.change) == QLatin1String("Edit Backlink")) {
            // AskURL is shared by all views and the replacement refers to the loop's `c`, so the
            // former function is put back as soon as the action is done.
            const auto ask = TfrmBackLinks::AskURL;
            TfrmBackLinks::AskURL = [&c](QString &url) {
                url = c.after;
                return true;
            };
            view->acEditBacklink->trigger();
            TfrmBackLinks::AskURL = ask;
        } else {
            // Queued first, because trigger() does not come back until the dialog is closed.
            pressOKOnNextDialog();
            view->acProperties->trigger();
        }
        ASSERT_EQ(item->Loc, c.after);
        // The list's look-ups follow the new address at once.
        if (c.after != other)
            EXPECT_EQ(m->FindItemByURL(c.after), item);

        // "No" keeps the row and leaves the project as it was.
        project.Modified = false;
        SelectCrawlItem(view->List(), item);
        vx::DMUserPrompts::Confirm = [](const QString &) { return false; };
        view->acDeleteBacklink->trigger();
        EXPECT_EQ(view->List()->model()->rowCount(), 2);
        EXPECT_FALSE(project.Modified);
        // "Yes" removes the selected row, and only it.
        vx::DMUserPrompts::Confirm = [](const QString &) { return true; };
        // Uses the selection made before the refusal, which shows that "No" leaves the row
        // selected as well.
        view->acDeleteBacklink->trigger();
        EXPECT_EQ(view->List()->model()->rowCount(), 1);
        ASSERT_EQ(m->XMLUrlItems()->Count(), 1);
        // Compares the row itself, not its address: in the second case the two addresses are
        // equal, and a deletion by address could remove the wrong one.
        EXPECT_EQ(m->XMLUrlItems()->Items(0), kept);
        EXPECT_TRUE(project.Modified);
        // Each round expects to start from an empty list. Both `kept` and `item` are unusable
        // after this.
        m->ClearList();
    }
}

// With the service switched off, asking for backlinks sends no request and shows no warning
// either.
TEST_F(BacklinksView, ServiceOffSaysNothing)
{
    g_UseSEOmoz = false;
    g_BacklinksAuto = false;
    createView(1);
    view->RetrieveBacklinks();
    EXPECT_TRUE(linkRequests.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BacklinksView, ServiceFailureIsSaidOnce)
{
    // Registered for the same prefix as in SetUp, this reply takes the place of the list of links.
    srv.routePrefix("/linkscape/links/", [](const HttpRequest &) { return HttpReply::text("busy", 503); });
    g_BacklinksAuto = false;
    createView(1);
    view->RetrieveBacklinks();
    // Checked without waiting: the request and its warning are finished when RetrieveBacklinks
    // returns, and with no links received there is nothing to verify.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("(Code 503)"))) << messages[0].toStdString();
}

TEST_F(BacklinksView, ImportWizardTakesTextAndCSV)
{
    createView(1);
    // Four lines give two addresses: the first two are the same once the blanks are trimmed, and
    // b.example is not counted as it has no scheme.
    const QString txt = writeFile(QStringLiteral("links.txt"), " http://a.example/1 \nhttp://a.example/1\nb.example\nhttp://c.example/\n");
    TfrmImportWizard wizard(view->Analyzer()->Manager());
    wizard.show();
    wizard.SetFile(txt, false);
    wizard.UpdateState();
    ASSERT_TRUE(wizard.NextButton()->isEnabled());
    wizard.NextButton()->click();
    // A text file has no fields to assign, so the wizard goes from page 0 straight to page 2, and
    // Back skips page 1 in the same way.
    EXPECT_EQ(wizard.ActivePageIndex(), 2);
    EXPECT_EQ(wizard.lbCount->text(), QStringLiteral("2"));
    // Back leads to the first page; importing again adds nothing twice.
    wizard.BackButton()->click();
    EXPECT_EQ(wizard.ActivePageIndex(), 0);
    wizard.NextButton()->click();
    EXPECT_EQ(wizard.Import().Count(), 2);

    const QString csv = writeFile(QStringLiteral("links.csv"), "url;status;targets;anchor;count\nhttp://d.example/;ok;http://site/;\"two words\";1\n");
    TfrmImportWizard csvWizard(view->Analyzer()->Manager());
    csvWizard.show();
    csvWizard.SetFile(csv, true);
    csvWizard.cbFieldNames->setChecked(true);
    csvWizard.NextButton()->click();
    ASSERT_EQ(csvWizard.ActivePageIndex(), 1);
    const QList<int> mapping = csvWizard.Mapping();
    // The five columns fill the first five entries in order, and the sixth stays at -1, which
    // means that nothing is assigned.
    EXPECT_EQ(mapping.mid(0, 6), (QList<int>{0, 1, 2, 3, 4, -1}));
    vx::test::saveScreenshot(&csvWizard, QStringLiteral("backlinks_import_csv"));
    // Entry 0 is the one the import cannot do without: at -1 it blocks the Next button, and giving
    // it column 0 again releases it.
    csvWizard.AssignField(0, -1);
    EXPECT_FALSE(csvWizard.NextButton()->isEnabled());
    csvWizard.AssignField(0, 0);
    csvWizard.NextButton()->click();
    // The file has two lines, but the first holds the field names because cbFieldNames is checked,
    // so one link is imported.
    ASSERT_EQ(csvWizard.Import().Count(), 1);
    EXPECT_EQ(csvWizard.Import().Item(0)->AncorText, QStringLiteral("two words"));
    vx::test::saveScreenshot(&csvWizard, QStringLiteral("backlinks_import_finish"));
}

// Pins the size limit from both sides: 512000 bytes, which is 500 * 1024, load without a question,
// and a single byte more asks first.
TEST_F(BacklinksView, BigFilesAskBeforeLoading)
{
    createView(1);
    for (const qint64 size : {qint64(512000), qint64(512001)}) {
        const QString file = env.path(QStringLiteral("big%1.csv").arg(size));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray line("http://x.example/;y\n");
        QByteArray bytes;
        // The line is 20 bytes long, so 25600 of them make exactly 512000. For 512001 one more is
        // added, giving 512020, and left() cuts the data back to the exact size.
        while (bytes.size() < size)
            bytes += line;
        f.write(bytes.left(size));
        f.close();
        QStringList asked;
        // Set anew in each round because it writes into that round's `asked`. Returning false
        // refuses the load, so the wizard has to stay on its first page.
        TfrmImportWizard::AskLoad = [&asked](QWidget *, const QString &t) {
            asked << t;
            return false;
        };
        TfrmImportWizard wizard(view->Analyzer()->Manager());
        wizard.show();
        wizard.SetFile(file, true);
        wizard.NextButton()->click();
        if (size == 512000) {
            EXPECT_TRUE(asked.isEmpty());
            EXPECT_EQ(wizard.ActivePageIndex(), 1);
        } else {
            ASSERT_EQ(asked.size(), 1);
            // 512001 / 1024 is 500.00098, which is shown with two decimals as 500.00.
            EXPECT_TRUE(asked[0].contains(QStringLiteral("500.00"))) << asked[0].toStdString();
            EXPECT_EQ(wizard.ActivePageIndex(), 0);
        }
    }
    // Puts a working question back, since the last replacement still refers to a list that no
    // longer exists.
    TfrmImportWizard::AskLoad = [](QWidget *p, const QString &t) { return AskViewConfirm(p, t); };
}

TEST_F(BacklinksView, WebmasterConsoleWizardReadsTheFirstFields)
{
    createView(1);
    const QString file = writeFile(QStringLiteral("console.csv"), "Links,Discovered\n\"http://w.example/a\",2013-01-01\nhttp://w.example/a,2013\n");
    TfrmGoogleWebToolsImport wizard;
    wizard.show();
    vx::test::saveScreenshot(&wizard, QStringLiteral("backlinks_console_wizard"));
    // The wizard reads the path from this label, so setting its text stands in for choosing a
    // file.
    wizard.lblFile->setText(file);
    wizard.NextButton()->click();
    ASSERT_EQ(wizard.ActivePageIndex(), 1);
    // The heading line is dropped and only the first field of each row is kept, without its
    // quotes. Repeated addresses stay in the text at this stage; AddLines sorts them out and
    // returns 1, the number of rows really added.
    EXPECT_EQ(wizard.meFile->toPlainText(), QStringLiteral("http://w.example/a\nhttp://w.example/a"));
    EXPECT_EQ(view->Analyzer()->AddLines(wizard.meFile->toPlainText().split('\n'), bsWebmasterConsole), 1);
}

TEST_F(BacklinksView, ColumnsAndFilterPanel)
{
    createView(1);
    // The menu's actions are in column order, so a column constant serves as the index. Fixing a
    // column moves it to the front and pushes the backlink column from place 0 to 1; releasing it
    // returns it to its own place.
    view->pmFixedColumns->actions().at(bcIPAddress)->setChecked(true);
    EXPECT_EQ(view->List()->header()->visualIndex(bcIPAddress), 0);
    EXPECT_EQ(view->List()->header()->visualIndex(bcBacklink), 1);
    view->pmFixedColumns->actions().at(bcIPAddress)->setChecked(false);
    EXPECT_EQ(view->List()->header()->visualIndex(bcIPAddress), bcIPAddress);
    view->pmVisibleColumns->actions().at(bcDomain)->setChecked(false);
    EXPECT_TRUE(view->List()->header()->isSectionHidden(bcDomain));

    // Three rows saved from the panel come back as three rows, in order.
    view->Filter().Rows = {{bcServerLocation, fcEqual, "DE"}, {bcPageRank, fcGreaterThan, "3"},
                           {bcBacklink, fcContaining, "shop"}};
    view->Filter().OrLogic = true;
    view->LoadFilter(QString()); // an unreadable file: says so, keeps a usable panel
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error loading filter")));
    const QString file = env.path(QStringLiteral("three.filter"));
    // Written by a separate filter object, so the view can get these rows only by reading the
    // file.
    TBacklinkFilter three;
    three.OrLogic = true;
    three.Rows = {{bcServerLocation, fcEqual, "DE"}, {bcPageRank, fcGreaterThan, "3"}, {bcBacklink, fcContaining, "shop"}};
    three.Save(file);
    view->LoadFilter(file);
    EXPECT_EQ(view->Filter().Rows, three.Rows);
    // Index 1 of the logic box stands for OR, so the loaded setting has reached the panel too.
    EXPECT_EQ(view->cbLogic->currentIndex(), 1);
    // Saving from the view and reading the result into a fresh filter closes the circle: rows,
    // their order and the OR setting must all survive it.
    view->SaveFilter(env.path(QStringLiteral("again.filter")));
    TBacklinkFilter again;
    again.Load(env.path(QStringLiteral("again.filter")));
    EXPECT_EQ(again.Rows, three.Rows);
    EXPECT_TRUE(again.OrLogic);
    view->acFilter->setChecked(true);
    QApplication::processEvents();
    vx::test::saveScreenshot(view, QStringLiteral("backlinks_filter"));
}

} // namespace

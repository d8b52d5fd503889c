// The update service's window against a loopback HTTPS update server: the
// list, its buttons, the background run's notice, and stopping a check.
#include "support/TestPaths.h"
#include "updater/kdUpdate.h"

#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "fixtures/FixtureTools.h"
#include "fixtures/UpdateTestServer.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "support/TestEnv.h"

#include <QAbstractItemModel>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using vx::test::HttpReply;
using vx::test::makeZip;

namespace {

// Stands in for the tray notice and records what the form asks of it. A test emits Clicked itself
// to play the user, and sets `available` to false before the run to play a desktop without a tray.
struct FakeNotice : TUpdateNotice
{
    bool available = true;
    QStringList shown;
    int hidden = 0;
    bool Available() const override { return available; }
    void Show(const QString &, const QString &message, int) override { shown << message; }
    void Hide() override { ++hidden; }
};

void screenshot(QWidget *w, const char *name)
{
    // QPixmap::save does not create folders, so the path has to exist first.
    QDir().mkpath((vxBinaryDir() + QStringLiteral("/screenshots")));
    w->grab().save((vxBinaryDir() + QStringLiteral("/screenshots/%1.png")).arg(QString::fromLatin1(name)));
}

// Its length is what the size column must show for the program row, 150000.
const QByteArray kSetup(150000, 's');

// Built once and kept, so the digest in kInfo and the bytes the server sends come from the same
// archive.
const QByteArray &databaseArchive()
{
    static const QByteArray zip = makeZip({{QStringLiteral("Engines.cds"), "new engines"}});
    return zip;
}

QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Must stay below kSetup: variables at this level are initialised in the order they are defined,
// and the digest needs the finished bytes. Both entries are newer than what makeForm reports as
// installed or leaves unset, so a check lists two rows, the program first and the database second.
const QByteArray kInfo = "<?xml version=\"1.0\"?>\n<updates>\n"
                         "  <update edition=\"STANDARD\" number=\"11.5.0\" importance=\"2\" sha256=\""
                         + sha256Hex(kSetup) + "\">Vantrix 11</update>\n"
                         "  <update database=\"STANDARD\" number=\"4.1.0\" importance=\"1\" "
                         "setupfile=\"db-4.1.0.zip\" sha256=\"" + sha256Hex(databaseArchive())
                         + "\">Engine database</update>\n"
                         "</updates>\n";

// Runs the form inside this process against the loopback server. SetUp publishes two updates with
// their signatures, makeForm builds a form whose outward actions are replaced by recorders, and
// the tests then watch the widgets, the server's request counts and `terminated`.
class UpdaterWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        sandbox = std::make_unique<vx::test::UpdaterSandbox>();
        env = &sandbox->env();
        ASSERT_TRUE(srv.start()) << srv.http().errorString().toStdString();
        srv.configure();
        g_ProductWebSiteURL = QStringLiteral("https://www.vantrix.example");
        env->writeFile(QStringLiteral("bin/vantrix11"), "program");
        srv.publish(QStringLiteral("/download/vantrix11.exe"), kSetup, Sig::Valid,
                    {{"Last-Modified", "Tue, 05 Mar 2024 09:30:00 GMT"}});
        srv.publish(QStringLiteral("/download/db-4.1.0.zip"), databaseArchive(), Sig::Valid,
                    {{"Last-Modified", "Wed, 06 Mar 2024 14:00:00 GMT"}});
        srv.publish(QStringLiteral("/download/vantrix11.info"), kInfo);
    }
    void TearDown() override
    {
        // The form goes first because its callbacks write to `terminated` and `opened` and its
        // folders lie in the sandbox. Left to the destructor, `opened` would be gone before the
        // form, as it is declared after it.
        form.reset();
        sandbox.reset();
    }

    // The form takes ownership of the notice, so a test may use its own pointer only until the
    // form is reset. Ending the program becomes a count and opening a file becomes an entry in a
    // list, which lets a test see both without either happening. The callbacks must be set before
    // Start.
    void makeForm(bool background, FakeNotice *notice = nullptr)
    {
        form = std::make_unique<TfrmUpdater>(background, std::unique_ptr<TUpdateNotice>(notice));
        form->OnTerminate = [this] { ++terminated; };
        form->Engine().ProgramFolder = env->path(QStringLiteral("bin"));
        // Just below the published 11.5.0, so the program update counts as newer.
        form->Engine().InstalledVersion = QStringLiteral("11.4.9");
        form->Engine().DatabaseFolder = env->path(QStringLiteral("db"));
        form->Engine().OpenFile = [this](const QString &f) {
            opened << f;
            return true;
        };
    }
    // Finds a widget by its object name and returns null when there is none of that name and type,
    // so renaming a widget in the form breaks these tests.
    template <typename T>
    T *child(const char *name) const
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }
    QAbstractItemModel *rows() const { return child<QTreeView>("lvUpdates")->model(); }
    bool waitForCheck()
    {
        // An idle engine alone is not enough, since it is also idle before the check has begun.
        // Rows in the list or a call to OnTerminate show that the check came to a result.
        return vx::waitUntil([this] { return !form->Engine().Running() && (rows()->rowCount() > 0 || terminated); },
                             15000);
    }

    using Sig = vx::test::UpdateTestServer::Signature;
    std::unique_ptr<vx::test::UpdaterSandbox> sandbox;
    vx::test::TestEnv *env = nullptr;
    vx::test::UpdateTestServer srv;
    std::unique_ptr<TfrmUpdater> form;
    int terminated = 0;
    QStringList opened;
};

} // namespace

// Follows one interactive run from the check to the installed database. The program row is
// unticked on the way, so only the database is fetched and installed.
TEST_F(UpdaterWindow, ListTickDownloadAndInstall)
{
    makeForm(false);
    form->Start();
    EXPECT_TRUE(form->isVisible()) << "an interactive run shows its window";
    ASSERT_TRUE(waitForCheck());
    ASSERT_EQ(rows()->rowCount(), 2) << child<QLabel>("lblStatus")->text().toStdString();
    auto *model = rows();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Update"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Importance"));
    // The text is the entry's title and its number joined by a space: "Vantrix 11" and "11.5.0".
    // The importance of 2 shows as "Important".
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Vantrix 11 11.5.0"));
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Important"));
    EXPECT_FALSE(model->index(0, 2).data().toString().isEmpty());
    EXPECT_EQ(model->index(0, 3).data().toString(), QStringLiteral("150000"));
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("Engine database 4.1.0"));
    EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    auto *download = child<QPushButton>("btnDownload");
    auto *install = child<QPushButton>("btnInstall");
    EXPECT_TRUE(download->isEnabled());
    EXPECT_FALSE(install->isEnabled());
    EXPECT_TRUE(child<QLabel>("lblWhatsNew")->isVisible());
    EXPECT_EQ(child<QLabel>("lblStatus")->text(), QStringLiteral("Status: Updates available for download."));
    auto *bar = child<QProgressBar>("ProgressBar1");
    // A QProgressBar whose minimum and maximum are both 0 shows the busy animation, so a maximum
    // above 0 means that it is at rest.
    EXPECT_GT(bar->maximum(), 0) << "an idle bar, not a busy one";
    EXPECT_EQ(bar->value(), 0);
    form->resize(720, 380);
    screenshot(form.get(), "update_window");

    // Space on a row unticks it; with none ticked there is nothing to fetch.
    auto *view = child<QTreeView>("lvUpdates");
    view->setFocus();
    // The loop ends with row 1 as the current one. The single Space further down relies on that to
    // tick the database row again.
    for (int r : {0, 1}) {
        view->setCurrentIndex(model->index(r, 0));
        QTest::keyClick(view, Qt::Key_Space);
    }
    EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(download->isEnabled());
    QTest::keyClick(view, Qt::Key_Space); // the database row again
    EXPECT_TRUE(download->isEnabled());

    QTest::mouseClick(download, Qt::LeftButton);
    // The install button is enabled only after the download, so it serves as the sign that the
    // fetch is complete.
    ASSERT_TRUE(vx::waitUntil([&] { return install->isEnabled(); }, 15000))
        << child<QLabel>("lblStatus")->text().toStdString();
    EXPECT_FALSE(download->isEnabled());
    EXPECT_EQ(child<QLabel>("lblStatus")->text(), QStringLiteral("Status: Updates downloaded and ready for installation."));
    EXPECT_EQ(srv.http().requestCount(QStringLiteral("/download/vantrix11.exe.sig")), 0) << "unticked: not fetched";
    EXPECT_EQ(bar->value(), bar->maximum());
    screenshot(form.get(), "update_window_downloaded");

    QTest::mouseClick(install, Qt::LeftButton);
    // Checked without a wait: the click is delivered synchronously, so the installation and the
    // call to OnTerminate have to happen inside it.
    EXPECT_EQ(terminated, 1);
    // A database update is unpacked into DatabaseFolder and not handed to OpenFile.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(vx::test::readTestFile(env->path(QStringLiteral("db/Engines.cds"))), QByteArray("new engines"));
    EXPECT_EQ(vx::openSettings()->value(QStringLiteral("DB")).toString(), QStringLiteral("4.1.0"));
}

TEST_F(UpdaterWindow, BackgroundNoticeClickOpensTheWindow)
{
    g_UpdateMode = 1;
    // Kept as a plain pointer because the form owns the object from makeForm on. It stays valid
    // here, as the form lives until TearDown.
    auto *notice = new FakeNotice;
    makeForm(true, notice);
    form->Start();
    ASSERT_TRUE(vx::waitUntil([&] { return !notice->shown.isEmpty(); }, 15000));
    EXPECT_EQ(notice->shown, QStringList{QStringLiteral("New updates available. Click here to download them.")});
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(srv.http().requestCount(QStringLiteral("/download/db-4.1.0.zip.sig")), 0) << "mode 1 only announces";
    auto *timer = form->findChild<QTimer *>(QStringLiteral("TimerTerminate"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);

    // Emitting the signal by hand takes the place of a click in the tray. The window is expected
    // at once, with no wait in between.
    emit notice->Clicked();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(rows()->rowCount(), 2);
    EXPECT_TRUE(child<QPushButton>("btnDownload")->isEnabled());
    // Longer than the timer's interval of 1000 ms, so a timer that was still running would fire
    // during this wait.
    vx::pumpFor(1500);
    EXPECT_EQ(terminated, 0) << "the window stays once the user opened it";

    // A failure from here on is shown to the user, not a vanishing window.
    srv.http().route(QStringLiteral("/download/db-4.1.0.zip"), HttpReply::text("gone", 404));
    QTest::mouseClick(child<QPushButton>("btnDownload"), Qt::LeftButton);
    ASSERT_TRUE(vx::waitUntil([&] { return !form->Engine().Running(); }, 15000));
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(child<QLabel>("lblStatus")->text().startsWith(QLatin1String("Status: Could not download setup file.")))
        << child<QLabel>("lblStatus")->text().toStdString();
}

TEST_F(UpdaterWindow, BackgroundRunsEnd)
{
    // `mode` and `newer` set up the run, and `trayAvailable` decides whether the notice can be
    // used. `ends` expects exactly one call to OnTerminate, `shown` expects a visible window. In
    // each row just one of these two is true.
    struct Case { const char *name; int mode; bool newer; bool trayAvailable; bool ends; bool shown; };
    const Case cases[] = {
        {"notice not clicked ends after its time", 1, true, true, true, false},
        {"mode 0 downloads, notice not clicked", 0, true, true, true, false},
        {"nothing newer ends unseen", 0, false, true, true, false},
        {"no tray: the window tells instead", 1, true, false, false, true},
    };
    for (const Case &c : cases) {
        // The fixture lives through all the cases, so the count of the case before would otherwise
        // end the wait at once.
        terminated = 0;
        g_UpdateMode = c.mode;
        srv.publish(QStringLiteral("/download/vantrix11.info"), c.newer ? kInfo : QByteArray("<updates/>"));
        auto *notice = new FakeNotice;
        notice->available = c.trayAvailable;
        makeForm(true, notice);
        // Short enough that an unclicked notice runs out well within the 15 seconds waited below.
        form->NoticeTimeoutMs = 300;
        form->Start();
        // The result is not needed: after a timeout neither outcome has happened, and one of the
        // two expectations below fails and names the case.
        vx::waitUntil([&] { return terminated > 0 || form->isVisible(); }, 15000);
        EXPECT_EQ(terminated, c.ends ? 1 : 0) << c.name;
        EXPECT_EQ(form->isVisible(), c.shown) << c.name;
        // Only the second case gets here. Mode 0 fetches the files first, so the text offers to
        // install where mode 1 offers to download.
        if (c.mode == 0 && c.newer) {
            EXPECT_EQ(notice->shown, QStringList{QStringLiteral("New updates available. Click here to install them.")})
                << c.name;
        }
        // This also deletes the notice, so its expectations have to come before.
        form.reset();
    }
}

TEST_F(UpdaterWindow, CloseStopsARunningCheck)
{
    HttpReply slow = HttpReply::text("<updates/>");
    // Chosen to stand well apart from the 4000 ms limit below. The click comes about 500 ms in, so
    // a Close that waited for the reply would need some 7500 ms more and fail.
    slow.delayMs = 8000;
    srv.http().route(QStringLiteral("/download/vantrix11.info"), slow);
    makeForm(false);
    // The check waits for the server while the window stays usable: Close
    // is clicked in the middle of it.
    QElapsedTimer sinceClick;
    bool settingsEnabled = true, running = false;
    // Armed before Start, so the click arrives while the check is under way even if Start does not
    // return until the check is over. The lambda uses the locals by reference, which holds because
    // the test waits for the result before it returns.
    QTimer::singleShot(500, [&] {
        running = form->Engine().Running();
        // Read before the click, because the button's state after the check has stopped would say
        // nothing about the state during it.
        settingsEnabled = child<QPushButton>("btnSettings")->isEnabled();
        sinceClick.start();
        QTest::mouseClick(child<QPushButton>("btnCancel"), Qt::LeftButton);
    });
    form->Start();
    ASSERT_TRUE(vx::waitUntil([&] { return terminated > 0; }, 15000));
    EXPECT_TRUE(running);
    EXPECT_FALSE(settingsEnabled) << "the window is disabled while it checks";
    EXPECT_LT(sinceClick.elapsed(), 4000) << "did not wait for the server";
    EXPECT_FALSE(form->isVisible());
}

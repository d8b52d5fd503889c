// A project made with the new-project wizard against a site served on
// 127.0.0.1, with the real address check, page import and picture, then
// edited in the properties dialog and given a scheduled job.
#include "SetupFixture.h"

#include "fixtures/HttpTestServer.h"
#include "gui/web/BrowserTestSupport.h"

#include "core/ztClasses.h"
#include "core/ztWizardTemplate.h"
#include "shell/ztNewProjectWizard.h"
#include "shell/ztProjectPages.h"
#include "shell/ztProjectProperties.h"
#include "web/ztFetchURL.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using vx::test::HttpReply;
using vx::test::SetupFixture;

namespace {

// Serves the whole wizard run from one local server: the site itself at "/", and the web archive
// and traffic rank lookups through base addresses pointed at the same server. Those addresses, the
// pause and the timeout are globals, so the fixture keeps the earlier values of three of them in
// members and TearDown writes them back.
class LoopbackSite : public SetupFixture
{
protected:
    static void SetUpTestSuite() { isolateBrowserStorage(); }
    void SetUp() override
    {
        SetupFixture::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body but still run TearDown,
        // which then restores values that were saved at construction.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        // The title and the keywords come back in the test's checks. The order "shop, loopback"
        // matters, since the wizard's list is expected to have loopback at index 1.
        server.route("/", HttpReply::html("<html><head><title>Loopback Shop</title>"
                                          "<meta name=\"keywords\" content=\"shop, loopback\">"
                                          "<meta name=\"description\" content=\"Things for sale. Cheap!\">"
                                          "</head><body><h1>Shop</h1></body></html>"));
        // The archive and rank lookups get a page with no data in it, so they finish without
        // leaving this machine.
        server.routePrefix("/web/", [](const vx::test::HttpRequest &) { return HttpReply::html("<p>none</p>"); });
        server.routePrefix("/rank/", [](const vx::test::HttpRequest &) { return HttpReply::html("<p>none</p>"); });
        g_WebArchiveURL = server.url("/");
        g_TrafficRankURL = server.url("/rank");
        TfrmFetchURL::SettlePauseMs = 100;
        g_Timeout = 10;
    }
    void TearDown() override
    {
        // This one goes back to a fixed 3000 and not to a saved value, so it has to change along
        // with the default of SettlePauseMs.
        TfrmFetchURL::SettlePauseMs = 3000;
        g_WebArchiveURL = m_archive;
        g_TrafficRankURL = m_traffic;
        g_Timeout = m_timeout;
        SetupFixture::TearDown();
    }

    vx::test::HttpTestServer server;

private:
    // These initialisers run when the fixture is constructed, before SetUp overwrites the globals,
    // and so hold the values from before the test.
    QString m_archive = g_WebArchiveURL;
    QString m_traffic = g_TrafficRankURL;
    int m_timeout = g_Timeout;
};

} // namespace

TEST_F(LoopbackSite, CreateEditAndScheduleAProject)
{
    const QString url = server.url("/");
    TZTProject project;
    bool startAnalysis = false;
    QString name;
    onModal([url](QWidget *w) {
        auto *wizard = qobject_cast<TfrmNewProjectWizard *>(w);
        ASSERT_TRUE(wizard);
        QComboBox *box = child<QComboBox>(wizard, "edtURL");
        QTest::keyClicks(box, url);
        // This click does the address check, the import and the picture. The page index is checked
        // right after it, so the wizard has to finish them before the click returns.
        QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
        ASSERT_EQ(wizard->ActivePageIndex(), int(TfrmNewProjectWizard::pgWebsite));
        EXPECT_EQ(child<QLineEdit>(wizard->Pages()->Website, "edtTitle")->text(), QStringLiteral("Loopback Shop"));
        // QFileInfo gives size 0 for a missing file as well, so this covers both a picture that
        // was not written and an empty one.
        EXPECT_TRUE(QFileInfo(wizard->ScreenshotFile()).size() > 0);
        vx::test::saveScreenshot(wizard, QStringLiteral("loopback_website"));
        while (wizard->ActivePageIndex() != TfrmNewProjectWizard::pgCompleted) {
            const int before = wizard->ActivePageIndex();
            if (before == TfrmNewProjectWizard::pgKeywords) {
                // The user picks the primary keyword among the imported ones, and an engine.
                QComboBox *primary = child<QComboBox>(wizard->Pages()->Keywords, "cbPrimaryKeyword");
                // Index 0 is "shop" and index 1 "loopback". Choosing the second shows that the
                // user's choice is stored and not simply the first keyword.
                EXPECT_EQ(primary->findText(QStringLiteral("loopback")), 1);
                primary->setCurrentIndex(1);
                QComboBox *engine = child<QComboBox>(wizard->Pages()->Keywords, "cbPreferredEngine");
                if (engine->currentIndex() < 0)
                    engine->setCurrentIndex(0);
            }
            // A disabled Next would swallow the click. Together with the index check after the
            // click, this stops the loop with the page's number instead of going round forever.
            ASSERT_TRUE(wizard->NextButton()->isEnabled()) << "stuck on page " << before;
            QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
            ASSERT_NE(wizard->ActivePageIndex(), before);
        }
        EXPECT_EQ(child<QLineEdit>(wizard, "edtProjectName")->text(), QStringLiteral("127.0.0.1"));
        QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
    });
    // Returns after the step above has clicked through the wizard. The project and name are filled
    // in by then, but the file is written by the test itself, a few lines below.
    ASSERT_TRUE(ShowNewProjectWizard(&project, startAnalysis, name, docs));
    EXPECT_EQ(name, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(project.URL, url);
    EXPECT_EQ(project.Title, QStringLiteral("Loopback Shop"));
    EXPECT_EQ(project.PrimaryKeyword(), QStringLiteral("loopback"));
    EXPECT_EQ(project.Keywords()->List(), (QStringList{QStringLiteral("shop"), QStringLiteral("loopback")}));
    EXPECT_FALSE(project.Screenshot()->GraphicData.isEmpty());
    const QString file = docs + QLatin1Char('/') + name + QStringLiteral(".sit");
    project.SaveToFile(file);

    // Its properties, with a daily ranking job.
    TZTProject reread;
    // Loading into a second project means the dialog shows what the file holds, so the title check
    // also covers saving and loading.
    reread.LoadFromFile(file);
    onModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmProjectProperties *>(w);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(child<QLineEdit>(dialog->Pages()->Website, "edtTitle")->text(), QStringLiteral("Loopback Shop"));
        // Five cron fields, minute first: 30 3 * * * runs at 03:30 every day. The trigger is added
        // directly to the dialog's jobs, and OK then writes it to the crontab.
        dialog->Jobs().Ranking().Triggers << vx::cron::Trigger::FromCronTimes(QStringLiteral("30 3 * * *"));
        QTest::mouseClick(child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    });
    ASSERT_TRUE(ShowProjectProperties(&reread, file));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // The crontab text is parsed again and searched by project ID and kind, which shows that the
    // written line can be traced back to this project.
    const auto job = vx::cron::Crontab(crontab).FindJob(reread.ProjectID(), vx::cron::JobKind::Ranking);
    ASSERT_TRUE(job.has_value()) << crontab.toStdString();
    EXPECT_EQ(job->ProjectFile, file);
    // The space after the fifth field is part of the match: the times must be followed by more on
    // the same line.
    EXPECT_TRUE(crontab.contains(QStringLiteral("30 3 * * * "))) << crontab.toStdString();
}

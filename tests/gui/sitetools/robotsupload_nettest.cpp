// The robots fix end to end against servers on 127.0.0.1: the modal editor
// uploads the corrected robots.txt to the project's FTP site, reports the
// save, and the analysis' robots check then reads the new file over HTTP.
#include "base/analysischecks/ChecksTestSupport.h"

#include "core/ztDataModuleReports.h"
#include "core/ztToolRegistry.h"
#include "fixtures/FtpTestServer.h"
#include "fixtures/HttpTestServer.h"
#include "gui/taskplanner/ModalHelpers.h"
#include "sitetools/ztRegisterRobots.h"
#include "sitetools/ztRobotsEditorFrame.h"
#include "sitetools/ztRobotsEditorModal.h"
#include "sitetools/ztRobotsPrompts.h"
#include "support/FakeMainForm.h"
#include "support/FtpProject.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QLabel>

namespace {

using vx::test::HttpReply;
using vx::test::HttpRequest;

// Puts an FTP server and a web server in front of one file, so what the editor uploads is what the
// robots check then downloads. The project, the site's home and the analysis come from the base
// fixture. The editor is registered before each test and opened through Tools::ShowRobotsEditor,
// with the modal handler queued first.
class RobotsUpload : public vx::test::ChecksFixture
{
protected:
    void SetUp() override
    {
        ChecksFixture::SetUp();
        ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
        ASSERT_TRUE(http.start()) << http.errorString().toStdString();
        // The web server serves what the FTP site holds.
        http.route(QStringLiteral("/robots.txt"),
                   [this](const HttpRequest &) { return HttpReply::text(ftp.readFile(QStringLiteral("htdocs/robots.txt"))); });
        // The address is taken from the server after it has started.
        project.URL = http.url(QStringLiteral("/"));
        vx::test::UseFtpSite(project, ftp, QStringLiteral("/htdocs"));
        vx::DMUserPrompts::Warning = [this](const QString &t) { warnings << t; };
        // The failed upload test closes the editor with changed text; No lets it close without
        // saving and without a box that nobody would answer.
        TRobotsPrompts::AskSave = [](const QString &) { return QMessageBox::No; };
        ToolProviders().ShowRobotsEditor = nullptr;
        RegisterRobotsTools();
    }
    void TearDown() override
    {
        ToolProviders().ShowRobotsEditor = nullptr;
        // The warning handler holds a pointer to this fixture, so it must be gone before the
        // fixture is destroyed.
        vx::DMUserPrompts::Warning = nullptr;
        TRobotsPrompts::AskSave = nullptr;
    }

    vx::test::FtpTestServer ftp;
    vx::test::HttpTestServer http;
    vx::test::FakeMainForm mainForm;
    QStringList warnings;
};

TEST_F(RobotsUpload, FixedFileReachesTheSiteAndTheCheck)
{
    // The missing colon after Disallow is the one error. The Sitemap line is correct and has to
    // come through the fix unchanged.
    const QByteArray broken = "User-agent: *\nDisallow /private\n\nSitemap: " + http.url("/sitemap.xml").toUtf8() + "\n";
    ASSERT_TRUE(ftp.writeFile(QStringLiteral("htdocs/robots.txt"), broken));
    analyze(260);
    // One error gives 75; the same check gives 100 once the corrected file is on the site.
    EXPECT_EQ(item(260)->Value(), 75);

    // The working copy the fix hands over, and the file's name on the server.
    const QString local = site.env.writeFile(QStringLiteral("work/robots.txt"), broken);
    // The project's server folder is put in front of the name. The test server itself is addressed
    // without the leading slash.
    const QString remote = project.GetPathOnServer(QStringLiteral("robots.txt"));
    EXPECT_EQ(remote, QStringLiteral("/htdocs/robots.txt"));
    QString status;
    vx::test::onNextModal<TfrmRobotsEditorModal>([&status](TfrmRobotsEditorModal *d) {
        TRobotsEditorFrame *e = d->Editor();
        // Read before the text is touched, so it shows the result for the file as opened. It is
        // stored outside the handler because the dialog is gone when it is checked.
        status = d->StatusPanel()->text();
        QString text = e->memSource->text();
        e->memSource->setText(text.replace(QStringLiteral("Disallow /private"), QStringLiteral("Disallow: /private")));
        e->acRefresh->trigger();
        e->acSaveUpload->trigger();
        // The dialog is closed by rejecting it, yet the call below returns true: the upload that
        // succeeded counts, not the way the window was closed.
        d->reject();
    });
    EXPECT_TRUE(Tools::ShowRobotsEditor(local, remote, item(260), true));
    EXPECT_EQ(status, QStringLiteral("1 errors found"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    // Read from the server's own storage. The text differs from the broken one by a single colon,
    // with the blank line and the line endings kept.
    EXPECT_EQ(ftp.readFile(QStringLiteral("htdocs/robots.txt")),
              "User-agent: *\nDisallow: /private\n\nSitemap: " + http.url("/sitemap.xml").toUtf8() + "\n");

    analyze(260);
    EXPECT_EQ(item(260)->Value(), 100);
    EXPECT_EQ(item(260)->Data, QStringLiteral("No errors have been found. \r\n1 Sitemap(s) found"));
}

TEST_F(RobotsUpload, FailedUploadIsReportedAndNotASave)
{
    ASSERT_TRUE(ftp.writeFile(QStringLiteral("htdocs/robots.txt"), "User-agent: *\n"));
    const QString local = site.env.writeFile(QStringLiteral("work/robots.txt"), "User-agent: *\n");
    // Both copies are in place and the paths are right, so the login is what makes the upload
    // fail.
    project.SetPassword(QStringLiteral("wrong"));
    vx::test::onNextModal<TfrmRobotsEditorModal>([](TfrmRobotsEditorModal *d) {
        TRobotsEditorFrame *e = d->Editor();
        e->memSource->setText(QStringLiteral("User-agent: *\nDisallow: /\n"));
        // A failed upload must leave the text marked as modified, or the editor would treat the
        // user's changes as saved.
        EXPECT_FALSE(e->SaveFile());
        EXPECT_TRUE(e->Modified());
        d->reject();
    });
    EXPECT_FALSE(Tools::ShowRobotsEditor(local, QStringLiteral("/htdocs/robots.txt"), item(260), true));
    // Asserted because first() needs an entry. Just the opening sentence is compared, leaving the
    // rest of the message free.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Could not upload the file to server.\n")))
        << warnings.first().toStdString();
    EXPECT_EQ(ftp.readFile(QStringLiteral("htdocs/robots.txt")), QByteArray("User-agent: *\n"));
}

} // namespace

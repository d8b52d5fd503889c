// The editor writes a repaired page back to an FTP site on 127.0.0.1: the
// upload succeeds and the caller learns it, or it fails and the document
// stays modified with nothing reported as done.
#include "gui/pagetools/PageToolsFixture.h"

#include "core/ztProjectTypes.h"
#include "fixtures/FtpTestServer.h"
#include "support/FtpProject.h"

#include <Qsci/qsciscintilla.h>

#include <QStandardItemModel>

using vx::test::HTMLEditorTest;

namespace {

// Adds a running FTP server to the editor fixture and points its project at the folder /htdocs
// there.
class HTMLEditorFtp : public HTMLEditorTest
{
protected:
    void SetUp() override
    {
        // The override replaces the inherited SetUp, so it has to be called explicitly, and first,
        // because the project it works with belongs to the base fixture.
        HTMLEditorTest::SetUp();
        ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
        vx::test::UseFtpSite(*project, ftp, QStringLiteral("/htdocs"));
    }

    vx::test::FtpTestServer ftp;
};

} // namespace

TEST_F(HTMLEditorFtp, RepairedPageIsUploaded)
{
    const QByteArray page = "<html><body>\n<a href=\"gone.html\">x</a>\n</body></html>\n";
    // The same page lies on the server and in the work folder: the editor opens the work copy, and
    // the upload must replace the one on the server.
    ASSERT_TRUE(ftp.writeFile(QStringLiteral("htdocs/index.html"), page));
    const QString work = env.writeFile(QStringLiteral("work/index.html"), page);
    THTMLEditorRequest request;
    request.LocalFile = work;
    request.RemoteFile = QStringLiteral("/htdocs/index.html");
    request.FixAction = faBrokenLinks;
    request.ExtraData = QStringLiteral("http://www.example.com/gone.html");
    request.BaseURL = QStringLiteral("http://www.example.com/");
    const bool updated = open(request, [&](TfrmHTMLEditor *e) {
        ASSERT_EQ(e->ToolModel()->rowCount(), 1);
        e->Editor()->setText(e->Editor()->text().replace(QStringLiteral("gone.html"), QStringLiteral("here.html")));
        EXPECT_TRUE(e->SaveFile());
        // The repaired page no longer has the broken link.
        e->RefreshTool();
        EXPECT_EQ(e->ToolModel()->rowCount(), 0);
    });
    EXPECT_TRUE(updated);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ftp.readFile(QStringLiteral("htdocs/index.html")),
              QByteArray("<html><body>\n<a href=\"here.html\">x</a>\n</body></html>\n"));
}

TEST_F(HTMLEditorFtp, FailedUploadKeepsTheDocumentModified)
{
    const QString work = env.writeFile(QStringLiteral("work/index.html"), "<p>a</p>");
    THTMLEditorRequest request;
    request.LocalFile = work;
    // This folder doesn't exist on the server, which makes the upload fail.
    request.RemoteFile = QStringLiteral("/no/such/folder/index.html");
    // After the failed save the document is still modified, so closing it asks about saving; No
    // lets the window close without another attempt.
    QList<QMessageBox::StandardButton> answers{QMessageBox::No};
    answerSaveQuestion(&answers);
    const bool updated = open(request, [&](TfrmHTMLEditor *e) {
        e->Editor()->setText(QStringLiteral("<p>b</p>"));
        EXPECT_FALSE(e->SaveFile());
        EXPECT_TRUE(e->Modified());
        EXPECT_FALSE(e->Updated());
        // The next line reads the first warning, so a missing one has to end the lambda here. The
        // ASSERT leaves the lambda only, and the checks after open() still run.
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Could not upload the file to server.\n")))
            << warnings[0].toStdString();
        e->close();
    });
    EXPECT_FALSE(updated);
    EXPECT_FALSE(ftp.exists(QStringLiteral("no/such/folder/index.html")));
}

// The test of a project's upload access on the local disk.
#include "core/ztLocationTest.h"

#include "fixtures/FixtureTools.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks the parts of the upload test that need no server: joining a remote folder with its home
// page, and TestLocation on a local folder, which works from LocalFolder and DefaultFile.
TEST(RemoteDefaultFile, DoubledSlashesBecomeOne)
{
    EXPECT_EQ(RemoteDefaultFile(QStringLiteral("/"), QStringLiteral("index.html")), QStringLiteral("/index.html"));
    // Both sides bring a slash here, and the pair shrinks to one. In the next case neither does,
    // so one is inserted and the path stays relative.
    EXPECT_EQ(RemoteDefaultFile(QStringLiteral("/www/"), QStringLiteral("/index.html")), QStringLiteral("/www/index.html"));
    EXPECT_EQ(RemoteDefaultFile(QStringLiteral("www"), QStringLiteral("a.htm")), QStringLiteral("www/a.htm"));
}

TEST(LocalLocation, FolderAndHomePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(vx::test::writeTestFile(dir.filePath(QStringLiteral("site/index.html")), "<html/>"));
    TLocationSettings s;
    s.Type = tlLocal;
    // Arg carries the folder when that is missing, the file name when only the file is missing,
    // and nothing otherwise. An empty file name skips the file check, so the existing folder alone
    // is enough.
    const struct {
        QString folder, file;
        TLocationFailure failure;
        QString arg;
    } cases[] = {
        {QStringLiteral("  "), QString(), TLocationFailure::NoLocalFolder, QString()},
        {dir.filePath(QStringLiteral("gone")), QString(), TLocationFailure::LocalFolderMissing, dir.filePath(QStringLiteral("gone"))},
        {dir.filePath(QStringLiteral("site")), QStringLiteral("default.htm"), TLocationFailure::DefaultFileMissing, QStringLiteral("default.htm")},
        {dir.filePath(QStringLiteral("site")), QStringLiteral("index.html"), TLocationFailure::None, QString()},
        {dir.filePath(QStringLiteral("site")), QString(), TLocationFailure::None, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString() + " " + c.file.toStdString());
        s.LocalFolder = c.folder;
        s.DefaultFile = c.file;
        const TLocationTestResult r = TestLocation(s, {});
        EXPECT_EQ(r.Failure, c.failure);
        EXPECT_EQ(r.Arg, c.arg);
    }
}


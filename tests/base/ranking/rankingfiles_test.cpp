// The file behind a ranked URL for "Open with...": its name, and where the
// local copy of a remote page goes (never outside the folder given).
#include "web/ztSiteFiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

// The query and the fragment are not part of the name. An address ending in "/" takes the default
// page, and a last segment without an extension gets ".htm", so "about" becomes "about.htm".
TEST(RankingFiles, OpenWithFileNames)
{
    const struct
    {
        const char *url;
        const char *name;
    } cases[] = {
        {"http://site.example/dir/page.php?x=1&y=2", "page.php"},
        {"http://site.example/dir/", "index.html"},
        {"http://site.example/about", "about.htm"},
        {"http://site.example/a/b/c.txt#part", "c.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OpenWithFileName(QString::fromLatin1(c.url), QStringLiteral("index.html")),
                  QString::fromLatin1(c.name))
            << c.url;
}

TEST(RankingFiles, LocalCopiesStayInTheirFolder)
{
    const QString folder = QStringLiteral("/data/Projects/p/Analysis");
    // A null file means that the exact name is left open and only the general rules below apply.
    // Percent-encoded separators and dots are included, as they turn into "../" once decoded. With
    // neither a page nor a default page the name is "temp.htm".
    const struct
    {
        const char *url;
        const char *defaultPage;
        const char *file;
    } cases[] = {
        {"http://site.example/dir/page.php?x=1", "index.html", "page.php"},
        {"http://site.example/..%2F..%2Fetc%2Fpasswd", "index.html", nullptr},
        {"http://site.example/a/%2e%2e/%2e%2e/x.htm", "index.html", nullptr},
        {"http://site.example/.profile", "index.html", nullptr},
        {"http://site.example/", "", "temp.htm"},
        {"http://site.example/dir/", "../../evil.htm", nullptr},
    };
    for (const auto &c : cases) {
        const QString path = LocalCopyFileName(folder, QString::fromLatin1(c.url), QString::fromLatin1(c.defaultPage));
        const QFileInfo info(path);
        // cleanPath resolves any ".." left in the path, so a copy that climbs out of the folder
        // cannot pass by its prefix alone.
        EXPECT_EQ(QDir::cleanPath(info.absolutePath()), folder) << c.url << " -> " << path.toStdString();
        EXPECT_FALSE(info.fileName().startsWith(QLatin1Char('.'))) << c.url;
        EXPECT_FALSE(info.fileName().isEmpty()) << c.url;
        if (c.file) {
            EXPECT_EQ(info.fileName(), QString::fromLatin1(c.file)) << c.url;
        }
    }
}

// Favicons of the social bookmark accounts, fetched from a server on 127.0.0.1.
#include "core/ztGlobals.h"
#include "fixtures/HttpTestServer.h"
#include "offpage/ztSocialStorage.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using vx::test::HttpReply;
using vx::test::HttpRequest;

namespace {

// Fetches favicons from a local HTTP server through DownloadFavIcon and checks the icon left in
// the account, the cache file and the requests the server counted. Before each test the fixture
// points the global DataFolder into the test environment, starts the server and answers
// /favicon.ico with a 404. A test then adds its own routes, aims the shared account at a page
// through account(), and downloads. The pictures served are encoded in memory.
QByteArray imageBytes(QColor color, int side, const char *format)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class FavIcons : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs against a server
    // that did not start.
    void SetUp() override
    {
        DataFolder = env.path(QStringLiteral("data/"));
        QDir().mkpath(DataFolder);
        ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
        // With no icon at the root, a test has to get its icon through the page unless it routes
        // this path again.
        srv.route(QStringLiteral("/favicon.ico"), HttpReply::text("missing", 404));
    }
    // Returns the fixture's single account each time, so a later call also changes the URL seen
    // through earlier pointers.
    TSocialAccount *account(const QString &path)
    {
        m_account.SetURL(srv.url(path));
        return &m_account;
    }
    vx::test::TestEnv env;
    vx::test::HttpTestServer srv;
    TSocialAccount m_account;
};

} // namespace

TEST_F(FavIcons, RootFaviconIsTakenAndCached)
{
    srv.route(QStringLiteral("/favicon.ico"),
              HttpReply(HttpReply::text(imageBytes(Qt::blue, 32, "ICO"))).header("Content-Type", "image/x-icon"));
    TSocialAccount *a = account(QStringLiteral("/login?next=/"));
    ASSERT_TRUE(DownloadFavIcon(a));
    // The 32 x 32 icon served has to arrive scaled down to 16 x 16.
    EXPECT_EQ(a->FavIcon()->Image().size(), QSize(16, 16));
    EXPECT_EQ(a->FavIcon()->Image().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_TRUE(QFile::exists(FavIconFolder() + QStringLiteral("127.0.0.1.ico")));
    EXPECT_TRUE(CachedFavIcon(a->URL()).has_value());
}

TEST_F(FavIcons, PageIconLinkWhenTheRootHasNone)
{
    // The mixed case of the rel value must not matter, and the relative href resolves against
    // /login to /img/i.png.
    srv.route(QStringLiteral("/login"),
              HttpReply::html("<html><head><link rel=\"Shortcut Icon\" href=\"img/i.png\"></head></html>"));
    srv.route(QStringLiteral("/img/i.png"), HttpReply::text(imageBytes(Qt::red, 16, "PNG")));
    TSocialAccount *a = account(QStringLiteral("/login"));
    ASSERT_TRUE(DownloadFavIcon(a));
    EXPECT_EQ(a->FavIcon()->Image().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(srv.requestCount(QStringLiteral("/img/i.png")), 1);
}

TEST_F(FavIcons, NoIconKeepsWhatTheAccountHad)
{
    srv.route(QStringLiteral("/plain"), HttpReply::html("<link rel=\"icon\" href=\"/i.png\">"));
    srv.route(QStringLiteral("/i.png"), HttpReply::text(imageBytes(Qt::red, 16, "PNG")));
    srv.route(QStringLiteral("/local"), HttpReply::html("<link rel=\"shortcut icon\" href=\"file:///etc/hostname\">"));
    srv.route(QStringLiteral("/junk"), HttpReply::html("<link rel=\"shortcut icon\" href=\"/junk.ico\">"));
    srv.route(QStringLiteral("/junk.ico"), HttpReply::text("not an image"));
    srv.route(QStringLiteral("/big"), HttpReply::html("<link rel=\"shortcut icon\" href=\"/i.png\">"
                                                      + QByteArray(120000, ' ')));
    srv.route(QStringLiteral("/text"), HttpReply::text("<link rel=\"shortcut icon\" href=\"/i.png\">"));
    const char *paths[] = {"/plain", "/local", "/junk", "/big", "/text", "/status/500"};
    for (const char *path : paths) {
        TSocialAccount *a = account(QLatin1String(path));
        // The gray icon is set anew in each round, so a changed pixel points to the path of that
        // round.
        QImage old(16, 16, QImage::Format_ARGB32);
        old.fill(Qt::gray);
        a->FavIcon()->SetImage(old);
        EXPECT_FALSE(DownloadFavIcon(a)) << path;
        EXPECT_EQ(a->FavIcon()->Image().pixelColor(0, 0), QColor(Qt::gray)) << path;
    }
    // The picture at /i.png is valid and reachable, so a count of 0 shows it was not even
    // requested.
    EXPECT_EQ(srv.requestCount(QStringLiteral("/i.png")), 0) << "a rel=icon link or a large page is not followed";
    EXPECT_FALSE(QFile::exists(FavIconFolder() + QStringLiteral("127.0.0.1.ico"))) << "nothing unreadable is cached";
}

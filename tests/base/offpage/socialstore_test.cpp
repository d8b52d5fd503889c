// The social bookmark store: its file, protected passwords, sites, the icon
// readers and the login capture and fill decisions.
#include "core/ztGlobals.h"
#include "core/ztSharedStores.h"
#include "offpage/ztSocialLogin.h"
#include "offpage/ztSocialStorage.h"
#include "platform/Secrets.h"
#include "support/StreamHelpers.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using vx::test::TestEnv;

namespace {

// Exercises the social bookmark store without a network: saving and loading, password protection,
// matching of sites and origins, the shared global store, the icon readers and the login form
// logic. Most tests fill a store through add(), pass it through a file or an in-memory stream into
// a second store, and compare what arrives. The fixture points the global DataFolder into a test
// environment, where the default store file and the icon cache are looked for. The form tests at
// the end need no folder and work on lists of inputs alone.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The format argument decides the encoding, not the file name, which lets a test store a PNG under
// an .ico name. EXPECT is used because ASSERT can't return from a function with a result; after a
// failed save the path is still returned.
QString writeImage(const TestEnv &env, const QString &name, const QImage &image, const char *format)
{
    const QString path = env.path(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
}

// A new QImage has undefined pixels until it is filled, hence the fill before it is handed out.
QImage solid(int w, int h, QColor color, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(w, h, format);
    image.fill(color);
    return image;
}

class SocialStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DataFolder = env.path(QStringLiteral("data/"));
        QDir().mkpath(DataFolder);
    }
    // The account belongs to the store's list, so the pointer must not outlive the store. The
    // password goes through SetPassword rather than straight into the stored property.
    TSocialAccount *add(TSocialWebSiteStorage &store, const QString &url, const QString &user,
                        const QString &password = QStringLiteral("pw"))
    {
        TSocialAccount *a = store.SocialAccounts()->Add();
        a->SetURL(url);
        a->UserName = user;
        a->SetPassword(password);
        return a;
    }
    TestEnv env;
};

} // namespace

TEST_F(SocialStore, RoundTripKeepsAccountsSitesAndIcons)
{
    TSocialWebSiteStorage store;
    TSocialAccount *a = add(store, QStringLiteral("https://www.example.com/login"), QStringLiteral("ann"),
                            QStringLiteral("s3cret"));
    a->Name = QStringLiteral("Example");
    a->Comments = QStringLiteral("notes");
    a->UserNameField = QStringLiteral("user");
    a->PasswordField = QStringLiteral("pass");
    a->Created = 45000.5;
    a->Bookmarks()->Add(QStringLiteral("https://example.com/b"));
    a->FavIcon()->SetImage(solid(16, 16, Qt::red));
    store.IgnoredSites()->Add(QStringLiteral("never.example"));
    store.FileName = env.path(QStringLiteral("data/social.bookmarks"));
    // A file an older version left readable by all: the store is the user's alone.
    QFile older(store.FileName);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.close();
    ASSERT_TRUE(QFile::setPermissions(store.FileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    store.SaveToFile();

    const QByteArray file = fileBytes(store.FileName);
    EXPECT_FALSE(file.contains("s3cret")) << "the password is written protected";
    EXPECT_TRUE(file.contains(vx::kProtectedMarker));
    // In Qt's permission flags the mask keeps the owner, group and other bits and drops the "user"
    // bits, which describe the current user's own access. What remains must be exactly read and
    // write for the owner, so the group and other rights set above have to be gone.
    EXPECT_EQ(QFile::permissions(store.FileName) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    TSocialWebSiteStorage back;
    back.FileName = store.FileName;
    back.LoadFromFile();
    ASSERT_EQ(back.SocialAccounts()->Count(), 1);
    const TSocialAccount *b = back.SocialAccounts()->Items(0);
    EXPECT_EQ(b->Name, QStringLiteral("Example"));
    EXPECT_EQ(b->Password(), QStringLiteral("s3cret"));
    EXPECT_EQ(b->UserNameField, QStringLiteral("user"));
    EXPECT_EQ(b->WebSite(), QStringLiteral("example.com"));
    EXPECT_DOUBLE_EQ(b->Created, 45000.5);
    EXPECT_EQ(b->Bookmarks()->Count(), 1);
    ASSERT_FALSE(b->FavIcon()->IsEmpty());
    EXPECT_EQ(b->FavIcon()->Image().pixelColor(3, 3), QColor(Qt::red));
    // The entry was added in lower case, so finding it at index 0 shows that the lookup ignores
    // case.
    EXPECT_EQ(back.IgnoredSites()->IndexOf(QStringLiteral("NEVER.example")), 0);
    EXPECT_FALSE(back.LoadDamaged);
}

TEST_F(SocialStore, PlainPasswordOfAnOlderFileIsProtectedAtTheNextSave)
{
    TSocialWebSiteStorage old;
    TSocialAccount *a = add(old, QStringLiteral("http://old.example/"), QStringLiteral("bob"));
    // Sets the stored value directly, without SetPassword, so that the account starts out with
    // plain text. Password() must return such a value as it is.
    a->setProperty("Password", QStringLiteral("plain-old")); // as an older file holds it
    EXPECT_EQ(a->Password(), QStringLiteral("plain-old"));
    // Written by hand in the old form: the stored value is the plain text.
    QByteArray stream = vx::test::streamOf(old);
    ASSERT_FALSE(stream.contains("plain-old"));

    // Build the old file from the stream of a store whose stored value is plain.
    const QString protectedValue = old.SocialAccounts()->Items(0)->property("Password").toString();
    ASSERT_TRUE(vx::isProtectedValue(protectedValue));
    const QByteArray marker = protectedValue.toLatin1();
    // Pads the 9 characters of the password with blanks up to the length of the protected value;
    // at a length of 60, say, 51 blanks would follow.
    QByteArray plainForm = QByteArray("plain-old").leftJustified(marker.size(), ' ');
    // Same length keeps the stream's string length byte valid; the trailing
    // blanks are part of the old password then.
    stream.replace(marker, plainForm);

    TSocialWebSiteStorage loaded;
    vx::test::loadStream(loaded, stream);
    ASSERT_EQ(loaded.SocialAccounts()->Count(), 1);
    // The padding was loaded as part of the password, so it is trimmed before the comparison.
    EXPECT_EQ(loaded.SocialAccounts()->Items(0)->Password().trimmed(), QStringLiteral("plain-old"));
    // A value without the protection marker counts as an old plain password, not as one that
    // failed to open.
    EXPECT_FALSE(loaded.SocialAccounts()->Items(0)->PasswordUnreadable());

    // Saving the loaded store has to replace the plain text by a protected value, and the third
    // store shows that this value opens again.
    const QByteArray saved = vx::test::streamOf(loaded);
    EXPECT_FALSE(saved.contains("plain-old"));
    TSocialWebSiteStorage again;
    vx::test::loadStream(again, saved);
    EXPECT_EQ(again.SocialAccounts()->Items(0)->Password().trimmed(), QStringLiteral("plain-old"));
}

TEST_F(SocialStore, PasswordOfAnotherKeyIsReportedNeverTakenAsPlainAndKept)
{
    TSocialWebSiteStorage store;
    add(store, QStringLiteral("http://site.example/"), QStringLiteral("carl"), QStringLiteral("mine"));
    const QByteArray stream = vx::test::streamOf(store);

    // Another user's key: the same file no longer opens.
    QFile::remove(vx::secretKeyFilePath());
    TSocialWebSiteStorage other;
    vx::test::loadStream(other, stream);
    ASSERT_EQ(other.SocialAccounts()->Count(), 1);
    const TSocialAccount *a = other.SocialAccounts()->Items(0);
    // An empty password alone could also mean that none was set, so the account carries a separate
    // flag and the store counts such accounts.
    EXPECT_TRUE(a->PasswordUnreadable());
    EXPECT_TRUE(a->Password().isEmpty());
    EXPECT_EQ(other.UnreadablePasswords(), 1);
    // The nested braces make a list with one form that has one password input without name, id or
    // value.
    EXPECT_TRUE(PlanFormFill({{{QStringLiteral("password"), QString(), QString(), QString()}}}, *a).isEmpty())
        << "an unreadable password is never filled";

    // Saving keeps the protected value as it was read.
    const QByteArray resaved = vx::test::streamOf(other);
    // Read from the first store, whose value was made with the old key. The saved bytes must match
    // it, so the password can still be opened where that key exists.
    const QString stored = store.SocialAccounts()->Items(0)->property("Password").toString();
    EXPECT_TRUE(resaved.contains(stored.toLatin1()));
}

TEST_F(SocialStore, WwwVariantsShareOneSite)
{
    TSocialWebSiteStorage store;
    add(store, QStringLiteral("http://www.digg.example/login"), QStringLiteral("a"));
    add(store, QStringLiteral("https://digg.example/account"), QStringLiteral("b"));
    add(store, QStringLiteral("http://other.example/"), QStringLiteral("c"));
    add(store, QString(), QStringLiteral("d"));
    EXPECT_EQ(store.WebSites()->List(), QStringList({QStringLiteral("digg.example"), QStringLiteral("other.example")}));
    EXPECT_TRUE(SameSite(QStringLiteral("http://www.digg.example/"), QStringLiteral("https://DIGG.example/x")));
    // The second host ends in the text digg.example, so comparing only the end of the names would
    // wrongly match it.
    EXPECT_FALSE(SameSite(QStringLiteral("http://digg.example/"), QStringLiteral("http://evil-digg.example/")));
    EXPECT_EQ(AccountsOfSite(&store, QStringLiteral("http://digg.example/")).size(), 2);
}

// A login matches the accounts of its own origin, as the filling does: the
// plain http page or another port never touches the https account.
TEST_F(SocialStore, FindAccountByOriginAndUserName)
{
    TSocialWebSiteStorage store;
    TSocialAccount *a = add(store, QStringLiteral("https://site.example/"), QStringLiteral("Ann"));
    TSocialAccount *b = add(store, QStringLiteral("https://site.example/login"), QStringLiteral("bob"));
    TSocialAccount *w = add(store, QStringLiteral("http://www.site.example/"), QStringLiteral("bob"));
    // The same user name on another host, so a match by user name alone would show up.
    add(store, QStringLiteral("https://else.example/"), QStringLiteral("bob"));
    struct Case { const char *url, *user; TSocialAccount *expected; } cases[] = {
        {"https://site.example/x", "ann", a},
        {"https://SITE.example:443/x", "BOB", b},
        {"https://site.example/x", "", a}, // no user name: the first of the origin
        {"https://site.example/x", "zed", nullptr},
        {"http://site.example/login", "ann", nullptr},
        {"https://site.example:8443/login", "ann", nullptr},
        {"http://www.site.example/", "bob", w},
        {"http://site.example/", "bob", nullptr},
        {"https://nosuch.example/", "bob", nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindAccount(&store, QLatin1String(c.url), QLatin1String(c.user)), c.expected) << c.url << " " << c.user;
}

TEST_F(SocialStore, IgnoredSitesMatchHostsWithoutWww)
{
    TSocialWebSiteStorage store;
    add(store, QStringLiteral("http://quiet.example/"), QStringLiteral("a"));
    store.IgnoredSites()->Add(QStringLiteral("quiet.example"));
    // Adding the same site again must not create a second entry; the count below stays 1.
    store.IgnoredSites()->Add(QStringLiteral("quiet.example"));
    EXPECT_EQ(store.IgnoredSites()->Count(), 1);
    EXPECT_TRUE(store.IsIgnored(QStringLiteral("https://www.quiet.example/login")));
    // The store does hold an account for this site, yet none is returned, because ignored sites
    // are left out here.
    EXPECT_TRUE(AccountsOfSite(&store, QStringLiteral("http://quiet.example/")).isEmpty());
}

TEST_F(SocialStore, SameOriginNeedsSchemeHostAndPort)
{
    // Port 80 is the default of http, so it equals a missing port. A file URL has no host, and
    // therefore does not even share an origin with itself.
    struct Case { const char *a, *b; bool same; } cases[] = {
        {"http://site.example/login", "http://SITE.example:80/other", true},
        {"https://site.example/", "http://site.example/", false},
        {"http://site.example:8080/", "http://site.example/", false},
        {"http://www.site.example/", "http://site.example/", false},
        {"http://127.0.0.1:5000/a", "http://127.0.0.1:5000/b", true},
        {"file:///tmp/x.html", "file:///tmp/x.html", false},
        {"javascript:alert(1)", "http://site.example/", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SameOrigin(QLatin1String(c.a), QLatin1String(c.b)), c.same) << c.a << " " << c.b;
}

TEST_F(SocialStore, ADamagedFileKeepsWhatWasReadAndNeverCrashes)
{
    TSocialWebSiteStorage store;
    for (int i = 0; i < 3; ++i)
        add(store, QStringLiteral("http://s%1.example/").arg(i), QStringLiteral("u%1").arg(i));
    const QByteArray stream = vx::test::streamOf(store);
    TSocialWebSiteStorage cut;
    // Keeps the first two thirds, so 300 bytes would become 200, and the data ends before the
    // stream is complete.
    vx::test::loadStream(cut, stream.left(stream.size() * 2 / 3));
    EXPECT_TRUE(cut.LoadDamaged);
    // How many accounts survive depends on where the cut falls, so only the upper bound is
    // checked.
    EXPECT_LE(cut.SocialAccounts()->Count(), 3);
}

TEST_F(SocialStore, SharedStoresCreateAndLoadTheStoreAndFreeItUnsaved)
{
    {
        // The inner block destroys this store before the shared one is loaded, so the account
        // found later can only come from the file.
        TSocialWebSiteStorage store;
        add(store, QStringLiteral("http://shared.example/"), QStringLiteral("sam"));
        store.SaveToFile(DataFolder + QStringLiteral("social.bookmarks"));
    }
    LoadSharedStores();
    ASSERT_NE(SocialStorage, nullptr);
    EXPECT_EQ(SocialStorage->FileName, DataFolder + QStringLiteral("social.bookmarks"));
    ASSERT_EQ(SocialStorage->SocialAccounts()->Count(), 1);
    // A change made only in memory. If freeing the shared stores saved them, the bytes compared at
    // the end would differ.
    SocialStorage->SocialAccounts()->Add()->UserName = QStringLiteral("unsaved");
    const QByteArray before = fileBytes(SocialStorage->FileName);
    FreeSharedStores();
    EXPECT_EQ(SocialStorage, nullptr);
    // The path is built again from DataFolder, since SocialStorage is null by now and can't be
    // asked for its FileName.
    EXPECT_EQ(fileBytes(DataFolder + QStringLiteral("social.bookmarks")), before);
}

// --- Icons ---------------------------------------------------------------

TEST_F(SocialStore, ImageFilesAreToldByTheirFirstBytes)
{
    const QImage big = solid(32, 32, Qt::blue);
    const QImage small = solid(16, 16, QColor(10, 200, 30), QImage::Format_RGB32);
    // The e.png case begins with a valid PNG signature followed by junk, so it passes a look at
    // the first bytes and has to fail in decoding. The HTML and the missing file fail earlier.
    struct Case { QString file; bool loads; QSize original; } cases[] = {
        {writeImage(env, QStringLiteral("a.png"), big, "PNG"), true, {32, 32}},
        {writeImage(env, QStringLiteral("b.bmp"), small, "BMP"), true, {16, 16}},
        {writeImage(env, QStringLiteral("c.jpg"), big, "JPEG"), true, {32, 32}},
        {env.writeFile(QStringLiteral("d.txt"), "<html>not an image</html>"), false, {}},
        {env.writeFile(QStringLiteral("e.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + "broken"), false, {}},
        {env.path(QStringLiteral("missing.png")), false, {}},
    };
    for (const Case &c : cases) {
        TFavIconBitmap bitmap;
        EXPECT_EQ(LoadImageToBitmap(c.file, &bitmap), c.loads) << c.file.toStdString();
        if (!c.loads) {
            // A failed load must leave the bitmap empty, so the caller has no half-read picture to
            // show.
            EXPECT_TRUE(bitmap.IsEmpty());
            continue;
        }
        // Both source sizes end at 16 x 16: the 32 x 32 pictures are scaled and the 16 x 16 one
        // keeps its size.
        EXPECT_EQ(bitmap.Image().size(), QSize(16, 16));
    }
    // GIF: written by hand, Qt has no GIF writer. A 1 x 1 red pixel.
    const QByteArray gif = QByteArray::fromHex(
        "47494638396101000100800000ff000000000021f90401000000002c00000000010001000002024401003b");
    TFavIconBitmap g;
    EXPECT_TRUE(LoadImageToBitmap(env.writeFile(QStringLiteral("f.gif"), gif), &g));
}

TEST_F(SocialStore, LargerIconIsScaledAndAn16x16BitmapTakenAsItIs)
{
    QImage big(32, 32, QImage::Format_ARGB32);
    big.fill(Qt::transparent);
    // The temporary painter is destroyed at the end of the statement, which finishes the painting
    // before the image is saved.
    QPainter(&big).fillRect(0, 0, 16, 32, Qt::red); // left half red
    TFavIconBitmap scaled;
    ASSERT_TRUE(LoadImageToBitmap(writeImage(env, QStringLiteral("big.png"), big, "PNG"), &scaled));
    EXPECT_EQ(scaled.Image().size(), QSize(16, 16));
    // Halving moves the red columns 0 to 15 to 0 to 7. Columns 2 and 13 lie well away from that
    // edge, where smoothing could mix the colours.
    EXPECT_EQ(scaled.Image().pixelColor(2, 8), QColor(Qt::red));
    // An alpha of 0 shows that transparency survives the scaling and is not filled with a colour.
    EXPECT_EQ(scaled.Image().pixelColor(13, 8).alpha(), 0);

    // Each pixel gets its own colour, with 15 * 15 = 225 as the highest red or green value, so
    // shifted, flipped or smoothed pixels would be noticed. BMP is used because it loses nothing.
    QImage exact(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            exact.setPixelColor(x, y, QColor(x * 15, y * 15, 99));
    TFavIconBitmap same;
    ASSERT_TRUE(LoadImageToBitmap(writeImage(env, QStringLiteral("exact.bmp"), exact, "BMP"), &same));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(same.Image().pixel(x, y), exact.pixel(x, y)) << x << "," << y;
}

TEST_F(SocialStore, IconFilesPickTheirSmallEntryAndFallBackToImages)
{
    // The file holds a single 32 x 32 entry, so no small one can be picked and the reader has to
    // scale.
    const QString ico = writeImage(env, QStringLiteral("one.ico"), solid(32, 32, Qt::green), "ICO");
    TFavIconBitmap bitmap;
    ASSERT_TRUE(LoadIconToBitmap(ico, &bitmap));
    EXPECT_EQ(bitmap.Image().size(), QSize(16, 16));
    EXPECT_EQ(bitmap.Image().pixelColor(8, 8), QColor(Qt::green));

    // A PNG saved under an .ico name (common on the web) still loads.
    const QString png = writeImage(env, QStringLiteral("png.ico"), solid(16, 16, Qt::yellow), "PNG");
    TFavIconBitmap fromPng;
    EXPECT_TRUE(LoadIconToBitmap(png, &fromPng));

    // A declared size beyond the limit is refused before it is read.
    QByteArray huge = QByteArray::fromHex("0000010001000000000001002000") + QByteArray(8, '\0');
    TFavIconBitmap none;
    EXPECT_FALSE(LoadIconToBitmap(env.writeFile(QStringLiteral("huge.ico"), huge), &none));
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(SocialStore, IconCacheFileNamesStayInsideTheFolder)
{
    struct Case { const char *url; const char *file; } cases[] = {
        {"http://www.Site.example/login", "site.example.ico"},
        {"https://127.0.0.1:8080/", "127.0.0.1.ico"},
        {"file:///etc/passwd", nullptr},
        {"", nullptr},
        {"not a url/../../x", nullptr},
    };
    for (const Case &c : cases) {
        const QString file = FavIconCacheFile(QLatin1String(c.url));
        if (!c.file)
            EXPECT_TRUE(file.isEmpty()) << c.url << " gave " << file.toStdString();
        else
            EXPECT_EQ(file, FavIconFolder() + QLatin1String(c.file)) << c.url;
    }
}

TEST_F(SocialStore, CachedIconIsRead)
{
    // QImage::save creates no folders and SetUp only makes DataFolder, so the cache folder has to
    // be made first.
    QDir().mkpath(FavIconFolder());
    solid(16, 16, Qt::magenta).save(FavIconFolder() + QStringLiteral("cached.example.ico"), "ICO");
    const auto icon = CachedFavIcon(QStringLiteral("http://www.cached.example/page"));
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->pixelColor(4, 4), QColor(Qt::magenta));
    EXPECT_FALSE(CachedFavIcon(QStringLiteral("http://uncached.example/")).has_value());
}

TEST_F(SocialStore, FaviconsComeOnlyOverHttp)
{
    TSocialAccount account;
    // A local file is refused as a source of icons even when it exists and could be read.
    account.SetURL(QStringLiteral("file:///etc/hostname"));
    EXPECT_FALSE(DownloadFavIcon(&account));
    // A URL of blanks only has to be refused as well, like an address that was never filled in.
    account.SetURL(QStringLiteral("   "));
    EXPECT_FALSE(DownloadFavIcon(&account));
    EXPECT_TRUE(account.FavIcon()->IsEmpty());
}

// --- Login capture and form filling ----------------------------------------

TEST(SocialLogin, CaptureTakesUserAndPasswordFields)
{
    using In = TFormInput;
    // Inputs are given as type, name, id and value; the expected login as user name, its field,
    // password and its field. An email input wins over text inputs, otherwise the first text is
    // taken. In the registration form p1 is empty, so p2 with "new" is captured and p3 is ignored.
    // A typed password is required, a user name is not.
    struct Case {
        const char *what;
        QList<In> inputs;
        bool captured;
        TCapturedLogin expected;
    } cases[] = {
        {"text and password", {{"text", "login", "", "ann"}, {"password", "pw", "", "s1"}}, true,
         {"ann", "login", "s1", "pw"}},
        {"email wins over an earlier text",
         {{"text", "nick", "", "a"}, {"email", "mail", "", "a@x.example"}, {"password", "p", "", "s"}}, true,
         {"a@x.example", "mail", "s", "p"}},
        {"first text only", {{"text", "one", "", "1"}, {"text", "two", "", "2"}, {"password", "p", "", "s"}}, true,
         {"1", "one", "s", "p"}},
        {"first non-empty password of a registration form",
         {{"email", "e", "", "e@x"}, {"password", "p1", "", ""}, {"password", "p2", "", "new"}, {"password", "p3", "", "new2"}},
         true, {"e@x", "e", "new", "p2"}},
        {"id-only fields give their ids", {{"TEXT", "", "uid", "u"}, {"PASSWORD", "", "pid", "s"}}, true,
         {"u", "uid", "s", "pid"}},
        {"no password typed", {{"text", "q", "", "search"}, {"password", "p", "", ""}}, false, {}},
        {"no password field", {{"text", "q", "", "search"}, {"hidden", "t", "", "tok"}}, false, {}},
        {"other inputs ignored", {{"hidden", "h", "", "x"}, {"checkbox", "c", "", "on"}, {"password", "p", "", "s"}},
         true, {"", "", "s", "p"}},
    };
    for (const Case &c : cases) {
        const auto got = CaptureLoginFields(c.inputs);
        // ASSERT stops the test here on a mismatch, because the lines below read the captured
        // login and must not do so when there is none.
        ASSERT_EQ(got.has_value(), c.captured) << c.what;
        if (!got)
            continue;
        EXPECT_EQ(got->UserName, c.expected.UserName) << c.what;
        EXPECT_EQ(got->UserNameField, c.expected.UserNameField) << c.what;
        EXPECT_EQ(got->Password, c.expected.Password) << c.what;
        EXPECT_EQ(got->PasswordField, c.expected.PasswordField) << c.what;
    }
}

TEST(SocialLogin, FillMatchesNamesNotIdsAndOnlyFormsThatTakeThePassword)
{
    TSocialAccount account;
    account.UserName = QStringLiteral("ann");
    account.SetPassword(QStringLiteral("s3"));
    // The form below spells the names "login" and "PW", so the match has to ignore case.
    account.UserNameField = QStringLiteral("Login");
    account.PasswordField = QStringLiteral("pw");
    const QList<QList<TFormInput>> forms = {
        {{"text", "q", "", ""}},                                         // search form
        {{"email", "login", "", ""}, {"password", "PW", "", ""}},         // the login form
        {{"text", "", "Login", ""}, {"password", "", "pw", ""}},          // id-only: not matched
    };
    const QList<TFormFill> plan = PlanFormFill(forms, account);
    ASSERT_EQ(plan.size(), 1);
    // Form is the index in the list passed in, not a count of matching forms: the search form at 0
    // is skipped and the login form is 1.
    EXPECT_EQ(plan[0].Form, 1);
    // Each pair holds the index of the input within its form and the text to put there: input 0
    // gets the user name and input 1 the password.
    const QList<QPair<int, QString>> expected = {{0, QStringLiteral("ann")}, {1, QStringLiteral("s3")}};
    EXPECT_EQ(plan[0].Values, expected);
}

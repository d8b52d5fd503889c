/*
 * Checks the parts beneath the update engine one by one, without a check, a download or a window.
 * Tables of short inputs pin down how versions, importance, keys, signatures, digests, addresses
 * and information file entries are read. The archive tests unpack into a database folder in a test
 * environment and compare all files before and after, so a refused or interrupted installation has
 * to leave no trace. The settings tests change global variables and put the defaults back at the
 * end, because later tests in the same process share them.
 */
#include "updater/kdInstall.h"
#include "updater/kdSignature.h"
#include "updater/kdUpdateEngine.h"
#include "updater/kdUpdateTransfer.h"

#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "generalutils/muXML.h"
#include "fixtures/FixtureTools.h"
#include "fixtures/UpdateTestServer.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "platform/TempFiles.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sodium.h>

#include <memory>

using vx::test::makeZip;
using vx::test::ZipEntry;

// A candidate counts as newer only within the same major version and when both texts have at least
// three parts; a fourth part has no influence.
TEST(UpdateVersions, IsNewerVersionTable)
{
    struct Case { const char *current, *candidate; bool newer; };
    // Parts are compared as numbers: 11.5.9 to 11.5.10 is newer because 10 is above 9, although as
    // text "10" sorts before "9". A part that is no number ranks below 1, so "11.x.0" gives way to
    // 11.1.0, while "11.5.x" does not beat 11.5.0.
    const Case cases[] = {
        {"11.4.9", "11.5.0", true},   {"11.5.0", "11.4.9", false}, {"11.5.0", "11.5.0", false},
        {"11.5.0", "12.0.0", false},  {"11.5.0", "11.5", false},   {"11.5", "11.6.0", false},
        {"11.5.0", "11.5.1", true},   {"11.5.9", "11.5.10", true}, {"11.5.0", "11.6.0.123", true},
        {"4.0.0", "4.1.0", true},     {"11.x.0", "11.1.0", true},  {"11.5.0", "11.5.x", false},
        {"", "11.5.0", false},        {"11.5.0", "", false},       {"11.5.0", "11.5.0.9", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsNewerVersion(QString::fromLatin1(c.current), QString::fromLatin1(c.candidate)), c.newer)
            << c.current << " -> " << c.candidate;
}

TEST(UpdateVersions, ImportanceTable)
{
    struct Case { const char *text; int importance; };
    // Blanks around the number are ignored. Text that is no whole number, including the empty one
    // and "1.5", gives 1, while whole numbers out of range, such as 7 and -1, give -1.
    const Case cases[] = {{"0", 0}, {"3", 3}, {" 2 ", 2}, {"", 1}, {"x", 1}, {"1.5", 1}, {"7", -1}, {"-1", -1}};
    for (const Case &c : cases)
        EXPECT_EQ(ParseImportance(QString::fromLatin1(c.text)), c.importance) << c.text;
}

TEST(UpdateSignatures, KeysSignaturesAndVerification)
{
    // Used purely as a holder of a key pair; the server is never started.
    vx::test::UpdateTestServer keys;
    const QByteArray data("engine database 4.1.0");
    const QByteArray sig = keys.sign(data);
    const QByteArray key = vx::parseUpdatePublicKey(keys.publicKeyText());
    // Fatal, because the comparisons below would prove little with an empty key.
    ASSERT_EQ(key.size(), 32);
    EXPECT_EQ(vx::parseUpdatePublicKey(QString::fromLatin1(key.toHex().toUpper())), key) << "hex form";
    EXPECT_EQ(vx::parseUpdatePublicKey(QStringLiteral("  ") + keys.publicKeyText() + QStringLiteral("\n")), key);
    // "AAAA" is proper Base64 but decodes to three bytes, so the length has to be checked as well
    // as the alphabet.
    for (const char *bad : {"", "abc", "not base64 at all!", "AAAA"})
        EXPECT_TRUE(vx::parseUpdatePublicKey(QString::fromLatin1(bad)).isEmpty()) << bad;

    EXPECT_EQ(vx::parseUpdateSignature(sig), sig) << "raw bytes";
    EXPECT_EQ(vx::parseUpdateSignature(sig.toBase64() + "\r\n"), sig) << "Base64 text";
    EXPECT_TRUE(vx::parseUpdateSignature("short").isEmpty());

    EXPECT_TRUE(vx::verifyUpdateSignature(data, sig, key));
    EXPECT_FALSE(vx::verifyUpdateSignature(data + " ", sig, key)) << "changed data";
    QByteArray flipped = sig;
    // Flips the lowest bit of one byte; the length stays right, so the refusal comes from the
    // verification itself.
    flipped[10] = char(flipped[10] ^ 1);
    EXPECT_FALSE(vx::verifyUpdateSignature(data, flipped, key));
    // A second object brings its own key pair, so this key is well formed but does not belong to
    // the signature.
    vx::test::UpdateTestServer other;
    EXPECT_FALSE(vx::verifyUpdateSignature(data, sig, vx::parseUpdatePublicKey(other.publicKeyText())));
    // Unreadable key text is parsed to an empty array, so a bad setting ends here and must not let
    // a file through.
    EXPECT_FALSE(vx::verifyUpdateSignature(data, sig, QByteArray())) << "no key, no trust";
}

TEST(UpdateSignatures, DigestsBindAFileToItsEntry)
{
    const QByteArray data("engine database 4.1.0");
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    const QString hex = QString::fromLatin1(digest.toHex());
    struct Case { QString text; bool valid; };
    // 64 hexadecimal digits in either case are accepted, with blanks around them. 63 or 65 digits,
    // or two letters beyond f, are refused, and so is the Base64 form of the same digest.
    const Case cases[] = {
        {hex, true},
        {hex.toUpper(), true},
        {QStringLiteral(" ") + hex + QStringLiteral("\n"), true},
        {QString(), false},
        {hex.left(63), false},
        {hex + QStringLiteral("0"), false},
        {hex.left(62) + QStringLiteral("zz"), false},
        {QString::fromLatin1(digest.toBase64()), false}, // only the hexadecimal form
    };
    // Accepted text gives the 32 raw bytes and refused text an empty array, so callers can test
    // for isEmpty().
    for (const Case &c : cases)
        EXPECT_EQ(vx::parseUpdateDigest(c.text), c.valid ? digest : QByteArray()) << c.text.toStdString();

    vx::test::TestEnv env;
    const QString file = env.writeFile(QStringLiteral("db.zip"), data);
    EXPECT_TRUE(vx::updateFileMatchesDigest(file, digest));
    EXPECT_FALSE(vx::updateFileMatchesDigest(env.writeFile(QStringLiteral("other.zip"), data + "!"), digest));
    EXPECT_FALSE(vx::updateFileMatchesDigest(file, QByteArray())) << "no digest proves nothing";
    // A file that cannot be read raises an error instead of returning false, which keeps it apart
    // from a file with the wrong content.
    EXPECT_THROW(vx::updateFileMatchesDigest(env.path(QStringLiteral("missing.zip")), digest), vx::Error);
}

TEST(UpdateInfoFile, EntriesCarryTheirDigest)
{
    // 32 equal bytes, so the attribute becomes "5a" written 32 times.
    const QByteArray digest(32, '\x5a');
    TXmlParser doc;
    // The single arg() call fills both places marked %1, so the ignored PRO entry carries a proper
    // digest too and is dropped for its edition alone.
    doc.LoadText(QStringLiteral("<updates>"
                                "<u edition=\"STANDARD\" number=\"11.5.0\" sha256=\"%1\">With</u>"
                                "<u database=\"standard\" number=\"4.1.0\" importance=\"3\" setupfile=\"db.zip\">Without</u>"
                                "<u edition=\"PRO\" number=\"11.6.0\" sha256=\"%1\">Ignored</u>"
                                "<u database=\"STANDARD\" number=\"4.2.0\" sha256=\"5a5a\">Short</u>"
                                "</updates>")
                     .arg(QString::fromLatin1(digest.toHex())));
    const std::vector<TUpdateEntry> entries = ReadUpdateEntries(*doc.Root());
    // Four entries go in and three come out. With the PRO entry gone, index 2 is the one named
    // "Short".
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Kind, TUpdateRow::ukProgram);
    EXPECT_EQ(entries[0].Digest, digest);
    // The reader leaves the name empty when the attribute is absent; the default setup name is
    // filled in later, not here.
    EXPECT_TRUE(entries[0].SetupFile.isEmpty());
    EXPECT_EQ(entries[1].Kind, TUpdateRow::ukDatabase);
    EXPECT_EQ(entries[1].Name, QStringLiteral("Without"));
    EXPECT_EQ(entries[1].Importance, 3);
    EXPECT_EQ(entries[1].SetupFile, QStringLiteral("db.zip"));
    EXPECT_TRUE(entries[1].Digest.isEmpty());
    // "5a5a" is valid hexadecimal but just two bytes. The entry is kept with an empty digest,
    // which lets it be listed while installation refuses it.
    EXPECT_TRUE(entries[2].Digest.isEmpty()) << "a digest that does not read binds nothing";
}

TEST(UpdateTransfers, SecureAddressesAndLocalNames)
{
    struct Case { const char *url; bool secure; };
    // https needs a host and its scheme may be in upper case. Plain http passes only for numeric
    // loopback addresses: the name localhost is refused, and so is a host that merely begins with
    // the loopback digits.
    const Case cases[] = {
        {"https://updates.example.com/download/vantrix11.info", true},
        {"HTTPS://updates.example.com/x", true},
        {"http://updates.example.com/x", false},
        {"http://127.0.0.1:8080/x", true},
        {"http://[::1]:8080/x", true},
        {"http://localhost/x", false},
        {"http://127.0.0.1.example.com/x", false},
        {"ftp://updates.example.com/x", false},
        {"file:///etc/passwd", false},
        {"https:///nohost", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vx::isSecureUpdateURL(QString::fromLatin1(c.url)), c.secure) << c.url;

    vx::test::TestEnv env;
    const QString temp = vx::privateTempFolder();
    struct Name { const char *url, *name; };
    // The path is decoded before its last part is taken, so "..%2F..%2Fetc%2Fpasswd" becomes
    // "../../etc/passwd" and then "passwd". A backslash separates like a slash, query and fragment
    // fall away, control characters are removed, and an empty name or ".." becomes "download".
    const Name names[] = {
        {"https://h/download/vantrix11.exe", "vantrix11.exe"},
        {"https://h/download/db%20update.zip?x=1#f", "db update.zip"},
        {"https://h/download/..%2F..%2Fetc%2Fpasswd", "passwd"},
        {"https://h/download/a%5Cb.zip", "b.zip"},
        {"https://h/download/..", "download"},
        {"https://h/download/", "download"},
        {"https://h", "download"},
        {"https://h/x/%0Aname%01.zip", "name.zip"},
    };
    // Folder and name are joined without a separator, so this also relies on privateTempFolder()
    // ending in a slash.
    for (const Name &n : names)
        EXPECT_EQ(vx::LocalDownloadName(QString::fromLatin1(n.url)), temp + QString::fromLatin1(n.name)) << n.url;
}

// ---------------------------------------------------------------- database archives

namespace {

// Starts from a database of two files: Engines.cds, which the archives try to replace, and
// Mine.cds, which none of them contains and which therefore must survive.
class DatabaseArchive : public testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<vx::test::TestEnv>();
        db = env->path(QStringLiteral("DB"));
        QDir().mkpath(db);
        env->writeFile(QStringLiteral("DB/Engines.cds"), "old engines");
        env->writeFile(QStringLiteral("DB/Mine.cds"), "the user's own file");
    }

    // Each call overwrites the same update.zip, so a snapshot meant for comparison has to be taken
    // after it.
    QString archive(const QByteArray &bytes)
    {
        return env->writeFile(QStringLiteral("update.zip"), bytes);
    }
    // Every file below the home folder with its content, for "nothing changed".
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        // Hidden and System also bring up hidden files and broken links, so forgotten working
        // files show. The iterator does not follow links to folders, and empty folders do not
        // appear in the result at all.
        QDirIterator it(env->home(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            QFile in(f);
            in.open(QIODevice::ReadOnly);
            files.insert(f, in.readAll());
        }
        return files;
    }
    QByteArray read(const QString &relative) const { return vx::test::readTestFile(db + QLatin1Char('/') + relative); }

    std::unique_ptr<vx::test::TestEnv> env;
    QString db;
};

} // namespace

TEST_F(DatabaseArchive, UnpacksNestedFoldersReplacesNamesakesKeepsTheRest)
{
    // Covers a folder entry of its own, a file whose parent folder "Flags/de" has no entry, and a
    // path that starts with "./".
    const QString file = archive(makeZip({{QStringLiteral("Engines.cds"), "new engines"},
                                          {QStringLiteral("Flags/"), {}},
                                          {QStringLiteral("Flags/de/flag.png"), "png"},
                                          {QStringLiteral("./Lookup/Countries.cds"), "countries"}}));
    vx::InstallDatabaseArchive(file, db);
    EXPECT_EQ(read(QStringLiteral("Engines.cds")), QByteArray("new engines"));
    EXPECT_EQ(read(QStringLiteral("Mine.cds")), QByteArray("the user's own file"));
    EXPECT_EQ(read(QStringLiteral("Flags/de/flag.png")), QByteArray("png"));
    EXPECT_EQ(read(QStringLiteral("Lookup/Countries.cds")), QByteArray("countries"));
    // The four are Engines.cds, Mine.cds, Flags and Lookup. Hidden entries are counted too, so a
    // hidden working folder would make it five.
    EXPECT_EQ(QDir(db).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 4)
        << "no staging folder is left behind";
}

TEST_F(DatabaseArchive, RefusedArchivesChangeNothing)
{
    // Content is stored uncompressed, which is why the text of the second entry can be found and
    // altered in the bytes below.
    QByteArray stored = makeZip({{QStringLiteral("Engines.cds"), "new engines"},
                                 {QStringLiteral("Second.cds"), "SECOND-ENTRY-CONTENT"}});
    QByteArray damaged = stored;
    const qsizetype at = damaged.indexOf("SECOND-ENTRY-CONTENT");
    ASSERT_GT(at, 0);
    // Turns the O of "SECOND" into x, so this entry fails its checksum while the first still reads
    // well. Engines.cds must nevertheless stay old, which means all entries are read before the
    // first is put in place.
    damaged[at + 3] = 'x';

    struct Case { const char *name; QByteArray bytes; const char *says; };
    // "a/../b.cds" would end up inside the folder, yet a path with a ".." part is refused wherever
    // it leads. The third field of the link entry marks it as a link. The cut archive loses its
    // end, where a ZIP file keeps its directory.
    const Case cases[] = {
        {"parent entry", makeZip({{QStringLiteral("Engines.cds"), "new"}, {QStringLiteral("../escaped.cds"), "x"}}),
         "outside"},
        {"parent inside a path", makeZip({{QStringLiteral("a/../../escaped.cds"), "x"}}), "outside"},
        {"harmless-looking parent", makeZip({{QStringLiteral("Engines.cds"), "new"}, {QStringLiteral("a/../b.cds"), "x"}}),
         "outside"},
        {"absolute entry", makeZip({{QStringLiteral("/tmp/escaped.cds"), "x"}}), "outside"},
        {"link entry", makeZip({{QStringLiteral("Engines.cds"), "new"}, {QStringLiteral("link"), "/etc", true}}), "link"},
        {"damaged entry", damaged, "Second.cds"},
        {"cut archive", stored.left(stored.size() / 2), "cannot be read"},
        {"not an archive", "just text", "cannot be read"},
    };
    for (const Case &c : cases) {
        const QString file = archive(c.bytes);
        // Taken after archive(), as writing the next update.zip would otherwise count as a change.
        const auto before = snapshot();
        // Caught by hand rather than with EXPECT_THROW, because the message has to name the right
        // reason.
        try {
            vx::InstallDatabaseArchive(file, db);
            ADD_FAILURE() << c.name << ": installed";
        } catch (const vx::Error &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.says))) << c.name << ": " << e.message().toStdString();
        }
        EXPECT_EQ(snapshot(), before) << c.name;
        EXPECT_FALSE(QFileInfo::exists(env->path(QStringLiteral("escaped.cds")))) << c.name;
    }
}

TEST_F(DatabaseArchive, ASwapThatFailsPartWayPutsTheOldDatabaseBack)
{
    // Provides a folder that exists before the update, so a replacement inside it can be told from
    // files in folders the update creates.
    env->writeFile(QStringLiteral("DB/Lookup/Countries.cds"), "old countries");
    const QString file = archive(makeZip({{QStringLiteral("Engines.cds"), "new engines"},
                                          {QStringLiteral("Flags/de/flag.png"), "png"},
                                          {QStringLiteral("Lookup/Countries.cds"), "new countries"},
                                          {QStringLiteral("Zeta.cds"), "new file"}}));
    const QStringList folders{QStringLiteral("Lookup")};
    // The snapshot holds files only, so folders are compared separately; otherwise an empty
    // "Flags" left behind would go unnoticed.
    const auto dbFolders = [this] {
        return QDir(db).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    // Failing at the first file, at a new file in new folders, at a
    // replacement in an existing folder, and at the last one.
    for (const char *failAt : {"Engines.cds", "Flags/de/flag.png", "Lookup/Countries.cds", "Zeta.cds"}) {
        const auto before = snapshot();
        // The hook runs before each file is moved into place and gets its path within the
        // database. Throwing at the chosen name imitates a full disk, so at "Zeta.cds" the three
        // earlier files have to be undone.
        vx::DatabaseSwapHooks::BeforeFile = [failAt](const QString &rel) {
            if (rel == QLatin1String(failAt))
                throw vx::Error(QStringLiteral("No space left on device"));
        };
        EXPECT_THROW(vx::InstallDatabaseArchive(file, db), vx::Error) << failAt;
        // The hook is static and outlives the test, so it is cleared before the next installation,
        // which would otherwise fail as well.
        vx::DatabaseSwapHooks::BeforeFile = nullptr;
        EXPECT_EQ(snapshot(), before) << failAt;
        EXPECT_EQ(dbFolders(), folders) << failAt << ": no folder made for the update, none of the swap's own";
    }
    // The same archive installs without the hook, so the failures above came from the hook and the
    // restored database can still be updated.
    vx::InstallDatabaseArchive(file, db);
    EXPECT_EQ(read(QStringLiteral("Lookup/Countries.cds")), QByteArray("new countries"));
    EXPECT_EQ(read(QStringLiteral("Zeta.cds")), QByteArray("new file"));
}

TEST_F(DatabaseArchive, LinksInTheDatabaseFolderAreNotWrittenThrough)
{
    const QString outside = env->path(QStringLiteral("outside"));
    QDir().mkpath(outside);
    // "Flags" in the database is now a link to a folder elsewhere, and unpacking "Flags/x.png" the
    // plain way would write there.
    ASSERT_TRUE(QFile::link(outside, db + QStringLiteral("/Flags")));
    const QString file = archive(makeZip({{QStringLiteral("Flags/x.png"), "x"}}));
    const auto before = snapshot();
    // The whole archive is refused; the link is neither followed nor replaced by a real folder.
    EXPECT_THROW(vx::InstallDatabaseArchive(file, db), vx::Error);
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/x.png")));
    EXPECT_EQ(snapshot(), before);
}

// ---------------------------------------------------------------- settings

TEST(UpdateSettings, ReadsItsValuesAndWritesOnlyItsOwn)
{
    vx::test::TestEnv env;
    RestoreDefaultGlobalSettings();
    // The file holds g_MaxThreads beside the updater's own values, to show that loading takes over
    // just some of what it finds.
    env.writeFile(QStringLiteral(".config/Orvanta/Vantrix 11.ini"),
                  "[General]\nDB=4.2.1\n[Settings]\ng_Language=3\ng_Theme=Dark Blue\ng_LastCheck=45000\n"
                  "g_UpdateInterval=7\ng_UpdateMode=1\ng_UpdateURL=https://u.example\ng_MaxThreads=9\n"
                  "g_UpdatePublicKey=abc\n");
    LoadUpdaterSettings();
    EXPECT_EQ(g_Language, 3);
    EXPECT_EQ(g_Theme, QStringLiteral("Dark Blue"));
    EXPECT_EQ(g_LastCheck, 45000);
    EXPECT_EQ(g_UpdateInterval, 7);
    EXPECT_EQ(g_UpdateMode, 1);
    EXPECT_EQ(g_UpdateURL, QStringLiteral("https://u.example"));
    EXPECT_EQ(g_UpdatePublicKey, QStringLiteral("abc"));
    // The file says 9, but the variable keeps its default of 3.
    EXPECT_EQ(g_MaxThreads, 3) << "not one of the update service's values";
    EXPECT_EQ(ReadDBVersion(), QStringLiteral("4.2.1"));

    // Of the four variables changed here, the first two are saved by the updater. The thread count
    // and the language are not its own and must not reach the file.
    g_LastCheck = 45100;
    g_UpdateInterval = 14;
    g_MaxThreads = 1;
    g_Language = 2;
    SaveUpdaterSettings();
    // Opened after saving, so it reads the stored values.
    auto s = vx::openSettings();
    EXPECT_EQ(s->value(QStringLiteral("Settings/g_LastCheck")).toInt(), 45100);
    EXPECT_EQ(s->value(QStringLiteral("Settings/g_UpdateInterval")).toInt(), 14);
    EXPECT_EQ(s->value(QStringLiteral("Settings/g_UpdateMode")).toInt(), 1);
    EXPECT_EQ(s->value(QStringLiteral("Settings/g_MaxThreads")).toInt(), 9);
    // The language is loaded but never written back: the file keeps 3 although the variable is now
    // 2.
    EXPECT_EQ(s->value(QStringLiteral("Settings/g_Language")).toInt(), 3);

    WriteDBVersion(QStringLiteral("4.3.0"));
    EXPECT_EQ(ReadDBVersion(), QStringLiteral("4.3.0"));
    s->remove(QStringLiteral("DB"));
    // Writes the removal out, so that ReadDBVersion finds it when it reads the settings for
    // itself.
    s->sync();
    EXPECT_EQ(ReadDBVersion(), QStringLiteral("4.0.0")) << "missing value";
    RestoreDefaultGlobalSettings();
}

TEST(UpdateSettings, DatabaseFolderSettingIsHonoured)
{
    vx::test::TestEnv env;
    ReinitializeGlobals();
    // The folder used without a setting, kept for comparison with the fallback below.
    const QString own = TDM::ResolveDatabaseFolder();
    EXPECT_TRUE(own.endsWith(QStringLiteral("/Orvanta/Vantrix 11/DB/"))) << own.toStdString();
    const QString other = env.path(QStringLiteral("shared db"));
    QDir().mkpath(other);
    vx::openSettings()->setValue(QStringLiteral("DatabaseFolder"), other);
    // The setting has no slash at its end and the result does, so callers can append file names
    // directly.
    EXPECT_EQ(TDM::ResolveDatabaseFolder(), other + QLatin1Char('/'));
    // The setting stays stored but names no existing folder, so the default is used instead of
    // creating it.
    vx::openSettings()->setValue(QStringLiteral("DatabaseFolder"), env.path(QStringLiteral("missing")));
    EXPECT_EQ(TDM::ResolveDatabaseFolder(), own) << "a folder that does not exist is not used";
    ReinitializeGlobals();
}

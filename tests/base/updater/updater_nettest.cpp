// The update check, downloads and installation against a loopback HTTPS
// update server whose files are signed with a key made for the test.
#include "updater/kdUpdateEngine.h"

#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "fixtures/FixtureTools.h"
#include "fixtures/UpdateTestServer.h"
#include "platform/DateTime.h"
#include "platform/Settings.h"
#include "platform/TempFiles.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using vx::test::HttpReply;
using vx::test::makeZip;
using vx::test::UpdateTestServer;
using Sig = vx::test::UpdateTestServer::Signature;

namespace {

// Records what the engine tells its window, so a test can read the outcome once a call returns.
// Tests assign a fresh FakeWindow to the same variable to clear it; the engine was constructed
// with that object and goes on reporting to it.
struct FakeWindow : IUpdateWindow
{
    // Both hold just the last text set, while the three lists below keep growing until the window
    // is replaced or cleared.
    QString status, caption;
    QStringList warnings, errors, notices;
    // Counters rather than flags, so that a second Terminate in one run would show as 2 and fail
    // the comparison with 1.
    int terminated = 0, whatsNew = 0;
    bool busy = false;
    std::function<void()> onProgress;

    void SetStatusText(const QString &t) override { status = t; }
    void SetListCaption(const QString &t) override { caption = t; }
    void SetBusy(bool b) override { busy = b; }
    void SetProgress(qint64, qint64) override
    {
        // Calling an empty std::function throws std::bad_function_call, so the hook runs only when
        // one is set.
        if (onProgress)
            onProgress();
    }
    void RowsChanged() override {}
    void ShowWhatsNew() override { ++whatsNew; }
    void Warning(const QString &t) override { warnings << t; }
    void ReportError(const QString &t) override { errors << t; }
    void Announce(const QString &m) override { notices << m; }
    void Terminate() override { ++terminated; }
};

// The entries go into the root element as they are, so callers write finished XML and have to
// escape special characters themselves.
QByteArray info(const QByteArray &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<updates>\n" + entries + "</updates>\n";
}

// The attribute that binds an entry to the file with these bytes.
QByteArray sha256Of(const QByteArray &data)
{
    // The leading space lets callers append the result straight after the closing quote of another
    // attribute. The digest is written as 64 lower-case hexadecimal digits.
    return " sha256=\"" + QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "\"";
}

// Kept in step with the QDateTime that the setup address test expects: 6 November 2022, 08:49:37
// UTC.
const QByteArray kLastModified = "Sun, 06 Nov 2022 08:49:37 GMT";

// Gives each test its own sandbox, server, recording window and engine. A test publishes setup
// files with file(), then hands check() the entries; the engine's rows and the window's texts are
// complete when check() returns, because the tests read them on the next line.
class UpdateCheck : public testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because the paths and files below are made through its environment; env is a
        // borrowed pointer that dies with the sandbox.
        sandbox = std::make_unique<vx::test::UpdaterSandbox>();
        env = &sandbox->env();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(srv.start()) << srv.http().errorString().toStdString();
        srv.configure();
        programs = env->path(QStringLiteral("bin"));
        env->writeFile(QStringLiteral("bin/vantrix11"), "program");
        // Only the path is formed here; SetUp puts no file in it, and tests that need an existing
        // database write their own.
        db = env->path(QStringLiteral("db"));
        engine = std::make_unique<TUpdateEngine>(window);
        engine->ProgramFolder = programs;
        // The baseline for the numbers in the tests: 11.5.0 is newer, 11.4.9 is not, and 12.0.0
        // belongs to another major version.
        engine->InstalledVersion = QStringLiteral("11.4.9");
        engine->DatabaseFolder = db;
        // Notes the path and reports success instead of starting anything, so "opened" lists
        // exactly what an installation would have launched.
        engine->OpenFile = [this](const QString &f) {
            opened << f;
            return true;
        };
    }
    void TearDown() override
    {
        // The engine goes before the sandbox that holds its program and database folders. If SetUp
        // stopped early, the pointers may still be null and reset() then does nothing.
        engine.reset();
        sandbox.reset();
    }

    // A file on the server with its signature, Last-Modified and length.
    void file(const QString &path, const QByteArray &data, Sig sig = Sig::Valid)
    {
        // Validity of the signature is chosen by the caller; the fixed date lets a test compare
        // the LastModified value of a row exactly.
        srv.publish(path, data, sig, {{"Last-Modified", kLastModified}});
    }
    // Here sig applies to the signature of the information file itself, not to those of the setup
    // files it names, which come from file().
    void check(const QByteArray &entries, Sig sig = Sig::Valid)
    {
        srv.publish(QString::fromLatin1(kUpdateInfoPath), info(entries), sig);
        engine->CheckForUpdates();
    }
    // A caption is the entry's text and its number, as in "Vantrix 11.5.0", so comparing the list
    // checks names, versions and order at once.
    QStringList captions() const
    {
        QStringList c;
        for (const TUpdateRow &r : engine->Rows())
            c << r.Caption();
        return c;
    }
    QByteArray dbFile(const QString &name) const { return vx::test::readTestFile(db + QLatin1Char('/') + name); }

    std::unique_ptr<vx::test::UpdaterSandbox> sandbox;
    vx::test::TestEnv *env = nullptr;
    UpdateTestServer srv;
    FakeWindow window;
    // Declared after window, so it is destroyed before the window it reports to, even without the
    // reset in TearDown.
    std::unique_ptr<TUpdateEngine> engine;
    QString programs, db;
    QStringList opened;
};

} // namespace

// The same engine runs through all cases, so a check also has to drop the rows and the
// availability flag left by the case before.
TEST_F(UpdateCheck, EntriesAreClassifiedAndListedInDocumentOrder)
{
    // An entry without a setupfile points at this default name, and "db.zip" is resolved against
    // /download/. Both files must exist, because an entry whose file cannot be probed is left out
    // and would look like a wrong classification.
    file(QStringLiteral("/download/vantrix11.exe"), "setup");
    file(QStringLiteral("/download/db.zip"), "zip");
    struct Case { const char *name; QByteArray entries; QStringList listed; };
    // In the first case "standard" matches despite its lower case, and an entry with both a PRO
    // edition and a STANDARD database counts as a database. The limit starts at the installed
    // version and moves up with each listed row: 11.5.0 then 11.6.0 gives two rows, while after
    // 11.6.0 the entry 11.5.0 is dropped.
    const Case cases[] = {
        {"program and database by their attributes",
         "<u edition=\"standard\" number=\"11.5.0\">Vantrix</u>\n"
         "<u edition=\"PRO\" database=\"STANDARD\" number=\"4.1.0\" setupfile=\"db.zip\">Database</u>\n"
         "<u edition=\"PRO\" number=\"11.9.0\">Pro only</u>\n"
         "<u database=\"other\" number=\"4.9.0\">Other database</u>\n",
         {QStringLiteral("Vantrix 11.5.0"), QStringLiteral("Database 4.1.0")}},
        {"an entry older than the installed one is skipped",
         "<u edition=\"STANDARD\" number=\"11.2.0\">A</u><u edition=\"STANDARD\" number=\"11.5.0\">B</u>",
         {QStringLiteral("B 11.5.0")}},
        {"each must beat the one listed before it",
         "<u edition=\"STANDARD\" number=\"11.5.0\">A</u><u edition=\"STANDARD\" number=\"11.6.0\">B</u>",
         {QStringLiteral("A 11.5.0"), QStringLiteral("B 11.6.0")}},
        {"a lower one after a higher one is not",
         "<u edition=\"STANDARD\" number=\"11.6.0\">B</u><u edition=\"STANDARD\" number=\"11.5.0\">A</u>",
         {QStringLiteral("B 11.6.0")}},
        {"other major version, short number, installed number",
         "<u edition=\"STANDARD\" number=\"12.0.0\">Next</u><u edition=\"STANDARD\" number=\"11.5\">Short</u>"
         "<u edition=\"STANDARD\" number=\"11.4.9\">Same</u>",
         {}},
        {"no database version stored: 4.0.0 is installed",
         "<u database=\"standard\" number=\"4.0.0\" setupfile=\"db.zip\">Same</u>"
         "<u database=\"standard\" number=\"4.0.1\" setupfile=\"db.zip\">Next</u>",
         {QStringLiteral("Next 4.0.1")}},
    };
    for (const Case &c : cases) {
        check(c.entries);
        EXPECT_EQ(captions(), c.listed) << c.name;
        EXPECT_EQ(engine->FUpdatesAvailable, !c.listed.isEmpty()) << c.name;
        // A new row starts ticked and without a local file; downloading fills in the file later.
        for (const TUpdateRow &r : engine->Rows())
            EXPECT_TRUE(r.Checked && r.LocalFile.isEmpty()) << c.name;
    }
}

// Follows single attributes from the information file and the server's headers into the finished
// rows.
TEST_F(UpdateCheck, SetupAddressesImportanceDateAndSize)
{
    // The text is 13 bytes long, which is the Size expected below; the size comes from the
    // server's answer, as the entry states none.
    file(QStringLiteral("/download/vantrix11.exe"), "default setup");
    file(QStringLiteral("/download/files/db.zip"), "relative");
    file(QStringLiteral("/elsewhere/x.exe"), "rooted");
    // Numbers rise within each kind so that all four entries are listed. Programs and databases
    // are measured separately, or 4.1.0 could not follow 11.6.0.
    check("<u edition=\"STANDARD\" number=\"11.5.0\" importance=\"x\">Default</u>"
          "<u edition=\"STANDARD\" number=\"11.6.0\" importance=\"7\" setupfile=\"/elsewhere/x.exe\">Rooted</u>"
          "<u database=\"STANDARD\" number=\"4.1.0\" importance=\"3\" setupfile=\"files/db.zip\">Relative</u>"
          "<u database=\"STANDARD\" number=\"4.2.0\" importance=\"0\" setupfile=\"files/db.zip\">Optional</u>");
    const auto &rows = engine->Rows();
    ASSERT_EQ(rows.size(), 4u) << window.status.toStdString();
    // No setupfile gives the default name under /download/, a leading slash starts at the server
    // root, and a relative path is appended to /download/.
    EXPECT_EQ(rows[0].URL, srv.url(QStringLiteral("/download/vantrix11.exe")));
    EXPECT_EQ(rows[1].URL, srv.url(QStringLiteral("/elsewhere/x.exe")));
    EXPECT_EQ(rows[2].URL, srv.url(QStringLiteral("/download/files/db.zip")));
    // Text that is no number falls back to 1, shown as "Recommended", whereas a number outside the
    // known levels, such as 7, becomes "Unknown" instead of being replaced by a default.
    EXPECT_EQ(engine->ImportanceText(rows[0].Importance), QStringLiteral("Recommended")) << "\"x\"";
    EXPECT_EQ(engine->ImportanceText(rows[1].Importance), QStringLiteral("Unknown")) << "\"7\"";
    EXPECT_EQ(engine->ImportanceText(rows[2].Importance), QStringLiteral("Critical"));
    EXPECT_EQ(engine->ImportanceText(rows[3].Importance), QStringLiteral("Optional"));
    EXPECT_EQ(rows[0].Size, 13);
    EXPECT_EQ(rows[0].LastModified, QDateTime(QDate(2022, 11, 6), QTime(8, 49, 37), QTimeZone::utc()));
    EXPECT_EQ(rows[0].Kind, TUpdateRow::ukProgram);
    EXPECT_EQ(rows[2].Kind, TUpdateRow::ukDatabase);
    // Each holds the version of the last row listed for its kind, here the second program and the
    // second database.
    EXPECT_EQ(engine->FExeVersion, QStringLiteral("11.6.0"));
    EXPECT_EQ(engine->FDBVersion, QStringLiteral("4.2.0"));
    EXPECT_EQ(window.status, QStringLiteral("Status: Updates available for download."));
    // Only that it was shown matters here; the exact number of calls is left open.
    EXPECT_GT(window.whatsNew, 0);
    EXPECT_FALSE(window.busy);
}

// Before a row is listed the engine asks the server for its setup file, and the answer decides
// whether the row appears, what size it shows and whether the user is warned.
TEST_F(UpdateCheck, ProbesDecideWhatIsListed)
{
    srv.http().route(QStringLiteral("/f/ok.exe"), HttpReply::text("12345"));
    srv.http().route(QStringLiteral("/f/moved.exe"), HttpReply::redirect(302, "/f/ok.exe"));
    HttpReply chunked = HttpReply::text("no length");
    // A chunked answer carries no Content-Length, so the row is listed with size -1, meaning
    // unknown, rather than being refused.
    chunked.chunked = true;
    chunked.chunkCount = 3;
    srv.http().route(QStringLiteral("/f/nolength.exe"), chunked);
    srv.http().route(QStringLiteral("/f/gone.exe"), HttpReply::text("missing", 404));
    srv.http().route(QStringLiteral("/f/broken.exe"), HttpReply::text("oops", 500));
    HttpReply drop;
    drop.drop = true;
    srv.http().route(QStringLiteral("/f/drop.exe"), drop);
    // The server itself is reached over HTTPS, but the redirect leads to plain http. The engine
    // must refuse on the scheme alone; the target lies in a range reserved for documentation,
    // where no host should answer.
    srv.http().route(QStringLiteral("/f/plain.exe"), HttpReply::redirect(302, "http://192.0.2.1/f/ok.exe"));

    // errorCode separates two kinds of failure: an HTTP status such as 404 or 500 leaves
    // FErrorCode at 0, while a dropped connection or a refused redirect sets it.
    struct Case { const char *file; bool listed; qint64 size; const char *warning; bool errorCode; };
    const Case cases[] = {
        {"ok.exe", true, 5, nullptr, false},
        {"moved.exe", true, 5, nullptr, false},
        {"nolength.exe", true, -1, nullptr, false},
        {"gone.exe", false, 0, "404 Not Found", false},
        {"broken.exe", false, 0, "500", false},
        {"drop.exe", false, 0, "(Code ", true},
        {"plain.exe", false, 0, "not a secure update address", true},
    };
    for (const Case &c : cases) {
        // Warnings pile up in the window and FErrorCode keeps its value between cases, so both are
        // cleared by hand before the next check.
        window.warnings.clear();
        engine->FErrorCode = 0;
        check("<u edition=\"STANDARD\" number=\"11.5.0\" setupfile=\"/f/" + QByteArray(c.file) + "\">P</u>");
        // Fatal on purpose: the lines below index the first row, which must not happen on an empty
        // list.
        ASSERT_EQ(engine->Rows().size(), c.listed ? 1u : 0u) << c.file;
        if (c.listed) {
            EXPECT_EQ(engine->Rows()[0].Size, c.size) << c.file;
            EXPECT_TRUE(window.warnings.isEmpty()) << c.file;
        } else {
            // Exactly one warning is expected; the fatal check also protects the access to the
            // first one.
            ASSERT_EQ(window.warnings.size(), 1) << c.file << " is reported in an interactive run";
            EXPECT_TRUE(window.warnings[0].contains(QLatin1String(c.warning))) << window.warnings[0].toStdString();
            EXPECT_EQ(engine->FErrorCode != 0, c.errorCode) << c.file;
        }
    }

    // A newer entry that could not be listed does not hide an older one.
    check("<u edition=\"STANDARD\" number=\"11.6.0\" setupfile=\"/f/gone.exe\">New</u>"
          "<u edition=\"STANDARD\" number=\"11.5.0\" setupfile=\"/f/ok.exe\">Older</u>");
    // 11.6.0 fails its probe and so does not raise the limit, which stays at the installed 11.4.9.
    // 11.5.0 still beats that and is listed.
    EXPECT_EQ(captions(), QStringList{QStringLiteral("Older 11.5.0")});
    EXPECT_EQ(engine->FExeVersion, QStringLiteral("11.5.0"));
}

// A check counts once a signed list has been read, whether or not it offers anything. The test
// watches the variable and the stored setting together.
TEST_F(UpdateCheck, TheDayOfTheCheckIsRecordedWhenTheFileWasObtained)
{
    // With the clock fixed, the day cannot change between computing "today" and the check that
    // records it.
    vx::setFixedNow(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    const int today = int(vx::Today());
    // Opens the settings anew for each reading, so it shows what was really stored and not just
    // the value of the global variable.
    auto storedLastCheck = [] { return vx::openSettings()->value(QStringLiteral("Settings/g_LastCheck")).toInt(); };

    // 11.0.0 is older than the installed 11.4.9, so the list is read successfully but yields no
    // rows.
    check("<u edition=\"STANDARD\" number=\"11.0.0\">Old</u>");
    EXPECT_TRUE(engine->Rows().empty());
    EXPECT_EQ(g_LastCheck, today);
    EXPECT_EQ(storedLastCheck(), today) << "nothing newer still counts as a check";
    EXPECT_EQ(window.status, QStringLiteral("Status: Vantrix 11 is up to date."));
    EXPECT_EQ(window.caption, QStringLiteral("No updates available"));

    // Failures leave the day of the last check alone.
    struct Case { const char *name; Sig sig; bool unreachable; const char *says; };
    // The first case has no signature to fetch and says so. The next three all have one that does
    // not verify and share a single message, and the last has a valid signature for a list that
    // answers 404.
    const Case cases[] = {
        {"unsigned", Sig::None, false, "signature of \"vantrix11.info\" could not be fetched"},
        {"garbage signature", Sig::Garbage, false, "does not carry a valid signature"},
        {"signed by another key", Sig::OtherKey, false, "does not carry a valid signature"},
        {"tampered", Sig::Tampered, false, "does not carry a valid signature"},
        {"missing", Sig::Valid, true, "Not Found"},
    };
    for (const Case &c : cases) {
        // Both the variable and the stored value get the marker 100, so overwriting either one is
        // noticed.
        g_LastCheck = 100;
        vx::openSettings()->setValue(QStringLiteral("Settings/g_LastCheck"), 100);
        // Publishing again in each round replaces the list and its signature, which also removes
        // what the previous round left on the server.
        srv.publish(QString::fromLatin1(kUpdateInfoPath), info("<u edition=\"STANDARD\" number=\"11.0.0\">Old</u>"), c.sig);
        if (c.unreachable)
            srv.http().route(QString::fromLatin1(kUpdateInfoPath), HttpReply::text("no", 404));
        engine->CheckForUpdates();
        EXPECT_TRUE(window.status.startsWith(QLatin1String("Status: Could not access information file. Error: ")))
            << c.name << ": " << window.status.toStdString();
        EXPECT_TRUE(window.status.contains(QLatin1String(c.says))) << c.name << ": " << window.status.toStdString();
        EXPECT_EQ(g_LastCheck, 100) << c.name;
        EXPECT_EQ(storedLastCheck(), 100) << c.name;
    }

    // A file that is signed but holds no list is a failure, not "up to date".
    srv.publish(QString::fromLatin1(kUpdateInfoPath), "\xEF\xBB\xBFnot xml at all");
    // The signature is good here, so the refusal comes from the content. The marker 100 from the
    // last round of the loop is still in place and has to survive.
    engine->CheckForUpdates();
    EXPECT_EQ(window.status, QStringLiteral("Status: The information file holds no update list."));
    EXPECT_EQ(g_LastCheck, 100);
    // A byte-order mark before a list is no failure.
    srv.publish(QString::fromLatin1(kUpdateInfoPath), "\xEF\xBB\xBF" + info("<u edition=\"STANDARD\" number=\"11.0.0\">Old</u>"));
    engine->CheckForUpdates();
    // The change from 100 to today proves that this check was counted, although it found nothing
    // newer.
    EXPECT_EQ(g_LastCheck, today);
    // The fixed clock outlives the fixture. The checks above use EXPECT, which does not leave the
    // function, so a failed one still lets this line run and later tests see the real day.
    vx::resetClock();
}

// All these conditions are tested before the first request goes out, so the server's log must stay
// empty and the window must not remain busy.
TEST_F(UpdateCheck, NobodyIsContactedWithoutAddressKeyOrProgram)
{
    struct Case { const char *name; std::function<void()> setUp; const char *says; };
    // A key of blanks counts as not set, while "abc" is set but unreadable, and the two give
    // different messages. The http address is refused because it is not a loopback address.
    const Case cases[] = {
        {"no update server", [] { g_UpdateURL.clear(); }, "Updates are not configured"},
        {"no public key", [] { g_UpdatePublicKey = QStringLiteral("  "); }, "public key is not set"},
        {"broken public key", [] { g_UpdatePublicKey = QStringLiteral("abc"); }, "public key in the settings is not valid"},
        {"plain http elsewhere", [] { g_UpdateURL = QStringLiteral("http://192.0.2.1"); }, "https://"},
        {"main program missing", [this] { QFile::remove(programs + QStringLiteral("/vantrix11")); }, "No such file"},
    };
    for (const Case &c : cases) {
        // Address, key and program file are restored first and setUp breaks one of them
        // afterwards. Without this, the damage of an earlier case would still be there and hide
        // the one being tested.
        srv.configure();
        env->writeFile(QStringLiteral("bin/vantrix11"), "program");
        srv.http().clearLog();
        c.setUp();
        engine->CheckForUpdates();
        EXPECT_TRUE(window.status.contains(QLatin1String(c.says))) << c.name << ": " << window.status.toStdString();
        EXPECT_EQ(srv.http().requestCount(), 0) << c.name;
        EXPECT_FALSE(window.busy) << c.name;
    }
}

// A background run either leaves a notice and stays alive until it is clicked, or ends the
// program; it must never do both.
TEST_F(UpdateCheck, BackgroundOutcomes)
{
    // The entries below carry no digest. That is enough for downloading, which is as far as this
    // test goes; installing would be refused.
    file(QStringLiteral("/download/db.zip"), makeZip({{QStringLiteral("Engines.cds"), "new"}}));
    const QByteArray newer = "<u database=\"STANDARD\" number=\"4.1.0\" setupfile=\"db.zip\">Database</u>";
    const QByteArray older = "<u edition=\"STANDARD\" number=\"11.0.0\">Old</u>";
    struct Case { const char *name; QByteArray entries; int mode; bool infoMissing; bool downloaded; const char *notice; };
    // With something newer, mode 0 fetches it and offers to install, mode 1 offers to download,
    // and mode 2 ends silently. Without anything newer, or after a failed check, the program ends
    // even in mode 0.
    const Case cases[] = {
        {"nothing newer", older, 0, false, false, nullptr},
        {"mode 0 downloads, then offers to install", newer, 0, false, true,
         "New updates available. Click here to install them."},
        {"mode 1 only announces", newer, 1, false, false, "New updates available. Click here to download them."},
        {"mode 2 ends", newer, 2, false, false, nullptr},
        {"failed check ends", newer, 0, true, false, nullptr},
    };
    for (const Case &c : cases) {
        window = FakeWindow();
        engine->BackgroundMode = true;
        g_UpdateMode = c.mode;
        srv.publish(QString::fromLatin1(kUpdateInfoPath), info(c.entries));
        // Set after publish, so that the 404 replaces the list just published.
        if (c.infoMissing)
            srv.http().route(QString::fromLatin1(kUpdateInfoPath), HttpReply::text("no", 404));
        srv.http().clearLog();
        engine->CheckForUpdates();
        // The probe during the check already asks for the archive, so a request for it proves
        // nothing. The signature is requested only by a download, which makes it the telling one.
        EXPECT_EQ(srv.http().requestCount(QStringLiteral("/download/db.zip.sig")) > 0, c.downloaded) << c.name;
        if (c.notice) {
            EXPECT_EQ(window.notices, QStringList{QString::fromLatin1(c.notice)}) << c.name;
            EXPECT_EQ(window.terminated, 0) << c.name << ": waits for the notice";
        } else {
            EXPECT_TRUE(window.notices.isEmpty()) << c.name;
            EXPECT_EQ(window.terminated, 1) << c.name;
        }
        EXPECT_TRUE(window.warnings.isEmpty()) << c.name << ": a background run shows no boxes";
    }
}

// Three rows are downloaded in order and the middle one fails: the first keeps its file, the
// second leaves nothing behind, and the third is not requested.
TEST_F(UpdateCheck, DownloadFailuresKeepNothingAndStopTheLoop)
{
    const QByteArray zip = makeZip({{QStringLiteral("Engines.cds"), "new"}});
    file(QStringLiteral("/d/signed.zip"), zip);
    srv.http().route(QStringLiteral("/d/moved.zip"), HttpReply::redirect(302, "/d/signed.zip"));
    // The redirect covers just the archive, so moved.zip has a signature under its own name. It is
    // made over the same bytes that signed.zip serves.
    srv.http().route(QStringLiteral("/d/moved.zip.sig"), HttpReply::text(srv.sign(zip).toBase64()));
    file(QStringLiteral("/d/third.zip"), zip);
    struct Case { const char *file; Sig sig; int status; const char *says; };
    // Status 200 means the file is published with the given signature; otherwise the server
    // answers with the bare status and sig plays no part. 304 is included because it is neither an
    // error status nor a redirect to follow, yet brings no file.
    const Case cases[] = {
        {"unsigned.zip", Sig::None, 200, "signature of \"unsigned.zip\" could not be fetched: Not Found"},
        {"tampered.zip", Sig::Tampered, 200, "\"tampered.zip\" does not carry a valid signature"},
        {"garbage.zip", Sig::Garbage, 200, "does not carry a valid signature"},
        {"otherkey.zip", Sig::OtherKey, 200, "does not carry a valid signature"},
        {"missing.zip", Sig::Valid, 404, "Not Found"},
        {"moved-away.zip", Sig::Valid, 304, "Not Modified"},
    };
    for (const Case &c : cases) {
        const QString path = QStringLiteral("/d/") + QString::fromLatin1(c.file);
        if (c.status == 200)
            file(path, zip, c.sig);
        else
            srv.http().route(path, HttpReply::text("no", c.status));
    }
    for (const Case &c : cases) {
        window = FakeWindow();
        // All three addresses answer properly during the check, so all rows are listed. The second
        // is pointed at the failing file only afterwards, otherwise the probe could drop it before
        // any download began.
        check("<u database=\"STANDARD\" number=\"4.1.0\" setupfile=\"/d/moved.zip\">First</u>"
              "<u database=\"STANDARD\" number=\"4.2.0\" setupfile=\"/d/signed.zip\">Second</u>"
              "<u database=\"STANDARD\" number=\"4.3.0\" setupfile=\"/d/third.zip\">Third</u>");
        ASSERT_EQ(engine->Rows().size(), 3u) << c.file << window.status.toStdString();
        // The second row's file now answers as the case says.
        engine->Rows()[1].URL = srv.url(QStringLiteral("/d/") + QString::fromLatin1(c.file));
        // Forgets the requests made by the probes, so the count for third.zip below covers the
        // download alone.
        srv.http().clearLog();
        engine->DownloadUpdates();
        EXPECT_FALSE(engine->Rows()[0].LocalFile.isEmpty()) << c.file << ": 302 then 200 is fetched";
        EXPECT_TRUE(engine->Rows()[1].LocalFile.isEmpty()) << c.file;
        // A file that fails its check must not remain in the temporary folder under its final
        // name.
        EXPECT_FALSE(QFileInfo::exists(vx::privateTempFolder() + QString::fromLatin1(c.file))) << c.file;
        EXPECT_EQ(srv.http().requestCount(QStringLiteral("/d/third.zip")), 0) << c.file << ": rows after it wait";
        EXPECT_TRUE(window.status.startsWith(QLatin1String("Status: Could not download setup file.\nError: ")))
            << c.file << ": " << window.status.toStdString();
        EXPECT_TRUE(window.status.contains(QLatin1String(c.says))) << c.file << ": " << window.status.toStdString();
        // A failed download in an interactive run leaves the program open, so the user can read
        // the status.
        EXPECT_EQ(window.terminated, 0) << c.file;
    }
}

// One engine goes through a good archive, one with an entry pointing outside the folder and one
// with damaged content. The database and its recorded version may change only with the first.
TEST_F(UpdateCheck, InstallUnpacksSignedArchivesAndRecordsTheirVersion)
{
    vx::openSettings()->setValue(QStringLiteral("DB"), QStringLiteral("4.0.0"));
    env->writeFile(QStringLiteral("db/Engines.cds"), "old");
    env->writeFile(QStringLiteral("db/Mine.cds"), "mine");
    const QByteArray update = makeZip({{QStringLiteral("Engines.cds"), "new"}, {QStringLiteral("Flags/de/flag.png"), "png"}});
    // Engines.cds stands before the escaping entry, so an installer that unpacked as it went would
    // already have replaced it.
    const QByteArray evil = makeZip({{QStringLiteral("Engines.cds"), "evil"}, {QStringLiteral("../../escaped"), "x"}});
    // The upper-case name also checks that an archive is unpacked however its extension is
    // written.
    file(QStringLiteral("/download/DB-UPDATE.ZIP"), update);
    file(QStringLiteral("/download/evil.zip"), evil);
    // The digests are needed because an entry without one is never installed. Rising numbers let
    // both entries be listed.
    check("<u database=\"STANDARD\" number=\"4.1.0\" setupfile=\"DB-UPDATE.ZIP\"" + sha256Of(update) + ">Database</u>"
          "<u database=\"STANDARD\" number=\"4.2.0\" setupfile=\"evil.zip\"" + sha256Of(evil) + ">Evil</u>");
    ASSERT_EQ(engine->Rows().size(), 2u);
    // Unticked before the download, so the row is neither fetched now nor installed in the first
    // run.
    engine->Rows()[1].Checked = false;
    engine->DownloadUpdates();
    EXPECT_EQ(window.status, QStringLiteral("Status: Updates downloaded and ready for installation."));
    EXPECT_TRUE(engine->Rows()[1].LocalFile.isEmpty()) << "unticked rows are not fetched";
    engine->InstallUpdates();
    EXPECT_TRUE(window.errors.isEmpty()) << window.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window.terminated, 1) << "installing ends the program";
    EXPECT_EQ(dbFile(QStringLiteral("Engines.cds")), QByteArray("new"));
    EXPECT_EQ(dbFile(QStringLiteral("Flags/de/flag.png")), QByteArray("png"));
    // Files that the archive does not contain stay as they were.
    EXPECT_EQ(dbFile(QStringLiteral("Mine.cds")), QByteArray("mine"));
    EXPECT_EQ(ReadDBVersion(), QStringLiteral("4.1.0")) << "the version installed, not the newest listed";

    // An archive with an entry leaving the folder changes nothing.
    window = FakeWindow();
    // The first row still has its downloaded file, but being unticked it is not installed again.
    // The second passes signature and digest, so what follows is down to its entries.
    engine->Rows()[0].Checked = false;
    engine->Rows()[1].Checked = true;
    engine->DownloadUpdates();
    ASSERT_FALSE(engine->Rows()[1].LocalFile.isEmpty()) << window.status.toStdString();
    engine->InstallUpdates();
    ASSERT_EQ(window.errors.size(), 1);
    EXPECT_TRUE(window.errors[0].startsWith(QLatin1String("The updates could not be installed.\n")));
    // Still the content of the first update and not "evil", so the archive was refused before any
    // of its files were put in place.
    EXPECT_EQ(dbFile(QStringLiteral("Engines.cds")), QByteArray("new"));
    EXPECT_EQ(ReadDBVersion(), QStringLiteral("4.1.0"));
    // The window was replaced before this run, so the 1 belongs to it: a failed installation ends
    // the program too.
    EXPECT_EQ(window.terminated, 1);

    // A corrupt archive changes nothing either.
    QByteArray corrupt = makeZip({{QStringLiteral("Engines.cds"), "CORRUPT-ME-PLEASE"}});
    // Finding the text relies on makeZip storing content uncompressed. The first R of "CORRUPT"
    // becomes '#', so the entry no longer matches the checksum kept in the archive.
    corrupt[corrupt.indexOf("CORRUPT-ME") + 2] = '#';
    file(QStringLiteral("/download/corrupt.zip"), corrupt);
    window = FakeWindow();
    // Signature and digest are both made from the bytes after the damage, so they pass and only
    // unpacking can detect the fault.
    check("<u database=\"STANDARD\" number=\"4.3.0\" setupfile=\"corrupt.zip\"" + sha256Of(corrupt) + ">Corrupt</u>");
    ASSERT_EQ(engine->Rows().size(), 1u);
    engine->DownloadUpdates();
    engine->InstallUpdates();
    EXPECT_EQ(window.errors.size(), 1);
    EXPECT_EQ(dbFile(QStringLiteral("Engines.cds")), QByteArray("new"));
    EXPECT_EQ(ReadDBVersion(), QStringLiteral("4.1.0"));
}

// The signature is checked again at installation, against the file as it then is, so passing at
// download time is not enough.
TEST_F(UpdateCheck, SetupsAreOpenedOnlyWhileTheirSignatureHolds)
{
    file(QStringLiteral("/download/vantrix11.exe"), "setup program");
    check("<u edition=\"STANDARD\" number=\"11.5.0\"" + sha256Of("setup program") + ">Vantrix</u>");
    engine->DownloadUpdates();
    const QString local = engine->Rows()[0].LocalFile;
    // The local name is the last part of the address placed in the private temporary folder.
    // Stopping here keeps the block below from appending to some other path.
    ASSERT_EQ(local, vx::privateTempFolder() + QStringLiteral("vantrix11.exe")) << window.status.toStdString();

    // Changed after the download: never opened.
    {
        // The inner scope closes the file, so the extra byte is on disk before InstallUpdates
        // reads it.
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("!");
    }
    engine->InstallUpdates();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(window.errors.size(), 1);
    EXPECT_TRUE(window.errors[0].contains(QLatin1String("does not carry a valid signature")));

    window = FakeWindow();
    // Emptied so that the path expected below can only come from the new download, which replaces
    // the altered file.
    engine->Rows()[0].LocalFile.clear();
    engine->DownloadUpdates();
    engine->InstallUpdates();
    EXPECT_EQ(opened, QStringList{local});
    EXPECT_TRUE(window.errors.isEmpty());
    // No version was stored in this test, so 4.0.0 is the value ReadDBVersion gives by default.
    EXPECT_EQ(ReadDBVersion(), QStringLiteral("4.0.0")) << "a program setup does not touch the database version";

    // Nothing ticked with a file: the program just ends.
    window = FakeWindow();
    opened.clear();
    // The row still has its file; removing the tick alone must be enough to keep it from being
    // opened.
    engine->Rows()[0].Checked = false;
    engine->InstallUpdates();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(window.terminated, 1);
}

// A valid signature proves who published a file but not which file it is. The digest in the signed
// list closes that gap, and the test tries a swapped address, entries without a digest and a
// swapped download.
TEST_F(UpdateCheck, OnlyTheFileTheInformationFileListsIsInstalled)
{
    vx::openSettings()->setValue(QStringLiteral("DB"), QStringLiteral("4.0.0"));
    env->writeFile(QStringLiteral("db/Engines.cds"), "old");
    // Every file here carries a valid signature of the publisher.
    const QByteArray older = makeZip({{QStringLiteral("Engines.cds"), "4.0.5 with a known fault"}});
    const QByteArray current = makeZip({{QStringLiteral("Engines.cds"), "4.2.0"}});
    file(QStringLiteral("/download/db-older.zip"), older);
    file(QStringLiteral("/download/db-current.zip"), current);
    file(QStringLiteral("/download/unbound.zip"), current);
    file(QStringLiteral("/download/vantrix11.exe"), "setup program");

    // An entry that names the older file for the newer version: not fetched.
    check("<u database=\"STANDARD\" number=\"4.2.0\" setupfile=\"db-older.zip\"" + sha256Of(current) + ">Swapped</u>");
    ASSERT_EQ(engine->Rows().size(), 1u) << window.status.toStdString();
    engine->DownloadUpdates();
    EXPECT_TRUE(engine->Rows()[0].LocalFile.isEmpty());
    EXPECT_TRUE(window.status.contains(QLatin1String("\"db-older.zip\" is not the file the information file lists")))
        << window.status.toStdString();
    EXPECT_FALSE(QFileInfo::exists(vx::privateTempFolder() + QStringLiteral("db-older.zip")));

    // An entry without a digest (an older information file) is listed and
    // fetched, but nothing proves which file it is: never installed.
    window = FakeWindow();
    // Neither entry has a digest; the first is a database and the second a program, which uses the
    // default setup name.
    check("<u database=\"STANDARD\" number=\"4.2.0\" setupfile=\"unbound.zip\">Unbound</u>"
          "<u edition=\"STANDARD\" number=\"11.5.0\">Program</u>");
    ASSERT_EQ(engine->Rows().size(), 2u) << window.status.toStdString();
    engine->DownloadUpdates();
    ASSERT_FALSE(engine->Rows()[0].LocalFile.isEmpty()) << window.status.toStdString();
    engine->InstallUpdates();
    ASSERT_EQ(window.errors.size(), 1);
    EXPECT_TRUE(window.errors[0].contains(QLatin1String("gives no checksum for \"unbound.zip\"")))
        << window.errors[0].toStdString();
    // With the database row unticked, the next run reaches the program row by itself.
    engine->Rows()[0].Checked = false;
    window = FakeWindow();
    engine->InstallUpdates();
    ASSERT_EQ(window.errors.size(), 1) << "a program setup without a digest is not opened either";
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(dbFile(QStringLiteral("Engines.cds")), QByteArray("old"));
    EXPECT_EQ(ReadDBVersion(), QStringLiteral("4.0.0"));

    // A row whose download was replaced by another signed file of the
    // publisher (the older archive in its place) is refused at install.
    window = FakeWindow();
    // The older archive is listed properly here, with its own digest, so that a correctly signed
    // copy of it gets downloaded.
    check("<u database=\"STANDARD\" number=\"4.1.0\" setupfile=\"db-older.zip\"" + sha256Of(older) + ">Older</u>"
          "<u database=\"STANDARD\" number=\"4.2.0\" setupfile=\"db-current.zip\"" + sha256Of(current) + ">Current</u>");
    ASSERT_EQ(engine->Rows().size(), 2u) << window.status.toStdString();
    engine->DownloadUpdates();
    ASSERT_FALSE(engine->Rows()[1].LocalFile.isEmpty()) << window.status.toStdString();
    // The second row receives the file and the signature of the first, which fit each other. Its
    // own digest, that of the current archive, is unchanged and is what exposes the exchange.
    engine->Rows()[0].Checked = false;
    engine->Rows()[1].LocalFile = engine->Rows()[0].LocalFile;
    engine->Rows()[1].Signature = engine->Rows()[0].Signature;
    engine->InstallUpdates();
    ASSERT_EQ(window.errors.size(), 1);
    EXPECT_TRUE(window.errors[0].contains(QLatin1String("is not the file the information file lists")))
        << window.errors[0].toStdString();
    EXPECT_EQ(dbFile(QStringLiteral("Engines.cds")), QByteArray("old"));
    EXPECT_EQ(ReadDBVersion(), QStringLiteral("4.0.0"));
}

// The kind of the entry decides what happens to its file, not the .zip ending: an entry with an
// edition is handed to OpenFile, and the database folder stays untouched.
TEST_F(UpdateCheck, AProgramArchiveIsOpenedNotUnpacked)
{
    const QByteArray tools = makeZip({{QStringLiteral("Engines.cds"), "not a database"}});
    file(QStringLiteral("/download/tools.zip"), tools);
    check("<u edition=\"STANDARD\" number=\"11.5.0\" setupfile=\"tools.zip\"" + sha256Of(tools) + ">Tools</u>");
    engine->DownloadUpdates();
    engine->InstallUpdates();
    EXPECT_EQ(opened, QStringList{vx::privateTempFolder() + QStringLiteral("tools.zip")});
    EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral("/Engines.cds")));
    EXPECT_EQ(ReadDBVersion(), QStringLiteral("4.0.0"));
}

// The download must replace a link that waits under its name with a regular file, not write
// through it into the file it points to.
TEST_F(UpdateCheck, ALinkAtTheDownloadNameIsNotWrittenThrough)
{
    const QString victim = env->writeFile(QStringLiteral("victim.txt"), "keep me");
    const QString local = vx::privateTempFolder() + QStringLiteral("vantrix11.exe");
    // QFile::link fails when the name already exists, so anything there is removed first.
    QFile::remove(local);
    ASSERT_TRUE(QFile::link(victim, local));
    file(QStringLiteral("/download/vantrix11.exe"), "setup");
    check("<u edition=\"STANDARD\" number=\"11.5.0\">Vantrix</u>");
    engine->DownloadUpdates();
    EXPECT_EQ(engine->Rows()[0].LocalFile, local) << window.status.toStdString();
    EXPECT_FALSE(QFileInfo(local).isSymLink());
    EXPECT_EQ(vx::test::readTestFile(victim), QByteArray("keep me"));
    EXPECT_EQ(vx::test::readTestFile(local), QByteArray("setup"));
}

// Local names use just the last part of the address, so both files end up as setup.exe in the
// temporary folder.
TEST_F(UpdateCheck, RowsSharingAFileNameShareTheFile)
{
    file(QStringLiteral("/a/setup.exe"), "first");
    file(QStringLiteral("/b/setup.exe"), "second");
    check("<u edition=\"STANDARD\" number=\"11.5.0\" setupfile=\"/a/setup.exe\">A</u>"
          "<u edition=\"STANDARD\" number=\"11.6.0\" setupfile=\"/b/setup.exe\">B</u>");
    ASSERT_EQ(engine->Rows().size(), 2u);
    engine->DownloadUpdates();
    const QString local = vx::privateTempFolder() + QStringLiteral("setup.exe");
    EXPECT_EQ(engine->Rows()[1].LocalFile, local);
    // If the first row kept its path, installing A would use the content of B.
    EXPECT_TRUE(engine->Rows()[0].LocalFile.isEmpty()) << "its file was replaced by the second download";
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("second"));
}

// The download waits inside DownloadUpdates, yet the timer still fires there, so events are
// handled during the wait and Cancel can reach the transfer.
TEST_F(UpdateCheck, ADownloadCanBeStopped)
{
    HttpReply slow = HttpReply::text("never ends");
    slow.neverFinish = true;
    // The check probes this address, so it first needs an answer that ends; the endless one
    // replaces it after the row is listed.
    srv.http().route(QStringLiteral("/download/vantrix11.exe"), HttpReply::text("probe"));
    check("<u edition=\"STANDARD\" number=\"11.5.0\">Vantrix</u>");
    ASSERT_EQ(engine->Rows().size(), 1u);
    srv.http().route(QStringLiteral("/download/vantrix11.exe"), slow);
    // The delay gives the transfer time to start, so that Cancel interrupts a running download.
    QTimer::singleShot(300, [this] { engine->Cancel(); });
    engine->DownloadUpdates();
    EXPECT_TRUE(engine->Rows()[0].LocalFile.isEmpty());
    EXPECT_TRUE(window.status.contains(QLatin1String("(Code 12017)"))) << window.status.toStdString();
    // After a cancelled download the engine must be idle again, not stuck in its running state.
    EXPECT_FALSE(engine->Running());
}

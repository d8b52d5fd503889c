// The keyword lists' rules, their locked saves, the service accounts and the
// engine report and export.
#include "core/ClientDataSet.h"
#include "core/CdsXmlPacket.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztTemplates.h"
#include "platform/Errors.h"
#include "ranking/ztEngineReport.h"
#include "ranking/ztKeywordAccounts.h"
#include "ranking/ztKeywordStore.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The ASSERT returns from this helper only, so a file that cannot be opened marks the test as
// failed but does not stop its body. The file is flushed and closed when f goes out of scope,
// which lets the caller read it straight away.
void writeFile(const QString &AName, const QByteArray &AContent)
{
    QFile f(AName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AContent);
}

// Candidates are compared trimmed and without regard to case, both with the stored list and with
// those already accepted from the same call.
TEST(KeywordStore, NewKeywordsIgnoreCaseAndBlanks)
{
    TKeywordItems existing;
    existing.Add()->Text = QStringLiteral("SEO Tools");
    // " seo tools " matches the stored "SEO Tools", the two blank entries are dropped, and
    // "ranking " repeats "Ranking" from the same call. The first spelling is the one returned, so
    // "Ranking" and "web" remain, in input order.
    EXPECT_EQ(NewKeywords(&existing, {" seo tools ", "", "Ranking", "ranking ", "  ", "web"}),
              (QStringList{"Ranking", "web"}));
}

TEST(KeywordStore, FileImportRules)
{
    vx::test::TestEnv env;
    QDir().mkpath(env.home());
    const QString good = env.path(QStringLiteral("good.txt"));
    const QString binary = env.path(QStringLiteral("binary.txt"));
    const QString tooLong = env.path(QStringLiteral("long.txt"));
    const QString empty = env.path(QStringLiteral("empty.txt"));
    const QString large = env.path(QStringLiteral("large.txt"));
    writeFile(good, "seo\r\nweb tools\n");
    // The explicit length of 13 (3 + 4 + 6 bytes) is needed because the data holds a zero byte, at
    // which a plain C string would end.
    writeFile(binary, QByteArray("seo\0\1\2\3 tools", 13));
    writeFile(tooLong, "seo\n" + QByteArray(101, 'k') + "\n");
    writeFile(empty, "");
    // Byte 50 becomes a line break, so the content is a line of 50 characters and one of 149949.
    // The second is also over the line limit, yet Large is expected: the size verdict comes before
    // the check of line lengths.
    writeFile(large, QByteArray(150000, 'a').replace(50, 1, "\n"));
    // One file for each verdict. A missing file is reported as Invalid, the same as binary
    // content, and not as Empty.
    const struct { QString file; TKeywordFileCheck check; } cases[] = {
        {good, TKeywordFileCheck::Ok},          {binary, TKeywordFileCheck::Invalid},
        {tooLong, TKeywordFileCheck::TooLong},  {empty, TKeywordFileCheck::Empty},
        {large, TKeywordFileCheck::Large},      {env.path(QStringLiteral("missing.txt")), TKeywordFileCheck::Invalid},
    };
    for (const auto &c : cases) {
        QStringList lines;
        qint64 size = 0;
        EXPECT_EQ(CheckKeywordFile(c.file, lines, size), c.check) << c.file.toStdString();
    }
    QStringList lines;
    qint64 size = 0;
    CheckKeywordFile(good, lines, size);
    // Both kinds of line end are accepted in one file, and neither a carriage return nor an empty
    // last line gets into the result.
    EXPECT_EQ(lines, (QStringList{"seo", "web tools"}));
    // 100 characters are still fine.
    EXPECT_EQ(CheckKeywordLines({QString(100, QLatin1Char('k'))}), TKeywordFileCheck::Ok);
}

// Results belong to the text they were measured for, so a real rename has to drop them, while a
// rename that changes nothing must leave the item as it is.
TEST(KeywordStore, RenameRules)
{
    TKeywordItems list;
    TKeywordItem *seo = list.Add();
    seo->Text = QStringLiteral("SEO");
    seo->NOP = 5;
    seo->KEI = 3;
    seo->LU = 100;
    seo->Tops()->Add()->URL = QStringLiteral("http://a/");
    list.Add()->Text = QStringLiteral("web");
    // A new name that differs only in case counts as no change, and so does a blank one. The
    // item's own text is therefore not reported as a duplicate of itself.
    EXPECT_EQ(RenameKeyword(&list, seo, QStringLiteral("seo")), TKeywordRename::Unchanged);
    EXPECT_EQ(RenameKeyword(&list, seo, QStringLiteral("  ")), TKeywordRename::Unchanged);
    EXPECT_EQ(RenameKeyword(&list, seo, QStringLiteral("WEB")), TKeywordRename::Duplicate);
    // None of the three refused renames touched the text; even the change of case was not taken
    // over.
    EXPECT_EQ(seo->Text, QStringLiteral("SEO"));
    // The new text is stored trimmed: " search " becomes "search".
    EXPECT_EQ(RenameKeyword(&list, seo, QStringLiteral(" search ")), TKeywordRename::Renamed);
    EXPECT_EQ(seo->Text, QStringLiteral("search"));
    EXPECT_EQ(seo->Tops()->Count(), 0);
    EXPECT_EQ(seo->NOP, 0);
    EXPECT_EQ(seo->KEI, 0);
    // LU outlives the rename, unlike NOP, KEI and the Tops list, which are reset.
    EXPECT_EQ(seo->LU, 100);
}

// Two storages stand in for two programs with the same file. A change has to start from what the
// file holds now, not from the copy in memory, or the other program's keyword would be
// overwritten.
TEST(KeywordStore, ChangeKeepsAnotherProgramsSave)
{
    vx::test::TestEnv env;
    QDir().mkpath(env.home());
    const QString file = env.path(QStringLiteral("Keywords.template"));
    TKeywordsTemplatesStorage mine;
    mine.FileName = file;
    mine.Templates()->Add()->Name = QStringLiteral("Shop");
    // Saving without an argument writes to FileName, so that has to be set before this call.
    mine.SaveToFile();

    // Another program adds a keyword and saves.
    TKeywordsTemplatesStorage other;
    // Loading also gives this storage its file name; the argument-free save and the lock below
    // depend on it.
    other.LoadFromFile(file);
    other.Templates()->Items(0)->KeywordItems()->Add()->Text = QStringLiteral("theirs");
    other.SaveToFile();

    // mine still holds the list without "theirs" at this point. The list is found by name without
    // regard to case ("shop" for "Shop"), and the callback gets the freshly read item, so its
    // keyword is added behind the other program's.
    ChangeKeywordList(&mine, QStringLiteral("shop"),
                      [](TKeywordsTemplateItem *AList) { AddKeywords(AList, {QStringLiteral("mine")}); });
    // The lock taken for the change must be released again, otherwise the next writer would be
    // shut out.
    EXPECT_FALSE(mine.IsLocked());

    // A third storage reads the file anew, so the expectations are about what was saved and not
    // about what mine has in memory.
    TKeywordsTemplatesStorage check;
    check.LoadFromFile(file);
    TKeywordItems *items = check.Templates()->Items(0)->KeywordItems();
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Items(0)->Text, QStringLiteral("theirs"));
    EXPECT_EQ(items->Items(1)->Text, QStringLiteral("mine"));

    // A lock held elsewhere stops the change.
    other.Lock();
    // The list exists and the callback does nothing, so the lock held by other is the reason for
    // the error. The caller gets an exception instead of a change that is silently lost.
    EXPECT_THROW(ChangeKeywordList(&mine, QStringLiteral("Shop"), [](TKeywordsTemplateItem *) {}), vx::Error);
    other.UnLock();
}

// Results are matched to the list by text, ignoring case. A result whose keyword is no longer in
// the list is dropped, so a keyword deleted in the meantime does not come back.
TEST(KeywordStore, MergeCopiesResultsByText)
{
    TKeywordsTemplateItem list;
    list.KeywordItems()->Add()->Text = QStringLiteral("Seo");
    TKeywordItem result;
    result.Text = QStringLiteral("seo");
    result.NOP = 42;
    result.SSU = QStringLiteral("Bing");
    TKeywordItem gone;
    gone.Text = QStringLiteral("gone");
    gone.NOP = 7;
    // "seo" fills the stored "Seo" with 42 and "Bing"; "gone" finds no partner and the count stays
    // at 1.
    MergeKeywordResults(&list, {&result, &gone});
    ASSERT_EQ(list.KeywordItems()->Count(), 1);
    EXPECT_EQ(list.KeywordItems()->Items(0)->NOP, 42);
    EXPECT_EQ(list.KeywordItems()->Items(0)->SSU, QStringLiteral("Bing"));
}

TEST(KeywordAccounts, SavedProtectedAndReadBack)
{
    vx::test::TestEnv env;
    QDir().mkpath(env.home());
    const QString file = env.path(QStringLiteral("google.bin"));
    TKeywordAccounts accounts;
    EXPECT_NO_THROW(accounts.LoadFromFile(file)); // none yet
    EXPECT_TRUE(accounts.Items.isEmpty());
    // The password contains "=" and a quote on purpose: "=" is also what separates the e-mail from
    // the password in the file.
    EXPECT_TRUE(accounts.Add(QStringLiteral("me@example.com"), QStringLiteral("p=w\"d")));
    // E-mails are unique without regard to case. Add returns false for a repeated one, and the
    // first password stays, as the reading back below shows.
    EXPECT_FALSE(accounts.Add(QStringLiteral("ME@example.com"), QStringLiteral("other")));
    accounts.SaveToFile(file);

    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray content = raw.readAll();
    // The raw bytes are examined because reading through TKeywordAccounts would give the plain
    // password either way. The e-mail stays legible, and the "vxenc1:" mark precedes the protected
    // value.
    EXPECT_FALSE(content.contains("p=w"));
    EXPECT_TRUE(content.startsWith("me@example.com=vxenc1:"));

    TKeywordAccounts back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.Items.size(), 1);
    EXPECT_EQ(back.Items[0].Password.plain(), QStringLiteral("p=w\"d"));

    // A folder in the file's place: the save fails and says so.
    EXPECT_THROW(accounts.SaveToFile(env.path(QStringLiteral("no/such/folder/google.bin"))), vx::Error);
}

// Whatever an e-mail holds, the account reads back with its password; the
// file is the user's alone, and files of older versions still read.
TEST(KeywordAccounts, EveryEmailReadsBackAndOldFilesStillRead)
{
    vx::test::TestEnv env;
    QDir().mkpath(env.home());
    const QString file = env.path(QStringLiteral("google.bin"));
    // Each of the first four would break a line format of "email=password" if written as it is: a
    // separator, two kinds of line break, and a "%3D" that must not come back as "=" after
    // unescaping.
    const QStringList emails{QStringLiteral("a=b@example.org"), QStringLiteral("line\nbreak@example.org"),
                             QStringLiteral("cr\r\n@example.org"), QStringLiteral("50%3Doff%@example.org"),
                             QStringLiteral("plain@example.org")};
    TKeywordAccounts accounts;
    for (const QString &e : emails)
        ASSERT_TRUE(accounts.Add(e, QStringLiteral("pw=of ") + e));
    accounts.SaveToFile(file);
    // The mask keeps the owner, group and other bits and leaves out Qt's separate "User" bits,
    // which describe the current user's access and would disturb the comparison.
    EXPECT_EQ(QFile::permissions(file) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner); // owner, group, other
    // The leading line break shows that the record starts its own line, so the breaks inside the
    // e-mails before it did not run into it. An address without special characters is written
    // unescaped.
    EXPECT_TRUE(vx::test::readFile(file).contains("\r\nplain@example.org=vxenc1:")) << "a plain e-mail as ever";

    TKeywordAccounts back;
    back.LoadFromFile(file);
    QStringList read;
    for (const TKeywordAccount &a : back.Items)
        read << a.Email + QStringLiteral(" -> ") + a.Password.plain();
    QStringList expected;
    for (const QString &e : emails)
        expected << e + QStringLiteral(" -> pw=of ") + e;
    // Comparing whole lists also checks the order and that no e-mail ended up with another's
    // password.
    EXPECT_EQ(read, expected);

    // An older file: plain passwords, "=" in them, Windows line ends.
    writeFile(file, "old@example.org=plain=pass\r\nother@example.org=x\r\n\r\nno separator\r\n");
    // The same object still holds the five accounts read before. Two afterwards means that loading
    // replaces the items instead of adding to them.
    back.LoadFromFile(file);
    ASSERT_EQ(back.Items.size(), 2);
    EXPECT_EQ(back.Items[0].Email, QStringLiteral("old@example.org"));
    // A line is split at its first "=", so the rest stays in the password. Values without the
    // "vxenc1:" mark are taken as plain text, and the blank line and the one without a separator
    // are skipped.
    EXPECT_EQ(back.Items[0].Password.plain(), QStringLiteral("plain=pass"));
    EXPECT_EQ(back.Items[1].Email, QStringLiteral("other@example.org"));
    EXPECT_EQ(back.Items[1].Password.plain(), QStringLiteral("x"));
}

TEST(KeywordAccounts, SignInOnlyOnTheServicesSecureHost)
{
    const QString base = QStringLiteral("https://accounts.test");
    // The target address has its own "?", "=" and "&", which must be encoded when it becomes a
    // query value.
    const QUrl signIn = SignInURL(base, QStringLiteral("https://svc.test/a?b=c&d"));
    EXPECT_EQ(signIn.path(), QStringLiteral("/ServiceLogin"));
    const QUrlQuery query(signIn);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("continue"), QUrl::FullyDecoded), QStringLiteral("https://svc.test/a?b=c&d"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("followup"), QUrl::FullyDecoded), QStringLiteral("https://svc.test/a?b=c&d"));
    // An unencoded "&d" would show up as an additional item, so exactly two means that both values
    // were escaped.
    EXPECT_EQ(query.queryItems().size(), 2);
    // A base that is not https, or is empty, gives an empty URL instead of a sign-in page.
    EXPECT_TRUE(SignInURL(QStringLiteral("http://accounts.test"), QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(SignInURL(QString(), QStringLiteral("x")).isEmpty());
    // Scheme, host and port must all match the base, while the path is free and the host's case is
    // ignored. The host is compared as a whole: "accounts.test.evil.test" merely begins with the
    // right name and is refused.
    const struct { const char *page; bool ok; } cases[] = {
        {"https://accounts.test/ServiceLogin", true},
        {"https://ACCOUNTS.test/other", true},
        {"https://evil.test/ServiceLogin", false},
        {"https://accounts.test.evil.test/", false},
        {"http://accounts.test/ServiceLogin", false},
        {"https://accounts.test:8443/", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MayFillSignIn(QUrl(QString::fromLatin1(c.page)), base), c.ok) << c.page;
    // Without a base there is nothing to match, so no page qualifies.
    EXPECT_FALSE(MayFillSignIn(QUrl(QStringLiteral("https://accounts.test/")), QString()));
    // The origin is trimmed and lower-cased, and loses its path and the default port 443. Port
    // 8443 stays, because it makes a different origin.
    EXPECT_EQ(SignInOrigin(QStringLiteral(" https://Accounts.test:443/base ")), QStringLiteral("https://accounts.test"));
    EXPECT_EQ(SignInOrigin(QStringLiteral("https://accounts.test:8443")), QStringLiteral("https://accounts.test:8443"));
    EXPECT_TRUE(SignInOrigin(QStringLiteral("http://accounts.test")).isEmpty());
    // The values are JSON literals: a quote cannot end the string.
    const QString script = SignInScript(QStringLiteral("a@b"), QStringLiteral("x\"');alert(1)//"),
                                        QStringLiteral("https://accounts.test"));
    // The quote in the password arrives as \", so the text after it is still data inside the
    // second element. The array's order is e-mail, password, origin.
    EXPECT_TRUE(script.contains(QStringLiteral("[\"a@b\",\"x\\\"');alert(1)//\",\"https://accounts.test\"]")));
}

// The engine's name is free text, so it is reduced to a single file name before it is joined to
// the folder. "/", "\" and ":" each become "_", leading dots go, and a last suffix such as
// ".example" or ".tar" gives way to ".xml". If nothing is left, as with "...", the name is
// "engine".
TEST(EngineReport, FileNameStaysInTheFolder)
{
    const QString folder = QStringLiteral("/tmp/vx");
    const struct { const char *name; const char *file; } cases[] = {
        {"Search.example", "/tmp/vx/Search.xml"},
        {"MySearch", "/tmp/vx/MySearch.xml"},
        {"../../etc/passwd", "/tmp/vx/_.._etc_passwd.xml"},
        {"name.v2.tar", "/tmp/vx/name.v2.xml"},
        {"a/b\\c:d", "/tmp/vx/a_b_c_d.xml"},
        {"...", "/tmp/vx/engine.xml"},
        {"", "/tmp/vx/engine.xml"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EngineReportFileName(folder, QString::fromLatin1(c.name)), QString::fromLatin1(c.file)) << c.name;
}

// Gives each test a fresh data module on the database of its own test environment. env is declared
// before dm, so it is constructed first and outlives it.
class EngineDatabase : public ::testing::Test
{
protected:
    // The global settings are put back to their defaults before TDM is created, so nothing a
    // former test changed carries over. A failed ASSERT here makes GoogleTest skip the test body.
    void SetUp() override
    {
        RestoreDefaultGlobalSettings();
        dm = std::make_unique<TDM>();
        ASSERT_FALSE(dm->DatabaseFailed()) << dm->DatabaseError().toStdString();
    }
    // The data module goes first, while the settings it was opened under are still in place.
    void TearDown() override
    {
        dm.reset();
        RestoreDefaultGlobalSettings();
    }
    vx::test::TestEnv env;
    std::unique_ptr<TDM> dm;
};

TEST_F(EngineDatabase, ReportIsReadBackByTheDatabaseReader)
{
    QDir().mkpath(env.home());
    TEngineReport r;
    // Quotes, angle brackets and "&" in the name, and the line break in the comments, have to
    // survive XML escaping in both directions.
    r.Name = QStringLiteral("Search \"Ex\" <&>");
    r.URL = QStringLiteral("http://search.example/");
    r.EngineType_ID = 2;
    r.Country_ID = 3;
    r.Language_ID = 4;
    r.Comments = QStringLiteral("two\nlines");
    r.SubManualURL = QStringLiteral("http://search.example/add");
    r.RanStartURL = QStringLiteral("http://search.example/?q=$SEARCHTERM");
    const QString file = EngineReportFileName(env.home(), r.Name);
    // The live engine table is passed along with the report, but the file must hold only the
    // report's single row, as the packet check below confirms.
    WriteEngineReport(r, *dm->cdSearchEngine, file);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const vx::CdsPacket packet = vx::cdsReadXmlPacket(f.readAll());
    // The next automatic number and the row's own ID both have to be at least 32000.
    EXPECT_GE(packet.autoIncValue, 32000);
    EXPECT_EQ(packet.rows.size(), 1u);

    vx::ClientDataSet read;
    read.LoadFromFile(file);
    ASSERT_EQ(read.RecordCount(), 1);
    read.First();
    EXPECT_EQ(read.FieldByName(QStringLiteral("Name")).AsString(), r.Name);
    EXPECT_EQ(read.FieldByName(QStringLiteral("Comments")).AsString(), r.Comments);
    EXPECT_EQ(read.FieldByName(QStringLiteral("Country_ID")).AsInteger(), 3);
    // Importance_ID, Status_ID and EncodeURL are not set on r in this test; the values 2, 0 and
    // false are what the file holds when the caller leaves them alone.
    EXPECT_EQ(read.FieldByName(QStringLiteral("Importance_ID")).AsInteger(), 2);
    EXPECT_EQ(read.FieldByName(QStringLiteral("Status_ID")).AsInteger(), 0);
    EXPECT_FALSE(read.FieldByName(QStringLiteral("EncodeURL")).AsBoolean());
    // No automatic URL: a manual engine.
    EXPECT_TRUE(read.FieldByName(QStringLiteral("SubManual")).AsBoolean());
    EXPECT_GE(read.FieldByName(QStringLiteral("ID")).AsInteger(), 32000);

    r.SubURL = QStringLiteral("http://search.example/submit");
    // With a submission URL the same report is no longer manual. Writing to the same path again
    // replaces the earlier file.
    WriteEngineReport(r, *dm->cdSearchEngine, file);
    vx::ClientDataSet again;
    again.LoadFromFile(file);
    again.First();
    EXPECT_FALSE(again.FieldByName(QStringLiteral("SubManual")).AsBoolean());
}

TEST_F(EngineDatabase, ExportFiltersByKindCountryAndLanguage)
{
    vx::ClientDataSet &table = *dm->cdSearchEngine;
    // The filter holds names, not IDs. The same two functions build the filter and are handed to
    // the export, so both sides compare equal text.
    const auto country = [this](int AID) { return dm->IDToCountryName(AID); };
    const auto language = [this](int AID) { return dm->IDToLanguageName(AID); };
    TEngineExportFilter all;
    int manual = 0, total = 0;
    // Collects the names that occur in the table, which makes a filter that lets every engine
    // through, and counts the expected results on the way.
    for (table.First(); !table.Eof(); table.Next()) {
        all.Countries.insert(country(table.FieldByName(QStringLiteral("Country_ID")).AsInteger()));
        all.Languages.insert(language(table.FieldByName(QStringLiteral("Language_ID")).AsInteger()));
        manual += table.FieldByName(QStringLiteral("SubManual")).AsBoolean() ? 1 : 0;
        ++total;
    }
    ASSERT_GT(total, 0);
    const QStringList titles{"Name", "URL", "Submission URL", "Country", "Language", "PageRank"};
    // The loop left the table at its end, so the export has to go back to the first record by
    // itself. The extra line is the header.
    EXPECT_EQ(EngineExportLines(table, all, titles, country, language).size(), total + 1);
    TEngineExportFilter onlyManual = all;
    onlyManual.Submission = TEngineExportFilter::Manual;
    const QStringList lines = EngineExportLines(table, onlyManual, titles, country, language);
    EXPECT_EQ(lines.size(), manual + 1);
    // Fields are separated by semicolons, and a title containing a space is put in quotes.
    EXPECT_EQ(lines.first(), QStringLiteral("Name;URL;\"Submission URL\";Country;Language;PageRank"));
    TEngineExportFilter none = all;
    none.Countries.clear();
    // An empty set of countries means "none", not "no restriction": only the header is left.
    EXPECT_EQ(EngineExportLines(table, none, titles, country, language).size(), 1);

    const QString file = env.path(QStringLiteral("engines.csv"));
    // The folder must exist before the save, because the export does not create it; the last
    // expectation shows the error for a missing one.
    QDir().mkpath(env.home());
    SaveEngineExport(lines, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each line ends with CR LF, the last one included.
    EXPECT_EQ(f.readAll(), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    EXPECT_THROW(SaveEngineExport(lines, env.path(QStringLiteral("missing/dir/e.csv"))), vx::Error);
}

} // namespace

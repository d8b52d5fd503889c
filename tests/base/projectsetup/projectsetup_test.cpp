// What the project editors and wizards decide without a window: names and
// files for new projects, local projects from file addresses, histories and
// the splitting of keyword and value lists.
#include "core/ztProjectSetup.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

using vx::test::TestEnv;

// Checks the helpers that turn addresses, typed text and file contents into project names, lists
// and preselected engines. They are called directly with literal input and compared with exact
// results, and just the test of name proposals writes files, inside its own TestEnv.
TEST(ProjectNames, SafeFileNamesFromHostsAndFolders)
{
    // Unusable characters and control characters each become an underscore, and dots and blanks go
    // from both ends. So "../etc" loses its dots and keeps "_etc", while ".." has nothing left and
    // falls back to "project".
    const struct {
        const char *text, *expected;
    } cases[] = {
        {"example.com", "example.com"},
        {"..", "project"},
        {"../etc", "_etc"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {" .hidden. ", "hidden"},
        {"line\nbreak\ttab", "line_break_tab"},
        {"", "project"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vx::SafeFileName(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(ProjectNames, BaseNameOfAnAddress)
{
    EXPECT_EQ(vx::ProjectBaseName(QStringLiteral("http://www.example.com/index.html")), QStringLiteral("example.com"));
    EXPECT_EQ(vx::ProjectBaseName(QStringLiteral("https://shop.example.com:8080/")), QStringLiteral("shop.example.com"));
    EXPECT_EQ(vx::ProjectBaseName(QStringLiteral("file:///home/u/My%20Site/index.html")), QStringLiteral("My Site"));
}

TEST(ProjectNames, ProposalCountsPastTakenNames)
{
    TestEnv env;
    const QString folder = env.path(QStringLiteral("Projects"));
    EXPECT_EQ(vx::ProposeProjectName(folder, QStringLiteral("example.com")), QStringLiteral("example.com"));
    // With the plain name and "(2)" both taken, counting goes on to "(3)". FreeProjectFile must
    // arrive at the same name, as a full path with the extension.
    env.writeFile(QStringLiteral("Projects/example.com.sit"), "x");
    env.writeFile(QStringLiteral("Projects/example.com (2).sit"), "x");
    EXPECT_EQ(vx::ProposeProjectName(folder, QStringLiteral("example.com")), QStringLiteral("example.com (3)"));
    EXPECT_EQ(vx::FreeProjectFile(folder, QStringLiteral("example.com")), folder + QStringLiteral("/example.com (3).sit"));
}

TEST(LocalProjects, FileAddressesArePercentDecoded)
{
    // Decoding happens once: "%25" becomes a plain percent sign, which is then left alone in
    // "a%b.html".
    EXPECT_EQ(vx::LocalFileOfURL(QStringLiteral("file:///home/u/My%20Site/a%25b.html")),
              QStringLiteral("/home/u/My Site/a%b.html"));
    // The scheme is matched without regard to case, and an address that is not a local file gives
    // an empty folder.
    EXPECT_EQ(vx::LocalFolderOfURL(QStringLiteral("FILE:///home/u/My%20Site/index.html")), QStringLiteral("/home/u/My Site"));
    EXPECT_TRUE(vx::LocalFolderOfURL(QStringLiteral("http://example.com/index.html")).isEmpty());
}

TEST(InputHistory, EarlierEqualEntriesGoAndTwentyStay)
{
    QStringList history;
    vx::AddToInputHistory(history, QStringLiteral("a"));
    vx::AddToInputHistory(history, QStringLiteral("b"));
    // Adding "a" again moves it to the front instead of listing it twice.
    vx::AddToInputHistory(history, QStringLiteral("a"));
    EXPECT_EQ(history, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The newest entry comes first, so after 0 to 29 the list runs from 29 down to 10, and "a" and
    // "b" have dropped off the end.
    for (int i = 0; i < 30; ++i)
        vx::AddToInputHistory(history, QString::number(i));
    EXPECT_EQ(history.size(), vx::kInputHistoryMax);
    EXPECT_EQ(history.first(), QStringLiteral("29"));
    EXPECT_EQ(history.last(), QStringLiteral("10"));
}

TEST(KeywordLists, FileTextSplitsAtCommasElseSemicolonsElseLines)
{
    // One separator is chosen for the whole text. A comma occurs here, so "b;c" stays one entry
    // and the line break before "d" is merely trimmed away.
    EXPECT_EQ(vx::KeywordFileLines(QStringLiteral(" a , b;c ,\n d ")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b;c"), QStringLiteral("d")}));
    EXPECT_EQ(vx::KeywordFileLines(QStringLiteral("a; b;;c")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(vx::KeywordFileLines(QStringLiteral("a b\r\nc\r\n\r\n")),
              (QStringList{QStringLiteral("a b"), QStringLiteral("c")}));
}

TEST(DelimitedLists, EmptyPartsDropOut)
{
    const QStringList lines = vx::DelimitedListLines(QStringLiteral(" sid;; jsessionid ;"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("sid"), QStringLiteral("jsessionid")}));
    EXPECT_EQ(vx::JoinDelimitedList(lines), QStringLiteral("sid;jsessionid"));
    // Entries are trimmed and empty ones skipped, but a semicolon inside an entry is not escaped,
    // so "b;c" reads back as two entries.
    EXPECT_EQ(vx::JoinDelimitedList({QStringLiteral(" a "), QString(), QStringLiteral("b;c")}), QStringLiteral("a;b;c"));
}

TEST(BulkProjects, LinesLoseSeparatorsAndFilesAddEachSiteOnce)
{
    EXPECT_EQ(vx::CleanBulkURLLine(QStringLiteral(" ,http://a.example.com/; ")), QStringLiteral("http://a.example.com/"));
    const QStringList added = vx::BulkURLsFromFile(
        {QStringLiteral("http://www.example.com/"), QStringLiteral("http://example.com/"), QStringLiteral("not an address"),
         QStringLiteral("http://other.org/a%20b"), QStringLiteral("http://kept.net/")},
        {QStringLiteral("http://kept.net/")});
    EXPECT_EQ(added, (QStringList{QStringLiteral("http://www.example.com/"), QStringLiteral("http://other.org/a b")}));
}

TEST(Engines, PreselectedByInterfaceLanguage)
{
    EXPECT_EQ(vx::LanguageEngineName(1), QStringLiteral("Google"));
    EXPECT_EQ(vx::LanguageEngineName(3), QStringLiteral("Google (FR)"));
    // A language without an engine of its own gives an empty name, not a default engine.
    EXPECT_TRUE(vx::LanguageEngineName(9).isEmpty());
}

// The robots.txt document: what lines become, what they generate, record
// placement, copies, and the file's encodings and line breaks.
#include "web/ztRobotsFile.h"

#include "platform/Errors.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Splits on LF alone and keeps empty pieces, so "" gives a list with one empty line and "a\n"
// gives "a" and an empty line. A CR would stay at the end of its line.
QStringList linesOf(const char *AText)
{
    return QString::fromUtf8(AText).split(QLatin1Char('\n'));
}

// One letter per element (E, S, C, X for the types), records as
// "ItemType=Name#Comments", texts as "Name=Value#Comment", elements parted by "|".
QString shape(const TZTRobotsFile &AFile)
{
    QStringList parts;
    for (int i = 0; i < AFile.Count(); ++i) {
        const TZTRobotsElement *e = AFile.Items(i);
        // The enum value serves as the index into "ESCX", so the letters must stand in the order
        // of the enum: exclusion, sitemap, comment, custom. A type put in between would shift the
        // letters after it, and a fifth one would index past the end.
        QString s = QString(QLatin1String("ESCX").at(int(e->ElementType)));
        // Exclusion elements keep their content in Records, the other types in the element's own
        // three texts. An exclusion without records therefore prints as a bare "E".
        if (e->ElementType == reExclusion) {
            for (int r = 0; r < e->Records.Count(); ++r) {
                const TZTRobotsRecord *rec = e->Records.Items(r);
                s += QLatin1Char(' ') + rec->ItemType + QLatin1Char('=') + rec->Name + QLatin1Char('#') + rec->Comments;
            }
        } else {
            s += QLatin1Char(' ') + e->Name + QLatin1Char('=') + e->Value + QLatin1Char('#') + e->Comment;
        }
        parts << s;
    }
    return parts.join(QLatin1String(" | "));
}

// Parses a text, compares the elements through shape(), then generates from the same object. The
// expected output ends in "\n" because Generate closes an element with an empty line: "User-agent:
// *", "Disallow: /tmp/ # temp" and "" join to a text with a line break at its end.
TEST(RobotsDocument, ParseAndGenerate)
{
    struct Case
    {
        const char *name;
        const char *text;
        const char *shape;
        // Counts faulty lines, whether or not they leave an element. "Disallow", ": x" and "bad
        // name: x" make 3 and are dropped, while a sitemap address without a host makes 1 and
        // stays in the document.
        int errors;
        const char *generated; // lines joined by "\n"
    };
    // Known field names match in any letter case and are written back in one spelling, so
    // "user-agent: a" becomes "User-agent: a". A blank before the colon makes the field unknown:
    // "User-agent : *" turns into a custom element, although its name is stored trimmed.
    // Neighbouring records share an element until a blank line, a comment or a custom line parts
    // them.
    const Case cases[] = {
        {"one group", "User-agent: *\nDisallow: /tmp/ # temp", "E User-agent=*# Disallow=/tmp/#temp", 0,
         "User-agent: *\nDisallow: /tmp/ # temp\n"},
        {"pairs without a blank line form one group", "user-agent: a\nDisallow: /x\nUser-agent: b\nDisallow: /y",
         "E User-agent=a# Disallow=/x# User-agent=b# Disallow=/y#", 0,
         "User-agent: a\nDisallow: /x\nUser-agent: b\nDisallow: /y\n"},
        {"a blank line ends a group", "User-agent: a\nDisallow: /x\n\nUser-agent: b\nDisallow: /y",
         "E User-agent=a# Disallow=/x# | E User-agent=b# Disallow=/y#", 0,
         "User-agent: a\nDisallow: /x\n\nUser-agent: b\nDisallow: /y\n"},
        {"a comment ends a group", "User-agent: a\n# note\nDisallow: /x",
         "E User-agent=a# | C =#note | E Disallow=/x#", 0, "User-agent: a\n\n# note\n\nDisallow: /x\n"},
        {"a custom line ends a group", "User-agent: a\nCrawl-delay: 10\nDisallow: /x",
         "E User-agent=a# | X Crawl-delay=10# | E Disallow=/x#", 0,
         "User-agent: a\n\nCrawl-delay: 10\n\nDisallow: /x\n"},
        {"error lines do not end a group", "User-agent: a\nDisallow\n: x\nbad name: x\nDisallow: /y",
         "E User-agent=a# Disallow=/y#", 3, "User-agent: a\nDisallow: /y\n"},
        {"other fields are custom", "Allow: /public\nUser-agent : *", "X Allow=/public# | X User-agent=*#", 0,
         "Allow: /public\n\nUser-agent: *\n"},
        {"a sitemap without a host counts but stays", "Sitemap: /sitemap.xml", "S =/sitemap.xml#", 1,
         "Sitemap: /sitemap.xml\n"},
        {"a sitemap with a comment", "SITEMAP:   http://www.site.test/map.xml  # main  ",
         "S =http://www.site.test/map.xml#main", 0, "Sitemap: http://www.site.test/map.xml # main\n"},
        {"a lone #", "#", "C =#", 0, "# \n"},
        {"trimmed are blanks and control characters only", "\t\x01 Disallow:\x02/a\x03 #\x04 c \x05",
         "E Disallow=/a#c", 0, "Disallow: /a # c\n"},
        {"the first # splits value and comment", "Disallow: /a # b # c", "E Disallow=/a#b # c", 0,
         "Disallow: /a # b # c\n"},
        {"empty", "", "", 0, ""},
    };
    for (const Case &c : cases) {
        TZTRobotsFile file;
        file.Parse(linesOf(c.text));
        EXPECT_EQ(shape(file), QString::fromUtf8(c.shape)) << c.name;
        EXPECT_EQ(file.ErrorCount(), c.errors) << c.name;
        QStringList generated;
        // The list goes in with an entry so that a Generate that appended instead of replacing
        // would show "left over" in the comparison. In the "empty" case the list must come back
        // with nothing in it.
        generated << QStringLiteral("left over");
        file.Generate(generated);
        EXPECT_EQ(generated.join(QLatin1Char('\n')), QString::fromUtf8(c.generated)) << c.name;
    }
}

TEST(RobotsDocument, EmptyListAndElementsWithoutRecords)
{
    TZTRobotsFile file;
    // A list with no lines at all, unlike linesOf(""), which holds one empty line. Both must give
    // a document without elements.
    file.Parse({});
    EXPECT_EQ(file.Count(), 0);
    EXPECT_TRUE(file.Generate().isEmpty());

    file.Add(); // an exclusion element without records
    // What remains is the empty line that closes an element. Parsing that line creates nothing, so
    // an exclusion without records is lost when the document is written and read again.
    EXPECT_EQ(file.Generate(), QStringList{QString()});
    file.Parse(file.Generate());
    EXPECT_EQ(file.Count(), 0);
}

TEST(RobotsDocument, GenerateThenParse)
{
    TZTRobotsFile file;
    TZTRobotsElement *custom = file.Add();
    custom->ElementType = reCustom;
    // The surrounding blanks go on the way through the text. The value " 5 # five" is written as
    // it is, and on reading its # starts a comment, so the element returns with value "5" and
    // comment "five".
    custom->Name = QStringLiteral(" Crawl-delay ");
    custom->Value = QStringLiteral(" 5 # five");
    TZTRobotsElement *typed = file.Add();
    typed->ElementType = reCustom;
    typed->Name = QStringLiteral("bad name"); // a name typed in the dialog may hold a blank
    typed->Value = QStringLiteral("x");
    // The argument is complete before Parse begins, so a document can be fed its own output. Parse
    // replaces the former elements, hence custom and typed must not be used after this line.
    file.Parse(file.Generate());
    EXPECT_EQ(shape(file), QStringLiteral("X Crawl-delay=5#five"));
    // The one error is the line "bad name: x": a blank inside a field name makes the line invalid,
    // and no element is kept for it.
    EXPECT_EQ(file.ErrorCount(), 1);
}

TEST(RobotsDocument, LineBreaksInFieldsStayOnTheirLine)
{
    // Texts typed or pasted with line breaks never add lines of their own.
    TZTRobotsFile file;
    TZTRobotsElement *e = file.Add();
    TZTRobotsRecord *r = e->Records.AddAgent();
    // Written out unchanged, this name would put a Disallow rule for the whole site on a line of
    // its own.
    r->Name = QStringLiteral("*\r\nDisallow: /");
    r->Comments = QStringLiteral("a\nb");
    TZTRobotsElement *c = file.Add();
    c->ElementType = reComment;
    c->Comment = QStringLiteral("x\rUser-agent: evil");
    const QStringList lines = file.Generate();
    // CR and LF are replaced by one blank apiece, so "*\r\nDisallow: /" shows two blanks after the
    // star and "a\nb" shows one. The empty strings are the lines that close the two elements.
    EXPECT_EQ(lines, QStringList({QStringLiteral("User-agent: *  Disallow: / # a b"), QString(),
                                  QStringLiteral("# x User-agent: evil"), QString()}));
    // The check refuses line breaks that Generate would turn into blanks, so input can be rejected
    // before it is stored.
    EXPECT_FALSE(IsValidRobotsFieldText(QStringLiteral("a\nb")));
    EXPECT_FALSE(IsValidRobotsFieldText(QStringLiteral("a\rb")));
    EXPECT_TRUE(IsValidRobotsFieldText(QStringLiteral("a b")));
}

TEST(RobotsDocument, FieldNames)
{
    // Letters outside ASCII, dots, underscores and "@" are accepted. The empty name passes too,
    // although Parse counts ": x" as an error, so a caller that needs a name has to test for
    // emptiness itself.
    for (const char *good : {"Crawl-delay", "Host", "X_y.z", "Näme", "", "a@b"})
        EXPECT_TRUE(IsValidRobotsFieldName(QString::fromUtf8(good))) << good;
    // Blanks, tabs, other control characters, "#" and both slashes are refused. A "#" in a name
    // would start a comment when the line is read again.
    for (const char *bad : {"bad name", "a#b", "a/b", "a\\b", "a\tb", "\x01"})
        EXPECT_FALSE(IsValidRobotsFieldName(QString::fromUtf8(bad))) << bad;
}

TEST(RobotsDocument, AddAgentAndAddDisallow)
{
    struct Case
    {
        QStringList types;
        // The index at which AddAgent has to place its record, counted before AddDisallow adds
        // another one.
        int position;
    };
    // A new agent goes behind the unbroken run of agents at the start, compared without regard to
    // case: user-AGENT, User-agent, Disallow gives index 2. With Disallow first the run is empty
    // and the index is 0, even if an agent follows later.
    const Case cases[] = {
        {{QStringLiteral("User-agent"), QStringLiteral("Disallow")}, 1},
        {{QStringLiteral("user-AGENT"), QStringLiteral("User-agent"), QStringLiteral("Disallow")}, 2},
        {{QStringLiteral("Disallow")}, 0},
        {{QStringLiteral("Disallow"), QStringLiteral("User-agent")}, 0},
        {{}, 0},
    };
    for (const Case &c : cases) {
        TZTRobotsRecords records;
        for (const QString &t : c.types)
            records.Add()->ItemType = t;
        TZTRobotsRecord *added = records.AddAgent();
        EXPECT_EQ(records.IndexOf(added), c.position) << c.types.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(added->ItemType, QStringLiteral("User-agent"));
        EXPECT_TRUE(added->Name.isEmpty() && added->Comments.isEmpty());
        // Paths are appended at the end, so they stay behind the agents they apply to.
        TZTRobotsRecord *path = records.AddDisallow();
        EXPECT_EQ(records.IndexOf(path), records.Count() - 1);
        EXPECT_EQ(path->ItemType, QStringLiteral("Disallow"));
        records.Remove(added);
        // After the removal the pointer is just an address to search for and must not be
        // dereferenced.
        EXPECT_EQ(records.IndexOf(added), -1);
        // The list grew by an agent and a path and lost the agent again. From three starting
        // records it goes to 5 and back to 4.
        EXPECT_EQ(records.Count(), c.types.size() + 1);
    }
}

TEST(RobotsDocument, AssignToCopiesDeeply)
{
    TZTRobotsFile file;
    file.Parse(linesOf("User-agent: * # all\nDisallow: /x"));
    TZTRobotsElement copy;
    // The target starts with a record of its own, so the count of 2 further down shows that
    // AssignTo replaces the records instead of adding to them.
    copy.Records.Add()->ItemType = QStringLiteral("old");
    file.Items(0)->AssignTo(copy);
    ASSERT_EQ(copy.Records.Count(), 2);
    // Different addresses mean that the copy owns its records. Sharing them would let the edits
    // below reach the file, and two owners would manage the same objects.
    EXPECT_NE(copy.Records.Items(0), file.Items(0)->Records.Items(0));
    EXPECT_EQ(copy.Records.Items(0)->Comments, QStringLiteral("all"));
    copy.Records.Items(1)->Name = QStringLiteral("/changed");
    copy.Records.AddAgent();
    EXPECT_EQ(file.Items(0)->Records.Count(), 2);
    EXPECT_EQ(file.Items(0)->Records.Items(1)->Name, QStringLiteral("/x"));

    TZTRobotsElement sitemap;
    sitemap.ElementType = reSitemap;
    sitemap.Value = QStringLiteral("http://a.test/s.xml");
    sitemap.Comment = QStringLiteral("c");
    // The other direction: the target is an element inside the file and is changed in place, from
    // an exclusion with two records to a sitemap. Type, value and comment all have to arrive for
    // the shape to match.
    sitemap.AssignTo(*file.Items(0));
    EXPECT_EQ(shape(file), QStringLiteral("S =http://a.test/s.xml#c"));
}

TEST(RobotsDocument, RemoveFreesTheElement)
{
    TZTRobotsFile file;
    file.Parse(linesOf("# a\n# b\n# c"));
    // Taking out the middle element checks that both neighbours stay and keep their order.
    file.Remove(file.Items(1));
    EXPECT_EQ(shape(file), QStringLiteral("C =#a | C =#c"));
    // This element lives on the stack and belongs to no file. Remove has to look it up first and
    // leave it alone, since deleting it would corrupt memory.
    TZTRobotsElement stranger;
    file.Remove(&stranger);
    EXPECT_EQ(file.Count(), 2);
}

TEST(RobotsDocument, TypeNamesInEnumOrder)
{
    // The names are matched to the enum by position, the same order shape() relies on. Changing
    // one without the other would label elements with the wrong type.
    EXPECT_EQ(RobotsElementTypeNames(), QStringList({QStringLiteral("Robots Exclusion"), QStringLiteral("Sitemap"),
                                                     QStringLiteral("Comments"), QStringLiteral("Custom")}));
}

TEST(RobotsDocument, FilesKeepTheirLineBreakAndAreWrittenAsUtf8)
{
    vx::test::TestEnv env;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *firstComment;
        QByteArray saved;
    };
    // The byte E9 followed by a blank is not valid UTF-8, so the second text is read as
    // Windows-1252: E9 is é and 80 is €. They are saved as C3 A9 and E2 82 AC. The byte-order mark
    // of the first text neither reaches the comment nor returns in the saved file.
    const Case cases[] = {
        {"UTF-8 with a byte-order mark, CR LF", QByteArray("\xEF\xBB\xBF# caf\xC3\xA9\r\nUser-agent: *\r\n"), "café",
         QByteArray("# caf\xC3\xA9\r\n\r\nUser-agent: *\r\n\r\n")},
        {"Windows-1252, LF", QByteArray("# caf\xE9 \x80\nUser-agent: *\n"), "café €",
         QByteArray("# caf\xC3\xA9 \xE2\x82\xAC\n\nUser-agent: *\n\n")},
        {"old Mac line breaks", QByteArray("# a\rUser-agent: *"), "a", QByteArray("# a\r\rUser-agent: *\r\r")},
    };
    for (const Case &c : cases) {
        const QString name = env.writeFile(QStringLiteral("robots.txt"), c.bytes);
        TZTRobotsFile file;
        file.LoadFromFile(name);
        ASSERT_EQ(file.Count(), 2) << c.name;
        EXPECT_EQ(file.Items(0)->Comment, QString::fromUtf8(c.firstComment)) << c.name;
        // Saving has to use the object that loaded the file, because it remembers the line break
        // found there. The saved bytes hold one more break after each element, the closing empty
        // line.
        file.SaveToFile(name);
        EXPECT_EQ(vx::test::readFile(name), c.saved) << c.name;
    }

    TZTRobotsFile fresh;
    // A document that was never loaded has no remembered line break and is written with LF. Add()
    // creates an exclusion by default, so records can be added at once.
    fresh.Add()->Records.AddAgent()->Name = QStringLiteral("*");
    const QString created = env.path(QStringLiteral("new.txt"));
    fresh.SaveToFile(created);
    EXPECT_EQ(vx::test::readFile(created), QByteArray("User-agent: *\n\n"));

    TZTRobotsFile missing;
    // A file that cannot be read raises an error, so the caller cannot mistake it for an empty
    // document.
    EXPECT_THROW(missing.LoadFromFile(env.path(QStringLiteral("none.txt"))), vx::Error);
    // Saving does not create missing folders; it fails with the same error type.
    EXPECT_THROW(fresh.SaveToFile(env.path(QStringLiteral("no/such/folder/robots.txt"))), vx::Error);
}

TEST(RobotsDocument, SplittingText)
{
    QString lineBreak;
    // A break at the end closes the last line and adds no empty one, unlike a plain split, which
    // would give a third entry. CR LF counts as a single break.
    EXPECT_EQ(SplitRobotsLines(QStringLiteral("a\r\nb\r\n"), &lineBreak), QStringList({"a", "b"}));
    EXPECT_EQ(lineBreak, QStringLiteral("\r\n"));
    // Empty lines inside the text must survive, since Parse uses them to end a group.
    EXPECT_EQ(SplitRobotsLines(QStringLiteral("a\n\nb"), &lineBreak), QStringList({"a", "", "b"}));
    EXPECT_EQ(lineBreak, QStringLiteral("\n"));
    EXPECT_EQ(SplitRobotsLines(QStringLiteral("one"), &lineBreak), QStringList({"one"}));
    EXPECT_EQ(lineBreak, QStringLiteral("\n"));
    // An empty text has no lines, and the pointer for the line break may be left out.
    EXPECT_TRUE(SplitRobotsLines(QString()).isEmpty());
}

} // namespace

// Meta-tag projects: reading metas from pages, the generated block, ".mtg"
// files and the insertion into the head of pages.
#include "pagetools/MetaProj.h"

#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

// Names are compared without regard to case and stored in lower case. A repeated name replaces the
// content but keeps the first one's place, so "Keywords" with "a,b" and "keywords" with "c" leave
// one tag, at index 0, with content "c".
TEST(MetaProj, ReadingCollapsesNamesAndSkipsHiddenMetas)
{
    TMetaProj p;
    // Of six metas two are left: the keywords fall together, DC.creator is skipped by default, and
    // those in the comment and in the script string are no elements of the page.
    p.LoadFromString(QStringLiteral("<head><meta name=\"Keywords\" content=\"a,b\">"
                                    "<meta name=\"keywords\" content=\"c\">"
                                    "<meta name=\"DC.creator\" content=\"x\">"
                                    "<!-- <meta name=\"author\" content=\"commented\"> -->"
                                    "<script>var s = '<meta name=\"robots\" content=\"none\">';</script>"
                                    "<meta name=\"description\" content=\"Tom &amp; Jerry &quot;live&quot;\">"
                                    "</head>"));
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(p.Tags(0)->Name, QStringLiteral("keywords"));
    EXPECT_EQ(p.Tags(0)->Content, QStringLiteral("c"));
    // Contents are kept as text; writing escapes them again, once.
    EXPECT_EQ(p.Tags(1)->Content, QStringLiteral("Tom & Jerry \"live\""));
    // Tags are joined by CR LF with none behind the last one, and the entities decoded on reading
    // are written again.
    EXPECT_EQ(p.GetContent(), QStringLiteral("<meta name=\"keywords\" content=\"c\" />\r\n"
                                             "<meta name=\"description\" content=\"Tom &amp; Jerry &quot;live&quot;\" />"));

    // Dublin Core tags are read only when asked for.
    TMetaProj dc;
    // The switch has to be set before loading, because tags are filtered while they are read. With
    // a Dublin Core tag in the list the block also starts with the schema link.
    dc.UseDC = true;
    dc.LoadFromString(QStringLiteral("<meta name=\"DC.creator\" content=\"x\"><meta name=\"author\" content=\"y\">"));
    EXPECT_EQ(dc.GetContent(), QStringLiteral("<link rel=\"schema.dc\" href=\"http://purl.org/dc/elements/1.1/\" />\r\n"
                                              "<meta name=\"dc.creator\" content=\"x\" />\r\n"
                                              "<meta name=\"author\" content=\"y\" />"));
}

TEST(MetaProj, HistoryTypes)
{
    // The first part behind "dc." decides, in any case of letters, so "DC.Relation.isPartOf" is a
    // relation like "dc.relation". Coverage.temporal counts as a date, another Dublin Core name
    // such as DC.creator is simple, and a name without the prefix, even an empty one, is standard.
    const struct { const char *name; THistoryType type; } cases[] = {
        {"DC.Language", dcLanguage}, {"dc.subject", dcSubject}, {"DC.Relation.isPartOf", dcRelation},
        {"dc.relation", dcRelation}, {"DC.Format.extent", dcFormat}, {"DC.Date.modified", dcDate},
        {"DC.Coverage.temporal", dcDate}, {"DC.creator", dcSimple}, {"keywords", dcStandart}, {"", dcStandart},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetHistoryType(QString::fromLatin1(c.name)), c.type) << c.name;
}

TEST(MetaProj, EncodingAndEscaping)
{
    EXPECT_EQ(SpecialSymbols().size(), 104);
    // The encode switch affects the named references for characters such as the accented e or the
    // euro sign. Quotes, angle brackets and ampersands are escaped either way, since a content
    // could otherwise break out of its attribute.
    const struct { const char *content; bool encode; const char *written; } cases[] = {
        {"a\"b<c>d&e", true, "a&quot;b&lt;c&gt;d&amp;e"},
        {"a\"b<c>d&e", false, "a&quot;b&lt;c&gt;d&amp;e"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93", true, "caf&eacute; &euro; &ndash;"},
        {"caf\xC3\xA9", false, "caf\xC3\xA9"},
        // A content from a foreign page cannot end its attribute.
        {"x\" onload=\"alert(1)", false, "x&quot; onload=&quot;alert(1)"},
    };
    for (const auto &c : cases) {
        TMetaProj p;
        p.AddTag(QStringLiteral("description"), QString::fromUtf8(c.content), QString(), QString());
        p.SetEncode(c.encode);
        EXPECT_EQ(p.Tags(0)->GetContent(), QString::fromUtf8(c.written)) << c.content;
        // What is written reads back as the same text.
        TMetaProj back;
        back.LoadFromString(p.GetContent());
        ASSERT_EQ(back.Count(), 1);
        EXPECT_EQ(back.Tags(0)->Content, QString::fromUtf8(c.content));
    }
    TMetaProj p;
    p.AddTag(QStringLiteral("author"), QStringLiteral("plain"), QString(), QString());
    // The question covers the whole list: the plain author gives false, and one ">" in a second
    // tag turns it true.
    EXPECT_FALSE(p.HasSpecialSymbols());
    p.AddTag(QStringLiteral("description"), QStringLiteral("5 > 4"), QString(), QString());
    EXPECT_TRUE(p.HasSpecialSymbols());
}

TEST(MetaProj, ControlCharactersInContents)
{
    // Control characters are written as blanks, so they are read as blanks: a
    // content of nothing else is empty and stays out of the block, as it does
    // when it is read back.
    TMetaProj p;
    p.LoadFromString(QStringLiteral("<head><meta name=\"description\" content=\"one\ntwo\">"
                                    "<meta name=\"x\" content=\"\x02\">\n</head>"));
    // The blank tag still counts in the list; it is left out when the block is written.
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(p.Tags(0)->Content, QStringLiteral("one two"));
    EXPECT_EQ(p.Tags(1)->Content, QStringLiteral(" "));
    EXPECT_EQ(p.GetContent(), QStringLiteral("<meta name=\"description\" content=\"one two\" />"));

    // A typed content of control characters neither writes a tag nor removes
    // the page's own one on an insert.
    TMetaProj typed;
    typed.SetStandartTag(QStringLiteral("keywords"), QStringLiteral("\t\x01"), QString());
    EXPECT_EQ(typed.GetContent(), QString());
    QString page = QStringLiteral("<head>\n<meta name=\"keywords\" content=\"k\">\n</head>");
    // The result is 0, success, although the project has nothing to write. The page's own tag
    // stays, but is rewritten in the project's form with a closing slash.
    EXPECT_EQ(typed.InsertInHTMLText(page), 0);
    EXPECT_EQ(page, QStringLiteral("<head>\n<meta name=\"keywords\" content=\"k\" />\n</head>"));
}

TEST(MetaProj, ExpiresIsKeptAsDateAndWrittenInGMT)
{
    // A date alone is stored, so the time of day is taken from the clock when the tag is written.
    // Without a fixed clock the expected text would change with each second.
    vx::setFixedNow(QDateTime(QDate(2024, 12, 1), QTime(10, 30, 15)));
    // The stored day with the clock's 10:30:15 is local time and converted to UTC. The C locale
    // gives English day and month names, as HTTP dates need, whatever the user's language is.
    const QString jan15 = QLocale::c().toString(QDateTime(QDate(2025, 1, 15), QTime(10, 30, 15)).toUTC(),
                                                 QStringLiteral("ddd, d MMM yyyy hh:mm:ss"))
                          + QStringLiteral(" GMT");
    // The 08:00:00 of the first content is lost, as the day alone is stored, so both date forms
    // are written alike. "never" and "0" pass unchanged; "soon" is no date and is kept in the tag
    // but written as NEVER.
    const struct { const char *content; const char *stored; QString written; } cases[] = {
        {"Wed, 15 Jan 2025 08:00:00 GMT", "2025-01-15", jan15},
        {"2025-01-15", "2025-01-15", jan15},
        {"never", "never", QStringLiteral("never")},
        {"0", "0", QStringLiteral("0")},
        {"soon", "soon", QStringLiteral("NEVER")},
    };
    for (const auto &c : cases) {
        TMetaProj p;
        // The tag has no name; the fourth argument holds its http-equiv key.
        p.AddTag(QString(), QString::fromLatin1(c.content), QString(), QStringLiteral("expires"));
        EXPECT_EQ(p.Tags(0)->Content, QString::fromLatin1(c.stored)) << c.content;
        EXPECT_EQ(p.Tags(0)->GetContent(), c.written) << c.content;
    }
    // In a zone more than ten and a half hours ahead of UTC, the conversion falls on 14 January,
    // so the day is not insisted on when TZ is set.
    EXPECT_TRUE(jan15.startsWith(QStringLiteral("Wed, 15 Jan 2025")) || qEnvironmentVariableIsSet("TZ"));
    // The clock is shared by the whole program, and a later test would otherwise see December
    // 2024.
    vx::resetClock();
}

TEST(MetaProj, GeneratedBlockForms)
{
    TMetaProj p;
    p.SetStandartTag(QStringLiteral("author"), QStringLiteral("Ann"), QString());
    p.SetStandartTag(QString(), QStringLiteral("never"), QStringLiteral("expires"));
    // Without a DTD set, the block has the XHTML form: lower case and closing slashes. HTML 4.01
    // below gets capitals and no slash.
    EXPECT_EQ(p.GetContent(), QStringLiteral("<meta name=\"author\" content=\"Ann\" />\r\n"
                                             "<meta http-equiv=\"expires\" content=\"never\" />"));
    p.DTDVersion = dtdHTML401;
    EXPECT_EQ(p.GetContent(), QStringLiteral("<META NAME=\"author\" CONTENT=\"Ann\">\r\n"
                                             "<META HTTP-EQUIV=\"expires\" CONTENT=\"never\">"));
    // An emptied field drops its tag from the block; an unticked tag too.
    p.DTDVersion = dtdXHTML1;
    p.SetStandartTag(QStringLiteral("author"), QString(), QString());
    EXPECT_EQ(p.GetContent(), QStringLiteral("<meta http-equiv=\"expires\" content=\"never\" />"));
    // The emptied author keeps its place in the list, so expires is still at index 1.
    p.Tags(1)->Generated = false;
    EXPECT_EQ(p.GetContent(), QString());
}

TEST(MetaProj, MtgFiles)
{
    vx::test::TestEnv env;
    TMetaProj p;
    p.SetStandartTag(QStringLiteral("description"), QStringLiteral("Caf\u00e9 \u4e2d & more"), QString());
    p.SetStandartTag(QStringLiteral("keywords"), QStringLiteral("a, b"), QString());
    const QString base = env.path(QStringLiteral("tags"));
    // The name has no extension, so saving adds ".mtg" and remembers the full name.
    p.SaveToFile(base);
    EXPECT_EQ(p.CurrentFileName, base + QStringLiteral(".mtg"));

    TMetaProj back;
    back.LoadFromFile(base + QStringLiteral(".mtg"));
    // The Chinese character is not in Windows-1252, so equality also shows that project files keep
    // Unicode.
    EXPECT_EQ(back.GetContent(), p.GetContent());
    EXPECT_EQ(back.CurrentFileName, base + QStringLiteral(".mtg"));

    // Any HTML text reads as a project; only ".mtg" files are its own file.
    const QString page = env.writeFile(QStringLiteral("page.html"),
                                       "<meta name=\"author\" content=\"\xE9t\xE9\">"); // Windows-1252
    // Loading replaces the tags that were there. It also clears CurrentFileName, which still held
    // the project's name from the load before, so the page is not taken for the project's file.
    back.LoadFromFile(page);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Tags(0)->Content, QStringLiteral("\u00e9t\u00e9"));
    EXPECT_TRUE(back.CurrentFileName.isEmpty());

    EXPECT_THROW(back.LoadFromFile(env.path(QStringLiteral("missing.mtg"))), vx::Error);
}

TEST(MetaProj, InsertTable)
{
    TMetaProj p;
    p.SetStandartTag(QStringLiteral("description"), QStringLiteral("New"), QString());
    p.SetStandartTag(QStringLiteral("keywords"), QStringLiteral("k"), QString());
    // The block goes right behind the head tag. Metas with a name in the project are replaced
    // wherever they stand; other named ones, such as generator, are rewritten ahead of them. The
    // charset meta has no name and stays in place. Example: a head with an old description and a
    // title gets the new description and the keywords first, then the title. Line breaks follow
    // the page, LF or CR LF, not the CR LF of GetContent.
    const struct
    {
        const char *name;
        const char *in;
        // 0 is inserted, 1 no head found, 2 nothing but blanks in the text. With 1 and 2 the text
        // has to stay as it was.
        int result;
        const char *out; // nullptr: unchanged
    } cases[] = {
        {"no head", "<html><body>x</body></html>", 1, nullptr},
        {"empty text", "  ", 2, nullptr},
        {"plain head",
         "<html>\n<head>\n<title>t</title>\n<meta name=\"description\" content=\"old\">\n</head>\n</html>",
         0,
         "<html>\n<head>\n<meta name=\"description\" content=\"New\" />\n<meta name=\"keywords\" content=\"k\" />\n"
         "<title>t</title>\n</head>\n</html>"},
        {"head with attributes", "<html><head lang=\"en\"><title>t</title></head></html>", 0,
         "<html><head lang=\"en\">\n<meta name=\"description\" content=\"New\" />\n"
         "<meta name=\"keywords\" content=\"k\" />\n<title>t</title></head></html>"},
        {"charset kept, others kept in the project's form",
         "<head>\n<meta charset=\"utf-8\">\n<META NAME=\"generator\" CONTENT=\"ed\">\n"
         "<meta name=\"Description\" content=\"old\">\n</head>",
         0,
         "<head>\n<meta name=\"generator\" content=\"ed\" />\n<meta name=\"description\" content=\"New\" />\n"
         "<meta name=\"keywords\" content=\"k\" />\n<meta charset=\"utf-8\">\n</head>"},
        {"a comment holding a meta is left alone",
         "<head>\n<!-- <meta name=\"description\" content=\"c\"> -->\n<meta name=\"description\" content=\"d\">\n</head>",
         0,
         "<head>\n<meta name=\"description\" content=\"New\" />\n<meta name=\"keywords\" content=\"k\" />\n"
         "<!-- <meta name=\"description\" content=\"c\"> -->\n</head>"},
        {"a meta right behind the head tag", "<head><meta name=\"keywords\" content=\"x\"></head>", 0,
         "<head>\n<meta name=\"description\" content=\"New\" />\n<meta name=\"keywords\" content=\"k\" />\n"
         "</head>"},
        {"line breaks of the page",
         "<head>\r\n<meta name=\"keywords\" content=\"x\">\r\n</head>\r\n", 0,
         "<head>\r\n<meta name=\"description\" content=\"New\" />\r\n<meta name=\"keywords\" content=\"k\" />\r\n"
         "</head>\r\n"},
        // The parser drops an unfinished start tag at the next "<"; removing the
        // meta behind it must not let it run on into "author" and become a meta.
        {"an unfinished tag before a meta",
         "<head>\n<meta name=<meta name=\"keywords\" content=\"x\">\n\"author\" content=\"a\">\n</head>", 0,
         "<head>\n<meta name=\"description\" content=\"New\" />\n<meta name=\"keywords\" content=\"k\" />\n"
         "\"author\" content=\"a\">\n</head>"},
        // An unfinished end tag or declaration reads as its text; that stays.
        {"an unfinished end tag before a meta",
         "<head>\n<title>t</title>\nx </y <meta name=\"keywords\" content=\"x\">z>\n</head>", 0,
         "<head>\n<meta name=\"description\" content=\"New\" />\n<meta name=\"keywords\" content=\"k\" />\n"
         "<title>t</title>\nx y z>\n</head>"},
    };
    for (const auto &c : cases) {
        // The insertion changes its argument in place, so each case works on a copy of its own.
        QString text = QString::fromUtf8(c.in);
        EXPECT_EQ(p.InsertInHTMLText(text), c.result) << c.name;
        EXPECT_EQ(text, QString::fromUtf8(c.out ? c.out : c.in)) << c.name;
        if (c.result != 0)
            continue;
        // A second insert changes nothing more.
        QString again = text;
        // The first insert leaves the project's own tags in the page. The second has to find and
        // replace them, or each run would add another block.
        EXPECT_EQ(p.InsertInHTMLText(again), 0) << c.name;
        EXPECT_EQ(again, text) << c.name;
    }
}

TEST(MetaProj, InsertIntoFilesAndFolders)
{
    vx::test::TestEnv env;
    TMetaProj p;
    p.SetStandartTag(QStringLiteral("description"), QStringLiteral("Pfeil \u2192 Caf\u00e9"), QString());
    const QString site = env.path(QStringLiteral("site"));
    // The lone E9 makes this page Windows-1252, which the insertion has to keep when it writes the
    // file back.
    const QString index = env.writeFile(QStringLiteral("site/index.html"), "<head></head><p>caf\xE9</p>");
    const QString page = env.writeFile(QStringLiteral("site/page.htm"), "<html><body>no head</body></html>");
    env.writeFile(QStringLiteral("site/notes.txt"), "<head></head>");
    const QString deep = env.writeFile(QStringLiteral("site/sub/deep.html"), "<head></head>");

    // Both .html and .htm are listed, the text file is not, and the search does not go down into
    // "sub".
    EXPECT_EQ(InsertFolderFiles(site), (QStringList{index, page}));

    EXPECT_EQ(p.InsertInHTMLFile(index), 0);
    // The page keeps Windows-1252; what that code page lacks becomes a reference.
    EXPECT_EQ(vx::test::readFile(index),
              QByteArray("<head>\n<meta name=\"description\" content=\"Pfeil &#8594; Caf\xE9\" />\n</head><p>caf\xE9</p>"));
    EXPECT_EQ(p.InsertInHTMLFile(page), 1);
    EXPECT_EQ(vx::test::readFile(page), QByteArray("<html><body>no head</body></html>"));
    EXPECT_EQ(p.InsertInHTMLFile(env.path(QStringLiteral("site/gone.html"))), 2);
    // An empty file counts as a page without a head, 1, whereas blank text handed to
    // InsertInHTMLText gives 2. For files, 2 means that there is no such file.
    EXPECT_EQ(p.InsertInHTMLFile(env.writeFile(QStringLiteral("empty.html"), "")), 1);
    // Nothing was inserted into the file below the folder, so its bytes are the ones written at
    // the start.
    EXPECT_EQ(vx::test::readFile(deep), QByteArray("<head></head>"));

    EXPECT_EQ(InsertLogLine(0, index), index + QStringLiteral(": Successfully inserted."));
    EXPECT_EQ(InsertLogLine(1, page), page + QStringLiteral(": Head section not found."));
    EXPECT_EQ(InsertLogLine(2, deep), deep + QStringLiteral(": File not found."));
}

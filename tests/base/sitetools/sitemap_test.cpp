// The site map generator without its window: the XML index against golden
// files and the Sitemaps 0.9 schema, the HTML site map's lines and page,
// the imports, and the project's list file.
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "sitetools/ztSiteMapList.h"
#include "sitetools/ztSiteMapOutput.h"
#include "support/TestEnv.h"
#include "support/TestPaths.h"
#include "web/ztSiteMapManager.h"
#include "web/ztSiteMapURLSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

namespace {

// The golden files and the schema are read from the source tree; what a test writes itself goes to
// paths taken from env.path().
QString dataFile(const QString &name)
{
    return vxTestSourceDir() + QStringLiteral("/base/sitetools/data/sitemap/") + name;
}

// QDateTime takes these fields as local time, so the moment they stand for depends on the zone in
// force. XMLIndexWithDefaults therefore sets its ZoneScope before it calls this.
TDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return vx::toTDateTime(QDateTime(QDate(y, m, d), QTime(h, n, s)));
}

// The elements of a sitemap in order, one line each ("{ns}urlset",
// "url", "loc=..."), whatever its layout, comments and declarations.
QStringList elementsOf(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    // Holds the characters read since the last start tag. Blanks between elements gather here too,
    // but the next start tag clears them, so "<url> <loc>a</loc></url>" gives "url" and "loc=a".
    QString text;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartDocument())
            out << QStringLiteral("encoding=") + r.documentEncoding().toString().toUpper();
        if (r.isStartElement()) {
            text.clear();
            if (r.name() == QLatin1String("urlset"))
                out << QLatin1Char('{') + r.namespaceUri().toString() + QStringLiteral("}urlset");
            else if (r.name() == QLatin1String("url"))
                out << QStringLiteral("url");
        }
        // The reader may hand over one text in several tokens, for instance around an entity, so
        // the parts are joined instead of each replacing the last.
        if (r.isCharacters())
            text += r.text();
        // A leaf is listed at its end tag, when its text is complete; "url" and "urlset" were
        // already listed at their start tags.
        if (r.isEndElement() && r.name() != QLatin1String("url") && r.name() != QLatin1String("urlset"))
            out << r.name().toString() + QLatin1Char('=') + text.trimmed();
    }
    // atEnd() is also true after a parse error. Without this check two files broken at the same
    // place would give equal lists and pass as the same.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

QByteArray readAll(const QString &file)
{
    QFile f(file);
    // A failed open is reported but does not stop the function: readAll() then gives an empty
    // array and the caller goes on with that.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    return f.readAll();
}

// A file with these bytes (made with its folder), its name returned.
QString writeFile(const QString &file, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    // Truncating lets a test write one name several times, as BrokenOrHostileXMLIsRefused does in
    // its loop, without the tail of a longer text staying behind a shorter one.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    f.write(bytes);
    // The QFile closes as the function returns, which flushes the bytes before the caller opens
    // the file by its name.
    return file;
}

// Checks a written sitemap against the schema with xmllint.
void expectValid(const QString &file)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // An ASSERT returns from the function it stands in, so this one has to return void, and the
    // calling test still goes on after a failure here.
    ASSERT_FALSE(xmllint.isEmpty()) << "xmllint (libxml2-utils) is needed";
    QProcess p;
    p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--schema"), dataFile(QStringLiteral("sitemap-0.9.xsd")), file});
    // False when the program did not start or ran past 30 seconds. The exit code below would mean
    // nothing then, so this check comes first.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// Sets the local time zone for one test.
class ZoneScope
{
public:
    ZoneScope(vx::test::TestEnv &env, const char *tz) : m_env(env)
    {
        // The C library may keep the zone it read earlier, so a change of TZ has to be followed by
        // tzset().
        m_env.setEnv("TZ", QByteArray(tz));
        tzset();
    }
    ~ZoneScope()
    {
        // Runs when the test's scope ends, also when an ASSERT returns early. The environment is a
        // fixture member and so outlives this object, which holds it by reference.
        m_env.setEnv("TZ", std::nullopt);
        tzset();
    }

private:
    vx::test::TestEnv &m_env;
};

// The HTML site map options as every run starts with them.
void resetSiteMapOptions()
{
    // The options are globals, so they outlast the test that sets them. SetUp and TearDown both
    // call this, and a test may change those listed here without putting them back.
    SiteMapTemplateFile.clear();
    SiteMapCSSFile.clear();
    SiteMapRelativeURLs = false;
    SiteMapShowTitle = SiteMapShowDescription = SiteMapShowURL = true;
    SiteMapShowContent = false;
    SiteMapLinkTitle = true;
    SiteMapLinkDescription = SiteMapLinkURL = SiteMapLinkContent = false;
    SiteMapContentLength = 200;
}

class SiteMapTools : public ::testing::Test
{
protected:
    void SetUp() override { resetSiteMapOptions(); }
    void TearDown() override
    {
        // The default locale belongs to the whole process. GoogleTest runs TearDown after a failed
        // ASSERT too, so a German or French locale does not reach the next test.
        QLocale::setDefault(QLocale::c());
        resetSiteMapOptions();
    }
    TXMLUrlItem *add(const char *url, int level = 0)
    {
        // The manager makes the item and keeps it in its list; tests change it through the pointer
        // and never delete it. Defaults such as DefPriority are set before this call.
        TXMLUrlItem *item = m.NewNode(QString::fromUtf8(url));
        item->Level = level;
        return item;
    }
    QList<TXMLUrlItem *> items() const
    {
        // A new list of the same pointers at each call, so a second expectGolden() writes the
        // items as they stand at that moment.
        QList<TXMLUrlItem *> out;
        for (int i = 0; i < m.XMLUrlItems()->Count(); ++i)
            out << m.XMLUrlItems()->Items(i);
        return out;
    }
    // Writes the items, checks the schema and the golden file.
    void expectGolden(const char *golden)
    {
        const QString file = env.path(QStringLiteral("out.xml"));
        WriteXMLSiteMap(file, items());
        // elementsOf() drops attributes and layout, so the comparison below cannot notice a change
        // there; the schema check reads the file as it was written.
        expectValid(file);
        EXPECT_EQ(elementsOf(readAll(file)), elementsOf(readAll(dataFile(QString::fromLatin1(golden)))));
    }

    // GoogleTest builds a new fixture for each test, so items and defaults set on the manager do
    // not carry over. The environment is declared first and is therefore destroyed after the
    // manager.
    vx::test::TestEnv env;
    TLinkCheckManager m;
};

} // namespace

TEST_F(SiteMapTools, XMLIndexWithDefaults)
{
    // POSIX zone strings count west as positive, so "ABC-2" lies two hours east of UTC and has no
    // summer time: 13:45:09 below is 11:45:09 UTC. It has to stand before at(), which uses the
    // zone.
    ZoneScope zone(env, "ABC-2");
    for (const char *url : {"http://127.0.0.1/", "http://127.0.0.1/a.html?x=1&y=2"})
        add(url)->Lastmod = at(2024, 5, 7, 13, 45, 9);
    // Gets no Lastmod here, so the index also has to cope with the value an item is made with.
    add("http://127.0.0.1/never-fetched.html");
    expectGolden("defaults.xml");
}

TEST_F(SiteMapTools, XMLIndexWithAutomaticPriorityInAnyLocale)
{
    // 2 stands for the automatic priority, which the list shows with "(Auto)" in
    // PriorityTextsOfTheList. It is set before the items are made.
    m.DefPriority = 2;
    // -1 is the mode for which the list shows "None" instead of a date.
    m.LastmodMode = -1;
    add("http://127.0.0.1/", 0)->Changefreq = cfDaily;
    // All four items share the automatic priority, so the level is what can set their priorities
    // apart; level 1 reads 0.60 in the list's test.
    add("http://127.0.0.1/one.html", 1);
    add("http://127.0.0.1/dir/two.html", 2);
    add("http://127.0.0.1/added.html", kAddedURLLevel);
    expectGolden("auto_priority.xml");
    // A decimal comma in the user's locale changes nothing in the file.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    expectGolden("auto_priority.xml");
}

TEST_F(SiteMapTools, XMLIndexWithFixedDateAndOwnPriorities)
{
    // The date comes from the manager here; none of the items below is given a Lastmod of its own.
    m.LastmodMode = 2;
    m.LastmodCustom = at(2024, 5, 1, 15, 30);
    // 1.5 and -1 lie outside the protocol's range of 0.0 to 1.0, so the schema check in
    // expectGolden() fails if either is written as it stands.
    const struct
    {
        const char *url;
        // A float does not hold these decimals exactly: 0.7f widened to double is about 0.69999999
        // and 0.9f about 0.89999998. The writer has to round, or such digits would show in the
        // file.
        float priority; // as the defaults dialog keeps it
        TChangeFrequency freq;
    } cases[] = {
        {"http://127.0.0.1/p07.html", 0.7f, cfAlways},  {"http://127.0.0.1/p09.html", 0.9f, cfHourly},
        {"http://127.0.0.1/p10.html", 1.0f, cfWeekly},  {"http://127.0.0.1/p00.html", 0.0f, cfMonthly},
        {"http://127.0.0.1/p05.html", 0.5f, cfYearly},  {"http://127.0.0.1/p15.html", 1.5f, cfNever},
        {"http://127.0.0.1/none.html", -1.0f, cfNone},
    };
    // The defaults change before each add() while the index is written once after the loop, so an
    // item has to take them over when it is made.
    for (const auto &c : cases) {
        m.DefPriority = c.priority;
        m.DefChangeFreq = c.freq;
        add(c.url);
    }
    // French writes a decimal comma too. The locale changes after the items are made, so it is the
    // writing that is put to the test.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    expectGolden("lastmod_custom.xml");
}

TEST_F(SiteMapTools, AddressesAreEscapedForTheIndex)
{
    // In "a%2g%%41.html?p=100%" the "g" is no hex digit, so "%2g" becomes "%252g"; the next "%" is
    // followed by another and becomes "%25"; "%41" is a whole escape and stays; the last "%" has
    // nothing after it and becomes "%25".
    const struct
    {
        const char *loc, *written;
    } cases[] = {
        {"http://127.0.0.1/a.html?x=1&y=2", "http://127.0.0.1/a.html?x=1&y=2"},
        {"http://127.0.0.1/%C3%BC.html", "http://127.0.0.1/%C3%BC.html"},
        {"http://127.0.0.1/\xc3\xbc page.html", "http://127.0.0.1/%C3%BC%20page.html"},
        // A "%" that starts no escape is one itself.
        {"http://127.0.0.1/50%.html", "http://127.0.0.1/50%25.html"},
        {"http://127.0.0.1/a%2g%%41.html?p=100%", "http://127.0.0.1/a%252g%25%41.html?p=100%25"},
        {"http://127.0.0.1/\xc3\xbc 5%.html", "http://127.0.0.1/%C3%BC%205%25.html"},
        {"http://127.0.0.1/it's.html", "http://127.0.0.1/it's.html"},
    };
    // add() also puts each address into the manager's list, so the file written after the loop
    // holds all of them.
    for (const auto &c : cases)
        EXPECT_EQ(SiteMapXMLLoc(add(c.loc)), QString::fromUtf8(c.written)) << c.loc;
    const QString file = env.path(QStringLiteral("out.xml"));
    WriteXMLSiteMap(file, items());
    expectValid(file);
    // The protocol's table of escapes: "&" and "'" as entities.
    const QByteArray xml = readAll(file);
    // There are two layers: SiteMapXMLLoc() gives percent escapes and leaves "&" alone, as the
    // table shows, and the entities appear when the XML is written.
    EXPECT_TRUE(xml.contains("<loc>http://127.0.0.1/a.html?x=1&amp;y=2</loc>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<loc>http://127.0.0.1/it&apos;s.html</loc>")) << xml.constData();
    // Looks at the whole file, so the XML declaration and the attributes must be quoted with
    // double quotes as well.
    EXPECT_FALSE(xml.contains('\'')) << xml.constData();
}

TEST_F(SiteMapTools, PriorityTextsOfTheList)
{
    // Level 1 is what makes the automatic priority 0.60 in the table below.
    TXMLUrlItem *item = add("http://127.0.0.1/", 1);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct
    {
        double priority;
        const char *text;
    } cases[] = {{2, "0.60 (Auto)"}, {3, "0.60 (Auto)"}, {0.5, "0.50"}, {0, "0.00"}, {-1, "None"}};
    // One item is changed again and again, so the cell text has to be worked out from its present
    // values. 2 and 3 both read as automatic, and the point stays a point under the German locale.
    for (const auto &c : cases) {
        item->Priority = c.priority;
        EXPECT_EQ(SiteMapCellText(item, smcPriority), QLatin1String(c.text)) << c.priority;
    }
    item->LastmodMode = -1;
    EXPECT_EQ(SiteMapCellText(item, smcModified), QStringLiteral("None"));
    // The mode has to be set back first, as -1 would still give "None". Mode 0 with a zero date
    // gives an empty cell: no date is known, which differs from a date left out on purpose.
    item->LastmodMode = 0;
    item->Lastmod = 0;
    EXPECT_EQ(SiteMapCellText(item, smcModified), QString());
}

// ---- HTML site map -------------------------------------------------------------------------

TEST_F(SiteMapTools, HTMLLinesFollowTheOptions)
{
    TXMLUrlItem *item = add("http://127.0.0.1/dir/page.html");
    item->Title = QStringLiteral("Title");
    item->Description = QStringLiteral("Desc");
    const QString url = QStringLiteral("http://127.0.0.1/dir/page.html");
    // Defaults: title linked, description and URL plain, no sample.
    EXPECT_EQ(BuildSiteMapBody({item}, m.BaseURL(), QStringLiteral("index.html")),
              QStringList{"<br /><span class=\"sm_title\"><a href=\"" + url + "\">Title</a></span><br />"
                          "<span class=\"sm_description\">Desc</span><br />"
                          "<span class=\"sm_url\">" + url + "</span><br />"});
    // The texts are compared exactly, blanks in the tags included: with the title alone the line
    // closes with "<br/>", while the break that opens it is "<br />".
    SiteMapLinkTitle = false;
    SiteMapShowDescription = false;
    SiteMapShowURL = false;
    EXPECT_EQ(BuildSiteMapBody({item}, m.BaseURL(), {}), QStringList{"<br /><span class=\"sm_title\">Title</span><br/>"});
    // With every part switched off an item still yields its opening break, so two items give two
    // lines. The parentheses below keep the macro from splitting its arguments at the comma in the
    // braces.
    SiteMapShowTitle = false;
    EXPECT_EQ(BuildSiteMapBody({item, item}, m.BaseURL(), {}), (QStringList{"<br />", "<br />"}));
}

TEST_F(SiteMapTools, HostileTextsStayText)
{
    // The quote would end an href attribute and the rest would start a tag, if the address were
    // written as it stands.
    TXMLUrlItem *item = add("http://127.0.0.1/x.html?a=\"><script>");
    item->Title = QStringLiteral("<script>alert(1)</script>");
    item->Description = QStringLiteral("a & \"b\"");
    // Puts the address into a link of its own besides the title's, so it is written both as an
    // attribute and as text.
    SiteMapLinkURL = true;
    // value(0) gives an empty string for an empty list instead of failing on the index; the checks
    // for escaped text below then report it.
    const QString line = BuildSiteMapBody({item}, m.BaseURL(), {}).value(0);
    EXPECT_FALSE(line.contains(QStringLiteral("<script"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    EXPECT_TRUE(line.contains(QStringLiteral("a &amp; &quot;b&quot;")));
    EXPECT_FALSE(line.contains(QStringLiteral("?a=\""))) << "an address cannot close its attribute";

    const QString file = env.path(QStringLiteral("map.html"));
    // The title is passed raw and escaped by the writer, while the line was escaped by
    // BuildSiteMapBody() and must go in unchanged; a second escaping would show its tags as text.
    WriteHTMLSiteMap(file, {line}, QStringLiteral("<b>Site</b>"));
    const QString page = QString::fromUtf8(readAll(file));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>&lt;b&gt;Site&lt;/b&gt;</title>")));
    EXPECT_TRUE(page.contains(line));
    // No template or style sheet is set here, so the page has to bring the rules for its classes
    // itself.
    EXPECT_TRUE(page.contains(QStringLiteral(".sm_title")));
    EXPECT_TRUE(page.contains(QStringLiteral("charset=utf-8")));
}

TEST_F(SiteMapTools, ExternalTemplateAndStyleSheet)
{
    // The bars show what each marker turns into. "<#OTHER>" is a marker the writer does not know,
    // and it leaves nothing between the second bar and "</head>".
    SiteMapTemplateFile = writeFile(env.path(QStringLiteral("own/tpl.html")),
                                    "<html><head><#TITLE>|<#TEMPLATECSS>|<#OTHER></head><body><#SITEMAP></body></html>");
    SiteMapCSSFile = writeFile(env.path(QStringLiteral("own/map.css")), "body{}");
    // The page goes to another folder than the sheet, so the bare "map.css" in its link works
    // because a copy is placed beside the page.
    const QString out = env.path(QStringLiteral("out/map.tmp"));
    QDir().mkpath(QFileInfo(out).path());
    WriteHTMLSiteMap(out, {QStringLiteral("<br />"), QStringLiteral("<br />")}, QStringLiteral("T"));
    // The lines are joined with a line feed between them and none after the last.
    EXPECT_EQ(QString::fromUtf8(readAll(out)),
              QStringLiteral("<html><head>T|<link rel=\"stylesheet\" type=\"text/css\" href=\"map.css\" />|</head>"
                             "<body><br />\n<br /></body></html>"));
    EXPECT_TRUE(QFileInfo::exists(env.path(QStringLiteral("out/map.css")))) << "the sheet lies beside the page";
}

TEST_F(SiteMapTools, RelativeLinksGetTheDefaultPage)
{
    SiteMapRelativeURLs = true;
    m.SetBaseURL(QStringLiteral("http://127.0.0.1/"));
    const struct
    {
        const char *url, *target;
    } cases[] = {
        {"http://127.0.0.1/", "index.html"},
        {"http://127.0.0.1/dir/", "dir/index.html"},
        {"http://127.0.0.1/dir/a.html", "dir/a.html"},
        {"http://other.test/b.html", "http://other.test/b.html"},
    };
    for (const auto &c : cases) {
        TXMLUrlItem *item = add(c.url);
        EXPECT_EQ(SiteMapLinkTarget(item, m.BaseURL(), QStringLiteral("index.html")), QLatin1String(c.target)) << c.url;
    }
}

TEST_F(SiteMapTools, ContentSamples)
{
    // The literal is split because "e" is a hex digit and would be read as part of the escape
    // before it. The tab, the double blank and the line feed test that white space shrinks to
    // single blanks and vanishes at the ends.
    const QString file = writeFile(env.path(QStringLiteral("page.html")), "<html><head><meta charset=\"utf-8\"><title>t</title></head><body>\t<p>Gr\xc3\xbc\xc3\x9f"
            "e\tan  alle</p>  \n</body></html>");
    const QString text = QStringLiteral("Grüße an alle"); // 13 characters
    // The limit counts QString characters, not bytes, and includes the dots: at 12 there are 9
    // characters plus "...", at 3 the dots alone, and at 2 the dots no longer fit, so the text is
    // just cut.
    const struct
    {
        int length;
        QString sample;
    } cases[] = {
        {13, text},                            // exactly at the limit: whole
        {200, text},
        {12, QStringLiteral("Grüße an ...")}, // longer: cut, as long as the limit
        {3, QStringLiteral("...")},
        {2, QStringLiteral("Gr")},             // never a negative length
        {0, QString()},
    };
    for (const auto &c : cases) {
        const QString sample = SiteMapContentSample(file, c.length);
        EXPECT_EQ(sample, c.sample) << c.length;
        EXPECT_LE(sample.size(), c.length);
    }
    // Read as a browser shows it: references resolved, a "%" is text.
    const QString coded = writeFile(env.path(QStringLiteral("coded.html")),
                                    "<body>Use %04d &#8212; 100%41 &quot;x&quot;</body>");
    EXPECT_EQ(SiteMapContentSample(coded, 200), QStringLiteral("Use %04d \u2014 100%41 \"x\""));
    // No file name and a missing file both give an empty sample, where the imports throw for a
    // missing file.
    EXPECT_EQ(SiteMapContentSample(QString(), 200), QString());
    EXPECT_EQ(SiteMapContentSample(env.path(QStringLiteral("missing.html")), 200), QString());
}

TEST_F(SiteMapTools, SortOrders)
{
    // Made in the order b, a, c, so that the default order, ascending and descending all give
    // different lists.
    TXMLUrlItem *b = add("http://127.0.0.1/b");
    TXMLUrlItem *a = add("http://127.0.0.1/a");
    TXMLUrlItem *c = add("http://127.0.0.1/c");
    QList<TXMLUrlItem *> list{b, a, c};
    // Sorts the list passed in, in place. The default leaves the order as it is, and each later
    // call starts from the result of the one before.
    SortSiteMapItems(list, smsDefault);
    EXPECT_EQ(list, (QList<TXMLUrlItem *>{b, a, c}));
    SortSiteMapItems(list, smsAscending);
    EXPECT_EQ(list, (QList<TXMLUrlItem *>{a, b, c}));
    SortSiteMapItems(list, smsDescending);
    EXPECT_EQ(list, (QList<TXMLUrlItem *>{c, b, a}));
}

// ---- imports ---------------------------------------------------------------------------------

TEST_F(SiteMapTools, XMLImportTable)
{
    // Under this locale "0.8" is read correctly if the parsing does not follow the user's decimal
    // comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString file = writeFile(env.path(QStringLiteral("import.xml")), R"(<?xml version="1.0" encoding="UTF-8"?>
<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">
 <url><loc>http://127.0.0.1/a.html</loc><changefreq>fortnightly</changefreq><priority>0.8</priority>
      <lastmod>2024-05-01</lastmod></url>
 <url><loc>http://127.0.0.1/b.html</loc><priority>zero point eight</priority><changefreq>WEEKLY</changefreq>
      <lastmod>2024-05-02T10:20:30+00:00</lastmod></url>
 <url><loc>http://127.0.0.1/c.html</loc><priority>1.5</priority></url>
 <url><loc>http://127.0.0.1/d.html</loc><priority>-0.1</priority></url>
 <url><loc>not an address</loc><priority>0.3</priority></url>
 <url><priority>0.3</priority></url>
 <url><loc>http://127.0.0.1/A.HTML</loc></url>
 <url><loc> http://127.0.0.1/e.html </loc><lastmod>yesterday</lastmod></url>
</urlset>)");
    TKeptLastmods kept;
    const QList<TXMLUrlItem *> added = ImportSiteMapXML(&m, file, &kept);
    // Of eight entries three drop out: the text that is no address, the one without a loc, and
    // A.HTML, which equals a.html when case is ignored. The ASSERT guards the indexes used below.
    ASSERT_EQ(added.size(), 5);
    // An unknown changefreq becomes cfAlways and a missing one cfNone. A priority that is missing
    // or no number becomes 0.5, while 1.5 and -0.1 are out of range and become -1, which is none.
    const struct
    {
        const char *loc;
        TChangeFrequency freq;
        double priority;
    } want[] = {
        {"http://127.0.0.1/a.html", cfAlways, 0.8}, {"http://127.0.0.1/b.html", cfWeekly, 0.5},
        {"http://127.0.0.1/c.html", cfNone, -1},    {"http://127.0.0.1/d.html", cfNone, -1},
        {"http://127.0.0.1/e.html", cfNone, 0.5},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(want[i].loc);
        EXPECT_EQ(added[i]->Loc, QLatin1String(want[i].loc));
        EXPECT_EQ(added[i]->Changefreq, want[i].freq);
        EXPECT_DOUBLE_EQ(added[i]->Priority, want[i].priority);
        EXPECT_EQ(added[i]->Level, kAddedURLLevel);
        EXPECT_EQ(added[i]->Status, tsPending);
    }
    // A date without a time is taken as local midnight, the same moment at() builds.
    EXPECT_DOUBLE_EQ(added[0]->Lastmod, at(2024, 5, 1));
    // This date carries an offset, so its local value depends on the machine's zone; the test asks
    // just that one was read.
    EXPECT_NE(added[1]->Lastmod, 0.0);
    EXPECT_EQ(added[4]->Lastmod, 0.0);
    // The date written back is the date read.
    EXPECT_EQ(SiteMapXMLLastmod(added[0]).left(10), QStringLiteral("2024-05-01"));

    // A fetch sets the server's date; the imported one comes back.
    const TDateTime imported = added[0]->Lastmod;
    // Plays the part of a fetch: the date is overwritten while the item is active, and Restore()
    // has to wait until the status says completed.
    added[0]->Lastmod = at(2030, 1, 1);
    added[0]->Status = tsActive;
    kept.Restore(added[0]);
    EXPECT_DOUBLE_EQ(added[0]->Lastmod, at(2030, 1, 1)) << "still fetching";
    added[0]->Status = tsCompleted;
    kept.Restore(added[0]);
    EXPECT_DOUBLE_EQ(added[0]->Lastmod, imported);

    // The same file again adds nothing.
    EXPECT_TRUE(ImportSiteMapXML(&m, file, nullptr).isEmpty());
}

TEST_F(SiteMapTools, BrokenOrHostileXMLIsRefused)
{
    const QString file = env.path(QStringLiteral("bad.xml"));
    // A document that breaks off, one that declares its own entity, an index of sitemaps instead
    // of a urlset, and an empty file.
    const QByteArray cases[] = {
        "<urlset><url><loc>http://127.0.0.1/</loc>",
        "<?xml version=\"1.0\"?><!DOCTYPE urlset [<!ENTITY x \"http://127.0.0.1/x\">]>"
        "<urlset><url><loc>&x;</loc></url></urlset>",
        "<sitemapindex><sitemap><loc>http://127.0.0.1/</loc></sitemap></sitemapindex>",
        "",
    };
    for (const QByteArray &bytes : cases) {
        writeFile(file, bytes);
        EXPECT_THROW(ImportSiteMapXML(&m, file, nullptr), vx::Error) << bytes.constData();
    }
    // The first case holds a complete loc before it breaks off, so an import may not add items
    // until the whole document has been accepted.
    EXPECT_EQ(m.XMLUrlItems()->Count(), 0);
    EXPECT_THROW(ImportSiteMapXML(&m, env.path(QStringLiteral("missing.xml")), nullptr), vx::Error);
}

TEST_F(SiteMapTools, TXTImportAndAddedURLs)
{
    // The lines cover both kinds of line end, an empty line, blanks around an address, a text that
    // is none, repeats with and without a change of case, another scheme, and a last line without
    // an end.
    const QString file = writeFile(env.path(QStringLiteral("urls.txt")), "http://127.0.0.1/a.html\r\n\r\n  http://127.0.0.1/b.html  \nnot a url\nhttp://127.0.0.1/A.html\n"
            "ftp://127.0.0.1/c.txt\nhttp://127.0.0.1/b.html");
    const QList<TXMLUrlItem *> added = ImportSiteMapTXT(&m, file);
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0]->Loc, QStringLiteral("http://127.0.0.1/a.html"));
    EXPECT_EQ(added[1]->Loc, QStringLiteral("http://127.0.0.1/b.html"));
    EXPECT_EQ(AddSiteMapURL(&m, QStringLiteral("HTTP://127.0.0.1/a.html")), nullptr) << "already in the list";
    EXPECT_EQ(AddSiteMapURL(&m, QStringLiteral("http://")), nullptr);
    EXPECT_THROW(ImportSiteMapTXT(&m, env.path(QStringLiteral("missing.txt"))), vx::Error);
}

// An address the index cannot hold as written (a control character, a host no URL may have)
// is left out and named; every address that is taken reads back from the written index as
// the index wrote it.
TEST_F(SiteMapTools, ImportsTakeOnlyAddressesTheIndexReadsBack)
{
    const QString file = writeFile(env.path(QStringLiteral("odd.txt")),
                                   "http://127.0.0.1/a.html\n"
                                   "http://127.0.0.1/caf\xc3\xa9 menu.html\n"
                                   "https://127.0\xc3\xa9\x01)@`/\n"
                                   "http://127.0.0.1/\x01x.html\n"
                                   "http://user@`/\n");
    QStringList skipped;
    const QList<TXMLUrlItem *> added = ImportSiteMapTXT(&m, file, &skipped);
    ASSERT_EQ(added.size(), 2);
    // The skipped addresses are named as the file has them, decoded but not escaped, and in the
    // file's order.
    EXPECT_EQ(skipped, (QStringList{QStringLiteral("https://127.0\u00e9\u0001)@`/"),
                                    QStringLiteral("http://127.0.0.1/\u0001x.html"), QStringLiteral("http://user@`/")}));

    const QByteArray xml = BuildXMLSiteMap(added).XML();
    const TXMLUrlset back = GetUrlset(ParseSitemapDocument(xml));
    // Stops here if an entry was lost, since the loop reads both lists by the same index.
    ASSERT_EQ(back.Count(), added.size()) << xml.constData();
    for (int i = 0; i < added.size(); ++i)
        EXPECT_EQ(back.GetUrl(i).GetLoc(), SiteMapXMLLoc(added[i])) << xml.constData();
    EXPECT_EQ(SiteMapXMLLoc(added[1]), QStringLiteral("http://127.0.0.1/caf%C3%A9%20menu.html"));

    // The same addresses in an XML index are left out the same way.
    const QString xmlFile = writeFile(env.path(QStringLiteral("odd.xml")),
                                      "<?xml version=\"1.0\"?><urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
                                      "<url><loc>http://user@`/</loc></url><url><loc>http://127.0.0.1/b.html</loc></url>"
                                      "</urlset>");
    // Emptied so that the comparison below sees the names from the second import alone.
    skipped.clear();
    EXPECT_EQ(ImportSiteMapXML(&m, xmlFile, nullptr, &skipped).size(), 1);
    EXPECT_EQ(skipped, QStringList{QStringLiteral("http://user@`/")});

    // An item that came another way is still written in printable ASCII.
    TXMLUrlItem *crawled = m.NewNode(QStringLiteral("http://a@`/\u00e9"));
    EXPECT_EQ(SiteMapXMLLoc(crawled), QStringLiteral("http://a@%60/%C3%A9"));
}

// ---- the list file -----------------------------------------------------------------------------

TEST_F(SiteMapTools, ListFileBelongsToTheProjectsSite)
{
    const QString file = env.path(QStringLiteral("sitemap.dat"));
    const QString project = QStringLiteral("http://127.0.0.1:8080"); // no closing "/"
    m.SetBaseURL(project);
    m.DefPriority = 0.7f;
    TXMLUrlItem *item = add("http://127.0.0.1:8080/a.html");
    item->Changefreq = cfMonthly;
    // The last argument says whether the list file could not be read; true protects a file from
    // being emptied, as the later calls show.
    EXPECT_TRUE(SaveSiteMapList(&m, file, project, false));

    // A second manager without settings of its own, so that what it holds after loading can be put
    // down to the file.
    TLinkCheckManager back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.XMLUrlItems()->Count(), 1);
    EXPECT_EQ(back.XMLUrlItems()->Items(0)->Changefreq, cfMonthly);
    EXPECT_EQ(SiteMapXMLPriority(back.XMLUrlItems()->Items(0)), QStringLiteral("0.7"));
    EXPECT_FLOAT_EQ(back.DefPriority, 0.7f);

    // A list of another site (a custom analysis) leaves the file alone.
    const QByteArray before = readAll(file);
    TLinkCheckManager other;
    other.SetBaseURL(QStringLiteral("http://other.test/"));
    other.NewNode(QStringLiteral("http://other.test/"));
    // The answer tells whether the file was written; the bytes are compared as well, so a false
    // answer with a changed file would be noticed.
    EXPECT_FALSE(SaveSiteMapList(&other, file, project, false));
    EXPECT_EQ(readAll(file), before);

    // Every URL deleted: the file is emptied, unless it could not be read.
    back.SetBaseURL(project);
    back.DeleteURL(0);
    // The list is empty but the file is marked as unread, so its contents are kept; the same call
    // with false empties it.
    EXPECT_FALSE(SaveSiteMapList(&back, file, project, true));
    EXPECT_EQ(readAll(file), before);
    EXPECT_TRUE(SaveSiteMapList(&back, file, project, false));
    TLinkCheckManager empty;
    empty.LoadFromFile(file);
    EXPECT_EQ(empty.XMLUrlItems()->Count(), 0);
    // No file and nothing to keep: none is made.
    EXPECT_FALSE(SaveSiteMapList(&back, env.path(QStringLiteral("new.dat")), project, false));
    EXPECT_FALSE(QFileInfo::exists(env.path(QStringLiteral("new.dat"))));
}

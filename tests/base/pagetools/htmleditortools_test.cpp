// The HTML editor's logic: encodings kept on save, the tool rows, the
// checker's findings and the meta fields of its "Metatags" page.
#include "pagetools/ztHTMLEditorTools.h"

#include "core/ztProjectTypes.h"
#include "core/ztUtilsExt.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QFileInfo>

#include <gtest/gtest.h>

// Decoding and encoding must be inverse for each page, with IsUTF8 carrying the choice from one to
// the other. The last check shows both ways out of Windows-1252: U+2192 becomes &#8594;, and
// U+1F600, two UTF-16 units in a QString, becomes the single reference &#128512; and not one for
// each half.
TEST(HTMLEditorTools, EncodingRoundTrips)
{
    // The bytes decide before the declaration does: E9 followed by "<" is no valid UTF-8, so the
    // page that declares UTF-8 is still taken as Windows-1252. Pure ASCII counts as UTF-8.
    const struct { const char *name; QByteArray bytes; bool utf8; const char16_t *text; } cases[] = {
        {"declared UTF-8", "<meta charset=\"utf-8\"><p>caf\xC3\xA9 \xE2\x82\xAC</p>", true, u"<meta charset=\"utf-8\"><p>caf\u00e9 \u20ac</p>"},
        {"UTF-8 mark", "\xEF\xBB\xBF<p>\xC3\xA9</p>", true, u"\ufeff<p>\u00e9</p>"},
        {"undeclared UTF-8", "<p>\xC3\xA9</p>", true, u"<p>\u00e9</p>"},
        {"Windows-1252", "<p>caf\xE9 \x80 \x96</p>", false, u"<p>caf\u00e9 \u20ac \u2013</p>"},
        {"declares UTF-8 but is not", "<meta charset=\"utf-8\"><p>\xE9</p>", false, u"<meta charset=\"utf-8\"><p>\u00e9</p>"},
        {"plain ASCII", "<p>a</p>", true, u"<p>a</p>"},
    };
    for (const auto &c : cases) {
        const TEditorText t = DecodeEditorBytes(c.bytes);
        EXPECT_EQ(t.IsUTF8, c.utf8) << c.name;
        // A length of -1 makes QString read up to the terminating zero of the UTF-16 literal.
        EXPECT_EQ(t.Text, QString(reinterpret_cast<const QChar *>(c.text), -1)) << c.name;
        // Saving an untouched page must give back its bytes. The UTF-8 mark survives because it
        // stays in the text as U+FEFF.
        EXPECT_EQ(EncodeEditorText(t.Text, t.IsUTF8), c.bytes) << c.name;
    }
    // A character Windows-1252 lacks survives as a reference, not as '?'.
    EXPECT_EQ(EncodeEditorText(QStringLiteral("\u00e9\u2192\U0001F600"), false), QByteArray("\xE9&#8594;&#128512;"));
}

TEST(HTMLEditorTools, PagesDecodedByTheirCharset)
{
    // Unlike the editor's decoding above, this one follows a declared charset: B1 is U+0105 in ISO
    // 8859-2, but would be a plus-minus sign in Windows-1252.
    EXPECT_EQ(DecodeHTMLPage("<meta charset=\"iso-8859-2\"><p>\xB1</p>"), QStringLiteral("<meta charset=\"iso-8859-2\"><p>\u0105</p>"));
    EXPECT_EQ(DecodeHTMLPage("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\xC3\xA9"),
              QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\u00e9"));
    EXPECT_EQ(DecodeHTMLPage("<p>\xE9</p>"), QStringLiteral("<p>\u00e9</p>"));
}

TEST(HTMLEditorTools, ModesByFixAction)
{
    // Several fix actions share the browser tool, and the head tags open the metatags page with no
    // tool at all. An action without an editor tool, such as faSiteMap or 0, gives etNone and no
    // metatags page.
    const struct { int fix; TEditorTool tool; bool metatags; } cases[] = {
        {faPreview, etBrowser, false},   {faPageCheck, etBrowser, false}, {faScripts, etBrowser, false},
        {faHeadings, etHeadings, false}, {faLinks, etLinks, false},       {faImages, etImages, false},
        {faHeadTags, etNone, true},      {faValidator, etValidator, false},
        {faBrokenLinks, etBrokenLinks, false}, {faSiteMap, etNone, false}, {0, etNone, false},
    };
    for (const auto &c : cases) {
        const TEditorMode m = EditorModeOf(c.fix);
        EXPECT_EQ(m.Tool, c.tool) << c.fix;
        EXPECT_EQ(m.Metatags, c.metatags) << c.fix;
    }
    // The locate flags come on top of the tool: faScripts opens the browser, as in the table, and
    // also asks for the script's place.
    EXPECT_TRUE(EditorModeOf(faStylesheets).LocateStyle);
    EXPECT_TRUE(EditorModeOf(faScripts).LocateScript);
}

TEST(HTMLEditorTools, TagRows)
{
    // The h2 stands before the h1 so that sorting by level can be told from document order. The
    // line breaks matter too, since the rows and the search below report positions in this text.
    const QString page = QStringLiteral("<body>\n<h2 id=\"b\">Two</h2>\n<h1>One &amp; only</h1>\n"
                                        "<a href=\"x.html\" id=\"l\">X</a> <img src=\"p.png\" alt=\"P\">\n"
                                        "<style>p{}</style>\n<script src=\"a.js\"></script><script>x()</script>");
    const QList<TToolRow> headings = ExtractTagRows(page, etHeadings);
    ASSERT_EQ(headings.size(), 2);
    EXPECT_EQ(headings[0].First, QStringLiteral("H1")); // levels in order, then document order
    EXPECT_EQ(headings[0].Text, QStringLiteral("One & only"));
    EXPECT_EQ(headings[0].Line, 3);
    EXPECT_EQ(headings[0].Col, 1);
    EXPECT_EQ(headings[1].ID, QStringLiteral("b"));
    const QList<TToolRow> links = ExtractTagRows(page, etLinks);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].First, QStringLiteral("x.html"));
    const QList<TToolRow> images = ExtractTagRows(page, etImages);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].Text, QStringLiteral("P"));
    // Lines and columns count from 1. The link and the blank behind it take 30 characters, so the
    // image starts in column 31.
    EXPECT_EQ(images[0].Col, 31);

    int line = 0, col = 0;
    EXPECT_TRUE(LocateInlineElement(page, QStringLiteral("style"), line, col));
    EXPECT_EQ(line, 5);
    // The search judges the first script element alone: it fails although an inline script follows
    // on the same line.
    EXPECT_FALSE(LocateInlineElement(page, QStringLiteral("script"), line, col)); // the first one has src
}

TEST(HTMLEditorTools, BrokenLinksWithAndWithoutBase)
{
    // Both addresses are relative and have to be resolved before they can be compared. From
    // /dir/page.html, "../a.html" becomes /a.html and "img/x.png" becomes /dir/img/x.png.
    const QString page = QStringLiteral("<html><head></head><body>\n<p>\n<a href=\"../a.html\">A</a>\n"
                                        "<img src=\"img/x.png\"></body></html>");
    // One address stands on each line. The second has its scheme and host in capitals and must
    // still match, as those two parts are case-insensitive in a URL.
    const QString broken = QStringLiteral("http://example.com/a.html\nHTTP://EXAMPLE.COM/dir/img/x.png\n");
    QList<TToolRow> rows = ListBrokenLinks(page, broken, QStringLiteral("http://example.com/dir/page.html"), false);
    ASSERT_EQ(rows.size(), 2);
    // The row shows the resolved address, not the href as written in the page.
    EXPECT_EQ(rows[0].First, QStringLiteral("http://example.com/a.html"));
    EXPECT_EQ(rows[0].Text, QStringLiteral("A"));
    EXPECT_EQ(rows[0].Line, 3);
    EXPECT_EQ(rows[1].Line, 4); // links before images, as the crawler lists them

    // A BASE element wins over the page's address.
    const QString based = QStringLiteral("<head><base href=\"http://example.com/x/y/\"></head>"
                                         "<a href=\"../a.html\">A</a>");
    // From the base /x/y/, "../a.html" is /x/a.html. Resolved against the page's own address it
    // would be on other.org and match nothing.
    rows = ListBrokenLinks(based, QStringLiteral("http://example.com/x/a.html"), QStringLiteral("http://other.org/"), false);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].First, QStringLiteral("http://example.com/x/a.html"));
    EXPECT_TRUE(ListBrokenLinks(page, QString(), QStringLiteral("http://example.com/"), false).isEmpty());
}

TEST(HTMLEditorTools, TidyFindings)
{
    vx::test::TestEnv env;
    const QString file = env.writeFile(QStringLiteral("errors.txt"),
                                       "line 3 column 7 - Warning: missing <!DOCTYPE> declaration\n"
                                       "line 12 column 5 - Warning: HINT use CSS: not font\n"
                                       "Info: Document content looks like HTML 4.01\n"
                                       "Tidy found 2 warnings and 0 errors!\n"
                                       "\n");
    QList<TToolRow> rows;
    // Lines with a position become rows; the information line, the summary and the empty line are
    // passed over, so two rows are left.
    ASSERT_TRUE(ReadTidyFindings(file, rows));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].First, QStringLiteral("Warning"));
    EXPECT_EQ(rows[0].Text, QStringLiteral("missing <!DOCTYPE> declaration"));
    EXPECT_EQ(rows[0].Line, 3);
    EXPECT_EQ(rows[0].Col, 7);
    // A message that starts with HINT changes the kind of its row, although the line itself says
    // Warning.
    EXPECT_EQ(rows[1].First, QStringLiteral("Hint"));
    EXPECT_FALSE(ReadTidyFindings(env.path(QStringLiteral("none.txt")), rows));
}

TEST(HTMLEditorTools, ValidateWithTidy)
{
    QList<TToolRow> rows;
    // Findings are a successful check.
    ASSERT_TRUE(ValidateText(QStringLiteral("<html><head><title>t</title></head><body><img src=x></body></html>"),
                             true, rows));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0].Line, 1);
    EXPECT_TRUE(rows[0].Text.contains(QStringLiteral("DOCTYPE"))) << rows[0].Text.toStdString();

    // A page kept in Windows-1252 is checked in that encoding: its letters
    // are no findings, as they are none in UTF-8.
    const QString text = QStringLiteral("<!DOCTYPE html>\n<html><head><title>Gr\u00fc\u00dfe \u20ac</title></head>"
                                        "<body><p>\u00e4\u00f6\u00fc \u201cq\u201d</p></body></html>\n");
    // The list still holds the findings of the check above, so an empty list here also shows that
    // each call starts it afresh.
    for (const bool utf8 : {true, false}) {
        ASSERT_TRUE(ValidateText(text, utf8, rows)) << utf8;
        EXPECT_TRUE(rows.isEmpty()) << utf8 << ": " << (rows.isEmpty() ? std::string() : rows[0].Text.toStdString());
    }

    // A page past the checker's bound is not checked, and the list says why.
    EXPECT_FALSE(ValidateText(QString(vx::kMaxCheckedPageSize + 1, QLatin1Char('x')), true, rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Text, vx::htmlCheckerFailureText(vx::hceTooLarge));
}

TEST(HTMLEditorTools, MetaFields)
{
    const QString page = QStringLiteral("<html><head><title>T &amp; U</title>\n"
                                        "<meta name=\"description\" content=\"D\">\n"
                                        "<meta http-equiv=\"refresh\" content=\"5; URL=x.html\">\n"
                                        "<meta name=\"robots\" content=\"noindex,follow\">\n"
                                        "</head></html>");
    // Loading turns entities into characters and splits the refresh "5; URL=x.html" into delay and
    // address. A meta the page lacks, here the keywords, gives an empty field.
    TMetaFields f = LoadMetaFields(page);
    EXPECT_EQ(f.Title, QStringLiteral("T & U"));
    EXPECT_EQ(f.Description, QStringLiteral("D"));
    EXPECT_EQ(f.Keywords, QString());
    EXPECT_EQ(f.Robots, QStringLiteral("noindex,follow"));
    EXPECT_EQ(f.Delay, 5);
    EXPECT_EQ(f.URL, QStringLiteral("x.html"));
    // HTML -> Metatags -> HTML without edits leaves the page as it was.
    EXPECT_EQ(ApplyMetaFields(page, f), page);
    // Robots values are compared without regard to case, so a field that differs in capitals alone
    // does not rewrite the page's tag.
    f.Robots = QStringLiteral("NOINDEX,FOLLOW");
    EXPECT_EQ(ApplyMetaFields(page, f), page);

    // A delay of 0 neither adds nor removes a refresh.
    const QString plain = QStringLiteral("<head><title>t</title></head>");
    TMetaFields g = LoadMetaFields(plain);
    EXPECT_EQ(ApplyMetaFields(plain, g), plain);
    f.Delay = 0;
    EXPECT_EQ(ApplyMetaFields(page, f), page);

    // Edits are written.
    g.Description = QStringLiteral("New \"d\"");
    g.Delay = 3;
    // The blanks around the address do not survive the round trip: it reads back as "next.html".
    g.URL = QStringLiteral(" next.html ");
    const QString edited = ApplyMetaFields(plain, g);
    const TMetaFields h = LoadMetaFields(edited);
    EXPECT_EQ(h.Description, QStringLiteral("New \"d\""));
    EXPECT_EQ(h.Delay, 3);
    EXPECT_EQ(h.URL, QStringLiteral("next.html"));
    EXPECT_EQ(ApplyMetaFields(edited, h), edited);

    // Blanks may stand around the separators, and the address runs on after its first equals sign,
    // so "a?b=c" stays whole. A content without a number gives delay 0 and no address.
    const struct { const char *content; int delay; const char *url; } refresh[] = {
        {"5; URL=x", 5, "x"}, {"5;url=x", 5, "x"}, {"0", 0, ""}, {"abc", 0, ""}, {"7 ; URL = a?b=c", 7, "a?b=c"},
    };
    for (const auto &r : refresh) {
        // Starting from -1 shows that the parser sets the delay itself, even for the contents that
        // give 0.
        int delay = -1;
        QString url;
        ParseRefresh(QString::fromLatin1(r.content), delay, url);
        EXPECT_EQ(delay, r.delay) << r.content;
        EXPECT_EQ(url, QString::fromLatin1(r.url)) << r.content;
    }
}

TEST(HTMLEditorTools, CopyToLocalSite)
{
    vx::test::TestEnv env;
    const QString local = env.writeFile(QStringLiteral("work/page.html"), "new");
    const QString site = env.writeFile(QStringLiteral("site/page.html"), "old");
    QString error;
    EXPECT_TRUE(CopyToLocalSite(local, site, error)) << error.toStdString();
    EXPECT_EQ(vx::test::readFile(site), QByteArray("new"));
    // A missing source must fail before the target is touched: the site's page still holds "new"
    // afterwards, and the reason is in the error text.
    EXPECT_FALSE(CopyToLocalSite(env.path(QStringLiteral("work/none.html")), site, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(vx::test::readFile(site), QByteArray("new"));
}

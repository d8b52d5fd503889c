/*
 * Runs small pages through TTop10Item and checks the texts, lists and counts it draws from them.
 * One dense page covers most parsing rules at once, and is parsed twice to show that the figures
 * start afresh each time. The other tests cover how the text encoding is settled, loading from a
 * file, and what is left of an item after its collection is assigned to another. Most texts are
 * expected with entities decoded, a few exactly as the markup has them.
 */
#include "web/ztRankThread.h"

#include "platform/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each oddity in this markup is matched by an expectation in the test below, such as doubled tags,
// mixed case, blank or one-character texts and missing attributes, so a change here shifts the
// figures there.
const char *kPage = R"(<html><head>
<title>Fish &amp; Chips</title><TITLE>Second</TITLE>
<meta name="description" content="first">
<META NAME="Description" CONTENT="Fresh &amp; hot">
<meta name="keywords" content="fish, &quot;chips&quot;">
<meta name="robots" content="noindex, &amp;">
<meta http-equiv="refresh" content="5; url=/next">
<link rel="StyleSheet" href="a.css"><link rel="icon" href="f.ico">
<style>p{}</style>
<script src="a.js"></script><script>var a = "<b>x</b>";</script>
</head><body>
<h1>Big &lt;Fish&gt;</h1><h1>x</h1>
<h2>Sub one</h2><h3> Third </h3><h6>Six</h6>
<p>Some <b>bold text</b> and <strong>strong</strong> and <b>!</b></p>
<!-- note &amp; more --><!--   -->
<img src="a.png" alt=" A &amp; B " width="10" height="20">
<img src="b.png" width="10px" height="20"><img alt="none" width=2147483647 height=2147483647>
<a href=" http://www.example.com/x?id=1 " rel=" NoFollow ">Link &amp; more</a>
<a href="http://other.org/" rel="nofollow">Out</a><a href="">empty</a><a name="anchor">n</a>
<frame src="f.html">
</body></html>)";

TEST(TTop10Item, FiguresOfASmallPage)
{
    TTop10Items items;
    TTop10Item *item = items.Add();
    item->URL = QStringLiteral("http://example.com/");
    item->ParseHTMLSource(QString::fromUtf8(kPage));
    EXPECT_TRUE(item->Loaded());
    EXPECT_EQ(item->Title, QStringLiteral("Fish & Chips"));
    // The first title wins, and with more than one the raw texts are kept here, joined by CR LF
    // with entities left undecoded.
    EXPECT_EQ(item->DuplicatedTitle, QStringLiteral("Fish &amp; Chips\r\nSecond"));
    // For a repeated meta tag it is the last one that wins, the reverse of the title rule. Names
    // are matched without regard to case.
    EXPECT_EQ(item->Description, QStringLiteral("Fresh & hot"));
    EXPECT_EQ(item->Keywords, QStringLiteral("fish, \"chips\""));
    EXPECT_EQ(item->Robots, QStringLiteral("noindex, &amp;"));
    // Only the delay before the semicolon is kept, not the target address.
    EXPECT_EQ(item->Refresh, QStringLiteral("5"));
    EXPECT_EQ(item->DuplicatedMeta->List(),
              QStringList({"meta name=\"description\" content=\"first\"",
                           "META NAME=\"Description\" CONTENT=\"Fresh &amp; hot\""}));
    // Both headings are counted, but the one-character "x" is missing from the list of texts. The
    // bold "!" is left out in the same way.
    EXPECT_EQ(item->h1, 2);
    EXPECT_EQ(item->H1s->List(), QStringList({"Big <Fish>"}));
    EXPECT_EQ(item->h2, 1);
    EXPECT_EQ(item->h3, 1);
    EXPECT_EQ(item->HNs->List(), QStringList({"[H2] - Sub one", "[H3] - Third", "[H6] - Six"}));
    EXPECT_EQ(item->Bolds->List(), QStringList({"bold text", "strong"}));
    EXPECT_TRUE(item->Body.startsWith(QStringLiteral("Big <Fish> x Sub one")));
    // An image without alt is listed with an empty text, while one without src is not listed at
    // all.
    EXPECT_EQ(item->Alts->List(), QStringList({"[a.png] - A & B", "[b.png] - "}));
    // 10x20, then nothing for "10px", then a product beyond 32 bits.
    EXPECT_EQ(item->ImagesArea, 200 + qint64(2147483647) * 2147483647);
    EXPECT_EQ(item->Comments->List(), QStringList({"note & more"}));
    EXPECT_EQ(item->FramesCount, 1);
    EXPECT_EQ(item->EmbeddedCSSs, 1);
    EXPECT_EQ(item->ExternalCSS, 1);
    EXPECT_EQ(item->ScriptsCount, 2);
    EXPECT_EQ(item->ExternalScripts, 1);
    EXPECT_EQ(item->EmbeddedScripts, 1);
    // Anchors with an empty or missing href are left out, and blanks around an address are
    // trimmed.
    EXPECT_EQ(item->Links->List(),
              QStringList({"[http://www.example.com/x?id=1] - Link & more", "[http://other.org/] - Out"}));
    EXPECT_EQ(item->SessionIDCount, 1);
    EXPECT_EQ(item->NoFollowCount, 1);

    // Parsing again gives the same figures.
    const QStringList links = item->Links->List();
    // Lists and sums must be reset by each parse, otherwise the links would double and the area
    // would add up.
    item->ParseHTMLSource(QString::fromUtf8(kPage));
    EXPECT_EQ(item->Links->List(), links);
    EXPECT_EQ(item->DuplicatedMeta->Count(), 2);
    EXPECT_EQ(item->ImagesArea, 200 + qint64(2147483647) * 2147483647);
}

TEST(TTop10Item, Utf8Pages)
{
    TTop10Item item;
    // Each non-ASCII character here takes two or three bytes in UTF-8, so reading those bytes as
    // single characters garbles the title until the declared charset is applied.
    const QString utf8Page = QStringLiteral("<meta charset=\"utf-8\"><title>Gr\u00fc\u00dfe \u20ac</title>");
    // Read as single bytes, the UTF-8 comes back.
    item.ParseHTMLSource(vx::fromSystemCodePage(utf8Page.toUtf8()));
    EXPECT_EQ(item.Title, QStringLiteral("Gr\u00fc\u00dfe \u20ac"));
    // Already decoded text is left as it is, also with characters beyond the code page.
    item.ParseHTMLSource(QStringLiteral("<meta charset=utf-8><title>\u0416 \u00fc</title>"));
    // U+0416 has no place in the single-byte code page, so this text cannot be undecoded bytes.
    EXPECT_EQ(item.Title, QStringLiteral("\u0416 \u00fc"));
    // Declared UTF-8 that is not UTF-8: analysed as it came.
    item.ParseHTMLSource(QStringLiteral("<meta charset=utf-8><title>Gr\u00fc\u00dfe</title>"));
    EXPECT_EQ(item.Title, QStringLiteral("Gr\u00fc\u00dfe"));
}

TEST(TTop10Item, LoadFromFile)
{
    QTemporaryDir dir;
    const QString bom = dir.filePath(QStringLiteral("bom.html"));
    QFile f(bom);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // There is no charset declaration in this page, so the byte order mark alone marks it as
    // UTF-8. It must not show up in DocSource.
    f.write("\xEF\xBB\xBF<title>\xC3\xBC \xD0\x96</title>");
    f.close();
    TTop10Item item;
    item.LoadFromFile(bom);
    EXPECT_TRUE(item.Loaded());
    EXPECT_EQ(item.Title, QStringLiteral("\u00fc \u0416"));
    EXPECT_EQ(item.DocSource, QStringLiteral("<title>\u00fc \u0416</title>"));
    // The same item is used again, so a failed load has to take back the loaded state of the
    // earlier one.
    item.LoadFromFile(dir.filePath(QStringLiteral("missing.html")));
    EXPECT_FALSE(item.Loaded());
}

TEST(TTop10Item, OnlyTheUrlIsStored)
{
    TTop10Items items;
    TTop10Item *item = items.Add();
    item->URL = QStringLiteral("http://a.example/");
    item->ParseHTMLSource(QStringLiteral("<title>t</title>"));
    TTop10Items copy;
    // Assign carries over the stored properties alone, so the parsed title stays behind.
    copy.Assign(&items);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.Items(0)->URL, QStringLiteral("http://a.example/"));
    EXPECT_EQ(copy.Items(0)->Title, QString());
}

} // namespace

// The crawler reads pages with THTMLParser::Scan and no tree; what it takes
// from a page (tag texts, titles, link texts) must be what the tree of Parse
// holds for the same text.
#include "support/TestPaths.h"
#include "support/HtmlScanCheck.h"
#include "web/HTMLParser.h"
#include "web/htmlmisc.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using vx::test::Recorder;
using vx::test::disagreement;

TEST(HTMLScan, AgreesWithTreeOnMalformedMarkup)
{
    struct Case
    {
        const char *html;
        const char *shape;   // as the scan reports it
    };
    const Case cases[] = {
        // Unclosed and nested links.
        {"<a href=x>one<b>two</b><i>", R"(a("one",b("two"),i))"},
        {"<p>intro <a href=x>link<div>block</div>after", R"(p("intro ",a("link",div("block"))))"},
        {"<a href=1>x<a href=2>y</a>z</a><i>", R"(a("x",a("y"),"z"),i)"},
        // Implied ends.
        {"<ul><li>one<li><a href=x>two</a><li>three</ul>", R"(ul(li("one"),li(a("two")),li("three")))"},
        {"<p>a<div>b</div><p>c<p>d</p>", R"(p("a"),div("b"),p("c"),p("d"))"},
        {"<table><tr><td>1<td><a href=x>2</a><tr><th>3</table><i>",
         R"(table(tr(td("1"),td(a("2"),tr(th("3"))))),i)"},
        {"<div><span>x</div>y<i>", R"(div(span("x")),"y",i)"},
        // Raw text, comments and sections hide their tags.
        {"<script>var s=\"<a href=x>\";</script><style>a{content:\"<a href=y>\"}</style><i>", "script,style,i"},
        {"<SCRIPT>if(a<b)x='</a>'</Script>t<i>", R"(SCRIPT,"t",i)"},
        {"<script src=x />a<b>", R"(script("a",b))"},
        {"<!-- <a href=x>no</a> --><b>y</b><!--<p>--><i>", R"(b("y"),i)"},
        {"<![CDATA[<a href=x>]]><b>y</b><i>", R"(b("y"),i)"},
        {"<!DOCTYPE html><?xml version=\"1.0\"?><i>", "i"},
        // Unmatched end tags change nothing; text after the last tag is no text.
        {"</a><p>x</b>y</p></div><i>", R"(p("x","y"),i)"},
        {"<b>x</b>tail", R"(b("x"))"},
        {"<div><span>deep<a href=x>open", R"(div(span("deep",a)))"},
        // Self-closing forms and their tag texts.
        {"<br/>x<img src=\"a.png\" alt=\"b\" />y<a href=z/>w</a><i>", R"(br,"x",img,"y",a("w"),i)"},
        // A ">" inside quotes ends the tag all the same.
        {"<a title=\"x>y\" href=z>t</a><i>", R"(a("y" href=z>t"),i)"},
        // Case of names.
        {"<DIV><Span>x</SPAN></div><I>", R"(DIV(Span("x")),I)"},
        // Titles with tags and blanks inside.
        {"<title> Hello <b>bold</b>\n world </title><title>2nd</title><i>",
         "title(\" Hello \",b(\"bold\"),\"\n world \"),title(\"2nd\"),i"},
        {"<TITLE>a<title>b</title>c</TITLE><i>", R"(TITLE("a",title("b"),"c"),i)"},
        {"<title>never closed<p>x</p>", R"(title("never closed",p("x")))"},
        // Stray brackets, odd tag texts, blanks and controls in text.
        {"<a<b>c</b><>e</><i>", R"(b("c"),("e"),i)"},
        {"<a\r\nhref=\r\n\"u\"\tx=1>\n\t x \r\n y\x01 </a >z< /a><i>",
         "a(\"\n\t x \r\n y\x01 \"),\"z\",/a(i)"},
        {"</b <i>x</i>", R"("b ",i("x"))"},
    };
    for (const Case &c : cases) {
        const QString html = QString::fromUtf8(c.html);
        Recorder rec;
        EXPECT_EQ(disagreement(html, rec).toStdString(), "") << c.html;
        EXPECT_EQ(rec.shape.toStdString(), c.shape) << c.html;
    }

    // The tag text reaches the sink as it stands, attributes and all.
    Recorder rec;
    THTMLParser().Scan(QStringLiteral("<IMG Src='a b.png' alt=\"x\" /><a\nhref=u>"), rec);
    ASSERT_EQ(rec.elements.size(), 2u);
    EXPECT_EQ(rec.elements[0].lower, QStringLiteral("img"));
    EXPECT_EQ(rec.elements[0].tagText, QStringLiteral("IMG Src='a b.png' alt=\"x\" "));
    EXPECT_EQ(vx::paramValue(vx::tagParams(rec.elements[0].tagText), u"src"), QStringLiteral("a b.png"));
    EXPECT_EQ(rec.elements[1].tagText, QStringLiteral("a\nhref=u"));
}

TEST(HTMLScan, AgreesWithTreeOnRealPages)
{
    QStringList files;
    QDirIterator data((vxTestSourceDir() + QStringLiteral("/base/web/data")), {QStringLiteral("*.html")},
                      QDir::Files);
    while (data.hasNext())
        files << data.next();
    // Real-world documentation pages, where the machine has them.
    QStringList docs;
    QDirIterator doc(QStringLiteral("/usr/share/doc/python3.11/html"), {QStringLiteral("*.html")},
                     QDir::Files, QDirIterator::Subdirectories);
    while (doc.hasNext())
        docs << doc.next();
    docs.sort();
    const qsizetype step = std::max<qsizetype>(1, docs.size() / 8);
    for (qsizetype k = 0; k < docs.size(); k += step)
        files << docs[k];
    if (files.isEmpty())
        GTEST_SKIP() << "no pages on this machine";

    for (const QString &path : files) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString page = QString::fromUtf8(f.readAll());
        // Cut in the middle, as a broken download leaves it: elements stay open.
        for (const QString &html : {page, page.left(page.size() / 2)}) {
            Recorder rec;
            EXPECT_EQ(disagreement(html, rec).toStdString(), "") << path.toStdString();
            EXPECT_FALSE(rec.elements.empty()) << path.toStdString();
        }
    }
}

// Counts events only; checks that ends come innermost first, once each.
struct BalanceSink final : THTMLScanSink
{
    std::vector<int> open;
    int starts = 0, ends = 0, texts = 0;
    bool ordered = true;
    void StartElement(int id, const QString &, const QString &, QStringView) override
    {
        ordered = ordered && id == starts;
        ++starts;
        open.push_back(id);
    }
    void EndElement(int id) override
    {
        ++ends;
        ordered = ordered && !open.empty() && open.back() == id;
        if (!open.empty())
            open.pop_back();
    }
    void Text(QStringView) override { ++texts; }
};

TEST(HTMLScan, DeepNestingStaysBalanced)
{
    const int depth = 200000;
    QString html;
    html.reserve(depth * 18);
    for (int i = 0; i < depth; ++i)
        html += QLatin1String("<div>");
    html += u'x';
    for (int i = 0; i < depth / 2; ++i)
        html += QLatin1String("</div>");
    for (int i = 0; i < depth; ++i)
        html += QLatin1String("<a href=x>");   // never closed: they end with the text
    html += QLatin1String("y<br>");

    // A small stack shows that nothing recurses per level.
    BalanceSink sink;
    QThread *t = QThread::create([&] { THTMLParser().Scan(html, sink); });
    t->setStackSize(256 * 1024);
    t->start();
    ASSERT_TRUE(t->wait(120000));
    delete t;
    EXPECT_EQ(sink.starts, 2 * depth + 1);
    EXPECT_EQ(sink.ends, sink.starts);
    EXPECT_TRUE(sink.ordered);
    EXPECT_TRUE(sink.open.empty());
    EXPECT_EQ(sink.texts, 2);
}

} // namespace

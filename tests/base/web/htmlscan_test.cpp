// The crawler reads pages with THTMLParser::Scan and no tree; what it takes
// from a page (tag texts, titles, link texts) must be what the tree of Parse
// holds for the same text.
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

// Rebuilds every element from the events: its names, its tag text and the
// text met while it was open, gathered raw and the way the crawler does.
struct Recorder final : THTMLScanSink
{
    struct Element
    {
        QString lower, caption, tagText, pcData, pcData2;
    };
    std::vector<Element> elements;
    std::vector<int> open;
    std::vector<bool> hasChild;   // per open element: "(" written
    QString allText;              // every text, inside an element or not
    QString shape;                // caption("text",child,...) per element
    QString faults;

    void item()
    {
        if (!open.empty()) {
            shape += hasChild.back() ? u"," : u"(";
            hasChild.back() = true;
        } else if (!shape.isEmpty()) {
            shape += u',';
        }
    }

    void StartElement(int id, const QString &lowerName, const QString &caption,
                      QStringView tagText) override
    {
        if (id != int(elements.size()))
            faults += QStringLiteral("id %1 out of order; ").arg(id);
        item();
        shape += caption;
        elements.push_back({lowerName, caption, tagText.toString(), {}, {}});
        open.push_back(id);
        hasChild.push_back(false);
    }

    void EndElement(int id) override
    {
        if (open.empty() || open.back() != id) {
            faults += QStringLiteral("end of %1 not innermost; ").arg(id);
            return;
        }
        if (hasChild.back())
            shape += u')';
        open.pop_back();
        hasChild.pop_back();
    }

    void Text(QStringView text) override
    {
        item();
        shape += u'"' + text.toString() + u'"';
        allText += text;
        for (const int id : open) {
            elements[std::size_t(id)].pcData += text;
            vx::appendPCData2(elements[std::size_t(id)].pcData2, text);
        }
    }
};

bool asciiLowerOf(const QString &lower, const QString &caption)
{
    if (lower.size() != caption.size() || !vx::equalsNoCase(lower, caption))
        return false;
    return std::none_of(lower.begin(), lower.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

// Scans and parses `html` with one parser, as the crawler and the tree users
// do in turn, and reports the first difference; empty when they agree.
QString disagreement(const QString &html, Recorder &rec)
{
    THTMLParser parser;
    parser.Scan(html, rec);
    if (!rec.faults.isEmpty())
        return rec.faults;
    if (!rec.open.empty())
        return QStringLiteral("%1 elements never ended").arg(rec.open.size());
    parser.Parse(html);
    const TTagNode *root = parser.Tree();
    if (root->GetPCData() != rec.allText)
        return QStringLiteral("text of the page differs: [%1] vs [%2]").arg(root->GetPCData(), rec.allText);
    std::size_t k = 0;
    for (const THierarchyNode *n = root->FirstChild(); n; n = THierarchyNode::NextInTree(n, root)) {
        if (n->NodeType() != ntElement)
            continue;
        const auto *node = static_cast<const TTagNode *>(n);
        if (k >= rec.elements.size())
            return QStringLiteral("tree has more elements, from #%1 <%2>").arg(k).arg(node->Caption());
        const Recorder::Element &e = rec.elements[k];
        const QString where = QStringLiteral("element #%1 <%2>: ").arg(k).arg(node->Caption());
        if (e.caption != node->Caption())
            return where + QStringLiteral("caption %1").arg(e.caption);
        if (!asciiLowerOf(e.lower, e.caption))
            return where + QStringLiteral("lower name %1").arg(e.lower);
        if (e.tagText != node->InnerHTML())
            return where + QStringLiteral("tag text [%1] vs [%2]").arg(node->InnerHTML(), e.tagText);
        if (e.pcData != node->GetPCData())
            return where + QStringLiteral("raw text [%1] vs [%2]").arg(node->GetPCData(), e.pcData);
        if (vx::innerTextOf(e.pcData2) != node->InnerText())
            return where + QStringLiteral("inner text [%1] vs [%2]").arg(node->InnerText(), vx::innerTextOf(e.pcData2));
        ++k;
    }
    if (k != rec.elements.size())
        return QStringLiteral("scan has more elements, from #%1 <%2>").arg(k).arg(rec.elements[k].caption);
    return QString();
}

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
    QDirIterator data(QStringLiteral(VX_TEST_SOURCE_DIR "/base/web/data"), {QStringLiteral("*.html")},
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

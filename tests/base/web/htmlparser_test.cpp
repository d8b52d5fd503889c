/*
 * Runs an HTML parser from page text to node tree and back to text. Most tests parse a short page
 * and then compare the tree, written as one line by dump, or the positions, searches and rendering
 * of its nodes. The tree hangs below a root node that belongs to the parser, and a new Parse
 * replaces it, so nodes found before must not be used after. Title and meta rewriting works on the
 * parser's HTML text instead, which a test sets first. The last tests feed very deep and randomly
 * damaged pages, where stack use, speed and memory errors count more than the exact tree.
 */
#include "web/HTMLParser.h"
#include "web/htmlmisc.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Compact picture of a tree: element name[attrs](children), "text",
// <!comment>, declaration{text}, CDATA{text}.
QString dump(const THierarchyNode *parent)
{
    // Siblings are joined by commas and children are written by recursion, so this suits only the
    // small trees of the table and not the deep ones further down.
    QString out;
    for (const THierarchyNode *n = parent->FirstChild(); n; n = n->NextSibling()) {
        if (!out.isEmpty())
            out += u',';
        switch (n->NodeType()) {
        case ntElement:
            out += n->Caption();
            if (!n->Params().isEmpty())
                out += u'[' + n->Params().join(u'|') + u']';
            // An element without children gets no brackets. That is how the table shows that the
            // text of a script makes no nodes: the whole element prints as just "script".
            if (n->FirstChild())
                out += u'(' + dump(n) + u')';
            break;
        case ntText:
            out += u'"' + n->Text() + u'"';
            break;
        case ntComment:
            // A comment's caption is itself "!", so a comment with the text "a" prints as
            // "<!!:a>". The blanks around the text are already gone.
            out += QStringLiteral("<!%1:%2>").arg(n->Caption(), n->Text());
            break;
        default:
            // For a declaration the caption is the first word with its "!" and the text is the
            // rest: "!DOCTYPE{html}". An xml line loses its first "?" to a "!" but keeps the last
            // one in the text.
            out += QStringLiteral("%1{%2}").arg(n->Caption(), n->Text());
        }
    }
    return out;
}

struct TreeCase
{
    const char *html;
    const char *tree;
};

// GoogleTest finds this overload through the namespace of TreeCase and uses it to name the
// parameter in its output. Without it, the struct would be shown as raw bytes.
void PrintTo(const TreeCase &c, std::ostream *os)
{
    *os << c.html;
}

class ParserTree : public testing::TestWithParam<TreeCase> {};

TEST_P(ParserTree, BuildsTree)
{
    THTMLParser p;
    p.Parse(QString::fromUtf8(GetParam().html));
    // Both sides are compared as std::string so that a failure prints the two trees in readable
    // form.
    EXPECT_EQ(dump(p.Tree()).toStdString(), GetParam().tree) << GetParam().html;
}

// Test names come from the row's index, because they may hold only letters, digits and
// underscores; a row put in the middle renumbers those behind it. A slash closes br and img but
// not div: "<div/>x" still takes x as its child. A script with a slash likewise stays open, yet
// its content is then parsed as normal markup. In "<a<b>" the unfinished first tag is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserTree,
    testing::Values(
        // Implied ends.
        TreeCase{"<ul><li>a<li>b</ul>", "ul(li(\"a\"),li(\"b\"))"},
        TreeCase{"<p>a<p>b</p>", "p(\"a\"),p(\"b\")"},
        TreeCase{"<p>a<div>b</div>", "p(\"a\"),div(\"b\")"},
        TreeCase{"<p>a<span>b</span></p>", "p(\"a\",span(\"b\"))"},
        // Only a start tag of the same name ends a td: a new row nests.
        TreeCase{"<table><tr><td>1<td>2<tr><td>3</table>",
                 "table(tr(td(\"1\"),td(\"2\",tr(td(\"3\")))))"},
        // Raw text: no nodes inside, end tag in any case, only its own end tag.
        TreeCase{"<script>if (a<b) x=\"</p>\";</script><p>x</p>", "script,p(\"x\")"},
        TreeCase{"<SCRIPT>a<b</Script>c<i>", "SCRIPT,\"c\",i"},
        TreeCase{"<script>s=\"</style>\"</script><b>", "script,b"},
        TreeCase{"<style>p>a{}</style><b>", "style,b"},
        TreeCase{"<script src=x />a<b>", "script[src=x](\"a\",b)"},
        // End tags without a start tag change nothing; closing an outer element
        // closes the inner ones.
        TreeCase{"<p>a</b>c</p>", "p(\"a\",\"c\")"},
        TreeCase{"<div><b>x</div>y<i>", "div(b(\"x\")),\"y\",i"},
        // Comments, declarations, CDATA.
        TreeCase{"<!-- a -- b --><i>", "<!!:a -- b>,i"},
        TreeCase{"<!----><i>", "<!!:>,i"},
        TreeCase{"<!-- x > y --><i>", "<!!:x > y>,i"},
        TreeCase{"<!DOCTYPE html><i>", "!DOCTYPE{html},i"},
        TreeCase{"<?xml version=\"1.0\"?><i>", "!xml{version=\"1.0\"?},i"},
        TreeCase{"<![CDATA[x<y]]><i>", "CDATA{x<y},i"},
        TreeCase{"<!><i>", "{},i"},
        // Self-closing forms.
        TreeCase{"<div/>x<p>y</p></div>", "div(\"x\",p(\"y\"))"},
        TreeCase{"<br/><img src=a.png>x<i>", "br,img[src=a.png],\"x\",i"},
        // Attributes with and without quotes.
        TreeCase{"<a href=\"x y\" title='t\"q' checked data=raw>", "a[href=x y|title=t\"q|checked|data=raw]"},
        TreeCase{"<a b = \"c\">", "a[b|=c]"},
        TreeCase{"<a\r\nhref=\r\n\"u\"\tx=1>", "a[href=u|x=1]"},
        // Entities stay in text nodes; text after the last tag is no node.
        TreeCase{"<p>a&amp;b&lt;</p>tail", "p(\"a&amp;b&lt;\")"},
        // Stray brackets.
        TreeCase{"<p>x > y</p>", "p(\"x > y\")"},
        TreeCase{"<a<b>c</b>", "b(\"c\")"},
        TreeCase{"</b <i>x", "\"b \",i"}),
    [](const auto &info) { return std::to_string(info.index); });

TEST(Parser, TagPositionsAndTagText)
{
    THTMLParser p;
    const QString html = QStringLiteral("<html>\n  <TITLE>T</TITLE><br/>\n<p>x");
    p.Parse(html);
    TTagNodeList list;
    // The search ignores case and empties the list first: the same list is used again for br below
    // and again holds exactly one node.
    p.Tree()->GetTags(QStringLiteral("title"), &list);
    ASSERT_EQ(list.Count(), 1);
    TTagNode *t = list[0];
    EXPECT_EQ(t->TagPos, 9);
    EXPECT_EQ(t->LineStart, 2);
    EXPECT_EQ(t->ColStart, 3);
    // Line and Col mark the end of the start tag, whose ">" stands in column 9, while LineStart
    // and ColStart mark its "<". Lines and columns count from 1, but TagPos counts from 0.
    EXPECT_EQ(t->Line, 2);
    EXPECT_EQ(t->Col, 9);
    EXPECT_EQ(t->TagEndPos, 17);   // from 1, just behind ">"
    // TagLength is one more than the length of the source text: the element has 16 characters and
    // TagLength is 17. Cutting the element out of the page therefore needs the - 1.
    EXPECT_EQ(html.mid(t->TagPos, t->TagLength - 1), QStringLiteral("<TITLE>T</TITLE>"));
    p.Tree()->GetTags(QStringLiteral("br"), &list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_TRUE(list[0]->IsEmptyElement);
    EXPECT_EQ(list[0]->InnerHTML(), QStringLiteral("br"));
    EXPECT_EQ(html.mid(list[0]->TagPos, list[0]->TagLength - 1), QStringLiteral("<br/>"));
    p.Tree()->GetTags(QStringLiteral("p"), &list);
    // A length of 0 is the mark of an element whose end tag never came, so it must not be used to
    // cut text out of the page.
    EXPECT_EQ(list[0]->TagLength, 0);   // never closed
}

TEST(Parser, AnnouncesEmptyAndClosedElements)
{
    THTMLParser p;
    QStringList seen;
    // The handler runs when an element is finished, not when it starts, so inner elements come
    // before outer ones. br is finished at once; the second li is still open at the end and is not
    // announced either.
    p.OnHTMLTag = [&](THTMLParser *, TTagNode *n) { seen << n->Caption(); };
    p.Parse(QStringLiteral("<div><p>a<br>b</div><li>x<li>y"));
    // p is closed by </div>; the implied end of the first li is not announced.
    EXPECT_EQ(seen, QStringList({"br", "p", "div"}));
}

TEST(Parser, ReportsSyntaxProblems)
{
    THTMLParser p;
    QStringList warnings;
    std::vector<std::tuple<TErrorType, QString, int, int>> errors;
    p.OnSyntaxWarning = [&](THTMLParser *, const QString &t) { warnings << t; };
    p.OnError = [&](THTMLParser *, TErrorType e, const QString &t, int l, int c) {
        errors.emplace_back(e, t, l, c);
    };
    // In the first line the stray ">" stands in column 6 and the ">" of "</B>" in column 12, so an
    // end tag is reported at its end. In the second line the "<" that cuts off "<a" stands in
    // column 3.
    p.Parse(QStringLiteral("<p>a > b</B>\n<a<i>"));
    EXPECT_EQ(warnings, QStringList({"Unexpected \">\" encountered [Row:1,Col:6]",
                                     "End tag found without matching start tag: b [Row:1,Col:12]",
                                     "Unexpected \"<\" encountered [Row:2,Col:3]"}));
    // Each problem reaches both handlers: the warning has the position written into its text,
    // while the error passes the plain text with row and column as numbers.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(std::get<0>(errors[1]), etEwoS);
    EXPECT_EQ(std::get<1>(errors[1]), QStringLiteral("End tag found without matching start tag: b"));
    EXPECT_EQ(std::get<2>(errors[2]), 2);
    EXPECT_EQ(std::get<3>(errors[2]), 3);
}

TEST(Parser, ParseInsideHandlerIsIgnoredAndReparseClears)
{
    THTMLParser p;
    int calls = 0;
    p.OnHTMLTag = [&](THTMLParser *s, TTagNode *) {
        ++calls;
        // Were this inner call carried out, each br in it would call the handler again without
        // end, and the tree being built would be replaced. One call and one child show that it
        // returned without doing anything.
        s->Parse(QStringLiteral("<br><br><br>"));
    };
    p.Parse(QStringLiteral("<br>"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p.Tree()->ChildCount(), 1);
    p.OnHTMLTag = nullptr;
    p.Parse(QStringLiteral("<i></i><b></b>"));
    EXPECT_EQ(dump(p.Tree()), QStringLiteral("i,b"));
}

// ---------------------------------------------------------------- nodes

TEST(TagNode, Rendering)
{
    THTMLParser p;
    p.Parse(QStringLiteral("<div class=a title='say \"hi\"'><br><p>x<!--c--><![CDATA[d]]></div>"));
    // Rendering writes a regular form, not the source: values get double quotes, or single ones if
    // they contain a double quote, br gets its slash, a comment gets a blank in front, and the
    // unclosed p gets an end tag. The root adds no tag of its own.
    EXPECT_EQ(p.Tree()->OuterHTML(),
              QStringLiteral("<div class=\"a\" title='say \"hi\"'><br /><p>x<!-- c--><![CDATA[d]]></p></div>"));
    TTagNodeList l;
    p.Tree()->GetTags(QStringLiteral("div"), &l);
    // Render leaves out the div's own tags and gives only what is inside, unlike OuterHTML.
    EXPECT_EQ(l[0]->Render(), QStringLiteral("<br /><p>x<!-- c--><![CDATA[d]]></p>"));
    p.Parse(QStringLiteral("<!DOCTYPE html><input disabled>"));
    EXPECT_EQ(p.Tree()->Render(), QStringLiteral("<!DOCTYPE html><input disabled />"));
}

TEST(TagNode, TextsOfASubtree)
{
    THTMLParser p;
    p.Parse(QStringLiteral("<p> a\n\tb  <b> c </b>\x01x</p><i>"));
    TTagNodeList l;
    p.Tree()->GetTags(QStringLiteral("p"), &l);
    TTagNode *para = l[0];
    // The raw text of all nodes strung together, with nothing trimmed. The three pieces have 7, 3
    // and 2 characters, which makes the length of 12 checked next.
    EXPECT_EQ(para->GetPCData(), QStringLiteral(" a\n\tb   c \x01x"));
    EXPECT_EQ(para->GetPCDataLength(), 12);
    // Here each piece is trimmed on its own, which also removes the control character, and is
    // followed by one blank, hence the blank at the end. Breaks inside a piece stay; only
    // InnerText turns them into single blanks.
    EXPECT_EQ(para->GetPCData2(), QStringLiteral("a\n\tb c x "));
    EXPECT_EQ(para->InnerText(), QStringLiteral("a b c x"));
    p.Parse(QStringLiteral("<p> a\n\tb  </p>"));
    p.Tree()->GetTags(QStringLiteral("p"), &l);
    EXPECT_EQ(l[0]->InnerText(), QStringLiteral("a b"));
}

TEST(TagNode, Searches)
{
    THTMLParser p;
    p.Parse(QStringLiteral("<html><TITLE>a</TITLE><Title>b</Title><!--c--><div id=X>"
                           "<div id=y></div><div></div><a id=x></a></div></html>"));
    TTagNode *root = p.Tree();
    TTagNodeList l;
    root->GetTags(QStringLiteral("title"), &l);
    EXPECT_EQ(l.Count(), 2);
    root->GetTags(QStringLiteral("*"), &l);
    // The star counts text and comment nodes too: html, two titles with their two texts, the
    // comment, three divs and the a make 10.
    EXPECT_EQ(l.Count(), 10);
    EXPECT_EQ(l.GetTagCount(QStringLiteral("pcdata")), 2);
    // The last argument is a set of bits, one per node type, so several types could be asked for
    // at once. The empty name matches any caption.
    root->GetTagsByType(QString(), &l, 1u << ntComment);
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l[0]->Text(), QStringLiteral("c"));
    // Upper and lower case are ignored in the value as well as in the attribute's name: "x" under
    // "ID" finds "id=X". The a with id=x is left out by its tag name.
    root->GetTagsByParam(QStringLiteral("div"), &l, QStringLiteral("x"), QStringLiteral("ID"));
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l[0]->Params().first(), QStringLiteral("id=X"));
    // An empty value asks for elements that lack the attribute, not for those that have it empty.
    root->GetTagsByParam(QStringLiteral("div"), &l, QString(), QStringLiteral("id"));
    EXPECT_EQ(l.Count(), 1);   // the one without id
    // A star as value asks for any div that has an id at all, which are X and y. With an empty tag
    // name below, the a joins them and makes three.
    root->SIGetTagsByParam(QStringLiteral("div"), &l, QStringLiteral("*"), QStringLiteral("id"));
    EXPECT_EQ(l.Count(), 2);
    root->SIGetTagsByParam(QString(), &l, QStringLiteral("*"), QStringLiteral("id"));
    EXPECT_EQ(l.Count(), 3);
    root->GetTags(QStringLiteral("div"), &l);
    EXPECT_EQ(l[1]->Pedigree(), QStringLiteral("//html/div/div"));
}

TEST(TagNodeList, Lookups)
{
    THTMLParser p;
    p.Parse(QStringLiteral("<b></b><I></I><B></B><i></i><b></b>"));
    TTagNodeList l;
    p.Tree()->GetTags(QString(), &l);
    // Indexes count from 0 within one name, whatever its case: the b elements stand at list places
    // 0, 2 and 4, so number 1 is l[2] and number 3 does not exist.
    EXPECT_EQ(l.FindTagByIndex(QStringLiteral("b"), 1), l[2]);
    EXPECT_EQ(l.FindTagByIndex(QStringLiteral("b"), 3), nullptr);
    // Occurence is the reverse of the lookup above: the last b has two of its name before it, and
    // the first i has none.
    EXPECT_EQ(l.Occurence(l[4]), 2);
    EXPECT_EQ(l.Occurence(l[1]), 0);
    EXPECT_EQ(l.Items(5), nullptr);
    EXPECT_EQ(l.Items(-1), nullptr);
    EXPECT_EQ(l.Strings(9), QString());
    // Writing to or deleting at a place outside the list does nothing, which the count of 5
    // confirms.
    l.SetStrings(9, QStringLiteral("x"));
    l.Delete(7);
    EXPECT_EQ(l.Count(), 5);
    l.Sort();
    EXPECT_EQ(l.GetTagCount(QStringLiteral("B")), 3);
    EXPECT_EQ(l[0]->Caption().toLower(), QStringLiteral("b"));
    TTagNodeList empty;
    EXPECT_EQ(empty.Occurence(l[0]), -1);
}

TEST(HierarchyNode, TreeOperations)
{
    THierarchyNode root;
    // Variables and captions are crossed on purpose of the order below: the node a is called "b"
    // and the node b is called "A". Creation order thus differs from sorted order, and Find has to
    // ignore case to return place 1.
    THierarchyNode *a = root.CreateChild(QStringLiteral("b"), nullptr);
    THierarchyNode *b = root.CreateChild(QStringLiteral("A"), nullptr);
    THierarchyNode *c = root.CreateChild(QStringLiteral("c"), nullptr);
    EXPECT_EQ(root.ChildCount(), 3);
    EXPECT_EQ(root.Find(QStringLiteral("a")), 1);
    EXPECT_EQ(c->Index(), 2);
    // Moving c to the front shifts the other two back by one and keeps their order.
    c->SetIndex(0);
    EXPECT_EQ(root.Child(0), c);
    EXPECT_EQ(root.Child(1), a);
    EXPECT_EQ(root.Child(2), b);
    EXPECT_EQ(root.Child(3), nullptr);
    root.SortChildren();
    EXPECT_EQ(root.Child(0), b);
    EXPECT_EQ(root.Child(2), c);

    // A node never moves below its own descendant.
    THierarchyNode *d = a->CreateChild(QStringLiteral("d"), nullptr);
    // d is a child of a, so this move would cut both off from the root in a ring. It is refused
    // and a stays where it was; moving d under c is allowed and puts it on level 2, with the root
    // on level 0.
    a->SetParent(d);
    EXPECT_EQ(a->Parent(), &root);
    d->SetParent(c);
    EXPECT_EQ(d->Level(), 2);
    EXPECT_EQ(a->ChildCount(), 0);

    // Freeing a node takes it out of its parent.
    delete b;
    EXPECT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(root.Child(0), a);
    root.InsertChild(0, new THierarchyNode);
    EXPECT_EQ(root.ChildCount(), 3);
    EXPECT_EQ(a->Index(), 1);

    QStringList visited;
    root.SetOnEach([&](THierarchyNode *, THierarchyNode *n) { visited << n->Text(); });
    EXPECT_TRUE(root.ForEach());
    // The walk visits a node before its children and begins with the root itself. The two empty
    // texts are the root and the node just inserted at place 0; d follows c because it was moved
    // below it.
    EXPECT_EQ(visited, QStringList({"", "", "b", "c", "d"}));
    // The child is only detached here, not freed: it can still be asked for its parent, and the
    // caller has to delete it.
    root.DeleteChild(c);
    EXPECT_EQ(c->Parent(), nullptr);
    delete c;
    root.Clear();
    EXPECT_EQ(root.ChildCount(), 0);
}

// ---------------------------------------------------------------- title and meta

struct RewriteCase
{
    const char *html;
    const char *op;      // "title" or "meta" or "equiv"
    const char *name;
    const char *value;
    const char *result;
};

void PrintTo(const RewriteCase &c, std::ostream *os)
{
    *os << c.op << " " << c.name << "=" << c.value << " on " << c.html;
}

class ParserRewrite : public testing::TestWithParam<RewriteCase> {};

TEST_P(ParserRewrite, RewritesInPlace)
{
    const RewriteCase &c = GetParam();
    THTMLParser p;
    p.HTML = QString::fromUtf8(c.html);
    const QString op = QString::fromUtf8(c.op);
    if (op == u"title") {
        p.SetTitle(QString::fromUtf8(c.value));
        // A page without a head has no place for a title and is left unchanged, so reading the
        // title back makes sense only if the text changed.
        if (p.HTML != QString::fromUtf8(c.html)) {
            EXPECT_EQ(p.GetTitle(), QString::fromUtf8(c.value));
        }


    } else {
        // The last argument picks the attribute the tag is found and written by: http-equiv if
        // true, otherwise name.
        p.SetMeta(QString::fromUtf8(c.name), QString::fromUtf8(c.value), op == u"equiv");
    }
    EXPECT_EQ(p.HTML.toStdString(), c.result);
}

// A meta tag that exists is replaced whole and takes the caller's spelling, so "Description"
// becomes "description". A new one goes behind the title, or before the head's end if the title
// was never closed; with no title the page stays as it is. Quotes are escaped in the name too,
// otherwise the name x" onload="y would add an attribute of its own to the tag.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserRewrite,
    testing::Values(
        RewriteCase{"<html><head><title>Old</title></head>", "title", "", "A \"q\" & <b>",
                    "<html><head><title>A &quot;q&quot; &amp; &lt;b&gt;</title></head>"},
        RewriteCase{"<HEAD><TITLE>x <b>y</b></TITLE></HEAD>", "title", "", "it's",
                    "<HEAD><title>it&apos;s</title></HEAD>"},
        RewriteCase{"<html><head><meta a=b></head>", "title", "", "N",
                    "<html><head>\n<title>N</title><meta a=b></head>"},
        // An unclosed title loses only its start tag and its text.
        RewriteCase{"<head><title>Old<meta name=a></head><body>Text</body>", "title", "", "New",
                    "<head><title>New</title><meta name=a></head><body>Text</body>"},
        RewriteCase{"<head><title>Old</b> x</head><p>y</p>", "title", "", "New",
                    "<head><title>New</title></b> x</head><p>y</p>"},
        RewriteCase{"<p>no head</p>", "title", "", "N", "<p>no head</p>"},
        RewriteCase{"<head><META NAME=Description CONTENT=\"old\"><title>t</title>", "meta",
                    "description", "new", "<head><meta name=\"description\" content=\"new\" /><title>t</title>"},
        RewriteCase{"<head><title>t</title></head>", "meta", "keywords", "a \"b\" <c> & 'd'",
                    "<head><title>t</title>\n<meta name=\"keywords\" content=\"a &quot;b&quot; &lt;c&gt; "
                    "&amp; &apos;d&apos;\" /></head>"},
        RewriteCase{"<head><title>t</title></head>", "meta", "x\" onload=\"y", "v",
                    "<head><title>t</title>\n<meta name=\"x&quot; onload=&quot;y\" content=\"v\" /></head>"},
        RewriteCase{"<head><meta http-equiv=\"Refresh\" content=\"5\"><title>t</title>", "equiv",
                    "refresh", "10", "<head><meta http-equiv=\"refresh\" content=\"10\" /><title>t</title>"},
        RewriteCase{"<head><title>t</head><body>b</body>", "meta", "robots", "none",
                    "<head><title>t\n<meta name=\"robots\" content=\"none\" /></head><body>b</body>"},
        RewriteCase{"<p>no title</p>", "meta", "robots", "none", "<p>no title</p>"}),
    [](const auto &info) { return std::to_string(info.index); });

TEST(ParserRewrite, ReadsTitleAndMeta)
{
    THTMLParser p;
    p.HTML = QStringLiteral("<title>a &amp; b &nope; c</title><meta NAME=\"Desc\" content=\"x &lt; y\">"
                            "<meta http-equiv=refresh content=5>");
    // Known entities are decoded on reading, while an unknown one such as &nope; is left as it was
    // written.
    EXPECT_EQ(p.GetTitle(), QStringLiteral("a & b &nope; c"));
    EXPECT_EQ(p.Title(), QStringLiteral("a & b &nope; c"));
    EXPECT_EQ(p.GetMeta(QStringLiteral("desc")), QStringLiteral("x < y"));
    // GetMeta takes no flag as SetMeta does: it finds http-equiv tags as well as named ones,
    // ignoring case.
    EXPECT_EQ(p.GetMeta(QStringLiteral("REFRESH")), QStringLiteral("5"));
    EXPECT_EQ(p.GetMeta(QStringLiteral("none")), QString());
    p.SetMeta(QStringLiteral("desc"), QStringLiteral("say \"hi\" & 'bye'"), false);
    // Writing escapes the quotes and the ampersand, and reading undoes it, so the value comes back
    // exactly as it went in.
    EXPECT_EQ(p.GetMeta(QStringLiteral("desc")), QStringLiteral("say \"hi\" & 'bye'"));
}

// ---------------------------------------------------------------- robustness

// Runs f on a thread with a small stack, as the crawler threads may have.
template <class F>
void onSmallStack(F f)
{
    QThread *t = QThread::create(f);
    // The stack size takes effect only if it is set before the thread starts.
    t->setStackSize(256 * 1024);
    t->start();
    // Two minutes turn a hang into a failure. ASSERT_TRUE leaves the function with a plain return,
    // which is why this helper has to return void.
    ASSERT_TRUE(t->wait(120000));
    delete t;
}

TEST(ParserRobustness, DeepNestingNeedsNoStack)
{
    // The checks run on the other thread and are gathered into one flag, which is tested only
    // after the thread has ended.
    std::atomic<bool> done{false};
    onSmallStack([&] {
        // 256 KB of stack for 200000 levels is little more than one byte per level, so any
        // recursion along the depth, in parsing, searching, rendering or freeing, would overflow.
        const int depth = 200000;
        QString html;
        // "<div>" and "</div>" make 11 characters per level; the 16 leaves room for the x and the
        // "<br>".
        html.reserve(depth * 11 + 16);
        for (int i = 0; i < depth; ++i)
            html += QLatin1String("<div>");
        html += QLatin1String("x");
        for (int i = 0; i < depth; ++i)
            html += QLatin1String("</div>");
        html += QLatin1String("<br>");
        auto *p = new THTMLParser;
        p->Parse(html);
        TTagNodeList l;
        p->Tree()->GetTags(QStringLiteral("div"), &l);
        // The outermost div is on level 1, so the innermost is on level 200000. The outer div
        // covers all but the 4 characters of "<br>", and TagLength is again one more than that.
        const bool ok = l.Count() == depth && l[depth - 1]->Level() == depth
                        && p->Tree()->GetPCData() == QLatin1String("x")
                        && p->Tree()->OuterHTML().size() == html.size() + 2   // "<br />"
                        && l[0]->TagLength == html.size() - 4 + 1;
        // Unmatched end tags against a deep stack stay cheap.
        QString hostile;
        // Searching all 200000 open elements for each of the 200000 end tags would take 40 billion
        // steps, so a miss has to be found without walking the stack.
        for (int i = 0; i < depth; ++i)
            hostile += QLatin1String("<i>");
        for (int i = 0; i < depth; ++i)
            hostile += QLatin1String("</x>");
        p->Parse(hostile);
        delete p;   // frees the deep tree
        done = ok;
    });
    EXPECT_TRUE(done);
}

// ---------------------------------------------------------------- helpers

TEST(HtmlMisc, DecodeEntities)
{
    // A name may end at ";", a blank, "%", "+", "&" or "<", but not at "." or at the end of the
    // text. Numbers that are no character stay as written: 0, 55296, which is a surrogate,
    // 1114112, which is one past the last code point, and one too large for an integer.
    // Hexadecimal forms are left alone too. 128512 lies beyond 16 bits and becomes a surrogate
    // pair.
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"a &amp; b", u"a & b"},
        {u"&#65;&#66", u"A&#66"},              // needs its ";" at the end of the text
        {u"x &lt y", u"x < y"},                // ends at a blank
        {u"&AMP;&Lt;", u"&<"},
        {u"&amp%&amp+&amp&amp<", u"&%&+&&<"},
        {u"&nbsp;&tilde;&copy;&times;", u" ~\u00a9\u00d7"},
        {u"&foo; &copy. &", u"&foo; &copy. &"}, // unknown, bad character, bare
        {u"&lt", u"&lt"},
        {u"&;&#;&#x41;", u"&;&#;&#x41;"},
        {u"&#0;&#55296;&#1114112;&#99999999999999999999;", u"&#0;&#55296;&#1114112;&#99999999999999999999;"},
        {u"&#128512;", u"\U0001F600"},
        {u"&apos;", u"'"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(DecodeEntities(QString::fromUtf16(in)), QString::fromUtf16(out)) << QString::fromUtf16(in).toStdString();
    EXPECT_EQ(DecodeEntity(QStringLiteral("Quot")), QStringLiteral("\""));
    EXPECT_EQ(DecodeEntity(QStringLiteral("bogus")), QString());
    // Encoding does not look for entities already there: "&amp;" becomes "&amp;amp;". It must
    // therefore be applied just once to a text.
    EXPECT_EQ(EncodeEntities(QStringLiteral("<a href='x'>&amp;\"</a>")),
              QStringLiteral("&lt;a href=&apos;x&apos;&gt;&amp;amp;&quot;&lt;/a&gt;"));
}

TEST(HtmlMisc, TagText)
{
    struct Case
    {
        const char *text, *name, *params;
    };
    // The angle brackets may be missing. Blanks around "=" break an attribute apart, so "a = "b""
    // yields the parameter "=b", while quotes only protect their blanks: a"b c"d joins to "ab cd".
    const Case cases[] = {
        {"<a href=\"a b\">", "a", "href=a b"},
        {"a = \"b\"", "a", "=b"},
        {"img src='x\"y' alt=\"it's\" ismap", "img", "src=x\"y|alt=it's|ismap"},
        {"  p\tclass=x\n", "p", "class=x"},
        {"x a\"b c\"d", "x", "ab cd"},
        {"<", "<", ""},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        QStringList params;
        QString name;
        ParseTagText(QString::fromUtf8(c.text), params, name);
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(params.join(u'|'), QString::fromUtf8(c.params)) << c.text;
    }
    // The way back from a parameter list to a tag: a value that contains double quotes is put in
    // single ones, and a parameter without "=" is written bare.
    EXPECT_EQ(BuildTagText(QStringLiteral("img"), {"src=a b", "alt=say \"x\"", "ismap"}),
              QStringLiteral("<img src=\"a b\" alt='say \"x\"' ismap>"));
    // The first match wins, the name's case is ignored, and only the first "=" parts name and
    // value, so the value itself may contain one.
    EXPECT_EQ(vx::paramValue({"ismap", "SRC=a=b", "src=c"}, u"src"), QStringLiteral("a=b"));
}

// Pages mutated at random must parse, render and rewrite without a crash or
// a hang; the sanitizer builds make this test catch memory errors too.
TEST(ParserRobustness, MutatedPages)
{
    const QString seed = QStringLiteral(
        "<!DOCTYPE html><html><head><title>T &amp; t</title><meta name=description content=\"d\">"
        "<script>if(a<b)x='</p>'</script><style>p>a{}</style></head><body><!-- c -- d -->"
        "<![CDATA[x<y]]><ul><li>a<li>b</ul><p>t<div class='x' id=y>z</div><br/><img src=a.png "
        "width=10 height=20><a href=\"/q?x=1&amp;y\">l</a><table><tr><td>1<td>2</table></body></html>");
    // The last character takes two 16-bit units, and the edits insert one unit at a time, so
    // broken halves of a pair get into the pages as well. The - 1 below leaves out the closing
    // zero.
    const char16_t alphabet[] = u"<>/!-[]\"'= \n\r\t&;#?abpdsciltme\u00e9\U0001F600";
    const int alphabetSize = int(std::size(alphabet)) - 1;
    // A fixed start value gives the same 3000 pages in every run, so a failure can be repeated.
    uint32_t state = 12345;
    auto rnd = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after a short period, so they are shifted out
        // before the remainder is taken.
        return (state >> 8) % n;
    };
    THTMLParser p;
    int events = 0;
    p.OnHTMLTag = [&](THTMLParser *, TTagNode *) { ++events; };
    p.OnError = [&](THTMLParser *, TErrorType, const QString &, int, int) { ++events; };
    for (int round = 0; round < 3000; ++round) {
        QString page = seed;
        const int edits = 1 + int(rnd(12));
        for (int e = 0; e < edits; ++e) {
            // The + 1 allows a position behind the last character, so text can also be added at
            // the end.
            const int at = int(rnd(uint32_t(page.size() + 1)));
            switch (rnd(3)) {
            case 0: page.insert(at, QChar(alphabet[rnd(alphabetSize)])); break;
            case 1: page.remove(at, int(rnd(8))); break;
            // Copies up to 39 characters of the page to another place, which makes doubled, nested
            // and cut tags. The remainder by the page size is never one by zero: at most 12 edits
            // remove at most 7 characters each, far fewer than the seed has.
            default: page.insert(at, page.mid(int(rnd(uint32_t(page.size()))), int(rnd(40))));
            }
        }
        // Parse builds the tree for the calls below, while the title and meta calls work on HTML,
        // so the page has to be given to both.
        p.HTML = page;
        p.Parse(page);
        TTagNodeList l;
        p.Tree()->GetTags(QString(), &l);
        for (TTagNode *n : l) {
            // The results are thrown away: these calls only have to come back without a crash on
            // nodes of any shape.
            n->Params();
            n->InnerText();
        }
        p.Tree()->OuterHTML();
        p.GetTitle();
        p.SetTitle(QStringLiteral("new \"title\""));
        p.SetMeta(QStringLiteral("description"), QStringLiteral("x"), false);
        ASSERT_FALSE(p.HTML.isNull());
    }
    // Shows that the handlers ran at all; a parser that gave up at once on each page would
    // otherwise pass.
    EXPECT_GT(events, 0);
}

} // namespace

#include "web/ztHTMLCompress.h"

#include <gtest/gtest.h>

namespace {

// Sets the process-wide flags for one test and clears them afterwards.
class Flags
{
public:
    explicit Flags(std::initializer_list<int> on)
    {
        for (int f : on)
            HTMLCompressOptions[f] = true;
    }
    ~Flags()
    {
        for (auto &f : HTMLCompressOptions)
            f = false;
    }
};

struct Case
{
    std::initializer_list<int> flags;
    const char16_t *in, *out;
};

TEST(CompressHTML, FlagTable)
{
    const Case cases[] = {
        {{}, u"<STRONG>\u0416\u4e2d\U0001F600</STRONG>\r\n\r\n  x", u"<STRONG>\u0416\u4e2d\U0001F600</STRONG>\r\n\r\n  x"},
        {{0}, u"<STRONG>a</strong><em>b</EM><strike>c</Strike><strongly>", u"<b>a</b><i>b</i><s>c</s><strongly>"},
        {{7}, u"<BlockQuote>q</blockquote>", u"<ul>q</ul>"},
        {{5}, u"a\r\nb\rc\nd", u"a b c d"},
        {{5}, u"a \r\nb\n\tc\n", u"a b\tc"},
        {{4}, u"a\r\n\r\n\r\nb\r\r\rc\n\n\nd", u"a\r\n\r\nb\r\rc\n\nd"},
        {{4, 5}, u"a\r\n\r\nb\n", u"a b"},
        {{1}, u"a       b", u"a b"},
        {{1}, u"a\t\tb", u"a b"},
        {{1}, u"<td > </td> <td>", u"<td></td><td>"},
        {{1}, u"</b> <i>", u"</b> <i>"},
        {{1}, u"<body> <HTML> <Li> </P> <h1> <Blockquote> <ul>", u"<body><hTML><li></p><h1><blockquote><ul>"}, // the pattern's case wins,
        {{1}, u"a <br> b", u"a<br>b"},
        {{0, 1, 5}, u"<p>\r\n  <strong>x</strong>\r\n</p>", u"<p> <b>x</b></p>"},
    };
    for (const Case &c : cases) {
        Flags f(c.flags);
        EXPECT_EQ(CompressHTML(QString::fromUtf16(c.in)).toStdString(), QString::fromUtf16(c.out).toStdString())
            << QString::fromUtf16(c.in).toStdString();
    }
}

// The shrunk page goes to the user's site: it must still work. A closing tag
// is shortened only with its opening tag, and the content of scripts, styles,
// preformatted text and text areas keeps its line breaks and blanks ("//"
// comments end at the line break; <pre> shows every blank).
TEST(CompressHTML, KeepsThePageWorking)
{
    const Case cases[] = {
        {{0}, u"<strong class=\"x\">a</strong>", u"<strong class=\"x\">a</strong>"},
        {{0}, u"<em>a</em><EM id=1>b</EM><strike>c</strike>", u"<i>a</i><EM id=1>b</EM><s>c</s>"},
        {{0}, u"<strong>a<strong class=k>b</strong>c</strong>", u"<b>a<strong class=k>b</strong>c</b>"},
        {{0}, u"a</strong><em>b</em></em>", u"a</strong><i>b</i></em>"},
        {{7}, u"<blockquote cite=\"u\">q</blockquote><blockquote>r</blockquote>",
         u"<blockquote cite=\"u\">q</blockquote><ul>r</ul>"},
        {{5}, u"<script>var a = 1; // note\r\nb();</script>\r\n<p>x</p>",
         u"<script>var a = 1; // note\r\nb();</script> <p>x</p>"},
        {{5}, u"<SCRIPT type=\"text/javascript\">\n// c\nf();\n</Script>\n<p>",
         u"<SCRIPT type=\"text/javascript\">\n// c\nf();\n</Script> <p>"},
        {{5}, u"<PRE>a\n  b</PRE>\n<textarea rows=2>x\ny</textarea>\n<style>\np{}\n</style>\n",
         u"<PRE>a\n  b</PRE> <textarea rows=2>x\ny</textarea> <style>\np{}\n</style>"},
        // A line break that alone parts two words, two inline elements or a
        // tag's name from its attributes leaves a blank.
        {{5}, u"one\ntwo <a\nhref=x>y</a>\n<span>z</span>", u"one two <a href=x>y</a> <span>z</span>"},
        {{1, 5}, u"<ul>\n  <li>a\n    b</li>\n</ul>\n", u"<ul><li>a b</li></ul>"},
        {{1, 5}, u"<pre>a    b\n c</pre>  <p>  x", u"<pre>a    b\n c</pre><p> x"},
        {{4}, u"<pre>a\n\n\nb</pre>\n\n\nc", u"<pre>a\n\n\nb</pre>\n\nc"},
        {{5}, u"<script>a\nb", u"<script>a\nb"},
        {{5}, u"<scripts>\n</scripts>\n<prefix>\n", u"<scripts> </scripts> <prefix>"},
    };
    for (const Case &c : cases) {
        Flags f(c.flags);
        EXPECT_EQ(CompressHTML(QString::fromUtf16(c.in)).toStdString(), QString::fromUtf16(c.out).toStdString())
            << QString::fromUtf16(c.in).toStdString();
    }
}

} // namespace

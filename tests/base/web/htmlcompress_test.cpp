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
        {{5}, u"a\r\nb\rc\nd", u"abcd"},
        {{4}, u"a\r\n\r\n\r\nb\r\r\rc\n\n\nd", u"a\r\n\r\nb\r\rc\n\nd"},
        {{4, 5}, u"a\r\n\r\nb\n", u"ab"},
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

} // namespace

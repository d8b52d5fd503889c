/*
 * Checks the URL, text-coding, mail-address, text-file and desktop helpers by comparing exact
 * results, mostly in tables of input and expected output. The compile-time assertions first pin
 * which argument types the canonicalisation, download and result-extraction functions accept. The
 * URL tests build on one another: splitting comes first, then canonicalising, combining, preparing
 * and comparing hosts, which rely on the same ideas of scheme, host and path. Most tests are pure
 * calls without shared state. Those that read files or the environment create a TestEnv first,
 * because the paths and variables they check come from it.
 */
#include "web/ThisAndThat.h"
#include "web/ztSimilarity.h"

#include "platform/Cp1252.h"
#include "web/ThisAndThatHttp.h"
#include "web/ztRankThread.h"
#include "core/ztClasses.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include <type_traits>

// Calls written in the order and with the values of the system's own
// functions either mean what they say or do not compile.
// A number is no canonicalisation flag; the named flags are.
static_assert(!std::is_invocable_v<decltype(&CanonicalizeURL), QString, unsigned>);
static_assert(!std::is_invocable_v<decltype(&CanonicalizeURL), QString, int>);
static_assert(std::is_invocable_v<decltype(&CanonicalizeURL), QString, decltype(ICU_NO_ENCODE)>);
// Joining two flags with | has to keep the flag type. If the result decayed to a number, the
// combination would be refused although each flag alone is accepted.
static_assert(std::is_invocable_v<decltype(&CanonicalizeURL), QString, decltype(ICU_NO_ENCODE | ICU_DECODE)>);
// The download's answer comes back in one result, never in swapped out-arguments.
static_assert(!std::is_invocable_v<decltype(&DownloadURLAgent), QString, QByteArray &, int &, QString &, QString &>);
static_assert(!std::is_invocable_v<decltype(&DownloadURL), QString, QByteArray &, int &, QString &>);
// The result URLs go into a query's own list.
static_assert(std::is_invocable_v<decltype(&ExtractResultURLs), QString, const TEngineInfo *,
                                  decltype(TEngineQueryItem::List) &, int &, int>);

using namespace vx;

namespace {
// Non-ASCII characters in the tables are held as UTF-8 bytes, so ä is the two bytes C3 A4. Read as
// Latin-1 they would become two characters and the comparisons would fail.
QString u8(const char *s) { return QString::fromUtf8(s); }
} // namespace

// Pins how crackUrl cuts a URL. The scheme comes out in lower case while the host keeps its case.
// A missing port is filled in from the scheme, 80 for http and 21 for ftp, and is 0 for file and
// mailto. The path keeps query and fragment, backslashes become slashes, and surrounding white
// space is dropped.
TEST(UrlSplit, Table)
{
    struct Case {
        const char *url;
        bool ok;
        const char *scheme, *host;
        int port;
        const char *path, *user, *password;
    } cases[] = {
        {"http://example.com", true, "http", "example.com", 80, "", "", ""},
        {"HTTPS://Example.com:8443/a/b.html?x=1#top", true, "https", "Example.com", 8443, "/a/b.html?x=1#top", "", ""},
        {"ftp://user:pw@ftp.example.com/pub/", true, "ftp", "ftp.example.com", 21, "/pub/", "user", "pw"},
        {"http://127.0.0.1:8080/x", true, "http", "127.0.0.1", 8080, "/x", "", ""},
        {"http://[::1]:81/", true, "http", "[::1]", 81, "/", "", ""},
        {"http://example.com/a%20b/%C3%A4.html", true, "http", "example.com", 80, "/a b/\u00e4.html", "", ""},
        {"http://example.com/%E4", true, "http", "example.com", 80, "/\u00e4", "", ""},
        {"http://example.com\\dir\\page.html", true, "http", "example.com", 80, "/dir/page.html", "", ""},
        {"  http://example.com/ \n", true, "http", "example.com", 80, "/", "", ""},
        {"file:///home/u/site/index.html", true, "file", "", 0, "/home/u/site/index.html", "", ""},
        {"mailto:a@b.com", true, "mailto", "", 0, "a@b.com", "", ""},
        {"example.com/page", false, "", "", 0, "", "", ""},
        {"C:\\sites\\a.html", false, "", "", 0, "", "", ""},
        {"http:example.com", false, "", "", 0, "", "", ""},
        {"http://", false, "", "", 0, "", "", ""},
        {"http://host:99999/", false, "", "", 0, "", "", ""},
        {"http://host:8x/", false, "", "", 0, "", "", ""},
        {"http://ho st/", false, "", "", 0, "", "", ""},
        {"1http://host/", false, "", "", 0, "", "", ""},
    };
    for (const auto &c : cases) {
        UrlParts p;
        // With the third argument true the path comes back decoded. %C3%A4 is read as UTF-8 and
        // gives one ä; a lone %E4 is not valid UTF-8 and still gives ä, as a single-byte
        // character.
        const bool ok = crackUrl(u8(c.url), p, true);
        // A wrong verdict ends the whole test, since the parts would mean nothing. For a refused
        // URL the contents of p are not looked at, so callers must not rely on them.
        ASSERT_EQ(ok, c.ok) << c.url;
        if (!ok)
            continue;
        EXPECT_EQ(p.scheme, u8(c.scheme)) << c.url;
        EXPECT_EQ(p.host, u8(c.host)) << c.url;
        EXPECT_EQ(p.port, c.port) << c.url;
        EXPECT_EQ(p.urlPath, u8(c.path)) << c.url;
        EXPECT_EQ(p.userName, u8(c.user)) << c.url;
        EXPECT_EQ(p.password, u8(c.password)) << c.url;
    }
}

// Pins the greatest lengths of the parts. The path counts its leading slash: "/" plus 2083 letters
// makes 2084 and passes, one letter more fails.
TEST(UrlSplit, BufferLimits)
{
    UrlParts p;
    EXPECT_TRUE(crackUrl(QStringLiteral("http://h/") + QString(2083, QLatin1Char('a')), p));
    EXPECT_FALSE(crackUrl(QStringLiteral("http://h/") + QString(2084, QLatin1Char('a')), p));
    // A host of 256 characters is the longest accepted. The limit applies to the host alone, not
    // to the URL as a whole.
    EXPECT_TRUE(crackUrl(QStringLiteral("http://") + QString(256, QLatin1Char('h')) + QStringLiteral("/"), p));
    EXPECT_FALSE(crackUrl(QStringLiteral("http://") + QString(257, QLatin1Char('h')) + QStringLiteral("/"), p));
    EXPECT_FALSE(crackUrl(QString(33, QLatin1Char('s')) + QStringLiteral("://h/"), p));
}

// This check is narrower than crackUrl: the ftp and mailto forms split without error in the table
// above, yet are refused here. A bare host such as a.com is refused too, because nothing adds a
// scheme first.
TEST(UrlSplit, IsValidURLWantsWebOrFileScheme)
{
    for (const char *yes : {"http://a.com", "https://a.com/x", "file:///tmp/a.html"})
        EXPECT_TRUE(IsValidURL(u8(yes))) << yes;
    for (const char *no : {"ftp://a.com/", "mailto:a@b.com", "a.com", "", "javascript:alert(1)"})
        EXPECT_FALSE(IsValidURL(u8(no))) << no;
}

// Pins the order of the steps as well as their results. With urlDecode, "a%2F..%2Fb" first becomes
// "a/../b" and then shrinks to "b"; resolving the dots before decoding would leave them in.
// Without urlNoEncode the decoded blank is escaped again, so "a%20b" comes back as it was. Dots
// inside a query are data and stay, and urlBrowserMode leaves the query unescaped as well.
TEST(UrlCanonicalize, Table)
{
    struct Case { const char *url; unsigned flags; const char *expected; } cases[] = {
        // Scheme lower case, empty path becomes "/", dot segments go.
        {"HTTP://Example.com", urlNoEncode, "http://Example.com/"},
        {"http://a.com/x/./y/../z.html", urlNoEncode, "http://a.com/x/z.html"},
        {"http://a.com/../../z", urlNoEncode, "http://a.com/z"},
        {"http://a.com/x/..", urlNoEncode, "http://a.com/"},
        {"http://a.com/x/./y/../z", urlNoEncode | urlNoMeta, "http://a.com/x/./y/../z"},
        {"http://a.com/x?p=../q", urlNoEncode, "http://a.com/x?p=../q"},
        {"http://a.com\\x\\y.html", urlNoEncode, "http://a.com/x/y.html"},
        // Encoding of unsafe characters; '%' stays unless asked.
        {"http://a.com/a b<c>.html", 0, "http://a.com/a%20b%3Cc%3E.html"},
        {"http://a.com/\u00e4?q=\u00e4 b", 0, "http://a.com/%C3%A4?q=%C3%A4%20b"},
        {"http://a.com/100%/x", 0, "http://a.com/100%/x"},
        {"http://a.com/100%/x", urlEncodePercent, "http://a.com/100%25/x"},
        {"http://a.com/a b?q=a b", urlBrowserMode, "http://a.com/a%20b?q=a b"},
        {"http://a.com/a b\u00e4", urlEncodeSpacesOnly, "http://a.com/a%20b\u00e4"},
        {"http://a.com/a b", urlNoEncode, "http://a.com/a b"},
        // Decoding before the URL is parsed.
        {"http://a.com/a%20b/%C3%A4", urlNoEncode | urlDecode, "http://a.com/a b/\u00e4"},
        {"http://a.com/a%2F..%2Fb", urlNoEncode | urlDecode, "http://a.com/b"},
        {"http://a.com/a%20b", urlDecode, "http://a.com/a%20b"},
        // Not a hierarchical URL: only the encoding applies.
        {"mailto:a b@c.com", 0, "mailto:a%20b@c.com"},
        {"seo+tools", urlEscape | urlBrowserMode, "seo+tools"},
        {"gr\u00f6\u00dfe+\"x\"", urlEscape | urlBrowserMode, "gr%C3%B6%C3%9Fe+%22x%22"},
        {"c#+b c", urlEscape | urlBrowserMode, "c#+b c"},
        {"Site:Example.com", urlEscape | urlBrowserMode, "Site:Example.com"},
        {"http://b\u00fccher.de/\u00e4", 0, "http://b\u00fccher.de/%C3%A4"},
        // A character beyond U+FFFF is escaped as one UTF-8 sequence, not two '?'.
        {"http://a.com/\U0001F600?q=\U00010348", 0, "http://a.com/%F0%9F%98%80?q=%F0%90%8D%88"},
        {"\U0001F600 x", urlEscape | urlBrowserMode, "%F0%9F%98%80%20x"},
    };
    // The table keeps the flags as plain numbers so that 0 and joined flags fit one field and can
    // be printed. fromBits turns them into the type CanonicalizeURL takes, as a number would not
    // compile.
    for (const auto &c : cases)
        EXPECT_EQ(CanonicalizeURL(u8(c.url), vx::UrlFlags::fromBits(c.flags)), u8(c.expected)) << c.url << " flags " << c.flags;
}

TEST(UrlCanonicalize, TooLongOrEmptyComesBackUnchanged)
{
    const QString fits = QStringLiteral("http://a.com/") + QString(2048 - 13, QLatin1Char('x'));
    EXPECT_EQ(CanonicalizeURL(fits, urlNoEncode), fits);
    // Growing past 2048 by escaping fails: the input comes back.
    const QString grows = QStringLiteral("http://a.com/") + QString(2000, QLatin1Char(' '));
    // The input has 13 + 2000 + 1 = 2014 characters and is within the limit. Each blank grows to
    // "%20", which makes 6014, so the limit must be applied to the result and not just to the
    // input. The closing x puts the blanks inside the URL rather than at its end.
    EXPECT_EQ(CanonicalizeURL(grows + QStringLiteral("x"), {}), grows + QStringLiteral("x"));
    EXPECT_EQ(EscapeURL(grows + QStringLiteral("x")), grows + QStringLiteral("x"));
    // QString treats null and empty as equal, so this pins that no slash or scheme is added to
    // nothing, not which of the two comes back.
    EXPECT_EQ(CanonicalizeURL(QString()), QString());
}

// Runs the same pairs through both functions, which differ in two ways. CombineURL escapes a blank
// and keeps existing escapes, while ResolveURL returns readable text: "my page.html" gives
// "my%20page.html" from the first and keeps its blank in the second. When the base cannot be used,
// CombineURL returns an empty string and ResolveURL the relative part as given. Surplus "../"
// steps stop at the root instead of failing.
TEST(UrlCombine, Table)
{
    struct Case { const char *base, *rel, *combined, *resolved; } cases[] = {
        {"http://a.com/b/c/d.html", "e.html", "http://a.com/b/c/e.html", "http://a.com/b/c/e.html"},
        {"http://a.com/b/c/d.html", "../e.html", "http://a.com/b/e.html", "http://a.com/b/e.html"},
        {"http://a.com/b/c/d.html", "../../../e.html", "http://a.com/e.html", "http://a.com/e.html"},
        {"http://a.com/b/c/d.html", "/x/y", "http://a.com/x/y", "http://a.com/x/y"},
        {"http://a.com/b/c/d.html", "//cdn.com/s.js", "http://cdn.com/s.js", "http://cdn.com/s.js"},
        {"https://a.com/b/c/d.html", "//cdn.com/s.js", "https://cdn.com/s.js", "https://cdn.com/s.js"},
        {"http://a.com/b/d.html?x=1", "?y=2", "http://a.com/b/d.html?y=2", "http://a.com/b/d.html?y=2"},
        {"http://a.com/b/d.html?x=1#f", "#g", "http://a.com/b/d.html?x=1#g", "http://a.com/b/d.html?x=1#g"},
        {"http://a.com", "x.html", "http://a.com/x.html", "http://a.com/x.html"},
        {"http://a.com/b/", "", "http://a.com/b/", "http://a.com/b/"},
        {"http://a.com/b/", "https://other.com/Z", "https://other.com/Z", "https://other.com/Z"},
        {"http://a.com/b/", "my page.html", "http://a.com/b/my%20page.html", "http://a.com/b/my page.html"},
        {"http://a.com/b/", "a%20b\u00e4.html", "http://a.com/b/a%20b\u00e4.html", "http://a.com/b/a b\u00e4.html"},
        {"http://a.com/b/", "sub\\x.html", "http://a.com/b/sub/x.html", "http://a.com/b/sub/x.html"},
        {"not a url", "x.html", "", "x.html"},
        {"mailto:a@b.com", "x.html", "", "x.html"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CombineURL(u8(c.base), u8(c.rel)), u8(c.combined)) << c.base << " + " << c.rel;
        EXPECT_EQ(ResolveURL(u8(c.base), u8(c.rel)), u8(c.resolved)) << c.base << " + " << c.rel;
    }
}

TEST(UrlCombine, ResultLongerThan2084Fails)
{
    // 2084 - 13 = 2071 letters after the 13 characters of the base make a result of exactly 2084,
    // the last length that succeeds. With one more, the two functions fail in their different
    // ways: empty, and the relative part unchanged.
    const QString rel = QString(2084 - 13, QLatin1Char('x'));
    EXPECT_EQ(CombineURL(QStringLiteral("http://a.com/"), rel).size(), 2084);
    EXPECT_EQ(CombineURL(QStringLiteral("http://a.com/"), rel + QStringLiteral("y")), QString());
    EXPECT_EQ(ResolveURL(QStringLiteral("http://a.com/"), rel + QStringLiteral("y")), rel + QStringLiteral("y"));
}

TEST(UrlPrepare, Table)
{
    struct Case { const char *in, *out; } cases[] = {
        {"example.com", "http://example.com/"},
        {"www.example.com/a b?q=1", "http://www.example.com/a b?q=1"},
        {"https://www.b\u00fccher.de/x", "https://www.xn--bcher-kva.de/x"},
        {"http://B\u00fccher.example.de", "http://xn--bcher-kva.example.de/"},
        {"http://www.example.\u00e4.de/", "http://www.example.\u00e4.de/"},
        {"http://127.0.0.1:8080/p?a=%26b", "http://127.0.0.1:8080/p?a=%26b"},
        {"http://user:pw@host.com/", "http://user:pw@host.com/"},
        {"HTTP://Host.com", "http://Host.com/"},
        {"file:///tmp/a.html", "file:///tmp/a.html"},
        {"http://", "http://"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrepareURL(u8(c.in)), u8(c.out)) << c.in;
}

TEST(Punycode, Labels)
{
    // The function takes a single label, not a whole host. The ASCII letters are copied first,
    // "bcher", then comes a hyphen and the code that says which character goes where.
    EXPECT_EQ(PunycodeEncode(u8("b\u00fccher")), u8("xn--bcher-kva"));
    EXPECT_EQ(PunycodeEncode(u8("m\u00fcnchen")), u8("xn--mnchen-3ya"));
    // A label without ASCII letters has nothing to copy, so the code follows "xn--" directly with
    // no hyphen between.
    EXPECT_EQ(PunycodeEncode(u8("\u4f8b\u3048")), u8("xn--r8jz45g"));
    // Labels that are already ASCII come back without the prefix, even with an underscore, so
    // hosts can be passed through label by label.
    EXPECT_EQ(PunycodeEncode(u8("example")), u8("example"));
    EXPECT_EQ(PunycodeEncode(u8("under_score")), u8("under_score"));
    // A label the lookup mapping refuses still gets its RFC 3492 form.
    EXPECT_EQ(PunycodeEncode(u8("\u2665_x")), u8("xn--_x-s0x"));
}

TEST(SameHost, DecidesHits)
{
    struct Case { const char *a, *b; bool same; } cases[] = {
        {"http://www.Example.com/page", "example.com", true},
        {"https://EXAMPLE.com/x?y", "http://www.example.com/", true},
        {"http://example.com/", "http://example.com:8080/", true},
        {"http://shop.example.com/", "http://example.com/", false},
        {"http://example.com/", "http://example.com.evil.org/", false},
        {"http://WWW.example.com/", "example.com", false},
        {"http://WWW.example.com/", "WWW.example.com", true},
        {"not a url", "not a url", false},
        {"file:///a.html", "file:///b.html", true},
        {"http://www.xn--bcher-kva.de/", "http://b\u00fccher.de/", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SameHost(u8(c.a), u8(c.b)), c.same) << c.a << " vs " << c.b;
    // The ranking check also compares with the international form.
    EXPECT_TRUE(SameHost(u8("http://www.xn--bcher-kva.de/"), PrepareURL(u8("http://b\u00fccher.de/"))));
}

TEST(DomainName, Table)
{
    struct Case { const char *host; bool strip; const char *out; } cases[] = {
        {"www.example.com", false, "example.com"},
        {"shop.example.com", false, "shop.example.com"},
        {"www.example.co.uk", true, "example.co.uk"},
        {"a.b.example.com.au", true, "example.com.au"},
        {"shop.example.com", true, "example.com"},
        {"example.com", true, "example.com"},
        {"localhost", true, "localhost"},
        {"x.gov.uk", true, "x.gov.uk"},
        {"co.uk", true, "co.uk"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractDomainName(u8(c.host), c.strip), u8(c.out)) << c.host << " " << c.strip;
}

TEST(UrlParts, HostRootPathFile)
{
    EXPECT_EQ(ExtractHostName(u8("http://www.example.com/a")), u8("example.com"));
    // A file URL has no host, so its folder takes that place and pages of one local folder share a
    // value.
    EXPECT_EQ(ExtractHostName(u8("file:///home/u/site/index.html")), u8("/home/u/site"));
    // Text that is no URL comes back unchanged here, unlike ExtractRootURL below, which returns an
    // empty string.
    EXPECT_EQ(ExtractHostName(u8("no url")), u8("no url"));

    EXPECT_EQ(ExtractRootURL(u8("HTTPS://www.Example.com/a/b?c")), u8("https://www.Example.com/"));
    EXPECT_EQ(ExtractRootURL(u8("http://example.com:80/a")), u8("http://example.com/"));
    EXPECT_EQ(ExtractRootURL(u8("http://127.0.0.1:8080/a")), u8("http://127.0.0.1:8080/"));
    EXPECT_EQ(ExtractRootURL(u8("example.com")), QString());

    // The default name is appended when the path ends in "/". With no path at all it stands alone,
    // without a leading slash, and it is also the answer for text that is no URL. The query counts
    // as part of the file name, so callers get "y.php?id=3" and not "y.php".
    struct Case { const char *url, *def, *path, *file; } cases[] = {
        {"http://a.com/x/", "index.html", "/x/index.html", "index.html"},
        {"http://a.com", "index.html", "index.html", "index.html"},
        {"http://a.com/x/y.php?id=3", "index.html", "/x/y.php?id=3", "y.php?id=3"},
        {"http://a.com/x%20y.html", "", "/x y.html", "x y.html"},
        {"file:///home/u/p.html", "index.html", "p.html", "p.html"},
        {"bad", "default.htm", "default.htm", "default.htm"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ExtractURLPath(u8(c.url), u8(c.def)), u8(c.path)) << c.url;
        EXPECT_EQ(ExtractURLFileName(u8(c.url), u8(c.def)), u8(c.file)) << c.url;
    }
}

TEST(UrlParts, StripParamsAndRelative)
{
    EXPECT_EQ(StripURLParams(u8("http://a.com/p.php?x=1#f")), u8("http://a.com/p.php"));
    // The cut is made at whichever mark comes first. Here "#" precedes "?", so looking for "?"
    // alone would leave "#f" in the result.
    EXPECT_EQ(StripURLParams(u8("http://a.com/p#f?x")), u8("http://a.com/p"));
    // Besides the cut at "&", a doubled backslash is reduced to one. In the C++ literals every
    // backslash is written twice, so the input holds two between a and b and the result one.
    EXPECT_EQ(StripURLParams(u8("a\\\\b\\c&d")), u8("a\\b\\c"));

    // The first row shares the folder /b/. One step up leaves c, then the rest of the target
    // follows: "../e/f.html". Host names are compared without regard to case. A target on another
    // host cannot be expressed relative to the base and is returned whole.
    struct Case { const char *base, *url, *out; } cases[] = {
        {"http://a.com/b/c/d.html", "http://A.com/b/e/f.html", "../e/f.html"},
        {"http://a.com/b/d.html", "http://a.com/b/x/y.html?q=1", "x/y.html?q=1"},
        {"http://a.com/b/", "http://a.com/b/p.html", "p.html"},
        {"http://a.com/b/c/", "http://a.com/", "../../"},
        {"http://a.com/b/", "http://other.com/b/p.html", "http://other.com/b/p.html"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MakeRelativeURL(u8(c.base), u8(c.url)), u8(c.out)) << c.url;
}

TEST(PercentCoding, EncodeAndDecode)
{
    // Works on bytes: a blank becomes "+", hex digits are lower case, and "~" is escaped while
    // "!$'()*-.@_" is left alone.
    EXPECT_EQ(URLEncodeAnsi("a b&c/\xe4~!$'()*-.@_"), QByteArray("a+b%26c%2f%e4%7e!$'()*-.@_"));
    // The flag selects the bytes that are escaped. The euro sign is three bytes in UTF-8, e2 82
    // ac, and the single byte 80 in Windows-1252, so the reader must decode with the same choice.
    EXPECT_EQ(URLEncode(u8("\u00e4 \u20ac"), true), QByteArray("%c3%a4+%e2%82%ac"));
    EXPECT_EQ(URLEncode(u8("\u00e4 \u20ac"), false), QByteArray("%e4+%80"));

    // "%%" stands for one percent sign, and an escape with missing or wrong digits is left as it
    // is. The result is not decoded a second time: "%%41" gives "%41", not "A".
    struct Case { const char *in, *out; } cases[] = {
        {"a+b%26c", "a b&c"}, {"100%%", "100%"}, {"%zz%4", "%zz%4"}, {"%41%62", "Ab"}, {"%", "%"},
        {"%%41", "%41"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(URLDecodeAnsi(c.in), QByteArray(c.out)) << c.in;

    EXPECT_EQ(URLDecodeString("%C3%A4+x", true), u8("\u00e4 x"));
    EXPECT_EQ(URLDecodeString("%E4+%80", false), u8("\u00e4 \u20ac"));
    // Two layers are undone in order, percent codes before entities. "a%26amp%3Bb" becomes
    // "a&amp;b" and then "a&b"; "%26%2365%3B" becomes "&#65;" and then "A".
    EXPECT_EQ(URLDecodeText(u8("a%26amp%3Bb+%26%2365%3B"), false), u8("a&b A"));
    // A page's value: its "+" is no blank.
    EXPECT_EQ(URLDecodeText(u8("a+b%2B%20c"), false, true), u8("a+b+ c"));
}

// Decoding is a single pass over the text: the "&" made from "&amp;" does not begin a new entity,
// so "&amp;lt;" ends as "&lt;" and not as "<". Names are case sensitive, and unknown ones stay as
// written. "&nbsp;" gives an ordinary blank here, whereas DecodeNumericEntities below keeps
// "&#160;" as U+00A0. One name can yield two code points, as "&NotEqualTilde;" does.
TEST(Entities, DecodeTable)
{
    struct Case { const char *in, *out; } cases[] = {
        {"a&nbsp;b", "a b"},
        {"&lt;b&gt; &amp; &euro;", "<b> & \u20ac"},
        {"&iexcl;&Auml;&szlig;&yuml;", "\u00a1\u00c4\u00df\u00ff"},
        {"&AUML;&Amp;", "&AUML;&Amp;"},
        {"&amp;lt;script&amp;gt;", "&lt;script&gt;"},
        {"&amp;amp;", "&amp;"},
        {"AT&T; &unknown; &", "AT&T; &unknown; &"},
        {"&&amp;x&lt;&lt;", "&&x<<"},
        // Legacy names count without their ";", but not before a "=" (a query).
        {"&; a&amp b &amp", "&; a& b &"},
        {"?a=1&copy=2 &copy 2024 &copyx", "?a=1&copy=2 \u00a9 2024 &copyx"},
        // Every name of HTML, whatever character it stands for.
        {"&quot;x&quot; &hellip; &rarr; &mdash;", "\"x\" \u2026 \u2192 \u2014"},
        {"&NotEqualTilde;&Afr;", "\u2242\u0338\U0001d504"},
        {"&nbsp;&NonBreakingSpace;", "  "},
        // Numeric references of any code, decoded with the names in one pass.
        {"Index &#8212; Python 3.11 &#x2192;&#X2192", "Index \u2014 Python 3.11 \u2192\u2192"},
        {"&amp;#8212; &#38;amp;", "&#8212; &amp;"},
        {"%04d &lt;%41", "%04d <%41"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeHTMLEntities(u8(c.in), false), u8(c.out)) << c.in;

    // UTF-8 bytes held as characters are read as UTF-8; entities keep their meaning.
    const QString raw = fromSystemCodePage(QByteArray("gr\xc3\xb6\xc3\x9f" "e &eacute;"));
    // In raw the ö is two characters, one for each of its bytes C3 B6. The true argument joins
    // them again, while the é made from an entity must not be taken for such a byte.
    EXPECT_EQ(DecodeHTMLEntities(raw, true), u8("gr\u00f6\u00dfe \u00e9"));
}

// This decoder handles numbers only, so "&amp;" stays. The ";" is optional: "&#x41&#65x" gives
// "AAx". The eleven-digit code is too large for 32 bits and must still end as the replacement
// character, not wrap round to some valid one. 0x81 has no character in Windows-1252 and keeps its
// own code.
TEST(Entities, NumericAndEscaping)
{
    struct Case { const char *in, *out; } cases[] = {
        {"&#65;&#32;&#255;", "A \u00ff"},
        {"&#8364; &#x41; &#065;&#x41&#65x &#160;", "\u20ac A AAAx \u00a0"},
        {"&#38;#65;", "&#65;"},
        // As browsers read them: the code 0, surrogates and codes past the
        // last one are the replacement character; 128 to 159 are Windows-1252.
        {"&#0; &#xD800; &#x110000; &#99999999999;", "\ufffd \ufffd \ufffd \ufffd"},
        {"&#150;&#x80;&#x81;", "\u2013\u20ac\u0081"},
        {"&#; &#x; &#xg; &amp;", "&#; &#x; &#xg; &amp;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeNumericEntities(u8(c.in)), u8(c.out)) << c.in;

    // The two escapers differ in the apostrophe: EscapeXML writes "&apos;", EscapeHTML leaves it
    // as it is.
    EXPECT_EQ(EscapeXML(u8("<a href=\"x\">Tom's & Co</a>")),
              u8("&lt;a href=&quot;x&quot;&gt;Tom&apos;s &amp; Co&lt;/a&gt;"));
    EXPECT_EQ(EscapeHTML(u8("<'&\">")), u8("&lt;'&amp;&quot;&gt;"));
}

// The neighbouring rows show where the rules turn. Seven characters are the shortest accepted
// address. A label may contain a double hyphen but not end in one hyphen. A quoted name may hold
// blanks and escaped quotes but no carriage return. In the domain ü is accepted and é is not.
TEST(Email, Table)
{
    struct Case { const char *in; bool ok; } cases[] = {
        {"info@example.com", true},
        {"first.last+tag@sub.example.co.uk", true},
        {"\"john \\\"j\\\" doe\"@example.com", true},
        {"a@b.de", false},            // 6 characters
        {"ab@c.de", true},
        {"info@localhost", false},    // one label
        {"info@exam-.com", false},
        {"info@ex--am.com", true},
        {"info@example.com.", false},
        {"info.@example.com", false},
        {".info@example.com", false},
        {"in fo@example.com", false},
        {"info@m\u00fcller.de", true},
        {"info@\u00e9t\u00e9.fr", false},
        {"\u0416ohn@example.com", false},
        {"info@@example.com", false},
        {"\"a\r\"@example.com", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidEmail(u8(c.in)), c.ok) << c.in;
}

TEST(LongestCommonSubstring, Cases)
{
    // What counts is the longest unbroken run: "abcde" stands in both texts, so the answer is 5.
    EXPECT_EQ(LongestCommonSubstring(u8("xxabcdeyy"), u8("zabcdez")), 5);
    EXPECT_EQ(LongestCommonSubstring(u8("abc"), QString()), 0);
    // Case matters: "A" and "a" differ, which leaves "bc".
    EXPECT_EQ(LongestCommonSubstring(u8("Abc"), u8("abc")), 2);
    // Texts count whole, however long.
    const QString a = QString(16384, QLatin1Char('a')) + QStringLiteral("XYZXYZ");
    // The match lies behind 16384 other characters, so a search that stopped there would return 0
    // instead of 6.
    EXPECT_EQ(LongestCommonSubstring(a, QStringLiteral("XYZXYZ")), 6);
    // The answer 40000 does not fit a signed 16-bit counter, and a complete table of run lengths
    // for these texts would have 1.6 billion cells.
    EXPECT_EQ(LongestCommonSubstring(QString(40000, QLatin1Char('q')), QString(40000, QLatin1Char('q'))), 40000);
}

// In the accepted declarations a quote follows "utf-8"; the unquoted attribute is not recognised.
// Letter case does not matter, and a byte order mark is enough by itself.
TEST(Utf8Sniffing, Declarations)
{
    EXPECT_TRUE(IsUTF8Text("<meta content=\"text/html; CHARSET=UTF-8\">"));
    EXPECT_TRUE(IsUTF8Text("<meta charset=\"utf-8\">"));
    EXPECT_TRUE(IsUTF8Text("\xEF\xBB\xBFplain"));
    EXPECT_FALSE(IsUTF8Text("<meta charset=utf-8>"));
    EXPECT_FALSE(IsUTF8Text("<meta charset=\"iso-8859-1\">"));

    // The declaration stands behind 130 blanks. HasUTF8Charset and IsUTF8Header examine just the
    // beginning and miss it, while IsUTF8Text finds it in the same bytes. Trimming brings it to
    // the front again.
    const QString late = QString(130, QLatin1Char(' ')) + QStringLiteral("<meta charset=\"utf-8\">");
    EXPECT_FALSE(HasUTF8Charset(late));
    EXPECT_TRUE(HasUTF8Charset(late.trimmed()));
    // These three characters are the byte order mark EF BB BF after each byte was turned into one
    // character.
    EXPECT_TRUE(HasUTF8Charset(u8("\u00ef\u00bb\u00bfx")));
    EXPECT_FALSE(IsUTF8Header(late.toLatin1()));
    EXPECT_TRUE(IsUTF8Text(late.toLatin1()));
}

TEST(TextFiles, LoadDecodesByDeclaration)
{
    test::TestEnv env;
    QStringList lines;
    // The literals are split before "e" because it is a hex digit: "\x9fe" would be read as one
    // escape. The mark at the start selects UTF-8 and is not part of the first line, and the final
    // line break adds no empty line.
    LoadTextFile(lines, env.writeFile(QStringLiteral("a.txt"), "\xEF\xBB\xBF" "gr\xc3\xb6\xc3\x9f" "e\r\nzwei\n"));
    EXPECT_EQ(lines, QStringList({u8("gr\u00f6\u00dfe"), u8("zwei")}));
    // Without a mark or declaration the bytes are read as Windows-1252: F6 is ö and 80 is the euro
    // sign. A lone carriage return ends a line as well.
    LoadTextFile(lines, env.writeFile(QStringLiteral("b.txt"), "gr\xf6\xdf" "e\r\x80"));
    EXPECT_EQ(lines, QStringList({u8("gr\u00f6\u00dfe"), u8("\u20ac")}));
    // The list still holds the lines of b.txt. A file that cannot be read must empty it, or the
    // caller would take the old lines for its content.
    LoadTextFile(lines, env.path(QStringLiteral("missing.txt")));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(UnicodeToAnsi(u8("\u20ac\u00e4")), QByteArray("\x80\xe4"));
}

TEST(SystemHelpers, TempVersionEnvironment)
{
    test::TestEnv env;
    EXPECT_EQ(GetTempFolder(), env.runtimeDir() + QStringLiteral("/vantrix11/"));
    // The name comes with a file that already exists, so whoever asks for one also has to remove
    // it.
    const QString t = CreateTempFileName();
    EXPECT_TRUE(QFileInfo(t).isFile());
    EXPECT_TRUE(QFileInfo(t).fileName().startsWith(QLatin1String("orv")));
    // This value has to be changed together with the application's version.
    EXPECT_EQ(GetApplicationVersion(), QStringLiteral("11.0.0"));

    env.setEnv("VX_T1", QByteArray("/opt/x"));
    env.setEnv("VX_UNSET", std::nullopt);
    // Both spellings, $NAME and ${NAME}, are replaced and the outer blanks trimmed. A variable
    // that is not set stays as written instead of vanishing.
    EXPECT_EQ(ExpandEnvironmentText(u8("  $VX_T1/bin:${VX_T1}/lib $VX_UNSET ")), u8("/opt/x/bin:/opt/x/lib $VX_UNSET"));
    EXPECT_EQ(ExpandEnvironmentText(u8("~/a")), env.home() + QStringLiteral("/a"));

    // Quotes hold a path with blanks together and are removed. Without them the program ends at
    // the first blank, which cuts off the "%U" placeholder.
    EXPECT_EQ(CommandLineProgram(u8("\"/opt/my app/run\" %U")), u8("/opt/my app/run"));
    EXPECT_EQ(CommandLineProgram(u8("gedit %U")), u8("gedit"));
    EXPECT_EQ(CommandLineProgram(u8(" /usr/bin/x ")), u8("/usr/bin/x"));
}

// Builds a small desktop installation in a temporary home and checks which programs are offered
// for HTML files, in which order, and how mimeapps.list changes that. The entries and programs
// must exist before GetOpenWithList is called.
TEST(OpenWith, ListsEachProgramOnceFromTheMimeAppsData)
{
    test::TestEnv env;
    // The system folders stay behind ours: they hold the MIME database.
    env.setEnv("XDG_DATA_DIRS", QFile::encodeName(env.path(QStringLiteral("sys-share"))) + ":/usr/local/share:/usr/share");
    // Programs installed on the machine may appear in the list too. Keeping the entries that start
    // with the temporary home makes exact comparisons possible.
    const auto ours = [&](const QStringList &all) {
        QStringList mine;
        for (const QString &e : all)
            if (e.startsWith(env.home()))
                mine << e;
        return mine;
    };
    // Programs that exist: files in our temp home.
    const QString edit = env.writeFile(QStringLiteral("bin/myedit"), "#!/bin/sh\n");
    // The blank in this file name is why the Exec lines below quote the path; unquoted, the
    // program would be ".../bin/my".
    const QString view = env.writeFile(QStringLiteral("bin/my viewer"), "#!/bin/sh\n");
    const QString text = env.writeFile(QStringLiteral("bin/textpad"), "#!/bin/sh\n");
    QFile::setPermissions(edit, QFile::ReadOwner | QFile::ExeOwner);
    // The action section has a Name of its own. Reading on past the main section would list the
    // editor as "Other". The "%F" placeholder must not end up in the listed path.
    env.writeFile(QStringLiteral(".local/share/applications/myedit.desktop"),
                  "[Desktop Entry]\nType=Application\nName=My Editor\nExec=\"" + edit.toUtf8()
                      + "\" %F\nMimeType=text/html;\n[Desktop Action x]\nName=Other\n");
    env.writeFile(QStringLiteral("sys-share/applications/viewer.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Viewer\nExec=\"" + view.toUtf8()
                      + "\" %u\nMimeType=text/html;image/png;\n");
    // A second entry for the same program is listed once.
    env.writeFile(QStringLiteral("sys-share/applications/viewer2.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Viewer Again\nExec=\"" + view.toUtf8()
                      + "\"\nMimeType=text/html;\n");
    // This entry names only text/plain. It is still offered for HTML, since text types also count
    // as plain text, but after the programs that name text/html themselves.
    env.writeFile(QStringLiteral("sys-share/applications/textpad.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Text Pad\nExec=\"" + text.toUtf8()
                      + "\"\nMimeType=text/plain;\n");
    // The program of this entry does not exist, so the entry must be left out of the list.
    env.writeFile(QStringLiteral("sys-share/applications/gone.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Gone\nExec=/no/such/program\nMimeType=text/html;\n");
    // This one points to an existing program and names text/html, so Hidden=true is the one reason
    // to skip it. If it were read, textpad would appear under the wrong name.
    env.writeFile(QStringLiteral("sys-share/applications/hidden.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\nExec=\"" + text.toUtf8()
                      + "\"\nMimeType=text/html;\n");
    // The default moves the viewer to the front, ahead of the editor.
    env.writeFile(QStringLiteral(".config/mimeapps.list"),
                  "[Default Applications]\ntext/html=viewer.desktop;\n");

    QStringList list{QStringLiteral("old")};
    GetOpenWithList(QStringLiteral(".html"), list);
    // Entries have the form "path=Name". Comparing with the size of a set checks the whole list
    // for repeats, including the machine's own programs.
    EXPECT_EQ(list.size(), QSet<QString>(list.begin(), list.end()).size());
    EXPECT_EQ(ours(list), QStringList({view + QStringLiteral("=Viewer"), edit + QStringLiteral("=My Editor"),
                                 text + QStringLiteral("=Text Pad")}));

    // The new content replaces the file, so the default is gone along with the editor's
    // association. The viewer and the text pad remain, which makes two.
    env.writeFile(QStringLiteral(".config/mimeapps.list"),
                  "[Removed Associations]\ntext/html=myedit.desktop;\n");
    // The extension may be given without its dot, and "htm" leads to the same type as "html".
    GetOpenWithList(QStringLiteral("htm"), list);
    EXPECT_EQ(ours(list).size(), 2);
    EXPECT_FALSE(list.join(QLatin1Char('|')).contains(QLatin1String("My Editor")));
    // The name is that of the desktop entry without its ending. The answer is the bare program
    // path without quotes or placeholders, and it is empty when that program does not exist.
    EXPECT_EQ(GetApplicationCommand(QStringLiteral("viewer")), view);
    EXPECT_EQ(GetApplicationCommand(QStringLiteral("gone")), QString());
}

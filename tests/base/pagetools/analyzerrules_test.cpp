// The analyzer's address comparison, keyword lines and local copy names.
#include "pagetools/ztAnalyzerRules.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Two addresses and whether they count as the same; the strings are plain literals converted in
// the loop.
struct TSameCase
{
    const char *A;
    const char *B;
    bool Same;
};

} // namespace

// Outer spaces, the case of scheme and host, a missing root slash, the scheme's default port (80
// or 443) and percent-encoding make no difference. Another port, scheme, host or path does, and
// the path is compared with its case: /Shop/ is not /shop/.
TEST(AnalyzerURLs, SameSiteWhateverTheSpelling)
{
    const TSameCase cases[] = {
        {"http://example.com", "http://example.com/", true},
        {"http://Example.COM/", "http://example.com/", true},
        {"HTTP://example.com/", "http://example.com/", true},
        {"http://example.com:80/", "http://example.com/", true},
        {"https://example.com:443", "https://example.com/", true},
        {" http://example.com/ ", "http://example.com/", true},
        {"http://example.com/a%20b.html", "http://example.com/a b.html", true},
        {"http://example.com:8080/", "http://example.com/", false},
        {"https://example.com/", "http://example.com/", false},
        {"http://example.com/shop", "http://example.com/", false},
        {"http://example.com/Shop/", "http://example.com/shop/", false},
        {"http://other.example/", "http://example.com/", false},
    };
    for (const TSameCase &c : cases)
        EXPECT_EQ(SameAnalyzerURL(QString::fromLatin1(c.A), QString::fromLatin1(c.B)), c.Same) << c.A << " / " << c.B;
}

// Lines are trimmed before they are compared, so "  cheap flights " and "cheap flights" are one.
// The first one stays in its place, and "hotels" and "Hotels" count as different.
TEST(AnalyzerKeywords, LinesTrimmedWithoutEmptyOrRepeatedOnes)
{
    EXPECT_EQ(CleanKeywordLines({QStringLiteral("  cheap flights "), QString(), QStringLiteral("   "),
                                 QStringLiteral("hotels"), QStringLiteral("cheap flights"), QStringLiteral("Hotels")}),
              (QStringList{QStringLiteral("cheap flights"), QStringLiteral("hotels"), QStringLiteral("Hotels")}));
    EXPECT_TRUE(CleanKeywordLines({}).isEmpty());
}

TEST(AnalyzerLocalCopy, StaysInsideTheAnalysisFolder)
{
    const QString folder = QStringLiteral("/data/p/Analysis/");
    struct TCase
    {
        const char *URL;
        const char *Expected; // relative to the folder; empty: refused
    };
    // Escapes are decoded before the path is resolved, so %2e%2e climbs just like "..". A path
    // that stays inside is kept: /a/../b.html gives b.html, and /x/..%2f comes back to the folder
    // itself and gets the default page. Climbing out, also with encoded backslashes, or a line
    // break in the name gives an empty result.
    const TCase cases[] = {
        {"http://h.example/", "index.html"},
        {"http://h.example", "index.html"},
        {"http://h.example/shop/", "shop/index.html"},
        {"http://h.example/shop/item.php?id=3#top", "shop/item.php"},
        {"http://h.example/a/../b.html", "b.html"},
        {"http://h.example/%2e%2e/%2e%2e/etc/passwd", ""},
        {"http://h.example/..%2f..%2fsecret.txt", ""},
        {"http://h.example/a%5c..%5c..%5cx.html", ""},
        {"http://h.example/x/..%2f", "index.html"},
        {"http://h.example/line%0abreak.html", ""},
        {"not a url", ""},
    };
    for (const TCase &c : cases) {
        const QString got = AnalyzerLocalCopy(folder, QString::fromLatin1(c.URL), QStringLiteral("index.html"));
        // An empty expectation stands for refusal and must stay an empty string; joined to the
        // folder it would turn into the folder's own path.
        const QString expected = *c.Expected ? QDir::cleanPath(folder + QString::fromLatin1(c.Expected)) : QString();
        EXPECT_EQ(got, expected) << c.URL;
    }
}

// The caption is appended after a space unless the title already is that caption, so "Report" does
// not become "Report Report".
TEST(AnalyzerExport, ReportCaptionAddedOnce)
{
    EXPECT_EQ(ExportFileTitle(QStringLiteral("Website"), QStringLiteral("Report")), QStringLiteral("Website Report"));
    EXPECT_EQ(ExportFileTitle(QStringLiteral("Report"), QStringLiteral("Report")), QStringLiteral("Report"));
    EXPECT_EQ(ExportFileTitle(QStringLiteral("Top 10 Compare"), QStringLiteral("Report")),
              QStringLiteral("Top 10 Compare Report"));
}

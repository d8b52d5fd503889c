// Failures in words: raw transfer and browser failures become sentences a
// person can act on, their raw form moves to the details, other text stays.
#include "web/ThisAndThatHttp.h"
#include "web/ztFailureText.h"

#include <gtest/gtest.h>

using vx::DescribeFailure;

// Every row is checked twice: Text must be the sentence, and Details must be the raw input
// character for character, with its code. So "Error 404" turns into "The page was not found (HTTP
// 404)." while its Details still read "Error 404".
TEST(FailureText, RawFailuresBecomeWordsWithTheCodeInTheDetails)
{
    struct Case
    {
        const char *raw, *words;
    };
    // Browser failures carry net::ERR_ names with negative codes, system failures carry sentences
    // with positive ones, and both kinds may end in the same words. The first three rows, -105,
    // -106 and 12007, share one sentence. Where the system's words are kept, only the code in
    // brackets goes and a full stop is added, as in "550 Permission denied.".
    const Case cases[] = {
        {"net::ERR_NAME_NOT_RESOLVED (Code -105)", "The server could not be reached: no network connection or unknown host."},
        {"net::ERR_INTERNET_DISCONNECTED (Code -106)", "The server could not be reached: no network connection or unknown host."},
        {"The server name could not be resolved: no network connection, or no such host (Code 12007)", "The server could not be reached: no network connection or unknown host."},
        {"net::ERR_CONNECTION_REFUSED (Code -102)", "The server did not accept the connection: it may be down, or a firewall blocks it."},
        {"The operation timed out (Code 12002)", "The server did not answer in time. Try again later."},
        {"net::ERR_CERT_AUTHORITY_INVALID (Code -202)", "The secure connection failed: the server's certificate is not valid or not trusted."},
        {"net::ERR_TOO_MANY_REDIRECTS (Code -310)", "The server redirected too often or to an address that cannot be followed."},
        {"net::ERR_PROXY_CONNECTION_FAILED (Code -130)", "The proxy server could not be reached. Check the proxy settings in the options."},
        // An engine code not in the table still says no identifier.
        {"net::ERR_SOMETHING_NEW (Code -999)", "The page could not be loaded."},
        {"net::ERR_SOMETHING_NEW", "The page could not be loaded."},
        // The system's own words stay, without their code.
        {"No such file or directory (Code 2)", "No such file or directory."},
        {"550 Permission denied (Code 12003)", "550 Permission denied."},
        {"Error -1", "The page could not be loaded."},
        {"Error 404", "The page was not found (HTTP 404)."},
    };
    for (const Case &c : cases) {
        const vx::TFailureText f = DescribeFailure(QString::fromLatin1(c.raw));
        EXPECT_EQ(f.Text, QString::fromLatin1(c.words)) << c.raw;
        EXPECT_EQ(f.Details, QString::fromLatin1(c.raw)) << c.raw;
    }
}

TEST(FailureText, OtherLinesStayAndTheFailureIsSaidOnce)
{
    // A heading, then the same failure of two queries.
    const QString message = QStringLiteral("2 of 2 queries failed.\n"
                                           "\"tea\" Google: net::ERR_NAME_NOT_RESOLVED (Code -105)\n"
                                           "\"coffee\" Google: net::ERR_NAME_NOT_RESOLVED (Code -105)");
    // The two query lines differ in their quoted word but come down to the same sentence, so Text
    // holds it once, below the heading. Details keeps both raw lines, since only they tell which
    // query failed, and leaves out the heading, which was never a raw failure.
    const vx::TFailureText f = DescribeFailure(message);
    EXPECT_EQ(f.Text, QStringLiteral("2 of 2 queries failed.\n"
                                     "The server could not be reached: no network connection or unknown host."));
    EXPECT_EQ(f.Details, QStringLiteral("\"tea\" Google: net::ERR_NAME_NOT_RESOLVED (Code -105)\n"
                                        "\"coffee\" Google: net::ERR_NAME_NOT_RESOLVED (Code -105)"));

    // Plain text, also one that only mentions a code inside a sentence.
    for (const char *plain : {"Could not save the project.", "The service said \"busy (Code 503)\". Try later.", ""}) {
        // A code counts only at the end of a line: "busy (Code 503)" is followed by more text, so
        // the line stays as it is. With empty Details, Joined must return the bare text without a
        // "Details:" line, which also holds for the empty string.
        const vx::TFailureText p = DescribeFailure(QString::fromLatin1(plain));
        EXPECT_EQ(p.Text, QString::fromLatin1(plain));
        EXPECT_TRUE(p.Details.isEmpty()) << plain;
        EXPECT_EQ(p.Joined(), QString::fromLatin1(plain));
    }
}

TEST(FailureText, AJoinedTextSplitsTheSameWayAgain)
{
    // The browser raises the joined text; a message box splits it once more.
    const vx::TFailureText first = DescribeFailure(FormatInternetError(12029));
    // Joined puts Text first, then a line that starts with "Details: " and the raw failure. That
    // marker is what lets a later call find the two parts again.
    const QString joined = first.Joined();
    EXPECT_EQ(joined, first.Text + QStringLiteral("\nDetails: ") + FormatInternetError(12029));
    const vx::TFailureText again = DescribeFailure(QStringLiteral("Could not retrieve the web site information.\n") + joined);
    // The line put in front of the joined text stays in Text, and the part behind the marker
    // returns to Details. Without that, the second pass would show the raw failure to the user or
    // word it twice.
    EXPECT_EQ(again.Text, QStringLiteral("Could not retrieve the web site information.\n") + first.Text);
    EXPECT_EQ(again.Details, first.Details);
}

TEST(FailureText, HttpStatusesInWords)
{
    struct Case
    {
        int status;
        const char *words;
    };
    // Both -1 and 0 stand for no reply at all, so their sentence names no HTTP number, while the
    // other rows end with theirs. 403, 404 and 429 have words of their own; 400 and 503 show the
    // wording for a rejected request and for a failing server.
    const Case cases[] = {
        {-1, "No reply came from the server: no network connection, unknown host or time-out."},
        {0, "No reply came from the server: no network connection, unknown host or time-out."},
        {200, "The server accepted the request (HTTP 200)."},
        {302, "The server redirected the request (HTTP 302)."},
        {403, "The server refused access (HTTP 403)."},
        {404, "The page was not found (HTTP 404)."},
        {429, "The server received too many requests; try again later (HTTP 429)."},
        {400, "The server rejected the request (HTTP 400)."},
        {503, "The server failed to answer the request; try again later (HTTP 503)."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vx::DescribeHttpStatus(c.status), QString::fromLatin1(c.words)) << c.status;
}

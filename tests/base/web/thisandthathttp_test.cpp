// Status judgement and internet error texts.
#include "web/ThisAndThatHttp.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpStatus, SuccessAndBrokenLinkTables)
{
    struct Case
    {
        int code;
        bool success;
        bool broken;
    };
    // The pairs 399 and 400, 499 and 500, 599 and 600 mark the edges. The two answers are not
    // opposites: 500, 503 and 599 count as success and as broken at once, and 403 passes as
    // success, unlike 402 and 404 beside it.
    const Case cases[] = {{100, true, false}, {200, true, false}, {204, true, false},
                          {301, true, false}, {302, true, false}, {399, true, false},
                          {400, false, true}, {401, false, true}, {402, false, true},
                          {403, true, false}, {404, false, true}, {499, false, true},
                          {500, true, true},  {503, true, true},  {599, true, true},
                          {600, true, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(IsHTTPSuccess(c.code), c.success) << c.code;
        EXPECT_EQ(IsHTTPBrokenLink(c.code), c.broken) << c.code;
    }
}

TEST(InternetErrors, TextsComeFromOneTable)
{
    EXPECT_EQ(FormatInternetError(12002), "The operation timed out (Code 12002)");
    EXPECT_EQ(FormatInternetError(12029), "The attempt to connect to the server failed (Code 12029)");
    EXPECT_EQ(FormatInternetError(0), "The operation completed successfully (Code 0)");
    // Codes outside the table take the system's text.
    EXPECT_EQ(FormatInternetError(2), "No such file or directory (Code 2)");
    // 12003 carries the server's own last words when there are any.
    vx::setLastInternetError(12003, "  550 Permission denied  ");
    // The stored text is trimmed and replaces the table's wording, while the code is still
    // appended.
    EXPECT_EQ(FormatInternetError(12003), "550 Permission denied (Code 12003)");
}

TEST(InternetErrors, RaiseOnlyWhenThereIsAnError)
{
    // The last error is shared between tests, and the one above leaves 12003 in it, so it has to
    // be cleared before the no-throw case.
    vx::setLastInternetError(0);
    EXPECT_NO_THROW(RaiseLastInternetError());
    vx::setLastInternetError(12007);
    try {
        RaiseLastInternetError();
        FAIL() << "no exception";
    } catch (const vx::Error &e) {
        EXPECT_EQ(e.message(), "The server name could not be resolved: no network connection, or no such host (Code 12007)");
    }
    // Keeps 12007 from reaching whatever test runs next in this process.
    vx::setLastInternetError(0);
}

} // namespace

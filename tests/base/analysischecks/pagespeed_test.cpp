// The page-speed rules: values from the impact, the reply's texts with their
// arguments, the request, and the order of the rules as the reply has them.
#include "analysis/ztChecksPageSpeed.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Parses the arguments as the reply would carry them. Text that is not a JSON array gives an empty
// array and no error, so a typing slip shows up only in the compared result.
QJsonArray args(const char *AJson)
{
    return QJsonDocument::fromJson(AJson).array();
}

} // namespace

TEST(PageSpeed, ValueFromImpact)
{
    struct Case
    {
        double impact;
        int value;
    };
    // The value is 100 minus the impact, kept within 0 to 100. Halves go to the even neighbour:
    // 62.5 leaves 37.5, which becomes 38, and 37.5 leaves 62.5, which becomes 62.
    const Case cases[] = {{0, 100}, {30.4, 70}, {62.5, 38}, {37.5, 62}, {150, 0}, {-5, 100}};
    for (const Case &c : cases)
        EXPECT_EQ(PageSpeedValue(c.impact), c.value) << c.impact;
}

TEST(PageSpeed, ArgumentsOfTheTexts)
{
    QString link;
    // Placeholders match their keys regardless of case, and one argument may fill several of them.
    EXPECT_EQ(PageSpeedText(QStringLiteral("Compress {{SIZE_IN_BYTES}} on {{Url}}, saving {{size_in_bytes}}."),
                            args(R"([{"type":"BYTES","key":"size_in_bytes","value":"12KiB"},
                                     {"type":"URL","key":"URL","value":"http://site.test/a.css"}])"),
                            link),
              QStringLiteral("Compress 12KiB on http://site.test/a.css, saving 12KiB."));
    EXPECT_TRUE(link.isEmpty());

    // The link markers vanish, the words between them stay, and the address goes to the link
    // variable.
    EXPECT_EQ(PageSpeedText(QStringLiteral("{{Begin_Link}}Learn more{{END_LINK}} about it."),
                            args(R"([{"type":"hyperlink","key":"LINK","value":"https://docs.test/rule"}])"), link),
              QStringLiteral("Learn more about it."));
    EXPECT_EQ(link, QStringLiteral("https://docs.test/rule"));
}

TEST(PageSpeed, Request)
{
    EXPECT_EQ(PageSpeedLocale(3), QStringLiteral("fr"));
    EXPECT_EQ(PageSpeedLocale(2), QStringLiteral("de"));
    EXPECT_EQ(PageSpeedLocale(4), QStringLiteral("es"));
    EXPECT_EQ(PageSpeedLocale(1), QStringLiteral("en"));
    // A language number outside the known ones falls back to English.
    EXPECT_EQ(PageSpeedLocale(0), QStringLiteral("en"));
    // The address and the key must be escaped: a bare & would start a new parameter and a bare #
    // would cut off the rest. The 1 asks for the desktop strategy.
    EXPECT_EQ(PageSpeedRequest(QStringLiteral("https://api.test/"), QStringLiteral("https://site.test/a b?x=1&y=2#top"),
                               1, QStringLiteral("k&y=1"), 3),
              QStringLiteral("https://api.test/pagespeedonline/v2/runPagespeed?url=https%3A%2F%2Fsite.test%2Fa%20b"
                             "%3Fx%3D1%26y%3D2%23top&strategy=desktop&key=k%26y%3D1&locale=fr"));
    EXPECT_TRUE(PageSpeedRequest(QStringLiteral("https://api.test"), QStringLiteral("https://site.test/"), 0,
                                 QStringLiteral("k"), 1)
                    .contains(QLatin1String("&strategy=mobile&")));
}

TEST(PageSpeed, RulesKeepTheReplyOrder)
{
    // QJsonObject sorts its members by name, so the order has to be read from the raw text. Braces
    // inside strings, escaped names, nested arrays and a second "ruleResults" elsewhere must not
    // mislead that reading.
    const QByteArray reply = R"({"kind":"x","formattedResults":{"locale":"en","ruleResults":{
        "MinifyCss":{"ruleImpact":1,"urlBlocks":[{"header":{"format":"a {"}}]},
        "AvoidRedirects":{"ruleImpact":0},
        "Esc\"aped\u00e9":{},
        "LeverageBrowserCaching":{"summary":{"args":[1,[2,{"x":"}"}]]}}}},
        "other":{"ruleResults":{"Wrong":{}}}})";
    EXPECT_EQ(JsonMemberOrder(reply, QStringLiteral("formattedResults.ruleResults")),
              (QStringList{QStringLiteral("MinifyCss"), QStringLiteral("AvoidRedirects"),
                           QStringLiteral("Esc\"aped\u00e9"), QStringLiteral("LeverageBrowserCaching")}));
    // An empty path asks for the members of the outermost object.
    EXPECT_EQ(JsonMemberOrder(reply, QString()),
              (QStringList{QStringLiteral("kind"), QStringLiteral("formattedResults"), QStringLiteral("other")}));
    EXPECT_TRUE(JsonMemberOrder(reply, QStringLiteral("formattedResults.missing")).isEmpty());
    // A reply that breaks off gives no names at all, not even the one already read.
    EXPECT_TRUE(JsonMemberOrder("{\"a\":", QString()).isEmpty());
    EXPECT_TRUE(JsonMemberOrder("not json", QString()).isEmpty());
}

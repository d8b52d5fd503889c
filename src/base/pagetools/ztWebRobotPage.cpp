/*
 * Reads a page's HTML into a plain TRobotPage, renders that as lists of HTML lines, and keeps the
 * table of robot user agents. ReadRobotPage comes first; the Build functions take its result
 * unchanged and fetch their captions by key through the caller's lookup. The keyword cloud goes
 * through CloudWordsOf, which runs CountCloudWords over four texts of the page into one map. The
 * robot table is the one state kept between calls, built on first use and constant after that.
 */
#include "pagetools/ztWebRobotPage.h"

#include "generalutils/muClasses.h"
#include "web/HTMLParser.h"
#include "web/ThisAndThat.h"

#include <algorithm>

namespace {

// The robot operators' pages about their robots sit inside the values.
const QStringList &robotTable()
{
    static const QStringList table = [] {
        const QString google = QStringLiteral("http://www.google.com/bot.html");
        const QString bing = QStringLiteral("http://www.bing.com/bingbot.htm");
        const struct {
            const char *name, *before;
            QString address;
            const char *after;
        } rows[] = {
            {"", "", {}, ""},
            {"Googlebot", "Mozilla/5.0 (compatible; Googlebot/2.1; +", google, ")"},
            {"Googlebot-News", "Googlebot-News", {}, ""},
            {"Googlebot-Image", "Googlebot-Image/1.0", {}, ""},
            {"Googlebot-Video", "Googlebot-Video/1.0", {}, ""},
            {"Googlebot-Android",
             "Mozilla/5.0 (Linux; Android 6.0.1; Nexus 5X Build/MMB29P) AppleWebKit/537.36 (KHTML, like Gecko) "
             "Chrome/41.0.2272.96 Mobile Safari/537.36 (compatible; Googlebot/2.1; +",
             google, ")"},
            {"Mediapartners-Google", "Mediapartners-Google", {}, ""},
            {"AdsBot-Google", "AdsBot-Google (+", QStringLiteral("http://www.google.com/adsbot.html"), ")"},
            {"Yahoo! Slurp", "Mozilla/5.0 (compatible; Yahoo! Slurp;",
             QStringLiteral(" http://help.yahoo.com/help/us/ysearch/slurp"), ")"},
            {"Bingbot", "Mozilla/5.0 (compatible; bingbot/2.0; +", bing, ")"},
            {"Bingbot-iOS",
             "Mozilla/5.0 (iPhone; CPU iPhone OS 7_0 like Mac OS X) AppleWebKit/537.51.1 (KHTML, like Gecko) "
             "Version/7.0 Mobile/11A465 Safari/9537.53 (compatible; bingbot/2.0; +",
             bing, ")"},
            {"Bingbot-Windows Phone",
             "Mozilla/5.0 (Windows Phone 8.1; ARM; Trident/7.0; Touch; rv:11.0; IEMobile/11.0; NOKIA; Lumia 530) "
             "like Gecko (compatible; bingbot/2.0; +",
             bing, ")"},
            {"MSNBot", "msnbot/2.0b (+", QStringLiteral("http://search.msn.com/msnbot.htm"), ")"},
            {"Ask Jeeves", "Mozilla/2.0 (compatible; Ask Jeeves)", {}, ""},
        };
        QStringList lines;
        // The first "=" of a line parts name from value, so a name must not hold one, while a
        // value may. The first row gives just "=", which reads back as an empty name and an empty
        // value.
        for (const auto &r : rows)
            lines << QStringLiteral("%1=%2").arg(QLatin1String(r.name),
                                                 QLatin1String(r.before) + r.address + QLatin1String(r.after));
        return lines;
    }();
    return table;
}

// Text as a reader sees it: character references resolved.
QString readable(const QString &text)
{
    return DecodeHTMLEntities(text, false);
}

// Tab, apostrophe and underscore are not among these, so "don't" and "my_page" each stay one word.
bool isCloudDelimiter(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '!': case '"': case '(': case ')': case '+': case ',': case '-':
    case '.': case '/': case ':': case ';': case '?': case '\\': case '\r': case '\n':
        return true;
    default:
        return false;
    }
}
} // namespace

const QStringList &RobotUserAgents()
{
    return robotTable();
}

QString RobotName(int AIndex)
{
    const QStringList &t = robotTable();
    // Entry 0 has an empty name too, so the result does not tell it from an index outside the
    // table.
    return AIndex >= 0 && AIndex < t.size() ? t[AIndex].section(QLatin1Char('='), 0, 0) : QString();
}

QString RobotUserAgent(int AIndex)
{
    const QStringList &t = robotTable();
    // With no end given, section returns everything after the first "=", further "=" signs
    // included.
    return AIndex >= 0 && AIndex < t.size() ? t[AIndex].section(QLatin1Char('='), 1) : QString();
}

TRobotPage ReadRobotPage(const QString &AHTML, const QString &AURL)
{
    TRobotPage page;
    THTMLParser parser;
    parser.Parse(AHTML);
    TTagNodeList nodes;
    parser.Tree()->GetTags(QStringLiteral("TITLE"), &nodes);
    if (nodes.Count() > 0)
        page.Title = readable(nodes[0]->GetPCData()).trimmed();
    parser.Tree()->GetTags(QStringLiteral("META"), &nodes);
    for (TTagNode *meta : nodes) {
        const QString name = meta->ParamValue(u"name");
        const QString equiv = meta->ParamValue(u"http-equiv");
        auto is = [&](const char *what) {
            return name.compare(QLatin1String(what), Qt::CaseInsensitive) == 0
                   || equiv.compare(QLatin1String(what), Qt::CaseInsensitive) == 0;
        };
        // When a page repeats one of these tags the last one wins, even if its content is empty. A
        // tag that matches both goes to the keywords.
        if (is("KEYWORDS"))
            page.Keywords = readable(meta->ParamValue(u"content")).trimmed();
        else if (is("DESCRIPTION"))
            page.Description = readable(meta->ParamValue(u"content")).trimmed();
    }
    TTagNodeList bodies;
    parser.Tree()->GetTags(QStringLiteral("BODY"), &bodies);
    if (bodies.Count() > 0)
        page.BodyText = readable(bodies[0]->InnerText());
    parser.Tree()->GetTags(QStringLiteral("A"), &nodes);
    for (TTagNode *a : nodes) {
        const QString href = a->ParamValue(u"href");
        // The document's link collection holds anchors with an address only.
        if (href.isEmpty())
            continue;
        // References are resolved before the address is combined, so "a?x=1&amp;y=2" is joined as
        // "a?x=1&y=2". simplified() turns line breaks and runs of blanks in the link text into
        // single spaces.
        page.Links.append({CombineURL(AURL, readable(href)), readable(a->InnerText()).simplified(), a->ParamValue(u"rel")});
    }
    return page;
}

void CountCloudWords(TCloudWords &AWords, const QString &AText, int AWeight, const TStrings *AStopWords)
{
    qsizetype start = 0;
    // i runs one past the last character, so the end of the text closes the last word as a
    // delimiter would; the size check comes first to keep AText[i] in range.
    for (qsizetype i = 0; i <= AText.size(); ++i) {
        if (i < AText.size() && !isCloudDelimiter(AText[i]))
            continue;
        // For "web-site" the delimiter at 3 yields "web" and moves start to 4, then the end at 8
        // yields "site". Two delimiters in a row yield an empty piece, which the length test
        // drops.
        const QString word = AText.mid(start, i - start).trimmed();
        start = i + 1;
        // Signs alone (">>>" of a code sample, "***") are no keyword.
        if (word.size() < 3 || std::none_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetterOrNumber(); })
            || (AStopWords && AStopWords->IndexOf(word) >= 0))
            continue;
        // Spellings that differ only in case share one entry, and the first one met is shown.
        const QString key = word.toLower();
        auto it = AWords.find(key);
        if (it == AWords.end())
            AWords.insert(key, {word, 1});
        else
            it->Count += AWeight;
    }
}

TCloudWords CloudWordsOf(const TRobotPage &APage, const TStrings *AStopWords)
{
    TCloudWords words;
    // The order matters because a new word enters with 1 whatever the weight: once in the body and
    // once in the title gives 1 + 5 = 6, once in the title alone gives 1. The body goes first, so
    // its spelling is the one kept.
    CountCloudWords(words, APage.BodyText, 1, AStopWords);
    CountCloudWords(words, APage.Keywords, 2, AStopWords);
    CountCloudWords(words, APage.Description, 3, AStopWords);
    CountCloudWords(words, APage.Title, 5, AStopWords);
    return words;
}

QStringList BuildContentPage(const TRobotPage &APage, const TTextLookup &AText)
{
    auto text = [&AText](const char *key) { return AText(QString::fromLatin1(key)); };
    QStringList lines;
    auto block = [&lines](const QString &heading, const QString &value) {
        lines << QStringLiteral("<h5>%1</h5>").arg(EscapeHTML(heading))
              << QStringLiteral("<table width=\"100%\"><tbody><tr><td>%1</td></tr></tbody></table>")
                     .arg(EscapeHTML(value));
    };
    block(text("IDS_5"), APage.Title);
    block(text("IDS_8"), APage.Description);
    block(text("IDS_11"), APage.Keywords);
    block(text("IDS_14"), APage.BodyText);
    return lines;
}

QStringList BuildKeywordCloud(const TRobotPage &APage, const TStrings *AStopWords, const TTextLookup &AText)
{
    auto text = [&AText](const char *key) { return AText(QString::fromLatin1(key)); };
    const TCloudWords words = CloudWordsOf(APage, AStopWords);
    qint64 total = 0;
    // A page without words leaves the total at 0, but then the loop below does not run either, so
    // nothing is divided by it.
    for (const TCloudWord &w : words)
        total += w.Count;
    QStringList lines;
    // The map is ordered by its lower-case keys, so the cloud comes out sorted by word, not by
    // count.
    for (const TCloudWord &w : words) {
        const QString density = QString::number(double(w.Count) * 100.0 / double(total), 'f', 2);
        // The hint is a printf-like pattern: with a count of 6 in a total of 48, "%s%%" becomes
        // "12.50%".
        const QString hint = text("IDS_20").replace(QLatin1String("%s"), density).replace(QLatin1String("%%"),
                                                                                           QLatin1String("%"));
        // Count 1 gives 8px, count 6 gives 18px. Hint and word go in through one arg call, so a
        // "%" and digit inside the hint are not taken for the word's place.
        lines << QStringLiteral("<span style=\"font-size:%1px\" title=\"%2\"> %3 </span>")
                     .arg(w.Count * 2 + 6)
                     .arg(EscapeHTML(hint), EscapeHTML(w.Word));
    }
    return lines;
}

QStringList BuildLinksTable(const TRobotPage &APage, const TTextLookup &AText)
{
    auto text = [&AText](const char *key) { return AText(QString::fromLatin1(key)); };
    QStringList lines;
    lines << QStringLiteral("<h5>%1</h5>").arg(EscapeHTML(text("IDS_24"))) << QStringLiteral("<table width=\"96%\">")
          << QStringLiteral("<thead><tr>") << QStringLiteral("<th>URL</th>")
          << QStringLiteral("<th>%1</th>").arg(EscapeHTML(text("IDS_Text")))
          << QStringLiteral("<th>%1</th>").arg(EscapeHTML(text("IDS_31"))) << QStringLiteral("</tr></thead>")
          << QStringLiteral("<tbody>");
    for (const TRobotLink &link : APage.Links) {
        const QString url = EscapeHTML(link.URL);
        // One arg call fills both places of %1 with the address. A link without rel gets an empty
        // cell, which keeps the row at three columns.
        lines << QStringLiteral("<tr>")
              << QStringLiteral("<td><a href=\"%1\" target=\"_blank\">%1</a></td>").arg(url)
              << QStringLiteral("<td>%1</td>").arg(EscapeHTML(link.Text))
              << (link.Rel.isEmpty() ? QStringLiteral("<td></td>")
                                     : QStringLiteral("<td style=\"color:#ff0000\">%1</td>").arg(EscapeHTML(link.Rel)))
              << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</tbody></table>");
    return lines;
}

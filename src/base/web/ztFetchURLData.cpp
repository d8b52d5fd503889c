/*
 * Turns a loaded page's HTML and the replies of the rank and archive services into values of a
 * project or a summary. ApplyPageData works on text it is handed, while FetchSiteMetrics asks for
 * pages itself through the loadPage callback. The small parsers before them only return what they
 * found, so these two functions decide what is stored. An id of -1 means "unknown" throughout and
 * keeps the stored value. FetchSiteMetrics stores each metric as soon as it has it, so the order
 * of its steps decides what remains after a failure.
 */
#include "web/ztFetchURLData.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "platform/Errors.h"
#include "web/HTMLParser.h"
#include "web/SEOmozAPI.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatRank.h"
#include "web/htmlmisc.h"
#include "web/ztFailureText.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// The host is percent-encoded before it goes into the path, so a "/" or "?" in it cannot change
// the address's structure. base is taken by value because it is shortened here.
QString serviceAddress(QString base, const QString &pathFormat, const QString &host)
{
    // Each pathFormat starts with "/", so a setting that ends in one or more slashes would
    // otherwise give a doubled slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + pathFormat.arg(QString::fromUtf8(QUrl::toPercentEncoding(host)));
}

} // namespace

QString DefaultCountryAbbr(int language)
{
    switch (language) {
    case 2: return QStringLiteral("de");
    case 3: return QStringLiteral("fr");
    case 4: return QStringLiteral("es");
    default: return QStringLiteral("us");
    }
}

// Codes 2 to 4 can share the country function because "de", "fr" and "es" name both a country and
// a language. Interface language 3 gives "fr" twice, while 7 gives country "us" but language "en".
QString DefaultLanguageAbbr(int language)
{
    // The language table knows English as "en"; "us" is a country only.
    return language >= 2 && language <= 4 ? DefaultCountryAbbr(language) : QStringLiteral("en");
}

QString HostTopLevelPart(const QString &url)
{
    const QString host = ExtractHostName(url);
    const qsizetype dot = host.lastIndexOf(QLatin1Char('.'));
    // Only the last label counts: a host "shop.co.uk" gives "uk". A host that ends in "." gives an
    // empty text.
    return dot < 0 ? host : host.mid(dot + 1);
}

QStringList MetaKeywordLines(const QString &content)
{
    QStringList lines;
    for (const QString &item : content.split(QLatin1Char(','))) {
        const QString keyword = item.trimmed();
        if (!keyword.isEmpty())
            lines << keyword;
    }
    return lines;
}

QString ShortDescription(const QString &description)
{
    const qsizetype dot = description.indexOf(QLatin1Char('.'));
    const qsizetype bang = description.indexOf(QLatin1Char('!'));
    // With both marks present the smaller index wins: dot 12 and bang 5 give 5, so six characters
    // are kept. With one missing, its -1 loses to the other in qMax, and with both missing the
    // result stays -1.
    qsizetype end = -1;
    if (dot >= 0 && bang >= 0)
        end = qMin(dot, bang);
    else
        end = qMax(dot, bang);
    return end < 0 ? description : description.left(end + 1);
}

// Cuts the JSON object out of the raw HTML first and decodes its entities afterwards. date is
// written only after the last test, so it keeps its value on every false return.
bool ParseArchiveMinDay(const QString &html, TDateTime &date)
{
    const qsizetype marker = html.indexOf(QLatin1String("class=\"js-tvsearch\""));
    if (marker < 0)
        return false;
    const qsizetype open = html.indexOf(QLatin1Char('{'), marker);
    if (open < 0)
        return false;
    // The object is taken to end at the first "}", so it has to be flat. A nested object would be
    // cut short and then fail to parse as JSON.
    const qsizetype close = html.indexOf(QLatin1Char('}'), open);
    if (close < 0)
        return false;
    // The object sits in an attribute: its quotes may come as entities.
    const QString json = DecodeEntities(html.mid(open, close - open + 1));
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonValue value = doc.object().value(QLatin1String("minday"));
    if (!value.isString())
        return false;
    const QString text = value.toString();
    // Ten characters cover the fixed positions read below. "05/12/1998" gives month 5 from index
    // 0, day 12 from index 3 and year 1998 from index 6; the characters at 2 and 5 are not looked
    // at.
    if (text.size() < 10)
        return false;
    bool okMonth = false, okDay = false, okYear = false;
    const int month = text.mid(0, 2).toInt(&okMonth);
    const int day = text.mid(3, 2).toInt(&okDay);
    const int year = text.mid(6, 4).toInt(&okYear);
    if (!okMonth || !okDay || !okYear)
        return false;
    // QDate rejects numbers that form no calendar day, such as 02/30.
    const QDate d(year, month, day);
    if (!d.isValid())
        return false;
    date = vx::toTDateTime(QDateTime(d, QTime(0, 0)));
    return true;
}

// The texts are copied out as decoded strings, so the result does not depend on the parser, which
// ends with this function.
QList<TPageMetaTag> ExtractMetaTags(const QString &html)
{
    THTMLParser parser;
    parser.Parse(html);
    TTagNodeList metas;
    parser.Tree()->GetTags(QStringLiteral("meta"), &metas);
    QList<TPageMetaTag> tags;
    for (TTagNode *node : metas)
        tags.append({DecodeEntities(node->ParamValue(u"name")),
                     DecodeEntities(node->ParamValue(u"http-equiv")),
                     DecodeEntities(node->ParamValue(u"content"))});
    return tags;
}

TPageDataLookups TPageDataLookups::FromDataModule()
{
    TPageDataLookups l;
    auto none = [](const QString &) { return -1; };
    // Without a data module now, the lookups stay at -1 for good, even if DM is set later.
    if (!DM) {
        l.countryByAbbr = l.languageByAbbr = l.categoryByName = l.webTypeByName = none;
        return l;
    }
    // DM is tested again at each call because the lookups can outlive the moment they were made
    // in.
    l.countryByAbbr = [](const QString &s) { return DM ? DM->CountryAbbrToID(s) : -1; };
    l.languageByAbbr = [](const QString &s) { return DM ? DM->LangAbbrToID(s) : -1; };
    l.categoryByName = [](const QString &s) { return DM ? DM->CategoryToID(s) : -1; };
    l.webTypeByName = [](const QString &s) { return DM ? DM->SiteTypeToID(s) : -1; };
    return l;
}

void ApplyPageData(TZTProject &project, const QString &pageUrl, const QString &html,
                   const TPageDataLookups &lookups, int uiLanguage)
{
    // From the document, not the browser's tab text, which is the address
    // when the page has no title.
    THTMLParser parser;
    parser.HTML = html;
    project.Title = parser.GetTitle().simplified();

    // The address sets country and language first, so a LANGUAGE meta tag handled further down
    // overrides the guess made here.
    const QString tld = HostTopLevelPart(pageUrl);
    int country = lookups.countryByAbbr(tld);
    int language = lookups.languageByAbbr(tld);
    // The country alone decides on the defaults. When it is unknown, both values are replaced,
    // even a language found for the same code. When it is known but the language is not, language
    // stays -1 and the project keeps its own.
    if (country == -1) {
        country = lookups.countryByAbbr(DefaultCountryAbbr(uiLanguage));
        language = lookups.languageByAbbr(DefaultLanguageAbbr(uiLanguage));
    }
    if (country != -1)
        project.Country = country;
    if (language != -1)
        project.Language = language;

    auto is = [](const TPageMetaTag &tag, QLatin1String word) {
        return tag.name.compare(word, Qt::CaseInsensitive) == 0
               || tag.httpEquiv.compare(word, Qt::CaseInsensitive) == 0;
    };
    // Tags are applied in document order, so a later tag of the same kind overwrites an earlier
    // one. Keywords and descriptions are replaced even by empty content, unlike the values that go
    // through a lookup.
    for (const TPageMetaTag &tag : ExtractMetaTags(html)) {
        const QString content = tag.content.trimmed();
        if (is(tag, QLatin1String("KEYWORDS"))) {
            project.Keywords()->SetList(MetaKeywordLines(tag.content));
        } else if (is(tag, QLatin1String("DESCRIPTION"))) {
            project.DescriptionLong = content;
            project.DescriptionShort = ShortDescription(content);
        } else if (is(tag, QLatin1String("LANGUAGE"))) {
            const int id = lookups.languageByAbbr(content);
            if (id != -1)
                project.Language = id;
        } else if (is(tag, QLatin1String("PAGE-TOPIC"))) {
            const int id = lookups.categoryByName(content);
            if (id != -1)
                project.Category = id;
        } else if (is(tag, QLatin1String("PAGE-TYPE"))) {
            const int id = lookups.webTypeByName(content);
            if (id != -1)
                project.WebType = id;
        }
    }
}

bool FetchSiteMetrics(TSummary &summary, const QString &url, const TLoadPageProc &loadPage,
                      const std::function<void()> &cancelCheck, QString *error)
{
    // Returns false so that a failing step can set the text and leave in one statement.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Clears a text left from an earlier call; the cancel path relies on this to report nothing.
    fail(QString());
    auto check = [&] {
        if (cancelCheck)
            cancelCheck();
    };
    try {
        const QString root = ExtractRootURL(url);
        const QString host = ExtractHostName(url);
        summary.DomainMozRank = QuerySubDomainMozRank(root);
        check();
        summary.PageRank = GetToolbarPageRank(url);
        if (!g_TrafficRankURL.isEmpty())
            summary.AlexaRank = ParseAlexaRank(
                loadPage(serviceAddress(g_TrafficRankURL, QStringLiteral("/siteinfo/%1"), host)));
        summary.DomainAuthority = QueryDomainAuthority(root);
        check();
        // A missing archive address ends the call as a failure, but the ranks and the authority
        // stored above stay in the summary.
        if (g_WebArchiveURL.isEmpty())
            return fail(vx::TFailureText{QStringLiteral("The site's age cannot be looked up: no web archive address is set."),
                                     QStringLiteral("The setting g_WebArchiveURL is empty.")}
                            .Joined());
        // The date goes into a local first, so SiteAge changes only when one was found.
        TDateTime age = 0;
        if (!ParseArchiveMinDay(
                loadPage(serviceAddress(g_WebArchiveURL, QStringLiteral("/web/*/%1"), host)), age))
            return fail(QStringLiteral("The web archive has no date for this site: it may be new or not archived yet."));
        summary.SiteAge = age;
        return true;
    } catch (const vx::SilentAbort &) {
        // A cancel is no failure to explain, so error stays empty as set at the start.
        return false;
    } catch (const vx::Error &e) {
        return fail(e.message());
    } catch (const std::exception &e) {
        return fail(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return false;
    }
}

#pragma once
// What the page and site-data fetcher takes from a loaded page and from the
// metric services, without any browser: the window in gui/web loads the
// pages and hands their address, title and HTML to these functions.
#include "platform/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TSummary;
class TZTProject;

// The country and language codes used when the site's top-level domain is
// no country: by interface language (2 German, 3 French, 4 Spanish, else US
// English).
QString DefaultCountryAbbr(int language);
QString DefaultLanguageAbbr(int language);

// The host of url after its last "." (the whole host when it has none).
QString HostTopLevelPart(const QString &url);

// A keywords meta content as keyword lines: split at ",", trimmed, empty
// items dropped.
QStringList MetaKeywordLines(const QString &content);

// The description up to and including its first "." or "!", whichever comes
// first; the whole text when it has neither.
QString ShortDescription(const QString &description);

// The first calendar date of a web archive's calendar page: the JSON object
// after the marker class="js-tvsearch", its "minday" written MM/DD/YYYY (any
// one separator). False when there is no marker, no value or no valid date.
bool ParseArchiveMinDay(const QString &html, TDateTime &date);

struct TPageMetaTag {
    QString name;
    QString httpEquiv;
    QString content; // entities decoded
};
// The page's meta tags in document order.
QList<TPageMetaTag> ExtractMetaTags(const QString &html);

// The lookups the page data needs; each gives -1 when it does not know the
// text. FromDataModule answers them from the data module's tables.
struct TPageDataLookups {
    std::function<int(const QString &)> countryByAbbr;
    std::function<int(const QString &)> languageByAbbr;
    std::function<int(const QString &)> categoryByName;
    std::function<int(const QString &)> webTypeByName;
    static TPageDataLookups FromDataModule();
};

// Fills the project from a loaded page (its address after redirects and its
// HTML as the browser holds it): the title element's text, country and
// language from the page's address (the interface language's defaults when the top-level
// domain is no known country), keywords, descriptions, language, category
// and site type from the meta tags (first matching rule per tag). A lookup
// that finds nothing leaves the project's value as it was.
void ApplyPageData(TZTProject &project, const QString &pageUrl, const QString &html,
                   const TPageDataLookups &lookups, int uiLanguage);

// Site metrics into a summary. loadPage loads an address and gives its HTML
// (it raises on failure or cancel); cancelCheck raises to stop. The traffic
// rank and the site age need the settings g_TrafficRankURL and
// g_WebArchiveURL: without an address that step is skipped. True when the
// site age was found; the values found before a failure stay. On false,
// error (when given) says why in words; empty after a cancel.
using TLoadPageProc = std::function<QString(const QString &url)>;
bool FetchSiteMetrics(TSummary &summary, const QString &url, const TLoadPageProc &loadPage,
                      const std::function<void()> &cancelCheck, QString *error = nullptr);

/*
 * Writes the chosen crawl items as an HTML page or as an XML sitemap. For HTML, BuildSiteMapBody
 * makes the escaped lines and WriteHTMLSiteMap puts them into a template through the reporter's
 * tag callback. For XML, BuildXMLSiteMap fills a urlset from the SiteMapXML... text functions and
 * WriteXMLSiteMap saves it. Both keep the order of the list they get, so SortSiteMapItems has to
 * run before them. The HTML side reads the program-wide SiteMap... options at the time of the
 * call, so these must be set beforehand.
 */
#include "sitetools/ztSiteMapOutput.h"

#include "core/rprtr.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztUtilsText.h"
#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/TempFiles.h"
#include "web/HTMLParser.h"
#include "web/ThisAndThat.h"
#include "web/ztSiteMapTypes.h"
#include "web/ztSiteMapURLSet.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>

void SortSiteMapItems(QList<TXMLUrlItem *> &AItems, TSiteMapSort ASort)
{
    if (ASort == smsDefault)
        return;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    const bool ascending = ASort == smsAscending;
    // Stable, so items that compare equal keep their crawl order. Descending tests for greater
    // instead of negating the ascending test, since a comparison that is true for equal items
    // breaks the sort's contract.
    std::stable_sort(AItems.begin(), AItems.end(), [&](const TXMLUrlItem *a, const TXMLUrlItem *b) {
        const int c = collator.compare(a->Loc, b->Loc);
        return ascending ? c < 0 : c > 0;
    });
}

// ---- HTML site map ---------------------------------------------------------------

QString SiteMapLinkTarget(const TXMLUrlItem *AItem, const QString &ABaseURL, const QString &ADefaultPage)
{
    if (!SiteMapRelativeURLs)
        return AItem->Loc;
    QString relative = MakeRelativeURL(ABaseURL, AItem->Loc);
    if (relative == AItem->Loc)
        return relative; // another host: stays absolute
    // An empty result is the base address itself and a closing "/" a folder: with "index.html" as
    // default page, "docs/" becomes "docs/index.html".
    if (relative.isEmpty() || relative.endsWith(QLatin1Char('/')))
        relative += ADefaultPage;
    return relative;
}

QString SiteMapContentSample(const QString &ACachedFile, int ALength)
{
    if (ACachedFile.isEmpty())
        return {};
    QFile file(ACachedFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const bool utf8 = IsUTF8Text(bytes.left(1024));
    THTMLParser parser;
    QString body;
    bool found = false;
    // Takes the text of the first BODY tag, whatever its letter case; later ones are ignored.
    parser.OnHTMLTag = [&](THTMLParser *, TTagNode *node) {
        if (!found && node->Caption().compare(QLatin1String("BODY"), Qt::CaseInsensitive) == 0) {
            body = node->GetPCData();
            found = true;
        }
    };
    // The bytes as read; the decoding below turns UTF-8 into characters.
    parser.Parse(vx::fromSystemCodePage(bytes));
    QString text = DecodeHTMLEntities(body, utf8).trimmed();
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    // The dots count towards the length: with 10, a text of 12 characters becomes its first 7 and
    // "...". Below 3 there is no room for dots and the text is simply cut; a negative length gives
    // an empty text.
    const int length = std::max(0, ALength);
    if (text.size() > length)
        text = length >= 3 ? text.left(length - 3) + QStringLiteral("...") : text.left(length);
    return text;
}

namespace {

QString part(const char *AClass, bool ALinked, const QString &ATarget, const QString &AText, bool APlainBreakShort)
{
    // APlainBreakShort affects unlinked parts only; a linked part always ends in the long form of
    // the break.
    const QString cls = QString::fromLatin1(AClass);
    if (ALinked)
        return QStringLiteral("<span class=\"%1\"><a href=\"%2\">%3</a></span><br />")
            .arg(cls, EscapeHTML(ATarget), EscapeHTML(AText));
    return QStringLiteral("<span class=\"%1\">%2</span>%3")
        .arg(cls, EscapeHTML(AText), APlainBreakShort ? QStringLiteral("<br/>") : QStringLiteral("<br />"));
}

} // namespace

QStringList BuildSiteMapBody(const QList<TXMLUrlItem *> &AItems, const QString &ABaseURL,
                             const QString &ADefaultPage)
{
    QStringList lines;
    lines.reserve(AItems.size());
    const bool wantSample = SiteMapShowContent || SiteMapLinkContent;
    for (const TXMLUrlItem *item : AItems) {
        const QString target = SiteMapLinkTarget(item, ABaseURL, ADefaultPage);
        QString line = QStringLiteral("<br />");
        // A link option implies showing: a part that is linked appears even when its show option
        // is off. All linked parts of a line share one target.
        const auto add = [&](const char *cls, bool linked, bool shown, const QString &text, bool shortBreak) {
            if (linked || shown)
                line += part(cls, linked, target, text, shortBreak);
        };
        add("sm_title", SiteMapLinkTitle, SiteMapShowTitle, item->Title, true);
        add("sm_description", SiteMapLinkDescription, SiteMapShowDescription, item->Description, false);
        // The condition repeats the test inside add because arguments are evaluated before the
        // call, and the address would otherwise be canonicalised for nothing.
        if (SiteMapLinkURL || SiteMapShowURL)
            add("sm_url", SiteMapLinkURL, SiteMapShowURL, CanonicalizeURL(item->Loc, vx::urlDecode | vx::urlNoEncode),
                false);
        // Guarded for the same reason, at a higher price: the sample reads and parses the whole
        // cached page.
        if (wantSample)
            add("sm_content", SiteMapLinkContent, SiteMapShowContent,
                SiteMapContentSample(item->CachedFile, SiteMapContentLength), false);
        lines << line;
    }
    return lines;
}

void WriteHTMLSiteMap(const QString &AFileName, const QStringList &ABody, const QString &ATitle)
{
    TReporter reporter;
    // A template name that no longer leads to a file falls back to the built-in page instead of
    // failing.
    if (!SiteMapTemplateFile.isEmpty() && QFileInfo(SiteMapTemplateFile).isFile()) {
        reporter.SetUseTemplateFile(true);
        reporter.SetResName(SiteMapTemplateFile);
    } else {
        reporter.SetResType(TReporter::kHtmlResourceType);
        reporter.SetResTypeName(QStringLiteral("HTML"));
        reporter.SetResName(QStringLiteral("HTML_SITEMAP"));
    }
    const QString folder = QFileInfo(AFileName).absolutePath();
    // Answers the template's placeholders, ignoring case and outer blanks; an unknown one becomes
    // empty text. The title is escaped here, but the body is not, because BuildSiteMapBody has
    // done that and a second pass would show its tags as text. The callback holds references to
    // locals, so Generate must run before this function returns.
    reporter.SetOnTag([&](TReporter *, const QByteArray &tag, QByteArray &answer) {
        const QByteArray name = tag.trimmed().toUpper();
        if (name == "TITLE")
            answer = EscapeHTML(ATitle).toUtf8();
        else if (name == "TEMPLATECSS")
            answer = GetSiteMapCSS(SiteMapCSSFile, folder).toUtf8();
        else if (name == "SITEMAP")
            answer = ABody.join(QLatin1Char('\n')).toUtf8();
        else
            answer.clear();
    });
    // The reporter creates its output anew.
    QFile::remove(AFileName);
    reporter.SetOutFileName(AFileName);
    reporter.Generate();
}

// ---- XML index -------------------------------------------------------------------

namespace {
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// A "%" that starts no escape (two hex digits) is one itself: "%25".
QString withPercentEscaped(const QString &AURL)
{
    QString out;
    for (qsizetype i = 0; i < AURL.size(); ++i) {
        out += AURL[i];
        // Both digits must lie inside the text: "a%20b" stays, "100%" becomes "100%25" and a
        // closing "%4" becomes "%254".
        if (AURL[i] == QLatin1Char('%')
            && !(i + 2 < AURL.size() && isHexDigit(AURL[i + 1]) && isHexDigit(AURL[i + 2])))
            out += QLatin1String("25");
    }
    return out;
}
} // namespace

QString SiteMapXMLLoc(const TXMLUrlItem *AItem)
{
    static const QString unsafe = QStringLiteral(" \"<>\\^`{|}");
    // Done before the test below, which accepts "%" and would let a stray one through unescaped.
    const QString loc = withPercentEscaped(AItem->Loc);
    const bool clean = std::all_of(loc.cbegin(), loc.cend(), [](QChar c) {
        return c.unicode() > 32 && c.unicode() < 127 && !unsafe.contains(c);
    });
    // Addresses made up of allowed characters are returned without a trip through QUrl, which
    // might respell them.
    if (clean)
        return loc;
    const QUrl url(loc, QUrl::TolerantMode);
    if (url.isValid())
        return QString::fromLatin1(url.toEncoded());
    // Never raw: whatever is not printable ASCII is escaped byte by byte, so
    // the index reads back as written.
    return QString::fromLatin1(QUrl::toPercentEncoding(loc, QByteArrayLiteral("!#$%&'()*+,/:;=?@[]~")));
}

QString SiteMapXMLPriority(const TXMLUrlItem *AItem)
{
    double value = AItem->Priority;
    // Values kept in single precision (0.7 is 0.69999998) keep their step.
    const double step = std::round(value * 10) / 10;
    // 0.69999998 is within 0.0001 of 0.7 and becomes 0.7, while 0.55 is 0.05 away from its step
    // and stays. The snapping also makes the exact comparison with 0.5 below dependable.
    if (std::abs(value - step) < 1e-4)
        value = step;
    // The automatic value skips the tests of the other branch, so one that comes to 0.5 is
    // written, whereas a fixed 0.5 is left out.
    if (value >= 2)
        value = AItem->AutoPriority();
    else if (value < 0 || value > 1 || value == 0.5)
        return {};
    return QString::number(value, 'f', 1);
}

QString SiteMapXMLLastmod(const TXMLUrlItem *AItem)
{
    if (AItem->LastmodMode == 2)
        return DateToISO8601(AItem->LastmodCustom);
    // A Lastmod of 1 or less counts as never set. Modes other than 0 and 2 write no date.
    if (AItem->LastmodMode == 0 && AItem->Lastmod > 1)
        return DateTimeToISO8601(AItem->Lastmod);
    return {};
}

TXMLUrlset BuildXMLSiteMap(const QList<TXMLUrlItem *> &AItems)
{
    // Optional elements are left out when they have no value, never written empty. Items are not
    // counted here, so the caller must keep the list within kMaxSitemapURLs.
    TXMLUrlset set = NewUrlset();
    for (const TXMLUrlItem *item : AItems) {
        TXMLUrl url = set.Add();
        url.SetLoc(SiteMapXMLLoc(item));
        const QString lastmod = SiteMapXMLLastmod(item);
        if (!lastmod.isEmpty())
            url.SetLastmod(lastmod);
        if (item->Changefreq != cfNone)
            url.SetChangefreq(ChangeFrequencyName(item->Changefreq));
        const QString priority = SiteMapXMLPriority(item);
        if (!priority.isEmpty())
            url.SetPriority(priority);
    }
    return set;
}

void WriteXMLSiteMap(const QString &AFileName, const QList<TXMLUrlItem *> &AItems)
{
    BuildXMLSiteMap(AItems).SaveToFile(AFileName);
}

QString NewSiteMapTempFile(const QString &ASuffix)
{
    return vx::createTempFile(QStringLiteral("smp"), ASuffix);
}

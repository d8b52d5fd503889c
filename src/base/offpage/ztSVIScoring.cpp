#include "offpage/ztSVIScoring.h"

#include "platform/Rounding.h"
#include "web/HTMLParser.h"
#include "web/ThisAndThat.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int rounded(double v)
{
    // Infinity and NaN have no integer value, so they score 0. The clamp below lifts negatives to
    // 0 and keeps the result well inside an int.
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp<qint64>(vx::roundHalfEven(v), 0, 1000000));
}

// Only the digits of a text, as one number (0 without any, capped).
qint64 digitsOf(const QString &AText)
{
    qint64 n = 0;
    for (const QChar c : AText) {
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give
        // nonsense, so only ASCII digits pass. Separators are skipped: "1,234" gives 1234.
        if (!c.isDigit() || c.unicode() > 127)
            continue;
        // Tests before multiplying that n * 10 + 9 still fits. When it would not, the leading
        // digits read so far are returned.
        if (n > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

// Digits between the first AStart and the next AEnd after it (AOffset
// characters after AStart's beginning when given); 0 when either is missing.
qint64 digitsBetween(const QString &AText, const QString &AStart, const QString &AEnd, int AOffset = -1)
{
    const qsizetype at = AText.indexOf(AStart);
    if (at < 0)
        return 0;
    // AOffset counts from the start of the marker, not from its end; without it, reading begins
    // right behind the marker.
    const qsizetype from = AOffset < 0 ? at + AStart.size() : at + AOffset;
    if (from > AText.size())
        return 0;
    const qsizetype end = AText.indexOf(AEnd, from);
    if (end < 0)
        return 0;
    return digitsOf(AText.mid(from, end - from));
}

qint64 attrNumber(const TTagNode *node, const char *name)
{
    bool ok = false;
    // The whole attribute must be a number, so "50%" or "100px" gives 0. The cap limits one
    // image's width times height to 10^12, which leaves the 64-bit sum of areas ample room.
    const qint64 v = node->ParamValue(QString::fromLatin1(name)).trimmed().toLongLong(&ok);
    return ok && v > 0 ? qMin<qint64>(v, 1000000) : 0;
}

QString arg(const QString &pattern, qint64 a)
{
    // Replaces every "%d" with the same number, so a text with two different numbers needs its
    // first one filled in beforehand.
    QString s = pattern;
    return s.replace(QLatin1String("%d"), QString::number(a));
}

} // namespace

// ---- scores -----------------------------------------------------------------------------

int SVIScorePageRank(int APageRank)
{
    return APageRank < 0 || APageRank > 10 ? -1 : APageRank * 10;
}

int SVIScoreDirectory(qint64 AHits)
{
    return AHits > 0 ? 25 : 0;
}

int SVIScoreSiteAge(TDateTime ARegistered, TDateTime ANow)
{
    // Rounding both down to whole days makes the time of day irrelevant. A difference of 1234 days
    // scores 12, anything under 100 days scores 0, and 40 is reached at 4000 days.
    const qint64 days = qint64(std::floor(ANow)) - qint64(std::floor(ARegistered));
    return days <= 0 ? 0 : int(qMin<qint64>(days / 100, 40));
}

int SVIScoreLinks(qint64 ACount)
{
    // The lower bound keeps zero and negative counts away from the logarithm. 2 links give 9, 1000
    // give 90 and 10000 give 120.
    return ACount >= 2 ? rounded(30.0 * std::log10(double(ACount))) : 0;
}

int SVIScoreTrafficRank(qint64 ARank)
{
    // Rank 1 needs its own case: its logarithm is 0, the division would give infinity, and rounded
    // would turn that into 0.
    if (ARank == 1)
        return 100;
    if (ARank < 2)
        return 0;
    // A better rank has a smaller logarithm and so a higher score: rank 10000 gives 100 / 2 = 50.
    // Rank 2 would give about 182, hence the cap.
    return qMin(100, rounded(100.0 / std::sqrt(std::log10(double(ARank)))));
}

int SVIScoreReputation(qint64 ALinkingSites)
{
    // 100 linking sites give 40, and 100000 give 100.
    return ALinkingSites >= 2 ? rounded(20.0 * std::log10(double(ALinkingSites))) : 0;
}

int SVIScoreDomainAuthority(double AAuthority)
{
    return rounded(AAuthority);
}

int SVIScoreBookmarks(qint64 ACount)
{
    // A single bookmark still scores 0 because its logarithm is 0; 1000 give 6, and 100000 reach
    // the cap.
    return ACount > 0 ? qMin(10, rounded(2.0 * std::log10(double(ACount)))) : 0;
}

int SVIScoreHTMLCheck(int AFindings)
{
    // Multiplying in 64 bits keeps a huge count from overflowing. 33 findings leave 1 point, and
    // 34 or more leave 0.
    return int(qMax<qint64>(0, 100 - 3 * qint64(qMax(AFindings, 0))));
}

int SVIScoreEmbedded(int AEmbedded)
{
    return qMax(0, 5 - qMax(AEmbedded, 0));
}

int SVIScoreSitemaps(int AAnswered)
{
    return AAnswered > 0 ? 5 : 0;
}

// ---- the home page ---------------------------------------------------------------------

TSVIPageFacts AnalyzeSVIPage(const QString &AHTML)
{
    TSVIPageFacts f;
    THTMLParser parser;
    parser.Parse(AHTML);
    TTagNode *root = parser.Tree();
    if (!root)
        return f;
    TTagNodeList list;
    root->GetTagsByType(QString(), &list, 1u << ntElement);
    // Text without any element returns here with all other facts at 0. The scorers would read
    // those zeros as no frames, scripts or images and give full points, so callers must look at
    // IsHTML first.
    f.IsHTML = list.Count() > 0;
    if (!f.IsHTML)
        return f;
    // One list serves all the queries, so each result is used before the next query.
    root->GetTags(QStringLiteral("FRAME"), &list);
    f.Frames = list.Count();
    f.NoFramesText = AHTML.contains(QLatin1String("<noframes>"));
    root->GetTags(QStringLiteral("SCRIPT"), &list);
    f.Scripts = list.Count();
    // A SRC holding only blanks counts as embedded.
    for (TTagNode *n : list)
        if (n->ParamValue(u"SRC").trimmed().isEmpty())
            ++f.EmbeddedScripts;
    root->GetTags(QStringLiteral("STYLE"), &list);
    f.Styles = list.Count();
    root->GetTags(QStringLiteral("IMG"), &list);
    // An image missing either dimension adds nothing, because its product is 0.
    for (TTagNode *n : list)
        f.ImageArea += attrNumber(n, "WIDTH") * attrNumber(n, "HEIGHT");
    root->GetTags(QStringLiteral("BODY"), &list);
    // A page without a BODY element, such as a plain frameset, is measured by the text of the
    // whole tree.
    const QString text = list.Count() > 0 ? list[0]->InnerText() : root->InnerText();
    f.BodyTextLength = text.size();
    return f;
}

TSVIResult SVIScoreFrames(const TSVIPageFacts &AFacts, const TSVIText &ATexts)
{
    if (AFacts.Frames == 0)
        return {10, ATexts("IDS_38", "Page contains no frames")};
    if (AFacts.NoFramesText)
        return {5, ATexts("IDS_40", "Page contains frames, <noframes> tag present.")};
    return {0, ATexts("IDS_41", "Page contains frames, <noframes> tag not found.")};
}

TSVIResult SVIScoreScripts(const TSVIPageFacts &AFacts, const TSVIText &ATexts)
{
    const int value = SVIScoreEmbedded(AFacts.EmbeddedScripts);
    if (AFacts.EmbeddedScripts == 0)
        return {value, ATexts("IDS_43", "No embedded scripts found")};
    QString text = ATexts("IDS_44", "%d script(s) (of %d) are embedded.");
    // Only the first "%d" is replaced here, and arg then fills the other with the total: 2
    // embedded of 5 gives "2 script(s) (of 5) are embedded." in English.
    text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(AFacts.EmbeddedScripts));
    return {value, arg(text, AFacts.Scripts)};
}

TSVIResult SVIScoreStyles(const TSVIPageFacts &AFacts, const TSVIText &ATexts)
{
    const int value = SVIScoreEmbedded(AFacts.Styles);
    if (AFacts.Styles == 0)
        return {value, ATexts("IDS_35", "No embedded style sheets found")};
    return {value, arg(ATexts("IDS_36", "%d embedded style sheet(s)."), AFacts.Styles)};
}

TSVIResult SVIScoreTextToImages(const TSVIPageFacts &AFacts, const TSVIText &ATexts)
{
    // Also protects the division below from a zero area.
    if (AFacts.ImageArea <= 0)
        return {10, ATexts("IDS_61", "No images found or their sizes not specified")};
    // 64-bit: a long text times 200 passes 2^31 easily.
    const qint64 ratio = AFacts.BodyTextLength * 200 / AFacts.ImageArea;
    // The division drops fractions. With an area of 100000, a text of 2000 characters gives 4 and
    // counts as not enough, while 2500 give 5 and count as enough.
    const int value = int(qMin<qint64>(10, ratio));
    return {value, value > 4 ? ATexts("IDS_63", "Enough text compared to graphics.")
                             : ATexts("IDS_62", "Not enough text in comparision with graphics area")};
}

// ---- outside pages -------------------------------------------------------------------------

bool ParseSVIPageRank(const QString &ALowerSource, int &APageRank)
{
    const QString marker = QStringLiteral("aria-valuenow=");
    const qsizetype at = ALowerSource.indexOf(marker);
    if (at < 0)
        return false;
    const qsizetype open = ALowerSource.indexOf(QLatin1Char('"'), at + marker.size());
    if (open < 0)
        return false;
    const qsizetype close = ALowerSource.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return false;
    bool ok = false;
    // Once both quotes are found, the output is written even when the text is no number, so only
    // the return value tells whether it counts. The range is checked later, by SVIScorePageRank.
    APageRank = ALowerSource.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok;
}

qint64 CountSVIDirectoryHits(const QString &AHTML, const QString &ASiteURL)
{
    if (AHTML.contains(QLatin1String("<p class=\"msg zrpmsg\">")))
        return 0;
    QString needle = EscapeURL(ASiteURL);
    const qsizetype colon = needle.indexOf(QLatin1Char(':'));
    // Without a colon the index is -1, so mid(0) keeps the whole address.
    needle = needle.mid(colon + 1);
    needle.replace(QLatin1String("/"), QLatin1String("%2f"), Qt::CaseInsensitive);
    // An empty needle would match everywhere and never move the search forward, so the loop below
    // would not end.
    if (needle.isEmpty())
        return 0;
    qint64 count = 0;
    for (qsizetype at = AHTML.indexOf(needle, 1, Qt::CaseSensitive); at >= 0;
         at = AHTML.indexOf(needle, at + needle.size(), Qt::CaseSensitive))
        ++count;
    return count;
}

bool ParseSVIRegistered(const QString &ALowerSource, TDateTime &ADate)
{
    const qsizetype at = ALowerSource.indexOf(QLatin1String("date registered"));
    if (at < 0)
        return false;
    const qsizetype open = ALowerSource.indexOf(QLatin1String("<strong>"), at);
    if (open < 0)
        return false;
    // 8 is the length of "<strong>".
    const qsizetype from = open + 8;
    const qsizetype close = ALowerSource.indexOf(QLatin1String("</strong>"), from);
    if (close < 0)
        return false;
    const QString text = ALowerSource.mid(from, close - from).trimmed();
    const QStringList parts = text.split(QLatin1Char('-'));
    if (text.isEmpty() || parts.size() < 3)
        return false;
    bool y = false, m = false, d = false;
    const QDate date(parts[0].trimmed().toInt(&y), parts[1].trimmed().toInt(&m), parts[2].trimmed().toInt(&d));
    if (!y || !m || !d || !date.isValid())
        return false;
    // Assigned only on success, so ADate keeps its old value whenever the function returns false.
    ADate = vx::toTDateTime(date.startOfDay());
    return true;
}

qint64 ParseSVIBookmarkCount(const QString &AHTML)
{
    // The marker itself is 25 characters long, so reading starts directly behind "Saved": "Saved
    // 1,204 times" gives 1204. If the marker changes, this number must change with it.
    return digitsBetween(AHTML, QStringLiteral("<span class=\"title\">Saved"), QStringLiteral("time"), 25);
}

qint64 ParseSVIDomainCount(const QString &AHTML)
{
    return digitsBetween(AHTML, QStringLiteral("<p id=\"domain_count\">"), QStringLiteral("</p>"));
}

QStringList SVISitemapAddresses(const QString &ARobots)
{
    QStringList out;
    for (const QString &raw : ARobots.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Splitting at the first colon leaves later ones, such as that of the address's scheme,
        // inside the address. The trimming above also removes the carriage return of Windows line
        // ends.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0 || !line.contains(QLatin1String("sitemap"), Qt::CaseInsensitive))
            continue;
        const QString address = line.mid(colon + 1).trimmed();
        if (!address.isEmpty())
            out << address;
    }
    return out;
}

int CountSVIFindingLines(const QByteArray &AFindings)
{
    // "a\nb" and "a\nb\n" both count as 2 lines, and empty findings as 0.
    int lines = int(AFindings.count('\n'));
    if (!AFindings.isEmpty() && !AFindings.endsWith('\n'))
        ++lines; // a last line without its line break
    return lines;
}

int CountSVIFindings(const QString &AFileName)
{
    QFile f(AFileName);
    // With 255 findings SVIScoreHTMLCheck gives 0, so an unreadable file scores like a very bad
    // page and not like one without findings.
    if (!f.open(QIODevice::ReadOnly))
        return 255;
    return CountSVIFindingLines(f.readAll());
}

QString SVIScriptLiteral(const QString &AText)
{
    // A one-element array gives the string as a JSON literal; "</" is broken
    // up so that the literal can never end a script element.
    QString json = QString::fromUtf8(QJsonDocument(QJsonArray{AText}).toJson(QJsonDocument::Compact));
    // Cuts off the array's brackets and leaves the quoted string.
    json = json.mid(1, json.size() - 2);
    // JSON reads an escaped slash as a plain one, so the script still receives the original text.
    json.replace(QLatin1String("</"), QLatin1String("<\\/"));
    return json;
}

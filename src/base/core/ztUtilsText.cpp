/*
 * Computes counts, encodings and short display strings as plain function calls; no result is kept
 * between calls. The keyword counters normalise both texts, cut the keyword into words where
 * needed and look for plain substrings with countHits. The date functions work on TDateTime, a day
 * count with the time as fraction: vx::toQDateTime leads out of it and encodeDateTime back in.
 * GetURLItemStatusText hands its fields to CrawlStatusText, FormatFileSize leaves the digits to
 * vx::formatFloat, and the two HTML functions share htmlText. SpinText draws on the global random
 * generator, so its result varies.
 */
#include "core/ztUtilsText.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "generalutils/muClasses.h"
#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/Rounding.h"
#include "web/HTMLParser.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatRank.h"
#include "web/ztSiteMapTypes.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace {

bool isWordDelimiter(QChar ch)
{
    const char16_t c = ch.unicode();
    // ASCII punctuation splits words, the apostrophe and hyphen included: "don't" falls into "don"
    // and "t", and CountWords then counts just "don".
    if (c < 128)
        return !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    // These two need their own test, because the next one takes the rest of 128..255 as word
    // characters.
    if (c == 133 || c == 160)
        return true;
    if (c <= 255)
        return false;
    // Above 255 only the separator classes split; a dash such as U+2014 is punctuation and stays
    // inside the word.
    const QChar::Category cat = ch.category();
    return cat == QChar::Separator_Space || cat == QChar::Separator_Line
           || cat == QChar::Separator_Paragraph;
}

// Hits of what in text, each search resuming one character after the start of
// the last hit, so overlapping hits count.
int countHits(const QString &text, const QString &what)
{
    // indexOf finds an empty string at every position, so without this an empty keyword would
    // score the text length plus one.
    if (what.isEmpty())
        return 0;
    int count = 0;
    // "aa" in "aaaa" is found at 0, 1 and 2 and counts 3; resuming behind the hit would give 2.
    for (qsizetype p = text.indexOf(what); p >= 0; p = text.indexOf(what, p + 1))
        ++count;
    return count;
}

// Expects text that is already normalised. The split follows TextToWords, not the delimiter test
// above, so a change there leaves CountWords as it is.
QStringList keywordWords(const QString &normalizedKeyword)
{
    TStrings words;
    TextToWords(normalizedKeyword, &words);
    return words.List();
}

bool isHexDigit(QChar c)
{
    // The range test must come first: std::isxdigit is undefined for values that do not fit an
    // unsigned char.
    return c.unicode() < 128 && std::isxdigit(c.unicode());
}

// Days since 1899-12-30 with the time as fraction; before the epoch the
// fraction keeps the sign of the day number (as the stored time stamps do).
TDateTime encodeDateTime(const QDate &date, int msecsOfDay)
{
    static const QDate epoch(1899, 12, 30);
    const qint64 days = epoch.daysTo(date);
    const double fraction = double(msecsOfDay) / 86400000.0;
    // 06:00 on 1899-12-29 is day -1 with fraction 0.25 and gives -1.25, not -0.75.
    return days < 0 ? double(days) - fraction : double(days) + fraction;
}

} // namespace

// ---- Words and keywords ------------------------------------------------------

int CountWords(const QString &Text)
{
    int count = 0;
    qsizetype runStart = -1;
    // Runs one step past the last character; that step acts as a delimiter and closes a word at
    // the very end of the text. The size test stands before at() so that the index stays in range.
    for (qsizetype i = 0; i <= Text.size(); ++i) {
        const bool delimiter = i == Text.size() || isWordDelimiter(Text.at(i));
        if (!delimiter) {
            if (runStart < 0)
                runStart = i;
        } else if (runStart >= 0) {
            if (i - runStart >= 2)
                ++count;
            runStart = -1;
        }
    }
    return count;
}

int CountKeywordWords(const QString &Text, const QString &Keyword)
{
    const QString text = NormalizeKeywordText(Text);
    int count = 0;
    for (const QString &word : keywordWords(NormalizeKeywordText(Keyword)))
        count += countHits(text, word);
    return count;
}

int CountKeyword(const QString &Text, const QString &Keyword)
{
    return countHits(NormalizeKeywordText(Text), NormalizeKeywordText(Keyword));
}

int KeywordMatchPercent(const QString &Keyword, const QString &Text, int &Count)
{
    // Set before the early return, so the caller gets 0 rather than an old value when the keyword
    // has no words.
    Count = 0;
    const QString text = NormalizeKeywordText(Text);
    QStringList distinct;
    for (const QString &word : keywordWords(NormalizeKeywordText(Keyword)))
        if (!distinct.contains(word))
            distinct << word;
    // Without this exit the loop below would not run and an empty keyword would score the full
    // 100.
    if (distinct.isEmpty())
        return 0;
    // Starts at 100 and loses one equal share for each missing word: with three distinct words and
    // one missing, 100 - 33.33 leaves 66.67, which rounds to 67. The int cast alone would cut that
    // to 66.
    double percent = 100.0;
    for (const QString &word : distinct) {
        const int hits = countHits(text, word);
        if (hits > 0)
            Count += hits;
        else
            percent -= 100.0 / double(distinct.size());
    }
    return int(vx::roundHalfEven(percent));
}

QString ExtractFirstSentence(const QString &AText)
{
    // The first stop character decides, whatever follows it: "Version 2.5 is out." gives "Version
    // 2.".
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?'))
            return AText.left(i + 1).trimmed();
    }
    return QString();
}

// ---- Check value and encodings -------------------------------------------------

int SiteValueCheckSum(const QString &Text)
{
    // The shared text goes behind Text; a checksum depends on the order, so swapping them changes
    // the value.
    return int(StringCRC32(Text + g_SiteValueCheckText));
}

QString PercentEncode(const QString &Text)
{
    // "%" and "+" must be in this set, because PercentDecode gives both a meaning: "a+b" becomes
    // "a%2Bb" and comes back whole, while a bare "+" would come back as a blank.
    static const QString reserved = QStringLiteral("\"%&'+.:<>?[\\]");
    QString out;
    out.reserve(Text.size());
    for (const QChar c : Text) {
        // The codes that get here are all below 128, so two digits are enough; the padding turns a
        // tab into "%09" instead of "%9".
        if (c.unicode() < 32 || reserved.contains(c))
            out += QLatin1Char('%')
                   + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString PercentDecode(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        // Both digits must exist before they are looked at; a "%" among the last two characters
        // falls through and is copied.
        if (c == QLatin1Char('%') && i + 2 < Text.size() && isHexDigit(Text.at(i + 1))
            && isHexDigit(Text.at(i + 2))) {
            // Each "%XX" becomes one character of code 0..255. Bytes of a UTF-8 sequence are not
            // joined: "%C3%A9" gives the two characters U+00C3 and U+00A9.
            out += QChar(char16_t(Text.mid(i + 1, 2).toUShort(nullptr, 16)));
            // Steps over the digits, so decoded text is not scanned again: "%2541" gives "%41",
            // not "A".
            i += 2;
        } else if (c == QLatin1Char('+')) {
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

QString DecodeUTF8IfNeeded(const QString &Text)
{
    if (!HasUTF8Charset(Text))
        return Text;
    // Only text that went through the code page byte for byte can be turned
    // back; a character the code page lacks means it was decoded right.
    for (const QChar c : Text)
        if (vx::systemCodePageByte(c) < 0)
            return Text;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder returns a lazy result that is converted on assignment to a QString. Keep the
    // explicit type: hasError() on the next line means something only after that conversion.
    QString repaired = decoder(vx::toSystemCodePage(Text));
    return decoder.hasError() ? Text : repaired;
}

// ---- Dates -------------------------------------------------------------------

QString DateTimeToISO8601(TDateTime DateTime)
{
    const QDateTime when = vx::toQDateTime(DateTime);
    QString out = when.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
                  + when.time().toString(QStringLiteral("hh:mm:ss"));
    // The offset in effect at that moment: a winter date written in summer
    // keeps its winter offset, so the text names the right moment.
    const int offsetMinutes = when.isValid() ? when.offsetFromUtc() / 60 : 0;
    // The sign is split off first: -210 minutes gives 3 and 30 and so "-03:30", where dividing the
    // negative number would put a minus on both parts.
    const int absOffset = std::abs(offsetMinutes);
    out += offsetMinutes >= 0 ? QLatin1Char('+') : QLatin1Char('-');
    out += QStringLiteral("%1:%2")
               .arg(absOffset / 60, 2, 10, QLatin1Char('0'))
               .arg(absOffset % 60, 2, 10, QLatin1Char('0'));
    return out;
}

namespace {

// The zone of an ISO 8601 time ("Z", "+hh:mm", "+hhmm", "+hh") in seconds
// east of UTC, from the text after the seconds (fractions skipped). Empty
// when the text has no zone or none that reads.
std::optional<int> isoZoneOffset(QStringView rest)
{
    // For ".250+05:30" the fraction is skipped, "+05:30" becomes the digits "0530", and the result
    // is (5 * 60 + 30) * 60 = 19800.
    qsizetype i = 0;
    if (i < rest.size() && rest[i] == u'.')
        for (++i; i < rest.size() && rest[i].isDigit(); ++i) {
        }
    rest = rest.mid(i).trimmed();
    if (rest.compare(u"Z", Qt::CaseInsensitive) == 0)
        return 0;
    // A sign and two digits are the shortest zone. The size test also protects rest[0] when
    // nothing follows the seconds.
    if (rest.size() < 3 || (rest[0] != u'+' && rest[0] != u'-'))
        return std::nullopt;
    QString digits = rest.mid(1).toString();
    if (digits.size() == 5 && digits[2] == u':')
        digits.remove(2, 1);
    if ((digits.size() != 2 && digits.size() != 4)
        || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    const int hours = digits.left(2).toInt(), minutes = digits.size() == 4 ? digits.mid(2).toInt() : 0;
    // A zone out of range counts as none, and ISO8601ToDateTime then reads the time as local
    // instead of refusing the text.
    if (hours > 18 || minutes > 59)
        return std::nullopt;
    const int seconds = (hours * 60 + minutes) * 60;
    return rest[0] == u'-' ? -seconds : seconds;
}

} // namespace

TDateTime ISO8601ToDateTime(const QString &Text)
{
    // Positions count from 1. A field that is missing or does not read gives 0, so "2024-03-05"
    // alone means midnight, while a missing month or day fails the date test below. The separators
    // between the fields are not checked.
    const auto field = [&](int pos, int len) { return Text.mid(pos - 1, len).toInt(); };
    const int year = field(1, 4), month = field(6, 2), day = field(9, 2);
    const int hour = field(12, 2), minute = field(15, 2), second = field(18, 2);
    // The 0 returned here is also the value of 1899-12-30 00:00, so a caller cannot tell that
    // moment from a text that failed.
    if (year < 1 || !QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return 0;
    QDate date(year, month, day);
    int msecs = ((hour * 60 + minute) * 60 + second) * 1000;
    // A text with a zone names a moment; it is read as the local time of that moment.
    if (const std::optional<int> offset = Text.size() > 19 ? isoZoneOffset(QStringView(Text).mid(19))
                                                           : std::nullopt) {
        const QDateTime local =
            QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecs), Qt::OffsetFromUTC, *offset)
                .toLocalTime();
        // The date has to be replaced along with the time, since the shift can cross midnight:
        // "2024-01-01T00:30:00+02:00" is 22:30 UTC on 2023-12-31.
        if (local.isValid()) {
            date = local.date();
            msecs = local.time().msecsSinceStartOfDay();
        }
    }
    return encodeDateTime(date, msecs);
}

QString DateToISO8601(TDateTime Date)
{
    return vx::toQDateTime(Date).date().toString(QStringLiteral("yyyy-MM-dd"));
}

// ---- Display forms -------------------------------------------------------------

QString ShortenURL(const QString &URL)
{
    if (URL.size() <= 80)
        return URL;
    // 77 characters and three dots make exactly 80.
    if (URL.contains(QLatin1Char('?')) || URL.contains(QLatin1Char('&')))
        return URL.left(77) + QStringLiteral("...");
    vx::UrlParts parts;
    // A URL that cannot be taken apart is returned whole, however long it is.
    if (!vx::crackUrl(URL, parts, true))
        return URL;
    // Relies on extraInfo being the end of urlPath: as many characters as it has are cut off
    // there.
    QString path = parts.urlPath.left(parts.urlPath.size() - parts.extraInfo.size());
    // The tail starts at the last separator in the range searched:
    // "/products/garden/tools/index.html" becomes "/.../index.html". Starting before the last
    // character keeps a closing slash from becoming the whole tail. With no separator in range,
    // the last 18 characters are kept.
    if (path.size() > 21) {
        const qsizetype len = path.size();
        qsizetype tailStart = -1;
        // From the second-to-last character back over at most 16 characters.
        for (qsizetype i = len - 2; i >= len - 17; --i) {
            if (path.at(i) == QLatin1Char('/') || path.at(i) == QLatin1Char('\\')) {
                tailStart = i;
                break;
            }
        }
        const QString tail = tailStart >= 0 ? path.mid(tailStart) : path.right(18);
        path = (parts.isFile() ? QStringLiteral("\\") : QStringLiteral("/"))
               + QStringLiteral("...") + tail;
    }
    return parts.scheme + QStringLiteral("://") + parts.host + path;
}

QString CrawlStatusText(int AStatus, int AStatusCode, const QString &AStatusDesc)
{
    // One pass of arg(): a description holding "%1" stays as it is.
    const QString code = QString::number(AStatusCode);
    const QString &desc = AStatusDesc;
    // An answer code of 0 is left out of the text in the cases below, so no "0" shows up before
    // the description.
    switch (TThreadStatus(AStatus)) {
    case tsCompleted:
        return AStatusCode == 0 ? desc : QStringLiteral("%1 %2").arg(code, desc);
    case tsFailed:
        return AStatusCode == 0 ? QStringLiteral("%1: %2").arg(strsFailed, desc)
                                : QStringLiteral("%1: %2 %3").arg(strsFailed, code, desc);
    case tsSkipNOINDEX:
        return AStatusCode == 0 ? desc + QStringLiteral(" (NOINDEX)")
                                : QStringLiteral("%1 %2 (NOINDEX)").arg(code, desc);
    case tsPending:
    case tsActive:
    case tsAborted:
    case tsSkipExternal:
        // The state is used as an index, so ThreadStatusTexts must keep the order of
        // TThreadStatus.
        return *ThreadStatusTexts[std::size_t(AStatus)];
    }
    // Reached by a number that is no listed state.
    return QString();
}

QString GetURLItemStatusText(const TXMLUrlItem *Item)
{
    return CrawlStatusText(Item->Status, Item->StatusCode, Item->StatusDesc);
}

QString FormatFileSize(const QString &Format, qint64 Size)
{
    // -1 is what GetFileSizeByName returns when there is no file.
    if (Size == -1)
        return QStringLiteral("0");
    const QString picture = Format.isEmpty() ? QStringLiteral("0.##") : Format;
    constexpr double kKB = 1024.0, kMB = 1048576.0, kGB = 1073741824.0,
                     kTB = 1099511627776.0;
    const double size = double(Size);
    // The unit is chosen from the exact size before rounding: 1536 gives "1.5 KB" in the default
    // picture, and 1048575 is still below the next limit and shows as "1024 KB".
    if (Size < 1024)
        return vx::formatFloat(picture, size) + QStringLiteral(" B");
    if (Size < 1048576)
        return vx::formatFloat(picture, size / kKB) + QStringLiteral(" KB");
    if (Size < 1073741824)
        return vx::formatFloat(picture, size / kMB) + QStringLiteral(" MB");
    // The 1 is widened first, since 1 << 40 does not fit an int.
    if (Size < (qint64(1) << 40))
        return vx::formatFloat(picture, size / kGB) + QStringLiteral(" GB");
    return vx::formatFloat(picture, size / kTB) + QStringLiteral(" TB");
}

QString GetItemStatusPNG(const TsviValueItem *Item)
{
    // These two states win over the value: such an item shows OK.PNG even with a value of 0.
    if (Item->OptimizationStatus == osOptimized || Item->OptimizationStatus == osExcluded)
        return QStringLiteral("OK.PNG");
    // For other items, values up to 49 are errors, 50 to 74 warnings, and 75 and above are fine.
    const int value = Item->Value();
    if (value < 50)
        return QStringLiteral("ERROR.PNG");
    if (value < 75)
        return QStringLiteral("WARNING.PNG");
    return QStringLiteral("OK.PNG");
}

QString URLToJPGFileName(const QString &URL)
{
    QString name = ExtractHostName(URL);
    // The name goes into a folder: no part of it may lead elsewhere.
    for (QChar &c : name)
        if (c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            c = QLatin1Char('_');
    return name + QStringLiteral(".jpg");
}

namespace {

// take must return text, not a node: the parser and its tree are gone when this function returns.
template <typename Take>
QString htmlText(const QString &HTML, Take take)
{
    THTMLParser parser;
    // The wrapper gives the fragment a single outer element, so loose text and several top-level
    // tags hang under one node.
    parser.Parse(QStringLiteral("<html>") + HTML + QStringLiteral("</html>"));
    // Trimming comes before the entities are decoded, so a space written as an entity at either
    // end is kept.
    return DecodeHTMLEntities(take(parser.Tree()).trimmed(), false);
}

} // namespace

QString HTMLToInnerText(const QString &HTML)
{
    return htmlText(HTML, [](const TTagNode *root) { return root->InnerText(); });
}

QString HTMLToPCData(const QString &HTML)
{
    return htmlText(HTML, [](const TTagNode *root) { return root->GetPCData(); });
}

// ---- Sort comparers ------------------------------------------------------------

int CompareFloat(double A, double B)
{
    if (std::isnan(A) || std::isnan(B) || std::fabs(A - B) < 0.000001)
        return 0;
    // The larger value returns -1 and so sorts to the front.
    return A > B ? -1 : 1;
}

int CompareInt64(qint64 A, qint64 B)
{
    if (A == B)
        return 0;
    // Compared rather than subtracted: the difference of two 64-bit values can overflow and need
    // not fit the int result.
    return A > B ? -1 : 1;
}

// ---- Others ------------------------------------------------------------------

QString SpinText(const QString &Text)
{
    if (!Text.contains(QLatin1Char('{')) || !Text.contains(QLatin1Char('}'))
        || !Text.contains(QLatin1Char('|')))
        return Text;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString s = Text;
    qsizetype p = s.indexOf(QLatin1Char('{'));
    while (p >= 0) {
        // A "{" without a later "}" ends the work, and the rest of the text stays as it is.
        const qsizetype close = s.indexOf(QLatin1Char('}'), p + 1);
        if (close < 0)
            break;
        QString inner = s.mid(p + 1, close - p - 1);
        // Bars become line breaks and the split is made at line breaks, so a line break already
        // inside a group separates alternatives too.
        inner.replace(QLatin1Char('|'), QLatin1Char('\n'));
        // Trimming also drops empty alternatives at both ends: "{|a|}" offers just "a", while
        // "{a||b}" keeps the empty one in the middle.
        inner = inner.trimmed();
        const QStringList alternatives =
            inner.isEmpty() ? QStringList() : inner.split(lineBreak);
        s.remove(p, close - p + 1);
        QString chosen;
        if (!alternatives.isEmpty()) {
            // bounded(n) gives 0 to n - 1 and needs a positive n, hence the test for an empty list
            // before it.
            chosen = alternatives.at(QRandomGenerator::global()->bounded(int(alternatives.size())))
                         .trimmed();
            s.insert(p, chosen);
        }
        // The chosen text is not scanned again; a group right behind an
        // empty one is still spun.
        p = s.indexOf(QLatin1Char('{'), p + chosen.size());
    }
    return s;
}

QString ExcludeTrailingSlash(const QString &URL)
{
    // Takes off one slash only: "a//" becomes "a/".
    return URL.endsWith(QLatin1Char('/')) ? URL.left(URL.size() - 1) : URL;
}

QString IncludeTrailingSlash(const QString &URL)
{
    return URL.endsWith(QLatin1Char('/')) ? URL : URL + QLatin1Char('/');
}

bool IsTextFile(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, f.errorString()));
    // An empty file has nothing that speaks against text and counts as a text file.
    const QByteArray head = f.read(512);
    if (head.isEmpty())
        return true;
    int other = 0;
    for (const char ch : head) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == 0)
            return false;
        if (!(b == 9 || b == 10 || b == 13 || b == 27 || (b >= 32 && b <= 127)))
            ++other;
    }
    // Multiplying avoids the rounding of a division: of 512 bytes 170 may be unusual, as 510 <=
    // 512, but 171 are too many.
    return qsizetype(other) * 3 <= head.size();
}

qint64 GetFileSizeByName(const QString &FileName)
{
    const QFileInfo info(FileName);
    // A folder gives -1 as well, like a missing file.
    return info.exists() && !info.isDir() ? info.size() : -1;
}

// ---- Number pictures -------------------------------------------------------------

namespace vx {

QString formatFloat(const QString &picture, double value)
{
    const auto isPictureChar = [](QChar c) {
        return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char('.')
               || c == QLatin1Char(',');
    };
    // The first unbroken run of picture characters is the number; what stands around it is copied.
    // "0.0 km" has the picture "0.0" and the suffix " km".
    qsizetype first = 0;
    while (first < picture.size() && !isPictureChar(picture.at(first)))
        ++first;
    qsizetype last = first;
    while (last < picture.size() && isPictureChar(picture.at(last)))
        ++last;
    const QString prefix = picture.left(first);
    const QString suffix = picture.mid(last);
    const QString spec = picture.mid(first, last - first);

    const qsizetype dot = spec.indexOf(QLatin1Char('.'));
    const QString intSpec = dot >= 0 ? spec.left(dot) : spec;
    const QString decSpec = dot >= 0 ? spec.mid(dot + 1) : QString();
    const int minInt = int(intSpec.count(QLatin1Char('0')));
    const bool grouping = intSpec.contains(QLatin1Char(','));
    int maxDec = 0, minDec = 0;
    for (qsizetype i = 0; i < decSpec.size(); ++i) {
        if (decSpec.at(i) == QLatin1Char('0') || decSpec.at(i) == QLatin1Char('#'))
            ++maxDec;
        // The last '0' sets the minimum, counting any '#' before it: "0.0#" writes one to two
        // decimals, "0.#0" always two.
        if (decSpec.at(i) == QLatin1Char('0'))
            minDec = maxDec;
    }

    // Infinity and NaN have no digits to group or trim, so they bypass the steps below.
    if (!std::isfinite(value))
        return prefix + QString::number(value) + suffix;
    // Works on the absolute value, so that padding and grouping see digits only; the sign is added
    // at the end.
    const QString digits = QString::number(std::fabs(value), 'f', maxDec);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString intPart = point >= 0 ? digits.left(point) : digits;
    QString decPart = point >= 0 ? digits.mid(point + 1) : QString();
    // 1.5 in "0.##" arrives as "1.50", and the zero beyond the minimum goes, leaving "1.5".
    while (decPart.size() > minDec && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    // With no '0' before the point, even a single zero is removed: 0.5 in "#.00" gives ".50".
    while (intPart.size() > minInt && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    while (intPart.size() < minInt)
        intPart.prepend(QLatin1Char('0'));

    const QLocale locale;
    if (grouping && intPart.size() > 3) {
        const QString separator = locale.groupSeparator();
        // Going from right to left keeps the remaining positions valid: "1234567" gets separators
        // at 4 and then at 1, giving "1,234,567" with a comma.
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, separator);
    }
    QString number = intPart;
    if (!decPart.isEmpty())
        number += locale.decimalPoint() + decPart;
    // Looks at the digits as written, not at the value: -0.001 in "0.##" rounds to "0" and must
    // not become "-0".
    const bool nonZero =
        std::any_of(number.cbegin(), number.cend(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
    // 0 in the picture "#" loses its last digit above and would otherwise be shown as nothing.
    if (number.isEmpty())
        number = QStringLiteral("0");
    if (value < 0 && nonZero)
        number.prepend(QLatin1Char('-'));
    return prefix + number + suffix;
}

QString formatMessage(const QString &format, const QStringList &values)
{
    QString out;
    out.reserve(format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar kind = format.at(i + 1);
            if (kind == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            // The letter is not checked against the value, which is already text. Once the values
            // are used up the "%" is copied below and the letter follows as plain text; values
            // left over are ignored.
            if ((kind == QLatin1Char('s') || kind == QLatin1Char('d') || kind == QLatin1Char('f'))
                && next < values.size()) {
                out += values.at(next++);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace vx

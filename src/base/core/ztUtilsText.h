#pragma once
// Stateless text, URL and date helpers of the analysis checks, the report
// builders and the views: word and keyword counts, the site-value check
// value, percent coding, ISO 8601 dates, display forms of URLs, sizes and
// statuses, text of HTML fragments, sort comparers and small file tests.
#include "platform/DateTime.h"

#include <QString>
#include <QStringList>

class TsviValueItem;
class TXMLUrlItem;

// ---- Words and keywords --------------------------------------------------
// Delimiters: codes below 128 that are no ASCII letter or digit, and white
// space (also U+0085, U+00A0 and the Unicode space and separator classes).
// Every other character, accented letters too, belongs to a word.

// Words of two or more word characters.
int CountWords(const QString &Text);
// Keyword texts are normalised (NormalizeKeywordText) first. Hits overlap and
// count inside longer words ("seo" is found in "seoul").
// The hits of each word of Keyword, summed (a repeated word counts again).
int CountKeywordWords(const QString &Text, const QString &Keyword);
// The hits of the whole Keyword.
int CountKeyword(const QString &Text, const QString &Keyword);
// 0..100: the share of the distinct words of Keyword that occur in Text;
// Count receives the hits of the words that occur. Keyword comes first here.
int KeywordMatchPercent(const QString &Keyword, const QString &Text, int &Count);
// The text up to and including the first ".", "!" or "?", trimmed; empty
// when it has none of them.
QString ExtractFirstSentence(const QString &AText);

// ---- Check value and encodings -------------------------------------------

// The check value of requests to the site-value service: the string checksum
// of Text followed by the shared text g_SiteValueCheckText.
int SiteValueCheckSum(const QString &Text);
// Codes below 32 and  " % & ' + . : < > ? [ \ ]  as "%XX"; all else unchanged.
QString PercentEncode(const QString &Text);
// "%XX" gives the character of that code, "+" a blank. A "%" that is not
// followed by two hexadecimal digits stays as written ("50% off").
QString PercentDecode(const QString &Text);
// UTF-8 that was read as the system code page, repaired when the first 128
// characters declare a UTF-8 charset. Text that does not turn back into valid
// UTF-8 (it was decoded right already) is returned unchanged.
QString DecodeUTF8IfNeeded(const QString &Text);

// ---- Dates ----------------------------------------------------------------

// "YYYY-MM-DDThh:nn:ss+hh:mm" with the local zone offset in effect at DateTime.
QString DateTimeToISO8601(TDateTime DateTime);
// Fields read from fixed positions. A zone after the seconds ("Z", "+02:00",
// "+0200", "-05") is honoured: the result is the local time of that moment;
// without one the text is local time. 0 for a date or time that does not
// exist. Never throws.
TDateTime ISO8601ToDateTime(const QString &Text);
// "YYYY-MM-DD".
QString DateToISO8601(TDateTime Date);

// ---- Display forms --------------------------------------------------------

// At most about 80 characters: long URLs with a query are cut, others keep
// scheme, host and the tail of the path. Never throws.
QString ShortenURL(const QString &URL);
// The status column text of a crawled page: code and description, the
// localised "Failed" before a failure, "(NOINDEX)" after a skipped page, the
// localised status name otherwise.
QString GetURLItemStatusText(const TXMLUrlItem *Item);
// The same for any crawled page: its state (a TThreadStatus), answer code
// and answer text.
QString CrawlStatusText(int AStatus, int AStatusCode, const QString &AStatusDesc);
// The size with a unit (B, KB, MB, GB, TB) in the picture Format ("0.##"
// when empty) with the user's decimal separator; -1 (no file) gives "0".
QString FormatFileSize(const QString &Format, qint64 Size);
// "OK.PNG", "WARNING.PNG" or "ERROR.PNG".
QString GetItemStatusPNG(const TsviValueItem *Item);
// Host without "www." and with '.' (and any path separator) as '_', + ".jpg".
QString URLToJPGFileName(const QString &URL);
// The visible text and the character data of an HTML fragment, trimmed, with
// named entities decoded.
QString HTMLToInnerText(const QString &HTML);
QString HTMLToPCData(const QString &HTML);

// ---- Sort comparers: -1, 0 or 1, larger values first ------------------------

// 0 when the two differ by less than 0.000001 or either is not a number.
int CompareFloat(double A, double B);
int CompareInt64(qint64 A, qint64 B);

// ---- Others ---------------------------------------------------------------

// Each "{a|b|c}" replaced by one of its trimmed alternatives at random;
// groups do not nest, "{x}" gives "x", "{}" disappears.
QString SpinText(const QString &Text);
QString ExcludeTrailingSlash(const QString &URL);
// The empty text gives "/".
QString IncludeTrailingSlash(const QString &URL);
// Judged by the first 512 bytes: no zero byte and at most a third of the bytes
// outside tab, LF, CR, ESC and 32..127. Throws vx::Error when the file cannot
// be opened.
bool IsTextFile(const QString &FileName);
// -1 when the file does not exist.
qint64 GetFileSizeByName(const QString &FileName);

namespace vx {

// A number in a picture such as "0.##", "#0.00" or "#,##0.0": '0' digits are
// always written, '#' digits only when not zero; ',' groups thousands. The
// user's decimal and group separators are used.
QString formatFloat(const QString &picture, double value);

// A message text of the key tables with its "%s", "%d" and "%f" markers replaced by
// values, in order, in one pass (a value is never scanned for markers), and
// "%%" by "%". Markers without a value stay as written.
QString formatMessage(const QString &format, const QStringList &values);

} // namespace vx

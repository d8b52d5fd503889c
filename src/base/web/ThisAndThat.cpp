/*
 * Splits, escapes, joins and compares web addresses, converts percent escapes and HTML character
 * references to and from text, checks mail addresses, loads text files and looks up installed
 * desktop applications. Address work starts from one raw splitter: canonicalize puts its pieces
 * together again and combine ends in canonicalize, while crackUrl breaks the authority further
 * into user, host and port for the functions that compare or extract. The internal helpers report
 * failure as an empty optional or false, and the public wrappers turn that into a fallback such as
 * the unchanged input or an empty string. Bytes that are not UTF-8 are read in the system code
 * page. The application look-ups read the desktop files afresh on each call.
 */
#include "web/ThisAndThat.h"

#include "core/AppInfo.h"
#include "platform/Cp1252.h"
#include "platform/TempFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <idn2.h>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace vx {

namespace {

// Expects the scheme in lower case. These schemes get backslashes turned into slashes, a query
// split from the path and dot segments removed; another one, such as "mailto", keeps everything
// after its colon as one piece.
bool isHierarchical(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
           || scheme == QLatin1String("ftp") || scheme == QLatin1String("file");
}

bool needsHost(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
           || scheme == QLatin1String("ftp");
}

// Gives -1 for a character that is no hexadecimal digit, so callers test for >= 0 before they use
// the value. Only the ASCII digits and letters count.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Walks the bytes sequence by sequence: the lead byte tells how many bytes follow and supplies the
// top bits of the code point. Lead bytes outside the listed ranges, a cut sequence, an overlong
// form, a surrogate or a value past U+10FFFF make the whole array invalid. An empty array is
// valid.
bool isValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar c = p[i];
        int follow;
        uint cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            follow = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // i + follow is the index of the sequence's last byte. A two-byte lead as the very last
        // byte gives i + 1 == n, so it is refused before p is read past its end.
        if (i + follow >= n)
            return false;
        for (int k = 1; k <= follow; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits. For C3 A9 the lead leaves 3, and (3 << 6) | 0x29
            // gives 0xE9.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms are caught by the smallest value each length may carry: E0 80 80 decodes
        // to 0, below 0x800. Two-byte sequences need no such test because the lead C2 already
        // starts at 0x80.
        if ((follow == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (follow == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += follow + 1;
    }
    return true;
}

// Length of "scheme:" prefix (without the colon), or -1 when url has none.
// One letter before ':' is a drive, not a scheme.
int schemeLength(const QString &url)
{
    const int colon = int(url.indexOf(QLatin1Char(':')));
    // A position below 2 covers a missing colon (-1), an empty scheme (0) and a single letter (1).
    // It is tested first, so url[0] is never read from an empty text.
    if (colon < 2 || colon > kMaxSchemeLength || !url[0].isLetter() || url[0].unicode() > 127)
        return -1;
    for (int i = 1; i < colon; ++i) {
        const char16_t c = url[i].unicode();
        const bool ok = (c < 128 && QChar(c).isLetterOrNumber()) || c == '+' || c == '-' || c == '.';
        if (!ok)
            return -1;
    }
    return colon;
}

// '%' is not in this set, so escapes that are already in a text pass through escapeText unchanged
// unless urlEncodePercent is given.
bool isUnsafe(char16_t c)
{
    return c <= 0x20 || c == 0x7F || c == '<' || c == '>' || c == '"' || c == '{' || c == '}'
           || c == '|' || c == '\\' || c == '^' || c == '`';
}

// Replaces each character to be escaped by the "%XX" form of its UTF-8 bytes, with upper-case
// digits and a leading zero where needed; "é" becomes "%C3%A9". Everything else is copied.
QString escapeText(const QString &text, unsigned flags)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const char16_t c = ch.unicode();
        bool escape;
        // urlEncodeSpacesOnly overrides the other rules: with it, control and non-ASCII characters
        // stay as they are, and only the blank becomes "%20".
        if (flags & urlEncodeSpacesOnly)
            escape = c == ' ';
        else
            escape = isUnsafe(c) || c > 0x7F || (c == '%' && (flags & urlEncodePercent));
        if (!escape) {
            out += ch;
            continue;
        }
        // A character beyond U+FFFF is one UTF-8 sequence for its two halves.
        const qsizetype units =
            ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QByteArray bytes = QStringView(text).mid(i, units).toUtf8();
        // The loop's own ++i covers the first unit, so only the second half of a surrogate pair is
        // skipped here.
        i += units - 1;
        for (const char b : bytes)
            out += QLatin1Char('%') + QString::number(uchar(b), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return out;
}

// Drops "." segments and a ".." with the segment before it; ".." above the
// root disappears. path starts with '/'.
QString removeDotSegments(const QString &path)
{
    // Without a segment starting with "." there is nothing to drop.
    if (!path.contains(QLatin1String("/.")))
        return path;
    // The segments are views into path, so nothing is copied until the result is put together
    // below.
    const QStringView all(path);
    QVarLengthArray<QStringView, 32> out;
    // Starting behind the first '/' makes each segment the text after one slash, which is why the
    // result is rebuilt by writing a slash before every kept segment.
    qsizetype from = 1;
    for (bool last = false; !last;) {
        qsizetype to = all.indexOf(u'/', from);
        last = to < 0;
        if (last)
            to = all.size();
        const QStringView seg = all.mid(from, to - from);
        if (seg == u".") {
            // A final "." or ".." names a folder. The empty segment added for it keeps the closing
            // slash: "/a/." gives "/a/" and "/a/b/.." gives "/a/" too.
            if (last)
                out.append(QStringView());
        } else if (seg == u"..") {
            // With no segment left to remove, the ".." is simply dropped, so "/../a" gives "/a".
            if (!out.isEmpty())
                out.removeLast();
            if (last)
                out.append(QStringView());
        } else {
            out.append(seg);
        }
        from = to + 1;
    }
    QString result;
    result.reserve(path.size());
    for (const QStringView seg : out) {
        result += u'/';
        result += seg;
    }
    return result.isEmpty() ? QStringLiteral("/") : result;
}

// The pieces of an address as they stand in the text, undecoded. For a scheme that is not
// hierarchical, path holds all that follows the colon or the authority, and extra stays empty even
// if there is a '?'.
struct SplitUrl {
    QString scheme;     // as written
    QString authority;  // between "//" and the path; empty without "//"
    bool hasAuthority = false;
    QString path;       // up to '?' or '#'
    QString extra;      // from '?' or '#'
};

// Raw split without any checks beyond the scheme.
std::optional<SplitUrl> splitRaw(const QString &url)
{
    const int sl = schemeLength(url);
    if (sl < 0)
        return std::nullopt;
    SplitUrl s;
    s.scheme = url.left(sl);
    const QString lower = s.scheme.toLower();
    QString rest = url.mid(sl + 1);
    const bool hier = isHierarchical(lower);
    // This has to come before the test for "//", so that "http:\\host\a" is found to have the
    // authority "host" and the path "/a".
    if (hier)
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rest.startsWith(QLatin1String("//"))) {
        s.hasAuthority = true;
        int end = 2;
        while (end < rest.size() && rest[end] != QLatin1Char('/') && rest[end] != QLatin1Char('?')
               && rest[end] != QLatin1Char('#'))
            ++end;
        s.authority = rest.mid(2, end - 2);
        rest = rest.mid(end);
    }
    if (hier) {
        int q = -1;
        for (int i = 0; i < rest.size(); ++i)
            if (rest[i] == QLatin1Char('?') || rest[i] == QLatin1Char('#')) {
                q = i;
                break;
            }
        s.path = q < 0 ? rest : rest.left(q);
        s.extra = q < 0 ? QString() : rest.mid(q);
    } else {
        s.path = rest;
    }
    return s;
}

// Brings an address into a regular form: lower-case scheme, "/" for an empty path, dot segments
// removed unless urlNoMeta is set, and escapes added unless urlNoEncode is set. Gives nothing for
// a blank text or a result longer than maxLength characters.
std::optional<QString> canonicalize(QString url, unsigned flags, int maxLength)
{
    // Decoding comes before the split, so an escaped "%3F" or "%23" takes part in it as a real '?'
    // or '#'.
    if (flags & urlDecode)
        url = percentDecode(url);
    url = url.trimmed();
    if (url.isEmpty())
        return std::nullopt;
    const bool encode = !(flags & urlNoEncode);
    const auto split = splitRaw(url);
    QString result;
    // Only an address with a hierarchical scheme and "//" is taken apart. Relative paths, plain
    // text and schemes such as "mailto" go to the other branch, which changes nothing but the
    // escapes.
    if (split && isHierarchical(split->scheme.toLower()) && split->hasAuthority) {
        QString path = split->path;
        if (path.isEmpty())
            path = QStringLiteral("/");
        else if (!(flags & urlNoMeta))
            path = removeDotSegments(path);
        QString extra = split->extra;
        // The host is never escaped: an international name stays readable
        // and PrepareURL gives its ASCII form where one is needed.
        const QString &authority = split->authority;
        if (encode) {
            path = escapeText(path, flags);
            // In browser mode the query and fragment are passed on as written; only the path is
            // escaped.
            if (!(flags & urlBrowserMode))
                extra = escapeText(extra, flags);
        }
        result = split->scheme.toLower() + QStringLiteral("://") + authority + path + extra;
    } else {
        // Without a usable split, browser mode has to find the '?' or '#' itself, so that the tail
        // behind it stays unescaped here as well.
        QString body = url;
        QString tail;
        if (flags & urlBrowserMode) {
            int q = -1;
            for (int i = 0; i < body.size(); ++i)
                if (body[i] == QLatin1Char('?') || body[i] == QLatin1Char('#')) {
                    q = i;
                    break;
                }
            if (q >= 0) {
                tail = body.mid(q);
                body = body.left(q);
            }
        }
        result = (encode ? escapeText(body, flags) : body) + tail;
    }
    // The length is checked on the finished text, since escaping can make it up to several times
    // longer than the input.
    if (result.size() > maxLength)
        return std::nullopt;
    return result;
}

std::optional<QString> combine(QString base, QString relative, unsigned flags, int maxLength)
{
    if (flags & urlDecode) {
        base = percentDecode(base);
        relative = percentDecode(relative);
        // Both parts are decoded by now. If the flag stayed set, canonicalize would decode a
        // second time and turn "%2541" not into "%41" but into "A".
        flags &= ~urlDecode;
    }
    base = base.trimmed();
    relative = relative.trimmed();
    // A relative part with a scheme of its own is a complete address; base is then not looked at
    // and may be anything.
    if (schemeLength(relative) >= 0)
        return canonicalize(relative, flags, maxLength);
    const auto b = splitRaw(base);
    // The base has to supply a scheme and an authority. Without them a relative part cannot be
    // resolved and the result is empty.
    if (!b || !isHierarchical(b->scheme.toLower()) || !b->hasAuthority)
        return std::nullopt;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString scheme = b->scheme.toLower();
    const QString root = scheme + QStringLiteral("://") + b->authority;
    const QString basePath = b->path.isEmpty() ? QStringLiteral("/") : b->path;
    QString joined;
    if (relative.isEmpty()) {
        joined = root + basePath + b->extra;
    } else if (relative.startsWith(QLatin1String("//"))) {
        // A part starting with "//" brings its own host and takes only the scheme from the base.
        joined = scheme + QLatin1Char(':') + relative;
    } else if (relative.startsWith(QLatin1Char('/'))) {
        joined = root + relative;
    } else if (relative.startsWith(QLatin1Char('?'))) {
        joined = root + basePath + relative;
    } else if (relative.startsWith(QLatin1Char('#'))) {
        // A new fragment replaces the one of the base but keeps its query: "?x#old" with "#new"
        // gives "?x#new".
        const int hash = int(b->extra.indexOf(QLatin1Char('#')));
        joined = root + basePath + (hash < 0 ? b->extra : b->extra.left(hash)) + relative;
    } else {
        // Everything after the last '/' of the base path is its page name and gives way to the
        // relative part. basePath holds at least "/", so the search finds a slash for a
        // hierarchical base.
        joined = root + basePath.left(basePath.lastIndexOf(QLatin1Char('/')) + 1) + relative;
    }
    return canonicalize(joined, flags, maxLength);
}

QString withoutLeadingWww(const QString &host)
{
    return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

// RFC 3492 with its standard parameters.
std::optional<QString> punycode(const QString &label)
{
    constexpr uint base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
    constexpr uint initialBias = 72, initialN = 128;
    // The algorithm counts code points, so surrogate pairs are joined first; a character beyond
    // U+FFFF is one entry of input.
    const QList<uint> input = label.toUcs4();
    QString out;
    for (uint c : input)
        if (c < 0x80)
            out += QChar(char16_t(c));
    // The plain ASCII characters were written first, in their order. handled starts at their
    // number because they count as already placed.
    const uint basic = uint(out.size());
    uint handled = basic;
    if (basic > 0 && basic < uint(input.size()))
        out += QLatin1Char('-');
    // Digit values 0 to 25 are written as 'a' to 'z' and 26 to 35 as '0' to '9'.
    const auto digit = [](uint d) { return QChar(char16_t(d < 26 ? 'a' + d : '0' + d - 26)); };
    // Sets the bias for the next number from the size of the last delta, so that numbers of
    // similar size take few digits. The first delta is damped much harder since it also covers the
    // jump up from 128.
    const auto adapt = [&](uint delta, uint numPoints, bool first) {
        delta = first ? delta / damp : delta / 2;
        delta += delta / numPoints;
        uint k = 0;
        while (delta > ((base - tmin) * tmax) / 2) {
            delta /= base - tmin;
            k += base;
        }
        return k + (base - tmin + 1) * delta / (delta + skew);
    };
    uint n = initialN, bias = initialBias;
    quint64 delta = 0;
    while (handled < uint(input.size())) {
        // Finds the smallest code point not yet placed. Characters are inserted in rising order of
        // their code, not in the order of the label.
        uint m = 0xFFFFFFFF;
        for (uint c : input)
            if (c >= n && c < m)
                m = c;
        // Raising n by one costs one step for each possible insert position, of which there are
        // handled + 1. For "bücher", n goes from 128 to 252 with five letters placed: 124 * 6 =
        // 744.
        delta += quint64(m - n) * (handled + 1);
        // delta is kept in 64 bits so that passing the 32-bit limit is noticed here and below
        // instead of wrapping round; the label is then given up.
        if (delta > 0xFFFFFFFF)
            return std::nullopt;
        n = m;
        for (uint c : input) {
            // Each character below n stands before the insert position in this pass and counts one
            // step. In "bücher" the "b" raises 744 to 745.
            if (c < n && ++delta > 0xFFFFFFFF)
                return std::nullopt;
            if (c == n) {
                // Writes delta as a number of variable length, lowest digit first; a digit below
                // its threshold t ends it. For 745 with bias 72 the thresholds are 1, 1 and 26 and
                // the digits 10, 21 and 0, so "bücher" gives "bcher-kva".
                quint64 q = delta;
                for (uint k = base;; k += base) {
                    const uint t = k <= bias ? tmin : (k >= bias + tmax ? tmax : k - bias);
                    if (q < t)
                        break;
                    out += digit(uint(t + (q - t) % (base - t)));
                    q = (q - t) / (base - t);
                }
                out += digit(uint(q));
                bias = adapt(uint(delta), handled + 1, handled == basic);
                delta = 0;
                ++handled;
            }
        }
        // Goes past the code point just handled, so the next round starts at n + 1 with the steps
        // counted so far.
        ++delta;
        ++n;
    }
    return out;
}

} // namespace

// 0 means that the scheme has no port of its own here, as for "file". crackUrl puts this value in
// parts.port when the address names none.
int UrlParts::defaultPort() const
{
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("ftp"))
        return 21;
    return 0;
}

// The choice is made for the whole array: one byte that does not fit UTF-8 sends all of it through
// the system code page.
QString decodeUtf8OrSystem(const QByteArray &bytes)
{
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : fromSystemCodePage(bytes);
}

// Turns "%XX" escapes into characters and leaves a '%' without two hexadecimal digits after it as
// written, so "100%" and "%zz" come back unchanged.
QString percentDecode(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    QString out;
    out.reserve(text.size());
    // Escapes that follow each other are collected and decoded together, because one character may
    // take several of them: "%C3%A9" has to reach the decoder as two bytes to give "é".
    QByteArray run;
    const auto flush = [&] {
        if (!run.isEmpty()) {
            out += decodeUtf8OrSystem(run);
            run.clear();
        }
    };
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 2 < text.size() && hexValue(text[i + 1]) >= 0
            && hexValue(text[i + 2]) >= 0) {
            run.append(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            // A literal character ends the run. The collected bytes must go out before it, or the
            // order of the text would change.
            flush();
            out += text[i];
        }
    }
    flush();
    return out;
}

// Breaks an address into its parts and checks host, port and lengths. With decode set, the text
// parts are percent-decoded after the split, so an escaped '@', ':' or '/' does not act as a
// delimiter. On false, parts may be filled in part and should not be used.
bool crackUrl(const QString &input, UrlParts &parts, bool decode)
{
    parts = UrlParts();
    const QString url = input.trimmed();
    const auto s = splitRaw(url);
    if (!s)
        return false;
    parts.scheme = s->scheme.toLower();
    if (needsHost(parts.scheme) && !s->hasAuthority)
        return false;
    QString authority = s->authority;
    // The last '@' separates the user from the host, so a password that contains an '@' itself
    // stays whole.
    const int at = int(authority.lastIndexOf(QLatin1Char('@')));
    if (at >= 0) {
        const QString userInfo = authority.left(at);
        authority = authority.mid(at + 1);
        const int colon = int(userInfo.indexOf(QLatin1Char(':')));
        parts.userName = colon < 0 ? userInfo : userInfo.left(colon);
        parts.password = colon < 0 ? QString() : userInfo.mid(colon + 1);
    }
    QString host = authority;
    QString port;
    // An address in brackets has colons of its own, so the port is looked for only behind ']'. The
    // brackets stay in host: "[::1]:8080" gives the host "[::1]" and the port 8080.
    if (host.startsWith(QLatin1Char('['))) {
        const int close = int(host.indexOf(QLatin1Char(']')));
        if (close < 0)
            return false;
        port = host.mid(close + 1);
        host = host.left(close + 1);
        if (!port.isEmpty() && !port.startsWith(QLatin1Char(':')))
            return false;
        port = port.mid(1);
    } else {
        const int colon = int(host.lastIndexOf(QLatin1Char(':')));
        if (colon >= 0) {
            port = host.mid(colon + 1);
            host = host.left(colon);
        }
    }
    parts.port = parts.defaultPort();
    if (!port.isEmpty()) {
        bool ok = false;
        const uint value = port.toUInt(&ok);
        // toUInt accepts a leading '+', which has no place in a port, so it is refused separately.
        if (!ok || value > 65535 || port.startsWith(QLatin1Char('+')))
            return false;
        parts.port = int(value);
        parts.explicitPort = true;
    }
    for (const QChar c : host)
        if (c.unicode() <= 0x20 || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"'))
            return false;
    if (needsHost(parts.scheme) && host.isEmpty())
        return false;
    parts.host = host;
    // urlPath includes the query and fragment. Callers that want the path alone cut off as many
    // characters as extraInfo has.
    parts.urlPath = s->path + s->extra;
    parts.extraInfo = s->extra;
    if (decode) {
        parts.userName = percentDecode(parts.userName);
        parts.password = percentDecode(parts.password);
        parts.host = percentDecode(parts.host);
        parts.urlPath = percentDecode(parts.urlPath);
        // extraInfo begins with a literal '?' or '#', which ends a run of escapes. Decoded by
        // itself, it is therefore still exactly the tail of the decoded urlPath, and subtracting
        // the lengths keeps working.
        parts.extraInfo = percentDecode(parts.extraInfo);
    }
    // The limits apply to the decoded texts when decode is set.
    return parts.host.size() <= kMaxHostNameLength && parts.urlPath.size() <= kMaxUrlPathLength;
}

} // namespace vx

using namespace vx;

bool IsValidURL(const QString &url)
{
    UrlParts p;
    return crackUrl(url, p, true)
           && (p.scheme == QLatin1String("http") || p.scheme == QLatin1String("https") || p.isFile());
}

// Gives the input back unchanged when there is no canonical form, which means a blank or an
// overlong address.
QString CanonicalizeURL(const QString &url, UrlFlags flags)
{
    return canonicalize(url, flags, kMaxCanonicalLength).value_or(url);
}

// Escapes the path and leaves what follows '?' or '#' as it is; a text that cannot be handled
// comes back unchanged.
QString EscapeURL(const QString &text)
{
    return canonicalize(text, urlEscape | urlBrowserMode, kMaxCanonicalLength).value_or(text);
}

QString PrepareURL(const QString &url)
{
    QString u = url;
    const bool hasScheme = u.contains(QLatin1String("http://"), Qt::CaseInsensitive)
                           || u.contains(QLatin1String("https://"), Qt::CaseInsensitive)
                           || u.contains(QLatin1String("file://"), Qt::CaseInsensitive);
    if (!hasScheme)
        u.prepend(QLatin1String("http://"));
    // The path and query stay as written: decoding them would turn an escaped
    // '&', '#' or '?' into a delimiter and fetch another address.
    UrlParts p;
    if (!crackUrl(u, p, false))
        return u;
    // The parts were cracked undecoded, so the host alone is decoded here; an escaped
    // international name has to be readable before PunycodeEncode sees it.
    QString host = percentDecode(p.host);
    QString www;
    if (host.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
        www = host.left(4);
        host = host.mid(4);
    }
    const int dot = int(host.indexOf(QLatin1Char('.')));
    const QString label = dot < 0 ? host : host.left(dot);
    const QString rest = dot < 0 ? QString() : host.mid(dot);
    QString userInfo;
    if (!p.userName.isEmpty() || !p.password.isEmpty())
        userInfo = p.userName + (p.password.isEmpty() ? QString() : QLatin1Char(':') + p.password) + QLatin1Char('@');
    // Only a port that was written in the address is written again; a default one is left out.
    const QString port = p.explicitPort ? QLatin1Char(':') + QString::number(p.port) : QString();
    const QString rebuilt = p.scheme + QStringLiteral("://") + userInfo + www + PunycodeEncode(label) + rest
                            + port + p.urlPath;
    // urlNoEncode keeps the path as rebuilt apart from dot segments; an empty path still becomes
    // "/".
    return CanonicalizeURL(rebuilt, urlNoEncode);
}

// Only blanks are escaped in the joined address. An empty string tells the caller that the two
// could not be combined.
QString CombineURL(const QString &base, const QString &relative)
{
    return combine(base, relative, urlEncodeSpacesOnly, kMaxCombinedLength).value_or(QString());
}

// Differs from CombineURL in decoding both parts and escaping nothing. When the two cannot be
// combined, the relative part itself is returned.
QString ResolveURL(const QString &base, const QString &relative)
{
    return combine(base, relative, urlNoEncode | urlDecode, kMaxCombinedLength).value_or(relative);
}

// False if url1 does not crack, whereas url2 may be a bare host name (see TSameHostTest).
bool SameHost(const QString &url1, const QString &url2)
{
    UrlParts p1;
    return crackUrl(url1, p1, true) && TSameHostTest(url2).Matches(p1);
}

// Cracks url2 once and keeps its host, so that many addresses can be tested without cracking it
// again. A text that is no address is taken as the host name itself.
TSameHostTest::TSameHostTest(const QString &url2)
{
    UrlParts p2;
    m_host = withoutLeadingWww(crackUrl(url2, p2, true) ? p2.host : url2);
}

bool TSameHostTest::Matches(const UrlParts &url1) const
{
    const QString h1 = withoutLeadingWww(url1.host);
    return (h1.isEmpty() && m_host.isEmpty()) || h1.compare(m_host, Qt::CaseInsensitive) == 0;
}

QString MakeRelativeURL(const QString &baseURL, const QString &url)
{
    UrlParts b, u;
    if (!crackUrl(baseURL, b, false) || !crackUrl(url, u, false)
        || b.host.compare(u.host, Qt::CaseInsensitive) != 0)
        return url;
    const auto pathOnly = [](const UrlParts &p) {
        return p.urlPath.left(p.urlPath.size() - p.extraInfo.size());
    };
    QStringList baseFolders = pathOnly(b).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString basePath = pathOnly(b);
    if (!basePath.endsWith(QLatin1Char('/')) && !baseFolders.isEmpty())
        baseFolders.removeLast(); // the base is a page; its folder counts
    const QString destPath = pathOnly(u);
    QStringList destFolders = destPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString fileName;
    // The page name is taken off before the folders are compared, so that it is never counted as a
    // shared folder.
    if (!destPath.endsWith(QLatin1Char('/')) && !destFolders.isEmpty())
        fileName = destFolders.takeLast();
    int common = 0;
    while (common < baseFolders.size() && common < destFolders.size()
           && baseFolders[common] == destFolders[common])
        ++common;
    QString result;
    for (int i = common; i < baseFolders.size(); ++i)
        result += QStringLiteral("../");
    for (int i = common; i < destFolders.size(); ++i)
        result += destFolders[i] + QLatin1Char('/');
    return result + fileName + u.extraInfo;
}

// For a file address the result is the folder of the file, since there is no host to give. A text
// that does not crack comes back unchanged.
QString ExtractHostName(const QString &url)
{
    UrlParts p;
    if (!crackUrl(url, p, true))
        return url;
    if (p.isFile()) {
        const QString path = p.urlPath.left(p.urlPath.size() - p.extraInfo.size());
        return QFileInfo(path).path();
    }
    return withoutLeadingWww(p.host);
}

QString ExtractRootURL(const QString &url)
{
    UrlParts p;
    if (!crackUrl(url, p, true))
        return QString();
    // A port other than the scheme's own belongs to the site.
    const QString port = p.explicitPort && p.port != p.defaultPort()
                             ? QLatin1Char(':') + QString::number(p.port) : QString();
    return CanonicalizeURL(p.scheme + QStringLiteral("://") + p.host + port, urlDecode);
}

QString ExtractURLPath(const QString &url, const QString &defaultPage)
{
    UrlParts p;
    if (!crackUrl(url, p, true))
        return defaultPage;
    if (p.isFile())
        return QFileInfo(p.urlPath.left(p.urlPath.size() - p.extraInfo.size())).fileName();
    if (p.urlPath.isEmpty())
        return defaultPage;
    if (p.urlPath.endsWith(QLatin1Char('/')))
        return p.urlPath + defaultPage;
    return p.urlPath;
}

QString ExtractURLFileName(const QString &url, const QString &defaultPage)
{
    const QString path = ExtractURLPath(url, defaultPage);
    // Without a slash lastIndexOf gives -1, and mid(0) returns the whole text.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Each cut shortens what the previous one left, so the text ends before whichever of the three
// characters comes first, regardless of the order they are tried in.
QString StripURLParams(const QString &url)
{
    QString s = url;
    s.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    for (const QChar cut : {QLatin1Char('?'), QLatin1Char('#'), QLatin1Char('&')}) {
        const int at = int(s.indexOf(cut));
        if (at >= 0)
            s.truncate(at);
    }
    return s;
}

// With stripSubdomains, looks from the right for the shortest ending that has two labels and does
// not start with a second-level prefix. In "shop.example.co.uk" the candidate "co.uk" starts with
// "co." and is skipped, so "example.co.uk" is returned. A host that yields no candidate is
// returned whole.
QString ExtractDomainName(const QString &host, bool stripSubdomains)
{
    if (!stripSubdomains)
        return withoutLeadingWww(host);
    static const char *const prefixes[] = {"co.", "com.", "org.", "net.", "gov."};
    bool passedLast = false;
    for (int i = int(host.size()) - 1; i >= 0; --i) {
        if (host[i] != QLatin1Char('.'))
            continue;
        // The dot before the last label is passed over, because a top-level name alone is not a
        // domain.
        if (!passedLast) {
            passedLast = true;
            continue;
        }
        const QString candidate = host.mid(i + 1);
        bool isPrefix = false;
        for (const char *prefix : prefixes)
            isPrefix = isPrefix || candidate.startsWith(QLatin1String(prefix));
        if (!isPrefix)
            return candidate;
    }
    return host;
}

// Encodes a single label, not a whole host with dots. ASCII and empty labels are returned as they
// are, and so is a label that both methods refuse.
QString PunycodeEncode(const QString &label)
{
    bool ascii = true;
    for (const QChar c : label)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii || label.isEmpty())
        return label;
    // The lookup form browsers use (case mapping and normalisation first);
    // plain RFC 3492 for labels that mapping refuses.
    char *out = nullptr;
    if (idn2_to_ascii_8z(label.toUtf8().constData(), &out, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL) == IDN2_OK) {
        const QString result = QString::fromUtf8(out);
        // libidn2 allocates the output, so it must be released with its own function, after the
        // text has been copied into result.
        idn2_free(out);
        return result;
    }
    const auto encoded = punycode(label);
    if (!encoded)
        return label;
    return QStringLiteral("xn--") + *encoded;
}

// Encodes for form data: a blank becomes '+', a real '+' becomes "%2b", and letters, digits and
// the listed signs stay. The input is taken byte by byte, so the caller chooses the character set
// beforehand.
QByteArray URLEncodeAnsi(const QByteArray &bytes)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const uchar c = uchar(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::strchr("!$'()*-.@_", c) != nullptr) {
            // strchr also finds the terminating zero of its list, so a zero byte lands in this
            // branch and has to be written as "%00" here.
            if (c != 0)
                out += char(c);
            else
                out += "%00";
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The character set decides the escapes: "é" becomes "%c3%a9" in UTF-8, whereas the system code
// page gives its own bytes.
QByteArray URLEncode(const QString &text, bool utf8)
{
    return URLEncodeAnsi(utf8 ? text.toUtf8() : toSystemCodePage(text));
}

QByteArray URLDecodeAnsi(const QByteArray &bytes)
{
    // Never longer than its input: written straight into a buffer of that
    // size (page texts run to megabytes).
    QByteArray out(bytes.size(), Qt::Uninitialized);
    char *o = out.data();
    const char *b = bytes.constData();
    const qsizetype n = bytes.size();
    const auto hex = [](char c) { return hexValue(QLatin1Char(c)); };
    for (qsizetype i = 0; i < n; ++i) {
        const char c = b[i];
        // The escape with two digits is tried first, then "%%" for a single '%'. A '%' that fits
        // neither is copied, so broken input never loses text.
        if (c == '%' && i + 2 < n && hex(b[i + 1]) >= 0 && hex(b[i + 2]) >= 0) {
            *o++ = char(hex(b[i + 1]) * 16 + hex(b[i + 2]));
            i += 2;
        } else if (c == '%' && i + 1 < n && b[i + 1] == '%') {
            *o++ = '%';
            ++i;
        } else if (c == '+') {
            *o++ = ' ';
        } else {
            *o++ = c;
        }
    }
    // The buffer was allocated at input size; this cuts it to the bytes really written.
    out.truncate(o - out.constData());
    return out;
}

QString URLDecodeString(const QByteArray &bytes, bool utf8)
{
    const QByteArray decoded = URLDecodeAnsi(bytes);
    return utf8 ? QString::fromUtf8(decoded) : fromSystemCodePage(decoded);
}

// Undoes percent escapes first and character references second, on a text whose characters stand
// for bytes of the system code page. With keepPlus a '+' survives instead of becoming a blank.
QString URLDecodeText(const QString &text, bool utf8, bool keepPlus)
{
    QByteArray bytes = toSystemCodePage(text);
    // No other character becomes a "+" byte.
    if (const qsizetype plus = keepPlus ? bytes.count('+') : 0; plus > 0) {
        // Each '+' is written as "%2B", which the decoder turns back into '+'. That adds two bytes
        // per plus, hence the buffer size.
        QByteArray escaped(bytes.size() + 2 * plus, Qt::Uninitialized);
        char *o = escaped.data();
        for (const char c : std::as_const(bytes)) {
            if (c == '+') {
                *o++ = '%';
                *o++ = '2';
                *o++ = 'B';
            } else {
                *o++ = c;
            }
        }
        bytes = escaped;
    }
    return DecodeHTMLEntities(URLDecodeString(bytes, utf8), false);
}

namespace {
// The HTML 4 names of the characters 161 to 255.
const char *const kLatin1EntityNames[] = {
    "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf",
    "laquo", "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute",
    "micro", "para", "middot", "cedil", "sup1", "ordm", "raquo", "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig",
    "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc", "Iuml",
    "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash",
    "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute",
    "acirc", "atilde", "auml", "aring", "aelig", "ccedil", "egrave", "eacute", "ecirc",
    "euml", "igrave", "iacute", "icirc", "iuml", "eth", "ntilde", "ograve", "oacute",
    "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute", "ucirc", "uuml",
    "yacute", "thorn", "yuml"};

// One row of the table of named references. A name can stand for two characters, which are then
// written one after the other.
struct TEntityName
{
    const char *Name;
    char32_t First;
    char32_t Second; // 0: the name stands for one character
    bool Legacy;     // the name counts without its ";" too
};

// findEntityName searches this table by halves, so the rows must stay in ascending, case-sensitive
// order of their names.
constexpr TEntityName kEntityNames[] = {
#include "web/HTMLEntityNames.inc"
};
// Must not be less than the length of the longest name in the table, or that name would never be
// found.
constexpr qsizetype kLongestEntityName = 32;

// Gives the row whose name matches exactly, upper and lower case being different, or null. The
// pointer refers to the constant table and stays valid.
const TEntityName *findEntityName(QStringView name)
{
    if (name.size() > kLongestEntityName)
        return nullptr;
    const auto *end = std::end(kEntityNames);
    const auto *it = std::lower_bound(std::begin(kEntityNames), end, name, [](const TEntityName &e, QStringView n) {
        return QLatin1String(e.Name).compare(n) < 0;
    });
    // lower_bound gives the first name that is not smaller, which may be a different one, so
    // equality is tested as well.
    return it != end && QLatin1String(it->Name) == name ? it : nullptr;
}

// Characters beyond U+FFFF take two units in a QString and are written as a surrogate pair.
void appendCodePoint(QString &out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(char16_t(c));
    }
}

// What a numeric reference stands for, as browsers read it: the code 0, a
// surrogate or a code past the last one is the replacement character; the
// codes 128 to 159 are read in the Windows-1252 code page.
char32_t numericReferenceChar(char32_t code)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    if (code >= 0x80 && code <= 0x9F)
        return systemCodePageChar(uchar(code)).unicode();
    return code;
}

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// The character references of a text resolved in one pass from left to
// right, so that a resolved "&" never starts another ("&amp;lt;" gives the
// text "&lt;", not markup). Numeric references, decimal or hexadecimal, end
// at their last digit or ";". A name counts with its ";", and a legacy name
// also without it unless a "=" follows (as in attribute values, so that a
// query such as "?a=1&copy=2" stays as written). Named references that stand
// for a no-break space give a plain blank.
QString decodeReferences(const QString &text, bool named)
{
    qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return text;
    const QChar *s = text.constData();
    const qsizetype n = text.size();
    QString out;
    qsizetype copied = 0; // text before this is in out
    for (; amp >= 0; amp = text.indexOf(QLatin1Char('&'), amp + 1)) {
        qsizetype i = amp + 1;
        // Stays -1 until a complete reference is recognised; whatever is in first and second by
        // then counts only if end is set.
        qsizetype end = -1; // one past the reference
        char32_t first = 0, second = 0;
        if (i < n && s[i] == QLatin1Char('#')) {
            const bool hex = i + 1 < n && (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'));
            i += hex ? 2 : 1;
            const qsizetype digits = i;
            char32_t code = 0;
            for (; i < n; ++i) {
                const bool digit = s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9');
                const int d = hex ? hexValue(s[i]) : digit ? s[i].unicode() - '0' : -1;
                if (d < 0)
                    break;
                // Stopping the sum once it passes 0x10FFFF keeps a long row of digits from
                // overflowing 32 bits and coming out as some valid character.
                if (code <= 0x10FFFF) // past it, it stays past it
                    code = code * (hex ? 16 : 10) + char32_t(d);
            }
            // "&#" or "&#x" without a digit is no reference and stays in the text.
            if (i > digits) {
                end = i < n && s[i] == QLatin1Char(';') ? i + 1 : i;
                first = numericReferenceChar(code);
            }
        } else if (named) {
            while (i < n && isAsciiAlnum(s[i]))
                ++i;
            // The whole run of letters and digits has to be a name; a known name at the beginning
            // of a longer word does not count.
            if (const TEntityName *e = findEntityName(QStringView(s + amp + 1, i - amp - 1))) {
                if (i < n && s[i] == QLatin1Char(';'))
                    end = i + 1;
                else if (e->Legacy && !(i < n && s[i] == QLatin1Char('=')))
                    end = i;
                first = e->First == 0xA0 ? char32_t(' ') : e->First;
                second = e->Second;
            }
        }
        // Nothing is copied for an '&' that starts no reference. It goes out later with the text
        // between copied and the next reference.
        if (end < 0)
            continue;
        // The end of a reference is never 0, so copied == 0 means that none has been resolved yet.
        // The buffer is thus reserved once, and a text without references is returned as it came.
        if (copied == 0)
            out.reserve(n);
        out += QStringView(s + copied, amp - copied);
        appendCodePoint(out, first);
        if (second != 0)
            appendCodePoint(out, second);
        copied = end;
        amp = end - 1; // the search goes on after the reference
    }
    if (copied == 0)
        return text;
    out += QStringView(s + copied, n - copied);
    return out;
}
} // namespace

// The table starts at 161, so é (233) is found at index 72. Characters outside 161 to 255, the
// no-break space (160) among them, give an empty string.
QString Latin1EntityName(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 161 && u <= 255 ? QString::fromLatin1(kLatin1EntityNames[u - 161]) : QString();
}

QString DecodeHTMLEntities(const QString &text, bool utf8)
{
    // The UTF-8 reading comes first, so that a character a reference stands
    // for is not taken as part of a UTF-8 sequence afterwards.
    return decodeReferences(utf8 ? QString::fromUtf8(toSystemCodePage(text)) : text, true);
}

// Named references such as "&amp;" are left as they are.
QString DecodeNumericEntities(const QString &text)
{
    return decodeReferences(text, false);
}

QString EscapeXML(const QString &text)
{
    QString s = EscapeHTML(text);
    // The apostrophe is replaced after EscapeHTML has run; done before it, the '&' of "&apos;"
    // would be escaped again.
    s.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return s;
}

QString EscapeHTML(const QString &text)
{
    QString s = text;
    // '&' has to be the first replacement, or the '&' of "&lt;" and the others would be escaped
    // too. Text that is escaped already gets a second layer: "&lt;" becomes "&amp;lt;".
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return s;
}

bool IsValidEmail(const QString &text)
{
    if (text.size() < 7)
        return false;
    const auto isAtom = [](char16_t c) {
        return c == '!' || (c >= 35 && c <= 39) || c == '*' || c == '+' || c == '-'
               || (c >= '0' && c <= '9') || c == '=' || c == '?' || (c >= 'A' && c <= 'Z')
               || (c >= 94 && c <= 126) || (c >= 128 && c <= 255);
    };
    // Besides ASCII letters and digits, the German umlauts and ß are accepted in a domain.
    const auto isDomain = [](char16_t c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
               || c == 0xC4 || c == 0xD6 || c == 0xDC || c == 0xDF || c == 0xE4 || c == 0xF6 || c == 0xFC;
    };
    // The state says what was read last, and so what may follow. LocalDot and DomainStart both
    // demand a character next, which rules out double dots and a dot before '@'.
    enum State { Start, Atom, Quoted, QuotedPair, QuoteEnd, LocalDot, DomainStart, Label, Hyphen };
    State state = Start;
    int labels = 1;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c > 255)
            return false;
        switch (state) {
        case Start:
        case LocalDot:
            if (isAtom(c))
                state = Atom;
            else if (c == '"')
                state = Quoted;
            else
                return false;
            break;
        case Atom:
            if (c == '@')
                state = DomainStart;
            else if (c == '.')
                state = LocalDot;
            else if (!isAtom(c))
                return false;
            break;
        case Quoted:
            if (c == '\\')
                state = QuotedPair;
            else if (c == '"')
                state = QuoteEnd;
            else if (c == '\r')
                return false;
            break;
        // Whatever follows a backslash inside quotes is accepted, a quote included, and does not
        // end the quoted part.
        case QuotedPair:
            state = Quoted;
            break;
        case QuoteEnd:
            if (c == '@')
                state = DomainStart;
            else if (c == '.')
                state = LocalDot;
            else
                return false;
            break;
        case DomainStart:
            if (!isDomain(c))
                return false;
            state = Label;
            break;
        case Label:
            if (c == '.') {
                ++labels;
                state = DomainStart;
            } else if (c == '-') {
                state = Hyphen;
            } else if (!isDomain(c)) {
                return false;
            }
            break;
        // Several hyphens may follow each other, but a letter or digit has to come before the next
        // dot, so "a@b-.com" fails.
        case Hyphen:
            if (isDomain(c))
                state = Label;
            else if (c != '-')
                return false;
            break;
        }
    }
    // Ending in Label rules out a final dot or hyphen, and a domain needs at least one dot.
    return state == Label && labels >= 2;
}

namespace {
// Expects lower-case text. The two spellings are the closing part of a content attribute
// (charset=utf-8") and the short form with the value in quotes.
bool hasCharsetDeclaration(const QString &lower)
{
    return lower.contains(QLatin1String("charset=utf-8\"")) || lower.contains(QLatin1String("charset=\"utf-8\""));
}
const QByteArray kBom("\xEF\xBB\xBF");
} // namespace

bool IsUTF8Text(const QByteArray &bytes)
{
    // Latin-1 maps every byte to one character, so the search works on bytes of any encoding.
    return bytes.startsWith(kBom) || hasCharsetDeclaration(QString::fromLatin1(bytes.toLower()));
}

// The first mark is a UTF-8 byte order mark whose three bytes were read as Latin-1 characters, the
// second one that was decoded properly. The declaration is looked for in the first 128 characters
// only.
bool HasUTF8Charset(const QString &text)
{
    if (text.startsWith(QStringLiteral("\u00EF\u00BB\u00BF")) || text.startsWith(QChar(0xFEFF)))
        return true;
    return hasCharsetDeclaration(text.left(128).toLower());
}

bool IsUTF8Header(const QByteArray &bytes)
{
    return IsUTF8Text(bytes.left(128));
}

// Fills list with the lines of the file, without their line breaks. The list is cleared first, so
// a file that cannot be opened or read leaves it empty.
void LoadTextFile(QStringList &list, const QString &fileName)
{
    list.clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return;
    QString text;
    // Only the first 128 bytes decide between UTF-8 and the system code page.
    if (IsUTF8Header(data)) {
        if (data.startsWith(kBom))
            data.remove(0, 3);
        text = QString::fromUtf8(data);
    } else {
        text = fromSystemCodePage(data);
    }
    if (text.isEmpty())
        return;
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    // "\r\n" stands first in the pattern, so the pair counts as one break and not as two with an
    // empty line between.
    list = text.split(breaks);
    // A break at the end of the text closes the last line and starts no new one: "a\nb\n" gives
    // two lines. Just one empty entry is removed, so blank lines before it stay.
    if (list.last().isEmpty())
        list.removeLast();
}

QByteArray UnicodeToAnsi(const QString &text)
{
    return toSystemCodePage(text);
}

QString GetTempFolder()
{
    return privateTempFolder();
}

QString CreateTempFileName()
{
    return createTempFile(QStringLiteral("orv"), QStringLiteral(".tmp"));
}

QString GetApplicationVersion()
{
    const QStringList parts = programVersion().split(QLatin1Char('.'));
    if (parts.size() < 3)
        return QStringLiteral("Invalid version number \"%1\"").arg(programVersion());
    return QStringLiteral("%1.%2.%3").arg(parts[0].toInt()).arg(parts[1].toInt()).arg(parts[2].toInt());
}

QString ExpandEnvironmentText(const QString &text)
{
    // $NAME, ${NAME} and a leading "~/"; unknown names stay as written.
    static const QRegularExpression var(QStringLiteral("\\$\\{([A-Za-z_][A-Za-z0-9_]*)\\}|\\$([A-Za-z_][A-Za-z0-9_]*)"));
    QString out;
    int last = 0;
    // The matches come from the original text, so a '$' inside an inserted value is not expanded
    // again.
    auto it = var.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        // A variable that is set but empty is replaced by nothing; one that is not set keeps its
        // "$NAME".
        if (qEnvironmentVariableIsSet(name.toLocal8Bit().constData()))
            out += qEnvironmentVariable(name.toLocal8Bit().constData());
        else
            out += m.captured(0);
        last = int(m.capturedEnd());
    }
    out += text.mid(last);
    // The tilde is tested after the variables are filled in, so a value that begins with "~/"
    // leads to the home folder too.
    if (out == QLatin1String("~") || out.startsWith(QLatin1String("~/")))
        out = QDir::homePath() + out.mid(1);
    return out.trimmed();
}

// Gives the program of a command line without its arguments. Quotes keep a path with blanks whole:
// "/opt/a b/x" in quotes, followed by %f, gives /opt/a b/x. If the closing quote is missing, all
// the rest is taken.
QString CommandLineProgram(const QString &commandLine)
{
    const QString s = commandLine.trimmed();
    if (s.startsWith(QLatin1Char('"'))) {
        const int close = int(s.indexOf(QLatin1Char('"'), 1));
        return (close < 0 ? s.mid(1) : s.mid(1, close - 1)).trimmed();
    }
    const int blank = int(s.indexOf(QLatin1Char(' '), 1));
    return (blank < 0 ? s : s.left(blank)).trimmed();
}

namespace {

// What the application look-ups need from one desktop file. hidden is also set for entries whose
// type is not "Application", such as links.
struct DesktopEntry {
    QString id;
    QString name;
    QString program; // absolute path, empty when not found
    QStringList mimeTypes;
    bool hidden = false;
};

// Qt lists the user's own data folder first, so entries found there come before those of the
// system.
QStringList applicationDirs()
{
    QStringList dirs;
    for (const QString &d : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        dirs << d + QStringLiteral("/applications");
    return dirs;
}

// The keys of the [Desktop Entry] group (or of the given group) of an INI-like file.
QHash<QString, QString> readGroup(const QString &file, const QString &group)
{
    QHash<QString, QString> values;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    bool inGroup = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Every group heading switches the flag, so keys of other groups are skipped, and a
            // group that appears twice is read as one.
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (inGroup && eq > 0) {
            const QString key = line.left(eq).trimmed();
            // The first value of a key stays; later ones are ignored. The line is split at its
            // first '=', so values may contain more of them.
            if (!values.contains(key))
                values.insert(key, line.mid(eq + 1).trimmed());
        }
    }
    return values;
}

QStringList splitList(const QString &value)
{
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Reads one desktop file. A file that cannot be read gives an entry with an empty program, and the
// look-ups by type pass over those.
DesktopEntry readDesktopEntry(const QString &id, const QString &file)
{
    const auto values = readGroup(file, QStringLiteral("Desktop Entry"));
    DesktopEntry e;
    e.id = id;
    e.name = values.value(QStringLiteral("Name"));
    e.mimeTypes = splitList(values.value(QStringLiteral("MimeType")));
    e.hidden = values.value(QStringLiteral("Hidden")) == QLatin1String("true")
               || values.value(QStringLiteral("Type"), QStringLiteral("Application")) != QLatin1String("Application");
    QString program = ExpandEnvironmentText(CommandLineProgram(values.value(QStringLiteral("Exec"))));
    // A bare command name is searched for in the PATH folders; a name with a slash is checked as
    // it stands.
    if (!program.isEmpty() && !program.contains(QLatin1Char('/')))
        program = QStandardPaths::findExecutable(program);
    if (!program.isEmpty() && QFileInfo(program).isFile())
        e.program = QFileInfo(program).absoluteFilePath();
    return e;
}

// Desktop-file ids ("sub-dir-name.desktop") to files; the first folder wins.
QHash<QString, QString> desktopFiles()
{
    QHash<QString, QString> files;
    for (const QString &dir : applicationDirs()) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QString id = QDir(dir).relativeFilePath(file);
            // A file in a subfolder gets the folder's name in its id: "kde/x.desktop" becomes
            // "kde-x.desktop".
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (!files.contains(id))
                files.insert(id, file);
        }
    }
    return files;
}

// The order is the precedence: the user's configuration, then the system's configuration folders,
// then the application folders. GetOpenWithList offers the programs of earlier lists first.
QStringList mimeAppsLists()
{
    QStringList lists;
    lists << QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
    const QString configDirs = qEnvironmentVariable("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    for (const QString &d : configDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        lists << d + QStringLiteral("/mimeapps.list");
    for (const QString &d : applicationDirs())
        lists << d + QStringLiteral("/mimeapps.list");
    return lists;
}

} // namespace

// Takes the id of a desktop file with or without ".desktop" and gives the absolute path of its
// program, or an empty string when the id is unknown or the program is not found.
QString GetApplicationCommand(const QString &applicationName)
{
    const QString id = applicationName.endsWith(QLatin1String(".desktop"))
                           ? applicationName : applicationName + QStringLiteral(".desktop");
    const QString file = desktopFiles().value(id);
    return file.isEmpty() ? QString() : readDesktopEntry(id, file).program;
}

// Compares the type literally, without its parent types, and stops at the first visible entry
// whose program exists.
bool HasApplicationFor(const QString &mimeType)
{
    const auto files = desktopFiles();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const DesktopEntry e = readDesktopEntry(it.key(), it.value());
        if (!e.hidden && !e.program.isEmpty() && e.mimeTypes.contains(mimeType))
            return true;
    }
    return false;
}

// Fills list with "program=name" entries for a file extension, given with or without its dot.
// Chosen defaults come first, then associations the user or system added, then the applications
// that declare the type themselves.
void GetOpenWithList(const QString &ext, QStringList &list)
{
    QMimeDatabase db;
    const QString suffix = ext.startsWith(QLatin1Char('.')) ? ext : QLatin1Char('.') + ext;
    // MatchExtension goes by the name alone, so the made-up file does not have to exist.
    const QMimeType mime = db.mimeTypeForFile(QStringLiteral("file") + suffix, QMimeDatabase::MatchExtension);
    // The types run from the exact one to its ancestors, so a text editor can be offered for a
    // source file, but after the programs made for it.
    QStringList types{mime.name()};
    for (const QString &parent : mime.allAncestors())
        if (parent != QLatin1String("application/octet-stream"))
            types << parent;

    QStringList ordered; // desktop ids in the order they are offered
    QSet<QString> removed;
    const QStringList lists = mimeAppsLists();
    for (const QString &group : {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")}) {
        for (const QString &file : lists) {
            const auto values = readGroup(file, group);
            for (const QString &type : types)
                ordered << splitList(values.value(type));
        }
    }
    // Removed ids are kept out of the declared applications below; defaults and added associations
    // are not filtered by them.
    for (const QString &file : lists) {
        const auto values = readGroup(file, QStringLiteral("Removed Associations"));
        for (const QString &type : types)
            for (const QString &id : splitList(values.value(type)))
                removed.insert(id);
    }

    const auto files = desktopFiles();
    QHash<QString, DesktopEntry> entries;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        entries.insert(it.key(), readDesktopEntry(it.key(), it.value()));
    QStringList declared;
    for (const QString &type : types) {
        QStringList forType;
        for (const DesktopEntry &e : std::as_const(entries))
            if (e.mimeTypes.contains(type) && !removed.contains(e.id))
                forType << e.id;
        // The entries come from a hash in no fixed order. Sorting the ids makes the list the same
        // on each call.
        forType.sort();
        declared << forType;
    }
    ordered << declared;

    QStringList result;
    QSet<QString> seen;
    for (const QString &id : std::as_const(ordered)) {
        const auto it = entries.constFind(id);
        // An id from a list may have no desktop file any more, so it is looked up first. Two ids
        // with the same program give one entry, and the earlier one supplies the name.
        if (it == entries.constEnd() || it->hidden || it->program.isEmpty() || seen.contains(it->program))
            continue;
        seen.insert(it->program);
        result << it->program + QLatin1Char('=') + (it->name.isEmpty() ? id : it->name);
    }
    list = result;
}

#pragma once
// Shared routines for web addresses and text: validating, canonicalising,
// escaping and combining URLs, taking them apart, comparing hosts, the
// international form of host names, percent and entity coding, the e-mail
// check, UTF-8 recognition and small system helpers.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vx {

// Canonicalisation and combination options (combine with |).
enum UrlFlag : unsigned {
    urlNoEncode = 0x01,         // add no %XX escapes
    urlDecode = 0x02,           // decode every %XX before the URL is parsed
    urlNoMeta = 0x04,           // keep "." and ".." path segments
    urlEncodeSpacesOnly = 0x08, // escape blanks only
    urlBrowserMode = 0x10,      // leave everything from the first '?' or '#' as it is
    urlEncodePercent = 0x20,    // escape '%' too
    urlEscape = 0x40,           // escape unsafe characters (the default without urlNoEncode)
};
inline constexpr unsigned kAllUrlFlags = 0x7F;

// A set of those options. Only named options make one, so a number the
// options do not know cannot be handed in by mistake.
class UrlFlags
{
public:
    constexpr UrlFlags() = default;
    constexpr UrlFlags(UrlFlag flag) : m_bits(flag) {}
    // Raw bits (from a byte stream); bits no option names are dropped.
    static constexpr UrlFlags fromBits(unsigned bits)
    {
        UrlFlags f;
        f.m_bits = bits & kAllUrlFlags;
        return f;
    }
    constexpr operator unsigned() const { return m_bits; }
    friend constexpr UrlFlags operator|(UrlFlags a, UrlFlags b) { return fromBits(a.m_bits | b.m_bits); }
    friend constexpr UrlFlags operator|(UrlFlags a, UrlFlag b) { return a | UrlFlags(b); }
    friend constexpr UrlFlags operator|(UrlFlag a, UrlFlags b) { return UrlFlags(a) | b; }

private:
    unsigned m_bits = 0;
};
constexpr UrlFlags operator|(UrlFlag a, UrlFlag b)
{
    return UrlFlags(a) | UrlFlags(b);
}

inline constexpr int kMaxSchemeLength = 32;
inline constexpr int kMaxHostNameLength = 256;
inline constexpr int kMaxUrlPathLength = 2084;
inline constexpr int kMaxCanonicalLength = 2048;
inline constexpr int kMaxCombinedLength = 2084;

// A split URL. urlPath is the path with its "?query" and "#fragment";
// extraInfo is that query and fragment alone.
struct UrlParts {
    QString scheme;   // lower case
    QString userName;
    QString password;
    QString host;
    int port = 0;     // the scheme's default when none is written
    bool explicitPort = false;
    QString urlPath;
    QString extraInfo;

    bool isFile() const { return scheme == QLatin1String("file"); }
    int defaultPort() const;
};

// Splits url; false when it has no valid "scheme:", when an http, https or ftp
// address has no "//host", when the port is not a number up to 65535, or when
// the host or path exceeds its buffer. With decode, %XX escapes in the user,
// password, host and path are decoded (UTF-8 when they form UTF-8, else the
// system code page).
bool crackUrl(const QString &url, UrlParts &parts, bool decode = true);

// %XX escapes decoded as crackUrl does.
QString percentDecode(const QString &text);

// Bytes as UTF-8 when they are valid UTF-8, else in the system code page.
QString decodeUtf8OrSystem(const QByteArray &bytes);

} // namespace vx

bool IsValidURL(const QString &url);
// Unchanged url when it cannot be canonicalised or the result is longer than 2048.
// The canonicalisation flags as the system's internet functions name them.
inline constexpr vx::UrlFlag ICU_NO_ENCODE = vx::urlNoEncode; // keep unsafe characters
inline constexpr vx::UrlFlag ICU_DECODE = vx::urlDecode;       // decode escapes
QString CanonicalizeURL(const QString &url, vx::UrlFlags flags = {});
QString EscapeURL(const QString &text);
QString PrepareURL(const QString &url);
QString CombineURL(const QString &base, const QString &relative);
QString ResolveURL(const QString &base, const QString &relative);
bool SameHost(const QString &url1, const QString &url2);
// SameHost(url1, url2) for many url1 against one url2, which is taken apart
// once; url1 comes taken apart (crackUrl with decode).
class TSameHostTest
{
public:
    explicit TSameHostTest(const QString &url2);
    bool Matches(const vx::UrlParts &url1) const;

private:
    QString m_host;
};
QString MakeRelativeURL(const QString &baseURL, const QString &url);
QString ExtractHostName(const QString &url);
QString ExtractRootURL(const QString &url);
QString ExtractURLPath(const QString &url, const QString &defaultPage = QString());
QString ExtractURLFileName(const QString &url, const QString &defaultPage = QString());
QString StripURLParams(const QString &url);
QString ExtractDomainName(const QString &host, bool stripSubdomains);
QString PunycodeEncode(const QString &label);

QByteArray URLEncodeAnsi(const QByteArray &bytes);
QByteArray URLEncode(const QString &text, bool utf8);
QByteArray URLDecodeAnsi(const QByteArray &bytes);
QString URLDecodeString(const QByteArray &bytes, bool utf8);
// keepPlus: a "+" stays a "+" (read as "%2B") instead of becoming a blank.
QString URLDecodeText(const QString &text, bool utf8, bool keepPlus = false);

QString DecodeHTMLEntities(const QString &text, bool utf8);
// The HTML 4 entity name (without "&" and ";") of a character from 161 to
// 255; empty for any other character.
QString Latin1EntityName(QChar c);
QString DecodeNumericEntities(const QString &text);
QString EscapeXML(const QString &text);
QString EscapeHTML(const QString &text);
bool IsValidEmail(const QString &text);

bool IsUTF8Text(const QByteArray &bytes);
bool HasUTF8Charset(const QString &text);
bool IsUTF8Header(const QByteArray &bytes);
void LoadTextFile(QStringList &list, const QString &fileName);
QByteArray UnicodeToAnsi(const QString &text);

QString GetTempFolder();
QString CreateTempFileName();
QString GetApplicationVersion();
QString ExpandEnvironmentText(const QString &text);
// The program a command line starts: the text between the first two double
// quotes when it begins with one, else up to the first blank; trimmed.
QString CommandLineProgram(const QString &commandLine);
// The program of the desktop entry "<name>.desktop" (or name itself when it
// ends in ".desktop"), as an absolute path; empty when there is none.
QString GetApplicationCommand(const QString &applicationName);
// Whether an installed application declares exactly mimeType (no parent
// types) and its program is there.
bool HasApplicationFor(const QString &mimeType);
// The programs registered for files with the extension ext (".html" or
// "html"), as "path=name" entries, each path once: the user's and the
// system's defaults and added associations first, then every installed
// application that declares the type or one of its parent types.
void GetOpenWithList(const QString &ext, QStringList &list);

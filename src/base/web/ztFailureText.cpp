/*
 * Turns raw error messages into readable sentences and keeps the raw text as details.
 * DescribeFailure goes through a message line by line: wordsOf recognises the raw forms,
 * kindOfCode sorts their number into a Kind, and sentence gives the wording. Lines of no known
 * form pass unchanged. Joined labels the details so that DescribeFailure can tell them apart again
 * when it meets its own output.
 */
#include "web/ztFailureText.h"

#include <QRegularExpression>
#include <QStringList>

namespace vx {

namespace {

enum class Kind { None, Unreachable, Refused, Timeout, Broken, Secure, Proxy, Redirect, BadAddress, NotFound,
                  Cancelled, Refusal, PageFailed };

// Gives nullptr for Kind::None, which callers use as the sign that a code is unknown.
const char *sentence(Kind k)
{
    switch (k) {
    case Kind::Unreachable: return "The server could not be reached: no network connection or unknown host.";
    case Kind::Refused: return "The server did not accept the connection: it may be down, or a firewall blocks it.";
    case Kind::Timeout: return "The server did not answer in time. Try again later.";
    case Kind::Broken: return "The connection to the server broke off. Try again later.";
    case Kind::Secure: return "The secure connection failed: the server's certificate is not valid or not trusted.";
    case Kind::Proxy: return "The proxy server could not be reached. Check the proxy settings in the options.";
    case Kind::Redirect: return "The server redirected too often or to an address that cannot be followed.";
    case Kind::BadAddress: return "The address is not valid or its kind is not supported.";
    case Kind::NotFound: return "The file or page was not found.";
    case Kind::Cancelled: return "The operation was cancelled.";
    case Kind::Refusal: return "Access to the page was refused.";
    case Kind::PageFailed: return "The page could not be loaded.";
    case Kind::None: break;
    }
    return nullptr;
}

// The codes of the internet layer (12xxx) and of the browser engine (negative).
Kind kindOfCode(int code)
{
    switch (code) {
    case 12007: case -105: case -106: case -109: case -137: return Kind::Unreachable;
    case 12029: case -102: case -104: return Kind::Refused;
    case 12002: case -7: case -118: return Kind::Timeout;
    case 12030: case 12031: case -100: case -101: case -103: case -324: return Kind::Broken;
    case 12037: case 12038: case 12045: case 12157: case -107: case -113: return Kind::Secure;
    case -130: case -111: case -115: return Kind::Proxy;
    case 12156: case -310: return Kind::Redirect;
    case 12005: case 12006: case -300: case -301: return Kind::BadAddress;
    case -6: return Kind::NotFound;
    case 12017: case -3: return Kind::Cancelled;
    case -10: case -20: return Kind::Refusal;
    default: break;
    }
    // Covers -200 to -299; -300 is already handled in the switch.
    if (code <= -200 && code > -300)
        return Kind::Secure; // the engine's certificate errors
    return Kind::None;
}

bool isIdentifier(const QString &text)
{
    // The pattern is anchored, so a sentence that merely contains such a name doesn't match.
    static const QRegularExpression id(QRegularExpression::anchoredPattern(QStringLiteral("net::ERR_[A-Z0-9_]+")));
    return id.match(text).hasMatch();
}

QString asSentence(QString text)
{
    text = text.trimmed();
    // "disk is full" becomes "Disk is full."; closing punctuation is kept, and an empty text stays
    // empty.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('!'))
        && !text.endsWith(QLatin1Char('?')))
        text += QLatin1Char('.');
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// Words for one line, or nothing when the line is no raw failure.
QString wordsOf(const QString &line)
{
    // Splits "net::ERR_TIMED_OUT (Code -7)" into the text and -7. The lazy group leaves the blanks
    // before the bracket out of the text.
    static const QRegularExpression coded(
        QRegularExpression::anchoredPattern(QStringLiteral("(.*?)\\s*\\(Code (-?\\d+)\\)\\s*\\.?")));
    static const QRegularExpression bare(QRegularExpression::anchoredPattern(QStringLiteral("Error (-?\\d+)")));
    const QString trimmed = line.trimmed();
    if (const auto m = coded.match(trimmed); m.hasMatch()) {
        const QString text = m.captured(1);
        // A known code wins over the text beside it, so -7 gives the time-out sentence.
        if (const char *s = sentence(kindOfCode(m.captured(2).toInt())))
            return QString::fromLatin1(s);
        // With an unknown code, a bare identifier or no text gives the general sentence, while
        // readable text is kept and only tidied.
        if (text.isEmpty() || isIdentifier(text))
            return QString::fromLatin1(sentence(Kind::PageFailed));
        return asSentence(text);
    }
    if (isIdentifier(trimmed))
        return QString::fromLatin1(sentence(Kind::PageFailed));
    if (const auto m = bare.match(trimmed); m.hasMatch()) {
        const int code = m.captured(1).toInt();
        if (const char *s = sentence(kindOfCode(code)))
            return QString::fromLatin1(s);
        // "Error 404" has no Kind but lies in the HTTP range, so it becomes "The page was not
        // found (HTTP 404)."; "Error 5" gets the general sentence.
        return code >= 100 && code <= 599 ? DescribeHttpStatus(code) : QString::fromLatin1(sentence(Kind::PageFailed));
    }
    // Empty tells DescribeFailure to keep the line as it is.
    return {};
}

const QString kDetailsLabel = QStringLiteral("Details: ");

} // namespace

QString TFailureText::Joined() const
{
    if (Details.isEmpty())
        return Text;
    // Each line gets its own label, because DescribeFailure decides line by line; one label in
    // front would turn the later lines into ordinary text.
    QStringList lines;
    for (const QString &d : Details.split(QLatin1Char('\n')))
        lines << kDetailsLabel + d;
    return Text.isEmpty() ? lines.join(QLatin1Char('\n')) : Text + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

TFailureText DescribeFailure(const QString &AMessage)
{
    QStringList text, details;
    for (const QString &line : AMessage.split(QLatin1Char('\n'))) {
        // Already labelled, so it goes to the details without being translated again.
        if (line.startsWith(kDetailsLabel)) {
            details << line.mid(kDetailsLabel.size());
            continue;
        }
        const QString words = wordsOf(line);
        if (words.isEmpty()) {
            text << line;
            continue;
        }
        // The same failure twice (the raw text and its words) is said once.
        if (!text.contains(words))
            text << words;
        // The raw line is kept even when its sentence was already there, so two codes with the
        // same wording both stay visible.
        details << line.trimmed();
    }
    // Drops blank lines left at the end, such as those that stood before a block of details.
    while (!text.isEmpty() && text.last().trimmed().isEmpty())
        text.removeLast();
    return {text.join(QLatin1Char('\n')), details.join(QLatin1Char('\n'))};
}

QString DescribeHttpStatus(int AStatusCode)
{
    const QString code = QStringLiteral(" (HTTP %1).").arg(AStatusCode);
    // Zero and negative values count as no reply, and the text then shows no number.
    if (AStatusCode < 100)
        return QStringLiteral("No reply came from the server: no network connection, unknown host or time-out.");
    if (AStatusCode < 300)
        return QStringLiteral("The server accepted the request") + code;
    if (AStatusCode < 400)
        return QStringLiteral("The server redirected the request") + code;
    switch (AStatusCode) {
    case 401: case 403: return QStringLiteral("The server refused access") + code;
    case 404: case 410: return QStringLiteral("The page was not found") + code;
    case 408: return QStringLiteral("The server did not get the request in time") + code;
    case 429: return QStringLiteral("The server received too many requests; try again later") + code;
    default: break;
    }
    // The ranges are tested upwards, so this takes the 4xx codes without wording of their own,
    // such as 405; 500 and above fall through to the last sentence.
    if (AStatusCode < 500)
        return QStringLiteral("The server rejected the request") + code;
    return QStringLiteral("The server failed to answer the request; try again later") + code;
}

} // namespace vx

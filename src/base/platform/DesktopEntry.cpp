/*
 * Writes and reads the values of desktop entries in two layers. desktopExecValue first quotes each
 * word for Exec and then escapes the whole as a string value; desktopExecWords undoes the layers
 * in the opposite order and splits the words. The readers answer malformed input with nullopt,
 * while the writers throw Error for what an entry cannot hold.
 */
#include "platform/DesktopEntry.h"

#include "platform/Errors.h"

#include <QDir>
#include <QStandardPaths>

namespace vx {

namespace {

// The characters an Exec word holds only inside double quotes.
bool isExecReserved(QChar c)
{
    return QStringView(u" \t\n\r\"'\\><~|&;$*?#()`").contains(c);
}

// Inside double quotes these take a backslash before them.
bool isExecEscaped(QChar c)
{
    return QStringView(u"\"`$\\").contains(c);
}

// Quotes are put around every word, needed or not, so an empty argument survives as "" and blanks
// do not split a word.
QString quotedExecWord(const QString &word)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : word) {
        if (isExecEscaped(c))
            out += QLatin1Char('\\');
        out += c;
        if (c == QLatin1Char('%'))
            out += c; // "%" opens a field code
    }
    return out + QLatin1Char('"');
}

// "%%" read as "%"; nullopt for a field code.
std::optional<QString> withoutFieldCodes(const QString &word)
{
    QString out;
    for (qsizetype i = 0; i < word.size(); ++i) {
        // The test itself steps to the character after "%": a second "%" is then appended once,
        // while another character or the end of the word gives nullopt.
        if (word.at(i) == QLatin1Char('%') && (++i >= word.size() || word.at(i) != QLatin1Char('%')))
            return std::nullopt;
        out += word.at(i);
    }
    return out;
}

} // namespace

QString autostartFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                           + QStringLiteral("/autostart"));
}

QString desktopEntryString(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default:
            // Tab and the line break characters have their own cases above, so they do not reach
            // this test.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                throw Error(QStringLiteral("\"%1\" holds a control character, which a desktop entry cannot hold.")
                                .arg(text.simplified()));
            out += c;
        }
    }
    return out;
}

std::optional<QString> desktopEntryText(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= value.size())
            return std::nullopt;
        switch (value.at(i).unicode()) {
        // "\s" is accepted in reading, although desktopEntryString writes a blank as it is.
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default: return std::nullopt;
        }
    }
    return out;
}

QString desktopExecValue(const QString &program, const QStringList &arguments)
{
    // Only the program is checked, as arguments may hold "=". desktopExecWords applies the same
    // rule to its first word.
    if (program.contains(QLatin1Char('=')))
        throw Error(QStringLiteral("The program \"%1\" cannot be started by a desktop entry: its path holds \"=\".")
                        .arg(program));
    QStringList words{quotedExecWord(program)};
    for (const QString &a : arguments)
        words << quotedExecWord(a);
    // The second layer doubles the backslashes of the first: the argument a"b is quoted as "a\"b"
    // and stands in the file as "a\\"b".
    return desktopEntryString(words.join(QLatin1Char(' ')));
}

std::optional<QStringList> desktopExecWords(const QString &value)
{
    const std::optional<QString> text = desktopEntryText(value);
    if (!text)
        return std::nullopt;
    QStringList words;
    qsizetype i = 0;
    while (true) {
        while (i < text->size() && text->at(i) == QLatin1Char(' '))
            ++i;
        if (i >= text->size())
            break;
        QString word;
        if (text->at(i) == QLatin1Char('"')) {
            // The loop ends only at an unescaped closing quote; reaching the end of the text first
            // makes the value invalid.
            for (++i;; ++i) {
                if (i >= text->size())
                    return std::nullopt; // no closing quote
                QChar c = text->at(i);
                if (c == QLatin1Char('"'))
                    break;
                if (c == QLatin1Char('\\')) {
                    if (++i >= text->size() || !isExecEscaped(text->at(i)))
                        return std::nullopt;
                    c = text->at(i);
                }
                word += c;
            }
            ++i;
            if (i < text->size() && text->at(i) != QLatin1Char(' '))
                return std::nullopt; // a quoted word is a whole word
        } else {
            for (; i < text->size() && text->at(i) != QLatin1Char(' '); ++i) {
                // A quote, backslash or tab inside an unquoted word refuses the whole value, not
                // just that word.
                if (isExecReserved(text->at(i)))
                    return std::nullopt;
                word += text->at(i);
            }
        }
        // Field codes are looked for after unquoting, so a "%f" inside quotes is refused as well.
        const std::optional<QString> plain = withoutFieldCodes(word);
        if (!plain)
            return std::nullopt;
        words << *plain;
    }
    // An empty or blank value passes as an empty list, not as nullopt, so callers must check
    // before taking the first word.
    if (!words.isEmpty() && words.first().contains(QLatin1Char('=')))
        return std::nullopt;
    return words;
}

} // namespace vx

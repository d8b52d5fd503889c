/*
 * Turns a string list into delimited text and back; the writer quotes whatever the reader would
 * split at or skip, so both must use the same delimiter and quote and count everything up to ' '
 * as blank.
 */
#include "platform/StringLists.h"

namespace vx {

QString delimitedText(const QStringList &list, QChar delimiter, QChar quote)
{
    // A lone empty item is written as two quotes, since an empty text reads back as an empty list.
    if (list.size() == 1 && list.first().isEmpty())
        return QString(2, quote);
    QStringList parts;
    parts.reserve(list.size());
    for (const QString &item : list) {
        bool needsQuotes = false;
        for (const QChar c : item)
            needsQuotes = needsQuotes || c.unicode() <= ' ' || c == quote || c == delimiter;
        if (needsQuotes) {
            QString q = item;
            q.replace(quote, QString(2, quote));
            parts << quote + q + quote;
        } else {
            parts << item;
        }
    }
    return parts.join(delimiter);
}

QStringList fromDelimitedText(const QString &text, QChar delimiter, QChar quote)
{
    QStringList list;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Blanks and control characters, NUL among them: whatever ends an
    // unquoted field is passed over here, so every round moves on.
    const auto skipBlanks = [&] {
        while (i < n && text[i].unicode() <= ' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == quote) {
            ++i;
            while (i < n) {
                // Inside quotes a doubled quote stands for one and a single one ends the field, so
                // "a""b" gives a"b; a field never closed runs to the end of the text.
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        item += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i].unicode() > ' ' && text[i] != delimiter)
                ++i;
            item = text.mid(start, i - start);
        }
        list << item;
        skipBlanks();
        if (i < n && text[i] == delimiter) {
            // A delimiter as the last character still ends a field: "a," gives "a" and an empty
            // item.
            if (i + 1 == n)
                list << QString();
            ++i;
            skipBlanks();
        }
    }
    return list;
}

} // namespace vx

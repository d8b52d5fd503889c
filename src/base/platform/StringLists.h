#pragma once
// The text forms of string lists found in stored settings and files: the
// delimited text (items joined by a delimiter; an item holding a blank, a
// control character, the quote or the delimiter is quoted, inner quotes
// doubled) and the comma text (',' and '"'). Reading splits at the delimiter
// and, outside quotes, at blanks too.
#include <QChar>
#include <QString>
#include <QStringList>

namespace vx {

QString delimitedText(const QStringList &list, QChar delimiter = QLatin1Char(','),
                      QChar quote = QLatin1Char('"'));
QStringList fromDelimitedText(const QString &text, QChar delimiter = QLatin1Char(','),
                              QChar quote = QLatin1Char('"'));

inline QString commaText(const QStringList &list) { return delimitedText(list); }
inline QStringList fromCommaText(const QString &text) { return fromDelimitedText(text); }

} // namespace vx

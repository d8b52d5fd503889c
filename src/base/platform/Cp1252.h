#pragma once
// The "system code page" of stored texts and byte-oriented helpers:
// Windows-1252. Every byte maps to one character and back; the five bytes
// the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// code points of the same value.
#include <QByteArray>
#include <QString>

namespace vx {

QString fromSystemCodePage(const QByteArray &bytes);
// Characters the code page lacks become '?'.
QByteArray toSystemCodePage(const QString &text);

QChar systemCodePageChar(unsigned char byte);
// -1 when the character has no byte in the code page.
int systemCodePageByte(QChar c);

} // namespace vx

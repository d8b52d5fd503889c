/*
 * Converts between Windows-1252 bytes and UTF-16 text, by single character or whole string. Both
 * directions share one table for 0x80..0x9F and pass the other byte values through unchanged.
 */
#include "platform/Cp1252.h"

namespace vx {

namespace {
// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QChar systemCodePageChar(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(kHigh[byte - 0x80]);
    return QChar(char16_t(byte));
}

int systemCodePageByte(QChar c)
{
    const char16_t u = c.unicode();
    // U+0080..U+009F are left to the table search: U+0081 is found there and gives 0x81, while
    // U+0080 is not and gives -1.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

QString fromSystemCodePage(const QByteArray &bytes)
{
    // Latin-1 all at once (pages run to megabytes), then 0x80..0x9F mended.
    QString out = QString::fromLatin1(bytes);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    // Each unit is replaced at most once, so a table value is not looked up again; byte 0x80 ends
    // as 0x20AC.
    for (qsizetype i = 0; i < out.size(); ++i)
        if (d[i] >= 0x80 && d[i] < 0xA0)
            d[i] = kHigh[d[i] - 0x80];
    return out;
}

QByteArray toSystemCodePage(const QString &text)
{
    // No UTF-16 unit yields more than one byte, so this size suffices; truncate cuts what
    // surrogate pairs leave over.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *o = out.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            o[n++] = char(c.unicode());
            continue;
        }
        // A surrogate pair is one character: one '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        const int b = systemCodePageByte(c);
        o[n++] = b < 0 ? '?' : char(b);
    }
    out.truncate(n);
    return out;
}

} // namespace vx

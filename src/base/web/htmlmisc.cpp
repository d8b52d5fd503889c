/*
 * Converts between plain text and HTML notation: it writes and reads character references, splits
 * tag text into a name and attribute lines, and builds it again. Both decoding functions rely on
 * decodeInto, which appends to the output only when it succeeds, so a caller can fall back to the
 * source text. Tag reading goes through the header's tokenizer, whose first token is taken as the
 * tag's name and the rest as attributes. The remaining helpers trim, compare and condense text,
 * working on views where they can to avoid copies.
 */
#include "web/htmlmisc.h"

namespace {

// Names must be in lower case, because decodeInto lowers the input before comparing.
struct Entity
{
    const char16_t *name;
    char16_t ch;
};

// The names this program has always decoded; nbsp gives a plain blank.
constexpr Entity kEntities[] = {
    {u"lt", u'<'},       {u"gt", u'>'},       {u"nbsp", u' '},     {u"amp", u'&'},
    {u"quot", u'"'},     {u"tilde", u'~'},    {u"iexcl", 161},     {u"cent", 162},
    {u"pound", 163},     {u"curren", 164},    {u"yen", 165},       {u"brvbar", 166},
    {u"sect", 167},      {u"uml", 168},       {u"copy", 169},      {u"ordf", 170},
    {u"laquo", 171},     {u"not", 172},       {u"shy", 173},       {u"reg", 174},
    {u"macr", 175},      {u"deg", 176},       {u"plusmn", 177},    {u"sup2", 178},
    {u"sup3", 179},      {u"acute", 180},     {u"micro", 181},     {u"para", 182},
    {u"middot", 183},    {u"cedil", 184},     {u"sup1", 185},      {u"ordm", 186},
    {u"raquo", 187},     {u"frac14", 188},    {u"frac12", 189},    {u"frac34", 190},
    {u"times", 215},
    // What EncodeEntities writes for an apostrophe must read back.
    {u"apos", u'\''},
};

inline bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Appends the decoded reference and returns true, or returns false.
bool decodeInto(QStringView name, QString &out)
{
    if (name.isEmpty())
        return false;
    // Only decimal digits are accepted after the number sign, so "#65" gives A while "#x41" is
    // refused.
    if (name[0] == u'#') {
        if (name.size() < 2)
            return false;
        char32_t code = 0;
        for (qsizetype i = 1; i < name.size(); ++i) {
            const char16_t c = name[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            code = code * 10 + (c - u'0');
            // Checked after every digit, so the value before the next multiplication is at most
            // 0x10FFFF and cannot overflow 32 bits.
            if (code > 0x10FFFF)
                return false;   // beyond Unicode; also stops overflow
        }
        // Only real code points: no 0, no lone surrogate halves.
        if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        // Code points above 0xFFFF take two UTF-16 units. For 128512 (0x1F600) the remainder is
        // 0xF600, which gives 0xD83D and 0xDE00.
        if (code > 0xFFFF) {
            const char32_t c = code - 0x10000;
            out.append(QChar(char16_t(0xD800 + (c >> 10))));
            out.append(QChar(char16_t(0xDC00 + (c & 0x3FF))));
        } else {
            out.append(QChar(char16_t(code)));
        }
        return true;
    }
    // The longest names in the table have six letters; this test also keeps the copy below within
    // its buffer.
    if (name.size() > 6)
        return false;
    char16_t lower[6];
    for (qsizetype i = 0; i < name.size(); ++i)
        lower[i] = asciiLower(name[i].unicode());
    const QStringView key(lower, name.size());
    for (const Entity &e : kEntities) {
        if (key == QStringView(e.name)) {
            out.append(QChar(e.ch));
            return true;
        }
    }
    return false;
}

} // namespace

// Each source character is looked at once, so the ampersands written here are not encoded again.
// Text that already holds "&amp;" becomes "&amp;amp;".
QString EncodeEntities(const QString &S)
{
    QString out;
    out.reserve(S.size() + S.size() / 8);
    for (QChar c : S) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'\'': out += QLatin1String("&apos;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString DecodeEntity(const QString &Name)
{
    QString out;
    decodeInto(Name, out);
    return out;
}

// Decodes in one pass and never rereads its output: "&amp;lt;" gives "&lt;", not "<".
QString DecodeEntities(const QString &S)
{
    // Text without an ampersand is returned as it is, with no new buffer.
    const qsizetype amp = S.indexOf(u'&');
    if (amp < 0)
        return S;
    QString out;
    out.reserve(S.size());
    out.append(QStringView(S).left(amp));
    const char16_t *s = reinterpret_cast<const char16_t *>(S.constData());
    const qsizetype n = S.size();
    qsizetype i = amp;
    while (i < n) {
        const char16_t c = s[i];
        if (c != u'&') {
            out.append(QChar(c));
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        bool ended = false;   // the name ended (by ";" or a delimiter)
        bool semicolon = false;
        while (j < n) {
            const char16_t d = s[j];
            if (d == u';') {
                ended = semicolon = true;
                break;
            }
            // A delimiter also ends a name but is not consumed, so "&lt b" gives "< b", and an
            // ampersand here starts the next reference.
            if (d == u' ' || d == u'%' || d == u'&' || d == u'+' || d == u'<' || d == u'>') {
                ended = true;
                break;
            }
            if (!((d >= u'0' && d <= u'9') || isAsciiLetter(d) || d == u'#' || d < 32))
                break;   // cannot stand in a name
            ++j;
        }
        const QStringView name(s + i + 1, j - i - 1);
        // The semicolon belongs to the reference, so it disappears on success and is copied along
        // with the name on failure.
        const qsizetype end = semicolon ? j + 1 : j;
        // A name broken off by another character or by the end of the text is not looked up; it is
        // copied as written.
        if (!ended || !decodeInto(name, out))
            out.append(QStringView(s + i, end - i));
        i = end;
    }
    return out;
}

void ParseTagText(const QString &TagText, QStringList &Params, QString &Name)
{
    Params.clear();
    Name.clear();
    QStringView t(TagText);
    // The brackets are optional and each is removed on its own. A single character is left alone,
    // even if it is a bracket.
    if (t.size() > 1) {
        if (t.front() == u'<')
            t = t.mid(1);
        if (!t.isEmpty() && t.back() == u'>')
            t.chop(1);
    }
    QString tok;
    bool haveName = false;
    // For <a href="x" b> the tokens are a, href=x and b: the first becomes Name, the others go to
    // Params without their quotes.
    vx::tokenizeTagText(t, tok, [&](const QString &token) {
        if (!haveName) {
            Name = token;
            haveName = true;
        } else {
            Params.append(token);
        }
    });
}

void vx::appendAttribute(QString &out, QStringView line)
{
    out += u' ';
    // A line without an equals sign is written bare, with no quotes added.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
        out += line;
        return;
    }
    const QStringView value = line.mid(eq + 1);
    // The line title=say "hi" is therefore written as title='say "hi"'.
    const char16_t q = value.contains(u'"') ? u'\'' : u'"';
    out += line.left(eq + 1);
    out += QChar(q);
    out += value;
    out += QChar(q);
}

QString BuildTagText(const QString &Name, const QStringList &Params)
{
    QString out;
    out += u'<';
    out += Name;
    for (const QString &line : Params)
        vx::appendAttribute(out, line);
    out += u'>';
    return out;
}

namespace vx {

// The result is a view into the caller's text, which must outlive it. Text made up only of blanks
// gives an empty view.
QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= u' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= u' ')
        --e;
    return s.mid(b, e - b);
}

QStringView trimRightBlanks(QStringView s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1].unicode() <= u' ')
        --e;
    return s.left(e);
}

bool equalsNoCase(QStringView a, QStringView b)
{
    // ASCII folding never changes the length, so different sizes settle the answer at once.
    // Letters outside ASCII must match exactly.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x != y && (asciiLower(x) != asciiLower(y) || !isAsciiLetter(x)))
            return false;
    }
    return true;
}

QStringList tagParams(QStringView tagText)
{
    QStringList params;
    QString tok;
    bool first = true;
    tokenizeTagText(tagText, tok, [&](const QString &token) {
        if (first)
            first = false;
        else
            params.append(token);
    });
    return params;
}

QString tagParamValue(QStringView tagText, QStringView name)
{
    QString value;
    bool first = true, found = false;
    tokenizeTagPieces(tagText, [&](const QStringView *pieces, qsizetype count) {
        if (first) {
            first = false; // the tag's name
            return;
        }
        // The tokenizer cannot be stopped early, so once a match is found later tokens are passed
        // over and the first one wins.
        if (found)
            return;
        // Finds the piece that holds the first equals sign. For href="x=1" the pieces are href=
        // and x=1, so the name ends in piece 0 and the second sign stays in the value. A token
        // without a sign cannot match.
        qsizetype eqPiece = 0, eqAt = -1;
        for (; eqPiece < count; ++eqPiece)
            if ((eqAt = pieces[eqPiece].indexOf(u'=')) >= 0)
                break;
        if (eqAt < 0)
            return;
        bool match;
        // A name normally lies in one piece and is compared without a copy; it is joined only when
        // quotes or a carriage return split it.
        if (eqPiece == 0) {
            match = equalsNoCase(pieces[0].left(eqAt), name);
        } else {
            QString joined;
            for (qsizetype k = 0; k < eqPiece; ++k)
                joined += pieces[k];
            joined += pieces[eqPiece].left(eqAt);
            match = equalsNoCase(joined, name);
        }
        if (!match)
            return;
        found = true;
        value = pieces[eqPiece].mid(eqAt + 1).toString();
        for (qsizetype k = eqPiece + 1; k < count; ++k)
            value += pieces[k];
    });
    return value;
}

void appendPCData2(QString &out, QStringView text)
{
    const QStringView t = trimBlanks(text);
    // Returning here keeps a blank text node from adding a separator of its own.
    if (t.isEmpty())
        return;
    out += t;
    out += u' ';
}

QString innerTextOf(QStringView pcData2)
{
    // Never longer than the trimmed text: written straight into a buffer of
    // that size (a page's body runs to megabytes).
    const QStringView text = trimBlanks(pcData2);
    QString out(text.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    char16_t *const begin = o;
    // Starting with false is right because the trimmed text cannot begin with a blank.
    bool blank = false;
    for (QChar ch : text) {
        char16_t c = ch.unicode();
        if (c >= 1 && c <= 31)
            c = u' ';
        if (c == u' ') {
            // Only the first blank of a run is written, so a, newline, two blanks, b comes out as
            // "a b".
            if (blank)
                continue;
            blank = true;
        } else {
            blank = false;
        }
        *o++ = c;
    }
    // Cuts off the unwritten tail, whose contents were never initialised.
    out.truncate(o - begin);
    return out;
}

QString paramValue(const QStringList &params, QStringView name)
{
    for (const QString &line : params) {
        const qsizetype eq = line.indexOf(u'=');
        // Lines without an equals sign are skipped, so a bare attribute gives the same empty
        // result as a missing one.
        if (eq >= 0 && equalsNoCase(QStringView(line).left(eq), name))
            return line.mid(eq + 1);
    }
    return QString();
}

} // namespace vx

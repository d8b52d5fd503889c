/*
 * Converts a client-dataset table between its XML packet form and a CdsPacket. Reading first
 * brings the bytes to UTF-8, then a Tokenizer walks the elements and a Reader builds field
 * definitions and, matched against them, the rows. Writing appends the field definitions,
 * parameters and rows to one string in that same order. Nested tables recurse in both directions.
 * The two halves must agree on attribute names, escaping and value formats, so a change to one
 * usually needs the matching change in the other. Malformed input raises Error, with a line number
 * once the tokenizer runs.
 */
#include "core/CdsXmlPacket.h"

#include "platform/Cp1252.h"
#include "platform/Errors.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vx {

namespace {

// One pairing of a field type with its XML spelling. An empty subtype matches a FIELD that has no
// SUBTYPE attribute.
struct TypeName
{
    CdsFieldType type;
    const char *fieldtype;
    const char *subtype;
};

// Reading takes the first row whose fieldtype and subtype match; writing the row of the type.
const TypeName kTypeNames[] = {
    {CdsFieldType::String, "string", ""},
    {CdsFieldType::FixedChar, "string", "FixedChar"},
    {CdsFieldType::Guid, "string", "Guid"},
    {CdsFieldType::WideString, "string.uni", ""},
    {CdsFieldType::ShortInt, "i1", ""},
    {CdsFieldType::Byte, "ui1", ""},
    {CdsFieldType::SmallInt, "i2", ""},
    {CdsFieldType::Word, "ui2", ""},
    {CdsFieldType::Integer, "i4", ""},
    {CdsFieldType::AutoInc, "i4", "Autoinc"},
    {CdsFieldType::LongWord, "ui4", ""},
    {CdsFieldType::LargeInt, "i8", ""},
    {CdsFieldType::Boolean, "boolean", ""},
    {CdsFieldType::Float, "r8", ""},
    {CdsFieldType::Single, "r4", ""},
    {CdsFieldType::Currency, "r8", "Money"},
    {CdsFieldType::Bcd, "fixed", ""},
    {CdsFieldType::Bcd, "fixedFMT", ""},
    {CdsFieldType::Date, "date", ""},
    {CdsFieldType::Time, "time", ""},
    {CdsFieldType::DateTime, "dateTime", ""},
    {CdsFieldType::TimeStamp, "SQLdateTime", ""},
    {CdsFieldType::Memo, "bin.hex", "Text"},
    {CdsFieldType::WideMemo, "bin.hex", "WideText"},
    {CdsFieldType::FmtMemo, "bin.hex", "Formatted"},
    {CdsFieldType::Blob, "bin.hex", "Binary"},
    {CdsFieldType::Graphic, "bin.hex", "Graphics"},
    {CdsFieldType::Bytes, "bin.hex", ""},
    {CdsFieldType::DataSet, "nested", ""},
};

const TypeName &typeNameOf(CdsFieldType t)
{
    // The first row of a type decides its spelling, so the order of the table matters: a Bcd field
    // read as "fixedFMT" is written as "fixed".
    for (const auto &n : kTypeNames)
        if (n.type == t)
            return n;
    return kTypeNames[0];
}

bool typeFromXml(const QString &fieldtype, const QString &subtype, bool hasWidth,
                 CdsFieldType &out)
{
    // First row with the right fieldtype, kept as the fallback for a subtype the table lacks. An
    // "i4" with an unknown subtype thus becomes Integer, the first "i4" row. The caller keeps the
    // subtype text, so it is written back unchanged.
    const TypeName *plain = nullptr;
    for (const auto &n : kTypeNames) {
        if (fieldtype.compare(QLatin1String(n.fieldtype), Qt::CaseInsensitive) != 0)
            continue;
        if (subtype.compare(QLatin1String(n.subtype), Qt::CaseInsensitive) == 0) {
            // bin.hex without subtype holds fixed-size bytes only when it has a width.
            out = n.type == CdsFieldType::Bytes && !hasWidth ? CdsFieldType::Blob : n.type;
            // An exact match ends the search. For "bin.hex" without subtype the width decides:
            // with WIDTH it is Bytes, without it Blob.
            return true;
        }
        if (!plain)
            plain = &n;
    }
    // No row has this fieldtype at all; the caller turns that into an error naming the field.
    if (!plain)
        return false;
    // A bin.hex of a subtype of its own is some kind of blob.
    out = plain->type == CdsFieldType::Memo ? CdsFieldType::Blob : plain->type;
    return true;
}

// ---------------------------------------------------------------- text decoding

bool decodeUtf8Strict(const QByteArray &bytes, QString &out)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a further call.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = dec.decode(bytes);
    return !dec.hasError();
}

QString declaredEncoding(const QByteArray &data)
{
    // Looks only inside the XML declaration, which must start at the first byte. An empty result
    // means that no encoding is declared or that the declaration cannot be read; the caller treats
    // both as UTF-8 to be checked.
    if (!data.startsWith("<?xml"))
        return {};
    const qsizetype end = data.indexOf("?>");
    if (end < 0)
        return {};
    const QByteArray decl = data.left(end);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    // Steps over the 8 letters of "encoding", then over spaces and the equals sign to the opening
    // quote. For encoding="UTF-8" the text between the quotes comes back as "utf-8".
    qsizetype q = at + 8;
    while (q < decl.size() && (decl[q] == ' ' || decl[q] == '='))
        ++q;
    if (q >= decl.size() || (decl[q] != '"' && decl[q] != '\''))
        return {};
    const char quote = decl[q];
    const qsizetype close = decl.indexOf(quote, q + 1);
    if (close < 0)
        return {};
    return QString::fromLatin1(decl.mid(q + 1, close - q - 1)).toLower();
}

// The packet as UTF-8: the form the tokenizer reads.
QByteArray packetUtf8(const QByteArray &data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        return data.mid(3);
    // A byte order mark settles the encoding, so the declaration is not consulted. The two mark
    // bytes are cut off before decoding.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder dec(data.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                       : QStringDecoder::Utf16BE);
        return QString(dec.decode(data.mid(2))).toUtf8();
    }
    const QString enc = declaredEncoding(data);
    const bool utf8 = enc.isEmpty() || enc == QLatin1String("utf-8") || enc == QLatin1String("utf8");
    // Being declared as UTF-8, or declaring nothing, is not enough: the bytes must also be valid,
    // otherwise they are decoded as the system code page.
    if (utf8 && QByteArrayView(data).isValidUtf8())
        return data;
    // Older programs wrote the system code page without saying so.
    return fromSystemCodePage(data).toUtf8();
}

bool isXmlChar(uint c)
{
    // The character range of XML 1.0. It leaves out surrogates, most control characters, U+FFFE
    // and U+FFFF. The tokenizer uses it to decide which numeric references to keep.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

QString memoText(const QByteArray &bytes, CdsFieldType type)
{
    // Wide memos hold UTF-16 in little-endian order. The other memos have no encoding mark, so
    // they are tried as UTF-8 first and as the system code page when that fails.
    if (type == CdsFieldType::WideMemo) {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        return dec.decode(bytes);
    }
    QString text;
    if (decodeUtf8Strict(bytes, text))
        return text;
    return fromSystemCodePage(bytes);
}

QByteArray memoBytes(const QString &text, CdsFieldType type)
{
    // Mirrors memoText: two bytes per UTF-16 unit, low byte first whatever the machine, which is
    // why a big-endian host swaps each pair. Other memos are written as UTF-8, the form memoText
    // tries first.
    if (type == CdsFieldType::WideMemo) {
        QByteArray out(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
            for (qsizetype i = 0; i + 1 < out.size(); i += 2)
                std::swap(out[i], out[i + 1]);
        return out;
    }
    return text.toUtf8();
}

// ---------------------------------------------------------------- reading

const QLocale &cLocale()
{
    static const QLocale c = [] {
        QLocale l = QLocale::c();
        // The number format must not depend on the user's locale. Rejecting the group separator
        // makes "1,234" an error instead of 1234.
        l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return l;
    }();
    return c;
}

// A pull tokenizer for the XML that data packets use: elements, attributes,
// comments, processing instructions and ignorable text. It checks what makes a
// document well-formed (matching tags, quoting, entities) and rejects document
// type declarations. Far faster than a general parser on large tables.
class Tokenizer
{
public:
    // Both views point into the tokenizer's input, so they are valid only as long as that buffer
    // lives. The raw text still has its entities; value() turns it into the real string.
    struct Attr
    {
        QByteArrayView name;
        QByteArrayView raw;
        bool plain; // no entity and no white space to normalise
    };

    // Keeps only pointers into the bytes, no copy. The array must outlive the tokenizer and stay
    // unmodified.
    explicit Tokenizer(const QByteArray &utf8)
        : m_begin(utf8.constData()), m_p(m_begin), m_end(m_begin + utf8.size()) {}

    [[noreturn]] void fail(const QString &what) const
    {
        // Lines are counted only when something fails, which keeps the normal path free of
        // bookkeeping. The count runs up to m_p, so code that finds an error further on moves m_p
        // there first.
        const qsizetype line = std::count(m_begin, std::min(m_p, m_end), '\n') + 1;
        throw Error(QStringLiteral("%1 (line %2)").arg(what).arg(line));
    }
    [[noreturn]] void truncated() const
    {
        fail(QStringLiteral("the file ends too early; it is truncated"));
    }

    // Moves to the root element's start tag.
    void readRoot()
    {
        skipMisc();
        if (m_p >= m_end)
            truncated();
        if (!readNextStartElement())
            fail(QStringLiteral("no XML data packet"));
    }

    // Like QXmlStreamReader: true at the next child's start tag, false at (and
    // after) the end tag of the current element.
    bool readNextStartElement()
    {
        // A self-closed element has no end tag in the text, so its end is reported from this flag
        // without moving. For <a/>, one call returns true with "a" on the stack, and the next pops
        // it and returns false.
        if (m_selfClosed) {
            m_selfClosed = false;
            m_stack.pop_back();
            return false;
        }
        for (;;) {
            // Jumps straight to the next tag. Text passed over inside an element is ignored,
            // because packets keep their data in attributes; outside the root only white space may
            // be passed over.
            const char *lt = static_cast<const char *>(memchr(m_p, '<', size_t(m_end - m_p)));
            if (!lt) {
                m_p = m_end;
                truncated();
            }
            if (m_stack.empty() && !onlySpace(m_p, lt)) {
                m_p = lt;
                fail(QStringLiteral("text outside the data packet"));
            }
            m_p = lt;
            if (startsWith("</")) {
                m_p += 2;
                const QByteArrayView name = readName();
                skipSpace();
                expect('>');
                // The stack holds the names of the open elements, innermost last, so an end tag
                // must equal its top entry.
                if (m_stack.empty() || name != m_stack.back())
                    fail(QStringLiteral("the end tag \"%1\" does not match").arg(QString::fromUtf8(name)));
                m_stack.pop_back();
                return false;
            }
            if (startsWith("<!--")) {
                skipPast("-->");
                continue;
            }
            if (startsWith("<![CDATA[")) {
                if (m_stack.empty())
                    fail(QStringLiteral("text outside the data packet"));
                skipPast("]]>");
                continue;
            }
            if (startsWith("<?")) {
                skipPast("?>");
                continue;
            }
            // Must come after the comment and CDATA tests, whose openings also begin with "<!".
            if (startsWith("<!"))
                fail(QStringLiteral("document type declarations are not supported"));
            if (m_stack.empty() && m_rootSeen)
                fail(QStringLiteral("extra content after the data packet"));
            readStartTag();
            return true;
        }
    }

    void skipCurrentElement()
    {
        // Starts at 1 because the element's start tag has already been read. For <a><b/></a>,
        // called at "a", the depth goes 1, 2, 1, 0. On return the element's end has been consumed,
        // as after a loop that ran until false.
        int depth = 1;
        while (depth > 0)
            depth += readNextStartElement() ? 1 : -1;
    }

    // After the root: only comments, processing instructions and space.
    void readEnd()
    {
        skipMisc();
        if (m_p < m_end)
            fail(QStringLiteral("extra content after the data packet"));
    }

    // Name and attributes belong to the start tag read last, not to the element that is open now.
    // Once a child has been read they are the child's, so a caller must take what it needs from
    // them before moving on.
    QByteArrayView name() const { return m_name; }
    const std::vector<Attr> &attributes() const { return m_attrs; }
    int depth() const { return int(m_stack.size()); }

    QString value(const Attr &a) const
    {
        // Most work on large tables is avoided here: without entities, tabs or line breaks the raw
        // bytes already are the value.
        if (a.plain)
            return QString::fromUtf8(a.raw);
        QByteArray out;
        out.reserve(a.raw.size());
        const char *p = a.raw.data(), *end = p + a.raw.size();
        while (p < end) {
            const char c = *p;
            if (c == '\r') { // CR LF, CR and LF each become one space
                out += ' ';
                p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
                continue;
            }
            // Only literal white space is turned into spaces. A reference such as &#10; is decoded
            // further down and stays a line break, which is how appendEscaped carries line breaks
            // through a round trip.
            if (c == '\n' || c == '\t') {
                out += ' ';
                ++p;
                continue;
            }
            if (c != '&') {
                out += c;
                ++p;
                continue;
            }
            // At most 11 characters may stand between "&" and ";". That covers the longest
            // reference handled here without leading zeros, "#x10FFFF" with 8, and stops a stray
            // "&" from pairing with a distant semicolon.
            const char *semi = static_cast<const char *>(memchr(p, ';', size_t(end - p)));
            if (!semi || semi - p > 12)
                fail(QStringLiteral("a malformed entity in an attribute value"));
            // The text between "&" and ";", both excluded.
            const QByteArrayView ent(p + 1, semi - p - 1);
            if (ent == "amp")
                out += '&';
            else if (ent == "lt")
                out += '<';
            else if (ent == "gt")
                out += '>';
            else if (ent == "quot")
                out += '"';
            else if (ent == "apos")
                out += '\'';
            else if (ent.size() > 1 && ent[0] == '#') {
                const bool hex = ent[1] == 'x';
                bool ok = false;
                // Skips "#x" or "#" and parses the rest in base 16 or 10: "#x41" gives 65, the
                // letter A, and so does "#65". A number that is empty or does not fit is an error.
                const uint code = ent.sliced(hex ? 2 : 1).toByteArray().toUInt(&ok, hex ? 16 : 10);
                if (!ok)
                    fail(QStringLiteral("a malformed character reference"));
                // Older writers referred to control characters, which XML cannot carry
                // and a user cannot see: they are dropped.
                if (isXmlChar(code)) {
                    const char32_t cp = code;
                    out += QString::fromUcs4(&cp, 1).toUtf8();
                }
            } else {
                fail(QStringLiteral("the entity \"%1\" is not defined").arg(QString::fromUtf8(ent)));
            }
            p = semi + 1;
        }
        return QString::fromUtf8(out);
    }

private:
    bool startsWith(const char *s) const
    {
        // The length is compared first, so memcmp never reads beyond the end of the input.
        const size_t n = strlen(s);
        return size_t(m_end - m_p) >= n && memcmp(m_p, s, n) == 0;
    }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool onlySpace(const char *p, const char *end)
    {
        for (; p < end; ++p)
            if (!isSpace(*p))
                return false;
        return true;
    }
    static bool isNameChar(unsigned char c, bool first)
    {
        // Works on single bytes. Every byte from 0x80 up is accepted, which lets multi-byte UTF-8
        // letters through without decoding them. Digits, "-" and "." are refused as the first
        // character.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80
            || (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
    }
    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }
    void expect(char c)
    {
        if (m_p >= m_end)
            truncated();
        if (*m_p != c)
            fail(QStringLiteral("malformed XML: \"%1\" expected").arg(QLatin1Char(c)));
        ++m_p;
    }
    void skipPast(const char *terminator)
    {
        // The search starts at m_p, where the opening mark still stands. Without a terminator m_p
        // moves to the end, so the reported line is the last one.
        const QByteArrayView rest(m_p, m_end - m_p);
        const qsizetype at = rest.indexOf(QByteArrayView(terminator));
        if (at < 0) {
            m_p = m_end;
            truncated();
        }
        m_p += at + qsizetype(strlen(terminator));
    }
    void skipMisc()
    {
        // Loops because comments, processing instructions and space may alternate in any number.
        // It stops at the first other character, which the caller then judges.
        for (;;) {
            skipSpace();
            if (startsWith("<?"))
                skipPast("?>");
            else if (startsWith("<!--"))
                skipPast("-->");
            else
                return;
        }
    }
    QByteArrayView readName()
    {
        const char *start = m_p;
        while (m_p < m_end && isNameChar(uchar(*m_p), m_p == start))
            ++m_p;
        // A name can never be the last thing in a document, so reaching the end here means a
        // truncated file and is reported as such before the empty-name test.
        if (m_p >= m_end)
            truncated();
        if (m_p == start)
            fail(QStringLiteral("malformed XML: a name expected"));
        return QByteArrayView(start, m_p - start);
    }
    void readStartTag()
    {
        // Expects m_p on the "<" of a start tag. Fills m_name and m_attrs, pushes the name on the
        // stack and leaves m_p just behind the closing ">".
        ++m_p; // '<'
        m_name = readName();
        m_attrs.clear();
        for (;;) {
            // Remembers the place before the white space. If skipSpace did not move and the tag
            // does not end here, two attributes touch, as in a="1"b="2", which is malformed.
            const char *before = m_p;
            skipSpace();
            if (m_p >= m_end)
                truncated();
            if (*m_p == '>' || *m_p == '/') {
                // The element is pushed on the stack even when it closes itself; the next
                // readNextStartElement call takes it off again.
                m_selfClosed = *m_p == '/';
                if (m_selfClosed) {
                    ++m_p;
                    expect('>');
                } else {
                    ++m_p;
                }
                if (m_stack.size() >= kMaxDepth)
                    fail(QStringLiteral("the elements are nested too deeply"));
                m_stack.push_back(m_name);
                m_rootSeen = true;
                return;
            }
            if (m_p == before)
                fail(QStringLiteral("malformed XML: space expected between attributes"));
            Attr a;
            a.name = readName();
            skipSpace();
            expect('=');
            skipSpace();
            if (m_p >= m_end)
                truncated();
            const char quote = *m_p;
            if (quote != '"' && quote != '\'')
                fail(QStringLiteral("malformed XML: an attribute value must be quoted"));
            ++m_p;
            // The value ends at the next quote of the same kind, so the other kind may stand
            // inside it.
            const char *close = static_cast<const char *>(memchr(m_p, quote, size_t(m_end - m_p)));
            if (!close) {
                m_p = m_end;
                truncated();
            }
            a.raw = QByteArrayView(m_p, close - m_p);
            a.plain = true;
            // One pass rejects "<" and finds out whether value() has anything to decode. Marking a
            // value plain that contains one of these characters would let undecoded text into the
            // rows.
            for (const char *c = m_p; c < close; ++c) {
                if (*c == '<') {
                    m_p = c;
                    fail(QStringLiteral("malformed XML: \"<\" in an attribute value"));
                }
                if (*c == '&' || *c == '\n' || *c == '\r' || *c == '\t')
                    a.plain = false;
            }
            m_p = close + 1;
            m_attrs.push_back(a);
        }
    }

    // Bounds the stack, and with it the recursion of readFields and readRows, since each nested
    // table adds elements. The 65th open element is refused.
    static constexpr size_t kMaxDepth = 64;
    // Start of the input, current position and end. The position stays between the other two;
    // fail() counts lines from the start.
    const char *m_begin, *m_p, *m_end;
    std::vector<QByteArrayView> m_stack;
    std::vector<Attr> m_attrs;
    QByteArrayView m_name;
    bool m_selfClosed = false;
    bool m_rootSeen = false;
};

// Builds a packet by recursive descent. Each read method is entered with the tokenizer on the
// start tag of its element and returns once that element's end is consumed; skipping or reading
// too little would shift every later step by one level.
class Reader
{
public:
    explicit Reader(const QByteArray &utf8) : m_xml(utf8) {}

    CdsPacket read()
    {
        // The root must be DATAPACKET, compared with case.
        m_xml.readRoot();
        if (m_xml.name() != "DATAPACKET")
            fail(QStringLiteral("the document is no data packet (root element \"%1\")")
                     .arg(QString::fromUtf8(m_xml.name())));
        CdsPacket packet;
        bool haveMeta = false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == "METADATA") {
                readMetadata(packet);
                haveMeta = true;
            } else if (m_xml.name() == "ROWDATA") {
                // Rows are matched to fields by attribute name and sized by the field count, so
                // the definitions have to be complete before the first row.
                if (!haveMeta)
                    fail(QStringLiteral("row data before the field definitions"));
                readRows(packet, "ROW");
            } else {
                // Unknown elements are passed over, but still checked for matching tags.
                m_xml.skipCurrentElement();
            }
        }
        // Only reached when the root's end tag was found, so a truncated document has already
        // failed by now.
        m_xml.readEnd();
        if (!haveMeta)
            fail(QStringLiteral("the field definitions (METADATA) are missing"));
        return packet;
    }

private:
    using Attrs = std::vector<Tokenizer::Attr>;

    [[noreturn]] void fail(const QString &what) { m_xml.fail(what); }

    // Attribute names of one element must differ.
    void checkUnique(const Attrs &attrs)
    {
        // Compares each pair, which is fine for the short attribute lists of PARAMS and FIELD.
        // Rows, of which there may be many, use the seen table in readRowValues instead.
        for (size_t i = 1; i < attrs.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (attrs[i].name == attrs[j].name)
                    fail(QStringLiteral("the attribute \"%1\" stands twice").arg(QString::fromUtf8(attrs[i].name)));
    }

    void readMetadata(CdsPacket &packet)
    {
        bool haveFields = false;
        // FIELDS and PARAMS may come in either order, as neither needs the other.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == "FIELDS") {
                readFields(packet.fields);
                haveFields = true;
            } else if (m_xml.name() == "PARAMS") {
                readParams(packet);
            } else {
                m_xml.skipCurrentElement();
            }
        }
        if (!haveFields)
            fail(QStringLiteral("the field definitions (FIELDS) are missing"));
    }

    void readParams(CdsPacket &packet)
    {
        checkUnique(m_xml.attributes());
        // The values are read before skipCurrentElement below, because reading any child would
        // replace the attribute list.
        for (const auto &a : m_xml.attributes()) {
            const QString name = QString::fromUtf8(a.name);
            const QString value = m_xml.value(a);
            if (name.compare(QLatin1String("AUTOINCVALUE"), Qt::CaseInsensitive) == 0) {
                bool ok = false;
                // Goes into its own member rather than the parameter list; writeParams puts it
                // back as an attribute. Text that is no number, or a negative one, is an error.
                packet.autoIncValue = value.toLongLong(&ok);
                if (!ok || packet.autoIncValue < 0)
                    fail(QStringLiteral("invalid AUTOINCVALUE \"%1\"").arg(value.left(40)));
            } else if (name.compare(QLatin1String("CHANGE_LOG"), Qt::CaseInsensitive) != 0
                       && name.compare(QLatin1String("DATASET_DELTA"), Qt::CaseInsensitive) != 0) {
                // The change log is resolved while reading and not written again.
                packet.params.append({name, value});
            }
        }
        m_xml.skipCurrentElement();
    }

    void readFields(QList<CdsFieldDef> &fields)
    {
        // Also called for the FIELDS inside a nested field, with that table's own list. Elements
        // other than FIELD are passed over.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != "FIELD") {
                m_xml.skipCurrentElement();
                continue;
            }
            checkUnique(m_xml.attributes());
            CdsFieldDef def;
            QString fieldtype, attrName, fieldName;
            bool hasWidth = false;
            int width = 0;
            // Attributes may stand in any order, so they are only collected here; type, name and
            // size are worked out after the loop, when all are known.
            for (const auto &a : m_xml.attributes()) {
                const QString n = QString::fromUtf8(a.name);
                const QString v = m_xml.value(a);
                if (n == QLatin1String("attrname"))
                    attrName = v;
                else if (n == QLatin1String("fieldname"))
                    fieldName = v;
                else if (n == QLatin1String("fieldtype"))
                    fieldtype = v;
                else if (n == QLatin1String("SUBTYPE"))
                    def.subtype = v;
                else if (n == QLatin1String("WIDTH") || n == QLatin1String("DECIMALS")) {
                    bool ok = false;
                    const int x = v.toInt(&ok);
                    if (!ok || x < 0)
                        fail(QStringLiteral("invalid %1 \"%2\" of field \"%3\"").arg(n, v.left(40), attrName));
                    if (n == QLatin1String("WIDTH")) {
                        // Remembered apart from the number, since typeFromXml asks whether WIDTH
                        // was present at all, not how large it is.
                        hasWidth = true;
                        width = x;
                    } else {
                        def.decimals = x;
                    }
                } else if (n == QLatin1String("required"))
                    def.required = v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                else if (n == QLatin1String("readonly"))
                    def.readOnly = v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                else
                    def.extraAttrs.append({n, v});
            }
            // A name must have a visible character and no control characters.
            auto usable = [](const QString &n) {
                return !n.trimmed().isEmpty()
                    && std::none_of(n.begin(), n.end(), [](QChar c) { return c.unicode() < 0x20; });
            };
            if (!usable(attrName) || (!fieldName.isEmpty() && !usable(fieldName)))
                fail(QStringLiteral("a field definition has no usable name"));
            if (fieldtype.isEmpty())
                fail(QStringLiteral("field \"%1\" has no type").arg(attrName));
            if (!typeFromXml(fieldtype, def.subtype, hasWidth, def.type))
                fail(QStringLiteral("field \"%1\" has the unknown type \"%2\"").arg(attrName, fieldtype));
            // The name callers use is "fieldname" when given, else "attrname". With
            // attrname="ID_NR" and fieldname="ID Nr", name is "ID Nr" and attrName "ID_NR"; when
            // both agree attrName stays empty and rowAttr() falls back to the name.
            def.name = fieldName.isEmpty() ? attrName : fieldName;
            if (def.name != attrName)
                def.attrName = attrName;
            // Wide strings give their width in bytes, two per character: WIDTH 40 becomes size 20.
            // writeFields doubles it again.
            def.size = def.type == CdsFieldType::WideString ? width / 2 : width;
            // Names must differ without regard to case, because fieldIndex ignores case. Row
            // attributes are compared exactly, as XML and the lookup in readRows do.
            for (const auto &f : fields)
                if (f.name.compare(def.name, Qt::CaseInsensitive) == 0 || f.rowAttr() == def.rowAttr())
                    fail(QStringLiteral("field \"%1\" is defined twice").arg(def.name));

            // A nested table brings its own FIELDS and PARAMS.
            auto nested = std::make_shared<CdsPacket>();
            bool haveNested = false;
            // Runs for every field, nested or not, because it also consumes the FIELD element's
            // end tag. What it collects is kept only for a DataSet field.
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() == "FIELDS") {
                    readFields(nested->fields);
                    haveNested = true;
                } else if (m_xml.name() == "PARAMS") {
                    readParams(*nested);
                } else {
                    m_xml.skipCurrentElement();
                }
            }
            if (def.type == CdsFieldType::DataSet) {
                // Guarantees that def.nested is set for each DataSet field, which readRowValues
                // relies on when it dereferences the pointer.
                if (!haveNested)
                    fail(QStringLiteral("nested field \"%1\" has no field definitions").arg(def.name));
                def.nested = nested;
            }
            fields.append(std::move(def));
        }
    }

    // Lookup data for one table. A nested table gets its own, so its row ids start at 1 again.
    struct RowContext
    {
        // Row attribute in UTF-8 to field index. The key has the form the tokenizer delivers, so
        // no name is converted while rows are read.
        QHash<QByteArray, int> byAttr;
        quint64 nextId = 1;
    };

    void readRows(CdsPacket &packet, const QByteArray &rowTag)
    {
        RowContext ctx;
        for (int i = 0; i < packet.fields.size(); ++i)
            ctx.byAttr.insert(packet.fields[i].rowAttr().toUtf8(), i);
        CdsRow *original = nullptr; // the last row logged as an original version
        // Allocated once per table and passed to each readRowValues call, to spare an allocation
        // per row.
        std::vector<char> seen(size_t(packet.fields.size()));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != rowTag) {
                m_xml.skipCurrentElement();
                continue;
            }
            // The flags must be known before the values are read, since they decide which row the
            // values go into. A row without RowState counts as 0, a plain row.
            int rowState = 0;
            for (const auto &a : m_xml.attributes())
                if (a.name == "RowState") {
                    bool ok = false;
                    rowState = m_xml.value(a).toInt(&ok);
                    if (!ok)
                        fail(QStringLiteral("invalid RowState \"%1\"").arg(m_xml.value(a).left(40)));
                }
            // Change-log flags: 1 original version, 2 deleted, 4 inserted, 8 modified.
            const bool modified = rowState & 8;
            const bool deleted = rowState & 2;
            // A row with flag 1 followed by one with flag 8 yields a single row: the second one's
            // attributes overwrite the first one's values, and fields it does not mention keep
            // theirs. A modified row with no original before it is stored as a row of its own.
            if (modified && original) {
                readRowValues(packet, ctx, *original, seen); // changes apply to the original
                original = nullptr;
                continue;
            }
            auto row = std::make_unique<CdsRow>();
            row->id = ctx.nextId++;
            row->values.resize(size_t(packet.fields.size()));
            // Done for deleted rows too. It moves the tokenizer past the element and checks the
            // values before the row is dropped.
            readRowValues(packet, ctx, *row, seen);
            // Only the row directly before a modified one can be its original, so any other row in
            // between clears the link.
            original = nullptr;
            if (deleted)
                continue;
            // The pointer stays valid after the move below and when the vector grows, because the
            // vector owns the rows through unique_ptr.
            if (rowState & 1)
                original = row.get();
            packet.rows.push_back(std::move(row));
        }
    }

    void readRowValues(const CdsPacket &packet, const RowContext &ctx, CdsRow &row,
                       std::vector<char> &seen)
    {
        // Cleared for each element. Applying a modified row to its original sets the same fields
        // again, which is no duplicate.
        std::fill(seen.begin(), seen.end(), 0);
        for (const auto &a : m_xml.attributes()) {
            // Wraps the bytes without copying them. The key is used for this lookup only and does
            // not outlive the input.
            auto it = ctx.byAttr.constFind(QByteArray::fromRawData(a.name.data(), a.name.size()));
            if (it == ctx.byAttr.cend())
                continue; // RowState and attributes of fields this table lacks
            // The old count is tested, then raised: the first occurrence passes, the second fails.
            if (seen[size_t(*it)]++)
                fail(QStringLiteral("the attribute \"%1\" stands twice").arg(QString::fromUtf8(a.name)));
            row.values[size_t(*it)] = parseValue(packet.fields[*it], m_xml.value(a));
        }
        // Nested tables stand as child elements named after their field.
        while (m_xml.readNextStartElement()) {
            // Comes after the attribute loop because reading the first child replaces the
            // attribute list.
            auto it = ctx.byAttr.constFind(m_xml.name().toByteArray());
            if (it == ctx.byAttr.cend() || packet.fields[*it].type != CdsFieldType::DataSet) {
                m_xml.skipCurrentElement();
                continue;
            }
            const CdsFieldDef &def = packet.fields[*it];
            auto nested = std::make_shared<CdsPacket>();
            // Each nested value gets the definitions of its field, so it is a complete packet of
            // its own that can be read without its parent.
            nested->fields = def.nested->fields;
            nested->params = def.nested->params;
            nested->autoIncValue = def.nested->autoIncValue;
            // The rows of a nested table carry the field's attribute in their tag: for a field
            // "Items" they are "ROWItems" elements inside an "Items" element. writeRows builds the
            // same tag.
            readRows(*nested, "ROW" + def.rowAttr().toUtf8());
            row.values[size_t(*it)] = std::shared_ptr<const CdsPacket>(std::move(nested));
        }
    }

    [[noreturn]] void badValue(const CdsFieldDef &def, QStringView text)
    {
        // Only the first 40 characters are shown, so a huge memo does not flood the message.
        QString shown = text.left(40).toString();
        if (text.size() > 40)
            shown += QStringLiteral("...");
        fail(QStringLiteral("invalid %1 value \"%2\" in field \"%3\"")
                 .arg(cdsTypeName(def.type), shown, def.name));
    }

    static bool digits(QStringView s, qsizetype from, qsizetype n, int &out)
    {
        // Reads exactly n ASCII digits. A text that is too short or holds another character gives
        // false; callers ask for at most 4 digits, so the int cannot overflow.
        if (from + n > s.size())
            return false;
        out = 0;
        for (qsizetype i = from; i < from + n; ++i) {
            const char16_t c = s[i].unicode();
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + (c - '0');
        }
        return true;
    }

    // "hh:nn:ss" with an optional "mmm"; returns the characters read, 0 on error.
    static qsizetype parseTime(QStringView s, qsizetype at, int &h, int &m, int &sec, int &ms)
    {
        // The length tests come before the indexing: digits() covers its own range, and the size
        // check covers both colons.
        if (!digits(s, at, 2, h) || s.size() < at + 8 || s[at + 2] != u':'
            || !digits(s, at + 3, 2, m) || s[at + 5] != u':' || !digits(s, at + 6, 2, sec))
            return 0;
        ms = 0;
        qsizetype n = 8;
        // The milliseconds follow the seconds without a separator: "12:30:15250" gives 250 ms and
        // returns 11, "12:30:15" returns 8. Callers compare the result with the length of the
        // text, so "12:30:1525" with its 10 characters is refused.
        if (s.size() >= at + 11 && digits(s, at + 8, 3, ms))
            n = 11;
        if (!QTime::isValid(h, m, sec, ms))
            return 0;
        return n;
    }

    // Returns the CdsValue alternative that belongs to the field's kind, or null. Empty text is
    // null for text and binary fields but an error for numbers, booleans and dates.
    CdsValue parseValue(const CdsFieldDef &def, const QString &text)
    {
        switch (cdsValueKind(def.type)) {
        case CdsValueKind::Text:
            if (text.isEmpty())
                return {};
            if (def.type == CdsFieldType::Memo || def.type == CdsFieldType::WideMemo
                || def.type == CdsFieldType::FmtMemo) {
                // Despite the type name "bin.hex" the content is Base64. Strict decoding turns a
                // damaged memo into an error instead of silently shortened text.
                auto r = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
                if (!r)
                    badValue(def, text);
                return memoText(*r, def.type);
            }
            return text;
        case CdsValueKind::Int: {
            bool ok = false;
            // Integers of all widths are held as qint64.
            const qint64 v = text.trimmed().toLongLong(&ok);
            if (!ok)
                badValue(def, text);
            return v;
        }
        case CdsValueKind::Bool:
            if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || text == u"1")
                return true;
            if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0 || text == u"0")
                return false;
            badValue(def, text);
        case CdsValueKind::Float: {
            if (!cdsIsDateKind(def.type)) {
                bool ok = false;
                const double v = cLocale().toDouble(text.trimmed(), &ok);
                // Rejects infinity and NaN even where the text is accepted as a number.
                if (!ok || !std::isfinite(v))
                    badValue(def, text);
                return v;
            }
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
            if (def.type == CdsFieldType::Time) {
                if (parseTime(text, 0, h, mi, s, ms) != text.size())
                    badValue(def, text);
                // Day zero makes the whole part 0, leaving the fraction alone: 06:00:00 becomes
                // 0.25.
                return cdsEncodeDateTime(1899, 12, 30, h, mi, s, ms);
            }
            // The date is eight digits without separators. It is validated here because
            // cdsEncodeDateTime expects a valid one.
            if (!digits(text, 0, 4, y) || !digits(text, 4, 2, mo) || !digits(text, 6, 2, d)
                || !QDate::isValid(y, mo, d))
                badValue(def, text);
            // A time may follow after "T" and has to fill the rest of the text. Without it the
            // value falls on midnight.
            if (text.size() > 8) {
                if (text[8] != u'T' || parseTime(text, 9, h, mi, s, ms) != text.size() - 9)
                    badValue(def, text);
            }
            // For example "20000101T06:00:00000" becomes 36526.25: day 36526 after 1899-12-30 plus
            // a quarter of a day.
            return cdsEncodeDateTime(y, mo, d, h, mi, s, ms);
        }
        case CdsValueKind::Bytes: {
            if (text.isEmpty())
                return {};
            auto r = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
            if (!r)
                badValue(def, text);
            return *r;
        }
        case CdsValueKind::Nested:
        case CdsValueKind::Null:
            // Nested tables are read from child elements, so an attribute of that name yields
            // null.
            break;
        }
        return {};
    }

    Tokenizer m_xml;
};

// ---------------------------------------------------------------- writing

void appendEscaped(QString &out, QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        // Written as references because a reader turns literal line breaks and tabs in attributes
        // into spaces; see Tokenizer::value.
        case '\r': out += QLatin1String("&#13;"); break;
        case '\n': out += QLatin1String("&#10;"); break;
        case '\t': out += QLatin1String("&#9;"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                break; // no XML 1.0 document can carry it
            // A character beyond U+FFFF is two UTF-16 units, which must go out together; ++i
            // consumes the second. A high unit without its partner is dropped, as it has no UTF-8
            // form.
            if (c.isHighSurrogate()) {
                if (i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                    out += c;
                    out += s[++i];
                }
                break;
            }
            if (c.isLowSurrogate())
                break; // unpaired
            out += c;
        }
    }
}

void appendAttr(QString &out, QStringView name, QStringView value)
{
    // The name is written as it stands; only the value is escaped. Callers must pass a valid XML
    // name.
    out += u' ';
    out += name;
    out += QLatin1String("=\"");
    appendEscaped(out, value);
    out += u'"';
}

QString twoDigits(int v) { return QString::number(v).rightJustified(2, u'0'); }

QString formatValue(const CdsFieldDef &def, const CdsValue &value)
{
    // The alternative held by the value picks the branch, and the field type only refines the
    // format. The result is unescaped, and empty text makes writeRows leave the attribute out.
    if (const auto *i = std::get_if<qint64>(&value))
        return QString::number(*i);
    if (const auto *b = std::get_if<bool>(&value))
        return *b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (const auto *s = std::get_if<QString>(&value)) {
        // Plain strings go out as they are. Memos are Base64 of the bytes from memoBytes, the
        // reverse of what parseValue does.
        if (cdsValueKind(def.type) == CdsValueKind::Text && def.type != CdsFieldType::Memo
            && def.type != CdsFieldType::WideMemo && def.type != CdsFieldType::FmtMemo)
            return *s;
        return QString::fromLatin1(memoBytes(*s, def.type).toBase64());
    }
    if (const auto *bytes = std::get_if<QByteArray>(&value))
        return QString::fromLatin1(bytes->toBase64());
    if (const auto *d = std::get_if<double>(&value)) {
        // Writes the fewest digits that read back as the same double, so 0.1 stays "0.1" and
        // saving repeatedly does not drift.
        if (!cdsIsDateKind(def.type))
            return QString::number(*d, 'g', QLocale::FloatingPointShortest);
        int y, mo, day, h, mi, s, ms;
        // A date outside the calendar range has no text form and is therefore stored as null.
        if (!cdsDecodeDateTime(*d, y, mo, day, h, mi, s, ms))
            return {};
        // Milliseconds join the seconds directly: 6:05:09 and 7 ms gives "06:05:09007", the form
        // parseTime reads.
        const QString time = twoDigits(h) + u':' + twoDigits(mi) + u':' + twoDigits(s)
            + QString::number(ms).rightJustified(3, u'0');
        if (def.type == CdsFieldType::Time)
            return time;
        const QString date = QString::number(y).rightJustified(4, u'0') + twoDigits(mo) + twoDigits(day);
        if (def.type == CdsFieldType::Date)
            return date;
        return date + u'T' + time;
    }
    return {};
}

void writeFields(QString &out, const QList<CdsFieldDef> &fields);
// Declared ahead because writeFields calls it for nested tables.
void writeParams(QString &out, const CdsPacket &p);

// The attribute each field's values go under: its own when it is an XML name,
// else a made-up one (the field name then travels in "fieldname").
QStringList attrNames(const QList<CdsFieldDef> &fields)
{
    QStringList out;
    for (const auto &f : fields) {
        // Works on a copy; the definition itself is not changed. writeFields and writeRows both
        // call this function with the same list, so they arrive at the same names.
        QString n = f.rowAttr();
        for (qsizetype i = 0; i < n.size(); ++i) {
            const QChar c = n[i];
            const bool ok = c.isLetter() || c == u'_' || (i > 0 && (c.isDigit() || c == u'-' || c == u'.'));
            // Each unsuitable character becomes "_": "Order No" turns into "Order_No", and "2nd"
            // into "_nd" because a digit cannot come first.
            if (!ok)
                n[i] = u'_';
        }
        // XML reserves names that begin with "xml" in any case.
        if (n.isEmpty() || n.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
            n.prepend(u'_');
        // Replacing characters can make two names equal: "A B" and "A_B" both give "A_B", so the
        // second becomes "A_B_". "RowState" is avoided because the reader takes that attribute for
        // change-log flags.
        while (out.contains(n) || n == QLatin1String("RowState"))
            n += u'_';
        out.append(n);
    }
    return out;
}

void writeRows(QString &out, const CdsPacket &p, QStringView rowTag)
{
    // Rows go out in their current state, without RowState and without their ids; a later read
    // numbers them afresh.
    const QStringList names = attrNames(p.fields);
    QString escaped;
    for (const auto &row : p.rows) {
        out += u'<';
        out += rowTag;
        bool hasNested = false;
        // Also bounded by the row's own value count, so a row with fewer values than fields is
        // written as if the rest were null.
        for (int i = 0; i < p.fields.size() && i < int(row->values.size()); ++i) {
            const CdsValue &v = row->values[i];
            if (cdsIsNull(v))
                continue;
            // Nested tables are child elements and can only follow once the start tag is complete,
            // so this pass just notes them and the second loop writes them.
            if (std::holds_alternative<std::shared_ptr<const CdsPacket>>(v)) {
                hasNested = true;
                continue;
            }
            escaped.clear();
            appendEscaped(escaped, formatValue(p.fields[i], v));
            if (escaped.isEmpty())
                continue; // nothing XML can carry: the same as null
            out += u' ';
            out += names[i];
            out += QLatin1String("=\"");
            out += escaped;
            out += u'"';
        }
        // With no children the tag closes itself, the usual and shortest form.
        if (!hasNested) {
            out += QLatin1String("/>");
            continue;
        }
        out += u'>';
        for (int i = 0; i < p.fields.size() && i < int(row->values.size()); ++i) {
            const auto *n = std::get_if<std::shared_ptr<const CdsPacket>>(&row->values[i]);
            // Null pointers are skipped. A nested table without rows still gets its empty element,
            // so it reads back as an empty table and not as null.
            if (!n || !*n)
                continue;
            const QString &tag = names[i];
            out += QLatin1String("<");
            out += tag;
            out += QLatin1String(">");
            writeRows(out, **n, QString(QStringLiteral("ROW") + tag));
            out += QLatin1String("</");
            out += tag;
            out += QLatin1String(">");
        }
        out += QLatin1String("</");
        out += rowTag;
        out += u'>';
    }
}

void writeFields(QString &out, const QList<CdsFieldDef> &fields)
{
    out += QLatin1String("<FIELDS>");
    const QStringList names = attrNames(fields);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const CdsFieldDef &f = fields[i];
        const TypeName &tn = typeNameOf(f.type);
        out += QLatin1String("<FIELD");
        appendAttr(out, u"attrname", names[i]);
        // Needed only when attrNames changed the name or the field came with a separate attribute;
        // the reader restores the caller's name from it.
        if (names[i] != f.name)
            appendAttr(out, u"fieldname", f.name);
        appendAttr(out, u"fieldtype", QString::fromLatin1(tn.fieldtype));
        if (f.readOnly)
            appendAttr(out, u"readonly", u"true");
        if (f.required)
            appendAttr(out, u"required", u"true");
        // The subtype that was read wins over the table's own, which preserves subtypes that
        // typeFromXml mapped to a fallback type.
        const QString subtype = f.subtype.isEmpty() ? QString::fromLatin1(tn.subtype) : f.subtype;
        if (!subtype.isEmpty())
            appendAttr(out, u"SUBTYPE", subtype);
        if (f.type == CdsFieldType::Bcd)
            appendAttr(out, u"DECIMALS", QString::number(f.decimals));
        // Size 0 means no limit and is written as no WIDTH at all. Wide strings count bytes here,
        // so 20 characters give 40.
        if (f.size > 0)
            appendAttr(out, u"WIDTH",
                       QString::number(f.type == CdsFieldType::WideString ? f.size * 2 : f.size));
        for (const auto &[n, v] : f.extraAttrs)
            appendAttr(out, n, v);
        // The nested definitions stand inside the FIELD element, FIELDS first and PARAMS after,
        // where readFields looks for them.
        if (f.type == CdsFieldType::DataSet && f.nested) {
            out += u'>';
            writeFields(out, f.nested->fields);
            writeParams(out, *f.nested);
            out += QLatin1String("</FIELD>");
        } else {
            out += QLatin1String("/>");
        }
    }
    out += QLatin1String("</FIELDS>");
}

void writeParams(QString &out, const CdsPacket &p)
{
    out += QLatin1String("<PARAMS");
    for (const auto &[n, v] : p.params)
        appendAttr(out, n, v);
    // 0 stands for no stored value, so the attribute is left out. readParams keeps it out of the
    // list above, so it cannot appear twice.
    if (p.autoIncValue > 0)
        appendAttr(out, u"AUTOINCVALUE", QString::number(p.autoIncValue));
    out += QLatin1String("/>");
}

} // namespace

CdsPacket cdsReadXmlPacket(const QByteArray &data)
{
    if (data.trimmed().isEmpty())
        throw Error(QStringLiteral("the file is empty"));
    // The reader works on pointers into this array, so it has to stay alive until read() returns.
    // The finished packet owns its strings and does not need it.
    const QByteArray utf8 = packetUtf8(data);
    const qsizetype start = utf8.indexOf('<');
    // Anything but white space before the first "<" means the content is not XML, which gets a
    // clearer message than a tokenizer error would.
    if (start < 0 || !utf8.left(start).trimmed().isEmpty())
        throw Error(QStringLiteral("the file is no XML data packet (the binary form of "
                                   "data files is not supported)"));
    return Reader(utf8).read();
}

QByteArray cdsWriteXmlPacket(const CdsPacket &packet)
{
    QString out;
    // A rough estimate of 16 characters per field plus 16 for the row tag, to avoid repeated
    // growth: 1000 rows of 9 fields reserve 4096 + 1000 * 16 * 10 = 164096. A wrong guess costs
    // only time or memory.
    out.reserve(4096 + qsizetype(packet.rows.size()) * 16 * (packet.fields.size() + 1));
    // Names no encoding, which packetUtf8 takes as UTF-8, the form returned below.
    out += QLatin1String("<?xml version=\"1.0\" standalone=\"yes\"?>");
    out += QLatin1String("<DATAPACKET Version=\"2.0\"><METADATA>");
    // The definitions must precede the rows, as the reader refuses ROWDATA that comes before
    // METADATA.
    writeFields(out, packet.fields);
    writeParams(out, packet);
    out += QLatin1String("</METADATA><ROWDATA>");
    writeRows(out, packet, u"ROW");
    out += QLatin1String("</ROWDATA></DATAPACKET>");
    return out.toUtf8();
}

} // namespace vx

#include "core/CdsXmlPacket.h"

#include "platform/Errors.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <QTime>
#include <QXmlStreamReader>

namespace vx {

namespace {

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
    for (const auto &n : kTypeNames)
        if (n.type == t)
            return n;
    return kTypeNames[0];
}

bool typeFromXml(const QString &fieldtype, const QString &subtype, bool hasWidth,
                 CdsFieldType &out)
{
    const TypeName *plain = nullptr;
    for (const auto &n : kTypeNames) {
        if (fieldtype.compare(QLatin1String(n.fieldtype), Qt::CaseInsensitive) != 0)
            continue;
        if (subtype.compare(QLatin1String(n.subtype), Qt::CaseInsensitive) == 0) {
            // bin.hex without subtype holds fixed-size bytes only when it has a width.
            out = n.type == CdsFieldType::Bytes && !hasWidth ? CdsFieldType::Blob : n.type;
            return true;
        }
        if (!plain)
            plain = &n;
    }
    if (!plain)
        return false;
    // A bin.hex of a subtype of its own is some kind of blob.
    out = plain->type == CdsFieldType::Memo ? CdsFieldType::Blob : plain->type;
    return true;
}

// ---------------------------------------------------------------- text decoding

const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool decodeUtf8Strict(const QByteArray &bytes, QString &out)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = dec.decode(bytes);
    return !dec.hasError();
}

QString declaredEncoding(const QByteArray &data)
{
    if (!data.startsWith("<?xml"))
        return {};
    const qsizetype end = data.indexOf("?>");
    if (end < 0)
        return {};
    const QByteArray decl = data.left(end);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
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

QString decodePacketText(const QByteArray &data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder dec(data.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                       : QStringDecoder::Utf16BE);
        return dec.decode(data.mid(2));
    }
    const QString enc = declaredEncoding(data);
    if (enc.isEmpty() || enc == QLatin1String("utf-8") || enc == QLatin1String("utf8")) {
        QString text;
        if (decodeUtf8Strict(data, text))
            return text;
    }
    // Older programs wrote the system code page without saying so.
    return cdsDecodeWindows1252(data);
}

bool isXmlChar(uint c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Character references to control characters make the XML parser give up; older
// writers produced them. Such characters carry nothing a user can see: drop them.
void dropForbiddenCharRefs(QString &text)
{
    qsizetype at = text.indexOf(QLatin1String("&#"));
    while (at >= 0) {
        qsizetype p = at + 2;
        const bool hex = p < text.size() && (text[p] == u'x' || text[p] == u'X');
        if (hex)
            ++p;
        const qsizetype digits = p;
        auto isDigit = [hex](char16_t ch) {
            return (ch >= '0' && ch <= '9')
                || (hex && ((ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F')));
        };
        while (p < text.size() && p - digits < 9 && isDigit(text[p].unicode()))
            ++p;
        if (p > digits && p < text.size() && text[p] == u';') {
            bool ok = false;
            const uint code = QStringView(text).mid(digits, p - digits).toUInt(&ok, hex ? 16 : 10);
            if (ok && !isXmlChar(code)) {
                text.remove(at, p + 1 - at);
                at = text.indexOf(QLatin1String("&#"), at);
                continue;
            }
        }
        at = text.indexOf(QLatin1String("&#"), at + 2);
    }
}

QString memoText(const QByteArray &bytes, CdsFieldType type)
{
    if (type == CdsFieldType::WideMemo) {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        return dec.decode(bytes);
    }
    QString text;
    if (decodeUtf8Strict(bytes, text))
        return text;
    return cdsDecodeWindows1252(bytes);
}

QByteArray memoBytes(const QString &text, CdsFieldType type)
{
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
        l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return l;
    }();
    return c;
}

class Reader
{
public:
    explicit Reader(const QString &text) : m_xml(text) {}

    CdsPacket read()
    {
        if (!m_xml.readNextStartElement()) {
            checkXml();
            fail(QStringLiteral("no XML data packet"));
        }
        if (m_xml.name() != QLatin1String("DATAPACKET"))
            fail(QStringLiteral("the document is no data packet (root element \"%1\")")
                     .arg(m_xml.name().toString()));
        CdsPacket packet;
        bool haveMeta = false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("METADATA")) {
                readMetadata(packet);
                haveMeta = true;
            } else if (m_xml.name() == QLatin1String("ROWDATA")) {
                if (!haveMeta)
                    fail(QStringLiteral("row data before the field definitions"));
                readRows(packet, QStringLiteral("ROW"));
            } else {
                m_xml.skipCurrentElement();
            }
        }
        checkXml();
        while (!m_xml.atEnd())
            m_xml.readNext(); // anything after the packet must still be well-formed
        checkXml();
        if (!haveMeta)
            fail(QStringLiteral("the field definitions (METADATA) are missing"));
        return packet;
    }

private:
    [[noreturn]] void fail(const QString &what)
    {
        throw Error(QStringLiteral("%1 (line %2)").arg(what).arg(m_xml.lineNumber()));
    }

    void checkXml()
    {
        if (m_xml.hasError()) {
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                fail(QStringLiteral("the file ends too early; it is truncated"));
            fail(QStringLiteral("malformed XML: %1").arg(m_xml.errorString()));
        }
    }

    void readMetadata(CdsPacket &packet)
    {
        bool haveFields = false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("FIELDS")) {
                readFields(packet.fields);
                haveFields = true;
            } else if (m_xml.name() == QLatin1String("PARAMS")) {
                readParams(packet);
            } else {
                m_xml.skipCurrentElement();
            }
        }
        checkXml();
        if (!haveFields)
            fail(QStringLiteral("the field definitions (FIELDS) are missing"));
    }

    void readParams(CdsPacket &packet)
    {
        for (const auto &a : m_xml.attributes()) {
            const QString name = a.qualifiedName().toString();
            if (name.compare(QLatin1String("AUTOINCVALUE"), Qt::CaseInsensitive) == 0) {
                bool ok = false;
                packet.autoIncValue = a.value().toLongLong(&ok);
                if (!ok || packet.autoIncValue < 0)
                    fail(QStringLiteral("invalid AUTOINCVALUE \"%1\"").arg(a.value().toString()));
            } else if (name.compare(QLatin1String("CHANGE_LOG"), Qt::CaseInsensitive) != 0
                       && name.compare(QLatin1String("DATASET_DELTA"), Qt::CaseInsensitive) != 0) {
                // The change log is resolved while reading and not written again.
                packet.params.append({name, a.value().toString()});
            }
        }
        m_xml.skipCurrentElement();
    }

    void readFields(QList<CdsFieldDef> &fields)
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("FIELD")) {
                m_xml.skipCurrentElement();
                continue;
            }
            CdsFieldDef def;
            QString fieldtype, attrName, fieldName;
            bool hasWidth = false;
            int width = 0;
            for (const auto &a : m_xml.attributes()) {
                const QString n = a.qualifiedName().toString();
                const QString v = a.value().toString();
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
                        fail(QStringLiteral("invalid %1 \"%2\" of field \"%3\"").arg(n, v, attrName));
                    if (n == QLatin1String("WIDTH")) {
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
            if (attrName.isEmpty())
                fail(QStringLiteral("a field definition has no name"));
            if (fieldtype.isEmpty())
                fail(QStringLiteral("field \"%1\" has no type").arg(attrName));
            if (!typeFromXml(fieldtype, def.subtype, hasWidth, def.type))
                fail(QStringLiteral("field \"%1\" has the unknown type \"%2\"").arg(attrName, fieldtype));
            def.name = fieldName.isEmpty() ? attrName : fieldName;
            if (def.name != attrName)
                def.attrName = attrName;
            def.size = def.type == CdsFieldType::WideString ? width / 2 : width;
            for (const auto &f : fields)
                if (f.name.compare(def.name, Qt::CaseInsensitive) == 0
                    || f.rowAttr() == def.rowAttr())
                    fail(QStringLiteral("field \"%1\" is defined twice").arg(def.name));

            // A nested table brings its own FIELDS and PARAMS.
            auto nested = std::make_shared<CdsPacket>();
            bool haveNested = false;
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() == QLatin1String("FIELDS")) {
                    readFields(nested->fields);
                    haveNested = true;
                } else if (m_xml.name() == QLatin1String("PARAMS")) {
                    readParams(*nested);
                } else {
                    m_xml.skipCurrentElement();
                }
            }
            checkXml();
            if (def.type == CdsFieldType::DataSet) {
                if (!haveNested)
                    fail(QStringLiteral("nested field \"%1\" has no field definitions").arg(def.name));
                def.nested = nested;
            }
            fields.append(std::move(def));
        }
        checkXml();
    }

    struct RowContext
    {
        QHash<QString, int> byAttr;
        quint64 nextId = 1;
    };

    void readRows(CdsPacket &packet, const QString &rowTag)
    {
        RowContext ctx;
        for (int i = 0; i < packet.fields.size(); ++i)
            ctx.byAttr.insert(packet.fields[i].rowAttr(), i);
        CdsRow *original = nullptr; // the last row logged as an original version
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != rowTag) {
                m_xml.skipCurrentElement();
                continue;
            }
            int rowState = 0;
            const QXmlStreamAttributes attrs = m_xml.attributes();
            if (attrs.hasAttribute(QLatin1String("RowState"))) {
                bool ok = false;
                rowState = attrs.value(QLatin1String("RowState")).toInt(&ok);
                if (!ok)
                    fail(QStringLiteral("invalid RowState \"%1\"")
                             .arg(attrs.value(QLatin1String("RowState")).toString()));
            }
            // Change-log flags: 1 original version, 2 deleted, 4 inserted, 8 modified.
            const bool modified = rowState & 8;
            const bool deleted = rowState & 2;
            if (modified && original) {
                readRowValues(packet, ctx, attrs, *original); // changes apply to the original
                original = nullptr;
                continue;
            }
            auto row = std::make_unique<CdsRow>();
            row->id = ctx.nextId++;
            row->values.resize(packet.fields.size());
            readRowValues(packet, ctx, attrs, *row);
            original = nullptr;
            if (deleted)
                continue;
            if (rowState & 1)
                original = row.get();
            packet.rows.push_back(std::move(row));
        }
        checkXml();
    }

    void readRowValues(const CdsPacket &packet, const RowContext &ctx,
                       const QXmlStreamAttributes &attrs, CdsRow &row)
    {
        for (const auto &a : attrs) {
            const QString name = a.qualifiedName().toString();
            auto it = ctx.byAttr.find(name);
            if (it == ctx.byAttr.end())
                continue; // RowState and attributes of fields this table lacks
            const CdsFieldDef &def = packet.fields[*it];
            row.values[*it] = parseValue(def, a.value());
        }
        // Nested tables stand as child elements named after their field.
        while (m_xml.readNextStartElement()) {
            auto it = ctx.byAttr.find(m_xml.name().toString());
            if (it == ctx.byAttr.end() || packet.fields[*it].type != CdsFieldType::DataSet) {
                m_xml.skipCurrentElement();
                continue;
            }
            const CdsFieldDef &def = packet.fields[*it];
            auto nested = std::make_shared<CdsPacket>();
            nested->fields = def.nested->fields;
            nested->params = def.nested->params;
            nested->autoIncValue = def.nested->autoIncValue;
            readRows(*nested, QStringLiteral("ROW") + def.rowAttr());
            row.values[*it] = std::shared_ptr<const CdsPacket>(std::move(nested));
        }
        checkXml();
    }

    [[noreturn]] void badValue(const CdsFieldDef &def, QStringView text)
    {
        QString shown = text.left(40).toString();
        if (text.size() > 40)
            shown += QStringLiteral("...");
        fail(QStringLiteral("invalid %1 value \"%2\" in field \"%3\"")
                 .arg(cdsTypeName(def.type), shown, def.name));
    }

    static bool digits(QStringView s, qsizetype from, qsizetype n, int &out)
    {
        if (from + n > s.size())
            return false;
        out = 0;
        for (qsizetype i = from; i < from + n; ++i) {
            if (!s[i].isDigit() || s[i].unicode() > '9')
                return false;
            out = out * 10 + (s[i].unicode() - '0');
        }
        return true;
    }

    // "hh:nn:ss" with an optional "mmm"; returns the characters read, 0 on error.
    static qsizetype parseTime(QStringView s, qsizetype at, int &h, int &m, int &sec, int &ms)
    {
        if (!digits(s, at, 2, h) || s.size() < at + 8 || s[at + 2] != u':'
            || !digits(s, at + 3, 2, m) || s[at + 5] != u':' || !digits(s, at + 6, 2, sec))
            return 0;
        ms = 0;
        qsizetype n = 8;
        if (s.size() >= at + 11 && digits(s, at + 8, 3, ms))
            n = 11;
        if (!QTime::isValid(h, m, sec, ms))
            return 0;
        return n;
    }

    CdsValue parseValue(const CdsFieldDef &def, QStringView text)
    {
        switch (cdsValueKind(def.type)) {
        case CdsValueKind::Text:
            if (text.isEmpty())
                return {};
            if (def.type == CdsFieldType::Memo || def.type == CdsFieldType::WideMemo
                || def.type == CdsFieldType::FmtMemo) {
                auto r = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
                if (!r)
                    badValue(def, text);
                return memoText(*r, def.type);
            }
            return text.toString();
        case CdsValueKind::Int: {
            bool ok = false;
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
                if (!ok)
                    badValue(def, text);
                return v;
            }
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
            if (def.type == CdsFieldType::Time) {
                if (parseTime(text, 0, h, mi, s, ms) != text.size())
                    badValue(def, text);
                return cdsEncodeDateTime(1899, 12, 30, h, mi, s, ms);
            }
            if (!digits(text, 0, 4, y) || !digits(text, 4, 2, mo) || !digits(text, 6, 2, d)
                || !QDate::isValid(y, mo, d))
                badValue(def, text);
            if (text.size() > 8) {
                if (text[8] != u'T' || parseTime(text, 9, h, mi, s, ms) != text.size() - 9)
                    badValue(def, text);
            }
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
            break;
        }
        return {};
    }

    QXmlStreamReader m_xml;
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
        case '\r': out += QLatin1String("&#13;"); break;
        case '\n': out += QLatin1String("&#10;"); break;
        case '\t': out += QLatin1String("&#9;"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                break; // no XML 1.0 document can carry it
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
    out += u' ';
    out += name;
    out += QLatin1String("=\"");
    appendEscaped(out, value);
    out += u'"';
}

QString twoDigits(int v) { return QString::number(v).rightJustified(2, u'0'); }

QString formatValue(const CdsFieldDef &def, const CdsValue &value)
{
    if (const auto *i = std::get_if<qint64>(&value))
        return QString::number(*i);
    if (const auto *b = std::get_if<bool>(&value))
        return *b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (const auto *s = std::get_if<QString>(&value)) {
        if (cdsValueKind(def.type) == CdsValueKind::Text && def.type != CdsFieldType::Memo
            && def.type != CdsFieldType::WideMemo && def.type != CdsFieldType::FmtMemo)
            return *s;
        return QString::fromLatin1(memoBytes(*s, def.type).toBase64());
    }
    if (const auto *bytes = std::get_if<QByteArray>(&value))
        return QString::fromLatin1(bytes->toBase64());
    if (const auto *d = std::get_if<double>(&value)) {
        if (!cdsIsDateKind(def.type))
            return QString::number(*d, 'g', QLocale::FloatingPointShortest);
        int y, mo, day, h, mi, s, ms;
        if (!cdsDecodeDateTime(*d, y, mo, day, h, mi, s, ms))
            return {};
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
void writeParams(QString &out, const CdsPacket &p);

void writeRows(QString &out, const CdsPacket &p, QStringView rowTag)
{
    for (const auto &row : p.rows) {
        out += u'<';
        out += rowTag;
        bool hasNested = false;
        for (int i = 0; i < p.fields.size() && i < int(row->values.size()); ++i) {
            const CdsValue &v = row->values[i];
            if (cdsIsNull(v))
                continue;
            if (std::holds_alternative<std::shared_ptr<const CdsPacket>>(v)) {
                hasNested = true;
                continue;
            }
            const QString text = formatValue(p.fields[i], v);
            if (text.isEmpty())
                continue;
            appendAttr(out, p.fields[i].rowAttr(), text);
        }
        if (!hasNested) {
            out += QLatin1String("/>");
            continue;
        }
        out += u'>';
        for (int i = 0; i < p.fields.size() && i < int(row->values.size()); ++i) {
            const auto *n = std::get_if<std::shared_ptr<const CdsPacket>>(&row->values[i]);
            if (!n || !*n)
                continue;
            const QString &tag = p.fields[i].rowAttr();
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
    for (const auto &f : fields) {
        const TypeName &tn = typeNameOf(f.type);
        out += QLatin1String("<FIELD");
        appendAttr(out, u"attrname", f.rowAttr());
        if (!f.attrName.isEmpty() && f.attrName != f.name)
            appendAttr(out, u"fieldname", f.name);
        appendAttr(out, u"fieldtype", QString::fromLatin1(tn.fieldtype));
        if (f.readOnly)
            appendAttr(out, u"readonly", u"true");
        if (f.required)
            appendAttr(out, u"required", u"true");
        const QString subtype = f.subtype.isEmpty() ? QString::fromLatin1(tn.subtype) : f.subtype;
        if (!subtype.isEmpty())
            appendAttr(out, u"SUBTYPE", subtype);
        if (f.type == CdsFieldType::Bcd)
            appendAttr(out, u"DECIMALS", QString::number(f.decimals));
        if (f.size > 0)
            appendAttr(out, u"WIDTH",
                       QString::number(f.type == CdsFieldType::WideString ? f.size * 2 : f.size));
        for (const auto &[n, v] : f.extraAttrs)
            appendAttr(out, n, v);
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
    if (p.autoIncValue > 0)
        appendAttr(out, u"AUTOINCVALUE", QString::number(p.autoIncValue));
    out += QLatin1String("/>");
}

} // namespace

QString cdsDecodeWindows1252(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        d[i] = c >= 0x80 && c < 0xA0 ? QChar(kCp1252High[c - 0x80]) : QChar(c);
    }
    return out;
}

CdsPacket cdsReadXmlPacket(const QByteArray &data)
{
    if (data.trimmed().isEmpty())
        throw Error(QStringLiteral("the file is empty"));
    QString text = decodePacketText(data);
    const qsizetype start = text.indexOf(u'<');
    if (start < 0 || !text.left(start).trimmed().isEmpty())
        throw Error(QStringLiteral("the file is no XML data packet (a binary data file "
                                   "must be saved in the XML form first)"));
    dropForbiddenCharRefs(text);
    return Reader(text).read();
}

QByteArray cdsWriteXmlPacket(const CdsPacket &packet)
{
    QString out;
    out.reserve(4096 + qsizetype(packet.rows.size()) * 16 * (packet.fields.size() + 1));
    out += QLatin1String("<?xml version=\"1.0\" standalone=\"yes\"?>");
    out += QLatin1String("<DATAPACKET Version=\"2.0\"><METADATA>");
    writeFields(out, packet.fields);
    writeParams(out, packet);
    out += QLatin1String("</METADATA><ROWDATA>");
    writeRows(out, packet, u"ROW");
    out += QLatin1String("</ROWDATA></DATAPACKET>");
    return out.toUtf8();
}

} // namespace vx

/*
 * Reads and writes streams of tagged values: a "TPF0" signature, then names and values, where a
 * tag byte says how the following bytes are laid out. StreamReader works on the buffer m_data,
 * which fill tops up from a device if there is one; readValue builds a StreamValue tree, while
 * skipValue and bufferedExtent walk the same layout without building it. StreamWriter appends to
 * its own m_data, and flush passes that on to the sink. A change to the layout of a type therefore
 * has to be made in readValue, skipValue, bufferedExtent and writeValue together. Damaged input is
 * reported by throwing StreamError.
 */
#include "generalutils/ComponentStream.h"

#include "platform/Cp1252.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vx::stored {

namespace {

// Nesting deeper than this is taken as a damaged file: it keeps a crafted
// stream from exhausting the stack.
constexpr int MaxDepth = 64;

bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

} // namespace

// --- StreamValue ---

bool StreamValue::isInteger() const
{
    // Currency is left out although its data is in the integer field too, because there it is a
    // scaled amount.
    return type == ValueType::Int8 || type == ValueType::Int16 || type == ValueType::Int32
        || type == ValueType::Int64;
}

bool StreamValue::isNumber() const
{
    switch (type) {
    case ValueType::Extended: case ValueType::Single: case ValueType::Double:
    case ValueType::Date: case ValueType::Currency:
        return true;
    default:
        return isInteger();
    }
}

bool StreamValue::isText() const
{
    return type == ValueType::String || type == ValueType::LString || type == ValueType::WString
        || type == ValueType::UTF8String;
}

bool StreamValue::isIdent() const
{
    // The two truth values count as identifiers, since they carry their names "True" and "False"
    // in text.
    return type == ValueType::Ident || type == ValueType::False || type == ValueType::True;
}

double StreamValue::toNumber() const
{
    if (isInteger())
        return double(integer);
    // Currency is held in units of 1/10000: 12345 stands for 1.2345.
    if (type == ValueType::Currency)
        return double(integer) / 10000.0;
    // Types that are no number end up here too, so callers should ask isNumber first.
    return number;
}

StreamValue StreamValue::fromInteger(qint64 v)
{
    StreamValue r;
    r.type = ValueType::Int64; // the writer picks the smallest width
    r.integer = v;
    return r;
}

StreamValue StreamValue::fromExtended(double v)
{
    StreamValue r;
    r.type = ValueType::Extended;
    r.number = v;
    return r;
}

StreamValue StreamValue::fromDate(double v)
{
    StreamValue r;
    r.type = ValueType::Date;
    r.number = v;
    return r;
}

StreamValue StreamValue::fromString(const QString &s)
{
    StreamValue r;
    // ASCII text takes one byte per character, so the character count can be tested against the
    // one-byte length: 255 characters still fit String, 256 need LString. Other text goes out as
    // UTF-16, which does not depend on the system code page.
    if (isAscii(s))
        r.type = s.size() <= 255 ? ValueType::String : ValueType::LString;
    else
        r.type = ValueType::WString;
    r.text = s;
    return r;
}

StreamValue StreamValue::fromIdent(const QString &s)
{
    StreamValue r;
    r.type = ValueType::Ident;
    r.text = s;
    return r;
}

StreamValue StreamValue::fromBool(bool b)
{
    StreamValue r;
    r.type = b ? ValueType::True : ValueType::False;
    r.text = b ? QStringLiteral("True") : QStringLiteral("False");
    return r;
}

StreamValue StreamValue::fromSet(const QStringList &names)
{
    StreamValue r;
    r.type = ValueType::Set;
    r.names = names;
    return r;
}

StreamValue StreamValue::fromBinary(const QByteArray &data)
{
    StreamValue r;
    r.type = ValueType::Binary;
    r.binary = data;
    return r;
}

StreamValue StreamValue::fromList(std::vector<StreamValue> values)
{
    StreamValue r;
    r.type = ValueType::List;
    r.list = std::move(values);
    return r;
}

// --- 80-bit extended ---

double extendedToDouble(const unsigned char b[10])
{
    // Bytes 0 to 7 hold the mantissa, lowest byte first; bytes 8 and 9 hold the 15-bit exponent
    // and, in the top bit, the sign. For 1.0 the mantissa is 2^63 and the exponent 16383, so the
    // result is 2^63 * 2^-63.
    quint64 mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | b[i];
    const int exponent = ((b[9] & 0x7f) << 8) | b[8];
    const bool negative = b[9] & 0x80;
    double v;
    // The shift in the second case drops the explicit integer bit; if nothing else is set the
    // value is infinity, otherwise it is not a number.
    if (exponent == 0 && mantissa == 0)
        v = 0.0;
    else if (exponent == 0x7fff)
        v = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::quiet_NaN();
    else
        // value = mantissa * 2^(exponent - 16383 - 63); ldexp handles the
        // ranges a double cannot hold (to zero or infinity).
        v = std::ldexp(double(mantissa), exponent - 16383 - 63);
    // Applied to zero as well, so a negative zero survives.
    return negative ? -v : v;
}

void doubleToExtended(double v, unsigned char b[10])
{
    // Zero needs nothing more than these cleared bytes and the sign.
    std::memset(b, 0, 10);
    const bool negative = std::signbit(v);
    int exponent = 0;
    quint64 mantissa = 0;
    if (std::isnan(v)) {
        exponent = 0x7fff;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(v)) {
        exponent = 0x7fff;
        mantissa = 0x8000000000000000ull;
    } else if (v != 0.0) {
        int e = 0;
        // For 2.5 frexp gives 0.625 and e = 2, so the mantissa is 0xA000000000000000 and the
        // exponent 16384; extendedToDouble turns that back into 2.5.
        const double frac = std::frexp(std::fabs(v), &e); // [0.5, 1)
        // 64 significant bits with the integer bit explicit; a double's 53
        // bits fit exactly.
        mantissa = quint64(std::ldexp(frac, 64));
        // frexp scales to [0.5, 1) but the format to [1, 2), hence the 1 taken off.
        exponent = e - 1 + 16383;
    }
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<unsigned char>(mantissa >> (8 * i));
    b[8] = static_cast<unsigned char>(exponent & 0xff);
    b[9] = static_cast<unsigned char>(((exponent >> 8) & 0x7f) | (negative ? 0x80 : 0));
}

// --- StreamReader ---

namespace {
// Read-ahead of a reader on a device.
constexpr qsizetype ReadBlock = 1 << 20;
} // namespace

// A sequential device has no usable size, so m_deviceLeft is not set for it, and remaining() asks
// for the bytes available instead.
StreamReader::StreamReader(QIODevice *device) : m_device(device)
{
    // Asked once: a file's size costs a system call.
    if (!device->isSequential())
        m_deviceLeft = std::max<qint64>(0, device->size() - device->pos());
}

// Makes n unread bytes available at m_pos and says whether that worked. It may move or reallocate
// the buffer, so pointers and views into m_data do not outlive a call that has to read.
bool StreamReader::fill(qsizetype n)
{
    if (n <= m_data.size() - m_pos)
        return true;
    if (!m_device || n < 0)
        return false;
    // Drop what was read and is not marked, then read at least a block.
    const qsizetype keep = m_mark >= 0 ? std::min(m_mark, m_pos) : m_pos;
    // The read position and the mark are offsets into m_data and must move down by what was
    // removed in front of them.
    if (keep > 0) {
        m_data.remove(0, keep);
        m_pos -= keep;
        if (m_mark >= 0)
            m_mark -= keep;
    }
    // A device may deliver less than asked for, so this repeats until n bytes are there.
    while (m_data.size() - m_pos < n) {
        const qsizetype want = std::max(ReadBlock, n - (m_data.size() - m_pos));
        const qsizetype had = m_data.size();
        // Grown before the read and cut back to what arrived, so no unfilled bytes remain after a
        // short or failed read.
        m_data.resize(had + want);
        const qint64 got = m_device->read(m_data.data() + had, want);
        m_data.resize(had + std::max<qint64>(0, got));
        // No more data or an error. What earlier rounds brought stays in the buffer and can still
        // be read.
        if (got <= 0)
            return false;
        if (m_deviceLeft >= 0)
            m_deviceLeft = std::max<qint64>(0, m_deviceLeft - got);
    }
    return true;
}

void StreamReader::needMore(qsizetype n)
{
    if (n < 0 || !fill(n))
        throw StreamError{QStringLiteral("unexpected end of stream")};
}

bool StreamReader::atEnd()
{
    // May read from the device, as the buffer alone cannot tell whether more follows.
    return !fill(1);
}

qsizetype StreamReader::remaining() const
{
    // Unread bytes in the buffer plus those still in the device, without reading any.
    qsizetype left = m_data.size() - m_pos;
    if (m_device)
        left += m_deviceLeft >= 0 ? m_deviceLeft : m_device->bytesAvailable();
    return left;
}

QByteArray StreamReader::take(qsizetype n)
{
    // Checked against remaining() before need() runs, so a damaged length is refused before the
    // buffer is grown to that size.
    if (n < 0 || (n > m_data.size() - m_pos && n > remaining()))
        throw StreamError{QStringLiteral("unexpected end of stream")};
    need(n);
    QByteArray r = m_data.mid(m_pos, n);
    m_pos += n;
    return r;
}

void StreamReader::setMark()
{
    // From here on fill keeps the bytes behind this position, even after they are read, so the
    // buffer grows with the distance from the mark.
    m_mark = m_pos;
}

qint64 StreamReader::readIntLE(int size)
{
    need(size);
    // The pointer is taken after need(), which can reallocate the buffer.
    const char *bytes = m_data.constData() + m_pos;
    m_pos += size;
    quint64 v = 0;
    // Starts at the highest byte, which is stored last. A single byte 0xFF gives 255, has its top
    // bit set and is extended to -1 below; eight bytes fill the result and need no extension.
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | quint8(bytes[i]);
    // sign-extend
    if (size < 8 && (v & (quint64(1) << (size * 8 - 1))))
        v |= ~quint64(0) << (size * 8);
    return qint64(v);
}

qint32 StreamReader::readLength(int unitSize)
{
    const qint64 n = readIntLE(4);
    // n counts units, so it is compared with the units that fit: with 10 bytes left and a unit of
    // 2, at most 5 pass. This keeps a false length from causing a huge allocation.
    if (n < 0 || n > remaining() / unitSize)
        throw StreamError{QStringLiteral("length beyond the end of the stream")};
    return qint32(n);
}

void StreamReader::readSignature()
{
    if (take(4) != "TPF0")
        throw StreamError{QStringLiteral("not a component stream")};
}

QString StreamReader::readShortString()
{
    const int n = readByte();
    // The length byte counts bytes of the system code page, not characters.
    return vx::fromSystemCodePage(take(n));
}

QByteArrayView StreamReader::readShortBytes()
{
    const int n = readByte();
    need(n);
    // Points into the buffer without copying; use it before the next read, which may move the
    // buffer.
    const QByteArrayView bytes = QByteArrayView(m_data).sliced(m_pos, n);
    m_pos += n;
    return bytes;
}

StreamValue StreamReader::readValue()
{
    return readValue(0);
}

std::vector<StreamProperty> StreamReader::readProperties()
{
    return readProperties(0);
}

// Reads name and value pairs up to the end mark. That mark is a zero byte, the same as an empty
// name, so a property cannot have an empty name.
std::vector<StreamProperty> StreamReader::readProperties(int depth)
{
    std::vector<StreamProperty> props;
    while (!endOfList()) {
        StreamProperty p;
        p.name = readShortString();
        p.value = readValue(depth + 1);
        props.push_back(std::move(p));
    }
    return props;
}

StreamValue StreamReader::readValue(int depth)
{
    if (depth > MaxDepth)
        throw StreamError{QStringLiteral("values nested too deeply")};
    StreamValue v;
    const quint8 tag = readByte();
    // Tested before the cast, so the switch below sees only known tags. Double is the highest one
    // accepted, and a type with a higher tag would need this limit moved here and in skipValue.
    if (tag > quint8(ValueType::Double))
        throw StreamError{QStringLiteral("unknown value type %1").arg(tag)};
    v.type = ValueType(tag);
    switch (v.type) {
    case ValueType::Null: case ValueType::Nil:
        break;
    case ValueType::False: case ValueType::True:
        v.text = v.type == ValueType::True ? QStringLiteral("True") : QStringLiteral("False");
        break;
    case ValueType::List:
        while (!endOfList())
            v.list.push_back(readValue(depth + 1));
        break;
    case ValueType::Int8: v.integer = readIntLE(1); break;
    case ValueType::Int16: v.integer = readIntLE(2); break;
    case ValueType::Int32: v.integer = readIntLE(4); break;
    case ValueType::Int64: v.integer = readIntLE(8); break;
    // Stays a scaled integer, so no digit is lost; toNumber does the division.
    case ValueType::Currency: v.integer = readIntLE(8); break;
    case ValueType::Extended: {
        const QByteArray b = take(10);
        v.number = extendedToDouble(reinterpret_cast<const unsigned char *>(b.constData()));
        break;
    }
    case ValueType::Single: {
        // The sign extension of readIntLE is cut off by the cast, leaving the 32 stored bits,
        // which are copied rather than converted.
        const quint32 bits = quint32(readIntLE(4));
        float f;
        std::memcpy(&f, &bits, 4);
        v.number = f;
        break;
    }
    case ValueType::Double: case ValueType::Date: {
        const quint64 bits = quint64(readIntLE(8));
        std::memcpy(&v.number, &bits, 8);
        break;
    }
    case ValueType::String: case ValueType::Ident:
        v.text = readShortString();
        break;
    case ValueType::LString:
        v.text = vx::fromSystemCodePage(take(readLength(1)));
        break;
    case ValueType::WString: {
        // The length counts UTF-16 units of two bytes each, so it is checked in units and doubled
        // for take.
        const QByteArray b = take(qsizetype(readLength(2)) * 2);
        v.text.resize(b.size() / 2);
        // Put together byte by byte, lowest first, so the result does not depend on the byte order
        // of the machine.
        for (qsizetype i = 0; i < v.text.size(); ++i)
            v.text[i] = QChar(char16_t(quint8(b[2 * i]) | (quint8(b[2 * i + 1]) << 8)));
        break;
    }
    case ValueType::UTF8String:
        v.text = QString::fromUtf8(take(readLength(1)));
        break;
    case ValueType::Binary:
        v.binary = take(readLength(1));
        break;
    case ValueType::Set:
        // The set has no count; an empty name ends it.
        for (;;) {
            const QString name = readShortString();
            if (name.isEmpty())
                break;
            v.names.append(name);
        }
        break;
    case ValueType::Collection:
        for (std::optional<qint64> order; nextCollectionItem(&order);) {
            StreamCollectionItem item;
            item.hasOrder = order.has_value();
            item.order = order.value_or(0);
            // The values inside are read at depth + 2, so a collection uses up two levels of the
            // limit; skipValue and bufferedExtent count the same way.
            item.properties = readProperties(depth + 1);
            v.items.push_back(std::move(item));
        }
        break;
    }
    return v;
}

// Length in bytes of the value at offset at, tag included, or -1 when it is damaged, too deep or
// not wholly in the buffer. It neither reads from the device nor throws, so -1 does not say which
// of these it was.
qsizetype StreamReader::bufferedExtent(qsizetype at, int depth) const
{
    const qsizetype end = m_data.size();
    const auto *d = reinterpret_cast<const quint8 *>(m_data.constData());
    const auto le32 = [&](qsizetype i) {
        // The top byte is taken as signed, so a negative length shows up as negative and is
        // refused below.
        return qint64(d[i]) | qint64(d[i + 1]) << 8 | qint64(d[i + 2]) << 16 | qint64(qint8(d[i + 3])) << 24;
    };
    if (depth > MaxDepth || at >= end)
        return -1;
    qsizetype i = at + 1;
    // Values of a fixed size after the tag; -1 for those with a length or inside.
    static constexpr qint8 fixed[] = {0, -1, 1, 2, 4, 10, -1, -1, 0, 0, -1, -1, -1, 0, -1, 4, 8, 8, -1, 8, -1, 8};
    const quint8 tag = d[at];
    if (tag >= sizeof fixed)
        return -1;
    if (fixed[tag] >= 0) {
        i += fixed[tag];
        return i <= end ? i - at : -1;
    }
    switch (ValueType(tag)) {
    case ValueType::String: case ValueType::Ident:
        if (i >= end)
            return -1;
        // One length byte and the characters it announces. i may now lie beyond the buffer; the
        // test at the end catches that.
        i += 1 + d[i];
        break;
    case ValueType::LString: case ValueType::UTF8String: case ValueType::Binary: case ValueType::WString: {
        if (i + 4 > end)
            return -1;
        const qint64 n = le32(i) * (tag == quint8(ValueType::WString) ? 2 : 1);
        if (n < 0)
            return -1;
        i += 4 + n;
        break;
    }
    case ValueType::List:
        while (i < end && d[i] != 0) {
            const qsizetype n = bufferedExtent(i, depth + 1);
            if (n < 0)
                return -1;
            i += n;
        }
        // Steps over the zero that ends the list. If the loop stopped because the buffer ran out,
        // this pushes i past end and the result becomes -1.
        ++i;
        break;
    case ValueType::Set:
        while (i < end && d[i] != 0)
            i += 1 + d[i];
        ++i;
        break;
    case ValueType::Collection:
        while (i < end && d[i] != 0) {
            const quint8 t = d[i];
            // An item may start with its order number, which comes before the List tag.
            if (t == quint8(ValueType::Int8) || t == quint8(ValueType::Int16) || t == quint8(ValueType::Int32))
                i += 1 + fixed[t];
            if (i >= end || d[i] != quint8(ValueType::List))
                return -1;
            ++i;
            while (i < end && d[i] != 0) {
                i += 1 + d[i]; // the property's name
                // A shortcut past the recursive call. It needs the length byte within the buffer;
                // otherwise the call below finds the value incomplete.
                if (i + 1 < end && d[i] == quint8(ValueType::String)) { // most values: at once
                    i += 2 + d[i + 1];
                    continue;
                }
                const qsizetype n = bufferedExtent(i, depth + 2);
                if (n < 0)
                    return -1;
                i += n;
            }
            ++i;
        }
        ++i;
        break;
    default:
        return -1;
    }
    return i <= end ? i - at : -1;
}

// Shows the bytes of the next value without moving on. The view is empty when the value could not
// be measured, and the caller can then still use readValue or skipValue from the same position. A
// later read may make the view invalid.
QByteArrayView StreamReader::peekValueBytes()
{
    constexpr qsizetype kAtMost = 1 << 16;
    qsizetype n = bufferedExtent(m_pos, 0);
    // Reads ahead only when the first look fails. The request is capped by what remains, since
    // fill fails when it cannot get the full amount. fill may change m_pos, so the offset is taken
    // afresh for the second look.
    if (n < 0 && fill(std::min<qsizetype>(kAtMost, std::max<qsizetype>(1, remaining()))))
        n = bufferedExtent(m_pos, 0);
    return n < 0 ? QByteArrayView() : QByteArrayView(m_data).sliced(m_pos, n);
}

// Returns true with the position at the first property of the item, false once the collection has
// ended. The caller must read or skip the properties, end mark included, before calling again.
bool StreamReader::nextCollectionItem(std::optional<qint64> *order)
{
    // Cleared first, so an item without a number does not inherit that of the item before.
    if (order)
        order->reset();
    if (endOfList())
        return false;
    const quint8 next = peekByte();
    if (next == quint8(ValueType::Int8) || next == quint8(ValueType::Int16) || next == quint8(ValueType::Int32)) {
        const qint64 v = readValue(1).integer;
        if (order)
            *order = v;
    }
    if (readByte() != quint8(ValueType::List))
        throw StreamError{QStringLiteral("collection item without its list")};
    return true;
}

void StreamReader::skipValue()
{
    skipValue(0);
}

// Walks the value as readValue does, building nothing.
void StreamReader::skipValue(int depth)
{
    if (depth > MaxDepth)
        throw StreamError{QStringLiteral("values nested too deeply")};
    const quint8 tag = readByte();
    if (tag > quint8(ValueType::Double))
        throw StreamError{QStringLiteral("unknown value type %1").arg(tag)};
    const auto skip = [this](qsizetype n) {
        // Same check as in take: the length is refused before need() tries to buffer that much.
        if (n > m_data.size() - m_pos && n > remaining())
            throw StreamError{QStringLiteral("unexpected end of stream")};
        need(n);
        m_pos += n;
    };
    switch (ValueType(tag)) {
    case ValueType::Null: case ValueType::Nil: case ValueType::False: case ValueType::True:
        break;
    case ValueType::List:
        while (!endOfList())
            skipValue(depth + 1);
        break;
    case ValueType::Int8: skip(1); break;
    case ValueType::Int16: skip(2); break;
    case ValueType::Int32: case ValueType::Single: skip(4); break;
    case ValueType::Int64: case ValueType::Currency: case ValueType::Double: case ValueType::Date:
        skip(8);
        break;
    case ValueType::Extended: skip(10); break;
    case ValueType::String: case ValueType::Ident: skip(readByte()); break;
    case ValueType::LString: case ValueType::UTF8String: case ValueType::Binary:
        skip(readLength(1));
        break;
    case ValueType::WString: skip(qsizetype(readLength(2)) * 2); break;
    case ValueType::Set:
        // The zero length that ends the set also ends the loop.
        while (const int n = readByte())
            skip(n);
        break;
    case ValueType::Collection:
        while (nextCollectionItem()) {
            while (!endOfList()) {
                skip(readByte()); // the property's name
                skipValue(depth + 2);
            }
        }
        break;
    }
}

// --- StreamWriter ---

void StreamWriter::flush()
{
    if (!m_sink || m_data.isEmpty())
        return;
    // A short write counts as a failure; the data is not cleared then, as the throw comes first.
    if (m_sink->write(m_data) != m_data.size())
        throw StreamError{QStringLiteral("Cannot write the data. %1").arg(m_sink->errorString())};
    m_data.resize(0); // keeps the block for the next round
}

void StreamWriter::writeSignature()
{
    m_data.append("TPF0", 4);
}

void StreamWriter::writeIntLE(qint64 v, int size)
{
    // Lowest byte first, the order readIntLE expects. The unsigned cast makes negative values
    // shift as plain bits.
    for (int i = 0; i < size; ++i)
        writeByte(quint8(quint64(v) >> (8 * i)));
}

void StreamWriter::writeInteger(qint64 v)
{
    // The ranges are signed because the reader extends the sign: 200 goes out as Int16, since the
    // single byte 0xC8 would come back as -56.
    if (v >= -128 && v <= 127) {
        writeByte(quint8(ValueType::Int8));
        writeIntLE(v, 1);
    } else if (v >= -32768 && v <= 32767) {
        writeByte(quint8(ValueType::Int16));
        writeIntLE(v, 2);
    } else if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
        writeByte(quint8(ValueType::Int32));
        writeIntLE(v, 4);
    } else {
        writeByte(quint8(ValueType::Int64));
        writeIntLE(v, 8);
    }
}

void StreamWriter::writeShortString(const QString &s)
{
    const QByteArray bytes = vx::toSystemCodePage(s);
    // Measured after the conversion, because the length byte counts encoded bytes.
    if (bytes.size() > 255)
        throw StreamError{QStringLiteral("name too long for the stream: %1").arg(s.left(40))};
    writeByte(quint8(bytes.size()));
    m_data.append(bytes);
}

void StreamWriter::writeProperty(const QString &name, const StreamValue &v)
{
    writeShortString(name);
    writeValue(v);
}

void StreamWriter::writeValue(const StreamValue &v)
{
    switch (v.type) {
    // Whatever width the value was read with, writeInteger chooses the tag from the number itself:
    // an Int64 holding 5 leaves as Int8. It writes its own tag, so this must return before the
    // general tag is written.
    case ValueType::Int8: case ValueType::Int16: case ValueType::Int32: case ValueType::Int64:
        writeInteger(v.integer);
        return;
    default:
        break;
    }
    writeByte(quint8(v.type));
    switch (v.type) {
    case ValueType::Null: case ValueType::Nil: case ValueType::False: case ValueType::True:
    case ValueType::Int8: case ValueType::Int16: case ValueType::Int32: case ValueType::Int64:
        break; // no data, or written above
    case ValueType::List:
        for (const StreamValue &item : v.list)
            writeValue(item);
        writeEndOfList();
        break;
    case ValueType::Currency:
        writeIntLE(v.integer, 8);
        break;
    case ValueType::Extended: {
        unsigned char b[10];
        doubleToExtended(v.number, b);
        m_data.append(reinterpret_cast<const char *>(b), 10);
        break;
    }
    case ValueType::Single: {
        // A value that came from a Single passes through the double unchanged; any other is
        // rounded to float precision here.
        const float f = float(v.number);
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        writeIntLE(bits, 4);
        break;
    }
    case ValueType::Double: case ValueType::Date: {
        quint64 bits;
        std::memcpy(&bits, &v.number, 8);
        writeIntLE(qint64(bits), 8);
        break;
    }
    case ValueType::String: case ValueType::Ident:
        writeShortString(v.text);
        break;
    case ValueType::LString: {
        const QByteArray bytes = vx::toSystemCodePage(v.text);
        // The length is that of the converted bytes, which can differ from the number of
        // characters in text.
        writeIntLE(bytes.size(), 4);
        m_data.append(bytes);
        break;
    }
    case ValueType::WString:
        // Counts UTF-16 units, unlike the byte lengths of the other long texts, matching
        // readLength(2) in the reader.
        writeIntLE(v.text.size(), 4);
        for (QChar c : v.text)
            writeIntLE(c.unicode(), 2);
        break;
    case ValueType::UTF8String: {
        const QByteArray bytes = v.text.toUtf8();
        writeIntLE(bytes.size(), 4);
        m_data.append(bytes);
        break;
    }
    case ValueType::Binary:
        writeIntLE(v.binary.size(), 4);
        m_data.append(v.binary);
        break;
    case ValueType::Set:
        // An empty name among these would read back as the end of the set.
        for (const QString &name : v.names)
            writeShortString(name);
        writeByte(0);
        break;
    case ValueType::Collection:
        for (const StreamCollectionItem &item : v.items) {
            // Written without a property name, directly before the List tag, where
            // nextCollectionItem looks for it.
            if (item.hasOrder)
                writeInteger(item.order);
            writeByte(quint8(ValueType::List));
            for (const StreamProperty &p : item.properties)
                writeProperty(p.name, p.value);
            writeEndOfList();
        }
        // Each item has closed its own list above; this second mark closes the collection.
        writeEndOfList();
        break;
    }
}

} // namespace vx::stored

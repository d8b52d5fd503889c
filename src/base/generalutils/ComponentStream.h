#pragma once
// The binary component stream ("TPF0"): typed values and the byte-level reader
// and writer. Which values an object writes is decided in muClasses.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QIODevice;

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace vx::stored {

// Tag byte in front of every value; the numbers are the file format.
enum class ValueType : quint8 {
    Null = 0, List, Int8, Int16, Int32, Extended, String, Ident, False, True,
    Binary, Set, LString, Nil, Collection, Single, Currency, Date, WString,
    Int64, UTF8String, Double
};

struct StreamProperty;
struct StreamCollectionItem;

// One value as read from or to be written to a stream.
struct StreamValue
{
    ValueType type = ValueType::Null;
    qint64 integer = 0;   // Int8..Int64; Currency as its raw value (units of 1/10000)
    double number = 0;    // Extended, Single, Double, Date
    QString text;         // String, LString, WString, UTF8String, Ident
    QByteArray binary;    // Binary
    QStringList names;    // Set
    std::vector<StreamValue> list;                // List
    std::vector<StreamCollectionItem> items;      // Collection

    bool isInteger() const;
    bool isNumber() const;  // integer, floating point, currency or date
    bool isText() const;    // one of the string kinds
    // Ident, or False/True spelled as names.
    bool isIdent() const;
    double toNumber() const;

    static StreamValue fromInteger(qint64 v);
    static StreamValue fromExtended(double v);
    static StreamValue fromDate(double v);
    static StreamValue fromString(const QString &s);
    static StreamValue fromIdent(const QString &s);
    static StreamValue fromBool(bool b);
    static StreamValue fromSet(const QStringList &names);
    static StreamValue fromBinary(const QByteArray &data);
    static StreamValue fromList(std::vector<StreamValue> values);
};

struct StreamProperty
{
    QString name; // dotted for nested objects: "Summary.PageRank"
    StreamValue value;
};

struct StreamCollectionItem
{
    bool hasOrder = false;
    qint64 order = 0;
    std::vector<StreamProperty> properties;
};

// Raised by StreamReader on a truncated or malformed stream.
struct StreamError
{
    QString message;
};

// x87 80-bit extended precision <-> double.
double extendedToDouble(const unsigned char bytes[10]);
void doubleToExtended(double v, unsigned char bytes[10]);

// Reads values from a byte buffer, or from a device a block at a time; every
// length is checked against what is left, so a damaged stream raises
// StreamError and never over-allocates.
class StreamReader
{
public:
    explicit StreamReader(const QByteArray &data) : m_data(data) {}
    // Reads from device as it goes; only a window of the stream is held.
    explicit StreamReader(QIODevice *device);

    void readSignature();
    bool atEnd();
    qsizetype remaining() const;
    // True (and consumes it) when the next byte is the end-of-list marker.
    bool endOfList()
    {
        if (peekByte() != 0)
            return false;
        ++m_pos;
        return true;
    }
    quint8 peekByte()
    {
        if (m_pos >= m_data.size())
            need(1);
        return quint8(m_data.constData()[m_pos]);
    }
    quint8 readByte()
    {
        const quint8 b = peekByte();
        ++m_pos;
        return b;
    }
    QString readShortString(); // length byte + system code page bytes
    // The same as its bytes, valid until the next read.
    QByteArrayView readShortBytes();
    StreamValue readValue();
    // Passes over one value without building it.
    void skipValue();
    // Starts the next item of a collection: false, with the end marker read,
    // when there is none; else the item's order (when it has one, into order)
    // and the list that opens it are read.
    bool nextCollectionItem(std::optional<qint64> *order = nullptr);
    // Name + value pairs up to the end-of-list marker.
    std::vector<StreamProperty> readProperties();

    // The bytes of the value at the reader, not consumed, valid until the next
    // read: empty when the value does not fit a block or is damaged, which
    // leaves the reader to the other calls. skipBytes passes over them.
    QByteArrayView peekValueBytes();
    void skipBytes(qsizetype n) { m_pos += n; }

    // A place to come back to: the bytes from it on stay buffered until the
    // mark is cleared, and sinceMark() shows those read since.
    void setMark();
    void clearMark() { m_mark = -1; }
    void rewindToMark() { m_pos = m_mark; }
    QByteArrayView sinceMark() const { return QByteArrayView(m_data).sliced(m_mark, m_pos - m_mark); }

private:
    StreamValue readValue(int depth);
    // Length of the value at buffer offset at when all of it is buffered, else -1.
    qsizetype bufferedExtent(qsizetype at, int depth) const;
    void skipValue(int depth);
    std::vector<StreamProperty> readProperties(int depth);
    // Makes n bytes from the current position available; false when the
    // stream ends first.
    bool fill(qsizetype n);
    void need(qsizetype n)
    {
        if (n < 0 || n > m_data.size() - m_pos)
            needMore(n);
    }
    void needMore(qsizetype n);
    QByteArray take(qsizetype n);
    qint64 readIntLE(int size);
    qint32 readLength(int unitSize);

    QByteArray m_data;
    qsizetype m_pos = 0;
    QIODevice *m_device = nullptr;
    qint64 m_deviceLeft = -1; // bytes the device has still to give; -1 when it cannot tell
    qsizetype m_mark = -1;
};

// Writes values into a buffer, or through it to a device: with a sink the
// buffer is handed on whenever it has grown past a block at the end of a list,
// so a large stream is never held whole.
class StreamWriter
{
public:
    StreamWriter() = default;
    explicit StreamWriter(QIODevice *sink) : m_sink(sink) {}

    void writeSignature();
    void writeByte(quint8 b) { grow(1)[0] = char(b); }
    void writeEndOfList()
    {
        writeByte(0);
        if (m_sink && m_data.size() >= kBlock)
            flush();
    }
    // Raises StreamError when the text does not fit a length byte.
    void writeShortString(const QString &s);
    void writeValue(const StreamValue &v);
    void writeProperty(const QString &name, const StreamValue &v);
    // Bytes already in stream form.
    void writeRaw(QByteArrayView bytes)
    {
        if (!bytes.isEmpty())
            std::memcpy(grow(bytes.size()), bytes.data(), std::size_t(bytes.size()));
    }
    // Room for n bytes in stream form at the end, to be filled at once.
    char *writeSpace(qsizetype n) { return grow(n); }
    // What is not yet handed to the sink (all of it without one).
    const QByteArray &data() const { return m_data; }
    // Empties the buffer, keeping its room.
    void clear() { m_data.resize(0); }
    // Hands the rest to the sink; raises StreamError when it refuses data.
    void finish() { flush(); }

private:
    static constexpr qsizetype kBlock = 1 << 20;
    // n more bytes at the end of the buffer, to be filled; the room grows by
    // doubling.
    char *grow(qsizetype n)
    {
        const qsizetype at = m_data.size();
        if (at + n > m_data.capacity())
            m_data.reserve(std::max(at + n, 2 * m_data.capacity()));
        m_data.resize(at + n);
        return m_data.data() + at;
    }
    void flush();
    void writeIntLE(qint64 v, int size);
    void writeInteger(qint64 v);
    QByteArray m_data;
    QIODevice *m_sink = nullptr;
};

} // namespace vx::stored

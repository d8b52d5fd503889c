#pragma once
// The binary component stream ("TPF0"): typed values and the byte-level reader
// and writer. Which values an object writes is decided in muClasses.
#include <QByteArray>
#include <QString>
#include <QStringList>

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

// Reads values from a byte buffer; every length is checked against what is
// left, so a damaged stream raises StreamError and never over-allocates.
class StreamReader
{
public:
    explicit StreamReader(const QByteArray &data) : m_data(data) {}

    void readSignature();
    bool atEnd() const { return m_pos >= m_data.size(); }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    // True (and consumes it) when the next byte is the end-of-list marker.
    bool endOfList();
    quint8 peekByte() const;
    quint8 readByte();
    QString readShortString(); // length byte + system code page bytes
    StreamValue readValue();
    // Name + value pairs up to the end-of-list marker.
    std::vector<StreamProperty> readProperties();

private:
    StreamValue readValue(int depth);
    std::vector<StreamProperty> readProperties(int depth);
    QByteArray take(qsizetype n);
    qint64 readIntLE(int size);
    qint32 readLength(int unitSize);

    QByteArray m_data;
    qsizetype m_pos = 0;
};

class StreamWriter
{
public:
    void writeSignature();
    void writeByte(quint8 b) { m_data.append(char(b)); }
    void writeEndOfList() { writeByte(0); }
    // Raises StreamError when the text does not fit a length byte.
    void writeShortString(const QString &s);
    void writeValue(const StreamValue &v);
    void writeProperty(const QString &name, const StreamValue &v);
    const QByteArray &data() const { return m_data; }

private:
    void writeIntLE(qint64 v, int size);
    void writeInteger(qint64 v);
    QByteArray m_data;
};

} // namespace vx::stored

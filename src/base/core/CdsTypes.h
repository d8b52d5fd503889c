#pragma once
// The in-memory form of a client-dataset table: field definitions, rows and the
// packet parameters, shared by the dataset, its stores and the packet reader/writer.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <variant>
#include <vector>

namespace vx {

enum class CdsFieldType {
    String,     // "string"
    FixedChar,  // "string" SUBTYPE="FixedChar"
    Guid,       // "string" SUBTYPE="Guid"
    WideString, // "string.uni" (WIDTH counts bytes)
    ShortInt,   // "i1"
    Byte,       // "ui1"
    SmallInt,   // "i2"
    Word,       // "ui2"
    Integer,    // "i4"
    AutoInc,    // "i4" SUBTYPE="Autoinc"
    LongWord,   // "ui4"
    LargeInt,   // "i8"
    Boolean,    // "boolean"
    Float,      // "r8"
    Single,     // "r4"
    Currency,   // "r8" SUBTYPE="Money"
    Bcd,        // "fixed" with DECIMALS
    Date,       // "date", yyyymmdd
    Time,       // "time", hh:nn:ssmmm
    DateTime,   // "dateTime", yyyymmddThh:nn:ssmmm
    TimeStamp,  // "SQLdateTime", same text as dateTime
    Memo,       // "bin.hex" SUBTYPE="Text"
    WideMemo,   // "bin.hex" SUBTYPE="WideText"
    FmtMemo,    // "bin.hex" SUBTYPE="Formatted"
    Blob,       // "bin.hex" SUBTYPE="Binary"
    Graphic,    // "bin.hex" SUBTYPE="Graphics"
    Bytes,      // "bin.hex" without subtype, fixed WIDTH
    DataSet,    // "nested"
};

enum class CdsValueKind { Null, Int, Float, Bool, Text, Bytes, Nested };

CdsValueKind cdsValueKind(CdsFieldType t);
bool cdsIsText(CdsFieldType t);      // string kinds and text memos
bool cdsIsDateKind(CdsFieldType t);  // stored as TDateTime
QString cdsTypeName(CdsFieldType t); // for messages

struct CdsPacket;

// Empty = null. Integers of every width as qint64; floats, currency, BCD and
// date/time (days since 1899-12-30) as double; strings and memos as text;
// binary blobs as bytes; a nested table as an immutable shared packet.
using CdsValue = std::variant<std::monostate, qint64, double, bool, QString, QByteArray,
                              std::shared_ptr<const CdsPacket>>;

inline bool cdsIsNull(const CdsValue &v) { return std::holds_alternative<std::monostate>(v); }

struct CdsFieldDef
{
    QString name;     // the name callers use
    QString attrName; // the attribute in the packet's rows; the name when empty
    CdsFieldType type = CdsFieldType::String;
    int size = 0;     // characters for strings (0 = unlimited), bytes for Bytes, precision for Bcd
    int decimals = 0; // Bcd
    bool required = false;
    bool readOnly = false;
    QString subtype;  // SUBTYPE as read; the type's own subtype when empty
    QList<QPair<QString, QString>> extraAttrs; // further FIELD attributes, kept as read
    std::shared_ptr<const CdsPacket> nested;   // field definitions of a nested table

    const QString &rowAttr() const { return attrName.isEmpty() ? name : attrName; }
};

struct CdsRow
{
    quint64 id = 0; // unique within its table; stable while the row lives
    std::vector<CdsValue> values;
};

struct CdsPacket
{
    QList<CdsFieldDef> fields;
    std::vector<std::unique_ptr<CdsRow>> rows;
    QList<QPair<QString, QString>> params; // PARAMS attributes, AUTOINCVALUE excepted
    qint64 autoIncValue = 0;               // next value; 0 = none stored
    bool storeRowIds = false;              // rows carry the ids their store knows them by

    int fieldIndex(const QString &name) const; // case-insensitive, -1 when absent
};

std::shared_ptr<CdsPacket> cdsClonePacket(const CdsPacket &p);

// TDateTime <-> calendar. Days since 1899-12-30; before that date the fraction
// still counts forward from midnight (the class library's convention).
double cdsEncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0, int msec = 0);
// False when the value lies outside the calendar range.
bool cdsDecodeDateTime(double value, int &year, int &month, int &day, int &hour,
                       int &minute, int &second, int &msec);

} // namespace vx

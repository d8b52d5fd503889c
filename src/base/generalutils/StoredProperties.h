#pragma once
// Per-class property metadata of stored objects, read once per class from its
// Q_PROPERTY, Q_ENUM and Q_CLASSINFO("Defaults"/"Dates") declarations. It drives
// the binary stream, the XML form and Assign alike.
#include <QList>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QString>
#include <QStringList>
#include <QVariant>

class QObject;
class TPersistent;

namespace vx::stored {

enum class PropKind {
    Integer,    // int and narrower
    Int64,
    Boolean,
    Enum,
    Set,        // TSet<E>
    Float,      // double
    Single,     // float
    Date,       // TDateTime (double marked in "Dates")
    String,
    Object,     // a TPersistent (TStrings, TCollection, TPicture, nested object)
    Unsupported
};

struct PropInfo
{
    QMetaProperty property;
    QString name;
    PropKind kind = PropKind::Unsupported;
    QMetaEnum enumerator;     // Enum, and the member type of a Set
    bool stored = true;       // STORED false keeps it out of both forms
    bool writable = false;
    bool hasDefault = false;
    bool always = false;      // listed in "Always": written even when zero or empty
    qint64 defaultValue = 0;  // ordinal, Boolean 0/1, or set bits
    QString typeName;         // as the XML form names it
    int typeKind = 0;         // XML "kind" number
    QByteArray streamName;    // the name as the binary stream writes it
};

// Properties of a class in file order (inherited first), QObject's own left out.
const QList<PropInfo> &classProperties(const QMetaObject *mo);
const PropInfo *findProperty(const QMetaObject *mo, const QString &name); // ignoring case
// The same for a plain ASCII name as the stream holds it, searched from
// property *from on (set past the match): streams keep the declared order.
// nullptr also for a dotted or non-ASCII name, which findProperty answers.
const PropInfo *findPropertyAscii(const QMetaObject *mo, QByteArrayView name, int *from);

// Ordinal values of Integer/Int64/Boolean/Enum/Set properties (set: bits),
// read from the object or from a value already read.
qint64 readOrdinal(const QObject *obj, const PropInfo &p);
qint64 ordinalOf(const QVariant &v, const PropInfo &p);
bool writeOrdinal(QObject *obj, const PropInfo &p, qint64 value);
// Float/Single/Date
double readFloat(const QObject *obj, const PropInfo &p);
bool writeFloat(QObject *obj, const PropInfo &p, double value);
QString readString(const QObject *obj, const PropInfo &p);
bool writeString(QObject *obj, const PropInfo &p, const QString &value);
TPersistent *readObject(const QObject *obj, const PropInfo &p);

// Enumeration member names, looked up ignoring letter case; -1 when unknown.
qint64 enumValue(const QMetaEnum &e, const QString &name);
QString enumName(const QMetaEnum &e, qint64 value);
// Set members; false when a name is not a member.
bool setFromNames(const QMetaEnum &e, const QStringList &names, quint64 *bits);
QStringList setNames(const QMetaEnum &e, quint64 bits);

// Whether a value belongs in the stored forms: not when not stored, not
// writable, or equal to its declared default; strings when not empty, floating
// point values when not zero, string lists when not empty. A property listed
// in "Always" is written whatever its value.
bool shouldStore(const QObject *obj, const PropInfo &p);
// The same for a value of a scalar property already read (without the checks
// that need the object).
bool shouldStoreValue(const QVariant &v, const PropInfo &p);

// The properties of a freshly created object whose value differs from the
// class's declared default, those whose text, number or list would not be
// written when empty or zero although the constructor sets something else
// (they read back as that; they belong in "Always"), and declared defaults
// that name no property or do not parse. A test of each stored class checks
// its constructor against its declarations with this.
QStringList defaultMismatches(const QObject *freshObject);

// Copies every property that both objects have by the metadata.
void assignProperties(TPersistent *target, const TPersistent *source);

} // namespace vx::stored

/*
 * Turns a class's Qt property declarations into a table of storable properties, and reads, writes
 * and copies values through it. The first lookup for a class builds its table under a mutex; later
 * lookups get the same table, so the references and pointers handed out stay valid. Set types have
 * to be registered before the first lookup of a class that uses them, because a table is never
 * rebuilt. Integers, Booleans, enumerations and sets all pass through one qint64 form, on which
 * the default checks and the copying rest.
 */
#include "generalutils/StoredProperties.h"

#include "generalutils/muClasses.h"

#include <QHash>
#include <QMetaClassInfo>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace vx::stored {

namespace {

// What one class's declarations come to. lowerLatin1 runs parallel to properties and byLowerName
// holds indexes into it, so the list must not be reordered once buildMeta has filled the other
// two.
struct ClassMeta
{
    QList<PropInfo> properties;
    QStringList declarationErrors;
    QHash<QString, int> byLowerName; // a reader looks up every name it meets
    std::vector<QByteArray> lowerLatin1; // per property, for names read as bytes
};

// Guards both the set type registry and the table cache. It is not recursive: code that runs
// inside buildMeta would deadlock if it called classMeta or registerSetType.
QMutex &metaMutex()
{
    static QMutex m;
    return m;
}

// Keyed by QMetaType id. Callers must hold metaMutex; registerSetType takes it itself and
// buildMeta runs under the lock of classMeta.
std::unordered_map<int, QMetaEnum> &setTypes()
{
    static std::unordered_map<int, QMetaEnum> types;
    return types;
}

// Qt gives the meta object of the enclosing class for an enumeration, and that class knows the
// enumerator without its scope, so "TShape::Kind" is looked up as "Kind". Without a meta object or
// a match the result is invalid, and buildMeta leaves the property Unsupported.
QMetaEnum enumOfType(QMetaType mt)
{
    const QMetaObject *scope = mt.metaObject();
    if (!scope)
        return {};
    QByteArray name = mt.name();
    const qsizetype colons = name.lastIndexOf("::");
    if (colons >= 0)
        name = name.mid(colons + 2);
    const int index = scope->indexOfEnumerator(name.constData());
    return index < 0 ? QMetaEnum() : scope->enumerator(index);
}

bool inheritsPersistent(const QMetaObject *mo)
{
    return mo && mo->inherits(&TPersistent::staticMetaObject);
}

// Every "Name=Value" (or plain "Name") of a class-info key, base classes first.
QList<QPair<QString, QString>> classInfoEntries(const QMetaObject *mo, const char *key)
{
    QList<QPair<QString, QString>> entries;
    static const QRegularExpression separators(QStringLiteral("[\\s;]+"));
    for (int i = 0; i < mo->classInfoCount(); ++i) {
        const QMetaClassInfo info = mo->classInfo(i);
        if (qstrcmp(info.name(), key) != 0)
            continue;
        // Blanks and semicolons separate entries, so a value can contain neither. In "Defaults",
        // "Kinds=[a,b]" is one entry, but "Kinds=[a, b]" falls apart into "Kinds=[a," and "b]",
        // which both end as declaration errors.
        const QStringList tokens =
            QString::fromLatin1(info.value()).split(separators, Qt::SkipEmptyParts);
        for (const QString &token : tokens) {
            const qsizetype eq = token.indexOf(QLatin1Char('='));
            if (eq < 0)
                entries.append({token, QString()});
            else
                entries.append({token.left(eq), token.mid(eq + 1)});
        }
    }
    return entries;
}

// Gives a declared default in the same form as ordinalOf, so that shouldStoreValue can compare the
// two directly. *value counts only when the result is true; a failed parse may have changed it.
bool parseDefault(const PropInfo &p, const QString &text, qint64 *value)
{
    bool ok = false;
    switch (p.kind) {
    case PropKind::Integer:
    case PropKind::Int64:
        *value = text.toLongLong(&ok);
        return ok;
    case PropKind::Boolean:
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            *value = 1;
        else if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            *value = 0;
        else
            return false;
        return true;
    case PropKind::Enum:
        *value = enumValue(p.enumerator, text);
        return *value >= 0;
    // Brackets are optional. "[]" holds no names and gives 0; with members a = 0 and c = 2,
    // "[a,c]" sets bits 0 and 2, which is 5.
    case PropKind::Set: {
        QString body = text;
        if (body.startsWith(QLatin1Char('[')) && body.endsWith(QLatin1Char(']')))
            body = body.mid(1, body.size() - 2);
        quint64 bits = 0;
        if (!setFromNames(p.enumerator, body.split(QLatin1Char(','), Qt::SkipEmptyParts), &bits))
            return false;
        *value = qint64(bits);
        return true;
    }
    default:
        return false; // strings, floating point and objects have no declared defaults
    }
}

ClassMeta buildMeta(const QMetaObject *mo)
{
    ClassMeta meta;
    QStringList dates;
    for (const auto &entry : classInfoEntries(mo, "Dates"))
        dates.append(entry.first);

    // Qt numbers inherited properties first, so starting at QObject's count skips objectName,
    // which the stream holds separately as the component's name.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        PropInfo p;
        p.property = mo->property(i);
        p.name = QString::fromLatin1(p.property.name());
        p.stored = p.property.isStored();
        p.writable = p.property.isWritable();
        const QMetaType mt = p.property.metaType();
        switch (mt.id()) {
        case QMetaType::Bool:
            p.kind = PropKind::Boolean, p.typeName = QStringLiteral("Boolean"), p.typeKind = 3;
            break;
        case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort:
        case QMetaType::SChar: case QMetaType::UChar:
            p.kind = PropKind::Integer, p.typeName = QStringLiteral("Integer"), p.typeKind = 1;
            break;
        case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Long: case QMetaType::ULong:
            p.kind = PropKind::Int64, p.typeName = QStringLiteral("Int64"), p.typeKind = 16;
            break;
        case QMetaType::Double:
            // A date is an ordinary double to Qt; only its name in "Dates", in the same letter
            // case, sets it apart.
            if (dates.contains(p.name))
                p.kind = PropKind::Date, p.typeName = QStringLiteral("TDateTime");
            else
                p.kind = PropKind::Float, p.typeName = QStringLiteral("Double");
            p.typeKind = 4;
            break;
        case QMetaType::Float:
            p.kind = PropKind::Single, p.typeName = QStringLiteral("Single"), p.typeKind = 4;
            break;
        case QMetaType::QString:
            p.kind = PropKind::String, p.typeName = QStringLiteral("string"), p.typeKind = 18;
            break;
        // Enumerations, object pointers and sets have no fixed type id, so flags tell the first
        // two apart and the registry finds the sets. What matches none of them stays Unsupported.
        default:
            if (mt.flags() & QMetaType::IsEnumeration) {
                p.enumerator = enumOfType(mt);
                if (p.enumerator.isValid())
                    p.kind = PropKind::Enum, p.typeKind = 3,
                    p.typeName = QString::fromLatin1(p.enumerator.name());
            } else if ((mt.flags() & QMetaType::PointerToQObject)
                       && inheritsPersistent(mt.metaObject())) {
                p.kind = PropKind::Object, p.typeKind = 7;
                // An object is filled through its pointer and never replaced, so being readable is
                // enough and no WRITE accessor is needed.
                p.writable = p.property.isReadable();
                // Every string list class gets the same type name; the "Always" check further down
                // recognises lists by it.
                p.typeName = mt.metaObject()->inherits(&TStrings::staticMetaObject)
                                 ? QStringLiteral("TStrings")
                                 : QString::fromLatin1(mt.metaObject()->className());
            } else {
                auto it = setTypes().find(mt.id());
                if (it != setTypes().end()) {
                    p.kind = PropKind::Set, p.typeKind = 6, p.enumerator = it->second;
                    p.typeName = QString::fromLatin1(it->second.name()) + QLatin1Char('s');
                }
            }
            break;
        }
        // The property still joins the list, so a reader that meets its name in a stream finds it,
        // reads the value and drops it.
        if (p.kind == PropKind::Unsupported)
            meta.declarationErrors.append(p.name + QStringLiteral(": type not storable"));
        // Encoded once here, so that writing many objects of the class only copies the bytes.
        try {
            StreamWriter name;
            name.writeShortString(p.name);
            p.streamName = name.data();
        } catch (const StreamError &) {
            // too long for the stream: written (and refused) by name
        }
        meta.properties.append(p);
    }

    if (!dates.isEmpty()) {
        for (const QString &d : dates) {
            const auto it = std::find_if(meta.properties.cbegin(), meta.properties.cend(),
                                         [&](const PropInfo &p) { return p.name == d; });
            if (it == meta.properties.cend() || it->kind != PropKind::Date)
                meta.declarationErrors.append(d + QStringLiteral(": listed in Dates but no double property"));
        }
    }

    for (const auto &entry : classInfoEntries(mo, "Always")) {
        auto it = std::find_if(meta.properties.begin(), meta.properties.end(),
                               [&](const PropInfo &p) { return p.name == entry.first; });
        if (it == meta.properties.end())
            meta.declarationErrors.append(entry.first + QStringLiteral(": listed in Always but no property"));
        else if (it->kind == PropKind::Object && it->typeName != QStringLiteral("TStrings"))
            meta.declarationErrors.append(entry.first + QStringLiteral(": Always takes values and string lists only"));
        else
            it->always = true;
    }

    // Base class entries come first, so a derived class can override an inherited default: the
    // later value that parses replaces the earlier one.
    for (const auto &entry : classInfoEntries(mo, "Defaults")) {
        const QString &name = entry.first, &text = entry.second;
        auto it = std::find_if(meta.properties.begin(), meta.properties.end(),
                               [&](const PropInfo &p) { return p.name == name; });
        qint64 value = 0;
        if (it == meta.properties.end())
            meta.declarationErrors.append(name + QStringLiteral(": default for no property"));
        else if (!parseDefault(*it, text, &value))
            meta.declarationErrors.append(name + QStringLiteral(": default does not parse: ") + text);
        else
            it->hasDefault = true, it->defaultValue = value;
    }
    for (const QString &e : meta.declarationErrors)
        qWarning("%s: %s", mo->className(), qPrintable(e));
    // Runs backwards so that of two names equal in lower case the first declared is inserted last
    // and wins, as it would in a scan from the front.
    for (int i = int(meta.properties.size()); i-- > 0;)
        meta.byLowerName.insert(meta.properties[i].name.toLower(), i);
    for (const PropInfo &p : meta.properties)
        meta.lowerLatin1.push_back(p.name.toLower().toLatin1());
    return meta;
}

// The map owns each table through a pointer and drops none, so the reference outlives the lock. A
// finished table is not changed again, which lets callers read it without the mutex.
const ClassMeta &classMeta(const QMetaObject *mo)
{
    static std::unordered_map<const QMetaObject *, std::unique_ptr<ClassMeta>> cache;
    QMutexLocker lock(&metaMutex());
    auto it = cache.find(mo);
    if (it == cache.end())
        it = cache.emplace(mo, std::make_unique<ClassMeta>(buildMeta(mo))).first;
    return *it->second;
}

// Widens an enumeration's raw storage with its sign, so a one-byte -1 stays -1. Sizes other than
// 1, 2 and 4 are read as 8 bytes.
qint64 readSigned(const void *data, int size)
{
    switch (size) {
    case 1: { qint8 v; std::memcpy(&v, data, 1); return v; }
    case 2: { qint16 v; std::memcpy(&v, data, 2); return v; }
    case 4: { qint32 v; std::memcpy(&v, data, 4); return v; }
    default: { qint64 v; std::memcpy(&v, data, 8); return v; }
    }
}

} // namespace

// Ties a set type to the enumeration of its members and returns the type's id; a second call for
// the same type replaces the enumeration. Called too late, it leaves the set property Unsupported
// in the table already built.
int registerSetType(QMetaType setType, QMetaEnum elementEnum)
{
    QMutexLocker lock(&metaMutex());
    setTypes()[setType.id()] = elementEnum;
    return setType.id();
}

const QList<PropInfo> &classProperties(const QMetaObject *mo)
{
    return classMeta(mo).properties;
}

// Tries the hash of lower-case names first and scans the list only when that misses. Unsupported
// properties are found as well, so callers have to check the kind.
const PropInfo *findProperty(const QMetaObject *mo, const QString &name)
{
    const ClassMeta &meta = classMeta(mo);
    const int at = meta.byLowerName.value(name.toLower(), -1);
    if (at >= 0 && meta.properties[at].name.compare(name, Qt::CaseInsensitive) == 0)
        return &meta.properties[at];
    for (const PropInfo &p : meta.properties) // letters whose case rules differ
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// A stream in declared order needs one comparison for a property that directly follows the last
// match, plus one for each property left out between them. A miss leaves *from as it was.
const PropInfo *findPropertyAscii(const QMetaObject *mo, QByteArrayView name, int *from)
{
    for (const char c : name)
        if (quint8(c) >= 0x80 || c == '.')
            return nullptr;
    const ClassMeta &meta = classMeta(mo);
    const int n = int(meta.properties.size());
    const auto same = [&](int i) {
        const QByteArray &want = meta.lowerLatin1[std::size_t(i)];
        if (want.size() != name.size())
            return false;
        for (qsizetype k = 0; k < name.size(); ++k) {
            const char c = name[k];
            if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != want[k])
                return false;
        }
        return true;
    };
    // Starts at the hint and wraps round once, so a name out of order is still found. After a
    // match on the last of 5 properties the hint is 5, which is clamped to 4 before the search
    // goes on at 0. With no properties the loop never runs, so the modulo never divides by zero.
    for (int k = 0, i = std::clamp(*from, 0, std::max(0, n - 1)); k < n; ++k, i = (i + 1) % n) {
        if (same(i)) {
            *from = i + 1;
            return &meta.properties[i];
        }
    }
    return nullptr;
}

qint64 readOrdinal(const QObject *obj, const PropInfo &p)
{
    return ordinalOf(p.property.read(obj), p);
}

qint64 ordinalOf(const QVariant &v, const PropInfo &p)
{
    switch (p.kind) {
    case PropKind::Boolean:
        return v.toBool() ? 1 : 0;
    case PropKind::Integer:
    case PropKind::Int64:
        return v.toLongLong();
    case PropKind::Enum:
        return readSigned(v.constData(), v.metaType().sizeOf());
    // The set's storage is taken as 64 bits with member v at bit v. writeOrdinal builds the set
    // from the same 8 bytes, so a registered set type has to be exactly that size.
    case PropKind::Set: {
        quint64 bits = 0;
        std::memcpy(&bits, v.constData(), sizeof bits);
        return qint64(bits);
    }
    default:
        return 0;
    }
}

// The reverse of ordinalOf. False means that the value was refused, and the object left alone, or
// that the property's own write failed.
bool writeOrdinal(QObject *obj, const PropInfo &p, qint64 value)
{
    const QMetaType mt = p.property.metaType();
    switch (p.kind) {
    case PropKind::Boolean:
        return p.property.write(obj, QVariant(value != 0));
    case PropKind::Integer: {
        // Out of the property's range: leave it as it is.
        QVariant v(value);
        // The converted value has to equal the original: 70000 does not survive conversion to a
        // short, so it is refused and not stored as some other number.
        if (!v.convert(mt) || v.toLongLong() != value)
            return false;
        return p.property.write(obj, v);
    }
    case PropKind::Int64: {
        QVariant v(value);
        return v.convert(mt) && p.property.write(obj, v);
    }
    case PropKind::Enum: {
        if (!p.enumerator.valueToKey(int(value)))
            return false; // never a value outside the enumeration
        // QVariant copies as many bytes as the enumeration type has, so the number is first
        // narrowed to that size; copying the front of the qint64 would depend on byte order.
        qint64 raw = value;
        char buffer[8];
        switch (mt.sizeOf()) {
        case 1: { qint8 x = qint8(raw); std::memcpy(buffer, &x, 1); break; }
        case 2: { qint16 x = qint16(raw); std::memcpy(buffer, &x, 2); break; }
        case 4: { qint32 x = qint32(raw); std::memcpy(buffer, &x, 4); break; }
        default: std::memcpy(buffer, &raw, 8); break;
        }
        return p.property.write(obj, QVariant(mt, buffer));
    }
    case PropKind::Set: {
        const quint64 bits = quint64(value);
        return p.property.write(obj, QVariant(mt, &bits));
    }
    default:
        return false;
    }
}

double readFloat(const QObject *obj, const PropInfo &p)
{
    return p.property.read(obj).toDouble();
}

bool writeFloat(QObject *obj, const PropInfo &p, double value)
{
    if (p.kind == PropKind::Single)
        return p.property.write(obj, QVariant(float(value)));
    return p.property.write(obj, QVariant(value));
}

QString readString(const QObject *obj, const PropInfo &p)
{
    return p.property.read(obj).toString();
}

bool writeString(QObject *obj, const PropInfo &p, const QString &value)
{
    return p.property.write(obj, QVariant(value));
}

// Null when the property holds no pointer to a QObject, when that pointer is null, or when the
// object is not a TPersistent.
TPersistent *readObject(const QObject *obj, const PropInfo &p)
{
    const QVariant v = p.property.read(obj);
    if (!(v.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    QObject *o = *static_cast<QObject *const *>(v.constData());
    return qobject_cast<TPersistent *>(o);
}

// The exact pass comes first, so members that differ only in letter case are kept apart. Callers
// take any negative result as unknown.
qint64 enumValue(const QMetaEnum &e, const QString &name)
{
    for (int i = 0; i < e.keyCount(); ++i) // stored names mostly match exactly
        if (name == QLatin1String(e.key(i)))
            return e.value(i);
    for (int i = 0; i < e.keyCount(); ++i)
        if (name.compare(QLatin1String(e.key(i)), Qt::CaseInsensitive) == 0)
            return e.value(i);
    return -1;
}

QString enumName(const QMetaEnum &e, qint64 value)
{
    return QString::fromLatin1(e.valueToKey(int(value)));
}

// All or nothing: one unknown name, or a member outside 0 to 63, returns false and leaves *bits
// untouched. An empty list succeeds with 0.
bool setFromNames(const QMetaEnum &e, const QStringList &names, quint64 *bits)
{
    quint64 result = 0;
    for (const QString &name : names) {
        const qint64 v = enumValue(e, name.trimmed());
        if (v < 0 || v > 63)
            return false;
        result |= quint64(1) << v;
    }
    *bits = result;
    return true;
}

// Names come in the order of the enumeration, whatever order they were set in: bits 5 gives the
// members with values 0 and 2. Bits without a member are left out.
QStringList setNames(const QMetaEnum &e, quint64 bits)
{
    QStringList names;
    for (int i = 0; i < e.keyCount(); ++i) {
        const int v = e.value(i);
        if (v >= 0 && v < 64 && (bits & (quint64(1) << v)))
            names.append(QString::fromLatin1(e.key(i)));
    }
    return names;
}

bool shouldStore(const QObject *obj, const PropInfo &p)
{
    if (!p.stored || !p.writable)
        return false;
    switch (p.kind) {
    case PropKind::Unsupported:
        return false;
    // A collection is stored even when empty, so that reading it clears items the constructor
    // made. A nested object always passes here; its own properties are then judged one by one.
    case PropKind::Object: {
        const TPersistent *o = readObject(obj, p);
        if (!o)
            return false;
        if (auto s = qobject_cast<const TStrings *>(o))
            return p.always || s->Count() > 0;
        if (auto pic = qobject_cast<const TPicture *>(o))
            return !pic->IsEmpty();
        return true;
    }
    default:
        return shouldStoreValue(p.property.read(obj), p);
    }
}

// "Always" is tested first and so overrides a declared default. An ordinal without a declared
// default is written even when it is 0.
bool shouldStoreValue(const QVariant &v, const PropInfo &p)
{
    if (p.kind == PropKind::Unsupported || p.kind == PropKind::Object)
        return false;
    if (p.always)
        return true;
    switch (p.kind) {
    case PropKind::Float:
    case PropKind::Single:
    case PropKind::Date:
        return v.toDouble() != 0.0;
    case PropKind::String:
        return !v.toString().isEmpty();
    default:
        return !p.hasDefault || ordinalOf(v, p) != p.defaultValue;
    }
}

QStringList defaultMismatches(const QObject *freshObject)
{
    const ClassMeta &meta = classMeta(freshObject->metaObject());
    QStringList result = meta.declarationErrors;
    for (const PropInfo &p : meta.properties) {
        // A declared default that the constructor does not set would change data: with 5 declared
        // and 3 constructed, a value of 5 is left out on saving and comes back as 3.
        if (p.hasDefault && readOrdinal(freshObject, p) != p.defaultValue) {
            result.append(p.name);
            continue;
        }
        // Written only when not empty: an empty value would read back as the
        // constructor's.
        if (p.always || !p.stored || (!p.writable && p.kind != PropKind::Object))
            continue;
        bool setByConstructor = false;
        switch (p.kind) {
        case PropKind::String:
        case PropKind::Float:
        case PropKind::Single:
        case PropKind::Date:
            setByConstructor = shouldStoreValue(p.property.read(freshObject), p);
            break;
        case PropKind::Object:
            if (auto s = qobject_cast<const TStrings *>(readObject(freshObject, p)))
                setByConstructor = s->Count() > 0;
            break;
        default:
            break;
        }
        if (setByConstructor)
            result.append(p.name + QStringLiteral(": set when new but not written when empty; list it in Always"));
    }
    return result;
}

// Walks the target's properties in declared order and matches the source's by name, ignoring case.
// The two classes may differ; a property missing from the source or of another kind there keeps
// its value. Properties with STORED false are copied too.
void assignProperties(TPersistent *target, const TPersistent *source)
{
    if (!source || source == target)
        return;
    const QMetaObject *sourceMeta = source->metaObject();
    for (const PropInfo &p : classProperties(target->metaObject())) {
        const PropInfo *s = findProperty(sourceMeta, p.name);
        if (!s || s->kind != p.kind || !p.writable)
            continue;
        switch (p.kind) {
        case PropKind::Object:
            // The target keeps its own object and takes over the contents. A null source object is
            // passed on, so each Assign has to accept null.
            if (TPersistent *t = readObject(target, p))
                t->Assign(readObject(source, *s));
            break;
        case PropKind::Enum:
        case PropKind::Set:
            // The same number means different members in different enumerations, so ordinals are
            // copied only between identical types.
            if (s->property.metaType() == p.property.metaType())
                writeOrdinal(target, p, readOrdinal(source, *s));
            break;
        case PropKind::Boolean:
        case PropKind::Integer:
        case PropKind::Int64:
            writeOrdinal(target, p, readOrdinal(source, *s));
            break;
        case PropKind::Float:
        case PropKind::Single:
        case PropKind::Date:
            writeFloat(target, p, readFloat(source, *s));
            break;
        case PropKind::String:
            writeString(target, p, readString(source, *s));
            break;
        case PropKind::Unsupported:
            break;
        }
    }
}

} // namespace vx::stored

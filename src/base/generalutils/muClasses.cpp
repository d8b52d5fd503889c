/*
 * Implements string lists, collections, pictures and components, and moves a component tree to and
 * from its binary stream. A component is written as its class and object names, its properties, an
 * end mark, its children and a second end mark, and it is read back in that order. Properties are
 * found by name through the class's property table; values that are not declared properties go
 * through DefinedProperties and ReadDefinedProperty. A value nobody wants is still read, since
 * only that brings the reader to the next name. Loaded is called once the whole tree has been
 * read.
 */
#include "generalutils/muClasses.h"

#include "generalutils/ComponentStream.h"
#include "generalutils/ComponentXml.h"
#include "generalutils/StoredProperties.h"
#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>

using namespace vx::stored;

// --- TPersistent ---

void TPersistent::Assign(const TPersistent *source)
{
    assignProperties(this, source);
}

// Extra values that are not declared properties, written after the declared ones. A class that
// returns some here has to take the same names back in ReadDefinedProperty.
QList<QPair<QString, StreamValue>> TPersistent::DefinedProperties() const
{
    return {};
}

// False means the name or the form of the value was not accepted. By then the value has been taken
// off the stream, so refusing it does not disturb the reading.
bool TPersistent::ReadDefinedProperty(const QString &, const StreamValue &)
{
    return false;
}

// --- TStrings ---

int TStrings::IndexOf(const QString &s) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_lines.at(i).compare(s, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The index has to exist. In a sorted list the new text may move elsewhere or vanish as a
// duplicate, so i need not refer to it afterwards.
void TStrings::SetStrings(int i, const QString &s)
{
    m_lines[i] = s;
    if (m_sorted)
        sortLines();
}

// Returns the index where the line now stands. A sorted list holds no two lines that differ only
// in case: adding "B" to "a", "c" inserts it at 1, while adding "C" returns 1 and keeps the old
// "c".
int TStrings::Add(const QString &s)
{
    if (!m_sorted) {
        m_lines.append(s);
        return int(m_lines.size()) - 1;
    }
    // The search needs the order that sortLines makes, so the two comparisons have to stay the
    // same.
    const auto pos = std::lower_bound(m_lines.cbegin(), m_lines.cend(), s,
                                      [](const QString &a, const QString &b) {
                                          return a.compare(b, Qt::CaseInsensitive) < 0;
                                      });
    const int i = int(pos - m_lines.cbegin());
    if (i < m_lines.size() && m_lines.at(i).compare(s, Qt::CaseInsensitive) == 0)
        return i;
    m_lines.insert(i, s);
    return i;
}

// A sorted list chooses the place itself and ignores i.
void TStrings::Insert(int i, const QString &s)
{
    if (m_sorted)
        Add(s);
    else
        m_lines.insert(i, s);
}

void TStrings::SetList(const QStringList &lines)
{
    m_lines = lines;
    if (m_sorted)
        sortLines();
}

// Switching sorting off leaves the lines as they are; neither the old order nor the dropped
// duplicates come back.
void TStrings::SetSorted(bool sorted)
{
    m_sorted = sorted;
    if (m_sorted)
        sortLines();
}

// Sorting brings equal lines together, which std::unique needs, and being stable it keeps the
// first spelling: "b", "A", "a" becomes "A", "a", "b" and then "A", "b".
void TStrings::sortLines()
{
    std::stable_sort(m_lines.begin(), m_lines.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    m_lines.erase(std::unique(m_lines.begin(), m_lines.end(),
                              [](const QString &a, const QString &b) {
                                  return a.compare(b, Qt::CaseInsensitive) == 0;
                              }),
                  m_lines.end());
}

// Every line gets a break, the last one too, so SetText can tell a final empty line from the end
// of the text.
QString TStrings::Text() const
{
    QString text;
    for (const QString &line : m_lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

void TStrings::SetText(const QString &text)
{
    // The pair has to come first in the pattern; otherwise "\r\n" would count as two breaks and
    // add an empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    m_lines = text.split(lineBreak);
    // "a\r\nb\r\n" splits into "a", "b" and an empty piece, which goes. Empty text splits into one
    // empty piece and so gives an empty list.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast(); // a final line break ends the last line, it opens none
    if (m_sorted)
        sortLines();
}

// Takes over the lines but not the sorted state; a sorted target sorts what it receives. Null or
// another class changes nothing.
void TStrings::Assign(const TPersistent *source)
{
    if (auto s = qobject_cast<const TStrings *>(source))
        SetList(s->m_lines);
}

// An empty list defines nothing; writeProperties writes the empty form itself where "Always" asks
// for it.
QList<QPair<QString, StreamValue>> TStrings::DefinedProperties() const
{
    if (m_lines.isEmpty())
        return {};
    std::vector<StreamValue> lines;
    lines.reserve(m_lines.size());
    for (const QString &line : m_lines)
        lines.push_back(StreamValue::fromString(line));
    return {{QStringLiteral("Strings"), StreamValue::fromList(std::move(lines))}};
}

bool TStrings::ReadDefinedProperty(const QString &name, const StreamValue &value)
{
    if (name.compare(QLatin1String("Strings"), Qt::CaseInsensitive) != 0
        || value.type != ValueType::List)
        return false;
    // Gathered aside first, so that one element that is not text leaves the present lines
    // untouched.
    QStringList lines;
    for (const StreamValue &line : value.list) {
        if (!line.isText())
            return false;
        lines.append(line.text);
    }
    SetList(lines);
    return true;
}

// --- collections ---

TCollection *TCollectionItem::Collection() const
{
    return qobject_cast<TCollection *>(parent());
}

int TCollectionItem::Index() const
{
    const TCollection *c = Collection();
    return c ? c->IndexOf(this) : -1;
}

// Moves the item to another collection. Null deletes the item, so the caller must not use it
// afterwards.
void TCollectionItem::SetCollection(TCollection *collection)
{
    TCollection *old = Collection();
    if (collection == old)
        return;
    if (!collection) {
        if (old)
            old->Delete(Index());
        else
            delete this;
        return;
    }
    // Only an item the target would have made itself may join it.
    TCollectionItem *probe = collection->m_factory();
    // The factory is the only source for the target's item class, so a throwaway item is made to
    // compare with. A different class leaves the item where it was.
    const bool sameClass = probe->metaObject() == metaObject();
    delete probe;
    if (!sameClass)
        return;
    collection->EnsureItems();
    if (old) {
        old->EnsureItems();
        old->m_items.removeOne(this);
    }
    // The parent link is what Collection() answers from, so it is set, and the item listed, before
    // ItemAdded runs.
    setParent(collection);
    collection->m_items.append(this);
    collection->ItemAdded(this);
}

void TCollectionItem::SetIndex(int i)
{
    TCollection *c = Collection();
    if (!c)
        return;
    c->EnsureItems();
    const int from = Index();
    // An index out of range goes to the nearest end: in a, b, c, d, moving b to 9 is clamped to 3
    // and gives a, c, d, b.
    const int to = std::clamp(i, 0, c->Count() - 1);
    if (from >= 0 && from != to)
        c->m_items.move(from, to);
}

// Items are deleted while m_items still exists; left to QObject's destructor they would go only
// after this class's members.
TCollection::~TCollection()
{
    Clear();
}

TCollectionItem *TCollection::Add()
{
    EnsureItems();
    TCollectionItem *item = m_factory();
    item->setParent(this);
    m_items.append(item);
    ItemAdded(item);
    return item;
}

void TCollection::Delete(int i)
{
    EnsureItems();
    // Taken out of the list before it is deleted, so the list never holds a dead item. The index
    // has to exist.
    delete m_items.takeAt(i);
}

void TCollection::Clear()
{
    // The list is emptied before the items die, so code that runs in their destructors finds an
    // empty collection.
    const QList<TCollectionItem *> items = std::exchange(m_items, {});
    qDeleteAll(items);
}

// Replaces the items by new ones from this collection's own factory, each filled through its
// Assign. Assigning to itself has to stop early, since Clear would delete the source.
void TCollection::Assign(const TPersistent *source)
{
    auto other = qobject_cast<const TCollection *>(source);
    if (!other || other == this)
        return;
    Clear();
    other->ForEachStoredItem([this](const TCollectionItem *item) { Add()->Assign(item); });
}

// fn must not add or remove items of this collection, because the loop runs over m_items itself.
void TCollection::ForEachStoredItem(const std::function<void(const TCollectionItem *)> &fn) const
{
    EnsureItems();
    for (const TCollectionItem *item : m_items)
        fn(item);
}

// --- TPicture ---

void TPicture::Assign(const TPersistent *source)
{
    if (auto p = qobject_cast<const TPicture *>(source)) {
        GraphicClass = p->GraphicClass;
        GraphicData = p->GraphicData;
    }
}

QList<QPair<QString, StreamValue>> TPicture::DefinedProperties() const
{
    if (IsEmpty())
        return {};
    // The data opens with one length byte, which limits the name to 255 characters. A 7-letter
    // class name gives the byte 7, the name at offsets 1 to 7 and the graphic from offset 8.
    const QByteArray name = GraphicClass.toLatin1().left(255);
    QByteArray data;
    data.append(char(name.size()));
    data.append(name);
    data.append(GraphicData);
    return {{QStringLiteral("Data"), StreamValue::fromBinary(data)}};
}

bool TPicture::ReadDefinedProperty(const QString &name, const StreamValue &value)
{
    if (name.compare(QLatin1String("Data"), Qt::CaseInsensitive) != 0
        || value.type != ValueType::Binary || value.binary.isEmpty())
        return false;
    // Read as unsigned, since a plain char may turn lengths above 127 negative. A length of 7
    // needs at least 8 bytes; exactly 8 means an empty graphic.
    const int n = quint8(value.binary.at(0));
    if (n + 1 > value.binary.size())
        return false;
    GraphicClass = QString::fromLatin1(value.binary.mid(1, n));
    GraphicData = value.binary.mid(1 + n);
    return true;
}

// --- TComponent and the class registry ---

QList<TComponent *> TComponent::Components() const
{
    QList<TComponent *> result;
    for (QObject *child : children())
        if (auto c = qobject_cast<TComponent *>(child))
            result.append(c);
    return result;
}

namespace vx::stored {

namespace {
QMutex registryMutex;
// Created on first use, so that a registration running during static initialisation finds it
// ready. Access needs registryMutex.
QHash<QString, ComponentFactory> &registry()
{
    static QHash<QString, ComponentFactory> classes;
    return classes;
}
} // namespace

// Names are kept in lower case, so lookups ignore case. Registering a name again replaces the
// earlier factory.
void registerComponentClass(const char *className, ComponentFactory factory)
{
    QMutexLocker lock(&registryMutex);
    registry().insert(QString::fromLatin1(className).toLower(), std::move(factory));
}

// Null for a class that is not registered. The factory is copied and called after the lock is
// released, so it may itself create or register components without a deadlock.
TComponent *createComponent(const QString &className, QObject *owner)
{
    ComponentFactory factory;
    {
        QMutexLocker lock(&registryMutex);
        factory = registry().value(className.toLower());
    }
    return factory ? factory(owner) : nullptr;
}

} // namespace vx::stored

// --- stream form of objects ---
//
// Both directions walk the objects directly: a saved collection never exists
// as a value tree, and a read fills each item as its bytes arrive, so a cut
// file keeps the items before the cut.

namespace {

// Bounds the recursion, so a deeply nested file or object graph ends in a StreamError and not in a
// stack overflow. Depth 64 is still accepted, 65 is not.
constexpr int MaxComponentDepth = 64;

// Called for scalar kinds only, which leaves String for the default branch. applyValue is the way
// back and expects the same forms.
StreamValue scalarValue(const QVariant &v, const PropInfo &p)
{
    switch (p.kind) {
    case PropKind::Integer:
    case PropKind::Int64:
        return StreamValue::fromInteger(ordinalOf(v, p));
    case PropKind::Boolean:
        return StreamValue::fromBool(ordinalOf(v, p) != 0);
    case PropKind::Enum:
        return StreamValue::fromIdent(enumName(p.enumerator, ordinalOf(v, p)));
    case PropKind::Set:
        return StreamValue::fromSet(setNames(p.enumerator, quint64(ordinalOf(v, p))));
    case PropKind::Float:
    case PropKind::Single:
        return StreamValue::fromExtended(v.toDouble());
    case PropKind::Date:
        return StreamValue::fromDate(v.toDouble());
    default:
        return StreamValue::fromString(v.toString());
    }
}

// Nested objects are flattened into dotted names: Size of an object held in Font is written as
// "Font.Size", with "Font." as the prefix. Collection items start again with an empty prefix, as
// their names stand within the item.
void writeProperties(StreamWriter &w, const TPersistent *obj, const QString &prefix, int depth)
{
    if (depth > MaxComponentDepth)
        throw StreamError{QStringLiteral("objects nested too deeply")};
    for (const PropInfo &p : classProperties(obj->metaObject())) {
        if (p.kind != PropKind::Object) {
            // Each value is read once, to decide and to write.
            if (!p.stored || !p.writable || p.kind == PropKind::Unsupported)
                continue;
            const QVariant v = p.property.read(obj);
            if (!shouldStoreValue(v, p))
                continue;
            // The ready-made name bytes hold no prefix, so they serve only at the top level of an
            // object.
            if (prefix.isEmpty() && !p.streamName.isEmpty()) {
                w.writeRaw(p.streamName);
                w.writeValue(scalarValue(v, p));
            } else {
                w.writeProperty(prefix + p.name, scalarValue(v, p));
            }
            continue;
        }
        if (!shouldStore(obj, p))
            continue;
        const QString name = prefix + p.name;
        const TPersistent *o = readObject(obj, p);
        // Has to precede the general case, which would write the component's contents into its
        // referrer.
        if (auto ref = qobject_cast<const TComponent *>(o)) {
            // a reference to a component: its name
            w.writeProperty(name, StreamValue::fromIdent(ref->objectName()));
        } else if (auto c = qobject_cast<const TCollection *>(o)) {
            w.writeShortString(name);
            w.writeByte(quint8(ValueType::Collection));
            // WriteStoredItems returns true when it has written the items itself, so on false it
            // must have written nothing. The end mark of the collection is written here in both
            // cases.
            if (!c->WriteStoredItems(w))
                c->ForEachStoredItem([&](const TCollectionItem *item) {
                    w.writeByte(quint8(ValueType::List));
                    writeProperties(w, item, QString(), depth + 1);
                    w.writeEndOfList();
                });
            w.writeEndOfList();
        } else if (auto s = qobject_cast<const TStrings *>(o); s && s->Count() == 0) {
            // an empty list that must be written (see "Always"): reads back as empty
            w.writeProperty(name + QStringLiteral(".Strings"), StreamValue::fromList({}));
        } else {
            writeProperties(w, o, name + QLatin1Char('.'), depth + 1);
        }
    }
    // The prefix applies here too, so the lines of a list property Lines are stored as
    // "Lines.Strings".
    for (const auto &[name, value] : obj->DefinedProperties())
        w.writeProperty(prefix + name, value);
}

void writeComponent(StreamWriter &w, const TComponent *c, int depth)
{
    if (depth > MaxComponentDepth)
        throw StreamError{QStringLiteral("components nested too deeply")};
    w.writeShortString(QString::fromLatin1(c->metaObject()->className()));
    w.writeShortString(c->objectName());
    writeProperties(w, c, QString(), 0);
    w.writeEndOfList();
    for (const TComponent *child : c->GetChildren())
        writeComponent(w, child, depth + 1);
    w.writeEndOfList();
}

// Sets one property from a stream value by the property's own type; a value
// that does not fit is skipped.
void applyValue(TPersistent *obj, const PropInfo &p, const StreamValue &value)
{
    switch (p.kind) {
    case PropKind::Integer:
    case PropKind::Int64:
        if (value.isInteger())
            writeOrdinal(obj, p, value.integer);
        break;
    case PropKind::Boolean:
        if (value.isIdent()) {
            if (value.text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                writeOrdinal(obj, p, 1);
            else if (value.text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                writeOrdinal(obj, p, 0);
        }
        break;
    case PropKind::Enum:
        if (value.isIdent()) {
            const qint64 v = enumValue(p.enumerator, value.text);
            if (v >= 0)
                writeOrdinal(obj, p, v);
        }
        break;
    // One unknown member name drops the whole set, and the property keeps its value.
    case PropKind::Set: {
        quint64 bits = 0;
        if (value.type == ValueType::Set && setFromNames(p.enumerator, value.names, &bits))
            writeOrdinal(obj, p, qint64(bits));
        break;
    }
    case PropKind::Float:
    case PropKind::Single:
    case PropKind::Date:
        if (value.isNumber())
            writeFloat(obj, p, value.toNumber());
        break;
    case PropKind::String:
        if (value.isText())
            writeString(obj, p, value.text);
        break;
    case PropKind::Object: // collections are read in place; other objects by dotted names
    case PropKind::Unsupported:
        break;
    }
}

void readProperty(StreamReader &r, TPersistent *obj, const QString &path, int depth);
// Declared ahead because collections nest: readCollection reads item properties, and these may be
// collections again.
void readNamedProperty(StreamReader &r, TPersistent *obj, int depth, int &hint);

void readCollection(StreamReader &r, TCollection *c, int depth)
{
    if (depth > MaxComponentDepth)
        throw StreamError{QStringLiteral("collections nested too deeply")};
    // The caller only peeked at the tag, so it is consumed here.
    r.readByte(); // the collection tag
    c->Clear();
    // On true nothing more is read here, so ReadStoredItems must have gone past the collection's
    // end mark.
    if (c->ReadStoredItems(r))
        return;
    while (r.nextCollectionItem()) { // the item's order plays no part here
        TCollectionItem *item = c->Add();
        // Each item starts the declared order anew, so the search hint does too.
        int hint = 0;
        while (!r.endOfList())
            readNamedProperty(r, item, depth + 1, hint);
    }
}

// Sets property p of target from the value at the reader.
void readPropertyValue(StreamReader &r, TPersistent *target, const PropInfo &p, int depth)
{
    // Only a collection value meeting a collection property is read in place. If either does not
    // match, readValue takes the value whole and applyValue decides.
    if (p.kind == PropKind::Object && r.peekByte() == quint8(ValueType::Collection)) {
        if (auto c = qobject_cast<TCollection *>(readObject(target, p))) {
            readCollection(r, c, depth);
            return;
        }
    }
    const StreamValue value = r.readValue();
    if (p.writable)
        applyValue(target, p, value);
}

// Reads a property's name and value. A plain name is matched as its bytes;
// anything else takes the path of readProperty.
void readNamedProperty(StreamReader &r, TPersistent *obj, int depth, int &hint)
{
    // Only a view of the bytes, so it is matched or copied before anything more is read.
    const QByteArrayView name = r.readShortBytes();
    if (const PropInfo *p = findPropertyAscii(obj->metaObject(), name, &hint)) {
        readPropertyValue(r, obj, *p, depth);
        return;
    }
    readProperty(r, obj, vx::fromSystemCodePage(name.toByteArray()), depth);
}

// Reads the value of the property at a dotted path and sets it; the value of
// a path the object lacks is read and dropped.
void readProperty(StreamReader &r, TPersistent *obj, const QString &path, int depth)
{
    TPersistent *target = obj;
    QStringView last = path;
    // Follows the path one object at a time: "Font.Size" moves target to the Font object and
    // leaves "Size" in last. A part that is missing, not an object or null ends the walk with a
    // null target.
    for (qsizetype dot; target && (dot = last.indexOf(QLatin1Char('.'))) >= 0; last = last.mid(dot + 1)) {
        const PropInfo *p = findProperty(target->metaObject(), last.left(dot).toString());
        target = p && p->kind == PropKind::Object ? readObject(target, *p) : nullptr;
    }
    const PropInfo *p = target ? findProperty(target->metaObject(), last.toString()) : nullptr;
    if (p) {
        readPropertyValue(r, target, *p, depth);
        return;
    }
    // No declared property has this name, so the object reached may know it as a defined one, as a
    // string list does with "Strings".
    const StreamValue value = r.readValue();
    if (target)
        target->ReadDefinedProperty(last.toString(), value);
}

// Steps over an optional flag byte before the class name. 0xF2 has all four high bits set and bit
// 0x02, so the byte and one value are skipped; a byte of 7 is the length of a 7-letter class name
// and stays unread.
void skipChildPosPrefix(StreamReader &r)
{
    const quint8 b = r.peekByte();
    if ((b & 0xf0) != 0xf0)
        return;
    r.readByte();
    if (b & 0x02) // position among the parent's children
        r.readValue();
}

// Reads what follows the two names, which the caller has already consumed. Every component made
// goes into created, parents before their children, for the later Loaded calls.
void readComponentBody(StreamReader &r, TComponent *c, QList<TComponent *> &created, int depth)
{
    if (depth > MaxComponentDepth)
        throw StreamError{QStringLiteral("components nested too deeply")};
    int hint = 0;
    while (!r.endOfList())
        readNamedProperty(r, c, 0, hint);
    while (!r.endOfList()) {
        skipChildPosPrefix(r);
        const QString className = r.readShortString();
        const QString name = r.readShortString();
        TComponent *child = createComponent(className, c);
        // Without an object there is nothing to say how to go on, so an unknown class ends the
        // whole load.
        if (!child)
            throw StreamError{QStringLiteral("class %1 not found").arg(className)};
        child->setObjectName(name);
        // Listed and owned before its body is read, so a child cut off halfway stays in the tree
        // with what it got.
        created.append(child);
        readComponentBody(r, child, created, depth + 1);
    }
}

} // namespace

namespace vx::stored {

// Looks at the root's first properties without creating an object, until visit returns false.
// Exceptions thrown by visit end the reading silently as well.
void readLeadingProperties(const QByteArray &data,
                           const std::function<bool(const QString &name, const StreamValue &value)> &visit)
{
    try {
        StreamReader r(data);
        r.readSignature();
        skipChildPosPrefix(r);
        r.readShortString(); // class name
        r.readShortString(); // object name
        while (!r.endOfList()) {
            const QString name = r.readShortString();
            if (!visit(name, r.readValue()))
                return;
        }
    } catch (...) {
        // the start of a damaged or cut file: what was read counts
    }
}

} // namespace vx::stored

// --- TBaseComponentStorage ---

void TBaseComponentStorage::LoadFromStream(QIODevice &stream)
{
    LoadDamaged = false;
    try {
        StreamReader r(&stream);
        r.readSignature();
        skipChildPosPrefix(r);
        r.readShortString(); // the stored class name plays no part
        r.readShortString(); // nor does the stored name
        QList<TComponent *> created;
        readComponentBody(r, this, created, 0);
        // Held back until all values and children are in place, so Loaded may rely on other parts
        // of the tree. The root comes first.
        Loaded();
        for (TComponent *c : created)
            c->Loaded();
    } catch (...) {
        // A damaged stream keeps what was read before the damage.
        LoadDamaged = true;
    }
}

void TBaseComponentStorage::SaveToStream(QIODevice &stream) const
{
    // Written as it is encoded: a large crawl is never held twice.
    StreamWriter w(&stream);
    try {
        w.writeSignature();
        writeComponent(w, this, 0);
        w.finish();
    } catch (const StreamError &e) {
        // Stream errors are internal; callers get the application's error type with the same
        // message.
        throw vx::Error(e.message);
    }
}

// Raises an error only when the file cannot be opened. Damaged contents still count as loaded, so
// callers have to look at LoadDamaged.
void TBaseComponentStorage::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    LoadFromStream(file);
    FileName = fileName;
    // Cleared last, because property setters that run during the load may have set it.
    Modified = false;
}

// The quiet form: no name, no file or a failed open leaves the object as it is.
void TBaseComponentStorage::LoadFromFile()
{
    if (FileName.isEmpty() || !QFile::exists(FileName))
        return;
    try {
        LoadFromFile(FileName);
    } catch (...) {
    }
}

// FileName stays as it was, so this also serves to save a copy. When saving throws, Modified is
// not cleared.
void TBaseComponentStorage::SaveToFile(const QString &fileName)
{
    vx::saveFileSafely(fileName, [this](QIODevice &device) { SaveToStream(device); }, SaveAccess);
    Modified = false;
}

void TBaseComponentStorage::SaveToFile()
{
    SaveToFile(FileName);
}

void TBaseComponentStorage::ExportToXML(const QString &fileName) const
{
    vx::stored::exportToXml(this, fileName);
}

void TBaseComponentStorage::ImportFromXML(const QString &fileName)
{
    vx::stored::importFromXml(this, fileName);
    // The contents now come from elsewhere and no longer match the component's own file.
    Modified = true;
}

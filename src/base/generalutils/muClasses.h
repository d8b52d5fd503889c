#pragma once
// Stored objects: classes whose published (Q_PROPERTY) values are saved as a
// binary component stream ("TPF0") and can be exported to and imported from XML.
//
// Declaring a stored class:
//   class TZTProject : public TBaseComponentStorage {
//       Q_OBJECT
//       Q_PROPERTY(QString ProjectID MEMBER FProjectID)           // always written when not empty
//       Q_PROPERTY(int MaxScanPages MEMBER FMaxScanPages)         // written when not 100
//       Q_PROPERTY(TLocationType LocationType MEMBER FLocationType) // by member name
//       Q_PROPERTY(TDateTime Created MEMBER FCreated)             // as a date, when not zero
//       Q_PROPERTY(TStrings *Keywords READ Keywords)              // "Keywords.Strings"
//       Q_PROPERTY(bool Busy MEMBER FBusy STORED false)           // never written
//       Q_CLASSINFO("Defaults", "MaxScanPages=100 LocationType=tlLocal")
//       Q_CLASSINFO("Dates", "Created")
//       ...
//   };
//   - Q_PROPERTY order is the file order; inherited properties come first.
//   - Enumerations are Q_ENUM/Q_ENUM_NS types; sets are TSet<Enum> ("Tags=[ltA,ltIMG]").
//   - A value equal to its declared default is not written; a value without a
//     declared default is always written. Defaults equal the constructor's
//     values (vx::stored::defaultMismatches checks that in a class's test).
//   - Zero numbers and dates, empty texts and empty string lists are not
//     written; one whose constructor value is something else must be listed
//     in Q_CLASSINFO("Always", "Priority Extensions"), or it reads back as
//     that value.
//   - Nested objects (TStrings, TCollection, TPicture, any TPersistent) are
//     read-only pointer properties to objects the class owns.
//   - Child components: override GetChildren; classes created by a read are
//     registered once with RegisterClass<T>().
#include <QByteArray>
#include <QList>
#include <QMetaEnum>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include "generalutils/ComponentStream.h"
#include "platform/SafeSave.h"

#include <functional>
#include <initializer_list>

#include "platform/DateTime.h"

class QIODevice;

namespace vx::stored {
// Records a set type so the stored-object code can name its members.
int registerSetType(QMetaType setType, QMetaEnum elementEnum);
}

// A set of up to 64 members of an enumeration declared with Q_ENUM/Q_ENUM_NS.
template <class E>
class TSet
{
public:
    TSet()
    {
        static_assert(sizeof(TSet) == sizeof(quint64), "stored as its bits");
        (void)registration;
    }
    TSet(std::initializer_list<E> members) : TSet()
    {
        for (E m : members)
            Include(m);
    }

    bool Contains(E m) const { return m_bits & bit(m); }
    void Include(E m) { m_bits |= bit(m); }
    void Exclude(E m) { m_bits &= ~bit(m); }
    bool IsEmpty() const { return m_bits == 0; }
    quint64 Bits() const { return m_bits; }
    static TSet FromBits(quint64 bits)
    {
        TSet s;
        s.m_bits = bits;
        return s;
    }

    friend bool operator==(const TSet &a, const TSet &b) { return a.m_bits == b.m_bits; }
    friend TSet operator+(const TSet &a, const TSet &b) { return FromBits(a.m_bits | b.m_bits); }
    friend TSet operator-(const TSet &a, const TSet &b) { return FromBits(a.m_bits & ~b.m_bits); }
    friend TSet operator*(const TSet &a, const TSet &b) { return FromBits(a.m_bits & b.m_bits); }

private:
    static quint64 bit(E m) { return quint64(1) << (static_cast<unsigned>(m) & 63u); }
    quint64 m_bits = 0;
    static inline const int registration =
        vx::stored::registerSetType(QMetaType::fromType<TSet<E>>(), QMetaEnum::fromType<E>());
};

// Base of every object whose properties are stored.
class TPersistent : public QObject
{
    Q_OBJECT
public:
    explicit TPersistent(QObject *parent = nullptr) : QObject(parent) {}

    // Copies every property both classes have (stored or not), nested
    // objects, string lists and collections included.
    virtual void Assign(const TPersistent *source);

    // Values the class writes itself under its own names (a string list's
    // "Strings", a picture's "Data"); only the binary stream carries them.
    virtual QList<QPair<QString, vx::stored::StreamValue>> DefinedProperties() const;
    // Takes one such value back; false when the name is not one of them or
    // the value does not fit.
    virtual bool ReadDefinedProperty(const QString &name, const vx::stored::StreamValue &value);
};

// A list of text lines, stored as its nested property "Strings".
class TStrings : public TPersistent
{
    Q_OBJECT
public:
    explicit TStrings(QObject *parent = nullptr) : TPersistent(parent) {}

    int Count() const { return int(m_lines.size()); }
    const QString &operator[](int i) const { return m_lines.at(i); }
    const QString &Strings(int i) const { return m_lines.at(i); }
    void SetStrings(int i, const QString &s);
    // In a sorted list Add and Insert put the line at its place; a line
    // already there (ignoring case) is not added again, its index returned.
    int Add(const QString &s);
    void Insert(int i, const QString &s);
    void Delete(int i) { m_lines.removeAt(i); }
    void Clear() { m_lines.clear(); }
    int IndexOf(const QString &s) const; // ignoring letter case
    // Lines joined by "\r\n" after each one; SetText splits at CR, LF or CRLF.
    QString Text() const;
    void SetText(const QString &text);
    const QStringList &List() const { return m_lines; }
    void SetList(const QStringList &lines);
    // Keeps the lines in ascending order ignoring letter case, each once.
    void SetSorted(bool sorted);
    bool Sorted() const { return m_sorted; }
    QStringList::const_iterator begin() const { return m_lines.cbegin(); }
    QStringList::const_iterator end() const { return m_lines.cend(); }

    void Assign(const TPersistent *source) override;
    QList<QPair<QString, vx::stored::StreamValue>> DefinedProperties() const override;
    bool ReadDefinedProperty(const QString &name, const vx::stored::StreamValue &value) override;

private:
    void sortLines();
    QStringList m_lines;
    bool m_sorted = false;
};

class TCollection;

// One item of a TCollection; its properties are stored with the collection.
class TCollectionItem : public TPersistent
{
    Q_OBJECT
public:
    explicit TCollectionItem(QObject *parent = nullptr) : TPersistent(parent) {}
    TCollection *Collection() const;
    int Index() const;
    // Moves the item to the end of another collection of the same item class
    // (nothing when the classes differ); nullptr deletes it.
    void SetCollection(TCollection *collection);
    // Moves the item to position i of its collection (clamped).
    void SetIndex(int i);
};

// An ordered list of items of one class, owned by the collection.
//   class TLinkRefs : public TCollection {
//       Q_OBJECT
//   public:
//       explicit TLinkRefs(QObject *parent = nullptr) : TCollection(itemClass<TLinkRef>(), parent) {}
//       TLinkRef *Add() { return static_cast<TLinkRef *>(TCollection::Add()); }
//       TLinkRef *Items(int i) const { return static_cast<TLinkRef *>(TCollection::Items(i)); }
//   };
class TCollection : public TPersistent
{
    Q_OBJECT
public:
    using ItemFactory = TCollectionItem *(*)();
    template <class Item>
    static ItemFactory itemClass()
    {
        return []() -> TCollectionItem * { return new Item; };
    }

    explicit TCollection(ItemFactory itemFactory, QObject *parent = nullptr)
        : TPersistent(parent), m_factory(itemFactory) {}
    ~TCollection() override;

    virtual int Count() const { return int(m_items.size()); }
    TCollectionItem *Items(int i) const
    {
        EnsureItems();
        return m_items.at(i);
    }
    TCollectionItem *Add();
    void Delete(int i);
    virtual void Clear();
    int IndexOf(const TCollectionItem *item) const
    {
        EnsureItems();
        return int(m_items.indexOf(item));
    }

    void Assign(const TPersistent *source) override;
    // Hands each item to fn as the stored forms write it, in order. A
    // collection with a compact form may hand out one scratch item per call
    // rather than turn every item into an object.
    virtual void ForEachStoredItem(const std::function<void(const TCollectionItem *)> &fn) const;

    // The binary stream of the items, for a collection with a compact form
    // that can do without item objects: WriteStoredItems writes the items
    // (each as its list of properties, byte for byte what its item objects
    // would give) and ReadStoredItems reads them, up to and including the
    // collection's end-of-list marker, after Clear. Both return false to
    // leave the work to the item objects.
    virtual bool WriteStoredItems(vx::stored::StreamWriter &) const { return false; }
    virtual bool ReadStoredItems(vx::stored::StreamReader &) { return false; }

protected:
    // A collection that keeps its items in a compact form of its own turns
    // them into item objects here (through Add); every access to the item
    // objects calls it first.
    virtual void EnsureItems() const {}
    // An item has just joined this collection (Add, a read, SetCollection).
    virtual void ItemAdded(TCollectionItem *) {}

private:
    friend class TCollectionItem;
    ItemFactory m_factory;
    QList<TCollectionItem *> m_items;
};

// A picture: the graphic's class name ("TPngImage", "TJPEGImage", "TBitmap")
// and its data as the graphic saved it; stored as its nested property "Data".
class TPicture : public TPersistent
{
    Q_OBJECT
public:
    explicit TPicture(QObject *parent = nullptr) : TPersistent(parent) {}
    QString GraphicClass;
    QByteArray GraphicData;
    bool IsEmpty() const { return GraphicClass.isEmpty(); }
    void Clear()
    {
        GraphicClass.clear();
        GraphicData.clear();
    }

    void Assign(const TPersistent *source) override;
    QList<QPair<QString, vx::stored::StreamValue>> DefinedProperties() const override;
    bool ReadDefinedProperty(const QString &name, const vx::stored::StreamValue &value) override;
};

// An object written with its class name, its name (objectName) and the child
// components that GetChildren hands out. A property holding a component is a
// reference: the stream form writes the component's name as an identifier
// (and a read ignores it); the XML form writes its properties.
class TComponent : public TPersistent
{
    Q_OBJECT
public:
    explicit TComponent(QObject *parent = nullptr) : TPersistent(parent) {}

    // Children written after the properties, each as a nested object.
    virtual QList<TComponent *> GetChildren() const { return {}; }
    // Called after a complete read: first on the object read, then on each
    // child the read created.
    virtual void Loaded() {}
    // Components owned by this one (the children a read created among them),
    // in creation order.
    QList<TComponent *> Components() const;
};

// Creates child components by their stored class name.
namespace vx::stored {
using ComponentFactory = std::function<TComponent *(QObject *owner)>;
void registerComponentClass(const char *className, ComponentFactory factory);
TComponent *createComponent(const QString &className, QObject *owner); // nullptr when unknown
}

namespace vx::stored {
// Reads the first stored properties of a stored object's stream from data
// (which may hold only the file's start), in file order, handing each to
// visit until it returns false, the object's own properties end, or the data
// ends or is damaged. Reads nothing when data is no component stream.
void readLeadingProperties(const QByteArray &data,
                           const std::function<bool(const QString &name, const StreamValue &value)> &visit);
}

template <class T>
void RegisterClass()
{
    vx::stored::registerComponentClass(T::staticMetaObject.className(),
                                       [](QObject *owner) -> TComponent * { return new T(owner); });
}

// A document kept in a file of its own.
class TBaseComponentStorage : public TComponent
{
    Q_OBJECT
public:
    explicit TBaseComponentStorage(QObject *parent = nullptr) : TComponent(parent) {}

    // Used by the argument-less LoadFromFile and SaveToFile.
    QString FileName;
    // Unsaved changes.
    bool Modified = false;
    // The last LoadFromStream met a damaged stream (what came before stays).
    bool LoadDamaged = false;

    // Never raises: a damaged stream keeps what was read before the damage and
    // then skips Loaded.
    virtual void LoadFromStream(QIODevice &stream);
    // Raises vx::Error when the device refuses the data.
    virtual void SaveToStream(QIODevice &stream) const;
    // Raises vx::Error when the file cannot be opened.
    virtual void LoadFromFile(const QString &fileName);
    // Loads FileName when it exists; errors are swallowed.
    virtual void LoadFromFile();
    // Writes through a temporary file that then replaces the target; raises
    // vx::Error (and leaves Modified set) when that fails. FileName is kept.
    virtual void SaveToFile(const QString &fileName);
    virtual void SaveToFile();
    virtual void ExportToXML(const QString &fileName) const;
    virtual void ImportFromXML(const QString &fileName);

protected:
    // Who may read the file SaveToFile writes; stores of secrets set OwnerOnly.
    vx::FileAccess SaveAccess = vx::FileAccess::Default;
};

/*
 * Small classes that between them use the kinds of value the stored-class code handles: numbers,
 * enums, sets, dates, strings, lists, collections, pictures and nested objects. Their properties
 * are read through Qt's meta-object, and Q_CLASSINFO entries add what Qt has no place for, such as
 * declared defaults. Those entries repeat the member initializers as text, so the two have to be
 * changed together, except in the classes that disagree on purpose. Loaded overrides report to one
 * shared log, and the tstbytes functions build expected streams.
 */
#pragma once
// Stored classes covering every kind of value, shared by the tests here.
#include "generalutils/muClasses.h"

#include <QObject>
#include <QStringList>

namespace tst {
// Needed for Q_ENUM_NS below, which records the names of the values. Without them a default such
// as Color=rcssBlue could not be matched with a number.
Q_NAMESPACE
enum TColor { rcssBlue, rcssGreen, rcssRed, rcssGray };
Q_ENUM_NS(TColor)
} // namespace tst

using TColors = TSet<tst::TColor>;

// Everything the calls to Loaded did, in order.
QStringList &loadedLog();

class TSummaryT : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int PageRank MEMBER PageRank)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_CLASSINFO("Defaults", "PageRank=-1")
public:
    explicit TSummaryT(QObject *parent = nullptr) : TPersistent(parent) {}
    // Has to equal the -1 in the "Defaults" entry above; a test compares the two.
    int PageRank = -1;
    QString Title;
};

// An item that holds a list of its own, so copying a collection has to go a level deeper than the
// item's plain values.
class TEntry : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Hits MEMBER Hits)
    Q_PROPERTY(TStrings *Notes READ Notes)
    Q_CLASSINFO("Defaults", "Hits=0")
public:
    explicit TEntry(QObject *parent = nullptr) : TCollectionItem(parent) {}
    QString Name;
    int Hits = 0;
    TStrings *Notes() const { return m_notes; }

private:
    // Made together with the entry and not replaced later, so Notes() never returns null. The
    // property has no setter: the list is changed in place.
    TStrings *m_notes = new TStrings(this);
};

class TEntries : public TCollection
{
    Q_OBJECT
public:
    // Tells the base class to create TEntry items. The unchecked casts in Add and Items are valid
    // only because of this.
    explicit TEntries(QObject *parent = nullptr) : TCollection(itemClass<TEntry>(), parent) {}
    TEntry *Add() { return static_cast<TEntry *>(TCollection::Add()); }
    TEntry *Items(int i) const { return static_cast<TEntry *>(TCollection::Items(i)); }
};

class TChildT : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Value MEMBER Value)
    Q_CLASSINFO("Defaults", "Value=0")
public:
    explicit TChildT(QObject *parent = nullptr) : TComponent(parent) {}
    int Value = 0;
    // Hands out the owned components as children, which makes nesting possible.
    QList<TComponent *> GetChildren() const override { return Components(); }
    // Writes its value into the log, for example "child 5", so the entries show which child was
    // loaded and in what order.
    void Loaded() override { loadedLog().append(QStringLiteral("child %1").arg(Value)); }
};

// Every value with a declared default (or a natural one), so a new object
// writes no properties at all.
class TShapeDoc : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(int Number MEMBER Number)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(tst::TColor Color MEMBER Color)
    Q_PROPERTY(TColors Colors MEMBER Colors)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(float Scale MEMBER Scale)
    Q_PROPERTY(TDateTime Created MEMBER Created)
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(TStrings *Keywords READ Keywords)
    Q_PROPERTY(TEntries *Entries READ Entries)
    Q_PROPERTY(TSummaryT *Summary READ Summary)
    Q_PROPERTY(TPicture *Logo READ Logo)
    Q_PROPERTY(QString Secret MEMBER Secret STORED false)
    Q_PROPERTY(int Fixed READ FixedValue)
    Q_CLASSINFO("Defaults", "Number=0 Big=0 Flag=False Color=rcssBlue Colors=[] Fixed=0")
    Q_CLASSINFO("Dates", "Created")
public:
    explicit TShapeDoc(QObject *parent = nullptr) : TBaseComponentStorage(parent) {}
    // These initial values have to agree with the "Defaults" entry above, which a test checks on a
    // new object.
    int Number = 0;
    qint64 Big = 0;
    bool Flag = false;
    tst::TColor Color = tst::rcssBlue;
    TColors Colors;
    double Ratio = 0;
    float Scale = 0;
    // Named in the "Dates" entry, and reported as TDateTime/4, while the plain double Ratio is
    // Double/4.
    TDateTime Created = 0;
    QString Text;
    // Marked STORED false, which keeps it out of the stored properties, yet Assign still copies
    // it.
    QString Secret;
    int Fixed = 0;
    // The property is read through this function and has no way to be written. That makes it
    // read-only for the meta-object, while tests can still set the member itself.
    int FixedValue() const { return Fixed; }
    TStrings *Keywords() const { return m_keywords; }
    TEntries *Entries() const { return m_entries; }
    TSummaryT *Summary() const { return m_summary; }
    TPicture *Logo() const { return m_logo; }

    QList<TComponent *> GetChildren() const override { return Components(); }
    void Loaded() override { loadedLog().append(QStringLiteral("doc")); }

private:
    // The four sub-objects exist from construction on, so the getters never return null, and their
    // properties are filled in place.
    TStrings *m_keywords = new TStrings(this);
    TEntries *m_entries = new TEntries(this);
    TSummaryT *m_summary = new TSummaryT(this);
    TPicture *m_logo = new TPicture(this);
};

// Values without declared defaults: always written.
class TPlainDoc : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(int Number MEMBER Number)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(tst::TColor Color MEMBER Color)
    Q_PROPERTY(TColors Colors MEMBER Colors)
public:
    explicit TPlainDoc(QObject *parent = nullptr) : TBaseComponentStorage(parent) {}
    // The same starting values as in TShapeDoc. The missing "Defaults" entry is the whole
    // difference between the two for these four properties.
    int Number = 0;
    bool Flag = false;
    tst::TColor Color = tst::rcssBlue;
    TColors Colors;
};

// Declarations that disagree with the constructor or name nothing.
class TBadDefaults : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(tst::TColor Color MEMBER Color)
    Q_CLASSINFO("Defaults", "Count=1 Color=rcssPurple Missing=3")
public:
    // Differs on purpose from the declared 1.
    int Count = 2;
    tst::TColor Color = tst::rcssBlue;
};

// Values the constructor sets that an empty or zero value would not be
// written over; Listed is declared, Plain starts empty.
class TUnlistedValues : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString Mark MEMBER Mark)
    Q_PROPERTY(double Until MEMBER Until)
    Q_PROPERTY(TStrings *Lines READ Lines)
    Q_PROPERTY(QString Listed MEMBER Listed)
    Q_PROPERTY(QString Plain MEMBER Plain)
    Q_PROPERTY(QString Unstored MEMBER Unstored STORED false)
    Q_CLASSINFO("Always", "Listed")
public:
    // Fills the list while the object is made, so a new object has one line. The member
    // initializer of m_lines has already run at this point.
    TUnlistedValues() { m_lines->Add(QStringLiteral("first")); }
    QString Mark = QStringLiteral("$");
    double Until = 0.5;
    TStrings *Lines() const { return m_lines; }
    QString Listed = QStringLiteral("x");
    QString Plain;
    // Not empty at the start, but as a property that is not stored it must not be reported.
    QString Unstored = QStringLiteral("run-time");

private:
    TStrings *m_lines = new TStrings(this);
};

// Builders of expected stream bytes, written from the format itself.
namespace tstbytes {
QByteArray ss(const QByteArray &s);                 // length byte + text
QByteArray le(qint64 v, int size);                  // little-endian
QByteArray prop(const QByteArray &name, const QByteArray &value);
// Leave out children for a document that has none; the byte that ends their list is written all
// the same.
QByteArray doc(const QByteArray &className, const QByteArray &props,
               const QByteArray &children = QByteArray());
} // namespace tstbytes

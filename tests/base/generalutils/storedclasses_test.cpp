/*
 * Tests how stored classes describe themselves through their Qt meta-objects: the order and file
 * types of their properties, their declared defaults, and copying with Assign. The sample classes
 * come from the header, and defaultMismatches compares a new object with its own declarations. The
 * code also defines what the header only declares: the log that the Loaded overrides append to and
 * the builders of expected stream bytes.
 */
#include "storedclasses_test.h"

#include "generalutils/StoredProperties.h"

#include <gtest/gtest.h>

QStringList &loadedLog()
{
    // Created on the first call, so it can be used during static initialization too. It lives as
    // long as the process and nothing here clears it, so entries add up from test to test.
    static QStringList log;
    return log;
}

namespace {
// The comma expression runs RegisterClass while the program starts, before the tests. The value
// true is there just to give the constant something to hold.
const bool registered = (RegisterClass<TChildT>(), true);
}

namespace tstbytes {

// The length takes one byte, so the text can have at most 255. "Number" becomes a byte 6 and then
// its six letters.
QByteArray ss(const QByteArray &s)
{
    return char(s.size()) + s;
}

// Lowest byte first: le(300, 2) gives 0x2C 0x01. The cast to unsigned makes negative values shift
// in a defined way, so le(-1, 4) is four bytes 0xFF. size may be 8 at most.
QByteArray le(qint64 v, int size)
{
    QByteArray r;
    for (int i = 0; i < size; ++i)
        r.append(char(quint64(v) >> (8 * i)));
    return r;
}

// The value is added as it is, so the caller passes it already in stream form.
QByteArray prop(const QByteArray &name, const QByteArray &value)
{
    return ss(name) + value;
}

QByteArray doc(const QByteArray &className, const QByteArray &props, const QByteArray &children)
{
    // The first zero byte ends the property list and the second ends the list of children. Both
    // are needed even when the lists are empty.
    return "TPF0" + ss(className) + ss("") + props + '\0' + children + '\0';
}

} // namespace tstbytes

using namespace vx::stored;

TEST(StoredMetadata, PropertiesComeInDeclarationOrderWithTheirFileTypes)
{
    const QList<PropInfo> &props = classProperties(&TShapeDoc::staticMetaObject);
    QStringList names, types;
    for (const PropInfo &p : props) {
        names << p.name;
        types << p.typeName + QLatin1Char('/') + QString::number(p.typeKind);
    }
    EXPECT_EQ(names, QStringList({"Number", "Big", "Flag", "Color", "Colors", "Ratio", "Scale",
                                  "Created", "Text", "Keywords", "Entries", "Summary", "Logo",
                                  "Secret", "Fixed"}));
    EXPECT_EQ(types, QStringList({"Integer/1", "Int64/16", "Boolean/3", "TColor/3", "TColors/6",
                                  "Double/4", "Single/4", "TDateTime/4", "string/18",
                                  "TStrings/7", "TEntries/7", "TSummaryT/7", "TPicture/7",
                                  "string/18", "Integer/1"}));
    // Asked for in lower case: property names are found whatever their case.
    EXPECT_FALSE(findProperty(&TShapeDoc::staticMetaObject, "secret")->stored);
    EXPECT_FALSE(findProperty(&TShapeDoc::staticMetaObject, "Fixed")->writable);
}

TEST(StoredMetadata, DeclaredDefaultsMatchTheConstructors)
{
    TShapeDoc doc;
    TSummaryT summary;
    TEntry entry;
    TChildT child;
    EXPECT_TRUE(defaultMismatches(&doc).isEmpty()) << defaultMismatches(&doc).join(", ").toStdString();
    EXPECT_TRUE(defaultMismatches(&summary).isEmpty());
    EXPECT_TRUE(defaultMismatches(&entry).isEmpty());
    EXPECT_TRUE(defaultMismatches(&child).isEmpty());
}

TEST(StoredMetadata, WrongDefaultDeclarationsAreReported)
{
    TBadDefaults bad;
    const QStringList m = defaultMismatches(&bad);
    // Count is declared as 1 but starts as 2, rcssPurple is no value of the enum, and Missing
    // names no property.
    EXPECT_EQ(m.size(), 3) << m.join(", ").toStdString();
    EXPECT_TRUE(m.contains("Count"));
    EXPECT_TRUE(m.filter("Color").size() == 1 && m.filter("rcssPurple").size() == 1);
    EXPECT_EQ(m.filter("Missing").size(), 1);
}

TEST(StoredMetadata, ValuesSetWhenNewMustBeWrittenWhenEmpty)
{
    TUnlistedValues values;
    const QStringList m = defaultMismatches(&values);
    QStringList named;
    // A message starts with the property's name and a colon, so the part before the colon is
    // enough to compare.
    for (const QString &line : m)
        named << line.section(QLatin1Char(':'), 0, 0);
    EXPECT_EQ(named, QStringList({"Mark", "Until", "Lines"})) << m.join(", ").toStdString();
}

TEST(StoredMetadata, AssignCopiesEveryPropertyDeeply)
{
    TShapeDoc a, b;
    a.Number = 7;
    a.Color = tst::rcssRed;
    a.Colors = {tst::rcssGreen, tst::rcssGray};
    a.Created = 45000.25;
    a.Text = "text";
    a.Secret = "not stored but copied";
    a.Keywords()->Add("one");
    TEntry *e = a.Entries()->Add();
    e->Name = "entry";
    e->Notes()->Add("note");
    a.Summary()->PageRank = 4;
    a.Logo()->GraphicClass = "TPngImage";
    a.Logo()->GraphicData = "png";
    a.Fixed = 9; // read-only: not copied

    b.Assign(&a);
    EXPECT_EQ(b.Number, 7);
    EXPECT_EQ(b.Color, tst::rcssRed);
    EXPECT_TRUE(b.Colors == a.Colors);
    EXPECT_EQ(b.Created, 45000.25);
    EXPECT_EQ(b.Text, "text");
    EXPECT_EQ(b.Secret, a.Secret);
    EXPECT_EQ(b.Keywords()->List(), QStringList{"one"});
    ASSERT_EQ(b.Entries()->Count(), 1);
    // The pointers must differ: the copy has an entry of its own, so changing one document leaves
    // the other alone.
    EXPECT_NE(b.Entries()->Items(0), e);
    EXPECT_EQ(b.Entries()->Items(0)->Name, "entry");
    EXPECT_EQ(b.Entries()->Items(0)->Notes()->List(), QStringList{"note"});
    EXPECT_EQ(b.Summary()->PageRank, 4);
    EXPECT_EQ(b.Logo()->GraphicData, "png");
    // The member was set directly above, but the property has no way to write it, so the copy
    // keeps its initial 0.
    EXPECT_EQ(b.Fixed, 0);
}

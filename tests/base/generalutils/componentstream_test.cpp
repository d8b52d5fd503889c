/*
 * Checks the binary component stream in both directions: documents are written to it, read back
 * from it and read from streams built by hand or damaged on purpose. Expected bytes are assembled
 * from small pieces (name, type byte, value, end marker) and compared with what a document saves,
 * so the tests pin the format itself and not just a round trip. Reading reports no result, so the
 * tests judge it by the document's properties and by the shared loadedLog(), which gets an entry
 * when a load runs to its end. That log outlives a document, so it has to be cleared before each
 * load whose entries are checked. The last tests call the number conversion and the value reader
 * and writer directly, without a document.
 */
#include "storedclasses_test.h"

#include "generalutils/ComponentStream.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <random>

using namespace tstbytes;

namespace {

QByteArray save(const TBaseComponentStorage &doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    doc.SaveToStream(buffer);
    return buffer.data();
}

// Reads into the object it is given and returns nothing, so a caller that wants to see only what
// the bytes hold passes a newly constructed document.
void load(TBaseComponentStorage &doc, const QByteArray &bytes)
{
    QBuffer buffer;
    // QBuffer ignores setData() while it is open, so the bytes must be set first.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    doc.LoadFromStream(buffer);
}

// Takes exactly ten bytes plus the literal's closing zero; a literal of another length does not
// compile. The size is passed on because QByteArray would otherwise stop at the first zero, and
// most Extended values here begin with one.
QByteArray ext(const char (&tenBytes)[11])
{
    return QByteArray(tenBytes, 10);
}

// A TShapeDoc writes this collection even when it has no items: type byte 0x0E, then the zero that
// ends the item list. It therefore turns up in the expected bytes of nearly every case. The
// explicit length 2 keeps that zero in the array.
const QByteArray EmptyEntries = prop("Entries", QByteArray("\x0E\x00", 2));

// One value shape: set prepares a document, props holds the property bytes expected between the
// root's header and its end markers, and check looks at a document after loading.
struct ShapeCase
{
    const char *name;
    std::function<void(TShapeDoc &)> set;
    QByteArray props;
    std::function<bool(const TShapeDoc &)> check;
    // False leaves out the trip through XML; the picture case uses this and is tested in binary
    // form only.
    bool inXml = true;
};

std::vector<ShapeCase> shapeCases()
{
    // 300 characters do not fit a length byte, whose limit is 255, so this text needs type 0x0C
    // with a four-byte length: 2C 01 00 00.
    const QString longText(300, QLatin1Char('a'));
    const QString wide = QString::fromUtf8("Größe €");
    QByteArray wideBytes;
    // Wide text is stored as UTF-16 units, low byte first. The length in front counts units, not
    // bytes: these 7 characters are announced as 7 and take 14 bytes.
    for (QChar c : wide)
        wideBytes += le(c.unicode(), 2);
    // Properties appear in the class's own order, not the order of assignment, which is why
    // Entries comes after Text and Keywords but before Summary and Logo. Integers take the
    // smallest form that holds the value, whatever the property's width: -128 fits 0x02 with one
    // byte, -129 needs 0x03 with two, and a 64-bit property holding 1 still uses 0x02. The
    // picture's length 14 covers the class name with its length byte (1 + 9) and the 4 data bytes.
    return {
        {"nothing set", [](TShapeDoc &) {}, EmptyEntries,
         [](const TShapeDoc &d) { return d.Number == 0 && d.Entries()->Count() == 0; }},
        {"Int8", [](TShapeDoc &d) { d.Number = 5; }, prop("Number", "\x02\x05") + EmptyEntries,
         [](const TShapeDoc &d) { return d.Number == 5; }},
        {"Int8 lowest", [](TShapeDoc &d) { d.Number = -128; },
         prop("Number", "\x02\x80") + EmptyEntries, [](const TShapeDoc &d) { return d.Number == -128; }},
        {"Int16 just below Int8", [](TShapeDoc &d) { d.Number = -129; },
         prop("Number", "\x03" + le(-129, 2)) + EmptyEntries,
         [](const TShapeDoc &d) { return d.Number == -129; }},
        {"Int32", [](TShapeDoc &d) { d.Number = 70000; },
         prop("Number", "\x04" + le(70000, 4)) + EmptyEntries,
         [](const TShapeDoc &d) { return d.Number == 70000; }},
        {"Int32 lowest", [](TShapeDoc &d) { d.Number = INT_MIN; },
         prop("Number", "\x04" + le(INT_MIN, 4)) + EmptyEntries,
         [](const TShapeDoc &d) { return d.Number == INT_MIN; }},
        {"Int64 property, small value", [](TShapeDoc &d) { d.Big = 1; },
         prop("Big", "\x02\x01") + EmptyEntries, [](const TShapeDoc &d) { return d.Big == 1; }},
        {"Int64 only when needed", [](TShapeDoc &d) { d.Big = 5000000000LL; },
         prop("Big", "\x13" + le(5000000000LL, 8)) + EmptyEntries,
         [](const TShapeDoc &d) { return d.Big == 5000000000LL; }},
        {"Boolean", [](TShapeDoc &d) { d.Flag = true; }, prop("Flag", "\x09") + EmptyEntries,
         [](const TShapeDoc &d) { return d.Flag; }},
        {"enumeration", [](TShapeDoc &d) { d.Color = tst::rcssRed; },
         prop("Color", "\x07" + ss("rcssRed")) + EmptyEntries,
         [](const TShapeDoc &d) { return d.Color == tst::rcssRed; }},
        {"set in member order", [](TShapeDoc &d) { d.Colors = {tst::rcssGray, tst::rcssGreen}; },
         prop("Colors", "\x0B" + ss("rcssGreen") + ss("rcssGray") + '\0') + EmptyEntries,
         [](const TShapeDoc &d) { return d.Colors == TColors{tst::rcssGreen, tst::rcssGray}; }},
        {"Double as Extended", [](TShapeDoc &d) { d.Ratio = 1.5; },
         prop("Ratio", "\x05" + ext("\0\0\0\0\0\0\0\xC0\xFF\x3F")) + EmptyEntries,
         [](const TShapeDoc &d) { return d.Ratio == 1.5; }},
        {"Extended keeps every bit", [](TShapeDoc &d) { d.Ratio = 0.1; },
         prop("Ratio", "\x05" + ext("\0\xD0\xCC\xCC\xCC\xCC\xCC\xCC\xFB\x3F")) + EmptyEntries,
         [](const TShapeDoc &d) { return d.Ratio == 0.1; }},
        {"Single as Extended", [](TShapeDoc &d) { d.Scale = -2.0f; },
         prop("Scale", "\x05" + ext("\0\0\0\0\0\0\0\x80\x00\xC0")) + EmptyEntries,
         [](const TShapeDoc &d) { return d.Scale == -2.0f; }},
        {"date", [](TShapeDoc &d) { d.Created = 45000.5; },
         prop("Created", "\x11" + le(std::bit_cast<qint64>(45000.5), 8)) + EmptyEntries,
         [](const TShapeDoc &d) { return d.Created == 45000.5; }},
        {"short ASCII string", [](TShapeDoc &d) { d.Text = "abc"; },
         prop("Text", "\x06" + ss("abc")) + EmptyEntries,
         [](const TShapeDoc &d) { return d.Text == "abc"; }},
        {"long ASCII string", [longText](TShapeDoc &d) { d.Text = longText; },
         prop("Text", "\x0C" + le(300, 4) + longText.toLatin1()) + EmptyEntries,
         [longText](const TShapeDoc &d) { return d.Text == longText; }},
        {"wide string", [wide](TShapeDoc &d) { d.Text = wide; },
         prop("Text", "\x12" + le(wide.size(), 4) + wideBytes) + EmptyEntries,
         [wide](const TShapeDoc &d) { return d.Text == wide; }},
        {"string list with an empty line",
         [](TShapeDoc &d) { d.Keywords()->SetList({"seo", ""}); },
         prop("Keywords.Strings", "\x01\x06" + ss("seo") + "\x06" + ss("") + '\0') + EmptyEntries,
         [](const TShapeDoc &d) { return d.Keywords()->List() == QStringList({"seo", ""}); }},
        {"collection",
         [](TShapeDoc &d) {
             // The two items set different properties, so the expected bytes show that each item
             // leaves out what it has not set. An item opens with 0x01 and closes with a zero, and
             // one more zero closes the collection.
             d.Entries()->Add()->Name = "x";
             TEntry *e = d.Entries()->Add();
             e->Hits = 3;
             e->Notes()->Add("n");
         },
         prop("Entries", "\x0E\x01" + prop("Name", "\x06" + ss("x")) + '\0' + '\x01'
                             + prop("Hits", "\x02\x03") + prop("Notes.Strings", "\x01\x06" + ss("n") + '\0')
                             + '\0' + '\0'),
         [](const TShapeDoc &d) {
             return d.Entries()->Count() == 2 && d.Entries()->Items(0)->Name == "x"
                 && d.Entries()->Items(1)->Hits == 3
                 && d.Entries()->Items(1)->Notes()->List() == QStringList{"n"};
         }},
        {"nested object under dotted names",
         [](TShapeDoc &d) { d.Summary()->PageRank = 3, d.Summary()->Title = "t"; },
         EmptyEntries + prop("Summary.PageRank", "\x02\x03") + prop("Summary.Title", "\x06" + ss("t")),
         [](const TShapeDoc &d) { return d.Summary()->PageRank == 3 && d.Summary()->Title == "t"; }},
        {"picture", [](TShapeDoc &d) { d.Logo()->GraphicClass = "TPngImage", d.Logo()->GraphicData = "\x89PNG"; },
         EmptyEntries + prop("Logo.Data", "\x0A" + le(14, 4) + ss("TPngImage") + "\x89PNG"),
         [](const TShapeDoc &d) { return d.Logo()->GraphicClass == "TPngImage" && d.Logo()->GraphicData == "\x89PNG"; },
         false},
        {"not stored, not writable", [](TShapeDoc &d) { d.Secret = "s", d.Fixed = 4; }, EmptyEntries,
         [](const TShapeDoc &d) { return d.Secret.isEmpty() && d.Fixed == 0; }},
    };
}

} // namespace

// Each shape: the bytes written, the value read back, the same again after a
// trip through the XML form.
TEST(ComponentStream, EachShapeWritesItsBytesAndReadsBack)
{
    QTemporaryDir dir;
    for (const ShapeCase &c : shapeCases()) {
        SCOPED_TRACE(c.name);
        TShapeDoc original;
        c.set(original);
        const QByteArray bytes = save(original);
        // Hex text with spaces makes a failed comparison readable byte by byte.
        EXPECT_EQ(bytes.toHex(' '), tstbytes::doc("TShapeDoc", c.props).toHex(' '));

        // A second, untouched document is loaded, so a value can only have come from the bytes.
        TShapeDoc fromStream;
        load(fromStream, bytes);
        EXPECT_TRUE(c.check(fromStream));
        // Saving again also covers the properties that check does not look at: a stray value in
        // one of them would add bytes.
        EXPECT_EQ(save(fromStream), bytes);

        if (c.inXml) {
            const QString xml = dir.filePath("shape.xml");
            original.ExportToXML(xml);
            TShapeDoc fromXml;
            fromXml.ImportFromXML(xml);
            EXPECT_TRUE(c.check(fromXml));
            // Comparing in binary form shows that the XML trip lost nothing the stream would
            // store, including the choice of integer size.
            EXPECT_EQ(save(fromXml).toHex(' '), bytes.toHex(' '));
        }
    }
}

// The counterpart of the "nothing set" case: TPlainDoc writes its untouched values, zero as 02 00,
// false as 08 and the empty set as 0B 00. Arrays ending in a zero are built with an explicit
// length, or that zero would be lost.
TEST(ComponentStream, ValuesWithoutDeclaredDefaultsAreAlwaysWritten)
{
    TPlainDoc doc;
    const QByteArray expected = tstbytes::doc(
        "TPlainDoc", prop("Number", QByteArray("\x02\x00", 2)) + prop("Flag", "\x08")
                         + prop("Color", "\x07" + ss("rcssBlue")) + prop("Colors", QByteArray("\x0B\x00", 2)));
    EXPECT_EQ(save(doc).toHex(' '), expected.toHex(' '));
}

TEST(ComponentStream, ChildComponentsAreNestedObjectsLoadedAfterTheirOwner)
{
    TShapeDoc doc;
    auto *child = new TChildT(&doc);
    child->Value = 2;
    child->setObjectName("First");
    (new TChildT(child))->Value = 3;
    // A child record is class, name, properties, a zero, then its own children and another zero.
    // The second child sits inside the first, so the three zeros at the end close its properties,
    // its empty child list and the child list of "First". The root's own end marker is added by
    // the document helper.
    const QByteArray childBytes = ss("TChildT") + ss("First") + prop("Value", "\x02\x02") + '\0'
                                + ss("TChildT") + ss("") + prop("Value", "\x02\x03") + '\0' + '\0' + '\0';
    const QByteArray bytes = save(doc);
    EXPECT_EQ(bytes.toHex(' '), tstbytes::doc("TShapeDoc", EmptyEntries, childBytes).toHex(' '));

    loadedLog().clear();
    TShapeDoc back;
    load(back, bytes);
    // The owner is reported before its children, and a child before the one nested in it. The
    // numbers in the entries show that Value was already set when each child was reported.
    EXPECT_EQ(loadedLog(), QStringList({"doc", "child 2", "child 3"}));
    // An assertion that stops the test, because at(0) below needs an element.
    ASSERT_EQ(back.Components().size(), 1);
    auto *first = qobject_cast<TChildT *>(back.Components().at(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), "First");
    ASSERT_EQ(first->Components().size(), 1);
    EXPECT_EQ(save(back), bytes);
}

// Value kinds the writer does not produce but older files hold, and values that
// do not fit the property: those are skipped and reading goes on.
TEST(ComponentStream, ReadsEveryValueKindByThePropertysType)
{
    // Type 0x0C, a four-byte length of 1, then the single byte 0x80, which is the euro sign in
    // Windows-1252. The length field contains zeros, hence the explicit size of 6.
    const QByteArray cp1252Euro("\x0C\x01\x00\x00\x00\x80", 6);
    // The length of a UTF-8 value counts bytes: these 5 letters take 7, since ö and ß need two
    // each.
    const QByteArray utf8 = QString::fromUtf8("Größe").toUtf8();
    // Cases only for reading, so they state no bytes to be written. Currency is a 64-bit integer
    // scaled by 10000, so 12345 reads as 1.2345. In the case with an order prefix, the integer
    // value 02 05 stands before the item's 0x01 and must be consumed without becoming an item or a
    // property.
    struct Case
    {
        const char *name;
        QByteArray props;
        std::function<bool(const TShapeDoc &)> check;
    } cases[] = {
        {"Double", prop("Ratio", "\x15" + le(std::bit_cast<qint64>(2.5), 8)),
         [](const TShapeDoc &d) { return d.Ratio == 2.5; }},
        {"Single", prop("Ratio", "\x0F" + le(std::bit_cast<qint32>(0.5f), 4)),
         [](const TShapeDoc &d) { return d.Ratio == 0.5; }},
        {"Currency", prop("Ratio", "\x10" + le(12345, 8)),
         [](const TShapeDoc &d) { return d.Ratio == 1.2345; }},
        {"integer into a floating point value", prop("Ratio", "\x02\x07"),
         [](const TShapeDoc &d) { return d.Ratio == 7; }},
        {"Extended into a date", prop("Created", "\x05" + ext("\0\0\0\0\0\0\0\xC0\xFF\x3F")),
         [](const TShapeDoc &d) { return d.Created == 1.5; }},
        {"UTF8String", prop("Text", "\x14" + le(utf8.size(), 4) + utf8),
         [](const TShapeDoc &d) { return d.Text == QString::fromUtf8("Größe"); }},
        {"LString in the system code page", prop("Text", cp1252Euro),
         [](const TShapeDoc &d) { return d.Text == QString::fromUtf8("€"); }},
        {"String in the system code page", prop("Text", "\x06\x01\xE9"),
         [](const TShapeDoc &d) { return d.Text == QString::fromUtf8("é"); }},
        {"WString lines", prop("Keywords.Strings", "\x01\x12" + le(1, 4) + le(0x20AC, 2) + '\0'),
         [](const TShapeDoc &d) { return d.Keywords()->List() == QStringList{QString::fromUtf8("€")}; }},
        {"names ignore letter case",
         prop("flag", "\x07" + ss("TRUE")) + prop("COLOR", "\x07" + ss("RCSSGREEN"))
             + prop("summary.pagerank", "\x02\x01"),
         [](const TShapeDoc &d) { return d.Flag && d.Color == tst::rcssGreen && d.Summary()->PageRank == 1; }},
        {"collection item with an order prefix",
         prop("Entries", "\x0E\x02\x05\x01" + prop("Hits", "\x02\x04") + '\0' + '\0'),
         [](const TShapeDoc &d) { return d.Entries()->Count() == 1 && d.Entries()->Items(0)->Hits == 4; }},
        {"misfits are skipped",
         prop("Number", "\x13" + le(5000000000LL, 8)) + prop("Flag", "\x02\x01")
             + prop("Color", "\x07" + ss("rcssPurple")) + prop("Colors", "\x0B" + ss("rcssRed") + ss("bogus") + '\0')
             + prop("Text", "\x02\x01") + prop("Ratio", "\x06\x01x") + prop("Entries", "\x02\x01")
             + prop("Keywords.Strings", QByteArray("\x01\x02\x01\x00", 4)) + prop("Fixed", "\x02\x05")
             + prop("Big", "\x02\x09"),
         [](const TShapeDoc &d) {
             // Misfits leave the default in place. 5000000000 is too large for Number, and a set
             // with one unknown member stays empty as a whole, although rcssRed is valid. Big
             // comes last in the stream, so its 9 proves that every misfit before it was consumed
             // to its exact end.
             return d.Number == 0 && !d.Flag && d.Color == tst::rcssBlue && d.Colors.IsEmpty()
                 && d.Text.isEmpty() && d.Ratio == 0 && d.Keywords()->Count() == 0 && d.Fixed == 0
                 && d.Big == 9;
         }},
        {"properties the class lacks are skipped",
         prop("Gone", QByteArray("\x01\x02\x01\x06\x01x\x00", 7)) + prop("Gone2", "\x0E\x01" + prop("A", "\x09") + '\0' + '\0')
             + prop("Gone3", "\x0A" + le(2, 4) + "ab") + prop("Gone4", "\x0B" + ss("a") + '\0')
             + prop("Summary.Gone", "\x0D") + prop("Nope.Deeper", "\x08") + prop("Number", "\x02\x06"),
         [](const TShapeDoc &d) { return d.Number == 6; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadedLog().clear();
        TShapeDoc doc;
        load(doc, tstbytes::doc("TShapeDoc", c.props));
        EXPECT_TRUE(c.check(doc));
        // The entry shows that the load finished: a skipped value or an unknown property does not
        // count as a broken stream. The truncation test expects the opposite.
        EXPECT_EQ(loadedLog(), QStringList{"doc"});
    }
}

namespace {

// A document with values of many kinds and a child, as a sample for damage.
QByteArray richSample()
{
    // Mixes numbers, an enumeration, a set, text, a list, a collection, a nested object, binary
    // data and a child, so that a damaged byte can land in many different parts of the format.
    TShapeDoc doc;
    doc.Number = 300;
    doc.Flag = true;
    doc.Color = tst::rcssGray;
    doc.Colors = {tst::rcssRed};
    doc.Ratio = 2.75;
    doc.Created = 45000.5;
    doc.Text = QString::fromUtf8("Größe");
    doc.Keywords()->SetList({"a", "b"});
    TEntry *e = doc.Entries()->Add();
    e->Name = "entry";
    e->Notes()->Add("note");
    doc.Summary()->PageRank = 5;
    doc.Logo()->GraphicClass = "TPngImage";
    doc.Logo()->GraphicData = QByteArray(40, 'p');
    (new TChildT(&doc))->Value = 1;
    return save(doc);
}

} // namespace

TEST(ComponentStream, TruncatedStreamKeepsWhatCameBeforeAndSkipsLoaded)
{
    // Built by hand so that the order is known: Number and Text are complete before Ratio begins,
    // and Ratio's value is followed only by the two end markers.
    const QByteArray full = tstbytes::doc("TShapeDoc", prop("Number", "\x02\x05") + prop("Text", "\x06" + ss("abc"))
                                                           + prop("Ratio", "\x05" + ext("\0\0\0\0\0\0\0\xC0\xFF\x3F")));
    // Finds the length byte in front of the name "Ratio". Each prefix longer than this offset
    // holds both earlier properties in full.
    const qsizetype ratioStart = full.indexOf("\x05Ratio");
    // Stops one short of the full size, so each prefix lacks at least the final end marker and
    // none may be reported as loaded.
    for (qsizetype n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        loadedLog().clear();
        TShapeDoc doc;
        load(doc, full.left(n));
        EXPECT_TRUE(loadedLog().isEmpty());
        if (n > ratioStart) {
            EXPECT_EQ(doc.Number, 5);
            EXPECT_EQ(doc.Text, "abc");
        }
        // the two end markers are all that is missing
        EXPECT_EQ(doc.Ratio, n >= full.size() - 2 ? 1.5 : 0);
    }
    loadedLog().clear();
    TShapeDoc complete;
    load(complete, full);
    EXPECT_EQ(complete.Ratio, 1.5);
    EXPECT_EQ(loadedLog(), QStringList{"doc"});
}

TEST(ComponentStream, CutInsideACollectionKeepsTheItemsBeforeIt)
{
    TShapeDoc doc;
    doc.Entries()->Add()->Name = "first";
    doc.Entries()->Add()->Name = "second";
    const QByteArray bytes = save(doc);
    TShapeDoc cut;
    // The two bytes before the text are its type and its length, and the third is the last letter
    // of "Name". The cut thus falls inside the property name of the second item.
    load(cut, bytes.left(bytes.indexOf("second") - 3));
    // Leaves open whether the item that was being read stays in the collection; only the first one
    // is guaranteed.
    ASSERT_GE(cut.Entries()->Count(), 1);
    EXPECT_EQ(cut.Entries()->Items(0)->Name, "first");
}

// Has no expectations on the values read, because damaged bytes may still form a valid document.
// The test passes if each load returns.
TEST(ComponentStream, DamagedStreamsNeverCrash)
{
    // Every cut of a rich sample, then random flips, insertions and deletions.
    const QByteArray sample = richSample();
    for (qsizetype n = 0; n < sample.size(); ++n) {
        TShapeDoc doc;
        load(doc, sample.left(n));
    }
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 rng(20261217);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = sample;
        const int edits = 1 + int(rng() % 4);
        for (int i = 0; i < edits; ++i) {
            // The size is taken anew for each edit, since inserts and removals change it. It
            // cannot reach zero, which the remainder needs: the picture data alone is 40 bytes and
            // a round removes at most four.
            const qsizetype at = qsizetype(rng() % bytes.size());
            switch (rng() % 3) {
            case 0: bytes[at] = char(rng()); break;
            case 1: bytes.insert(at, char(rng())); break;
            default: bytes.remove(at, 1); break;
            }
        }
        TShapeDoc doc;
        load(doc, bytes);
    }
}

TEST(ComponentStream, HostileLengthsAndNestingAreRefused)
{
    // Each case follows a valid Number, which must survive, while the load must end without an
    // entry in the log. The wide length 0x7FFFFFFF is a count of two-byte units, so its size in
    // bytes no longer fits a signed 32-bit integer. An unknown type byte ends the read because
    // nothing tells how long its value is.
    struct Case
    {
        const char *name;
        QByteArray props;
    } cases[] = {
        {"LString longer than the stream", prop("Text", "\x0C" + le(0x7FFFFFF0, 4) + "abc")},
        {"WString longer than the stream", prop("Text", "\x12" + le(0x7FFFFFFF, 4) + "abcd")},
        {"negative length", prop("Text", "\x14" + le(-5, 4) + "abc")},
        {"Binary longer than the stream", prop("Logo.Data", "\x0A" + le(0x40000000, 4) + "ab")},
        {"lists nested far too deep", prop("Gone", QByteArray(100000, '\x01'))},
        {"collections nested far too deep", prop("Gone", QByteArray(50000, '\x0E') + QByteArray(50000, '\x01'))},
        {"unknown value type", prop("Gone", "\x7F")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadedLog().clear();
        TShapeDoc doc;
        // Number goes in front so that its 5 shows reading had begun and stopped only at the bad
        // value.
        load(doc, tstbytes::doc("TShapeDoc", prop("Number", "\x02\x05") + c.props));
        EXPECT_EQ(doc.Number, 5);
        EXPECT_TRUE(doc.Text.isEmpty());
        EXPECT_TRUE(loadedLog().isEmpty());
    }
    // Children nested deeper than any document of ours.
    QByteArray deep;
    // The zero ends only the properties of a child and its child list is left open, so each record
    // becomes a child of the one before, 5000 levels down.
    for (int i = 0; i < 5000; ++i)
        deep += ss("TChildT") + ss("") + '\0';
    TShapeDoc doc;
    load(doc, tstbytes::doc("TShapeDoc", prop("Number", "\x02\x05"), deep));
    EXPECT_EQ(doc.Number, 5);
}

// Unlike an unknown property, which is skipped, a child whose class cannot be created stops the
// read. What the root had already received stays, but no load is reported.
TEST(ComponentStream, UnregisteredChildClassEndsTheRead)
{
    const QByteArray children = ss("TNoSuchClass") + ss("") + '\0' + '\0' + '\0';
    loadedLog().clear();
    TShapeDoc doc;
    load(doc, tstbytes::doc("TShapeDoc", prop("Number", "\x02\x05"), children));
    EXPECT_EQ(doc.Number, 5);
    EXPECT_TRUE(doc.Components().isEmpty());
    EXPECT_TRUE(loadedLog().isEmpty());
}

TEST(ComponentStream, WrongSignatureReadsNothing)
{
    QByteArray bytes = tstbytes::doc("TShapeDoc", prop("Number", "\x02\x05"));
    // The stream starts with the four characters TPF0, so index 3 turns the signature into TPF1.
    // The bytes after it are still valid, and Number staying 0 shows they were not used.
    bytes[3] = '1';
    TShapeDoc doc;
    load(doc, bytes);
    EXPECT_EQ(doc.Number, 0);
}

TEST(ComponentStream, StoredClassAndNameOfTheRootPlayNoPart)
{
    // Also takes the flag prefix a form-inheriting writer puts before a child.
    const QByteArray bytes = "TPF0" + ss("TSomethingElse") + ss("Name") + prop("Number", "\x02\x07") + '\0'
                           + '\xF2' + "\x02\x01" + ss("TChildT") + ss("") + prop("Value", "\x02\x04") + '\0'
                           + '\0' + '\0';
    TShapeDoc doc;
    load(doc, bytes);
    EXPECT_EQ(doc.Number, 7);
    ASSERT_EQ(doc.Components().size(), 1);
    EXPECT_EQ(qobject_cast<TChildT *>(doc.Components().at(0))->Value, 4);
}

TEST(ComponentStream, ExtendedConversionBothWays)
{
    // Extended holds a 64-bit mantissa with its leading 1 stored, low byte first, then two bytes
    // with the sign and an exponent biased by 16383. For 45000.5 the highest power is 2^15, so the
    // exponent is 16383 + 15 = 0x400E, stored as 0E 40. The smallest denormal double, 2^-1074, is
    // an ordinary value here with exponent 0x3BCD.
    struct Case
    {
        double value;
        const char *bytes; // 10 bytes, little-endian
    } cases[] = {
        {0.0, "\0\0\0\0\0\0\0\0\0\0"},
        {1.0, "\0\0\0\0\0\0\0\x80\xFF\x3F"},
        {-1.5, "\0\0\0\0\0\0\0\xC0\xFF\xBF"},
        {45000.5, "\0\0\0\0\0\x80\xC8\xAF\x0E\x40"},
        {std::numeric_limits<double>::infinity(), "\0\0\0\0\0\0\0\x80\xFF\x7F"},
        {std::numeric_limits<double>::denorm_min(), "\0\0\0\0\0\0\0\x80\xCD\x3B"},
        {std::numeric_limits<double>::max(), "\0\xF8\xFF\xFF\xFF\xFF\xFF\xFF\xFE\x43"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        unsigned char out[10];
        vx::stored::doubleToExtended(c.value, out);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(out), 10).toHex(' '), QByteArray(c.bytes, 10).toHex(' '));
        // Exact comparison is right here: each double fits Extended without rounding, so the way
        // back must give the same value.
        EXPECT_EQ(vx::stored::extendedToDouble(reinterpret_cast<const unsigned char *>(c.bytes)), c.value);
    }
    // Beyond a double's range: to infinity and to zero, never undefined.
    EXPECT_TRUE(std::isinf(vx::stored::extendedToDouble(reinterpret_cast<const unsigned char *>(
        "\0\0\0\0\0\0\0\x80\xFE\x7F"))));
    // The exponent field is 1, far below the smallest double.
    EXPECT_EQ(vx::stored::extendedToDouble(reinterpret_cast<const unsigned char *>(
                  "\0\0\0\0\0\0\0\x80\x01\x00")),
              0.0);
    unsigned char nan[10];
    vx::stored::doubleToExtended(std::nan(""), nan);
    // NaN is not equal to itself, so the result is tested with isnan() and its byte pattern is
    // left open.
    EXPECT_TRUE(std::isnan(vx::stored::extendedToDouble(nan)));
}

// Texts read in the system code page are written back in it: a value read
// from a file and saved again keeps every byte ("€" is 0x80, not "?").
TEST(ComponentStream, CodePageTextsRoundTripByteForByte)
{
    // The byte 0x81 has no character in Windows-1252. It is read as U+0081 and must return as
    // 0x81, so even such a byte is not replaced.
    QByteArray shortText("\x06\x06", 2);
    shortText += QByteArray("\x80 \x9F\xFC\x81x", 6);
    // Six characters would fit the short form, yet the long form 0x0C is expected back, so the
    // value read has to carry its kind along with its text.
    QByteArray longText("\x0C\x06\x00\x00\x00", 5);
    longText += QByteArray("\x80 \x9F\xFC\x81x", 6);
    for (const QByteArray &bytes : {shortText, longText}) {
        // The reader starts directly at a value; a signature or an object header is not needed for
        // readValue().
        vx::stored::StreamReader reader(bytes);
        const vx::stored::StreamValue value = reader.readValue();
        EXPECT_EQ(value.text, QString::fromUtf8("€ Ÿü\u0081x"));
        vx::stored::StreamWriter writer;
        writer.writeValue(value);
        EXPECT_EQ(writer.data().toHex(' '), bytes.toHex(' '));
    }
    vx::stored::StreamWriter names;
    names.writeShortString(QString::fromUtf8("Größe€"));
    // The length byte counts code page bytes, 6 for these 6 characters. The literal is split
    // before the "e" because a hex escape takes in every hex digit that follows it.
    EXPECT_EQ(names.data(), QByteArray("\x06Gr\xF6\xDF" "e\x80"));
}

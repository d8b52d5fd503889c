/*
 * Writes documents out as XML and reads hand-made XML back in, checking both the exact text and
 * the values that arrive. Import finds each property by its name and converts the text by the type
 * the property has in the class, not by the type or kind the file states. Names the document lacks
 * are passed over, while malformed numbers and unreadable XML raise. The fixture wraps property
 * elements into a whole document in a temporary folder, so most tests spell out only the elements
 * they are about.
 */
#include "storedclasses_test.h"

#include "platform/Errors.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class StoredXml : public testing::Test
{
protected:
    // Every call writes the same in.xml and cuts off what was there, so a path from an earlier
    // call then leads to the newer content. Import one document before writing the next.
    QString write(const QByteArray &content)
    {
        const QString file = dir.filePath("in.xml");
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return file;
    }
    QByteArray read(const QString &file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // A document holding the given property elements.
    QString object(const QByteArray &properties)
    {
        return write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<object class=\"TShapeDoc\">"
                     + properties + "</object>");
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(StoredXml, ExportShape)
{
    // With this default a locale-aware conversion would write 0.1 as "0,1". The setting holds for
    // the whole process, so it is put back right after the export.
    QLocale::setDefault(QLocale(QLocale::German)); // numbers never follow the locale
    TShapeDoc doc;
    doc.Number = -3;
    doc.Flag = true;
    // Assigned as red, blue but expected as "rcssBlue,rcssRed": the export follows the order of
    // the set, not that of the assignment.
    doc.Colors = {tst::rcssRed, tst::rcssBlue};
    doc.Ratio = 0.1;
    doc.Created = 45000.25;
    doc.Text = "a \"quoted\" <text>";
    // The empty second line must come out as an empty element, or the list would be shorter after
    // an import.
    doc.Keywords()->SetList({"seo", ""});
    doc.Entries()->Add()->Name = "first";
    doc.Summary()->Title = "t";
    // Has a value, yet the expected text holds no element for it. Import does accept this
    // property, as a later test shows.
    doc.Secret = "never";
    const QString file = dir.filePath("out.xml");
    doc.ExportToXML(file);
    QLocale::setDefault(QLocale::c());

    // Compared as one whole text, so the order, the indentation and the absence of properties left
    // unset, such as Color and Scale, are checked as well.
    EXPECT_EQ(QString::fromUtf8(read(file)).toStdString(), R"(<?xml version="1.0" encoding="utf-8"?>
<object class="TShapeDoc">
    <property name="Number" type="Integer" kind="1" value="-3"/>
    <property name="Flag" type="Boolean" kind="3" value="True"/>
    <property name="Colors" type="TColors" kind="6" value="rcssBlue,rcssRed"/>
    <property name="Ratio" type="Double" kind="4" value="0.1"/>
    <property name="Created" type="TDateTime" kind="4" value="45000.25"/>
    <property name="Text" type="string" kind="18" value="a &quot;quoted&quot; &lt;text&gt;"/>
    <property name="Keywords" type="TStrings" kind="7">
        <line>seo</line>
        <line></line>
    </property>
    <property name="Entries" type="TEntries" kind="7">
        <item type="TEntry">
            <property name="Name" type="string" kind="18" value="first"/>
        </item>
    </property>
    <property name="Summary" type="TSummaryT" kind="7">
        <property name="Title" type="string" kind="18" value="t"/>
    </property>
</object>
)");
}

TEST_F(StoredXml, LineBreaksSurviveAndControlCharactersAreLeftOut)
{
    TShapeDoc doc;
    // The literal is split because a hex escape takes every hex digit that follows, and the "f" of
    // "four" would become part of the character. An XML parser turns plain line breaks and tabs
    // inside attributes into spaces, so the round trip works only if they are written as character
    // references.
    doc.Text = QString("one\r\ntwo\tthree\x01" "four");
    doc.Keywords()->Add(" spaced ");
    const QString file = dir.filePath("out.xml");
    doc.ExportToXML(file);
    TShapeDoc back;
    back.ImportFromXML(file);
    EXPECT_EQ(back.Text, "one\r\ntwo\tthreefour");
    EXPECT_EQ(back.Keywords()->List(), QStringList{" spaced "});
}

// Values are converted by the property's own type, whatever kind the file names.
TEST_F(StoredXml, ImportConvertsByThePropertysRealType)
{
    // Nearly every element is off in some way: wrong type or kind, a decimal comma, a lower-case
    // boolean, a set in brackets with a space, a list whose second child is not called line.
    const QString file = object(R"(
        <property name="Number" type="TColor" kind="3" value="12"/>
        <property name="Color" type="Integer" kind="1" value="rcssGray"/>
        <property name="Text" type="TStrings" kind="7" value="plain"/>
        <property name="Ratio" type="Double" kind="4" value="2,5"/>
        <property name="Created" type="TDateTime" kind="4" value="45000.75"/>
        <property name="Scale" type="Single" kind="99" value="0.5"/>
        <property name="Big" type="Int64" kind="16" value="not a number"/>
        <property name="Flag" type="Boolean" kind="18" value="true"/>
        <property name="Colors" type="string" kind="18" value="[rcssGreen, rcssRed]"/>
        <property name="Keywords" type="string" kind="18"><line>a</line><x>b</x></property>
        <property name="Fixed" type="Integer" kind="1" value="5"/>
        <property name="Secret" type="string" kind="18" value="read"/>
        <property name="Unknown" type="Integer" kind="1" value="1"/>
        <property name="Summary" type="TSummaryT" kind="7">
            <property name="PageRank" type="Integer" kind="1" value="8"/>
        </property>)");
    TShapeDoc doc;
    // Starts at 5, so the 0 expected below proves that unreadable text for this Int64 sets 0,
    // neither raising nor leaving the old value.
    doc.Big = 5;
    // Cleared first, so that the true at the end must come from the import.
    doc.Modified = false;
    doc.ImportFromXML(file);
    EXPECT_EQ(doc.Number, 12);
    EXPECT_EQ(doc.Color, tst::rcssGray);
    EXPECT_EQ(doc.Text, "plain");
    EXPECT_EQ(doc.Ratio, 2.5);
    EXPECT_EQ(doc.Created, 45000.75);
    EXPECT_EQ(doc.Scale, 0.5f);
    EXPECT_EQ(doc.Big, 0);
    EXPECT_TRUE(doc.Flag);
    EXPECT_TRUE(doc.Colors == TColors({tst::rcssGreen, tst::rcssRed}));
    EXPECT_EQ(doc.Keywords()->List(), QStringList({"a", "b"}));
    // The file says 5, but the value does not arrive, and nothing is raised about it.
    EXPECT_EQ(doc.Fixed, 0);
    EXPECT_EQ(doc.Secret, "read");
    EXPECT_EQ(doc.Summary()->PageRank, 8);
    EXPECT_TRUE(doc.Modified);
}

TEST_F(StoredXml, NamesTheTypeLacksSetNothing)
{
    const QString file = object(R"(
        <property name="Color" kind="3" value="rcssPurple"/>
        <property name="Flag" kind="3" value="Maybe"/>
        <property name="Colors" kind="6" value="rcssRed,rcssPurple"/>
        <property name="Number" kind="1"/>)");
    TShapeDoc doc;
    // Each property starts with a value of its own, so one that was reset to its default would be
    // noticed as much as one that was set.
    doc.Color = tst::rcssGreen;
    doc.Flag = true;
    doc.Colors = {tst::rcssBlue};
    doc.Number = 4;
    doc.ImportFromXML(file);
    EXPECT_EQ(doc.Color, tst::rcssGreen);
    EXPECT_TRUE(doc.Flag);
    // One unknown name spoils the whole set: rcssRed is valid but is not taken either, and the old
    // blue stays.
    EXPECT_TRUE(doc.Colors == TColors{tst::rcssBlue});
    // The element has no value attribute, which leaves the 4 alone and does not count as a bad
    // number.
    EXPECT_EQ(doc.Number, 4);
}

TEST_F(StoredXml, BadNumbersRaiseAndKeepWhatWasSetBefore)
{
    // Three ways to fail: letters after the digits, 5000000000 above the 32-bit limit of
    // 2147483647, and a second decimal point. In each the bad value stands between Text and Flag.
    const struct
    {
        const char *name;
        QByteArray properties;
    } cases[] = {
        {"integer", R"(<property name="Text" value="set"/><property name="Number" value="12abc"/><property name="Flag" value="True"/>)"},
        {"integer out of range", R"(<property name="Text" value="set"/><property name="Number" value="5000000000"/><property name="Flag" value="True"/>)"},
        {"float", R"(<property name="Text" value="set"/><property name="Ratio" value="1.2.3"/><property name="Flag" value="True"/>)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TShapeDoc doc;
        EXPECT_THROW(doc.ImportFromXML(object(c.properties)), vx::Error);
        // Properties are applied in file order and not rolled back: Text, before the bad number,
        // keeps its new value, and Flag, after it, is never reached.
        EXPECT_EQ(doc.Text, "set");
        EXPECT_FALSE(doc.Flag);
    }
}

TEST_F(StoredXml, UnreadableFilesRaise)
{
    TShapeDoc doc;
    EXPECT_THROW(doc.ImportFromXML(dir.filePath("missing.xml")), vx::Error);
    // The elements are never closed. XML that breaks off raises, unlike a damaged file in the
    // binary form, which loads as far as it goes.
    EXPECT_THROW(doc.ImportFromXML(write("<object><property name=\"Number\" value=\"1\">")), vx::Error);
    EXPECT_THROW(doc.ImportFromXML(write("")), vx::Error);
}

TEST_F(StoredXml, CollectionImportReplacesTheItems)
{
    const QString file = object(R"(
        <property name="Entries" kind="7">
            <item type="TSomethingElse"><property name="Name" value="one"/></item>
            <item><property name="Hits" value="2"/><property name="Notes"><line>n</line></property></item>
        </property>)");
    TShapeDoc doc;
    // This item must be gone afterwards. If import appended, the count would be 3.
    doc.Entries()->Add()->Name = "old";
    doc.ImportFromXML(file);
    ASSERT_EQ(doc.Entries()->Count(), 2);
    // The type named on the item plays no part: an unfamiliar one and a missing one both give an
    // ordinary entry.
    EXPECT_EQ(doc.Entries()->Items(0)->Name, "one");
    EXPECT_EQ(doc.Entries()->Items(1)->Hits, 2);
    EXPECT_EQ(doc.Entries()->Items(1)->Notes()->List(), QStringList{"n"});
}

TEST_F(StoredXml, DeeplyNestedDocumentIsRefusedQuickly)
{
    // Deep enough that a reader calling itself for each level could use up the stack and end the
    // process. An exception is therefore the only outcome that passes.
    const int depth = 100000;
    QByteArray nested;
    for (int i = 0; i < depth; ++i)
        nested += "<property name=\"Summary\">";
    for (int i = 0; i < depth; ++i)
        nested += "</property>";
    TShapeDoc doc;
    EXPECT_THROW(doc.ImportFromXML(object(nested)), vx::Error);
}

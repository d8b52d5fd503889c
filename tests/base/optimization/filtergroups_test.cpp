// Filter groups: the AND/OR evaluation over check items and competitor
// pages, and ".filter" files through our own INI reader and writer.
#include "analysis/ztFilterGroups.h"
#include "core/ztIniFile.h"

#include "base/optimization/OptimizationFixture.h"
#include "platform/Errors.h"
#include "web/ztRankThread.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using vx::test::addItem;

// Builds filters from short lists of conditions and checks which subjects they let through, then
// sends the same structures through files and back. A Cond holds the fields that addGroup copies
// into a new TFilterElement; its column numbers are 0 title, 1 description, 2 importance, 3 status
// and 4 value. Its boolAnd says how the condition is joined to the one after it, not to the one
// before. The FilterGroups tests hand the blocks to a TFilterEvaluator, and the FilterFiles tests
// to SaveFilterFile and LoadFilterFile or use TIniFile directly.
struct Cond
{
    int column;
    TFilterOperator op;
    QString value;
    bool boolAnd = false;
};

// Appends one group to the blocks; groupAnd joins it to the group added after it. The column title
// and data type are not set here, so a test that needs them sets them on the element afterwards,
// as the round trip does.
void addGroup(TFilterBlocks &blocks, const QList<Cond> &conds, bool groupAnd = false)
{
    TFilterBlock *b = blocks.Add();
    b->BoolAnd = groupAnd;
    for (const Cond &c : conds) {
        TFilterElement *e = b->Elements()->Add();
        e->ColumnIndex = c.column;
        e->FilterOperator = c.op;
        e->Value = c.value;
        e->BoolAnd = c.boolAnd;
    }
}

class FilterGroups : public testing::Test
{
protected:
    // Importance and status are compared by their names, which are global texts. They have to be
    // loaded before a filter is evaluated, or conditions such as "very important" would have
    // nothing to match.
    void SetUp() override { vx::test::setEnglishOptimizationTexts(); }

    // Titles of the items the filter lets through.
    QStringList visible(const TFilterBlocks &blocks)
    {
        // A new evaluator is made on each call, so a test may change the blocks between two calls
        // and see the effect. Titles come back in the order of the items, which the expected lists
        // rely on.
        TFilterEvaluator filter(&blocks);
        QStringList titles;
        for (int i = 0; i < items.Count(); ++i) {
            if (filter.Matches(FilterSubjectOf(items.Items(i))))
                titles << items.Items(i)->Title;
        }
        return titles;
    }

    // The framework does not call this by itself, unlike SetUp, so each test that filters items
    // calls it first. The four items mix the properties on purpose: "very" in a title goes with
    // both a low and a high value, so a title condition and a value condition select different
    // pairs.
    void SetUpItems()
    {
        addItem(&items, 1, QStringLiteral("A very low"), 10, osNotoptimized, 2);
        addItem(&items, 2, QStringLiteral("B very high"), 90, osOptimized, 2);
        addItem(&items, 3, QStringLiteral("C low"), 30, osNotoptimized, 1);
        addItem(&items, 4, QStringLiteral("D high"), 80, osExcluded, 0);
    }
    TsviValueItems items;
};

// The first group lets A and B through by importance, the second A (10) and C (30) by value. AND
// leaves only their common item A; OR gives A, B and C, while D fails both.
TEST_F(FilterGroups, ImportanceAndValueGroupsJoinedByAndOr)
{
    SetUpItems();
    struct Case
    {
        bool groupAnd;
        QStringList expected;
    } cases[] = {
        {true, {QStringLiteral("A very low")}},
        {false, {QStringLiteral("A very low"), QStringLiteral("B very high"), QStringLiteral("C low")}},
    };
    for (const Case &c : cases) {
        TFilterBlocks blocks;
        // The joining flag goes on the first group, since it describes the link to the next one.
        addGroup(blocks, {{2, foEqual, QStringLiteral("very important")}}, c.groupAnd);
        addGroup(blocks, {{4, foLessThan, QStringLiteral("50")}});
        EXPECT_EQ(visible(blocks), c.expected) << "groups joined by " << (c.groupAnd ? "AND" : "OR");
    }
}

TEST_F(FilterGroups, ConditionsInsideAGroup)
{
    SetUpItems();
    const QStringList all{QStringLiteral("A very low"), QStringLiteral("B very high"),
                          QStringLiteral("C low"), QStringLiteral("D high")};
    // Conditions are taken strictly from left to right. With "low" or "high" and > 50, the OR is
    // settled first and the AND then removes A (10) and C (30); if AND bound tighter, those two
    // would stay. Conditions that cannot be applied, with column 9 or operator 12, drop out
    // instead of failing the item. "Containing 0" matches all four because the values 10, 90, 30
    // and 80 are searched as text, and "abc" becomes 0, which they all exceed.
    struct Case
    {
        const char *name;
        QList<Cond> conds;
        QStringList expected;
    } cases[] = {
        {"containing ignores case", {{0, foContaining, QStringLiteral("VERY")}},
         {QStringLiteral("A very low"), QStringLiteral("B very high")}},
        {"excluding", {{0, foExcluding, QStringLiteral("very")}}, {QStringLiteral("C low"), QStringLiteral("D high")}},
        {"status text equal", {{3, foEqual, QStringLiteral("excluded")}}, {QStringLiteral("D high")}},
        {"status text not equal", {{3, foNotEqual, QStringLiteral("Not optimized")}},
         {QStringLiteral("B very high"), QStringLiteral("D high")}},
        {"value greater or equal", {{4, foGreaterOrEqual, QStringLiteral("80")}},
         {QStringLiteral("B very high"), QStringLiteral("D high")}},
        {"value containing as text", {{4, foContaining, QStringLiteral("0")}}, all},
        {"value not a number counts as 0", {{4, foGreater, QStringLiteral("abc")}}, all},
        {"and binds left to right", {{0, foContaining, QStringLiteral("high"), true}, {4, foGreater, QStringLiteral("85")}},
         {QStringLiteral("B very high")}},
        {"or then and: (low or high) and > 50",
         {{0, foContaining, QStringLiteral("low"), false}, {0, foContaining, QStringLiteral("high"), true},
          {4, foGreater, QStringLiteral("50")}},
         {QStringLiteral("B very high"), QStringLiteral("D high")}},
        {"empty value matches", {{0, foEqual, QString()}}, all},
        {"unknown column is skipped", {{9, foEqual, QStringLiteral("x"), true}, {4, foLessThan, QStringLiteral("20")}},
         {QStringLiteral("A very low")}},
        {"unknown operator is skipped", {{0, TFilterOperator(12), QStringLiteral("x")}}, all},
        {"group without conditions matches everything", {}, all},
    };
    // Each case gets its own blocks, so conditions do not pile up from one case to the next.
    for (const Case &c : cases) {
        TFilterBlocks blocks;
        addGroup(blocks, c.conds);
        EXPECT_EQ(visible(blocks), c.expected) << c.name;
    }
}

TEST_F(FilterGroups, NoGroupsLetEverythingThrough)
{
    SetUpItems();
    TFilterBlocks blocks;
    EXPECT_EQ(visible(blocks).size(), 4);
}

TEST_F(FilterGroups, EmptyGroupJoinedByOrShowsEverything)
{
    // An empty group matches everything, so an OR with it hides nothing.
    SetUpItems();
    TFilterBlocks blocks;
    addGroup(blocks, {{0, foContaining, QStringLiteral("very")}});
    addGroup(blocks, {});
    EXPECT_EQ(visible(blocks).size(), 4);
    // With AND the empty group no longer decides the result: it is true for each item, so the
    // title condition alone selects A and B.
    blocks.Items(0)->BoolAnd = true;
    EXPECT_EQ(visible(blocks), (QStringList{QStringLiteral("A very low"), QStringLiteral("B very high")}));
}

// A competitor page has a title and a description but no importance, status or value. Text
// operators treat such a column as empty: containing and equal fail, excluding and not equal pass.
// In the value column both "equal to 5" and "less than 5" pass, which no single number could do,
// so number comparisons do not hide a page.
TEST_F(FilterGroups, CompetitorPages)
{
    TTop10Item page;
    page.Title = QStringLiteral("Garden chairs");
    page.Description = QStringLiteral("Chairs for the garden");
    struct Case
    {
        Cond cond;
        bool shown;
    } cases[] = {
        {{4, foContaining, QStringLiteral("5")}, false},
        {{4, foExcluding, QStringLiteral("5")}, true},
        {{4, foEqual, QStringLiteral("5")}, true},
        {{4, foLessThan, QStringLiteral("5")}, true},
        {{0, foContaining, QStringLiteral("chairs")}, true},
        {{1, foEqual, QStringLiteral("chairs for the GARDEN")}, true},
        {{2, foContaining, QStringLiteral("Important")}, false},
        {{2, foNotEqual, QStringLiteral("Important")}, true},
        {{3, foEqual, QStringLiteral("Optimized")}, false},
    };
    for (const Case &c : cases) {
        TFilterBlocks blocks;
        addGroup(blocks, {c.cond});
        // The operator is printed as its number in a failure message.
        EXPECT_EQ(TFilterEvaluator(&blocks).Matches(FilterSubjectOf(&page)), c.shown)
            << "column " << c.cond.column << " operator " << c.cond.op;
    }
}

TEST_F(FilterGroups, OperatorsOfferedByDataType)
{
    // The whole list is compared, so the order in which the operators are offered is fixed as
    // well.
    EXPECT_EQ(FilterOperatorsFor(fdString), (QList<TFilterOperator>{foContaining, foExcluding, foEqual, foNotEqual}));
    for (TFilterDatatype t : {fdInteger, fdFloat, fdDateTime})
        EXPECT_EQ(FilterOperatorsFor(t).first(), foEqual);
    EXPECT_EQ(FilterOperatorName(foGreaterOrEqual), QStringLiteral("Greater Or Equal Than"));
    const TFilterDataArray columns = OptimizationFilterColumns(
        {QStringLiteral("Element"), QStringLiteral("Description"), QStringLiteral("Importance"),
         QStringLiteral("Optimization Status"), QStringLiteral("Value")});
    // The size must be asserted before the indexing below, which would run past the end of a
    // shorter list.
    ASSERT_EQ(columns.size(), 5);
    EXPECT_EQ(columns[3].DataType, fdString);
    EXPECT_EQ(columns[4].DataType, fdInteger);
}

// ---- files ---------------------------------------------------------------------------------

class FilterFiles : public testing::Test
{
protected:
    QString file(const QString &name) const { return env.path(name); }
    // The framework builds a new fixture for each test, so files of the same name in different
    // tests do not meet.
    vx::test::TestEnv env;
};

TEST_F(FilterFiles, IniValuesSurviveARoundTrip)
{
    // The values hold characters that carry meaning in an INI file: separators, comment and
    // section signs, quotes, and blanks that a reader would normally trim. The last one is empty.
    const QStringList values{
        QStringLiteral("a, b, c"), QStringLiteral("x=y=z"), QStringLiteral("Größe ≥ 10 – ok"),
        QStringLiteral("  padded  "), QStringLiteral("\"quoted\""), QStringLiteral("'single'"),
        QStringLiteral("semi;colon"), QStringLiteral("[not a section]"), QString()};
    TIniFile ini;
    for (int i = 0; i < values.size(); ++i)
        ini.WriteString(QStringLiteral("s"), QStringLiteral("k%1").arg(i), values[i]);
    ini.Save(file(QStringLiteral("t.ini")));
    const TIniFile back = TIniFile::Load(file(QStringLiteral("t.ini")));
    // Reading with "S" and "K0" what was written as "s" and "k0" shows that names ignore case. The
    // default "?" tells a stored empty value from a missing key.
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.ReadString(QStringLiteral("S"), QStringLiteral("K%1").arg(i), QStringLiteral("?")), values[i]);
}

TEST_F(FilterFiles, IniReadsFilesOfTheSystemFunctions)
{
    // Windows-1252 without a byte order mark, another in UTF-16 with one.
    const QByteArray ansi("[block_0]\r\nBoolAnd=1\r\n[filter_0_0]\r\nValue=Gr\xF6\xDF" "e\r\n");
    // The literal above is split before the "e" because a hex escape takes in all hex digits that
    // follow; unsplit, \xDF would swallow it.
    TIniFile a = TIniFile::FromBytes(ansi);
    EXPECT_EQ(a.ReadString(QStringLiteral("filter_0_0"), QStringLiteral("Value"), QString()), QStringLiteral("Größe"));
    EXPECT_TRUE(a.ReadBool(QStringLiteral("block_0"), QStringLiteral("BoolAnd"), false));

    const QString text = QStringLiteral("; comment\r\n[s]\r\n  key =  value é \r\nbroken line\r\n[s]\r\nkey=second\r\n");
    QByteArray utf16("\xFF\xFE");
    // The size is doubled because append counts bytes and each UTF-16 unit has two. The units are
    // copied in the machine's own order, which matches the FF FE mark on a little-endian machine.
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    TIniFile b = TIniFile::FromBytes(utf16);
    // Four rules meet in this value: the comment and the line without "=" are skipped, blanks
    // around key and value are cut, and the first of two sections with the same name wins over
    // "second".
    EXPECT_EQ(b.ReadString(QStringLiteral("s"), QStringLiteral("key"), QString()), QStringLiteral("value é"));
    // Text that is no number gives the caller's default, not 0.
    EXPECT_EQ(b.ReadInteger(QStringLiteral("s"), QStringLiteral("key"), 7), 7);

    // A lone CR ends a line as well: it never stays inside a value.
    TIniFile c = TIniFile::FromBytes("[s]\rkey=a\rnext=b c\r\n");
    EXPECT_EQ(c.ReadString(QStringLiteral("s"), QStringLiteral("key"), QString()), QStringLiteral("a"));
    EXPECT_EQ(c.ReadString(QStringLiteral("s"), QStringLiteral("next"), QString()), QStringLiteral("b c"));
}

TEST_F(FilterFiles, FilterFileRoundTrip)
{
    vx::test::setEnglishOptimizationTexts();
    TFilterBlocks blocks;
    // The value has a comma and the other group's value an equals sign, so the test also covers
    // text that could be split wrongly on reading.
    addGroup(blocks, {{0, foContaining, QStringLiteral("chairs, tables"), true}, {4, foLessThan, QStringLiteral("50")}}, true);
    addGroup(blocks, {{2, foEqual, QStringLiteral("Sehr wichtig = 2")}});
    blocks.Items(0)->Elements()->Items(0)->ColumnTitle = QStringLiteral("Élément");
    blocks.Items(0)->Elements()->Items(1)->ColumnDataType = fdInteger;
    SaveFilterFile(&blocks, file(QStringLiteral("my.filter")));

    QFile raw(file(QStringLiteral("my.filter")));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // The exact bytes matter here: CRLF line ends, no byte order mark in front, and a fixed order
    // of keys.
    EXPECT_TRUE(bytes.startsWith("[block_0]\r\nBoolAnd=1\r\n[filter_0_0]\r\nColumnIndex=0\r\n"));
    // The conditions of a group are written right after it, before the next group starts.
    EXPECT_LT(bytes.indexOf("[filter_0_1]"), bytes.indexOf("[block_1]"));

    TFilterBlocks back;
    LoadFilterFile(&back, file(QStringLiteral("my.filter")));
    // Both counts are asserted because the checks after them index into the lists.
    ASSERT_EQ(back.Count(), 2);
    EXPECT_TRUE(back.Items(0)->BoolAnd);
    ASSERT_EQ(back.Items(0)->Elements()->Count(), 2);
    const TFilterElement *e0 = back.Items(0)->Elements()->Items(0);
    EXPECT_EQ(e0->ColumnTitle, QStringLiteral("Élément"));
    EXPECT_EQ(e0->Value, QStringLiteral("chairs, tables"));
    EXPECT_TRUE(e0->BoolAnd);
    const TFilterElement *e1 = back.Items(0)->Elements()->Items(1);
    EXPECT_EQ(e1->ColumnIndex, 4);
    EXPECT_EQ(e1->ColumnDataType, fdInteger);
    EXPECT_EQ(e1->FilterOperator, foLessThan);
    EXPECT_EQ(back.Items(1)->Elements()->Items(0)->Value, QStringLiteral("Sehr wichtig = 2"));
}

// Sections are looked up by counting from 0, and the first missing number ends the list. Since
// filter_0_1 is missing, filter_0_2 is not reached, and since block_1 is missing, neither is
// block_2.
TEST_F(FilterFiles, ReadingStopsAtTheFirstGap)
{
    const QString name = env.writeFile(QStringLiteral("gap.filter"),
                                       "[block_0]\nBoolAnd=0\n"
                                       "[filter_0_0]\nColumnIndex=1\nValue=one\n"
                                       "[filter_0_2]\nColumnIndex=2\nValue=three\n"
                                       "[block_2]\nBoolAnd=1\n[filter_2_0]\nValue=x\n");
    TFilterBlocks blocks;
    // This group must be gone after loading: the file replaces the contents of the blocks and does
    // not add to them.
    addGroup(blocks, {{0, foEqual, QStringLiteral("old")}});
    LoadFilterFile(&blocks, name);
    ASSERT_EQ(blocks.Count(), 1);
    ASSERT_EQ(blocks.Items(0)->Elements()->Count(), 1);
    const TFilterElement *e = blocks.Items(0)->Elements()->Items(0);
    EXPECT_EQ(e->Value, QStringLiteral("one"));
    // Keys the section lacks keep their defaults.
    EXPECT_EQ(e->FilterOperator, foContaining);
    EXPECT_EQ(e->ColumnDataType, fdString);
}

// A stored type that is valid wins even against the column's nature, so "0" makes the value column
// a string. With 7, -1 or a number too large for 32 bits, the column decides: integer for the
// value column, string for the others tried here.
TEST_F(FilterFiles, ADataTypeOutsideTheTableIsTheColumnsOwn)
{
    struct Case { int column; const char *type; TFilterDatatype read; };
    const Case cases[] = {
        {0, "7", fdString}, {kFilterValueColumn, "7", fdInteger}, {1, "-1", fdString},
        {2, "99999999999", fdString}, {1, "3", fdDateTime}, {kFilterValueColumn, "0", fdString},
    };
    for (const Case &c : cases) {
        const QString name = env.writeFile(QStringLiteral("types.filter"),
                                           QStringLiteral("[block_0]\n[filter_0_0]\nColumnIndex=%1\nColumnDataType=%2\n")
                                               .arg(c.column).arg(QLatin1String(c.type)).toUtf8());
        TFilterBlocks blocks;
        LoadFilterFile(&blocks, name);
        ASSERT_EQ(blocks.Count(), 1) << c.type;
        EXPECT_EQ(blocks.Items(0)->Elements()->Items(0)->ColumnDataType, c.read) << c.column << " " << c.type;
    }
}

TEST_F(FilterFiles, UnreadableFileRaises)
{
    TFilterBlocks blocks;
    EXPECT_THROW(LoadFilterFile(&blocks, file(QStringLiteral("missing.filter"))), vx::Error);
    // Saving does not create missing folders; it raises the same error type as a failed load.
    EXPECT_THROW(SaveFilterFile(&blocks, file(QStringLiteral("no/such/folder/x.filter"))), vx::Error);
}

} // namespace

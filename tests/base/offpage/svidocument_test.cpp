// The site value document: its XML both ways, the value arithmetic, copying
// one document into another, the per-site file and its name.
#include "offpage/ztSVIDocument.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Takes the second text of each pair, so the expected texts do not depend on an interface
// language.
TSVITextProc english()
{
    return [](const char *, const char *e) { return QString::fromUtf8(e); };
}

// Each call builds a tree of its own, so a test can write one document and read it into another
// without shared items.
std::unique_ptr<TsviProject> standardDoc()
{
    auto doc = std::make_unique<TsviProject>();
    BuildSVITree(doc.get(), english());
    return doc;
}

// One group with leaves of the given maxima (and values).
std::unique_ptr<TsviProject> docWith(const QList<QPair<int, int>> &leaves)
{
    auto doc = std::make_unique<TsviProject>();
    TsviValueItemX *g = doc->Values()->Add();
    g->Name = QStringLiteral("G");
    int n = 0;
    for (const auto &[value, max] : leaves) {
        TsviValueItemX *s = g->SubItems()->Add();
        s->Name = QStringLiteral("S%1").arg(n++);
        // The maximum goes first, so that the value is set against its real limit; a leaf without
        // a maximum is limited to 100.
        s->SetMaxValue(max);
        s->SetValue(value);
    }
    return doc;
}

// The clock is reset here and not at the end of the test that fixes it, so that it also happens
// when a test is left early.
class SVIDocumentTest : public ::testing::Test
{
protected:
    void TearDown() override { vx::resetClock(); }
};

TEST_F(SVIDocumentTest, StandardTreeHasFourGroupsAndNineteenItems)
{
    auto doc = standardDoc();
    EXPECT_EQ(doc->Values()->Count(), 4);
    EXPECT_EQ(doc->ItemsCount(), 19);
    EXPECT_EQ(doc->URL, QStringLiteral("your Website"));
    // Item names are also the element names in the XML, so changing this spelling would cut the
    // group off from data already written.
    EXPECT_EQ(doc->Values()->Items(3)->Name, QStringLiteral("SocialBookmaring"));
    // Found ignoring case, the groups before their sub-items.
    ASSERT_NE(doc->FindItem(QStringLiteral("linkarena")), nullptr);
    EXPECT_EQ(doc->FindItem(QStringLiteral("linkarena"))->Name, QStringLiteral("LinkArena"));
    // Compares pointers: the group itself is returned, not an item below it.
    EXPECT_EQ(doc->FindItem(QStringLiteral("siterank")), doc->Values()->Items(0));
    EXPECT_EQ(doc->FindItem(QStringLiteral("nothing")), nullptr);
}

TEST_F(SVIDocumentTest, XmlRoundTripKeepsMarkupCharactersAtBothLevels)
{
    auto doc = standardDoc();
    doc->URL = QStringLiteral("http://a.test/?x=1&y=<2>");
    // The XML carries dates to the whole second, so a time without milliseconds can come back
    // exactly equal.
    doc->LastUpdated = vx::toTDateTime(QDateTime(QDate(2015, 3, 7), QTime(14, 5, 9)));
    doc->Rating = 654321;
    doc->Rank = 12;
    doc->Total = 3400;
    doc->Values()->Items(0)->Data = QStringLiteral("group & <data> \"q\" 'a'");
    TsviValueItemX *pr = doc->FindItem(QStringLiteral("GooglePageRank"));
    pr->SetMaxValue(100);
    pr->SetValue(70);
    // Each part tests a different loss. %1 and %5 would be replaced if the text passed through
    // chained QString::arg calls, and an XML reader turns a raw line break or tab in an attribute
    // into a space unless it was written as a character reference.
    pr->Data = QStringLiteral("PageRank: 7 & <b> %1 %5\n\tnext");
    TsviValueItemX *age = doc->FindItem(QStringLiteral("SiteAge"));
    age->Failed = true;

    auto copy = standardDoc();
    copy->LoadXML(doc->GetXML());
    EXPECT_EQ(copy->URL, doc->URL);
    EXPECT_EQ(copy->LastUpdated, doc->LastUpdated);
    EXPECT_EQ(copy->Rating, 654321);
    EXPECT_EQ(copy->Rank, 12);
    EXPECT_EQ(copy->Total, 3400);
    EXPECT_EQ(copy->Values()->Items(0)->Data, doc->Values()->Items(0)->Data);
    EXPECT_EQ(copy->FindItem(QStringLiteral("GooglePageRank"))->Data, pr->Data);
    EXPECT_EQ(copy->FindItem(QStringLiteral("GooglePageRank"))->Value(), 70);
    EXPECT_EQ(copy->FindItem(QStringLiteral("GooglePageRank"))->MaxValue(), 100);
    EXPECT_TRUE(copy->FindItem(QStringLiteral("SiteAge"))->Failed);
    // Comparing the whole text also covers the items and fields not checked one by one above.
    EXPECT_EQ(copy->GetXML(), doc->GetXML());
    // Lines end in CR LF, the last one without.
    EXPECT_TRUE(doc->GetXML().contains(QStringLiteral("<SVIDocument>\r\n<SVIHeader>")));
    EXPECT_TRUE(doc->GetXML().endsWith(QStringLiteral("</SVIData>\r\n</SVIDocument>")));
}

TEST_F(SVIDocumentTest, ReadingDefaultsAndForeignRoots)
{
    // The starting numbers differ from the defaults, so a default that was applied can be told
    // from a field left alone: Rank goes from 7 to 1, the maximum from 50 to 10.
    auto doc = docWith({{5, 50}});
    doc->Rank = 7;
    doc->LoadXML(QStringLiteral("<svidocument><SVIHeader><Rank></Rank><Total/></SVIHeader>"
                                "<SVIData><G value=\"1\"><SubItems><S0 value=\"3\"/></SubItems></G></SVIData>"
                                "</svidocument>"));
    // Lower-case root read; empty Rank and Total take 1; no maxvalue means 10.
    EXPECT_EQ(doc->Rank, 1);
    EXPECT_EQ(doc->Total, 1);
    EXPECT_EQ(doc->FindItem(QStringLiteral("S0"))->Value(), 3);
    EXPECT_EQ(doc->FindItem(QStringLiteral("S0"))->MaxValue(), 10);

    // Neither a foreign root nor text that is not XML raises here; both must leave the document
    // exactly as it was.
    const QString before = doc->GetXML();
    doc->LoadXML(QStringLiteral("<Other><SVIHeader><Rank>99</Rank></SVIHeader></Other>"));
    doc->LoadXML(QStringLiteral("not xml at all <"));
    EXPECT_EQ(doc->GetXML(), before);

    // A number that is none stops the reading; what came before stays.
    doc->LoadXML(QStringLiteral("<SVIDocument><SVIHeader><Rating>12</Rating><Rank>x</Rank><Total>5</Total>"
                                "</SVIHeader></SVIDocument>"));
    EXPECT_EQ(doc->Rating, 12);
    EXPECT_EQ(doc->Rank, 1);
    // Total is still the 1 from the first load: reading stopped at Rank, so the 5 after it was not
    // taken.
    EXPECT_EQ(doc->Total, 1);
}

TEST_F(SVIDocumentTest, DatesReadByPositionAndBadOnesAreStale)
{
    const TDateTime expected = vx::toTDateTime(QDateTime(QDate(2015, 3, 7), QTime(14, 5, 9)));
    EXPECT_EQ(ParseSVIDateTime(QStringLiteral("2015-03-07 14:05:09")), expected);
    // Only the positions of the digits matter; the characters between them may be anything, as the
    // slashes, T and dots show.
    EXPECT_EQ(ParseSVIDateTime(QStringLiteral("2015/03/07T14.05.09")), expected);
    EXPECT_EQ(ParseSVIDateTime(QStringLiteral("letters only here")), 0);
    EXPECT_EQ(ParseSVIDateTime(QString()), 0);
    // Digits in the right places are not enough: month 13 and day 40 give 0 as well.
    EXPECT_EQ(ParseSVIDateTime(QStringLiteral("2015-13-40 10:00:00")), 0);

    // An empty or unreadable header date leaves the document stale, whatever the clock says.
    vx::setFixedNow(QDateTime(QDate(2020, 1, 1), QTime(12, 0)));
    auto doc = docWith({});
    // Set to the current time first, so that the 0 below proves the load overwrote it. It is set
    // again before the second load for the same reason.
    doc->LastUpdated = vx::Now();
    doc->LoadXML(QStringLiteral("<SVIDocument><SVIHeader><LastUpdated>soon</LastUpdated></SVIHeader></SVIDocument>"));
    // As a TDateTime, 0 is a day in 1899, so the document counts as old under any realistic clock.
    EXPECT_EQ(doc->LastUpdated, 0);
    doc->LastUpdated = vx::Now();
    doc->LoadXML(QStringLiteral("<SVIDocument><SVIHeader><LastUpdated/></SVIHeader></SVIDocument>"));
    EXPECT_EQ(doc->LastUpdated, 0);
}

TEST_F(SVIDocumentTest, ValueArithmetic)
{
    TsviValueItemX item;
    item.SetValue(150);
    EXPECT_EQ(item.Value(), 100);
    item.SetValue(-5);
    // The limit works upwards only: 150 is cut to 100, while a negative value stays.
    EXPECT_EQ(item.Value(), -5);
    EXPECT_EQ(item.MaxValue(), 100); // a leaf with maximum 0 counts 100

    // A group reports its sub-items; its own stored numbers never count.
    auto doc = docWith({{3, 10}, {4, 0}});
    TsviValueItemX *g = doc->Values()->Items(0);
    g->SetValue(99);
    g->SetMaxValue(99);
    EXPECT_EQ(g->Value(), 7);
    EXPECT_EQ(g->MaxValue(), 110);

    // Rounding half to even: 1e6/128 = 7812.5, 3e6/128 = 23437.5.
    EXPECT_EQ(docWith({{1, 128}})->GetRating(), 7812);
    EXPECT_EQ(docWith({{3, 128}})->GetRating(), 23438);

    // No items, or all failed: 0 and no division by zero.
    EXPECT_EQ(docWith({})->GetRating(), 0);
    auto failed = docWith({{5, 10}});
    // Failing the group is enough to take its leaf's 5 of 10 out of the sum, which leaves a
    // maximum of 0 to divide by.
    failed->Values()->Items(0)->Failed = true;
    EXPECT_EQ(failed->GetRating(), 0);
    EXPECT_EQ(failed->ValueIndex(5), 0.0);
    failed->Rating = failed->GetRating();
    EXPECT_EQ(failed->ValueIndex(), 0.0);
}

TEST_F(SVIDocumentTest, FailedSubItemsAndNegativeMaximaDoNotCount)
{
    auto doc = docWith({{8, 10}, {90, 100}});
    // A failed item drops out with both its numbers. Counting its maximum would rate the site 8 of
    // 110 instead of 8 of 10, punishing it for a measurement that did not work.
    doc->FindItem(QStringLiteral("S1"))->Failed = true;
    EXPECT_EQ(doc->GetValue(), 8);
    EXPECT_EQ(doc->GetMaxValue(), 10);

    // maxvalue -10 beside 10 cannot make the sum 0.
    auto neg = docWith({{0, 10}, {0, 10}});
    neg->LoadXML(QStringLiteral("<SVIDocument><SVIData><G><SubItems><S0 value=\"5\" maxvalue=\"10\"/>"
                                "<S1 value=\"0\" maxvalue=\"-10\"/></SubItems></G></SVIData></SVIDocument>"));
    EXPECT_GT(neg->GetMaxValue(), 0);
    EXPECT_GT(neg->Values()->Items(0)->MaxValue(), 0);
}

TEST_F(SVIDocumentTest, AssignKeepsTheTargetsItems)
{
    auto source = docWith({{4, 10}});
    source->Values()->Items(0)->SubItems()->Items(0)->Data = QStringLiteral("from source");
    // Items are matched by name. This one has no partner in the target and must not be added
    // there.
    TsviValueItemX *extra = source->Values()->Items(0)->SubItems()->Add();
    extra->Name = QStringLiteral("OnlyInSource");
    extra->SetValue(9);
    source->URL = QStringLiteral("http://source.test/");
    source->Rating = 400000;
    // The document's own failure mark is not carried over, unlike its URL and rating.
    source->Failed = true;

    auto target = docWith({{0, 10}});
    TsviValueItemX *own = target->Values()->Items(0)->SubItems()->Add();
    own->Name = QStringLiteral("OnlyInTarget");
    own->SetMaxValue(10);
    own->SetValue(6);
    target->Assign(source.get());

    EXPECT_EQ(target->URL, QStringLiteral("http://source.test/"));
    EXPECT_EQ(target->Rating, 400000);
    EXPECT_FALSE(target->Failed);
    EXPECT_EQ(target->FindItem(QStringLiteral("S0"))->Value(), 4);
    EXPECT_EQ(target->FindItem(QStringLiteral("S0"))->Data, QStringLiteral("from source"));
    EXPECT_EQ(target->FindItem(QStringLiteral("OnlyInSource")), nullptr);
    // An item the source does not know keeps its value; it is neither cleared nor removed.
    EXPECT_EQ(target->FindItem(QStringLiteral("OnlyInTarget"))->Value(), 6);

    // Anything but a document is ignored.
    TStrings strings;
    // Assign accepts other kinds of object as well, so a wrong one is only noticed at run time,
    // and then without an exception.
    target->Assign(&strings);
    EXPECT_EQ(target->Rating, 400000);
}

TEST_F(SVIDocumentTest, SiteFileRoundTripAndFailures)
{
    vx::test::TestEnv env;
    const QString folder = env.path(QStringLiteral("SVI"));
    QDir().mkpath(folder);
    auto doc = standardDoc();
    doc->URL = QStringLiteral("http://www.example.test/");
    doc->FindItem(QStringLiteral("NoCSS"))->SetValue(3);
    doc->FindItem(QStringLiteral("NoCSS"))->Data = QStringLiteral("1 & <2>");
    // Any number but 100 would do: it shows that SaveToFile sets the version itself.
    doc->Version = 7;
    const QString file = SVIFileName(folder, doc->URL);
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("example.test.dat"));
    doc->SaveToFile(file);
    EXPECT_EQ(doc->Version, 100);
    // Saving also records the XML in LastXML, so the two agree until the document is changed.
    EXPECT_EQ(doc->LastXML, doc->GetXML());

    auto loaded = standardDoc();
    loaded->LoadFromFile(file);
    EXPECT_EQ(loaded->FindItem(QStringLiteral("NoCSS"))->Data, QStringLiteral("1 & <2>"));
    EXPECT_EQ(loaded->URL, doc->URL);

    // A missing file changes nothing; a damaged one raises.
    auto untouched = standardDoc();
    untouched->LoadFromFile(QDir(folder).filePath(QStringLiteral("missing.dat")));
    EXPECT_EQ(untouched->URL, QStringLiteral("your Website"));
    // Starts with the signature of a Delphi component stream and then breaks off into junk; the
    // file below lacks even the signature. Both must raise the same kind of error.
    const QString bad = env.writeFile(QStringLiteral("SVI/bad.dat"), QByteArray("TPF0garbage"));
    EXPECT_THROW(untouched->LoadFromFile(bad), vx::Error);
    const QString notStream = env.writeFile(QStringLiteral("SVI/text.dat"), QByteArray("hello"));
    EXPECT_THROW(untouched->LoadFromFile(notStream), vx::Error);
    // Neither failed load may get as far as changing the URL.
    EXPECT_EQ(untouched->URL, QStringLiteral("your Website"));
}

TEST_F(SVIDocumentTest, FileNamesStayInTheirFolder)
{
    const QString folder = QStringLiteral("/data/SVI");
    struct Case
    {
        const char *url;
        const char *name;
    } cases[] = {
        {"http://www.Example.test/page", "example.test.dat"},
        {"https://sub.example.test:8443/", "sub.example.test.dat"},
        {"../../etc/passwd", "____etc_passwd.dat"},
        {"..", "_.dat"},
        {"", "_.dat"},
        {"a/b\\c", "a_b_c.dat"},
    };
    for (const Case &c : cases) {
        const QString file = SVIFileName(folder, QString::fromUtf8(c.url));
        // This and the next two checks state the rule apart from the exact names: the file lies
        // directly in the folder, cannot climb out of it and is not a hidden file. A new case in
        // the table is held to them as well.
        EXPECT_EQ(QFileInfo(file).path(), folder) << c.url;
        EXPECT_FALSE(QFileInfo(file).fileName().contains(QLatin1String(".."))) << c.url;
        EXPECT_FALSE(QFileInfo(file).fileName().startsWith(QLatin1Char('.'))) << c.url;
        EXPECT_EQ(QFileInfo(file).fileName(), QString::fromUtf8(c.name)) << c.url;
    }
}

} // namespace

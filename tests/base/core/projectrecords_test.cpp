/*
 * Tests the records kept in a project and the functions that split, normalise and highlight
 * keyword text. Records are made through Add on their collection, then searched, copied with
 * Assign, or streamed out and loaded back through KeywordDocument. Some tests replace process-wide
 * state, namely the clock, CurrentProject and WordDelimiters, and put it back so that later tests
 * do not inherit it. The moc include at the end is needed because a Q_OBJECT class is declared in
 * this source file.
 */
#include "core/ztClasses.h"
#include "core/ztGlobals.h"

#include "generalutils/StoredProperties.h"
#include "platform/DateTime.h"
#include "platform/Paths.h"
#include "support/StreamHelpers.h"
#include "support/TestEnv.h"


#include <gtest/gtest.h>

using vx::test::loadStream;
using vx::test::streamOf;

namespace {

// A small document holding keyword records, as the keyword templates do.
class KeywordDocument : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(TKeywordItems *KeywordItems READ KeywordItems)
    Q_PROPERTY(TURLRankingItems *Rankings READ Rankings)
public:
    // The properties have no WRITE function, so loading has to fill these existing collections
    // instead of putting new ones in their place.
    TKeywordItems *KeywordItems() const { return m_keywords; }
    TURLRankingItems *Rankings() const { return m_rankings; }

private:
    TKeywordItems *m_keywords = new TKeywordItems(this);
    TURLRankingItems *m_rankings = new TURLRankingItems(this);
};

} // namespace

TEST(ProjectRecords, DeclaredDefaultsMatchTheConstructors)
{
    // The records are checked untouched, since the comparison needs the values the constructors
    // leave behind.
    TEngineSubmissionItem submission;
    TEngineQueryItem query;
    TRankHistoryItem run;
    TURLRankingItem ranking;
    TTopURLItem top;
    TKeywordItem keyword;
    // The element type is spelled out because the addresses have different pointer types, from
    // which no common list type could be deduced.
    for (const QObject *o : std::initializer_list<const QObject *>{&submission, &query, &run, &ranking,
                                                                   &top, &keyword})
        EXPECT_TRUE(vx::stored::defaultMismatches(o).isEmpty()) << o->metaObject()->className();
}

TEST(ProjectRecords, TheHistoryKeepsTheLatest30Runs)
{
    vx::setFixedNow(QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    TRankHistoryItems runs;
    for (int day = 1; day <= 30; ++day) {
        // Add takes the run's date from the clock, so the clock moves on a day before each run.
        // The keyword holds the day number and identifies the run later.
        vx::setFixedNow(QDateTime(QDate(2024, 1, day), QTime(8, 0)));
        runs.Add()->Queries()->Add()->Keyword = QString::number(day);
    }
    ASSERT_EQ(runs.Count(), 30);
    vx::setFixedNow(QDateTime(QDate(2024, 1, 31), QTime(8, 0)));
    TRankHistoryItem *latest = runs.Add();
    // Reset ahead of the checks, so the fixed time ends here whatever they find.
    vx::resetClock();
    EXPECT_EQ(runs.Count(), 30);
    // The 31st run pushed out the one for day 1, so day 2 is now first and the new run sits at
    // index 29.
    EXPECT_EQ(runs.Items(0)->Queries()->Items(0)->Keyword, QStringLiteral("2"));
    EXPECT_EQ(runs.Items(29), latest);
    EXPECT_EQ(latest->QueryDate, vx::toTDateTime(QDateTime(QDate(2024, 1, 31), QTime(8, 0))));
}

TEST(ProjectRecords, SubmissionCounts)
{
    struct Case
    {
        TDateTime last;
        TThreadStatus status;
    };
    // A status counts only together with a real date. The completed entry dated 0 and the failed
    // one dated 0.5, a time without a day, are left out, which gives 2 successes and 1 failure.
    // Pending counts as neither.
    const Case cases[] = {
        {45000, tsCompleted}, {45001, tsCompleted}, {45000, tsFailed},
        {0, tsCompleted},     {0.5, tsFailed},      {45000, tsPending},
    };
    TEngineSubmissionItems items;
    for (const Case &c : cases) {
        TEngineSubmissionItem *rec = items.Add();
        // Count already includes the new record, so the IDs run 10, 20, 30 and so on, and ID 30 is
        // at index 2.
        rec->ID = items.Count() * 10;
        rec->LastSubmitted = c.last;
        rec->Status = c.status;
    }
    EXPECT_EQ(items.SuccessCount(), 2);
    EXPECT_EQ(items.FailedCount(), 1);
    EXPECT_EQ(items.FindItem(30), items.Items(2));
    EXPECT_EQ(items.FindItem(31), nullptr);

    TEngineSubmissionItem rec;
    // The values lie on both sides of the range's ends: 1 and 5 count as deactivated, 0 and 6 do
    // not.
    for (int id : {-1, 0, 1, 5, 6}) {
        rec.SearchEngineStatusID = id;
        EXPECT_EQ(rec.SearchEngineIsDeactivated(), id >= 1 && id <= 5) << id;
    }
}

TEST(ProjectRecords, FindersIgnoreLetterCase)
{
    TURLRankingItems rankings;
    rankings.Add()->URL = QStringLiteral("https://Example.com/Page");
    EXPECT_EQ(rankings.Find(QStringLiteral("HTTPS://EXAMPLE.COM/page")), rankings.Items(0));
    // The whole URL has to match; a shared beginning is not enough.
    EXPECT_EQ(rankings.Find(QStringLiteral("https://example.com/page2")), nullptr);

    TKeywordItems keywords;
    keywords.Add()->Text = QStringLiteral("garden furniture");
    // A non-ASCII first letter shows that case folding goes beyond A to Z.
    keywords.Add()->Text = QStringLiteral("äpfel");
    EXPECT_EQ(keywords.FindKeyword(QStringLiteral("Garden FURNITURE")), keywords.Items(0));
    EXPECT_EQ(keywords.FindKeyword(QStringLiteral("ÄPFEL")), keywords.Items(1));
    EXPECT_EQ(keywords.FindKeyword(QStringLiteral("garden")), nullptr);
}

TEST(ProjectRecords, KeywordsAndTopUrls)
{
    TKeywordItem keyword;
    keyword.Text = QStringLiteral("chairs");
    // Too large for 32 bits, so a narrowing anywhere in copying or storing would show.
    keyword.NOP = 12345678901LL;
    keyword.KEI = 1.234;
    keyword.LU = 45000.5;
    keyword.SSU = QStringLiteral("Google");
    // This entry must vanish: SetTopURLs replaces the list, leaving 2 entries and not 3.
    keyword.Tops()->Add()->URL = QStringLiteral("old");
    TStrings lines;
    lines.SetList({QStringLiteral("https://a.example/"), QStringLiteral("https://b.example/")});
    keyword.SetTopURLs(&lines);
    ASSERT_EQ(keyword.Tops()->Count(), 2);
    const TTopURLItem *top = keyword.Tops()->Items(1);
    EXPECT_EQ(top->URL, QStringLiteral("https://b.example/"));
    // The casts bring figures of different types to one, as the braced list requires. A new top
    // URL starts with -1 in these fields.
    for (qint64 figure : {qint64(top->NTitle), qint64(top->NDesc), qint64(top->NBody), top->LinkPop, qint64(top->PRank)})
        EXPECT_EQ(figure, -1);

    TKeywordItem copy;
    copy.Assign(&keyword);
    EXPECT_EQ(copy.Text, keyword.Text);
    EXPECT_EQ(copy.NOP, keyword.NOP);
    EXPECT_EQ(copy.LU, keyword.LU);
    ASSERT_EQ(copy.Tops()->Count(), 2);
    EXPECT_EQ(copy.Tops()->Items(0)->URL, QStringLiteral("https://a.example/"));

    // Other records are not copied onto keywords or top URLs.
    TURLRankingItem ranking;
    ranking.URL = QStringLiteral("https://other.example/");
    TTopURLItem target;
    target.Assign(&ranking);
    EXPECT_TRUE(target.URL.isEmpty());
    TKeywordItem untouched;
    untouched.Assign(&ranking);
    EXPECT_TRUE(untouched.Text.isEmpty());

    // Stored form: the -1 figures and a 64-bit count come back.
    KeywordDocument doc;
    doc.KeywordItems()->Add()->Assign(&keyword);
    doc.Rankings()->Add()->Best = 3;
    KeywordDocument back;
    loadStream(back, streamOf(doc));
    ASSERT_EQ(back.KeywordItems()->Count(), 1);
    EXPECT_EQ(back.KeywordItems()->Items(0)->NOP, 12345678901LL);
    EXPECT_EQ(back.KeywordItems()->Items(0)->Tops()->Items(1)->PRank, -1);
    EXPECT_EQ(back.Rankings()->Items(0)->Best, 3);
    // Writing the loaded document again must give the same stream, which also covers values not
    // checked one by one above.
    EXPECT_EQ(streamOf(back), streamOf(doc));
}

TEST(ProjectRecords, QueryItemsKeepTheirRunTimeDataOutOfTheFile)
{
    TRankHistoryItems runs;
    TEngineQueryItem *q = runs.Add()->Queries()->Add();
    q->Keyword = QStringLiteral("chairs");
    q->URLs()->Add(QStringLiteral("https://example.com/"));
    // List and Matches are filled on the source only to show that Assign leaves them at their
    // initial values in the copy, while the keyword and URLs come across.
    q->List.append(QStringLiteral("working"));
    q->Matches = 4;
    TRankHistoryItems copy;
    copy.Assign(&runs);
    const TEngineQueryItem *c = copy.Items(0)->Queries()->Items(0);
    EXPECT_EQ(c->Keyword, QStringLiteral("chairs"));
    EXPECT_EQ(c->URLs()->Count(), 1);
    EXPECT_TRUE(c->List.isEmpty());
    EXPECT_EQ(c->Matches, 0);
}

TEST(KeywordText, CreateProjectIdIsARegistryGuid)
{
    const QString a = CreateProjectID();
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(a.size(), 38);
    EXPECT_TRUE(a.startsWith(QLatin1Char('{')) && a.endsWith(QLatin1Char('}')));
    EXPECT_EQ(a, a.toUpper());
    EXPECT_TRUE(vx::IsGuid(a));
    EXPECT_NE(a, CreateProjectID());
}

TEST(KeywordText, TextToWords)
{
    struct Case
    {
        const char *text;
        QStringList words;
    };
    // Runs of separators yield no empty words, repeated words are kept in order, and letter case
    // is left alone.
    const Case cases[] = {
        {"garden furniture", {"garden", "furniture"}},
        {"  garden,,furniture.", {"garden", "furniture"}},
        {"end with word", {"end", "with", "word"}},
        {"a-b a-b", {"a", "b", "a", "b"}},
        {",.;: !?", {}},
        {"", {}},
        {"tab\there\r\nnext", {"tab", "here", "next"}},
        {"Größe café", {"Größe", "café"}},
        {"日本語 text", {"日本語", "text"}},
    };
    for (const Case &c : cases) {
        TStrings words;
        // TextToWords must clear the list first; for the inputs without words this entry would
        // otherwise remain.
        words.Add(QStringLiteral("stale"));
        TextToWords(QString::fromUtf8(c.text), &words);
        EXPECT_EQ(words.List(), c.words) << c.text;
    }
}

TEST(KeywordText, NormalizeKeywordText)
{
    // Umlauts and ß are spelled out and letters lowered. A run of separators shrinks to one blank,
    // so "a, \t;,\r\n b" gives "a b", but a blank at either end is kept, not trimmed.
    const std::pair<const char *, const char *> cases[] = {
        {"Größe, Maß", "groesse mass"},
        {"ÄPFEL Übel Öl", "aepfel uebel oel"},
        {"  two   blanks ", " two blanks "},
        {"a\tb\nc", "a b c"},
        {"a, \t;,\r\n b", "a b"},
        {"SEO-Tools & more", "seo tools more"},
        {"", ""},
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(NormalizeKeywordText(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

TEST(KeywordText, HighlightProjectKeywords)
{
    vx::test::TestEnv env;
    TZTProject project;
    // The function reads its keywords through this global, which points to a local object and must
    // be cleared before that goes out of scope.
    CurrentProject = &project;
    struct Case
    {
        const char *keyword;
        const char *text;
        const char *expected;
    };
    // A match comes out in lower case like the keyword, so "GARDEN" turns into "garden". Matching
    // ignores word boundaries and takes keyword words in order: with "an and", the text "and" is
    // marked at "an" and the "d" stays outside. Line breaks become <br /> even when there is no
    // keyword.
    const Case cases[] = {
        {"garden chairs", "Garden chairs for your GARDEN.",
         "<strong>garden</strong> <strong>chairs</strong> for your <strong>garden</strong>."},
        {"garden", "line one\r\nline garden", "line one<br />line <strong>garden</strong>"},
        // Never inside a tag, an entity or an earlier highlight.
        {"garden", "<a href=\"/garden.html\" title=\"garden\">Garden</a>",
         "<a href=\"/garden.html\" title=\"garden\"><strong>garden</strong></a>"},
        {"strong", "strong coffee", "<strong>strong</strong> coffee"},
        {"amp shop", "Tom &amp; Shop", "Tom &amp; <strong>shop</strong>"},
        {"an and", "and", "<strong>an</strong>d"},
        {"<script>", "a <script> b", "a <script> b"},
        {"", "plain\r\ntext", "plain<br />text"},
    };
    for (const Case &c : cases) {
        project.SetPrimaryKeyword(QString::fromUtf8(c.keyword));
        EXPECT_EQ(HighlightProjectKeywords(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.keyword << " | " << c.text;
    }

    // With '&' and '<' taken out of the delimiters a keyword can hold them;
    // the inserted word is escaped.
    const TCharSet delimiters = WordDelimiters;
    // The set is global, so the copy taken above is put back after the check. With both characters
    // removed, "a&b x<y" splits into two words instead of four.
    WordDelimiters.reset('&');
    WordDelimiters.reset('<');
    project.SetPrimaryKeyword(QStringLiteral("a&b x<y"));
    EXPECT_EQ(HighlightProjectKeywords(QStringLiteral("A&B and x<y")),
              QStringLiteral("<strong>a&amp;b</strong> and <strong>x&lt;y</strong>"));
    WordDelimiters = delimiters;

    // Without a project nothing is highlighted, but line breaks are still converted.
    CurrentProject = nullptr;
    EXPECT_EQ(HighlightProjectKeywords(QStringLiteral("garden\r\n")), QStringLiteral("garden<br />"));
}

#include "projectrecords_test.moc"

// The crawl-based technical checks on crawls made by hand: the formulas with
// their limits, HREFLANG reciprocity, and the checks' sub-items (their rows,
// their own IDs, findings that keep the check below "optimised").
#include "ChecksTestSupport.h"

#include "analysis/ztChecksCrawl.h"
#include "web/ztHTMLValidator.h"
#include "web/ztSiteMapManager.h"

using vx::test::ChecksFixture;

namespace {

QString at(const QString &APath)
{
    return QStringLiteral("http://site.test/") + APath;
}

// Each test fills the crawl result by hand, runs one check by its ID with analyze(), and then
// reads the check's item, its sub-items and its tree node. Pages, links and validation results
// must be in place before analyze() is called.
class CrawlChecks : public ChecksFixture
{
protected:
    // Enters an address the way a finished crawl leaves it: level 1, status 200, with a type and a
    // size. Tests read sub-items by index, so the order of these calls decides which page stands
    // at which index.
    TXMLUrlItem *page(const QString &AURL, qint64 ASize = 1000, const QString &AType = QStringLiteral("text/html"))
    {
        TXMLUrlItem *p = run.LinkCheckManager()->NewNode(AURL);
        p->Level = 1;
        p->StatusCode = 200;
        p->ContentType = AType;
        p->DocSize = ASize;
        return p;
    }
    // Attaches a validation result with the wanted counts to a page. The objects are handed over
    // as raw pointers and are not deleted here.
    void validated(TXMLUrlItem *APage, int AErrors, int AWarnings, bool AEmpty = false)
    {
        auto *info = new TValidationInfo;
        info->FileIsEmpty = AEmpty;
        // Errors come first: with 1 and 4, entry 0 is an error and entries 1 to 4 are warnings.
        for (int i = 0; i < AErrors + AWarnings; ++i) {
            auto *d = new TValidationDetail;
            d->DetailType = i < AErrors ? vtError : vtWarning;
            info->Details()->Add(d);
        }
        APage->SetExtraData(info);
    }
    // Collects pointers to the sub-items as they are now. A new run replaces the sub-items, so
    // take a new list after each analyze().
    QList<TsviValueItem *> subs(int AID) const
    {
        QList<TsviValueItem *> list;
        for (int i = 0; i < item(AID)->SubItems()->Count(); ++i)
            list << item(AID)->SubItems()->Items(i);
        return list;
    }
};

} // namespace

TEST(CrawlFormulas, Validation)
{
    struct Case
    {
        int errors, warnings;
        bool empty;
        // The raw formula value, before an item clamps it, so it may be negative.
        int value;
        const char *recKey;
    };
    // An error costs 25 points and a warning 3: two warnings give 100 - 6 = 94, five errors 100 -
    // 125 = -25. One error alone would come to 75 by that sum, but the rating is held down to the
    // limit for findings.
    const Case cases[] = {
        {1, 4, false, 63, "IDS_165"}, // 100 - 25 - 12, a warning
        {5, 0, false, -25, "IDS_165"}, // the item clamps it to 0
        {3, 7, true, 70, "ID_HTMLFileDeleteEmpty"}, // an empty file, whatever it counts
        {0, 0, false, 100, "IDS_179"},
        {1, 0, false, kFindingMaxValue, "IDS_165"}, // an HTML error is a finding
        {0, 2, false, 94, "IDS_165"},
    };
    for (const Case &c : cases) {
        const TRating r = RatePageValidation(c.errors, c.warnings, c.empty);
        EXPECT_EQ(r.Value, c.value) << c.errors << "/" << c.warnings;
        EXPECT_EQ(r.RecKey, QLatin1String(c.recKey)) << c.errors << "/" << c.warnings;
    }
    // The text calls errors "warnings" and warnings "hints", so one error and four warnings read
    // as 1 warnings and 4 hints.
    EXPECT_EQ(*RatePageValidation(1, 4, false).Data, QStringLiteral("1 warnings and 4 hints were generated."));
    EXPECT_EQ(*RatePageValidation(0, 0, true).Data, QStringLiteral("This file is empty."));
}

TEST(CrawlFormulas, LoadTime)
{
    // A page of 1,000 bytes with two images of 150,000 bytes each.
    const TRating r = RatePageLoadTime(1000 + 2 * 150000);
    // 301,000 / 1,024 is 293.9 and is cut to 293. A point is lost for every 4 KB, and a quarter of
    // 293 is 73.
    EXPECT_EQ(r.Value, 27); // 293 KB: 100 - 73
    EXPECT_EQ(r.RecKey, QStringLiteral("IDS_277"));
    // The times are worked out from the cut size: 293 * 8 / 56 = 41.86 seconds for the slowest
    // line and 293 * 8 / 256 = 9.16 for the next.
    EXPECT_EQ(*r.Data, QStringLiteral("Total size: 293 KB \r\nEstimated load time:  \r\nDial-up (56K):\t 41.86 seconds"
                                      "\r\nDSL/Cable (256K):\t 9.16 seconds \r\nDSL/Cable (768K):\t 3.05 seconds"
                                      " \r\nT1 (1,5M):\t 1.52 seconds \r\nT3 (44M):\t 0.05 seconds"));
    EXPECT_EQ(RatePageLoadTime(100 * 1024).Value, 75);
    // 400 KB uses up all 100 points. Unlike the validation formula, this one stops at 0 by itself
    // and does not go negative.
    EXPECT_EQ(RatePageLoadTime(400 * 1024).Value, 0);
    // Sizes past 2 GB are counted, not wrapped.
    EXPECT_EQ(RatePageLoadTime(5LL * 1024 * 1024 * 1024).Value, 0);
}

TEST(CrawlFormulas, HrefLangPairs)
{
    // Builds a page of the crawl. Each line has the form address=language.
    const auto page = [](const char *url, QStringList lines, bool analysed = true) {
        THrefLangPage p;
        p.URL = QString::fromUtf8(url);
        p.Lines = lines;
        p.Analysed = analysed;
        p.Listed = true;
        return p;
    };
    struct Case
    {
        const char *name;
        QList<THrefLangPage> pages;
        // One list per page, in the order of the pages: the addresses that lack a confirmation. A
        // page with nothing to report still needs its empty list, or the comparison fails on
        // length.
        QList<QStringList> findings;
    };
    // The first row also shows that addresses match regardless of case. In the third, B gets two
    // findings: it does not name A, which names it, and C does not name B. C has no lines and so
    // gets no finding, although B names it. In the fourth, x and y are not among the pages and
    // raise nothing; the finding is the page's own address, missing from its two lines.
    const Case cases[] = {
        {"mutual, and a third page naming neither",
         {page("http://s/en", {"http://s/en=en", "http://s/de=de"}), page("http://s/de", {"http://s/de=de", "http://S/EN=en"}),
          page("http://s/fr", {})},
         {{}, {}, {}}},
        {"one-way: A names B, B (without lines) does not name A",
         {page("http://s/a", {"http://s/b=de"}), page("http://s/b", {})},
         {{"http://s/b"}, {}}},
        {"one-way both ways counted once per direction",
         {page("http://s/a", {"http://s/a=en", "http://s/b=de"}), page("http://s/b", {"http://s/b=de", "http://s/c=fr"}),
          page("http://s/c", {})},
         {{"http://s/b"}, {"http://s/a", "http://s/c"}, {}}},
        {"two lines without the page itself",
         {page("http://s/a", {"http://s/x=en", "http://s/y=de"})},
         {{"http://s/a"}}},
        {"a single line need not name the page", {page("http://s/a", {"http://s/a2=en"})}, {{}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HrefLangFindings(c.pages), c.findings) << c.name;
    EXPECT_TRUE(HrefLangNames({QStringLiteral("HTTP://S/A=en")}, QStringLiteral("http://s/a")));
    EXPECT_FALSE(HrefLangNames({QStringLiteral("http://s/ab=en")}, QStringLiteral("http://s/a")));
}

TEST_F(CrawlChecks, ValidationRatesPagesAndTheSite)
{
    validated(page(at("a.html")), 1, 4);
    validated(page(at("b.html")), 0, 0);
    validated(page(at("empty.html")), 2, 0, true);
    page(at("style.css"), 10, QStringLiteral("text/css")); // not a page the checks look at
    analyze(257);
    TsviValueItem *check = item(257);
    // Three HTML pages give three sub-items; the style sheet gets none. The check stops the test
    // here because indexes up to 2 are read below.
    ASSERT_EQ(check->SubItems()->Count(), 3);
    EXPECT_EQ(check->Status, visCompleted);
    // The empty file rates 70 but its errors still count: 100 - 75 - 12.
    EXPECT_EQ(check->Data, QStringLiteral("In total 3 warnings and 4 hints were generated."));
    // OwnValue rates the totals of the whole site, 3 errors and 4 warnings. Value is the mean of
    // the sub-items, 233 / 3 = 77.7, rounded to 78, so the two can lie far apart.
    EXPECT_EQ(check->OwnValue(), 13);
    EXPECT_EQ(check->Value(), 78); // the mean of 63, 100 and 70
    // Errors and warnings are added together here: 3 + 4.
    EXPECT_EQ(project.Summary()->HTMLErrors, 7);
    EXPECT_EQ(subs(257).at(0)->OptimizationStatus, osNotoptimized);
    EXPECT_EQ(subs(257).at(1)->OptimizationStatus, osOptimized);
    EXPECT_EQ(subs(257).at(2)->Data, QStringLiteral("This file is empty."));
    // Each page got one row below the check's node, inserted one at a time.
    EXPECT_EQ(node(257)->Children.size(), 3u);
    ASSERT_EQ(host.changes.size(), 3);
    // Every row is appended, so its index equals the number of rows already there: the second
    // comes in at index 1 with one row before it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(host.changes.at(i).insert);
        EXPECT_EQ(host.changes.at(i).first, i);
        EXPECT_EQ(host.changes.at(i).rowsBefore, i);
    }
}

TEST_F(CrawlChecks, SecondRunReplacesTheSubItemsAndTheirRows)
{
    validated(page(at("a.html")), 0, 1);
    validated(page(at("b.html")), 0, 2);
    analyze(257);
    // Drops the changes of the first run, so that the first entry below belongs to the second.
    host.changes.clear();
    analyze(257);
    ASSERT_FALSE(host.changes.isEmpty());
    // The old rows must go before new ones come. One change covers both of them, from 0 to 1 with
    // the last index included.
    EXPECT_FALSE(host.changes.first().insert);
    EXPECT_EQ(host.changes.first().first, 0);
    EXPECT_EQ(host.changes.first().last, 1);
    EXPECT_EQ(item(257)->SubItems()->Count(), 2);
    EXPECT_EQ(node(257)->Children.size(), 2u);
    // The new rows must point to sub-items that belong to the check, not to those of the first
    // run.
    for (const auto &child : node(257)->Children)
        EXPECT_EQ(child->Item->ParentItem(), item(257));
}

TEST_F(CrawlChecks, OneBrokenLinkKeepsTheCheckBelowOptimised)
{
    TXMLUrlItem *a = page(at("a.html"));
    page(at("b.html"));
    // The second argument tells whether the file is embedded in the page; false makes this an
    // ordinary link.
    a->OutLinks()->AddLink(at("missing.html"), false, {});
    // The table of broken links is filled as well, with the broken address as key and the linking
    // page as value.
    run.LinkCheckManager()->BrokenLinks.insert(at("missing.html"), a);
    analyze(258);
    TsviValueItem *check = item(258);
    // Only the page with the broken link gets a sub-item; b.html has none.
    ASSERT_EQ(check->SubItems()->Count(), 1);
    const TsviValueItem *finding = check->SubItems()->Items(0);
    EXPECT_EQ(finding->Title, at("a.html"));
    EXPECT_EQ(finding->ExtraData, at("missing.html"));
    EXPECT_EQ(finding->Data, QStringLiteral("1 broken links found."));
    EXPECT_EQ(finding->FixAction, 16);
    // Pages without a finding must not lift the result: below 75 the check is not optimised, as
    // the next line confirms.
    EXPECT_LT(check->Value(), 75);
    EXPECT_EQ(check->OptimizationStatus, osNotoptimized);
    EXPECT_EQ(check->Data, QStringLiteral("1 broken links found"));
    EXPECT_EQ(a->LinkErrors, 1);
    EXPECT_EQ(project.Summary()->BrokenLinks, 1);
}

TEST_F(CrawlChecks, NoBrokenLinks)
{
    page(at("a.html"));
    analyze(258);
    EXPECT_EQ(item(258)->Value(), 100);
    EXPECT_EQ(item(258)->Data, QStringLiteral("No broken links found"));
}

TEST_F(CrawlChecks, LoadTimeCountsEmbeddedFilesFoundInTheCrawl)
{
    TXMLUrlItem *home = page(at("index.html"), 1000);
    page(at("a.png"), 150000, QStringLiteral("image/png"));
    page(at("b.png"), 150000, QStringLiteral("image/png"));
    home->OutLinks()->AddLink(at("a.png"), true, {});
    home->OutLinks()->AddLink(at("b.png"), true, {});
    // An ordinary link adds nothing to the load size of the page.
    home->OutLinks()->AddLink(at("other.html"), false, {});
    // This image is embedded but has no node in the crawl, so it is missing from both the total
    // and the list of files.
    home->OutLinks()->AddLink(at("not-crawled.png"), true, {});
    analyze(259);
    TsviValueItem *check = item(259);
    ASSERT_EQ(check->SubItems()->Count(), 1);
    const TsviValueItem *sub = check->SubItems()->Items(0);
    EXPECT_EQ(sub->Value(), 27);
    // One line per embedded file with its address and size, joined by line breaks and without one
    // at the end.
    EXPECT_EQ(sub->ExtraData, at("a.png") + QStringLiteral(" \t 150000\n") + at("b.png") + QStringLiteral(" \t 150000"));
    EXPECT_EQ(home->FullSize, 301000);
    EXPECT_EQ(check->Data, QStringLiteral("Total size: 293 KB"));
    EXPECT_EQ(check->Recommendation, CheckText(QStringLiteral("IDS_27")));
}

TEST_F(CrawlChecks, HrefLangFindingsBecomeSubItems)
{
    TXMLUrlItem *a = page(at("en"));
    // The German page must exist in the crawl although nothing is set on it: an address that is
    // not among the pages raises no finding.
    TXMLUrlItem *b = page(at("de"));
    a->HREFLangs()->Add(at("de") + QStringLiteral("=de"));
    Q_UNUSED(b);
    analyze(263);
    TsviValueItem *check = item(263);
    // Only the naming page is reported. The single line need not name the page itself, and the
    // German page has no lines.
    ASSERT_EQ(check->SubItems()->Count(), 1);
    const TsviValueItem *finding = check->SubItems()->Items(0);
    EXPECT_EQ(finding->Title, at("en"));
    EXPECT_EQ(finding->FixAction, 19);
    EXPECT_EQ(finding->Data, QStringLiteral("Missing confirmation HREFLANG links to/from the following URLs:\n") + at("de"));
    EXPECT_EQ(check->Data, QStringLiteral("1 invalid HREFLANG references found."));
    EXPECT_LT(check->Value(), 75);
}

TEST_F(CrawlChecks, ThirtyPlainHttpPagesAreNotOptimised)
{
    for (int i = 0; i < 30; ++i)
        page(at(QStringLiteral("p%1.html").arg(i)));
    analyze(264);
    TsviValueItem *check = item(264);
    EXPECT_EQ(check->SubItems()->Count(), 30);
    EXPECT_EQ(check->Data, QStringLiteral("30 pages without HTTPS protocol found."));
    EXPECT_LT(check->Value(), 75);
    EXPECT_EQ(check->OptimizationStatus, osNotoptimized);
}

TEST_F(CrawlChecks, SiteServedOverHttps)
{
    project.URL = QStringLiteral("https://site.test/");
    // The address is written out because at() builds plain-HTTP addresses.
    page(QStringLiteral("https://site.test/a.html"));
    analyze(264);
    EXPECT_EQ(item(264)->Value(), 100);
    EXPECT_EQ(item(264)->Data, QStringLiteral("No HTTP pages found"));
}

TEST_F(CrawlChecks, ExcludingOnePageExcludesNeitherTheCheckNorTheOtherPages)
{
    page(at("a.html"));
    page(at("b.html"));
    analyze(264);
    ASSERT_EQ(subs(264).size(), 2);
    // Every page has an ID of its own, none the check's.
    const int idA = subs(264).at(0)->ID;
    EXPECT_NE(idA, subs(264).at(1)->ID);
    EXPECT_NE(idA, 264);
    project.AddExcludedItem(subs(264).at(0));

    analyze(264);
    EXPECT_NE(item(264)->OptimizationStatus, osExcluded);
    EXPECT_EQ(item(264)->Status, visCompleted);
    ASSERT_EQ(subs(264).size(), 2);
    // The exclusion can only hold across runs if a page gets the same ID again.
    EXPECT_EQ(subs(264).at(0)->ID, idA);
    EXPECT_EQ(subs(264).at(0)->OptimizationStatus, osExcluded);
    EXPECT_EQ(subs(264).at(1)->OptimizationStatus, osNotoptimized);
}

TEST_F(CrawlChecks, CrawlWithoutPagesIsNoCleanBill)
{
    page(at("style.css"), 10, QStringLiteral("text/css"));
    for (const int id : {257, 259, 263, 264}) {
        // The value 40 plays the result of an earlier run. A check that wrote 0 or 100 would be
        // noticed, since a failed check has to leave the old value alone.
        item(id)->SetValue(40);
        analyze(id);
        EXPECT_EQ(item(id)->Status, visFailed) << id;
        EXPECT_EQ(item(id)->Data, QStringLiteral("The crawl found no page of the site to check.")) << id;
        EXPECT_EQ(item(id)->Value(), 40) << id;
    }
}

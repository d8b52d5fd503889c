// The site rating view driven as a user would, with the analyzer replaced by
// a stand-in: rating a site, the failed and refused cases, comparing, the
// exports and where links from a report may lead. Pictures of the pages
// when asked for.
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "offpage/ztRating.h"
#include "offpage/ztRatingReport.h"
#include "platform/DateTime.h"
#include "gui/offpage/RatingViewFixture.h"
#include "support/FakeMainForm.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Receives what the view hands to the desktop's URL handlers.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Kept as text in order of arrival, so a test can compare the whole list at once.
    QStringList opened;
public slots:
    // Qt calls this slot by its name, given as "open" at registration, with the address as the
    // only argument. Renaming it or changing its signature breaks the link without a compile
    // error.
    void open(const QUrl &url) { opened << url.toString(); }
};

// Replaces the view's static hooks with lambdas that log what they were given and answer from the
// fields below. A test sets the fields, drives the view's controls and then reads the logs, so no
// analyzer window, address check or file dialog takes part.
class RatingView : public vx::test::RatingViewFixture
{
protected:
    void SetUp() override
    {
        RatingViewFixture::SetUp();
        // Logs the path and reports success, so no outside program starts when the view wants a
        // document opened.
        vx::DMUserPrompts::OpenDocument = [this](const QString &f) {
            opened << f;
            return true;
        };
        TfrmRating::CheckAddress = [](QString &url, QString &status) {
            status = QStringLiteral("404 Not Found");
            return !url.contains(QLatin1String("bad"));
        };
        // The address is logged before the error check, so a run that ends in rateError still
        // counts in rated. In that case the document is left unfilled.
        TfrmRating::RateSiteProc = [this](TsviProject *doc, QString &err) {
            rated << doc->URL;
            err = rateError;
            if (!rateError.isEmpty())
                return false;
            fill(doc, ratingFor.value(doc->URL, 455500));
            // Set after filling and returned with true: the run finished, but parts of it failed.
            // That differs from rateError, where there is no rating at all.
            doc->Failed = failNext;
            return true;
        };
        // The comparison path takes its scores from ratingFor too, but doesn't look at rateError
        // or failNext; those two steer single ratings only.
        TfrmRating::RateSitesProc = [this](const TsviProjectsArray &docs, QString &) {
            for (TsviProject *doc : docs) {
                rated << doc->URL;
                fill(doc, ratingFor.value(doc->URL, 455500));
            }
            return true;
        };
        // Logs the suggested file name and answers with saveAs, which stands for the user's choice
        // in the dialog.
        TfrmRating::AskSaveFileName = [this](QWidget *, const QString &, const QString &name, const QString &) {
            proposed << name;
            return saveAs;
        };
        // "file" and "javascript" are caught as well as the web schemes, so a link that wrongly
        // got through would show up in the catcher instead of reaching the desktop.
        for (const char *scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    }
    void TearDown() override
    {
        // URL handlers are set for the whole process, while the catcher belongs to one test, so
        // each scheme taken in SetUp is given back here.
        for (const char *scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        RatingViewFixture::TearDown();
    }

    // A rating a day old (so no re-analysis note), with a hostile result text.
    static void fill(TsviProject *doc, int rating)
    {
        // Scores are held in ten-thousandths of a point: 455500 is reported as 45.55 out of 100.
        doc->Rating = rating;
        doc->Rank = 12;
        doc->Total = 3456;
        doc->LastUpdated = vx::Now() - 2;
        TsviValueItemX *pr = doc->FindItem(QStringLiteral("GooglePageRank"));
        pr->SetMaxValue(100);
        // Integer division drops the fraction, so 455500 gives the item a value of 45 and 700000
        // gives 70.
        pr->SetValue(rating / 10000);
        pr->Data = QStringLiteral("<script>alert('x')</script> & more");
        // One failed item inside an otherwise successful rating; it makes the report print "Query
        // failed" without marking the whole document as failed.
        doc->FindItem(QStringLiteral("SiteAge"))->Failed = true;
    }

    UrlCatcher catcher;
    QStringList opened, rated, proposed;
    QMap<QString, int> ratingFor;
    QString rateError;
    QString saveAs;
    // Nothing resets this after a rating, so once set it holds for each later single rating in the
    // same test.
    bool failNext = false;
};

TEST_F(RatingView, RatesASiteAndShowsWhatTheRatingIsMadeOf)
{
    createView(0);
    EXPECT_TRUE(view->tbRating->isVisible());
    EXPECT_FALSE(view->tbCompare->isVisible());
    // The empty report at creation.
    EXPECT_TRUE(view->wbRating->toPlainText().contains(QStringLiteral("your Website")));

    QTest::keyClicks(view->edtSiteURL->lineEdit(), QStringLiteral("www.example.test/some/page"));
    QTest::keyClick(view->edtSiteURL->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(rated, QStringList{QStringLiteral("http://www.example.test/")});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    // The file is read as raw HTML because the escaping can only be seen there; the plain text of
    // the browser widget would show the decoded characters.
    const QString html = QString::fromUtf8(vx::test::readFile(view->RatingReportFile()));
    EXPECT_TRUE(html.contains(QStringLiteral("Overall Site Rating: 45.55/100")));
    EXPECT_TRUE(html.contains(QStringLiteral("Site Rank Position: 12/3456")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert('x')&lt;/script&gt; &amp; more")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Query failed")));
    EXPECT_TRUE(view->wbRating->toPlainText().contains(QStringLiteral("Quick Rating Index for http://www.example.test/")));
    EXPECT_TRUE(QFile::exists(QDir(view->SVIFolder()).filePath(QStringLiteral("svi_index.jpg"))));
    // Saved under the host, kept in the recent list, shown in the status bar.
    EXPECT_TRUE(QFile::exists(QDir(view->SVIFolder()).filePath(QStringLiteral("example.test.dat"))));
    // The newest address comes first in the list, in its normalized form rather than as typed.
    EXPECT_EQ(view->edtSiteURL->itemText(0), QStringLiteral("http://www.example.test/"));
    EXPECT_TRUE(mainForm.status.value(1).startsWith(QStringLiteral("Last analyzed on: ")));
    vx::test::saveScreenshot(view, QStringLiteral("rating_site"));

    // The stored file feeds the next rating of the same site.
    TsviProject stored;
    // The tree of items is built before the file is loaded into it. The callback hands back its
    // second argument as the text.
    BuildSVITree(&stored, [](const char *, const char *e) { return QString::fromUtf8(e); });
    stored.LoadFromFile(QDir(view->SVIFolder()).filePath(QStringLiteral("example.test.dat")));
    EXPECT_EQ(stored.Rating, 455500);
}

TEST_F(RatingView, MissingServiceAddressesAreNamedBeforeTheRatingStarts)
{
    createView(0);
    QStringList questions;
    bool answer = false;
    // Both locals are captured by reference, so changing answer further down turns the reply to
    // Yes without installing the hook again.
    vx::DMUserPrompts::Confirm = [&](const QString &t) {
        questions << t;
        return answer;
    };
    view->edtSiteURL->setEditText(QStringLiteral("http://www.example.test/"));
    view->acEstimate->trigger();
    ASSERT_EQ(questions.size(), 1);
    // Each name is looked for with its quotation marks, so it has to appear as a complete label
    // and not as part of a longer phrase.
    for (const char *service : {"Site value service", "PageRank look-up", "Directory search", "Domain age look-up",
                                "Traffic rank service", "Social bookmarks service", "LinkARENA service"})
        EXPECT_TRUE(questions[0].contains(QLatin1Char('"') + QLatin1String(service) + QLatin1Char('"')))
            << service << "\n" << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains(QStringLiteral("\"Service Addresses\""))) << questions[0].toStdString();
    EXPECT_TRUE(rated.isEmpty()); // No: nothing was started

    // The comparison asks the same before it starts.
    view->Attach(1);
    view->cbURL1->setEditText(QStringLiteral("http://one.test/"));
    view->cbURL2->setEditText(QStringLiteral("http://two.test/"));
    view->acCompare->trigger();
    // The count runs on from the first question; answering No here also ends quietly, with no
    // message.
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    // Yes rates with what there is; only the missing ones are named.
    answer = true;
    // The rating is stubbed, so these addresses only have to count as set. Two of the seven
    // services then drop out of the next question.
    g_SiteValueURL = QStringLiteral("http://127.0.0.1:9");
    g_TrafficRankURL = QStringLiteral("http://127.0.0.1:9");
    view->Attach(0);
    view->acEstimate->trigger();
    ASSERT_EQ(questions.size(), 3);
    EXPECT_FALSE(questions[2].contains(QStringLiteral("Site value service")));
    EXPECT_FALSE(questions[2].contains(QStringLiteral("Traffic rank service")));
    EXPECT_TRUE(questions[2].contains(QStringLiteral("\"PageRank look-up\"")));
    // The first rating of this test, since both earlier questions were answered No. It uses the
    // address entered at the start.
    EXPECT_EQ(rated.size(), 1);

    // With every address set nothing is asked.
    for (QString *address : {&g_SVIPageRankURL, &g_SVIDirectoryURL, &g_SVIDomainAgeURL, &g_SVIBookmarksURL,
                             &g_SVILinkArenaURL})
        *address = QStringLiteral("http://127.0.0.1:9");
    // Two addresses were set earlier and five just now, which covers the seven services, so the
    // question count stays at three while the rating goes ahead.
    view->acEstimate->trigger();
    EXPECT_EQ(questions.size(), 3);
    EXPECT_EQ(rated.size(), 2);
}

TEST_F(RatingView, FailedAndRefusedRatings)
{
    createView(0);
    // Rated with failures: shown with its rank unavailable, not saved.
    failNext = true;
    view->edtSiteURL->setEditText(QStringLiteral("http://failing.test/"));
    view->acEstimate->trigger();
    EXPECT_TRUE(QString::fromUtf8(vx::test::readFile(view->RatingReportFile()))
                    .contains(QStringLiteral("Site Rank Position: <font color=\"red\">Unavailable</font>")));
    // A rating with failures must not leave a stored file, which a later run could otherwise take
    // for a good result.
    EXPECT_FALSE(QFile::exists(QDir(view->SVIFolder()).filePath(QStringLiteral("failing.test.dat"))));

    // An address that does not answer, and a run that ends without a rating.
    view->edtSiteURL->setEditText(QStringLiteral("http://bad.test/"));
    view->acEstimate->trigger();
    // Exactly one message also shows that the rating with failures before it raised none.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Could not estimate website rating. Error: 404 Not Found"));
    // failNext is still set, but has no effect here: the stub returns on the error before it
    // reaches that field.
    rateError = QStringLiteral("The operation was aborted.");
    view->edtSiteURL->setEditText(QStringLiteral("http://other.test/"));
    view->acEstimate->trigger();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("Could not estimate website rating. Error: The operation was aborted."));
}

TEST_F(RatingView, ComparingNeedsTwoSitesAndSortsByRating)
{
    createView(1);
    EXPECT_TRUE(view->tbCompare->isVisible());
    view->cbURL1->setEditText(QStringLiteral("one.test"));
    view->acCompare->trigger();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Please enter at least 2 valid URLs for comparing.")});
    EXPECT_TRUE(rated.isEmpty());

    messages.clear();
    // The first box still holds "one.test", so one valid address remains and the comparison is
    // refused for lack of a second.
    view->cbURL2->setEditText(QStringLiteral("bad.test"));
    view->acCompare->trigger();
    ASSERT_EQ(messages.size(), 1);
    // The address is named as the user entered it, without the added scheme.
    EXPECT_EQ(messages[0], QStringLiteral("Could not open the entered URL \"bad.test\".\n"
                                          "Please enter at least 2 valid URLs for comparing."));

    // Entered as 40, 70 and 55 points, the expected order is 70, 55, 40. That is neither the order
    // of entry nor its reverse, so only real sorting by rating passes.
    ratingFor = {{QStringLiteral("http://one.test/"), 400000},
                 {QStringLiteral("http://two.test/"), 700000},
                 {QStringLiteral("http://three.test/"), 550000}};
    view->cbURL1->setEditText(QStringLiteral("one.test"));
    view->cbURL2->setEditText(QStringLiteral("http://two.test/x"));
    view->cbURL3->setEditText(QStringLiteral("three.test"));
    messages.clear();
    view->acCompare->trigger();
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(view->CompareArray().size(), 3);
    EXPECT_EQ(view->CompareArray()[0]->URL, QStringLiteral("http://two.test/"));
    EXPECT_EQ(view->CompareArray()[1]->URL, QStringLiteral("http://three.test/"));
    EXPECT_EQ(view->CompareArray()[2]->URL, QStringLiteral("http://one.test/"));
    const QString html = QString::fromUtf8(vx::test::readFile(view->CompareReportFile()));
    // Compares where each score first occurs in the HTML, so the report has to list the sites in
    // the same order as the array.
    EXPECT_LT(html.indexOf(QStringLiteral("70.00")), html.indexOf(QStringLiteral("55.00")));
    EXPECT_LT(html.indexOf(QStringLiteral("55.00")), html.indexOf(QStringLiteral("40.00")));
    // The shortened address is written back to the box, without the "/x" that was entered.
    EXPECT_EQ(view->cbURL2->currentText(), QStringLiteral("http://two.test/"));
    vx::test::saveScreenshot(view, QStringLiteral("rating_compare"));

    // Closing the project forgets the comparison.
    view->CloseProject();
    EXPECT_FALSE(QFile::exists(view->CompareReportFile()));
}

TEST_F(RatingView, PdfIsMadeFromTheReportShown)
{
    createView(0);
    view->edtSiteURL->setEditText(QStringLiteral("http://example.test/"));
    view->acEstimate->trigger();
    view->Attach(1);
    view->cbURL1->setEditText(QStringLiteral("one.test"));
    view->cbURL2->setEditText(QStringLiteral("two.test"));
    view->acCompare->trigger();
    // Both reports now exist and the comparison was made last. Going back to the rating page shows
    // that the export follows the page on view, not the newest report.
    view->Attach(0);

    saveAs = env.path(QStringLiteral("out/rating.pdf"));
    // The target folder has to exist before the export writes into it.
    QDir().mkpath(env.path(QStringLiteral("out")));
    view->acExportPDF->trigger();
    ASSERT_EQ(proposed.value(0), QStringLiteral("Quick Rating Index.pdf"));
    ASSERT_TRUE(QFile::exists(saveAs));
    if (!qEnvironmentVariableIsEmpty("VX_SCREENSHOT_DIR")) // for a person to look at
        QFile::copy(saveAs, qEnvironmentVariable("VX_SCREENSHOT_DIR") + QStringLiteral("/rating.pdf"));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {saveAs, QStringLiteral("-")});
    // If pdftotext can't be started or fails, the text checks are skipped and the test rests on
    // the file's existence alone.
    if (text.waitForFinished(20000) && text.exitCode() == 0) {
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(words.contains(QStringLiteral("Quick Rating Index for"))) << words.toStdString();
        EXPECT_FALSE(words.contains(QStringLiteral("Compare Websites")));
    }

    // HTML export: the page and the pictures it names.
    saveAs = env.path(QStringLiteral("out/rating.html"));
    view->acExportHTML->trigger();
    EXPECT_TRUE(QFile::exists(saveAs));
    EXPECT_TRUE(QFile::exists(env.path(QStringLiteral("out/svi_index.jpg"))));
    EXPECT_TRUE(QFile::exists(env.path(QStringLiteral("out/siterank.png"))));
}

TEST_F(RatingView, OnlyWebAddressesLeaveTheReport)
{
    createView(0);
    // The signal is emitted directly, so the filter is tested without needing such a link in a
    // report.
    emit view->wbRating->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    emit view->wbRating->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    EXPECT_TRUE(catcher.opened.isEmpty());
    // The comparison browser is tried while the rating page is on view; its links go through to
    // the desktop as well.
    emit view->wbCompare->anchorClicked(QUrl(QStringLiteral("https://example.test/")));
    EXPECT_EQ(catcher.opened, QStringList{QStringLiteral("https://example.test/")});
    // The report itself never navigates.
    EXPECT_FALSE(view->wbRating->openLinks());
}

TEST_F(RatingView, TheOpenProjectFillsTheAddressUnlessItIsLocal)
{
    TZTProject project;
    project.URL = QStringLiteral("file:///home/user/site/index.html");
    // Set before the view is created, because creation already fills the address box from the open
    // project.
    CurrentProject = &project;
    createView(0);
    EXPECT_TRUE(view->edtSiteURL->currentText().isEmpty());
    project.URL = QStringLiteral("https://www.shop.test/catalog/item?id=3");
    // Attaching again picks up the changed address. The scheme and host stay, while the path and
    // query are cut off.
    view->Attach(0);
    EXPECT_EQ(view->edtSiteURL->currentText(), QStringLiteral("https://www.shop.test/"));
    // The global points at a local object, so it is cleared before that object goes out of scope.
    CurrentProject = nullptr;
}

TEST_F(RatingView, RecentAddressesAreKept)
{
    createView(0);
    // Twelve different addresses are more than the list keeps, so the oldest must drop out.
    for (int i = 0; i < 12; ++i) {
        view->edtSiteURL->setEditText(QStringLiteral("http://site%1.test/").arg(i));
        view->acEstimate->trigger();
    }
    EXPECT_EQ(view->edtSiteURL->count(), TfrmRating::kMaxRecent);
    EXPECT_EQ(view->edtSiteURL->itemText(0), QStringLiteral("http://site11.test/"));
    TZTCustomForm::FreeView(view);
    // The fixture's pointer is cleared after the view is freed, so nothing uses the old view
    // before the new one is made.
    view = nullptr;
    createView(0);
    // The new view gets the list from what the old one stored, and shows the newest address as its
    // current text.
    EXPECT_EQ(view->edtSiteURL->count(), TfrmRating::kMaxRecent);
    EXPECT_EQ(view->edtSiteURL->currentText(), QStringLiteral("http://site11.test/"));
}

} // namespace

#include "ratingview_test.moc"

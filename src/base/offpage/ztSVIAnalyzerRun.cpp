/*
 * Rates one site. AnalyzeSite returns early for a rating less than a day old, stored or fetched
 * from the service; otherwise measure() runs sixteen steps in order, and the overall rating is
 * computed from the items they filled. Each step goes through runStep, which turns an exception in
 * the step into a failed item, so one dead source does not stop the others. Step 10 loads the home
 * page into FPageText, FFacts and a temporary file, which steps 11 to 14 and 16 read. Cancelling
 * works by an exception from WaitStep, which AnalyzeSite turns into Aborted.
 */
#include "offpage/ztSVIAnalyzerRun.h"

#include "core/ztGlobals.h"
#include "core/ztUtilsExt.h"
#include "core/ztUtilsText.h"
#include "offpage/ztSVIDocument.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/TempFiles.h"
#include "web/SEOmozAPI.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"
#include "web/ThisAndThatRank.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUrl>
#include <QFile>
#include <QLocale>

#include <algorithm>

namespace {

// Replaces only the first %d, %s or %f, so a text carries one value: "Bookmarks: %d" with 12 gives
// "Bookmarks: 12". A text without a placeholder comes back unchanged.
QString fmt(QString pattern, const QString &value)
{
    const qsizetype at = pattern.indexOf(QRegularExpression(QStringLiteral("%[dsf]")));
    if (at >= 0)
        pattern.replace(at, 2, value);
    return pattern;
}

QString fmt(const QString &pattern, qint64 value)
{
    return fmt(pattern, QString::number(value));
}

// Still fresh: rated less than a day ago (a date in the future is not fresh).
bool isFresh(TDateTime ALastUpdated)
{
    // Zero or less counts as no rating date at all.
    if (ALastUpdated <= 0)
        return false;
    // TDateTime counts in days, so 18 hours give 0.75 (fresh) and exactly 24 hours give 1.0 (no
    // longer fresh).
    const double age = vx::Now() - ALastUpdated;
    return age >= 0 && age < 1.0;
}

} // namespace

QString SVIAbortedText()
{
    return QStringLiteral("The I/O operation has been aborted because of either a thread exit or an application "
                          "request.");
}

QString SVIServicePage(const QString &ASetting, const QString &APath)
{
    QString base = ASetting.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        throw vx::Error(QStringLiteral("No address is set for this service."));
    return base + APath;
}

TSVIAnalyzerRun::TSVIAnalyzerRun(TSVIBrowsers *ABrowsers) : FBrowsers(ABrowsers)
{
    // The default look-ups; both are public members and can be replaced before a run. The lambdas
    // hold this, so they wait through the WaitStep of this very object and must not outlive it.
    LinksCount = [this](const QString &url, qint64 &count) {
        return QueryLinksCount(url, count, [this] { return waitStep(); });
    };
    DomainAuthority = [this](const QString &url, double &authority) {
        return QueryDomainAuthority(url, authority, [this] { return waitStep(); });
    };
    Service.Cancel = [this] { return waitStep(); };
}

bool TSVIAnalyzerRun::waitStep() const
{
    // Without a WaitStep there is no wait and no way to cancel. The return value tells the
    // requests to go on; a cancel leaves here as an exception instead.
    if (WaitStep)
        WaitStep();
    return false;
}

QString TSVIAnalyzerRun::text(const char *key, const char *english) const
{
    // The English text serves as fallback only when no table is set; with a table, its answer is
    // taken as it is.
    return Texts ? Texts(key, english) : QString::fromUtf8(english);
}

TSVIOutcome TSVIAnalyzerRun::AnalyzeSite(TsviProject *ADoc, const QString &ABaseURL)
{
    // State of the previous run is reset first, so that Posted, Measured, LastError and the step
    // flags speak of this run even when it returns early.
    FDoc = ADoc;
    FBaseURL = ABaseURL;
    FHost = ExtractHostName(ABaseURL);
    LastError.clear();
    Posted = false;
    Measured = false;
    FPageText.clear();
    FFacts = TSVIPageFacts();
    std::fill(std::begin(FStepOK), std::end(FStepOK), false);
    try {
        if (isFresh(ADoc->LastUpdated))
            return TSVIOutcome::Rated;
        if (SVIServiceConfigured()) {
            // A fresh answer to "checkurl" counts only with the data it
            // announces: without it the header goes back and the site is
            // measured here.
            const TDateTime lastUpdated = ADoc->LastUpdated;
            // Kept before the service calls, because CheckURLExists works on ADoc itself and may
            // already have changed these fields when loading the data then fails.
            const int rating = ADoc->Rating, rank = ADoc->Rank, total = ADoc->Total;
            if (Progress)
                Progress(0, ADoc->ItemsCount(), text("IDS_24", "Connecting to the online database"));
            const bool checked = Service.CheckURLExists(ADoc, FHost);
            if (Progress)
                Progress(0, ADoc->ItemsCount(), text("IDS_74", "Loading data from the online database"));
            // Loading is tried only after a successful check; either one failing leads to
            // measuring here.
            const bool loaded = checked && Service.LoadDataFromServer(ADoc, FHost);
            if (loaded && isFresh(ADoc->LastUpdated)) {
                ADoc->URL = ABaseURL;
                return TSVIOutcome::Rated;
            }
            // Data that was loaded but is too old stays in the document. The measurement below
            // then replaces Rating and LastUpdated, while Rank and Total are not set again here.
            if (!loaded) {
                ADoc->LastUpdated = lastUpdated;
                ADoc->Rating = rating;
                ADoc->Rank = rank;
                ADoc->Total = total;
            }
        }
        ADoc->URL = ABaseURL;
        Measured = true;
        // Must come before GetRating, which works on the item values the steps have just set.
        measure();
        ADoc->Rating = ADoc->GetRating();
        ADoc->LastUpdated = vx::Now();
        if (WaitStep)
            WaitStep();
        if (FBrowsers)
            FBrowsers->Clear();
        // A failed site age is tolerated: if only step 3 fails the run still counts as Rated and
        // is posted. A failure in another step, including step 10, which has no item of its own,
        // gives RatedWithFailures and nothing is sent.
        bool allOK = true;
        for (int i = 1; i <= kStepCount; ++i)
            if (i != kSiteAgeStep && !FStepOK[i])
                allOK = false;
        // The page copy from step 10 is needed up to step 11 only. It is deleted here and in the
        // handler below, so both ways out of a measurement leave FPageFile empty for the next run.
        if (!FPageFile.isEmpty())
            QFile::remove(FPageFile);
        FPageFile.clear();
        if (!allOK)
            return TSVIOutcome::RatedWithFailures;
        if (SVIServiceConfigured()) {
            if (Progress)
                Progress(ADoc->ItemsCount(), ADoc->ItemsCount(), text("IDS_76", "Sending data to the online database"));
            Posted = Service.PostDataToServer(ADoc, FHost);
        }
        return TSVIOutcome::Rated;
    } catch (...) {
        // Failures inside a step end in runStep, so what arrives here is mainly the cancel raised
        // by WaitStep, but also exceptions from the service calls or from Progress. All of them
        // give the same outcome and text, replacing the message of an earlier failed step.
        if (!FPageFile.isEmpty())
            QFile::remove(FPageFile);
        FPageFile.clear();
        LastError = SVIAbortedText();
        return TSVIOutcome::Aborted;
    }
}

// Runs one step and keeps its failure local. ABody reports success by returning and failure by
// throwing; it gets a null item when AItem is empty.
bool TSVIAnalyzerRun::runStep(int AStep, const char *AKey, const char *AStatus, const QString &AItem, int AMax,
                              const std::function<void(TsviValueItemX *)> &ABody)
{
    const QString status = text(AKey, AStatus);
    if (Progress)
        Progress(AStep, FDoc->ItemsCount(), status);
    TsviValueItemX *item = nullptr;
    try {
        if (!AItem.isEmpty()) {
            item = FDoc->FindItem(AItem);
            // item is still null at this point, so the handler below only records the message and
            // touches no item.
            if (!item)
                throw vx::Error(QStringLiteral("The item \"%1\" is not part of the rating.").arg(AItem));
            // Clears the mark of an earlier run before measuring; the handler sets it again if the
            // body throws.
            item->Failed = false;
            item->SetMaxValue(AMax);
        }
        ABody(item);
        // Reached only when the body did not throw, so a flag left false means a failed step.
        FStepOK[AStep] = true;
    } catch (...) {
        QString message;
        try {
            // Rethrown to find the message by exception type. An unknown type leaves the message
            // empty, but the step still counts as failed.
            throw;
        } catch (const vx::Error &e) {
            message = e.message();
        } catch (const vx::SilentAbort &) {
            message = SVIAbortedText();
        } catch (const std::exception &e) {
            message = QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
        // The old text is removed so that it is not taken for a new result. The item's value is
        // not changed here.
        if (item) {
            item->Data.clear();
            item->Failed = true;
        }
        // Holds one failure only: with several failed steps, the last one is what the caller sees.
        LastError = status + QStringLiteral("\r\n") + message;
    }
    // Must stay outside the try block. A cancel during the body was caught above like a failure;
    // this call raises it again, and only that ends the run instead of moving on to the next step.
    if (WaitStep)
        WaitStep();
    return FStepOK[AStep];
}

void TSVIAnalyzerRun::readPage(const QString &AHTML)
{
    // Text and facts are set together, since requirePage tests the one and returns the other.
    FPageText = AHTML;
    FFacts = AnalyzeSVIPage(AHTML);
}

const TSVIPageFacts &TSVIAnalyzerRun::requirePage(bool ADocument) const
{
    // The empty text is tested first, so a page that never loaded is reported as such and not as a
    // non-HTML document. ADocument adds the demand for HTML; without it, non-empty text is enough.
    if (FPageText.isEmpty())
        throw vx::Error(QStringLiteral("The home page could not be loaded."));
    if (ADocument && !FFacts.IsHTML)
        throw vx::Error(QStringLiteral("The home page is no HTML document."));
    return FFacts;
}

void TSVIAnalyzerRun::measure()
{
    // The site's root, or the given address when no root can be extracted, with a closing slash so
    // that "robots.txt" can be appended directly.
    const QString root = [this] {
        QString r = ExtractRootURL(FBaseURL);
        if (r.isEmpty())
            r = FBaseURL;
        return r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/');
    }();
    const QString host = FHost;
    const TSVIText texts = [this](const char *k, const char *e) { return text(k, e); };
    // Called inside the step bodies, so a missing browser fails just the steps that need one; the
    // link-metrics and sitemap steps still run.
    auto needBrowsers = [this] {
        if (!FBrowsers)
            throw vx::Error(QStringLiteral("No browser is available."));
        return FBrowsers;
    };

    runStep(1, "IDS_69", "Determining Google PageRank", QStringLiteral("GooglePageRank"), 100,
            [&](TsviValueItemX *item) {
                // Fills in the address, clicks, and gives the page 4000 ms to answer before its
                // source is taken. The script has no quotes around %1, so SVIScriptLiteral has to
                // supply them.
                const QString source =
                    needBrowsers()
                        ->ScriptPage(SVIServicePage(g_SVIPageRankURL, QStringLiteral("/pagerank.php")),
                                     {{QStringLiteral("document.getElementById(\"prc_host\").value = %1;")
                                           .arg(SVIScriptLiteral(FBaseURL)),
                                       0},
                                      {QStringLiteral("document.getElementById(\"prc_submit\").click();"), 4000}})
                        .toLower();
                int pr = -1;
                // Both an unreadable page and a rank without a score end as -1, so one test covers
                // the two.
                const int value = ParseSVIPageRank(source, pr) ? SVIScorePageRank(pr) : -1;
                if (value < 0)
                    throw vx::Error(QStringLiteral("The PageRank could not be read."));
                item->SetValue(value);
                item->Data = QStringLiteral("PageRank: %1").arg(pr);
            });

    runStep(2, "IDS_67", "Searching in Yahoo directory", QStringLiteral("YahooRank"), 25, [&](TsviValueItemX *item) {
        const QString query = QStringLiteral("n=10&ei=UTF-8&va_vt=any&vo_vt=any&ve_vt=any&vp_vt=any&vst=0&vf=all&vm=i&fl=0&p=")
                              + QString::fromLatin1(QUrl::toPercentEncoding(host));
        const QString html = needBrowsers()->LoadPage(SVIServicePage(g_SVIDirectoryURL, QStringLiteral("/search?")) + query);
        if (html.isEmpty())
            throw vx::Error(QStringLiteral("The directory search gave an empty page."));
        // An empty page has already failed above, so zero hits here is a real result and is
        // scored.
        const qint64 hits = CountSVIDirectoryHits(html, FBaseURL);
        item->SetValue(SVIScoreDirectory(hits));
        item->Data = fmt(text("IDS_28", "Entries found: %d"), hits);
    });

    runStep(3, "IDS_47", "Determining site age", QStringLiteral("SiteAge"), 40, [&](TsviValueItemX *item) {
        // The first step has no script and only waits 5000 ms, giving the page time before its
        // form is used. The 10000 ms after the click are for the answer.
        const QString source =
            needBrowsers()
                ->ScriptPage(SVIServicePage(g_SVIDomainAgeURL, QStringLiteral("/domain-age")),
                             {{QString(), 5000},
                              {QStringLiteral("document.getElementsByName(\"domain\")[0].setAttribute(\"value\", %1);")
                                   .arg(SVIScriptLiteral(host)),
                               0},
                              {QStringLiteral("document.getElementsByName(\"submit\")[0].click();"), 10000}})
                .toLower();
        TDateTime registered = 0;
        if (!ParseSVIRegistered(source, registered))
            throw vx::Error(QStringLiteral("The registration date could not be read."));
        item->SetValue(SVIScoreSiteAge(registered, vx::Now()));
        // TDateTime 1 is 1899-12-31, so a date of 0 or 1 is shown as "N/A" and not as a day in
        // 1899.
        item->Data = fmt(text("IDS_48", "Online since %s"),
                         registered > 1 ? QLocale().toString(vx::toQDateTime(registered).date(), QLocale::ShortFormat)
                                        : QStringLiteral("N/A"));
    });

    runStep(4, "IDS_87", "Determining SEOmoz backlinks to the site.", QStringLiteral("mozLinks"), 100,
            [&](TsviValueItemX *item) {
                // No answer is no measurement: it fails rather than score 0.
                qint64 count = 0;
                // A look-up that is not set counts the same as one without an answer.
                if (!LinksCount || !LinksCount(root, count))
                    throw vx::Error(QStringLiteral("The link-metrics service gave no answer."));
                item->SetValue(SVIScoreLinks(count));
                item->Data = QStringLiteral("Sites Linking In: %1").arg(count);
            });

    // Steps 5 and 6 read the same site-information page, each loading it.
    auto trafficPage = [&] {
        const QString html =
            needBrowsers()->LoadPage(SVIServicePage(g_TrafficRankURL, QStringLiteral("/siteinfo/") + host));
        FPageText = html;
        if (html.isEmpty())
            throw vx::Error(QStringLiteral("The traffic rank page is empty."));
        return html;
    };
    runStep(5, "IDS_23", "Determining Alexa Traffic Rank of the site", QStringLiteral("AlexaTrafficRank"), 100,
            [&](TsviValueItemX *item) {
                const int rank = ParseAlexaRank(trafficPage());
                item->SetValue(SVIScoreTrafficRank(rank));
                item->Data = QStringLiteral("Alexa Traffic Rank: %1").arg(rank);
            });

    runStep(6, "IDS_54", "Determining Alexa Reputation of the site", QStringLiteral("AlexaReputation"), 100,
            [&](TsviValueItemX *item) {
                const int n = ParseAlexaReputation(trafficPage());
                item->SetValue(SVIScoreReputation(n));
                item->Data = fmt(text("IDS_58", "Sites Linking In: %d"), n);
            });

    runStep(7, "IDS_68", "Determining Domain Authority of the site.", QStringLiteral("DomainAuthority"), 100,
            [&](TsviValueItemX *item) {
                double da = 0;
                if (!DomainAuthority || !DomainAuthority(root, da))
                    throw vx::Error(QStringLiteral("The link-metrics service gave no answer."));
                item->SetValue(SVIScoreDomainAuthority(da));
                item->Data = QStringLiteral("Domain Authority: %1").arg(da, 0, 'f', 2);
            });

    runStep(8, "IDS_51", "Finding social bookmarks at delicious.com", QString::fromLatin1(kFirstBookmarkService), 10,
            [&](TsviValueItemX *item) {
                const QString keepData = item->Data;
                const QString html = needBrowsers()->LoadPage(SVIServicePage(g_SVIBookmarksURL, QStringLiteral("/url/view?url="))
                                                         + QString::fromLatin1(QUrl::toPercentEncoding(root)));
                FPageText = html;
                if (html.isEmpty()) {
                    // An empty page is no failure in this step: it returns without setting a
                    // value, puts the former text back and counts as done, so it does not prevent
                    // posting.
                    item->Data = keepData;
                    return;
                }
                const qint64 count = ParseSVIBookmarkCount(html);
                item->SetValue(SVIScoreBookmarks(count));
                item->Data = fmt(text("IDS_53", "Bookmarks: %d"), count);
            });

    runStep(9, "IDS_89", "Finding social bookmarks at LinkARENA", QStringLiteral("LinkARENA"), 10,
            [&](TsviValueItemX *item) {
                const QString address =
                    needBrowsers()->SubmitSearchForm(SVIServicePage(g_SVILinkArenaURL, QStringLiteral("/domain/0/")), host);
                // FBrowsers can be used directly, as needBrowsers above would have thrown on null.
                // The search gives only an address, so the result page is loaded separately.
                const QString html = FBrowsers->LoadPage(address);
                FPageText = html;
                const qint64 count = ParseSVIDomainCount(html);
                item->SetValue(SVIScoreBookmarks(count));
                item->Data = fmt(text("IDS_53", "Bookmarks: %d"), count);
            });

    // The home page: every technical step reads it.
    FPageText.clear();
    // Steps 5, 6, 8 and 9 leave their own pages in FPageText. Without this reset, a failed load in
    // step 10 would let the later steps rate one of those as the home page.
    FPageFileError.clear();
    FFacts = TSVIPageFacts();
    // Has no item, so it gives no points and its maximum of 0 is unused; it only prepares the page
    // for the steps below.
    runStep(10, "IDS_45", "Performing site analysis", QString(), 0, [&](TsviValueItemX *) {
        const QString html = needBrowsers()->LoadPage(FBaseURL);
        // Stored before the HTML test, so the style step, which asks only for some text, can still
        // work when this step fails.
        readPage(html);
        if (!FFacts.IsHTML)
            throw vx::Error(QStringLiteral("The home page is no HTML document."));
        // A copy for the HTML checker, in UTF-8 (the checker is told so),
        // through the safe save: a full disk is a failure with its cause,
        // never a truncated page checked as the whole.
        const QString file = CreateTempFileName();
        if (file.isEmpty())
            throw vx::Error(QStringLiteral("The home page could not be saved for checking."));
        const QByteArray bytes = html.toUtf8();
        try {
            vx::saveFileSafely(file, [&bytes](QIODevice &AOut) { AOut.write(bytes); });
        } catch (const vx::Error &e) {
            // Removes what the failed save may have left, and keeps the cause so that step 11 can
            // report the same one.
            QFile::remove(file);
            FPageFileError = e.message();
            throw;
        }
        // Set only after a complete save; a non-empty FPageFile therefore means there is a whole
        // page to check and a file to delete later.
        FPageFile = file;
    });

    runStep(11, "IDS_72", "Validating HTML", QStringLiteral("ValidHTML"), 100, [&](TsviValueItemX *item) {
        requirePage(false);
        // Without a saved cause, for example when step 10 stopped because the page is no HTML, the
        // general message is used.
        if (FPageFile.isEmpty())
            throw vx::Error(FPageFileError.isEmpty() ? QStringLiteral("The home page could not be saved for checking.")
                                                     : FPageFileError);
        QByteArray findings;
        const quint32 rc = vx::checkHtmlFile(FPageFile, QStringLiteral("utf8"), findings);
        // Not checked is not valid: the step fails rather than score 100.
        if (rc == vx::hceTooLarge)
            throw vx::Error(QStringLiteral("The home page is larger than %1, the most the HTML checker takes.")
                                .arg(FormatFileSize(QString(), vx::kMaxCheckedPageSize)));
        if (rc != 0)
            throw vx::Error(QStringLiteral("The HTML checker could not read the home page (Code %1).").arg(rc));
        // Reached only with code 0, so no findings means a page that was checked and had none.
        const int count = CountSVIFindingLines(findings);
        item->SetValue(SVIScoreHTMLCheck(count));
        item->Data = fmt(text("IDS_73", "%d HTML hint(s) and warning(s) in total."), count);
    });

    runStep(12, "IDS_37", "Detecting frames in home page", QStringLiteral("NoFrames"), 10, [&](TsviValueItemX *item) {
        const TSVIResult r = SVIScoreFrames(requirePage(true), texts);
        item->SetValue(r.Value);
        item->Data = r.Data;
    });

    runStep(13, "IDS_42", "Checking scripts in home page", QStringLiteral("NoScripts"), 5, [&](TsviValueItemX *item) {
        const TSVIResult r = SVIScoreScripts(requirePage(true), texts);
        item->SetValue(r.Value);
        item->Data = r.Data;
    });

    runStep(14, "IDS_34", "Checking CSS styles in home page", QStringLiteral("NoCSS"), 5, [&](TsviValueItemX *item) {
        // Asks for loaded text only, unlike the frame, script and image steps, which insist on an
        // HTML document.
        const TSVIResult r = SVIScoreStyles(requirePage(false), texts);
        item->SetValue(r.Value);
        item->Data = r.Data;
    });

    runStep(15, "IDS_46", "Detecting Sitemap files", QStringLiteral("SiteMapExists"), 5, [&](TsviValueItemX *item) {
        vx::HttpOptions options = vx::httpDefaults();
        // Lets a cancel end the robots.txt download and the sitemap requests, not just the pauses
        // between steps.
        options.cancel = [this] { return waitStep(); };
        THttpDownload robots;
        // A robots.txt that cannot be loaded is no failure; the address list is then built from
        // empty text.
        const QByteArray data =
            DownloadURL(root + QStringLiteral("robots.txt"), robots, options) ? robots.Data : QByteArray();
        int answered = 0;
        int status = 0;
        QString statusText;
        for (QString address : SVISitemapAddresses(QString::fromUtf8(data))) {
            const QString scheme = address.section(QLatin1Char(':'), 0, 0).toLower();
            if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
                continue;
            if (CheckURL(address, status, statusText, options))
                ++answered;
        }
        // No answering sitemap is a result to score, not a failed step.
        item->SetValue(SVIScoreSitemaps(answered));
        item->Data = fmt(text("IDS_99", "%d sitemap(s) found"), answered);
    });

    runStep(16, "IDS_60", "Analyzing images and text in home page", QStringLiteral("ImagesToText"), 10,
            [&](TsviValueItemX *item) {
                const TSVIResult r = SVIScoreTextToImages(requirePage(true), texts);
                item->SetValue(r.Value);
                item->Data = r.Data;
            });
}

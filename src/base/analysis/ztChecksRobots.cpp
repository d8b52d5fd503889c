/*
 * Fetches and parses the site's robots.txt, then rates the file, the sitemaps it declares and the
 * addresses inside those sitemaps. The Rate functions turn plain counts into a TRating, while the
 * Check functions gather the counts and hand the result to ApplyRating. The sitemap file check
 * leaves the declared addresses, one per line, in its item's ExtraData. The content check reads
 * them from item 261 instead of asking for robots.txt again, so it has to run after that check.
 * The first two checks each download robots.txt themselves and also copy their outcome into the
 * project's summary.
 */
#include "analysis/ztChecksRobots.h"

#include "analysis/ztAnalysisChecks.h"
#include "analysis/ztAnalysisRun.h"
#include "core/ztClasses.h"
#include "core/ztUtilsExt.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/TempFiles.h"
#include "web/ThisAndThat.h"
#include "web/ztRobotsFile.h"
#include "web/ztSiteMapURLSet.h"

#include <QDomElement>
#include <QFile>
#include <QIODevice>
#include <QSet>

namespace {

// Qt leaves localName() empty for elements made without namespace processing, so the tag name
// stands in. With namespaces "sm:loc" compares as "loc"; without them the prefix stays part of the
// name.
QString localName(const QDomElement &AElement)
{
    return AElement.localName().isEmpty() ? AElement.tagName() : AElement.localName();
}

// The robots.txt of the site, parsed, and its lines kept in the data folder
// as "robots.txt" for the robots.txt editor. Found false when the server
// says there is none (a 4xx answer); TCheckFailed when it could not be asked.
struct TRobotsRead
{
    bool Found = false;
    TZTRobotsFile File;
};

// Only a good answer is saved and parsed. Callers must test Found before they rate the counts,
// because a missing file returns with File unparsed.
TRobotsRead readRobots(TAnalysisRun &ARun)
{
    TRobotsRead read;
    const TFetchResult fetched = FetchURL(ARun, RobotsURL(ARun.Project()->URL));
    if (!fetched.Ok()) {
        // A 4xx is a clear answer that there is no file, so 404 is rated as missing. A 503 or a
        // failed connection says nothing about the file and throws instead of giving a rating.
        if (fetched.StatusCode >= 400 && fetched.StatusCode <= 499)
            return read;
        throw TCheckFailed(CheckText(QStringLiteral("IDS_RobotsNotRead"), {fetched.ErrorText}));
    }
    read.Found = true;
    const QStringList lines = SplitRobotsLines(DecodeRobotsText(fetched.Body));
    // The file name is appended directly, so either folder has to end with a separator.
    const QString folder = ARun.DataFolderPath().isEmpty() ? TAnalysisRun::DataFolder(ARun.Project())
                                                           : ARun.DataFolderPath();
    try {
        // The copy is normalised, not byte for byte what the server sent: decoded lines, CR LF
        // endings with one after the last line, and UTF-8.
        const QByteArray copy = (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
        vx::saveFileSafely(folder + QStringLiteral("robots.txt"), [&](QIODevice &out) {
            // A short write leaves the callback as an exception, so a cut-off copy does not pass
            // for a complete one.
            if (out.write(copy) != copy.size())
                throw vx::Error(out.errorString());
        });
    } catch (const vx::Error &) {
        // The copy is for the editor; the check does not depend on it.
    }
    read.File.Parse(lines);
    return read;
}

// The comparison adds 1 for a sitemap line and 0 for any other element.
int sitemapCount(const TZTRobotsFile &AFile)
{
    int s = 0;
    for (int i = 0; i < AFile.Count(); ++i)
        s += AFile.Items(i)->ElementType == reSitemap;
    return s;
}

// Temporary files of the sitemap check, removed when it ends.
class TTempFiles
{
public:
    // Runs on the early returns and on exceptions too, so no exit of the check needs its own
    // clean-up.
    ~TTempFiles()
    {
        for (const QString &f : m_files)
            QFile::remove(f);
    }
    QString New(const QString &ASuffix)
    {
        // The name is recorded before the caller writes anything, so a file whose writing or
        // unpacking fails is removed as well.
        m_files << vx::createTempFile(QStringLiteral("sitemap"), ASuffix);
        return m_files.last();
    }

private:
    QStringList m_files;
};

} // namespace

QString RobotsURL(const QString &AProjectURL)
{
    return ExtractRootURL(AProjectURL) + QStringLiteral("robots.txt");
}

TRating RateRobotsMissing()
{
    TRating r;
    r.Value = 0;
    r.Data = CheckText(QStringLiteral("IDS_242"));
    r.Recommend(QStringLiteral("IDS_243"), 1);
    return r;
}

// Each error costs 25. Two errors with one sitemap give 50; one error without a sitemap gives
// min(75, 50) = 50. There is no lower bound here, so five errors give -25.
TRating RateRobots(int AErrors, int ASitemaps)
{
    TRating r;
    r.Value = 100 - 25 * AErrors;
    if (AErrors == 0) {
        r.Data = CheckText(QStringLiteral("IDS_255"));
    } else {
        r.Data = CheckText(QStringLiteral("IDS_245"), {QString::number(AErrors)});
        r.Recommend(QStringLiteral("IDS_254"), 2);
    }
    *r.Data += QStringLiteral(" \r\n") + CheckText(QStringLiteral("IDS_23"), {QString::number(ASitemaps)});
    if (ASitemaps == 0) {
        // Without a sitemap the file is worth at most half; errors still count.
        r.Value = std::min(r.Value, 50);
        r.Recommend(QStringLiteral("IDS_254"), 2);
    }
    return r;
}

// Only the number of broken sitemaps matters, not their share: one broken gives 50 whether two or
// ten are declared. With none declared the value is 0 rather than 100.
TRating RateSitemapFiles(int ATotal, int ABroken)
{
    TRating r;
    r.Data = CheckText(QStringLiteral("IDS_23"), {QString::number(ATotal)});
    if (ABroken > 0)
        *r.Data += QLatin1Char('\n') + CheckText(QStringLiteral("IDS_259"), {QString::number(ABroken)});
    r.Value = ATotal == 0 ? 0 : 100 - 50 * ABroken;
    if (r.Value < 100)
        r.Recommend(QStringLiteral("IDS_258"), 1);
    return r;
}

// An unread sitemap weighs as much as ten bad addresses: one failed and four broken give 100 - 50
// - 20 = 30.
TRating RateSitemapContent(int AFailed, int ABroken, int AChecked, int ATotal)
{
    TRating r;
    if (AFailed + ABroken == 0) {
        r.Value = 100;
        r.Data = CheckText(QStringLiteral("IDS_25"));
    } else {
        r.Value = 100 - 50 * AFailed - 5 * ABroken;
        r.Data = CheckText(QStringLiteral("IDS_26"), {QString::number(AFailed + ABroken)});
        r.Recommend(QStringLiteral("IDS_82"), 2);
    }
    // Appears when the limit left addresses unchecked, for example 200 of 250, so that a good
    // value is not taken as covering them all.
    if (AChecked < ATotal)
        *r.Data += QLatin1Char('\n') + CheckText(QStringLiteral("IDS_SitemapCap"), {QString::number(AChecked), QString::number(ATotal), QString::number(kMaxSitemapLocChecks)});
    return r;
}

// Reads the item's value and data, so it must be called after ApplyRating has set them.
QString SummaryText(const TsviValueItem *AItem)
{
    return AItem->Value() == 100 ? QStringLiteral("OK") : AItem->Data;
}

void CheckRobotsFile(TAnalysisRun &ARun, TAnalysisNode *, TsviValueItem *AItem)
{
    const TRobotsRead robots = readRobots(ARun);
    ApplyRating(AItem, robots.Found ? RateRobots(robots.File.ErrorCount(), sitemapCount(robots.File))
                                    : RateRobotsMissing());
    ARun.Project()->Summary()->Robots = SummaryText(AItem);
}

void CheckSitemapFiles(TAnalysisRun &ARun, TAnalysisNode *, TsviValueItem *AItem)
{
    const TRobotsRead robots = readRobots(ARun);
    QString declared;
    int total = 0, broken = 0;
    // Testing Found in the loop condition lets a missing robots.txt fall through to the rating
    // with a total of 0.
    for (int i = 0; robots.Found && i < robots.File.Count(); ++i) {
        const TZTRobotsElement &element = *robots.File.Items(i);
        if (element.ElementType != reSitemap)
            continue;
        ARun.WaitStep();
        // Addresses that do not answer are listed too, so the content check still tries them.
        declared += element.Value + QLatin1Char('\n');
        if (!CheckAddress(ARun, element.Value))
            ++broken;
        ++total;
    }
    // This is the hand-over to the content check. It stays empty when nothing is declared, which
    // that check rates 0.
    AItem->ExtraData = declared.trimmed();
    ApplyRating(AItem, RateSitemapFiles(total, broken));
    ARun.Project()->Summary()->Sitemap = SummaryText(AItem);
}

// Walks a queue of sitemaps that grows while it is read. An index adds the sitemaps it names, and
// a URL set has its addresses checked. Download and unpacking failures are counted and skipped,
// but an unparsable document or an empty URL set ends the check with 0.
void CheckSitemapContent(TAnalysisRun &ARun, TAnalysisNode *, TsviValueItem *AItem)
{
    const TsviValueItem *files = ARun.Project()->AnalysisItem()->FindItem(261);
    if (!files || files->ExtraData.trimmed().isEmpty()) {
        TRating r;
        r.Value = 0;
        r.Data = CheckText(QStringLiteral("IDS_24"));
        r.Recommend(QStringLiteral("IDS_79"), 1);
        ApplyRating(AItem, r);
        return;
    }
    const QString projectURL = ARun.Project()->URL;
    QStringList queue;
    for (const QString &line : files->ExtraData.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            queue << line.trimmed();
    // Holds lower-cased addresses already queued. An index that names itself, or two that name
    // each other, therefore cannot queue the same sitemap again.
    QSet<QString> seen;
    for (const QString &url : queue)
        seen.insert(url.toLower());

    TTempFiles temp;
    QString findings;
    // "failed" counts sitemaps; "broken" counts bad addresses and also foreign sitemaps named in
    // an index.
    int failed = 0, broken = 0, checked = 0, total = 0;
    // The size is read anew on each turn because indexes append to the queue. Indexes and failed
    // downloads use up the file limit as well.
    for (qsizetype q = 0; q < queue.size() && q < kMaxSitemapFiles; ++q) {
        ARun.WaitStep();
        const QString url = queue.at(q);
        // Written before the download, so the bad addresses found later stand below the name of
        // their sitemap.
        findings += QLatin1Char('\n') + ExtractURLPath(url, QStringLiteral("sitemap.xml"));

        // Into the private temporary folder under a name of our own: the
        // address decides only whether the file is packed.
        const bool packed =
            ExtractURLFileName(url, QStringLiteral("sitemap.xml")).endsWith(QLatin1String(".gz"), Qt::CaseInsensitive);
        const TFetchResult fetched = FetchURL(ARun, url, kMaxSitemapSize);
        if (!fetched.Ok()) {
            ++failed;
            continue;
        }
        QString file = temp.New(packed ? QStringLiteral(".xml.gz") : QStringLiteral(".xml"));
        {
            // The inner scope closes the file before it is unpacked or parsed, and flush() brings
            // out write errors while they can still be counted.
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(fetched.Body) != fetched.Body.size() || !out.flush()) {
                ++failed;
                continue;
            }
        }
        if (packed) {
            const QString unpacked = temp.New(QStringLiteral(".xml"));
            // The size limit is passed again here, because a small packed file can unpack to a
            // very large one.
            if (!GUnzipFile(file, unpacked, kMaxSitemapSize)) {
                ++failed;
                continue;
            }
            file = unpacked;
        }

        QDomDocument doc;
        try {
            doc = LoadSitemapDocument(file);
        } catch (const vx::Error &) {
            // The counts gathered so far are dropped, but the findings are kept and the data names
            // the address that could not be parsed.
            TRating r;
            r.Value = 0;
            r.Data = CheckText(QStringLiteral("IDS_256")) + QLatin1Char('\n') + url;
            r.Recommend(QStringLiteral("IDS_82"), 2);
            ApplyRating(AItem, r);
            AItem->ExtraData = findings.trimmed();
            return;
        }
        ARun.WaitStep();

        const QDomElement root = doc.documentElement();
        if (localName(root) == QLatin1String("sitemapindex")) {
            // The sitemaps an index names are read like those of robots.txt,
            // as far as they lie on the site.
            for (QDomElement s = root.firstChildElement(); !s.isNull(); s = s.nextSiblingElement()) {
                if (localName(s) != QLatin1String("sitemap"))
                    continue;
                QString loc;
                for (QDomElement e = s.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                    if (localName(e) == QLatin1String("loc"))
                        loc = e.text().trimmed();
                if (loc.isEmpty() || seen.contains(loc.toLower()))
                    continue;
                // Marked before the host test, so a foreign sitemap named by several indexes is
                // reported once.
                seen.insert(loc.toLower());
                if (!SameHost(loc, projectURL)) {
                    findings += QLatin1Char('\n') + loc;
                    ++broken;
                    continue;
                }
                queue << loc;
            }
            continue;
        }
        const TXMLUrlset urlset = GetUrlset(doc);
        if (urlset.IsNull())
            continue; // another kind of document: counted nowhere
        const int count = urlset.Count();
        if (count == 0) {
            TRating r;
            r.Value = 0;
            r.Data = CheckText(QStringLiteral("IDS_257"));
            r.Recommend(QStringLiteral("IDS_82"), 2);
            ApplyRating(AItem, r);
            AItem->ExtraData = findings.trimmed();
            return;
        }
        for (int j = 0; j < count; ++j) {
            ARun.WaitStep();
            const QString loc = urlset.GetUrl(j).GetLoc().trimmed();
            ++total;
            // Addresses of other hosts are wrong in a sitemap and are not
            // requested; the site's own are checked up to the limit.
            bool ok = false;
            if (SameHost(loc, projectURL)) {
                // Past the limit the site's own addresses only raise the total. Foreign ones count
                // as checked too and use up the limit: after 10 of them at most 190 own addresses
                // are requested.
                if (checked >= kMaxSitemapLocChecks)
                    continue;
                ++checked;
                ARun.Progress(QString(), loc);
                ok = CheckAddress(ARun, loc);
            } else {
                ++checked;
            }
            if (!ok) {
                findings += QLatin1Char('\n') + loc;
                ++broken;
            }
        }
    }
    ApplyRating(AItem, RateSitemapContent(failed, broken, checked, total));
    AItem->ExtraData = findings.trimmed();
}

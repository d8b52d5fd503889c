/*
 * Turns crawl items into the texts and sort keys of the site map list and feeds that list from
 * typed addresses, text files and XML sitemaps. Both imports go through AddSiteMapURL, which
 * checks, canonicalises and refuses duplicates before the manager creates an item. XML imports
 * also note sitemap dates in TKeptLastmods; Restore has to be called after a page's fetch to put
 * its date back. The manager holds the items, so pointers returned here are valid until it deletes
 * them. Saving depends on the list belonging to the project's address and on whether the old file
 * could be read.
 */
#include "sitetools/ztSiteMapList.h"

#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztLocalization.h"
#include "core/ztProjectLock.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "web/ThisAndThat.h"
#include "web/ztSiteMapManager.h"
#include "web/ztSiteMapURLSet.h"

#include <QDate>
#include <QLocale>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>

QString SiteMapText(const QString &AKey, const QString &AEnglish)
{
    return FormKeyText(QStringLiteral("frmSiteMap"), AKey, AEnglish);
}

QList<TSiteMapColumnInfo> SiteMapColumns()
{
    return {
        {SiteMapText(QStringLiteral("colURL"), QStringLiteral("URL")), 200, false},
        {SiteMapText(QStringLiteral("colPriority"), QStringLiteral("Priority")), 100, false},
        {SiteMapText(QStringLiteral("colChangeFreq"), QStringLiteral("Change Frequency")), 150, false},
        {SiteMapText(QStringLiteral("colModified"), QStringLiteral("Modified")), 120, false},
        {SiteMapText(QStringLiteral("colTitle"), QStringLiteral("Title")), 200, false},
        {SiteMapText(QStringLiteral("colDescription"), QStringLiteral("Description")), 150, false},
        {SiteMapText(QStringLiteral("colStatus"), QStringLiteral("Status")), 100, false},
        {SiteMapText(QStringLiteral("colSize"), QStringLiteral("Size")), 100, true},
        {SiteMapText(QStringLiteral("colContentType"), QStringLiteral("Content Type")), 120, false},
    };
}

namespace {

QString dateTimeText(TDateTime value)
{
    // After 1899-12-31 only: day 1 and before mean "never set".
    return value > 1 ? vx::toQDateTime(value).toString(DateTimeFormat) : QString();
}

} // namespace

QString SiteMapPriorityText(const TXMLUrlItem *AItem)
{
    // The tests run from the top of the scale down: 2 and above means automatic, 0 up to 2 is a
    // fixed number, and a negative value means none. An automatic item shows the computed
    // AutoPriority, not its stored 2.
    if (AItem->Priority >= 2)
        return QString::number(AItem->AutoPriority(), 'f', 2) + QLatin1Char(' ')
               + SiteMapText(QStringLiteral("IDS_Auto"), QStringLiteral("(Auto)"));
    if (AItem->Priority >= 0)
        return QString::number(AItem->Priority, 'f', 2);
    return SiteMapText(QStringLiteral("IDS_3"), QStringLiteral("None"));
}

QString SiteMapCellText(const TXMLUrlItem *AItem, int AColumn)
{
    if (!AItem)
        return {};
    // An exception from one of the text helpers ends as an empty cell instead of reaching the
    // caller.
    try {
        switch (AColumn) {
        case smcURL: return AItem->Loc;
        case smcPriority: return SiteMapPriorityText(AItem);
        case smcChangeFreq: return ChangeFrequencyName(AItem->Changefreq);
        case smcModified:
            if (AItem->LastmodMode < 0)
                return SiteMapText(QStringLiteral("IDS_3"), QStringLiteral("None"));
            // Mode 2 and above shows the date set by hand, modes 0 and 1 the item's own Lastmod;
            // negative modes were answered above.
            return dateTimeText(AItem->LastmodMode >= 2 ? AItem->LastmodCustom : AItem->Lastmod);
        case smcTitle: return AItem->Title;
        case smcDescription: return AItem->Description;
        case smcStatus: return GetURLItemStatusText(AItem);
        case smcSize: return AItem->DocSize > 0 ? FormatFileSize(QString(), AItem->DocSize) : QString();
        case smcContentType: return AItem->ContentType;
        }
    } catch (...) {
    }
    return {};
}

QVariant SiteMapSortKey(const TXMLUrlItem *AItem, int AColumn)
{
    if (!AItem)
        return {};
    switch (AColumn) {
    // Thousandths as a whole number: none (-1) gives -1000, 0.5 gives 500 and automatic (2) gives
    // 2000, so automatic rows sort after the fixed ones whatever number their cell shows.
    case smcPriority: return qint64(AItem->Priority * 1000);
    case smcChangeFreq: return int(AItem->Changefreq);
    // Negated so that an ascending sort starts with the latest date; a date of 0 (unknown) lands
    // behind the real ones.
    case smcModified: return -AItem->Lastmod; // newest first
    case smcStatus: return int(AItem->Status);
    case smcSize: return AItem->DocSize;
    // The remaining columns sort by the text they show.
    default: return SiteMapCellText(AItem, AColumn);
    }
}

QString SiteMapStatusLine(int ATotal, int AChecked)
{
    return vx::formatMessage(SiteMapText(QStringLiteral("IDS_53"), QStringLiteral("Total URLs: %d; Selected for Sitemap: %d")),
                             {QString::number(ATotal), QString::number(AChecked)});
}

namespace {

// An address a sitemap can hold: no control characters, and one a strict URL
// reader takes, with a host unless it is a local file. Anything else would not
// read back as written (a control character cannot stand in XML, a broken
// host cannot be escaped).
bool isSitemapAddress(const QString &AURL)
{
    if (std::any_of(AURL.cbegin(), AURL.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return false;
    const QUrl url(AURL, QUrl::TolerantMode);
    // A file URL normally has no host, so the host test would wrongly turn local files away
    // without the exception.
    return url.isValid() && (url.isLocalFile() || !url.host().isEmpty());
}

} // namespace

QString SiteMapURLOf(const QString &AText)
{
    const QString text = AText.trimmed();
    // The typed text is tested first, then the canonical form again below, because the canonical
    // form is what the list stores and the sitemap later writes.
    if (!IsValidURL(text))
        return {};
    const QString url = CanonicalizeURL(text, vx::urlNoEncode);
    return isSitemapAddress(url) ? url : QString();
}

QString SiteMapFileURL(const QString &AFileName)
{
    return CanonicalizeURL(QUrl::fromLocalFile(QFileInfo(AFileName).absoluteFilePath()).toString(), vx::urlNoEncode);
}

TXMLUrlItem *AddSiteMapURL(TLinkCheckManager *AManager, const QString &AURL)
{
    const QString url = SiteMapURLOf(AURL);
    // The lookup uses the canonical form, so two spellings that canonicalise alike count as one
    // address. The null result covers both invalid and duplicate input; callers that must tell
    // them apart call SiteMapURLOf first.
    if (url.isEmpty() || AManager->IndexOfURL(url) >= 0)
        return nullptr;
    TXMLUrlItem *item = AManager->NewNode(url);
    item->Level = kAddedURLLevel;
    // Pending also makes TKeptLastmods::Restore wait until the page has been fetched.
    item->Status = tsPending;
    return item;
}

void TKeptLastmods::Restore(TXMLUrlItem *AItem)
{
    // While the fetch is waiting or running the date stays in the table, so calling this on every
    // status change is harmless.
    if (!AItem || AItem->Status == tsPending || AItem->Status == tsActive)
        return;
    const auto it = m_dates.constFind(AItem);
    if (it == m_dates.constEnd())
        return;
    AItem->Lastmod = it.value();
    // A kept date is used once: after this the item is unknown here, and the date of a later fetch
    // stands.
    m_dates.erase(it);
}

double ReadSitemapPriority(const QString &AText)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(AText.trimmed(), &ok);
    // The finite test is needed because "inf" and "nan" parse as numbers. Unreadable text such as
    // "high" gives 0.5, while a readable "1.5" gives -1 further down.
    if (!ok || !std::isfinite(value))
        return 0.5;
    // A little tolerance for values written in single precision.
    if (value < -1e-6 || value > 1 + 1e-6)
        return -1;
    // Pulls values inside the tolerance back to the range, so 1.0000005 becomes 1.
    return std::clamp(value, 0.0, 1.0);
}

TDateTime ReadSitemapLastmod(const QString &AText)
{
    const QString text = AText.trimmed();
    // Ten characters is the length of a plain "YYYY-MM-DD", which is taken as the start of that
    // day in local time. Other lengths go to the full date and time reader.
    if (text.size() == 10) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? vx::toTDateTime(date.startOfDay()) : 0;
    }
    return ISO8601ToDateTime(text);
}

QList<TXMLUrlItem *> ImportSiteMapTXT(TLinkCheckManager *AManager, const QString &AFileName, QStringList *ASkipped)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot open the file \"%1\": %2").arg(AFileName, file.errorString()));
    const QString text = vx::decodeUtf8OrSystem(file.readAll());
    QList<TXMLUrlItem *> added;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return that Windows line ends leave after the split
        // at the line feed.
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Checked before adding, so that a null item in the branch below can only mean a
        // duplicate. Duplicates are neither returned nor reported as skipped.
        if (SiteMapURLOf(trimmed).isEmpty()) {
            if (ASkipped)
                *ASkipped << trimmed;
        } else if (TXMLUrlItem *item = AddSiteMapURL(AManager, trimmed)) {
            added << item;
        }
    }
    return added;
}

QList<TXMLUrlItem *> ImportSiteMapXML(TLinkCheckManager *AManager, const QString &AFileName, TKeptLastmods *AKept,
                                      QStringList *ASkipped)
{
    const TXMLUrlset set = LoadUrlset(AFileName);
    if (set.IsNull())
        throw vx::Error(QStringLiteral("\"%1\" is not a sitemap: its root element is not \"urlset\".").arg(AFileName));
    QList<TXMLUrlItem *> added;
    const int count = set.Count();
    for (int i = 0; i < count; ++i) {
        const TXMLUrl url = set.GetUrl(i);
        const QString loc = url.GetLoc().trimmed();
        if (SiteMapURLOf(loc).isEmpty()) {
            if (ASkipped && !loc.isEmpty())
                *ASkipped << loc;
            continue;
        }
        // The first element with an address wins: repeats in the file, and addresses already
        // listed, are passed over without changing the existing item's date, frequency or
        // priority.
        TXMLUrlItem *item = AddSiteMapURL(AManager, loc);
        if (!item)
            continue;
        // The item is already in the manager here, so a failure while its values are read has to
        // take it out again. Absent or blank elements leave the defaults of the new item.
        try {
            const QString lastmod = url.GetLastmod().trimmed();
            if (!lastmod.isEmpty()) {
                item->Lastmod = ReadSitemapLastmod(lastmod);
                if (AKept)
                    AKept->Keep(item, item->Lastmod);
            }
            const QString changefreq = url.GetChangefreq().trimmed();
            if (!changefreq.isEmpty())
                item->Changefreq = ChangeFrequencyOf(changefreq);
            const QString priority = url.GetPriority().trimmed();
            if (!priority.isEmpty())
                item->Priority = ReadSitemapPriority(priority);
            // Appended last, so the returned list never holds an item that the handler below
            // deletes.
            added << item;
        } catch (...) {
            // Forgotten before the deletion because the table is keyed by the item's pointer; a
            // leftover entry could hand its date to a new item at the same memory address.
            if (AKept)
                AKept->Forget(item);
            // The manager deletes by position, so the item is looked up again.
            const int index = AManager->XMLUrlItems()->IndexOf(item);
            if (index >= 0)
                AManager->DeleteURL(index);
        }
    }
    return added;
}

QString SiteMapListFile(const TZTProject *AProject)
{
    // Joined without a separator, so the folder text must end in one.
    return GetProjectFolder(AProject) + QStringLiteral("sitemap.dat");
}

bool SiteMapListBelongsTo(const TLinkCheckManager *AManager, const QString &AProjectURL)
{
    // Without a project address no list belongs to the project, which also keeps SaveSiteMapList
    // from writing.
    if (AProjectURL.isEmpty())
        return false;
    const QString project = CanonicalizeURL(AProjectURL, vx::urlDecode | vx::urlNoEncode);
    return AManager->BaseURL() == project;
}

bool SaveSiteMapList(TLinkCheckManager *AManager, const QString &AFileName, const QString &AProjectURL,
                     bool AReadFailed)
{
    if (AFileName.isEmpty() || !SiteMapListBelongsTo(AManager, AProjectURL))
        return false;
    // Concerns empty lists only: one with items is written even after a failed read. With no
    // items, a missing file stays missing and an unreadable one stays as it is.
    if (AManager->XMLUrlItems()->Count() == 0 && (AReadFailed || !QFileInfo::exists(AFileName)))
        return false;
    AManager->SaveToFile(AFileName);
    return true;
}

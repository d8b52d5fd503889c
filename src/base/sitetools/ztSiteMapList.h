#pragma once
// The site map generator's URL list without its window: what its columns
// show and sort by, adding URLs and files by hand, the TXT and XML sitemap
// imports, and the project's list file "sitemap.dat".
#include "platform/DateTime.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TLinkCheckManager;
class TXMLUrlItem;
class TZTProject;

// The level of URLs added by hand or imported.
constexpr int kAddedURLLevel = 65535;

// A text of the site map generator's key table.
QString SiteMapText(const QString &AKey, const QString &AEnglish);

enum TSiteMapColumn {
    smcURL,
    smcPriority,
    smcChangeFreq,
    smcModified,
    smcTitle,
    smcDescription,
    smcStatus,
    smcSize,
    smcContentType,
    smcCount
};
struct TSiteMapColumnInfo
{
    QString Caption;
    int Width = 100;
    bool RightAligned = false;
};
QList<TSiteMapColumnInfo> SiteMapColumns();

// "0.90 (Auto)", "0.50" or "None", numbers with a point.
QString SiteMapPriorityText(const TXMLUrlItem *AItem);
// The cell's text; empty on any failure.
QString SiteMapCellText(const TXMLUrlItem *AItem, int AColumn);
// The key a header click sorts by (numbers as numbers; Modified newest first).
QVariant SiteMapSortKey(const TXMLUrlItem *AItem, int AColumn);
// "Total URLs: %d; Selected for Sitemap: %d".
QString SiteMapStatusLine(int ATotal, int AChecked);

// The canonical form under which AText is added; empty when it is no valid
// URL or one a sitemap cannot hold as written (control characters, a host no
// URL may have).
QString SiteMapURLOf(const QString &AText);
// The file:// URL of a local file.
QString SiteMapFileURL(const QString &AFileName);
// Appends a pending item for the URL (canonicalised) at the added level;
// none when the URL is invalid or already in the list.
TXMLUrlItem *AddSiteMapURL(TLinkCheckManager *AManager, const QString &AURL);

// The imported last-modified dates: a fetch of an imported page sets the
// server's date, which must not replace the sitemap's own.
class TKeptLastmods
{
public:
    void Keep(const TXMLUrlItem *AItem, TDateTime ALastmod) { m_dates.insert(AItem, ALastmod); }
    // Puts the kept date back once the item's fetch has ended.
    void Restore(TXMLUrlItem *AItem);
    void Forget(const TXMLUrlItem *AItem) { m_dates.remove(AItem); }
    void Clear() { m_dates.clear(); }
    bool IsEmpty() const { return m_dates.isEmpty(); }

private:
    QHash<const TXMLUrlItem *, TDateTime> m_dates;
};

// A sitemap's priority: "." as the decimal separator whatever the locale;
// 0.5 when it cannot be read, none (-1) outside 0..1.
double ReadSitemapPriority(const QString &AText);
// A sitemap's lastmod: a date ("YYYY-MM-DD") or a date and time with an
// optional zone; 0 when it cannot be read.
TDateTime ReadSitemapLastmod(const QString &AText);

// Every non-empty line of a text file as a URL; returns the items added.
// Lines that hold no valid address go to ASkipped (may be null), trimmed.
// vx::Error when the file cannot be read.
QList<TXMLUrlItem *> ImportSiteMapTXT(TLinkCheckManager *AManager, const QString &AFileName,
                                      QStringList *ASkipped = nullptr);
// Every url element of a Sitemaps 0.9 file, in order. An element that cannot
// be read leaves no item. Imported lastmods are kept in AKept (may be null);
// non-empty locs that are no valid address go to ASkipped (may be null).
// vx::Error when the file cannot be read as a sitemap.
QList<TXMLUrlItem *> ImportSiteMapXML(TLinkCheckManager *AManager, const QString &AFileName, TKeptLastmods *AKept,
                                      QStringList *ASkipped = nullptr);

// The project's list file: its folder followed by "sitemap.dat".
QString SiteMapListFile(const TZTProject *AProject);
// Whether the list was crawled from the project's own address (both in
// canonical form; a missing closing "/" does not count).
bool SiteMapListBelongsTo(const TLinkCheckManager *AManager, const QString &AProjectURL);
// Writes the list of the project's own site to AFileName (through a ".temp"
// file). An empty list is written only over an existing file that was read
// without error (AReadFailed false), so deleting every URL sticks while an
// unreadable file is never replaced by nothing. True when written; vx::Error
// when writing fails.
bool SaveSiteMapList(TLinkCheckManager *AManager, const QString &AFileName, const QString &AProjectURL,
                     bool AReadFailed);

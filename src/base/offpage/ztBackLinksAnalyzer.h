#pragma once
// The backlinks of a project without any window: the list (items of a crawl
// manager in backlinks mode), its file "backlinks.dat" in the project
// folder, retrieval from the link-metrics service, the preparation of a
// verification crawl with the rank caches, and what a verified page records
// (address, country, ranks, nofollow).
#include "offpage/ztBackLinksRankCache.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class TLinkCheckManager;
class TXMLUrlItem;
class TZTProject;

// Where an item came from (TXMLUrlItem::Source).
enum TBacklinkSource { bsScanned = 0, bsManual = 1, bsWebmasterConsole = 2 };

class TBackLinksAnalyzer : public QObject
{
    Q_OBJECT
public:
    // The caches live in ADataFolder (the program's data folder when empty).
    explicit TBackLinksAnalyzer(const QString &ADataFolder = QString(), QObject *parent = nullptr);
    ~TBackLinksAnalyzer() override;

    TLinkCheckManager *Manager() const { return m_manager; }
    TBackLinksRankCache &PageRanks() { return *m_pageRanks; }
    TBackLinksRankCache &AlexaRanks() { return *m_alexaRanks; }
    QString ListFileName() const { return m_listFile; }

    // Loads the project's list (a damaged file leaves what could be read)
    // and sets the crawl up for it.
    void InitProject(TZTProject *AProject);
    void CloseProject();
    // Writes the list when it belongs to the project (its base URL and the
    // project URL are the same address); vx::Error when that fails.
    void SaveProject(const TZTProject *AProject);
    // The crawl's settings for a verification of AProjectURL's backlinks.
    void ConfigureCrawl(const QString &AProjectURL);

    // Asks the link-metrics service for the pages linking to AURL and adds
    // the new ones. The number of results the service returned; AError says
    // why nothing came.
    int RetrieveBacklinks(const QString &AURL, QString &AError);
    // A new item for AURL (canonicalised), or none when the address is no
    // URL or the list holds it already (letter case aside).
    TXMLUrlItem *AddBacklink(const QString &AURL, int ASource);
    // Adds the valid new addresses of the lines (quotes removed); the number added.
    int AddLines(const QStringList &ALines, int ASource);

    // Whether the crawl fetches the host's ranks: an old or missing cache row.
    void DecideRankNeeds(TXMLUrlItem *AItem);
    // Readies every pending or aborted item for a verification; their number.
    int PreparePending();
    // Readies one item whatever its state.
    void PrepareItem(TXMLUrlItem *AItem);
    // After a crawl finished a page: address, ranks into the caches, nofollow,
    // country. Returns the text of a cache write that failed (else empty);
    // nothing else fails.
    QString ItemVerified(TXMLUrlItem *AItem);

    // Frees failed items and verified ones that no longer link to the site;
    // the number removed.
    int DeleteInvalid();

    // Whether the item's link to the site carries nofollow.
    static bool IsNoFollow(const TXMLUrlItem *AItem);

private:
    TLinkCheckManager *m_manager;
    std::unique_ptr<TBackLinksRankCache> m_pageRanks, m_alexaRanks;
    QString m_listFile;
};

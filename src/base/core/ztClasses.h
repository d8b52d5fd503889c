#pragma once
// The project document and what it keeps: the per-engine submission records,
// the ranking runs, researched keywords, the website analysis tree with its
// summary figures, and the keyword text helpers used by reports and checks.
// Property order and enumeration member names are the file formats.
#include "core/ztProjectTasks.h"
#include "core/ztTypes.h"
#include "generalutils/muClasses.h"
#include "generalutils/muFTPLib.h"
#include "platform/DateTime.h"
#include "platform/Secrets.h"
#include "web/ztRankThread.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class TEngineInfo;
class TXMLUrlItem;
class TPowerRankAnalyzer;

namespace ztClasses {
Q_NAMESPACE

// Where the site's files are.
enum TLocationType { tlLocal, tlFTP, tlSFTP };
Q_ENUM_NS(TLocationType)

enum TReportCSSType { rcssCustom, rcssBlue, rcssRed, rcssSilver };
Q_ENUM_NS(TReportCSSType)

// cmAuto: top results of the preferred engine; cmManual: CompetitorURLs.
enum TCompetitorMode { cmAuto, cmManual, cmNone };
Q_ENUM_NS(TCompetitorMode)

// Whether the site is in an engine's index.
enum TIndexStatus { isUnknown, isFound, isNotFound, isNotRecommended };
Q_ENUM_NS(TIndexStatus)

// Run state of a check.
enum TsviValueItemStatus { visPending, visActive, visCompleted, visAborted, visFailed };
Q_ENUM_NS(TsviValueItemStatus)

// What the optimisation list shows for an item.
enum TOptimizationStatus { osUnknown, osOptimized, osNotoptimized, osExcluded };
Q_ENUM_NS(TOptimizationStatus)

} // namespace ztClasses

using namespace ztClasses;

// ---------------------------------------------------------------------------
// Project records

// The project's record of one search engine.
class TEngineSubmissionItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(int ID MEMBER ID)
    Q_PROPERTY(double LastSubmitted MEMBER LastSubmitted)
    Q_PROPERTY(bool Selected MEMBER Selected)
    Q_PROPERTY(ztTypes::TThreadStatus Status MEMBER Status)
    Q_PROPERTY(int StatusCode MEMBER StatusCode)
    Q_PROPERTY(ztClasses::TIndexStatus IndexStatus MEMBER IndexStatus)
    Q_PROPERTY(bool RankReady MEMBER RankReady)
    Q_CLASSINFO("Dates", "LastSubmitted")
public:
    explicit TEngineSubmissionItem(QObject *parent = nullptr) : TCollectionItem(parent) {}

    int ID = 0;
    TDateTime LastSubmitted = 0; // 0: never submitted
    bool Selected = false;
    TThreadStatus Status = tsPending;
    int StatusCode = 0;
    TIndexStatus IndexStatus = ztClasses::isUnknown;
    bool RankReady = false;

    // Filled from the engine database when the submission list is loaded.
    bool isFound = false;
    bool IsAutomatic = false;
    QString Name;
    int ImageIndex = 0;
    int CountryID = 0;
    int LanguageID = 0;
    QString CountryName;
    QString LanguageName;
    int Importance = 0;
    int PageRank = 0;
    QString Restrictions;
    QString ManualURL;
    QString URL;
    QString Languages;
    QString Countries;
    int SearchEngineStatusID = 0;
    QString SearchEngineStatusName;

    bool SearchEngineIsDeactivated() const
    {
        return SearchEngineStatusID >= 1 && SearchEngineStatusID <= 5;
    }
};

class TEngineSubmissionItems : public TCollection
{
    Q_OBJECT
public:
    explicit TEngineSubmissionItems(QObject *parent = nullptr)
        : TCollection(itemClass<TEngineSubmissionItem>(), parent) {}
    TEngineSubmissionItem *Add() { return static_cast<TEngineSubmissionItem *>(TCollection::Add()); }
    TEngineSubmissionItem *Items(int i) const
    {
        return static_cast<TEngineSubmissionItem *>(TCollection::Items(i));
    }
    TEngineSubmissionItem *FindItem(int AID) const;
    // Records submitted at least once whose last submission completed / failed.
    int SuccessCount() const;
    int FailedCount() const;

    // The engine data has been filled in.
    bool Loaded = false;
};

// One keyword queried on one engine.
class TEngineQueryItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Keyword MEMBER Keyword)
    Q_PROPERTY(QString Engine MEMBER Engine)
    Q_PROPERTY(int TopPosition MEMBER TopPosition)
    Q_PROPERTY(TStrings *URLs READ URLs)
    Q_PROPERTY(int TotalFound MEMBER TotalFound)
    Q_PROPERTY(ztTypes::TThreadStatus Status MEMBER Status)
    Q_PROPERTY(QString ErrorText MEMBER ErrorText)
public:
    explicit TEngineQueryItem(QObject *parent = nullptr) : TCollectionItem(parent) {}

    QString Keyword;
    QString Engine;
    int TopPosition = 0;
    TStrings *URLs() const { return m_urls; }
    int TotalFound = 0;
    TThreadStatus Status = tsPending;
    QString ErrorText;

    // Used while the query runs; neither stored nor copied.
    TEngineInfo *EngineInfo = nullptr;
    TPowerRankAnalyzer *RankAnalyzer = nullptr;
    QStringList List;
    int LastPosition = 0;
    double CurrentPage = 0;
    int Matches = 0;

private:
    TStrings *m_urls = new TStrings(this);
};

class TEngineQueryItems : public TCollection
{
    Q_OBJECT
public:
    explicit TEngineQueryItems(QObject *parent = nullptr)
        : TCollection(itemClass<TEngineQueryItem>(), parent) {}
    TEngineQueryItem *Add() { return static_cast<TEngineQueryItem *>(TCollection::Add()); }
    TEngineQueryItem *Items(int i) const { return static_cast<TEngineQueryItem *>(TCollection::Items(i)); }
};

// One ranking run.
class TRankHistoryItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(double QueryDate MEMBER QueryDate)
    Q_PROPERTY(TEngineQueryItems *Queries READ Queries)
    Q_CLASSINFO("Dates", "QueryDate")
public:
    explicit TRankHistoryItem(QObject *parent = nullptr) : TCollectionItem(parent) {}
    TDateTime QueryDate = 0;
    TEngineQueryItems *Queries() const { return m_queries; }

private:
    TEngineQueryItems *m_queries = new TEngineQueryItems(this);
};

class TRankHistoryItems : public TCollection
{
    Q_OBJECT
public:
    static constexpr int MaxRuns = 30;

    explicit TRankHistoryItems(QObject *parent = nullptr)
        : TCollection(itemClass<TRankHistoryItem>(), parent) {}
    // A run dated now; the oldest runs go while more than MaxRuns remain.
    TRankHistoryItem *Add();
    TRankHistoryItem *Items(int i) const { return static_cast<TRankHistoryItem *>(TCollection::Items(i)); }
};

// The ranking of one URL over the history.
class TURLRankingItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString URL MEMBER URL)
    Q_PROPERTY(int Position MEMBER Position)
    Q_PROPERTY(int Previous MEMBER Previous)
    Q_PROPERTY(int Change MEMBER Change)
    Q_PROPERTY(int Best MEMBER Best)
    Q_PROPERTY(int Worst MEMBER Worst)
public:
    explicit TURLRankingItem(QObject *parent = nullptr) : TCollectionItem(parent) {}
    QString URL;
    int Position = 0;
    int Previous = 0;
    int Change = 0;
    int Best = 0;
    int Worst = 0;
};

class TURLRankingItems : public TCollection
{
    Q_OBJECT
public:
    explicit TURLRankingItems(QObject *parent = nullptr)
        : TCollection(itemClass<TURLRankingItem>(), parent) {}
    TURLRankingItem *Add() { return static_cast<TURLRankingItem *>(TCollection::Add()); }
    TURLRankingItem *Items(int i) const { return static_cast<TURLRankingItem *>(TCollection::Items(i)); }
    // Equal ignoring ASCII letter case.
    TURLRankingItem *Find(const QString &AURL) const;
};

// One top result URL of a keyword; the figures are -1 until determined.
class TTopURLItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString URL MEMBER URL)
    Q_PROPERTY(int NTitle MEMBER NTitle)
    Q_PROPERTY(int NDesc MEMBER NDesc)
    Q_PROPERTY(int NBody MEMBER NBody)
    Q_PROPERTY(qint64 LinkPop MEMBER LinkPop)
    Q_PROPERTY(int PRank MEMBER PRank)
public:
    explicit TTopURLItem(QObject *parent = nullptr) : TCollectionItem(parent) {}
    QString URL;
    int NTitle = -1;
    int NDesc = -1;
    int NBody = -1;
    qint64 LinkPop = -1; // counts of big sites pass 2^31
    int PRank = -1;

    // Copies only from another top URL.
    void Assign(const TPersistent *source) override;
};

class TTopURLItems : public TCollection
{
    Q_OBJECT
public:
    explicit TTopURLItems(QObject *parent = nullptr) : TCollection(itemClass<TTopURLItem>(), parent) {}
    TTopURLItem *Add() { return static_cast<TTopURLItem *>(TCollection::Add()); }
    TTopURLItem *Items(int i) const { return static_cast<TTopURLItem *>(TCollection::Items(i)); }
};

// A researched keyword.
class TKeywordItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(qint64 NOP MEMBER NOP)
    Q_PROPERTY(int DWS MEMBER DWS)
    Q_PROPERTY(double KEI MEMBER KEI)
    Q_PROPERTY(TTopURLItems *Tops READ Tops)
    Q_PROPERTY(double LU MEMBER LU)
    Q_PROPERTY(QString SSU MEMBER SSU)
    Q_CLASSINFO("Dates", "LU")
public:
    explicit TKeywordItem(QObject *parent = nullptr) : TCollectionItem(parent) {}
    QString Text;
    qint64 NOP = 0;
    int DWS = 0;
    double KEI = 0;
    TTopURLItems *Tops() const { return m_tops; }
    TDateTime LU = 0;
    QString SSU;

    // Replaces Tops by one item per line, figures -1.
    void SetTopURLs(const TStrings *AStrings);
    // Copies only from another keyword.
    void Assign(const TPersistent *source) override;

private:
    TTopURLItems *m_tops = new TTopURLItems(this);
};

class TKeywordItems : public TCollection
{
    Q_OBJECT
public:
    explicit TKeywordItems(QObject *parent = nullptr) : TCollection(itemClass<TKeywordItem>(), parent) {}
    TKeywordItem *Add() { return static_cast<TKeywordItem *>(TCollection::Add()); }
    TKeywordItem *Items(int i) const { return static_cast<TKeywordItem *>(TCollection::Items(i)); }
    // Equal ignoring letter case.
    TKeywordItem *FindKeyword(const QString &AText) const;
};

// ---------------------------------------------------------------------------
// Keyword text helpers

// A new GUID in registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
QString CreateProjectID();
// Report text with the current project's keyword words in <strong>, line
// breaks as <br />. Words are matched only in text, never inside tags,
// entities or an earlier highlight, and the inserted word is HTML-escaped.
QString HighlightProjectKeywords(const QString &Text);
// The same with the words given (in order; each word as spelled there is
// what the highlight shows).
QString HighlightKeywords(const QString &Text, const QStringList &Words);
// The runs of word characters of Text (see WordDelimiters), in order.
void TextToWords(const QString &Text, TStrings *Words);
// Lower case, delimiters as single blanks, German umlauts and sharp s spelled out.
QString NormalizeKeywordText(const QString &Text);

// ---------------------------------------------------------------------------
// Analysis result tree

class TsviValueItem;

class TsviValueItems : public TCollection
{
    Q_OBJECT
public:
    explicit TsviValueItems(TsviValueItem *parentItem = nullptr, QObject *parent = nullptr);
    TsviValueItem *Add();
    TsviValueItem *Items(int i) const;
    // First item with that ID among the items and their direct sub-items,
    // each item before its sub-items.
    TsviValueItem *FindByID(int AID) const;
    // The item whose SubItems (or Top10Items) this is; nullptr at the top.
    TsviValueItem *ParentItem() const { return m_parentItem; }

private:
    TsviValueItem *m_parentItem;
};

// One check or group: ID = group number * 256 + index in the group.
class TsviValueItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(int ID MEMBER ID)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QString Description MEMBER Description)
    Q_PROPERTY(int Value READ StoredValue WRITE SetValue)
    Q_PROPERTY(int Weight MEMBER Weight)
    Q_PROPERTY(int Importance MEMBER Importance)
    Q_PROPERTY(QString Data MEMBER Data)
    Q_PROPERTY(QString ExtraData MEMBER ExtraData)
    Q_PROPERTY(int FixAction MEMBER FixAction)
    Q_PROPERTY(bool Failed MEMBER Failed STORED false)
    Q_PROPERTY(bool Checked MEMBER Checked)
    Q_PROPERTY(bool Ready MEMBER Ready)
    Q_PROPERTY(ztClasses::TsviValueItemStatus Status MEMBER Status)
    Q_PROPERTY(TsviValueItems *SubItems READ SubItems)
    Q_PROPERTY(TsviValueItems *Top10Items READ Top10Items)
    Q_PROPERTY(ztClasses::TOptimizationStatus OptimizationStatus MEMBER OptimizationStatus)
    Q_PROPERTY(QString Recommendation MEMBER Recommendation)
    Q_PROPERTY(int GroupIndex MEMBER GroupIndex)
    Q_PROPERTY(QString Category MEMBER Category STORED false)
    Q_PROPERTY(bool IncludeInReport MEMBER IncludeInReport)
    Q_PROPERTY(int RecCase MEMBER RecCase)
    Q_CLASSINFO("Defaults", "Checked=True IncludeInReport=True")
public:
    explicit TsviValueItem(QObject *parent = nullptr);

    int ID = 0;
    QString Title;
    QString Description;
    // Own value for a leaf; for an item with sub-items the mean of their own
    // values, halves to even.
    int Value() const;
    // Clamped to 0..100.
    void SetValue(int value);
    // The value stored on this item, whatever its sub-items hold.
    int OwnValue() const { return m_value; }
    // The value a file keeps: Value, except that a sub-item with sub-items
    // of its own counts with the value it keeps itself. Reading makes that
    // the sub-item's own value, so what a read gives saves unchanged.
    int StoredValue() const;
    int Weight = 100;
    int Importance = 1;
    QString Data;
    QString ExtraData;
    int FixAction = 0;
    bool Failed = false;
    bool Checked = true;
    bool Ready = false;
    TsviValueItemStatus Status = visPending;
    TsviValueItems *SubItems() const { return m_subItems; }
    TsviValueItems *Top10Items() const { return m_top10Items; }
    TOptimizationStatus OptimizationStatus = osUnknown;
    QString Recommendation;
    int GroupIndex = 0;
    QString Category;
    bool IncludeInReport = true;
    int RecCase = 0;

    // Run-time state, not stored.
    bool Disabled = false;
    TEngineSubmissionItem *EngineData = nullptr;
    bool Found = false;
    TXMLUrlItem *XMLItem = nullptr; // the page an SEO page analyzer item was measured on

    TsviValueItem *ParentItem() const;
    int Level() const;

    // Copies ID, Weight, Importance and the SubItems tree, nothing else.
    void Assign(const TPersistent *source) override;

private:
    int m_value = 0;
    TsviValueItems *m_subItems = new TsviValueItems(this, this);
    TsviValueItems *m_top10Items = new TsviValueItems(this, this);
};

// The fixed layout of a check tree: its top-level groups, each with its
// checks in order and their categories (GroupIndex).
struct TCheckTreeCheck
{
    int ID;
    int Category;
};
struct TCheckTreeGroup
{
    int ID;
    std::vector<TCheckTreeCheck> Checks;
};
// Brings ATree into line with AGroups: every group and check is found by ID
// (at the top or one level down, keeping its values and data) or added, and
// moved to its place; items the layout does not name are freed.
void ApplyCheckTreeLayout(TsviValueItems *ATree, const std::vector<TCheckTreeGroup> &AGroups);

// One website analysis: the project's current one, an ".adb" history entry,
// or the default weights ("DefRating.dat").
class TSiteAnalysisItem : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(double Date MEMBER Date)
    Q_PROPERTY(TsviValueItems *Items READ Items)
    Q_PROPERTY(ztClasses::TsviValueItemStatus Status MEMBER Status)
    Q_PROPERTY(double Rating MEMBER Rating)
    Q_CLASSINFO("Dates", "Date")
public:
    explicit TSiteAnalysisItem(QObject *parent = nullptr);

    TDateTime Date = 0;
    TsviValueItems *Items() const { return m_items; }
    TsviValueItemStatus Status = visPending;
    double Rating = 0;
    // Every check selected, not reported or excluded (set by UpdateRating).
    bool AllChecked = false;

    TsviValueItem *FindItem(int AID) const { return m_items->FindByID(AID); }
    // Brings the tree into line with the fixed groups and checks.
    void Initialize();
    void UpdateRating();
    // Gives AItem this analysis's Weight and Importance for its ID.
    void SetParamsTo(TsviValueItem *AItem) const;

private:
    TsviValueItems *m_items = new TsviValueItems(nullptr, this);
};

// The project's headline figures.
class TSummary : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int PageRank MEMBER PageRank)
    Q_PROPERTY(double DomainMozRank MEMBER DomainMozRank)
    Q_PROPERTY(double DomainAuthority MEMBER DomainAuthority)
    Q_PROPERTY(int AlexaRank MEMBER AlexaRank)
    Q_PROPERTY(double SiteAge MEMBER SiteAge)
    Q_PROPERTY(int HTMLErrors MEMBER HTMLErrors)
    Q_PROPERTY(int BrokenLinks MEMBER BrokenLinks)
    Q_PROPERTY(QString Sitemap MEMBER Sitemap)
    Q_PROPERTY(QString Robots MEMBER Robots)
    Q_PROPERTY(int SEOErrors MEMBER SEOErrors)
    Q_PROPERTY(int Backlinks MEMBER Backlinks)
    Q_PROPERTY(int UniqueIPs MEMBER UniqueIPs)
    Q_PROPERTY(int UniqueDomains MEMBER UniqueDomains)
    Q_PROPERTY(int NoFollowLinks MEMBER NoFollowLinks)
    Q_PROPERTY(double AverageDomainAuthority MEMBER AverageDomainAuthority)
    Q_PROPERTY(TStrings *Top10 READ Top10)
    Q_PROPERTY(QString Keyword MEMBER Keyword)
    Q_PROPERTY(TStrings *TopRanks READ TopRanks)
    Q_PROPERTY(int TotalLinks MEMBER TotalLinks)
    Q_PROPERTY(int ExternalLinks MEMBER ExternalLinks)
    Q_PROPERTY(int ExternalDomains MEMBER ExternalDomains)
    Q_CLASSINFO("Dates", "SiteAge")
public:
    explicit TSummary(QObject *parent = nullptr) : TPersistent(parent) {}

    int PageRank = 0;
    double DomainMozRank = 0;
    double DomainAuthority = 0;
    int AlexaRank = 0;
    TDateTime SiteAge = 0;
    int HTMLErrors = 0;
    int BrokenLinks = 0;
    QString Sitemap;
    QString Robots;
    int SEOErrors = 0;
    int Backlinks = 0;
    int UniqueIPs = 0;
    int UniqueDomains = 0;
    int NoFollowLinks = 0;
    double AverageDomainAuthority = 0;
    TStrings *Top10() const { return m_top10; }
    QString Keyword;
    TStrings *TopRanks() const { return m_topRanks; }
    int TotalLinks = 0;
    int ExternalLinks = 0;
    int ExternalDomains = 0;

    // Copies every stored value but the two lists.
    void Assign(const TPersistent *source) override;

private:
    TStrings *m_top10 = new TStrings(this);
    TStrings *m_topRanks = new TStrings(this);
};

// ---------------------------------------------------------------------------
// Project

// The document of one website (".sit").
class TZTProject : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QString URL MEMBER URL)
    Q_PROPERTY(QString Comments MEMBER Comments)
    Q_PROPERTY(QString DescriptionShort MEMBER DescriptionShort)
    Q_PROPERTY(QString DescriptionLong MEMBER DescriptionLong)
    Q_PROPERTY(int Category MEMBER Category)
    Q_PROPERTY(int WebType MEMBER WebType)
    Q_PROPERTY(int Language MEMBER Language)
    Q_PROPERTY(TStrings *Keywords READ Keywords)
    Q_PROPERTY(QString PrimaryKeyword READ PrimaryKeyword WRITE SetPrimaryKeyword)
    Q_PROPERTY(QString PrimaryEngines MEMBER PrimaryEngines)
    Q_PROPERTY(QString FirstName MEMBER FirstName)
    Q_PROPERTY(QString LastName MEMBER LastName)
    Q_PROPERTY(QString Salution MEMBER Salution)
    Q_PROPERTY(QString UserName MEMBER UserName)
    Q_PROPERTY(QString UserPassword READ storedUserPassword WRITE setStoredUserPassword)
    Q_PROPERTY(QString GeneralEmail MEMBER GeneralEmail)
    Q_PROPERTY(QString WebmasterEmail MEMBER WebmasterEmail)
    Q_PROPERTY(QString Company MEMBER Company)
    Q_PROPERTY(int Country MEMBER Country)
    Q_PROPERTY(QString State MEMBER State)
    Q_PROPERTY(QString Address MEMBER Address)
    Q_PROPERTY(QString PostCode MEMBER PostCode)
    Q_PROPERTY(QString City MEMBER City)
    Q_PROPERTY(QString Phone MEMBER Phone)
    Q_PROPERTY(QString Fax MEMBER Fax)
    Q_PROPERTY(QString Mobile MEMBER Mobile)
    Q_PROPERTY(QString TollFree MEMBER TollFree)
    Q_PROPERTY(TPicture *Screenshot READ Screenshot)
    Q_PROPERTY(ztClasses::TLocationType LocationType MEMBER LocationType)
    Q_PROPERTY(QString LocalFolder MEMBER LocalFolder)
    Q_PROPERTY(QString HostName MEMBER HostName)
    Q_PROPERTY(int HostPort MEMBER HostPort)
    Q_PROPERTY(QString FTPUserName MEMBER FTPUserName)
    Q_PROPERTY(QString Password READ storedPassword WRITE setStoredPassword)
    Q_PROPERTY(QString HostDir MEMBER HostDir)
    Q_PROPERTY(bool Passive MEMBER Passive)
    Q_PROPERTY(int LocationVerified MEMBER LocationVerified)
    Q_PROPERTY(bool NoAccess MEMBER NoAccess)
    Q_PROPERTY(QString ProjectID READ ProjectID WRITE setStoredProjectID)
    Q_PROPERTY(TStrings *ExcludedItems READ ExcludedItems)
    Q_PROPERTY(QString DefaultPage MEMBER DefaultPage)
    Q_PROPERTY(TEngineSubmissionItems *EngineSubmissionItems READ EngineSubmissionItems)
    Q_PROPERTY(TTop10Items *Top10Items READ Top10Items)
    Q_PROPERTY(TSiteAnalysisItem *AnalysisItem READ AnalysisItem)
    Q_PROPERTY(int MaxScanLevel READ MaxScanLevel WRITE SetMaxScanLevel)
    Q_PROPERTY(int MaxScanPages READ MaxScanPages WRITE SetMaxScanPages)
    Q_PROPERTY(int MaxRankPages READ MaxRankPages WRITE SetMaxRankPages)
    Q_PROPERTY(int MaxRankThreads MEMBER MaxRankThreads)
    Q_PROPERTY(QString ReportDesc MEMBER ReportDesc)
    Q_PROPERTY(QString ReportFooter MEMBER ReportFooter)
    Q_PROPERTY(QString ReportLogo MEMBER ReportLogo)
    Q_PROPERTY(ztClasses::TReportCSSType ReportCSS MEMBER ReportCSS)
    Q_PROPERTY(QString ReportCustomCSS MEMBER ReportCustomCSS)
    Q_PROPERTY(TSEOCheckList *SEOCheckList READ SEOCheckList)
    Q_PROPERTY(TStrings *SelectedEngines READ SelectedEngines)
    Q_PROPERTY(TStrings *SelectedKeywords READ SelectedKeywords)
    Q_PROPERTY(TRankHistoryItems *RankHistoryItems READ RankHistoryItems)
    Q_PROPERTY(TStrings *UserURLs READ UserURLs)
    Q_PROPERTY(TStrings *CompetitorURLs READ CompetitorURLs)
    Q_PROPERTY(TStrings *SelectedPowerEngines READ SelectedPowerEngines STORED false)
    Q_PROPERTY(TStrings *SelectedPowerKeywords READ SelectedPowerKeywords STORED false)
    Q_PROPERTY(QString CustomerTemplate MEMBER CustomerTemplate)
    Q_PROPERTY(QString SubmissionTemplate MEMBER SubmissionTemplate)
    Q_PROPERTY(QString ReportTemplate READ ReportTemplate WRITE SetReportTemplate)
    Q_PROPERTY(bool LogActive MEMBER LogActive)
    Q_PROPERTY(TStrings *ActivityLog READ ActivityLog)
    Q_PROPERTY(bool ScanSubdomains MEMBER ScanSubdomains)
    Q_PROPERTY(QString TextToSkip MEMBER TextToSkip)
    Q_PROPERTY(QString FolderToSkip MEMBER FolderToSkip)
    Q_PROPERTY(QString CleanSessionID MEMBER CleanSessionID)
    Q_PROPERTY(bool ExternalLinks MEMBER ExternalLinks)
    Q_PROPERTY(TSummary *Summary READ Summary)
    Q_PROPERTY(ztClasses::TCompetitorMode CompetitorMode MEMBER CompetitorMode)
    Q_PROPERTY(bool IncludeTOC MEMBER IncludeTOC)
    Q_PROPERTY(bool IncludeCompetitorsSummary MEMBER IncludeCompetitorsSummary)
    Q_PROPERTY(bool IncludeCompetitorsDetails MEMBER IncludeCompetitorsDetails)
    Q_PROPERTY(bool IncludeHistoryChart MEMBER IncludeHistoryChart)
    Q_PROPERTY(bool ElementDescriptionLink MEMBER ElementDescriptionLink)
    Q_PROPERTY(bool ElementRecommendationLink MEMBER ElementRecommendationLink)
    Q_PROPERTY(int ChartColor MEMBER ChartColor)
    Q_PROPERTY(int MaxTop100 MEMBER MaxTop100)
    Q_PROPERTY(QString GoogleAccount MEMBER GoogleAccount)
    Q_PROPERTY(QString GooglePassword READ storedGooglePassword WRITE setStoredGooglePassword)
    // Set when new: an empty value would read back as that.
    Q_CLASSINFO("Always", "HostDir CleanSessionID")
    Q_CLASSINFO("Defaults",
                "Passive=True MaxScanLevel=65535 MaxScanPages=500 MaxRankPages=10 MaxRankThreads=3 "
                "ReportCSS=rcssBlue CompetitorMode=cmAuto IncludeTOC=True "
                "IncludeCompetitorsSummary=True IncludeCompetitorsDetails=False "
                "IncludeHistoryChart=True ElementDescriptionLink=True "
                "ElementRecommendationLink=True ChartColor=9715731 MaxTop100=50")
public:
    explicit TZTProject(QObject *parent = nullptr);

    QString Title;
    QString URL;
    QString Comments;
    QString DescriptionShort;
    QString DescriptionLong;
    int Category = 0;
    int WebType = 0;
    int Language = 0;
    TStrings *Keywords() const { return m_keywords; }
    QString PrimaryKeyword() const { return m_primaryKeyword; }
    // Also refills AllKeywords with its words.
    void SetPrimaryKeyword(const QString &value);
    QString PrimaryEngines;
    QString FirstName;
    QString LastName;
    QString Salution;
    QString UserName;
    QString UserPassword() const { return m_userPassword.plain(); }
    void SetUserPassword(const QString &plain) { m_userPassword.setPlain(plain); }
    QString GeneralEmail;
    QString WebmasterEmail;
    QString Company;
    int Country = 0;
    QString State;
    QString Address;
    QString PostCode;
    QString City;
    QString Phone;
    QString Fax;
    QString Mobile;
    QString TollFree;
    TPicture *Screenshot() const { return m_screenshot; }
    TLocationType LocationType = tlLocal;
    QString LocalFolder;
    QString HostName;
    int HostPort = 21;
    QString FTPUserName;
    QString Password() const { return m_password.plain(); }
    void SetPassword(const QString &plain) { m_password.setPlain(plain); }
    QString HostDir = QStringLiteral("/");
    bool Passive = true;
    int LocationVerified = 0; // 0 not verified, 1 verified, 2 the test failed
    bool NoAccess = false;
    // The transfer protocol LocationType calls for (never a TLS kind).
    TFTPServerType GetFTPProtocol() const { return LocationType == tlSFTP ? ftpstSFTP : ftpstFTP; }
    TFTPServerType FTPProtocol() const { return GetFTPProtocol(); }
    QString ProjectID() const { return m_projectID; }
    // Only a GUID (or empty) is taken; false when AID is refused.
    bool SetProjectID(const QString &AID);
    TStrings *ExcludedItems() const { return m_excludedItems; }
    QString DefaultPage;
    TEngineSubmissionItems *EngineSubmissionItems() const { return m_engineSubmissionItems; }
    // The competitor pages for the primary keyword, the own home page first.
    TTop10Items *Top10Items() const { return m_top10Items; }
    TSiteAnalysisItem *AnalysisItem() const { return m_analysis; }
    int MaxScanLevel() const { return m_maxScanLevel; } // 65535: no limit
    void SetMaxScanLevel(int value);
    int MaxScanPages() const { return m_maxScanPages; }
    void SetMaxScanPages(int value);
    int MaxRankPages() const { return m_maxRankPages; }
    void SetMaxRankPages(int value);
    int MaxRankThreads = 3;
    QString ReportDesc;
    QString ReportFooter;
    QString ReportLogo;
    TReportCSSType ReportCSS = rcssBlue;
    QString ReportCustomCSS;
    TSEOCheckList *SEOCheckList() const { return m_seoCheckList; }
    TStrings *SelectedEngines() const { return m_selectedEngines; }
    TStrings *SelectedKeywords() const { return m_selectedKeywords; }
    TRankHistoryItems *RankHistoryItems() const { return m_rankHistoryItems; }
    TStrings *UserURLs() const { return m_userURLs; }
    TStrings *CompetitorURLs() const { return m_competitorURLs; }
    TStrings *SelectedPowerEngines() const { return m_selectedPowerEngines; }
    TStrings *SelectedPowerKeywords() const { return m_selectedPowerKeywords; }
    QString CustomerTemplate;
    QString SubmissionTemplate;
    QString ReportTemplate() const { return m_reportTemplate; }
    // Marks the project modified unless it is being read.
    void SetReportTemplate(const QString &value);
    bool LogActive = false;
    TStrings *ActivityLog() const { return m_activityLog; }
    bool ScanSubdomains = false;
    QString TextToSkip;
    QString FolderToSkip;
    QString CleanSessionID = QStringLiteral("sid;jsessionid");
    bool ExternalLinks = false;
    TSummary *Summary() const { return m_summary; }
    TCompetitorMode CompetitorMode = cmAuto;
    bool IncludeTOC = true;
    bool IncludeCompetitorsSummary = true;
    bool IncludeCompetitorsDetails = false;
    bool IncludeHistoryChart = true;
    bool ElementDescriptionLink = true;
    bool ElementRecommendationLink = true;
    int ChartColor = 9715731;
    int MaxTop100 = 50;
    QString GoogleAccount;
    QString GooglePassword() const { return m_googlePassword.plain(); }
    void SetGooglePassword(const QString &plain) { m_googlePassword.setPlain(plain); }

    // Not stored.
    TStrings *AllKeywords() const { return m_allKeywords; }
    // The queries of the latest ranking run (a run is added when there is none).
    TEngineQueryItems *QueryItems();
    // The same for readers: null while the project has no ranking run.
    const TEngineQueryItems *LastQueryItems() const;
    // Past ratings, filled by the analysis view.
    TStrings *RatingHistory() const { return m_ratingHistory; }

    // URL contains "file://", in any letter case.
    bool IsLocal() const;
    // Where the file of the page AURL lies (local path or server path); empty
    // when the page would lie outside the site's root.
    QString GetFileNameOnServer(const QString &AURL) const;
    // Where AFileName (relative to the site's root; the default page when
    // empty) lies; empty when it would lie outside the root.
    QString GetPathOnServer(const QString &AFileName) const;

    // Makes the first top-10 item (added when there is none) the own home page.
    void InitTop10();

    void AddExcludedItem(const TsviValueItem *AItem);
    void RemoveExcludedItem(const TsviValueItem *AItem);
    bool IsItemExcluded(const TsviValueItem *AItem) const;

    // Replaces the current analysis by a new, initialised and rated one.
    void StartNewAnalysis();
    // Saves the current analysis as ADirectory/yyyymmddhhnn.adb (local time
    // now; "_2", "_3" ... before ".adb" when that file exists); returns the
    // file name.
    QString SaveCurrentAnalysis(const QString &ADirectory);
    // The ".adb" name of an analysis saved at AWhen.
    static QString AnalysisFileName(const QString &ADirectory, TDateTime AWhen);

    // Not-optimised leaf checks of the current analysis.
    int TotalErrorsCount() const;
    // Selects the records not found in their index and last submitted more
    // than 30 days ago.
    void UpdateSubmissionRec();
    // Summary.SEOErrors := not-optimised checks of the home-page SEO group.
    void UpdateSummary();

    QList<TComponent *> GetChildren() const override;
    void Loaded() override;
    void LoadFromStream(QIODevice &stream) override;
    void SaveToStream(QIODevice &stream) const override;
    void ExportToXML(const QString &fileName) const override;

private:
    QString storedUserPassword() const { return m_userPassword.stored(); }
    void setStoredUserPassword(const QString &v) { m_userPassword.setStored(v); }
    QString storedPassword() const { return m_password.stored(); }
    void setStoredPassword(const QString &v) { m_password.setStored(v); }
    QString storedGooglePassword() const { return m_googlePassword.stored(); }
    void setStoredGooglePassword(const QString &v) { m_googlePassword.setStored(v); }
    void setStoredProjectID(const QString &v) { SetProjectID(v); }
    void prepareSecrets() const;

    TStrings *m_keywords = new TStrings(this);
    QString m_primaryKeyword;
    vx::StoredSecret m_userPassword;
    TPicture *m_screenshot = new TPicture(this);
    vx::StoredSecret m_password;
    QString m_projectID;
    TStrings *m_excludedItems = new TStrings(this);
    TEngineSubmissionItems *m_engineSubmissionItems = new TEngineSubmissionItems(this);
    TTop10Items *m_top10Items = new TTop10Items(this);
    TSiteAnalysisItem *m_analysis = nullptr;
    int m_maxScanLevel = 65535;
    int m_maxScanPages = 500;
    int m_maxRankPages = 10;
    TSEOCheckList *m_seoCheckList = new TSEOCheckList(this);
    TStrings *m_selectedEngines = new TStrings(this);
    TStrings *m_selectedKeywords = new TStrings(this);
    TRankHistoryItems *m_rankHistoryItems = new TRankHistoryItems(this);
    TStrings *m_userURLs = new TStrings(this);
    TStrings *m_competitorURLs = new TStrings(this);
    TStrings *m_selectedPowerEngines = new TStrings(this);
    TStrings *m_selectedPowerKeywords = new TStrings(this);
    QString m_reportTemplate;
    TStrings *m_activityLog = new TStrings(this);
    TSummary *m_summary = new TSummary(this);
    vx::StoredSecret m_googlePassword;
    TStrings *m_allKeywords = new TStrings(this);
    TStrings *m_ratingHistory = new TStrings(this);
    bool m_reading = false;
};

// What a project made by a wizard starts with, whichever wizard: a new ID, no
// access to the site's files, "index.htm" as the default page and external
// links checked; the crawl limits stay as a new project has them.
void ApplyNewProjectDefaults(TZTProject &AProject);

// The open project, or nullptr.
extern TZTProject *CurrentProject;
extern QString CurrentProjectFileName;

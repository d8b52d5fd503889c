#pragma once
// Process-wide values shared by every part of the main program: the run mode,
// the program's folders and files, the report date format, the user agents,
// the proxy list and the global settings (loaded and saved by ztOptions).
#include <QString>
#include <QStringList>
#include <bitset>

// A set of 8-bit character codes.
using TCharSet = std::bitset<256>;

// ---- Run mode, folders and lists -------------------------------------------
extern bool ScheduledMode;
extern QString DateTimeFormat;   // QLocale short date + " " + short time format
extern QStringList UserAgents;
extern QString DataFolder;       // with trailing '/'
extern QString StopWordsFile;
extern QString RobotsFile;
extern QString DefRatingFile;
extern QString TempFolder;       // the private temp folder, trailing '/'
extern QString MediaFolder;      // the system's sound folder, trailing '/'
extern QString AppDataFolder;    // g_DocumentsPath + "AppData/"
extern QStringList ProxyList;
// Icon-theme names and type names for the list views (the gui turns the names
// into icons with QIcon::fromTheme).
extern QString HTMLIconName;
extern QString ProjectIconName;
extern QString FolderIconName;
extern QString ProjectTypeName;
extern QString FolderTypeName;

// Runs the load-time set-up of the globals once (later calls do nothing):
// date format, user agents, folders, files, the default projects and report
// folders and the icon names. Call after the application object exists.
void InitializeGlobals();
// Clears every cached folder and runs the set-up again (tests that move HOME).
void ReinitializeGlobals();

// The built-in word delimiters: every code from 32 to 127 that is no digit
// and no letter.
TCharSet DefaultWordDelimiters();
// The built-in HTML page extensions (".htm", ".html", ...).
QStringList DefaultHTMLExtensions();

// ---- Crawl values of the site tools (not stored) --------------------------
// The start address, the session-ID parameter names (";"-separated) and the
// external-links choice of the next site-tool crawl: a tool's normal start
// copies them from the project, the custom scan dialog edits them.
extern QString ScanURL;
extern QString ScanSessionIDs;
extern bool ScanExternalLinks;
// One character per compression switch of the code shrinker, "1" = on;
// empty (all off) unless set.
extern QString ShrinkerOptionFlags;

// ---- HTML site map options (not stored; every run starts with these) --------
extern QString SiteMapTemplateFile;
extern QString SiteMapCSSFile;
extern bool SiteMapRelativeURLs;
extern bool SiteMapShowTitle;
extern bool SiteMapShowDescription;
extern bool SiteMapShowURL;
extern bool SiteMapShowContent;
extern bool SiteMapLinkTitle;
extern bool SiteMapLinkDescription;
extern bool SiteMapLinkURL;
extern bool SiteMapLinkContent;
extern int SiteMapContentLength; // 0 to 1000

// ---- Global settings (section "Settings") ------------------------------------
extern int g_Language;
extern QString g_DocumentsPath;
extern QString g_ReportFolder;
extern bool g_OpenLastProject;
extern bool g_AutoRunQuickRating;
extern QStringList g_ValidHTMLExtensions;
extern int g_HTTPProxyType;
extern QString g_HTTPProxy;
extern QString g_HTTPProxyPort;
extern QString g_HTTPProxyUserName;
extern QString g_HTTPProxyPassword;
extern int g_FTPProxyType;
extern QString g_FTPProxy;
extern QString g_FTPProxyPort;
extern QString g_FTPProxyUserName;
extern QString g_FTPProxyPassword;
extern int g_MaxThreads;
extern int g_Timeout;
extern bool g_SaveReplyPages;
extern int g_MaxHistDays;
extern int g_CheckerMaxLevel;
extern int g_CheckerMaxPagesCount;
extern QString g_CheckerSkipLinksText;
extern QString g_CheckerFolderToSkip;
extern QString g_CheckerDefaultPage;
extern bool g_CheckerScanSubdomains;
extern int g_ValidatorHTML;
extern QString g_ValidatorSettings;
extern QString g_LoadTimeEmbedded;
extern bool g_RankingHistory;
extern int g_RankingMaxHistDays;
extern QString g_LinksToScan;
extern QString g_SearchServices;
extern QString g_LastUsedEngine;
extern QString g_LastProject;
extern QString g_MRU;
extern bool g_BacklinksOmitInternal;
extern bool g_BacklinksAuto;
extern bool g_AutoResearch;
extern QString g_UsernameResearch;
extern QString g_PasswordResearch;
extern bool g_AutoLinkMan;
extern QString g_UsernameLinkMan;
extern QString g_PasswordLinkMan;
extern TCharSet WordDelimiters;
extern bool g_UseSEOmoz;
extern bool g_UseOwnSeoMoz;
extern QString g_SeoMozUser;
extern QString g_seoMozPassword;
extern QStringList g_Sounds;
extern bool g_SoundsDisabled;
extern int g_AnkerMode;
extern bool g_ProxyActivate;
extern bool g_ProxyRandomize;
extern int g_ProxyMaxRequests;
extern QString g_Theme;
extern int g_MinDelayHome;
extern int g_MaxDelayHome;
extern int g_MinDelayQuery;
extern int g_MaxDelayQuery;
extern bool g_VisitHomePage;
extern bool g_UserRandomUserAgent;
extern QString g_UserAgent;
extern int g_LastCheck;
extern int g_UpdateInterval;
extern int g_UpdateMode;
extern int g_PDFH1FontSize;
extern int g_PDFH2FontSize;
extern int g_PDFH3FontSize;
extern int g_PDFH4FontSize;
extern QString g_PDFCommonFontName;
extern int g_PDFCommonFontSize;
extern QString g_HTMLBrowser;
extern QString g_HTMLEditor;
extern QString g_DefaultSeoMozID;
extern QString g_DefaultSeoMozKey;
extern QString g_PageSpeedKey;

// Addresses of the outside services (scheme and host, optionally a port and a
// base path, no trailing '/'). Empty means the deployment supplies none and
// the feature that needs it has no address to call.
extern QString g_LinkMetricsAPIURL;   // link-metrics API
extern QString g_PageSpeedAPIURL;     // page-speed API
extern QString g_PageSpeedDocsURL;    // page-speed documentation page
extern QString g_PageSpeedRulesURL;   // page-speed rules documentation
extern QString g_SuggestURL;          // search suggestions
extern QString g_SiteValueURL;        // the maker's site-value service
extern QString g_UpdateURL;           // the maker's update server
extern QString g_ProductWebSiteURL;   // the product's web site (what's-new pages)
extern QString g_WikiURL;             // SEO wiki, English
extern QString g_WikiURLGerman;       // SEO wiki, German
extern QString g_WebArchiveURL;       // web archive
extern QString g_TrafficRankURL;      // traffic-rank service
extern QString g_PageRankURL;         // toolbar PageRank service
// The pages the site value rating reads, and the top-list site it links.
extern QString g_SVIPageRankURL;      // PageRank look-up page
extern QString g_SVIDirectoryURL;     // directory search
extern QString g_SVIDomainAgeURL;     // domain-age look-up page
extern QString g_SVIBookmarksURL;     // first social bookmarking service
extern QString g_SVILinkArenaURL;     // LinkARENA bookmarking service
extern QString g_SVITopListURL;       // top-list web site, English
extern QString g_SVITopListURLGerman; // top-list web site, German
extern QString g_LinkMetricsSignupURL; // sign-up page of the link-metrics service
extern QString g_ProxyProviderURL;    // a proxy provider's page (options dialog)
extern QString g_ConnectionCheckURL;  // connection test: the address it requests (full URL)
extern QString g_SupportEmail;        // the support address the connection test mails its log to

// The longest one project's job of an unattended run may take, in seconds
// (0: no limit); a job still running then is stopped and fails.
extern int g_UnattendedTimeLimit;

// The publisher's Ed25519 public key (Base64 or hex of its 32 bytes) that
// every update file must be signed with; a deployment value, none built in.
extern QString g_UpdatePublicKey;

// The text shared with the site-value service that its requests' check value
// covers (SiteValueCheckSum); a deployment value, none built in. Kept protected.
extern QString g_SiteValueCheckText;

// Most megabytes one download may bring in (into memory, or as a file of the
// site); LoadGlobalSettings passes it on to the transfer routines
// (vx::setDownloadSizeLimit). Values below 1 mean the default, 50.
extern int g_MaxDownloadSize;

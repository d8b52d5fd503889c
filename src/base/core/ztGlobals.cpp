/*
 * Defines the storage and built-in defaults of the process-wide values, together with the set-up
 * that fills those depending on the system. Values with an initialiser are ready once static
 * initialisation is done. The date format, user agents, folders, file paths and icon names stay
 * empty until InitializeGlobals has run. A flag private to this file lets that set-up run once,
 * and ReinitializeGlobals clears the flag and the folder cache to run it again.
 */
#include "core/ztGlobals.h"

#include "core/ztUtils.h"
#include "platform/TempFiles.h"

#include <QLocale>
#include <QMimeDatabase>

// Tests each code against the three ASCII ranges, which leaves 34 of the 96 codes set (96 less 10
// digits and 52 letters). Codes below 32, such as tab and line feed, and codes from 128 up stay
// clear.
TCharSet DefaultWordDelimiters()
{
    TCharSet set;
    for (int c = 32; c <= 127; ++c)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            set.set(c);
    return set;
}

QStringList DefaultHTMLExtensions()
{
    return {QStringLiteral(".htm"), QStringLiteral(".html"), QStringLiteral(".asp"),
            QStringLiteral(".php"), QStringLiteral(".cfm"), QStringLiteral(".stm"),
            QStringLiteral(".jsp"), QStringLiteral(".aspx")};
}

namespace {
bool g_initialized = false;
} // namespace

bool ScheduledMode = false;
QString DateTimeFormat;
QStringList UserAgents;
QString DataFolder;
QString StopWordsFile;
QString RobotsFile;
QString DefRatingFile;
QString TempFolder;
QString MediaFolder;
QString AppDataFolder;
QStringList ProxyList;
QString HTMLIconName;
QString ProjectIconName;
QString FolderIconName;
QString ProjectTypeName;
QString FolderTypeName;

QString ScanURL;
QString ScanSessionIDs;
bool ScanExternalLinks = false;
QString ShrinkerOptionFlags;

QString SiteMapTemplateFile;
QString SiteMapCSSFile;
bool SiteMapRelativeURLs = false;
bool SiteMapShowTitle = true;
bool SiteMapShowDescription = true;
bool SiteMapShowURL = true;
bool SiteMapShowContent = false;
bool SiteMapLinkTitle = true;
bool SiteMapLinkDescription = false;
bool SiteMapLinkURL = false;
bool SiteMapLinkContent = false;
int SiteMapContentLength = 200;

int g_Language = 1;
QString g_DocumentsPath;
QString g_ReportFolder;
bool g_OpenLastProject = true;
bool g_AutoRunQuickRating = false;
// Filled by a function call before main starts. The function reads no other global, so its place
// among the definitions does not matter, but a static initialiser in another source file must not
// count on this list being filled yet.
QStringList g_ValidHTMLExtensions = DefaultHTMLExtensions();
int g_HTTPProxyType = 0;
QString g_HTTPProxy;
QString g_HTTPProxyPort;
QString g_HTTPProxyUserName;
QString g_HTTPProxyPassword;
int g_FTPProxyType = 0;
QString g_FTPProxy;
QString g_FTPProxyPort;
QString g_FTPProxyUserName;
QString g_FTPProxyPassword;
int g_MaxThreads = 3;
int g_Timeout = 90;
bool g_SaveReplyPages = true;
int g_MaxHistDays = 0;
int g_CheckerMaxLevel = 10;
int g_CheckerMaxPagesCount = 1000;
QString g_CheckerSkipLinksText;
QString g_CheckerFolderToSkip;
QString g_CheckerDefaultPage;
bool g_CheckerScanSubdomains = false;
int g_ValidatorHTML = 3;
QString g_ValidatorSettings = QStringLiteral("011000");
QString g_LoadTimeEmbedded = QStringLiteral("APPLET\r\nBODY\r\nFRAME\r\nIFRAME\r\nINPUT\r\nTABLE\r\nTD\r\nTH\r\nIMG\r\nSCRIPT");
bool g_RankingHistory = false;
int g_RankingMaxHistDays = 0;
// One name per line, separated by CR LF. These are the ten names of g_LoadTimeEmbedded with "A"
// added in front.
QString g_LinksToScan = QStringLiteral("A\r\nAPPLET\r\nBODY\r\nFRAME\r\nIFRAME\r\nINPUT\r\nTABLE\r\nTD\r\nTH\r\nIMG\r\nSCRIPT");
QString g_SearchServices;
QString g_LastUsedEngine = QStringLiteral("Google");
QString g_LastProject;
QString g_MRU;
bool g_BacklinksOmitInternal = false;
bool g_BacklinksAuto = true;
bool g_AutoResearch = true;
QString g_UsernameResearch;
QString g_PasswordResearch;
bool g_AutoLinkMan = true;
QString g_UsernameLinkMan;
QString g_PasswordLinkMan;
TCharSet WordDelimiters = DefaultWordDelimiters();
bool g_UseSEOmoz = true;
bool g_UseOwnSeoMoz = false;
QString g_SeoMozUser;
QString g_seoMozPassword;
QStringList g_Sounds{QString(), QString(), QStringLiteral("tada.wav"), QStringLiteral("tada.wav"),
                     QStringLiteral("tada.wav")};
bool g_SoundsDisabled = false;
int g_AnkerMode = 0;
bool g_ProxyActivate = false;
bool g_ProxyRandomize = true;
int g_ProxyMaxRequests = 30;
QString g_Theme = QStringLiteral("Default");
int g_MinDelayHome = 5000;
int g_MaxDelayHome = 20000;
int g_MinDelayQuery = 10000;
int g_MaxDelayQuery = 60000;
bool g_VisitHomePage = true;
bool g_UserRandomUserAgent = false;
QString g_UserAgent = QStringLiteral("Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0; rv:11.0)");
int g_LastCheck = 0;
int g_UpdateInterval = 1;
int g_UpdateMode = 0;
int g_PDFH1FontSize = 12;
int g_PDFH2FontSize = 10;
int g_PDFH3FontSize = 9;
int g_PDFH4FontSize = 9;
QString g_PDFCommonFontName = QStringLiteral("Verdana");
int g_PDFCommonFontSize = 8;
QString g_HTMLBrowser;
QString g_HTMLEditor;
QString g_DefaultSeoMozID;
QString g_DefaultSeoMozKey;
QString g_PageSpeedKey;

QString g_LinkMetricsAPIURL = QStringLiteral("https://lsapi.seomoz.com");
QString g_PageSpeedAPIURL = QStringLiteral("https://www.googleapis.com");
QString g_PageSpeedDocsURL;
QString g_PageSpeedRulesURL;
QString g_SuggestURL;
QString g_SiteValueURL;
QString g_UpdateURL;
QString g_UpdatePublicKey;
QString g_ProductWebSiteURL;
QString g_WikiURL;
QString g_WikiURLGerman;
QString g_WebArchiveURL = QStringLiteral("https://web.archive.org");
QString g_TrafficRankURL;
QString g_PageRankURL;
QString g_SVIPageRankURL;
QString g_SVIDirectoryURL;
QString g_SVIDomainAgeURL;
QString g_SVIBookmarksURL;
QString g_SVILinkArenaURL;
QString g_SVITopListURL;
QString g_SVITopListURLGerman;
QString g_LinkMetricsSignupURL;
QString g_ProxyProviderURL;
QString g_ConnectionCheckURL;
QString g_SupportEmail;
// 43200 / 3600 = 12 hours.
int g_UnattendedTimeLimit = 43200;
QString g_SiteValueCheckText;
int g_MaxDownloadSize = 50;

// The order matters: DataFolder has to be known before the three file paths are built from it, and
// g_DocumentsPath before g_ReportFolder. A repeated set-up overwrites whatever these values held,
// while settings that have only an initialiser, such as g_MaxThreads, keep their current value.
void InitializeGlobals()
{
    if (g_initialized)
        return;
    // Set before the work starts, so a nested call returns at once. It also stays set if a later
    // step throws, and then only ReinitializeGlobals can run the set-up again.
    g_initialized = true;

    const QLocale locale = QLocale::system();
    // This joins two format patterns, not a formatted date: "dd.MM.yy" and "HH:mm" give "dd.MM.yy
    // HH:mm".
    DateTimeFormat = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ')
                     + locale.timeFormat(QLocale::ShortFormat);
    UserAgents = {
        QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/46.0.2486.0 Safari/537.36 Edge/13.10586"),
        QStringLiteral("Mozilla/5.0 (Windows NT 10.0; WOW64; rv:45.0) Gecko/20100101 Firefox/45.0"),
        QStringLiteral("Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0)"),
        QStringLiteral("Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/6.0; rv:10.0)"),
        QStringLiteral("Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/5.0; rv:9.0)"),
        QStringLiteral("Mozilla/5.0 (Windows NT 6.3; WOW64; Trident/7.0; rv:11.0)"),
        QStringLiteral("Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0;)"),
    };

    // The file names are appended without a separator, so the folder must arrive with its trailing
    // '/': "/x/" gives "/x/stopwords.txt".
    GetDataFolder(DataFolder);
    StopWordsFile = DataFolder + QStringLiteral("stopwords.txt");
    RobotsFile = DataFolder + QStringLiteral("robots.dat");
    DefRatingFile = DataFolder + QStringLiteral("DefRating.dat");
    // A failure here must not stop the rest of the set-up, so an empty TempFolder stands for "none
    // available". Exceptions not derived from std::exception still leave the function.
    try {
        TempFolder = vx::privateTempFolder();
    } catch (const std::exception &) {
        TempFolder.clear(); // reported by the first temp file that cannot be made
    }
    MediaFolder = QStringLiteral("/usr/share/sounds/");

    QString documents;
    GetDocumentsFolder(documents);
    // Again no separator is added: "/home/u/Documents/" becomes "/home/u/Documents/Vantrix 11/",
    // and the reports go to "Reports/" below it.
    g_DocumentsPath = documents + QStringLiteral("Vantrix 11/");
    g_ReportFolder = g_DocumentsPath + QStringLiteral("Reports/");

    QMimeDatabase db;
    const QMimeType html = db.mimeTypeForName(QStringLiteral("text/html"));
    // The type is invalid when the system's MIME database does not know it, and the name is then
    // left empty.
    HTMLIconName = html.isValid() ? html.iconName() : QString();
    const QMimeType folder = db.mimeTypeForName(QStringLiteral("inode/directory"));
    FolderIconName = folder.isValid() ? folder.iconName() : QString();
    // comment() is the readable description of the type, in the user's language where a
    // translation exists. Text longer than 80 characters is cut, shorter text is kept whole.
    FolderTypeName = folder.isValid() ? folder.comment().left(80) : QString();
    ProjectIconName = QStringLiteral("vantrix11-project");
    ProjectTypeName = QStringLiteral("Vantrix 11 Project");
    ProxyList.clear();
}

// Both resets must come before the call: with the flag still set InitializeGlobals would return at
// once, and with the cache still filled the old folders could be used again.
void ReinitializeGlobals()
{
    g_initialized = false;
    ResetFolderCache();
    InitializeGlobals();
}

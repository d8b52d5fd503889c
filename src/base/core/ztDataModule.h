#pragma once
// The program's store of read-mostly shared data, created once at start-up
// after the global settings and living until the end: the engine database
// (search engines with their ranking and submission data and the lookup
// tables), the common text table with the message texts every window uses,
// the stop words, the engine templates and the image lists.
//
// The engine database is a folder of ".cds" data packets, by default
// DataFolder + "DB/" (the settings value "DatabaseFolder" may name another
// existing folder). A table missing there is copied from the shipped
// database compiled into the program (":/DB/"); an existing file is never
// overwritten, so the user's edits and installed updates stay.
#include <array>
#include "core/ClientDataSet.h"
#include "core/ztDataModuleLookups.h"
#include "core/ztDataModuleReports.h"
#include "core/ztLocalization.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class TRankEngines;
class TSiteAnalysisItem;
class TStrings;

// A list of same-sized images addressed by index. Images are loaded from
// their files when first asked for; an index without a file gives a null image.
class TImageList
{
public:
    explicit TImageList(QSize size = QSize(16, 16)) : m_size(size) {}

    QSize Size() const { return m_size; }
    int Count() const { return int(m_files.size()); }
    void Clear();
    // Index of the new entry. An empty name reserves the index.
    int Add(const QString &fileName);
    int Add(const QImage &image);
    QString FileName(int index) const;
    QImage Image(int index) const;

private:
    QSize m_size;
    QStringList m_files;
    mutable QList<QImage> m_images;
};

// The translatable text variables, each named like its key in the common
// text table; set at start-up and again on every language change.
#define VX_DM_TEXT_VARIABLES(X)                                                                    \
    X(strSRemove) X(strSLogOp) X(strSAND) X(strSOR) X(strSGreaterOrEqualThan) X(strSGreaterThan)  \
    X(strSLessOrEqual) X(strSLessThan) X(strSNotEqual) X(strSEqual) X(strSExcluding)              \
    X(strSContaining) X(strSNOSOUND) X(strSPROGRAM_START) X(strSPROGRAM_END) X(strSANALYS_END)    \
    X(strSRANKING_END) X(strSSUBMISSION_END) X(strsCustom) X(strSConfirmFileReplace)              \
    X(strSCouldntOpenFile) X(strSSDefault) X(strSUntitled) X(strSCannotLoadReport)                \
    X(strsWebsiteIndexed) X(strsCouldNotDetect) X(strsNeverSubmitted) X(strsLastSubmitted)        \
    X(ssNoSubmission) X(ssNoAction) X(ssResubmit) X(ssSubmitNow) X(strsExcluded)                  \
    X(strsNotoptimized) X(strsOptimized) X(strsUnknown) X(strsVeryImportant) X(strsImportant)     \
    X(strsLessImportant) X(strsComment) X(strsSitemap) X(strsExclusion) X(strSThreadCanceled)     \
    X(strSThreadError) X(strSThreadComplete) X(strSThreadActive) X(strSThreadPending)             \
    X(strsFailed) X(strsAborted) X(strsCompleted) X(strsActive) X(strsPending)                    \
    X(strsSkipExternal) X(strsSkipNOINDEX) X(strsCannotDeleteOpenProject)                         \
    X(strsConfirmProjectsDeletion) X(strsCannotFindDir) X(strsNext) X(strsFinish)                 \
    X(strsConfirmWizardExit) X(strSReportDescA) X(strSReportFooter)

#define VX_DM_DECLARE_TEXT(name) extern QString name;
VX_DM_TEXT_VARIABLES(VX_DM_DECLARE_TEXT)
#undef VX_DM_DECLARE_TEXT

// The display texts of the crawl states, one per TThreadStatus member in
// order; they follow the interface language.
extern const std::array<const QString *, 7> ThreadStatusTexts;

class TDM : public QObject, public TDMLookups, public TDMReports
{
    Q_OBJECT
public:
    // Runs the start-up work (language, texts, database, images, checker).
    // A database that cannot be opened does not raise: DatabaseFailed()
    // tells, and OnFatalError (when set) hears the message.
    explicit TDM(QObject *parent = nullptr);
    // Saves the global settings (all but the day of the last update check);
    // a failure to save is reported through OnSaveError, never raised.
    ~TDM() override;

    // The shipped database and program files; tests may point them elsewhere
    // before creating the module.
    static QString ShippedDatabaseFolder;   // ":/DB/"
    static QString ShippedDataFolder;       // ":/data/" (stopwords.txt, robots.dat, DefRating.dat)
    static QString CommonTextFile;          // ":/lang/common.tsv"
    static QString FlagsFolder;             // 16 x 11 country flags named by country code
    // Hooks of the windowed program: the box that ends the start-up, and
    // the report of settings that could not be saved.
    static std::function<void(const QString &message)> OnFatalError;
    static std::function<void(const QString &message)> OnSaveError;

    // Resolves the database folder, copies missing files, opens every table
    // and loads the stop words and the default check tree. vx::Error when a
    // table cannot be opened.
    void LoadDatabase();
    // Closes and reopens every table from its file and reloads the engine
    // templates; failures are ignored.
    void ReloadDatabase();
    // Reloads the translatable text variables in the active language.
    void siLangChangeLanguage();

    QString DatabaseFolder() const { return m_databaseFolder; }
    // The folder LoadDatabase uses, with a trailing '/': the existing folder
    // the settings value "DatabaseFolder" names, else DataFolder + "DB/"
    // (created). The update service installs database updates there too.
    static QString ResolveDatabaseFolder();
    bool DatabaseFailed() const { return m_databaseFailed; }
    QString DatabaseError() const { return m_databaseError; } // IDS_7, line break, reason
    // Files copied into the database folder by the last LoadDatabase.
    const QStringList &CopiedFiles() const { return m_copied; }

    // All 16 tables in the order their files are listed.
    QList<vx::ClientDataSet *> DataSets() const;

    TsiLangDispatcher *const siLangDispatcher1;
    TsiLang *const siLang;

    vx::ClientDataSet *const cdCountries;
    vx::ClientDataSet *const cdLanguages;
    vx::ClientDataSet *const cdWebTypes;
    vx::ClientDataSet *const cdCategories;
    vx::ClientDataSet *const cdImportances;
    vx::ClientDataSet *const cdEngineTypes;
    vx::ClientDataSet *const cdAcceptedCategories;
    vx::ClientDataSet *const cdFields;
    vx::ClientDataSet *const cdAcceptedFields;
    vx::ClientDataSet *const cdRefFields;
    vx::ClientDataSet *const cdSearchEngine;
    vx::ClientDataSet *const cdAcceptedLanguages;
    vx::ClientDataSet *const cdAcceptedWebtypes;
    vx::ClientDataSet *const cdAcceptedCountries;
    vx::ClientDataSet *const cdKeywordTools;
    vx::ClientDataSet *const cdDBStatus;
    // The master of the detail tables.
    vx::ClientDataSet *dsSearchEngine() const { return cdSearchEngine; }

    TImageList imlLogos{QSize(16, 16)};
    TImageList imlImportance{QSize(48, 12)};
    TImageList imlCountries{QSize(16, 11)};
    TImageList imlPowerEngines{QSize(16, 16)};
    TImageList iml16{QSize(16, 16)};

    QImage pngError, pngWarning, pngOK;
    TStrings *StopWords = nullptr; // sorted, each once, ignoring case
    // The engine templates of the search-engine table as last loaded; owned.
    // A reload replaces them, so callers look engines up for every run.
    TRankEngines *RankEngines = nullptr;

private:
    void setUpTables();
    void openTables();
    void copyIfMissing(const QString &source, const QString &target);
    void loadCountryFlags();

    QString m_databaseFolder;
    bool m_databaseFailed = false;
    QString m_databaseError;
    QStringList m_copied;
};

extern TDM *DM;
// The default check tree; created and freed by the data module.
extern TSiteAnalysisItem *DefaultAnalysisItem;
// Positions of the status icons in the shared small image list (-1: none).
extern int WarningIconIndex;
extern int ErrorIconIndex;
extern int AbortedIconIndex;

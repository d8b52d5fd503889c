/*
 * Builds the program's shared data module and fills it at start-up. The constructor loads the
 * common texts, picks the language, declares indexes and lookup columns, and then has LoadDatabase
 * find the folder, copy absent files, open the tables and derive flags, engine templates, stop
 * words and the check tree from them. Tables and file names are paired by position, so two lists
 * have to stay in step. A failed load is caught in the constructor and kept as state, so the
 * object exists even without a usable database. ReloadDatabase repeats just the steps that depend
 * on table contents.
 */
#include "core/ztDataModule.h"

#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztUtils.h"
#include "core/ztUtilsExt.h"
#include "generalutils/muClasses.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/Settings.h"
#include "web/ztRankEngines_v7.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

using vx::CdsFieldType;
using vx::ClientDataSet;

// The list macro in the header drives the declarations, these definitions and the loading in
// siLangChangeLanguage, so a new text is added in that one list and needs a key of the same name
// in the text table.
#define VX_DM_DEFINE_TEXT(name) QString name;
VX_DM_TEXT_VARIABLES(VX_DM_DEFINE_TEXT)
#undef VX_DM_DEFINE_TEXT

const std::array<const QString *, 7> ThreadStatusTexts = {&strsPending,   &strsActive, &strsCompleted,
                                                          &strsAborted,   &strsFailed, &strsSkipExternal,
                                                          &strsSkipNOINDEX};

TDM *DM = nullptr;
TSiteAnalysisItem *DefaultAnalysisItem = nullptr;
int WarningIconIndex = -1;
int ErrorIconIndex = -1;
int AbortedIconIndex = -1;

// Paths starting with ":/" are Qt resources, while the flags are read from a folder on disk. The
// three folders pass through withSlash where they are used, so a replacement value may omit the
// trailing slash.
QString TDM::ShippedDatabaseFolder = QStringLiteral(":/DB/");
QString TDM::ShippedDataFolder = QStringLiteral(":/data/");
QString TDM::CommonTextFile = QStringLiteral(":/lang/common.tsv");
QString TDM::FlagsFolder = QStringLiteral("/usr/share/flags/countries/16x11/");
// While a hook is unset, its message goes to the Qt log instead.
std::function<void(const QString &)> TDM::OnFatalError;
std::function<void(const QString &)> TDM::OnSaveError;

// ---- TImageList -----------------------------------------------------------------

void TImageList::Clear()
{
    // m_files and m_images are parallel lists; entry i of one belongs to entry i of the other, so
    // they are cleared and extended together.
    m_files.clear();
    m_images.clear();
}

int TImageList::Add(const QString &fileName)
{
    m_files.append(fileName);
    // The null image marks a picture that has not been loaded yet; Image() loads it on first use.
    m_images.append(QImage());
    return int(m_files.size()) - 1;
}

int TImageList::Add(const QImage &image)
{
    // The empty name tells Image() that there is no file to load from, even when the given image
    // is null.
    m_files.append(QString());
    m_images.append(image);
    return int(m_files.size()) - 1;
}

QString TImageList::FileName(int index) const
{
    return index >= 0 && index < m_files.size() ? m_files.at(index) : QString();
}

QImage TImageList::Image(int index) const
{
    if (index < 0 || index >= m_files.size())
        return QImage();
    // Taken by reference so that the loaded picture stays in the mutable cache. A file that fails
    // to load leaves the entry null, and the next call tries it again.
    QImage &image = m_images[index];
    if (image.isNull() && !m_files.at(index).isEmpty())
        image.load(m_files.at(index));
    return image;
}

// ---- TDM ----------------------------------------------------------------------------

namespace {

// The order must match DataSets(), because LoadDatabase gives file i to set i. Index 10, for
// example, is "SearchEngine.cds" here and cdSearchEngine there; a swap in one list would open a
// table from the wrong file.
const char *const kTableFiles[] = {
    "Countries.cds",       "Languages.cds",         "WebTypes.cds",          "Categories.cds",
    "Importances.cds",     "EngineTypes.cds",       "AcceptedCategories.cds", "Fields.cds",
    "AcceptedFields.cds",  "RefFields.cds",         "SearchEngine.cds",      "AcceptedLanguages.cds",
    "AcceptedWebtypes.cds", "AcceptedCountries.cds", "KeywordTools.cds",      "DBStatus.cds",
};

// An empty path becomes "/", the root folder.
QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

ClientDataSet *table(QObject *parent, const char *name)
{
    auto *ds = new ClientDataSet(parent);
    ds->setObjectName(QLatin1String(name));
    return ds;
}

} // namespace

TDM::TDM(QObject *parent)
    : QObject(parent),
      siLangDispatcher1(new TsiLangDispatcher(this)),
      siLang(new TsiLang(this)),
      cdCountries(table(this, "cdCountries")),
      cdLanguages(table(this, "cdLanguages")),
      cdWebTypes(table(this, "cdWebTypes")),
      cdCategories(table(this, "cdCategories")),
      cdImportances(table(this, "cdImportances")),
      cdEngineTypes(table(this, "cdEngineTypes")),
      cdAcceptedCategories(table(this, "cdAcceptedCategories")),
      cdFields(table(this, "cdFields")),
      cdAcceptedFields(table(this, "cdAcceptedFields")),
      cdRefFields(table(this, "cdRefFields")),
      cdSearchEngine(table(this, "cdSearchEngine")),
      cdAcceptedLanguages(table(this, "cdAcceptedLanguages")),
      cdAcceptedWebtypes(table(this, "cdAcceptedWebtypes")),
      cdAcceptedCountries(table(this, "cdAcceptedCountries")),
      cdKeywordTools(table(this, "cdKeywordTools")),
      cdDBStatus(table(this, "cdDBStatus"))
{
    setObjectName(QStringLiteral("DM"));
    siLangDispatcher1->setObjectName(QStringLiteral("siLangDispatcher1"));
    siLang->setObjectName(QStringLiteral("siLang"));
    siLang->SetDispatcher(siLangDispatcher1);
    // Connected before a language is chosen, so that later switches refresh the text variables
    // through the same method the constructor calls directly.
    connect(siLang, &TsiLang::ChangeLanguage, this, &TDM::siLangChangeLanguage);
    try {
        siLang->LoadFromFile(CommonTextFile);
    } catch (const vx::Error &e) {
        qWarning("%s", qPrintable(e.message())); // the variables then stay empty
    }
    // Set before the language and database steps, so code they reach can find the module through
    // DM. StopWords and RankEngines are still null at this point.
    DM = this;

    // 1. The interface language; an unknown one falls back to English.
    try {
        siLangDispatcher1->SetActiveLanguage(g_Language);
    } catch (const vx::Error &) {
        // g_Language itself is corrected too, because the name lookups read it to choose among
        // translated names.
        g_Language = 1;
        siLangDispatcher1->SetActiveLanguage(1);
    }
    // 2.
    siLangChangeLanguage();
    // 3.
    StopWords = new TStrings();
    StopWords->SetSorted(true);
    DefaultAnalysisItem = new TSiteAnalysisItem();
    RankEngines = new TRankEngines(this);
    RankEngines->setObjectName(QStringLiteral("RankEngines"));
    // Has to run before LoadDatabase, which opens the tables with these indexes and lookup columns
    // in place.
    setUpTables();
    // 4.
    try {
        LoadDatabase();
    } catch (const std::exception &e) {
        // The failure is recorded and not passed on, so construction continues with the status
        // images and callers can ask DatabaseFailed().
        m_databaseFailed = true;
        // vx::Error carries its text as a QString; for other exceptions what() is decoded from the
        // local 8-bit encoding.
        const QString reason = dynamic_cast<const vx::Error *>(&e)
                                   ? static_cast<const vx::Error &>(e).message()
                                   : QString::fromLocal8Bit(e.what());
        m_databaseError = siLang->GetText(QStringLiteral("IDS_7")) + QLatin1Char('\n') + reason;
        if (OnFatalError)
            OnFatalError(m_databaseError);
        else
            qCritical("%s", qPrintable(m_databaseError));
    }
    // 5. Status images of the reports.
    pngError.load(QStringLiteral(":/html/ERROR.PNG"));
    pngWarning.load(QStringLiteral(":/html/WARNING.PNG"));
    pngOK.load(QStringLiteral(":/html/OK.PNG"));
}

// The data sets and language objects are children of this object and are freed later by the
// QObject destructor, so only the plain objects are deleted by hand. Saving is wrapped in a try
// because an exception leaving a destructor would end the program.
TDM::~TDM()
{
    delete DefaultAnalysisItem;
    DefaultAnalysisItem = nullptr;
    delete StopWords;
    StopWords = nullptr;
    // The day of the last update check belongs to the update service;
    // SaveGlobalSettings leaves it alone.
    try {
        SaveGlobalSettings();
    } catch (const std::exception &e) {
        const QString text = dynamic_cast<const vx::Error *>(&e) ? static_cast<const vx::Error &>(e).message()
                                                                 : QString::fromLocal8Bit(e.what());
        if (OnSaveError)
            OnSaveError(text);
        else
            qWarning("%s", qPrintable(text));
    }
    // If another TDM has been created since, DM points to that one and must be kept.
    if (DM == this)
        DM = nullptr;
}

// LoadDatabase relies on this order to assign file names, and openTables opens the tables in it.
QList<ClientDataSet *> TDM::DataSets() const
{
    return {cdCountries,      cdLanguages,         cdWebTypes,          cdCategories,
            cdImportances,    cdEngineTypes,       cdAcceptedCategories, cdFields,
            cdAcceptedFields, cdRefFields,         cdSearchEngine,      cdAcceptedLanguages,
            cdAcceptedWebtypes, cdAcceptedCountries, cdKeywordTools,    cdDBStatus};
}

void TDM::siLangChangeLanguage()
{
// The variable's own name, turned into a string, is the lookup key. Loading brings back the raw
// footer with its "%d", which is why the year is filled in after every load; it stays the year of
// that load until the language changes again.
#define VX_DM_LOAD_TEXT(name) name = siLang->GetText(QStringLiteral(#name));
    VX_DM_TEXT_VARIABLES(VX_DM_LOAD_TEXT)
#undef VX_DM_LOAD_TEXT
    strSReportFooter.replace(QStringLiteral("%d"), QString::number(QDate::currentDate().year()));
}

// Indexes, display columns and the master/detail links; kept across reopening.
void TDM::setUpTables()
{
    using vx::CdsIndexOption;
    cdCountries->AddIndex(QStringLiteral("cdCountriesIndexName"), QStringLiteral("Name"),
                          CdsIndexOption::CaseInsensitive);
    cdCountries->SetIndexName(QStringLiteral("cdCountriesIndexName"));
    cdLanguages->AddIndex(QStringLiteral("cdLanguagesIndexName"), QStringLiteral("Name"),
                          CdsIndexOption::CaseInsensitive);
    cdFields->AddIndex(QStringLiteral("cdFieldsIndexID"), QStringLiteral("ID"));
    cdFields->SetIndexName(QStringLiteral("cdFieldsIndexID"));
    cdRefFields->AddIndex(QStringLiteral("cdRefFieldsIndexID"), QStringLiteral("ID"));
    cdRefFields->SetIndexName(QStringLiteral("cdRefFieldsIndexID"));

    // For a row with CountryID 5, the column shows the Name of the cdCountries row whose ID is 5.
    cdKeywordTools->AddLookupField(QStringLiteral("CountryName"), CdsFieldType::String, 200, cdCountries,
                                   QStringLiteral("CountryID"), QStringLiteral("ID"), QStringLiteral("Name"));

    // The sort orders the views offer; "Asc" of importance lists the most
    // important (lowest number) last.
    const auto noCase = CdsIndexOption::CaseInsensitive;
    const auto desc = CdsIndexOption::Descending;
    cdSearchEngine->AddIndex(QStringLiteral("Name (Asc)"), QStringLiteral("Name"), noCase);
    cdSearchEngine->AddIndex(QStringLiteral("Name (Desc)"), QStringLiteral("Name"), noCase | desc);
    // With importance IDs 1, 2 and 3, the descending index lists 3, 2, 1, and the plain one below
    // lists 1, 2, 3.
    cdSearchEngine->AddIndex(QStringLiteral("Importance (Asc)"), QStringLiteral("Importance_ID"), desc);
    cdSearchEngine->AddIndex(QStringLiteral("Importance (Desc)"), QStringLiteral("Importance_ID"));
    // Sorting by Country_ID groups the engines of one country together; the groups follow the
    // numbers, not the alphabet.
    cdSearchEngine->AddIndex(QStringLiteral("Country (Asc)"), QStringLiteral("Country_ID"));
    cdSearchEngine->AddIndex(QStringLiteral("Country (Desc)"), QStringLiteral("Country_ID"), desc);
    cdSearchEngine->AddIndex(QStringLiteral("Modified (Asc)"), QStringLiteral("SubURLLastUsed"));
    cdSearchEngine->AddIndex(QStringLiteral("Modified (Desc)"), QStringLiteral("SubURLLastUsed"), desc);
    cdSearchEngine->SetIndexName(QStringLiteral("Name (Asc)"));
    const QString id = QStringLiteral("ID"), name = QStringLiteral("Name");
    cdSearchEngine->AddLookupField(QStringLiteral("Country_Name"), CdsFieldType::String, 50, cdCountries,
                                   QStringLiteral("Country_ID"), id, name);
    cdSearchEngine->AddLookupField(QStringLiteral("Importance_Name"), CdsFieldType::String, 50, cdImportances,
                                   QStringLiteral("Importance_ID"), id, name);
    cdSearchEngine->AddLookupField(QStringLiteral("Status_Name"), CdsFieldType::String, 50, cdDBStatus,
                                   QStringLiteral("Status_ID"), id, name);
    cdSearchEngine->AddLookupField(QStringLiteral("Language_Name"), CdsFieldType::String, 50, cdLanguages,
                                   QStringLiteral("Language_ID"), id, name);
    cdSearchEngine->AddLookupField(QStringLiteral("Language_Abbr"), CdsFieldType::String, 2, cdLanguages,
                                   QStringLiteral("Language_ID"), id, QStringLiteral("Abbr"));

    // One detail table of the search engines: the display column to add, the key column that holds
    // the reference, and the table the name is looked up in.
    struct Detail
    {
        ClientDataSet *ds;
        const char *display;
        const char *key;
        ClientDataSet *lookup;
    };
    const Detail details[] = {
        {cdAcceptedCategories, "Category_Name", "Category_ID", cdCategories},
        {cdAcceptedFields, "Field_Name", "Field_ID", cdFields},
        {cdAcceptedLanguages, "Language_Name", "Language_ID", cdLanguages},
        {cdAcceptedWebtypes, "Webtype_Name", "WebType_ID", cdWebTypes},
        {cdAcceptedCountries, "Country_Name", "Country_ID", cdCountries},
    };
    for (const Detail &d : details) {
        d.ds->AddLookupField(QLatin1String(d.display), CdsFieldType::String, 200, d.lookup, QLatin1String(d.key),
                             id, name);
        // The link compares Engine_ID with the ID of the current engine. With the cursor on engine
        // 12, the detail tables show the rows whose Engine_ID is 12, so moving the cursor in
        // cdSearchEngine changes what they contain.
        d.ds->SetIndexFieldNames(QStringLiteral("Engine_ID"));
        d.ds->SetMasterSource(cdSearchEngine, id, QStringLiteral("Engine_ID"));
    }
    // Accepted fields refer to two tables, so this second name column is added outside the loop.
    cdAcceptedFields->AddLookupField(QStringLiteral("RefField_Name"), CdsFieldType::String, 200, cdRefFields,
                                     QStringLiteral("RefField_ID"), id, name);
}

// Does nothing when the target exists or the source does not, so callers cannot take a normal
// return as proof that the file is there.
void TDM::copyIfMissing(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target) || !QFileInfo::exists(source))
        return;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return; // the open that follows names the missing table
    const QByteArray data = in.readAll();
    vx::saveFileSafely(target, [&data](QIODevice &out) {
        // A short write has to raise an error: a truncated file taken for complete would count as
        // existing on later starts and not be copied again.
        if (out.write(data) != data.size())
            throw vx::Error(out.errorString());
    });
    // Only the bare file name is kept. The stop word, robots and rating files are listed here as
    // well when they were copied.
    m_copied << QFileInfo(target).fileName();
}

QString TDM::ResolveDatabaseFolder()
{
    // 1. The user's copy lives below the data folder.
    QString dataFolder = DataFolder;
    // Asks for the data folder when the global is still empty. "DB/" is appended directly, so the
    // path must already end with a slash.
    if (dataFolder.isEmpty())
        GetDataFolder(dataFolder);
    QString folder = dataFolder + QStringLiteral("DB/");
    // The default folder is created even if the settings then name another one.
    if (!QDir().mkpath(folder))
        throw vx::Error(QStringLiteral("Cannot create the folder %1.").arg(folder));
    // 2. Another existing folder may be named in the settings.
    auto settings = vx::openSettings();
    const QString other = settings->value(QStringLiteral("DatabaseFolder")).toString().trimmed();
    // A named folder that does not exist is passed over silently and the default is used. A value
    // of " /srv/db/ " is trimmed, cleaned to "/srv/db" and returned as "/srv/db/".
    if (!other.isEmpty() && QFileInfo(other).isDir())
        folder = withSlash(QDir::cleanPath(other));
    return folder;
}

// Errors from the folder, the table copies and the opening of tables leave this method; trouble
// with the stop word, robots and rating files does not, as the program can run without them.
void TDM::LoadDatabase()
{
    m_copied.clear();
    const QString folder = ResolveDatabaseFolder();
    m_databaseFolder = folder;

    // 3.
    const QList<ClientDataSet *> sets = DataSets();
    // Closed first, since a repeated call may give the sets new file names.
    for (ClientDataSet *ds : sets)
        ds->Close();
    for (int i = 0; i < sets.size(); ++i)
        sets[i]->SetFileName(folder + QLatin1String(kTableFiles[i]));

    // 4. Missing files come from the shipped database; existing ones stay.
    const QString shipped = withSlash(ShippedDatabaseFolder);
    QStringList names;
    for (const char *f : kTableFiles)
        names << QLatin1String(f);
    // Copied along with the tables, though no data set is attached to it.
    names << QStringLiteral("Icons.cds");
    for (const QString &n : std::as_const(names)) {
        copyIfMissing(shipped + n, folder + n);
        // Pending events, such as repaints, are handled between copies. Their handlers run while
        // the tables are still closed.
        QCoreApplication::processEvents();
    }

    // 5.
    const QString data = withSlash(ShippedDataFolder);
    try {
        copyIfMissing(data + QStringLiteral("stopwords.txt"), StopWordsFile);
    } catch (const vx::Error &e) {
        qWarning("%s", qPrintable(e.message()));
    }
    // Cleared before the file is opened, so an unreadable file leaves an empty list and not the
    // words of an earlier load.
    StopWords->Clear();
    QFile words(StopWordsFile);
    if (words.open(QIODevice::ReadOnly)) {
        for (const QString &w : QString::fromUtf8(words.readAll()).split(QLatin1Char('\n'))) {
            // Trimming also removes the carriage return of files with Windows line ends, and blank
            // lines are dropped.
            const QString t = w.trimmed();
            if (!t.isEmpty())
                StopWords->Add(t);
        }
    }
    try {
        copyIfMissing(data + QStringLiteral("robots.dat"), RobotsFile);
    } catch (const vx::Error &e) {
        qWarning("%s", qPrintable(e.message()));
    }

    // 6. The lookup tables first, so the display columns find their rows.
    openTables();

    // 7. Engine logos: no logo list is shipped; engines show none.
    imlLogos.Clear();
    // Needs cdCountries open, so it follows openTables().
    loadCountryFlags();

    // 8.
    RankEngines->LoadFromDataSet(cdSearchEngine);
    cdSearchEngine->First();

    // 9. The default check tree; its built-in values stay on any failure.
    try {
        copyIfMissing(data + QStringLiteral("DefRating.dat"), DefRatingFile);
        if (QFileInfo::exists(DefRatingFile))
            DefaultAnalysisItem->LoadFromFile(DefRatingFile);
    } catch (const std::exception &) {
    }
    // Has its own try so that it runs even when the copy or load above failed.
    try {
        DefaultAnalysisItem->Initialize();
    } catch (const std::exception &) {
    }
}

// Stops at the first table that fails and puts its path before the reason, because the bare error
// need not say which file was meant.
void TDM::openTables()
{
    for (ClientDataSet *ds : DataSets()) {
        try {
            ds->Open();
        } catch (const vx::Error &e) {
            throw vx::Error(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(ds->FileName()), e.message()));
        }
    }
    cdSearchEngine->First();
}

// Uses the file names set by LoadDatabase and copies nothing. All steps share one try, so the
// first failure skips the rest, including the flags and engine templates.
void TDM::ReloadDatabase()
{
    try {
        for (ClientDataSet *ds : DataSets())
            ds->Close();
        openTables();
        loadCountryFlags();
        RankEngines->LoadFromDataSet(cdSearchEngine);
        cdSearchEngine->First();
        // Comes after the templates were replaced, so the open project's submission items are
        // filled from the new ones.
        if (CurrentProject)
            LoadEnginesToSubmission(CurrentProject, CurrentProject->EngineSubmissionItems());
    } catch (const std::exception &) {
        // Whatever could be opened stays open.
    }
}

// Flags by country ID; a country without a flag file gets a null image.
void TDM::loadCountryFlags()
{
    // Cleared before the check, so a closed table leaves no flags from an earlier load.
    imlCountries.Clear();
    if (!cdCountries->Active())
        return;
    // The rows come in name order, but list positions must equal country IDs. The first pass
    // therefore collects the codes by ID and the second adds the entries in ID order.
    QHash<int, QString> abbrByID;
    int maxID = -1;
    const quint64 keep = cdCountries->Bookmark();
    for (cdCountries->First(); !cdCountries->Eof(); cdCountries->Next()) {
        const int id = cdCountries->FieldByName(QStringLiteral("ID")).AsInteger();
        abbrByID.insert(id, cdCountries->FieldByName(QStringLiteral("Abbr")).AsString().toLower());
        maxID = qMax(maxID, id);
    }
    if (keep)
        cdCountries->GotoBookmark(keep);
    else
        cdCountries->First();
    const QString folder = withSlash(FlagsFolder);
    // Gaps get an empty entry to keep index and ID equal. With IDs 1 and 3, four entries are added
    // and 0 and 2 have no image; an empty table leaves maxID at -1 and adds none.
    for (int id = 0; id <= maxID; ++id) {
        const QString abbr = abbrByID.value(id);
        const QString file = folder + abbr + QStringLiteral(".png");
        imlCountries.Add(!abbr.isEmpty() && QFileInfo::exists(file) ? file : QString());
    }
}

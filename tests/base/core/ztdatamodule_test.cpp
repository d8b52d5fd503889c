/*
 * Runs the data module against a fresh test environment: a first start fills the user's database
 * folder, and later starts are judged by what survives in the files there. Several tests therefore
 * build one TDM in an inner scope, let it be destroyed, and then inspect the files, the settings
 * or a second TDM. The hooks, the flags folder and the globals are shared by the whole process, so
 * they are set before a module is built and put back in TearDown. The tests at the end use the
 * text tables and their dispatcher without a data module.
 */
#include "support/TestPaths.h"
#include "core/ztDataModule.h"

#include "core/ztGlobals.h"
#include "core/ztLocalization.h"
#include "core/ztOptions.h"
#include "core/ztUtilsExt.h"
#include "generalutils/muClasses.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"
#include "web/ThisAndThat.h"
#include "web/ztRankEngines_v7.h"
#include "web/ztRankThread.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>

using vx::ClientDataSet;

namespace {

// Base names only: the first start must produce each one as name plus ".cds", both on disk and in
// CopiedFiles().
const QStringList kTables = {"Countries",          "Languages",      "WebTypes",          "Categories",
                             "Importances",        "EngineTypes",    "AcceptedCategories", "Fields",
                             "AcceptedFields",     "RefFields",      "SearchEngine",      "AcceptedLanguages",
                             "AcceptedWebtypes",   "AcceptedCountries", "KeywordTools",   "DBStatus"};

// Each test gets its own environment and freshly computed globals. The members are created in
// SetUp rather than in a constructor because the reset of the globals has to follow the creation
// of the environment.
class DataModule : public testing::Test
{
protected:
    void SetUp() override
    {
        // The environment comes first so that the two calls after it compute the globals with it
        // in place.
        env = std::make_unique<vx::test::TestEnv>();
        RestoreDefaultGlobalSettings();
        ReinitializeGlobals();
    }
    void TearDown() override
    {
        // The hooks are static and outlive the test, while the lambdas put into them capture
        // locals by reference. Left set, they would make a later module call into a stack frame
        // that is gone.
        TDM::OnFatalError = nullptr;
        TDM::OnSaveError = nullptr;
        // The flag test replaces this static folder, so it is set back for the tests that follow.
        TDM::FlagsFolder = QStringLiteral("/usr/share/flags/countries/16x11/");
        RestoreDefaultGlobalSettings();
        // Once the environment is gone the globals are computed again, so nothing keeps a value
        // derived from it.
        env.reset();
        ReinitializeGlobals();
    }
    // Reads DataFolder at each call, so it follows the global after a reinitialization. The
    // trailing slash lets callers append a file name directly.
    QString userDB() const { return DataFolder + QStringLiteral("DB/"); }
    // Must be called before the TDM is built, since the tests expect the module to know its folder
    // as soon as it is constructed.
    void setDatabaseFolder(const QString &folder)
    {
        auto s = vx::openSettings();
        s->setValue(QStringLiteral("DatabaseFolder"), folder);
    }

    std::unique_ptr<vx::test::TestEnv> env;
};

// Three starts on one folder: an empty one, one with an edited table, and one with a single table
// deleted. The list of copied files shows what each start had to add.
TEST_F(DataModule, FirstStartCopiesTheDatabaseAndTheSecondCopiesNothing)
{
    {
        // The scope ends this module before the next one starts, so the second can learn of the
        // edit only from the file.
        TDM dm;
        ASSERT_FALSE(dm.DatabaseFailed()) << qPrintable(dm.DatabaseError());
        EXPECT_EQ(dm.DatabaseFolder(), userDB());
        for (const QString &t : kTables) {
            EXPECT_TRUE(QFileInfo::exists(userDB() + t + ".cds")) << qPrintable(t);
            EXPECT_TRUE(dm.CopiedFiles().contains(t + ".cds")) << qPrintable(t);
        }
        EXPECT_TRUE(dm.CopiedFiles().contains("stopwords.txt"));
        // The user must be able to save into the copy, so it has to be writable whatever the
        // permissions of its source.
        EXPECT_TRUE(QFileInfo(userDB() + "SearchEngine.cds").isWritable());
        for (ClientDataSet *ds : dm.DataSets())
            EXPECT_TRUE(ds->Active()) << qPrintable(ds->objectName());
        // The user edits a table; the edit must survive the next start.
        ASSERT_TRUE(dm.cdDBStatus->Locate("ID", 4));
        // Edit opens the row, Post completes the change in the data set, and Save writes the file
        // that the next start reads.
        dm.cdDBStatus->Edit();
        dm.cdDBStatus->FieldByName("Name").SetAsString("Edited by the user");
        dm.cdDBStatus->Post();
        dm.cdDBStatus->Save();
    }
    {
        TDM dm;
        ASSERT_FALSE(dm.DatabaseFailed());
        // An empty list proves that existing files are not overwritten; copying DBStatus.cds again
        // would lose the edit.
        EXPECT_TRUE(dm.CopiedFiles().isEmpty()) << qPrintable(dm.CopiedFiles().join(","));
        ASSERT_TRUE(dm.cdDBStatus->Locate("ID", 4));
        EXPECT_EQ(dm.cdDBStatus->FieldByName("Name").AsString(), "Edited by the user");
    }
    // A deleted user table comes back alone; the others stay as they are.
    ASSERT_TRUE(QFile::remove(userDB() + "Fields.cds"));
    TDM dm;
    // The whole list is compared, so copying any further file would fail here, even if its content
    // were the same.
    EXPECT_EQ(dm.CopiedFiles(), QStringList{"Fields.cds"});
    ASSERT_TRUE(dm.cdDBStatus->Locate("ID", 4));
    EXPECT_EQ(dm.cdDBStatus->FieldByName("Name").AsString(), "Edited by the user");
}

TEST_F(DataModule, DatabaseFolderSettingIsHonouredOnlyForAnExistingFolder)
{
    const QString other = env->path("elsewhere/db");
    ASSERT_TRUE(QDir().mkpath(other));
    // The setting is given without a trailing slash; DatabaseFolder() must add it, as the
    // expectation below shows.
    setDatabaseFolder(other);
    {
        TDM dm;
        ASSERT_FALSE(dm.DatabaseFailed()) << qPrintable(dm.DatabaseError());
        EXPECT_EQ(dm.DatabaseFolder(), other + "/");
        EXPECT_TRUE(QFileInfo::exists(other + "/SearchEngine.cds"));
        // The data set itself must point into the chosen folder, or a later save would go to a
        // different file than the one loaded.
        EXPECT_EQ(dm.cdSearchEngine->FileName(), other + "/SearchEngine.cds");
        EXPECT_TRUE(QFileInfo(userDB()).isDir()); // still created
        EXPECT_FALSE(QFileInfo::exists(userDB() + "SearchEngine.cds"));
    }
    setDatabaseFolder(env->path("missing/folder"));
    TDM dm;
    // A folder that does not exist is neither created nor treated as an error: the module goes
    // back to the default one.
    EXPECT_EQ(dm.DatabaseFolder(), userDB());
    EXPECT_FALSE(dm.DatabaseFailed());
}

TEST_F(DataModule, DamagedTableFailsTheStartWithTheReason)
{
    // The damaged file is in place before the first start. As existing files are kept, the module
    // has to open this one instead of replacing it with a good copy.
    ASSERT_TRUE(QDir().mkpath(userDB()));
    QFile f(userDB() + "Languages.cds");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The XML breaks off inside the field list, so the root element is never closed and the file
    // cannot be parsed.
    f.write("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    f.close();
    QString heard;
    // Set before the module is built, because the failure is reported during construction.
    TDM::OnFatalError = [&heard](const QString &m) { heard = m; };
    TDM dm;
    // Construction itself completes without an exception; the failure is read from the object
    // afterwards.
    EXPECT_TRUE(dm.DatabaseFailed());
    EXPECT_TRUE(dm.DatabaseError().startsWith("Cannot open database. The application will now exit.\n"))
        << qPrintable(dm.DatabaseError());
    EXPECT_TRUE(dm.DatabaseError().contains("Languages.cds")) << qPrintable(dm.DatabaseError());
    // The hook receives the same text that DatabaseError() keeps, including the name of the
    // damaged file.
    EXPECT_EQ(heard, dm.DatabaseError());
}

// Checks the shipped data rather than the code: a bad row added to the engine table shows up here,
// with the engine's name in the trace.
TEST_F(DataModule, ShippedEnginesAreValidTemplates)
{
    TDM dm;
    ASSERT_FALSE(dm.DatabaseFailed()) << qPrintable(dm.DatabaseError());
    ClientDataSet &se = *dm.cdSearchEngine;
    int ranking = 0;
    QStringList names;
    for (se.First(); !se.Eof(); se.Next()) {
        const QString name = se.FieldByName("Name").AsString();
        names << name;
        SCOPED_TRACE(name.toStdString());
        EXPECT_LT(se.FieldByName("ID").AsInteger(), 32000);
        EXPECT_TRUE(se.FieldByName("URL").AsString().startsWith("https://"));
        // Every reference names an existing row.
        EXPECT_FALSE(se.FieldByName("Country_Name").AsString().isEmpty());
        EXPECT_FALSE(se.FieldByName("Language_Name").AsString().isEmpty());
        EXPECT_FALSE(se.FieldByName("Importance_Name").AsString().isEmpty());
        EXPECT_EQ(se.FieldByName("Status_Name").AsString(), "OK");
        // Only the ID of the engine type is checked, so it is searched for in its own table. This
        // moves the cursor of cdEngineTypes but not that of the loop.
        EXPECT_TRUE(dm.cdEngineTypes->Locate("ID", se.FieldByName("EngineType_ID").AsInteger()));
        const QString start = se.FieldByName("RanStartURL").AsString();
        // A row without a start URL takes no part in ranking. It must then at least offer a page
        // for submission, and the template checks below do not apply to it.
        if (start.isEmpty()) {
            EXPECT_FALSE(se.FieldByName("SubManualURL").AsString().isEmpty()) << "neither ranking nor submission";
            continue;
        }
        ++ranking;
        EXPECT_EQ(se.FieldByName("RanParameterMark").AsString(), "$");
        EXPECT_TRUE(start.startsWith("https://"));
        // Exactly one mark for the search term: with none the query would be lost, with two it
        // would be sent twice.
        EXPECT_EQ(start.count("$SEARCHTERM"), 1);
        const QString next = se.FieldByName("RanNextURL").AsString();
        EXPECT_EQ(next.count("$SEARCHTERM"), 1);
        // The mark may occur more than once here, unlike the search term.
        EXPECT_GE(next.count("$PERPAGE"), 1);
        EXPECT_FALSE(se.FieldByName("RanFoundTitleBegin").AsString().isEmpty());
        EXPECT_GT(se.FieldByName("RanResultsPerPage").AsInteger(), 0);
        EXPECT_GE(se.FieldByName("RanNextPageStarts").AsFloat(), 1.0);
        // A brace left in the URL means that a variable of the template was not filled in when the
        // table was made.
        EXPECT_FALSE(start.contains('{')) << "unresolved variable";
    }
    // A lower bound, so that engines can be added without touching the test.
    EXPECT_GE(ranking, 40);
    for (const char *major : {"Google", "Google Germany", "Google United Kingdom", "Bing", "Yahoo", "DuckDuckGo",
                              "Yandex", "Baidu", "Ecosia", "Startpage", "Qwant"})
        EXPECT_TRUE(names.contains(major)) << major;
    // The default order is by name, ignoring case.
    QStringList sorted = names;
    // A stable sort keeps names that differ only in case in their table order, so the exact
    // comparison below does not fail over such pairs.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);

    ASSERT_TRUE(se.Locate("Name", "Google Germany"));
    EXPECT_EQ(se.FieldByName("RanStartURL").AsString(),
              "https://www.google.de/search?q=$SEARCHTERM&hl=de&gl=DE&pws=0");
    // The lookup field delivers the stored name with all four language variants, separated by
    // semicolons; choosing one is left to the caller.
    EXPECT_EQ(se.FieldByName("Country_Name").AsString(), "Germany;Deutschland;Allemagne;Alemania");
    EXPECT_EQ(se.FieldByName("Language_Abbr").AsString(), "de");
}

// Follows the table's rows into the engine collection, then into query URLs and extracted results,
// and finally through a reload.
TEST_F(DataModule, EngineTemplatesFromTheShippedTable)
{
    TDM dm;
    ASSERT_FALSE(dm.DatabaseFailed()) << qPrintable(dm.DatabaseError());
    TEnginesCollection *engines = dm.RankEngines->Engines();
    int ranking = 0;
    // Counts the rows with a start URL, since only these may become engines in the collection.
    for (dm.cdSearchEngine->First(); !dm.cdSearchEngine->Eof(); dm.cdSearchEngine->Next())
        ranking += dm.cdSearchEngine->FieldByName("RanStartURL").AsString().isEmpty() ? 0 : 1;
    ASSERT_EQ(engines->Count(), ranking);
    for (int i = 0; i < engines->Count(); ++i) {
        TEngineInfo *e = engines->Items(i);
        SCOPED_TRACE(e->Text.toStdString());
        const QString first = BuildQueryURL(e, "c++ tools");
        EXPECT_TRUE(IsValidURL(first)) << qPrintable(first);
        // The plus signs must be escaped because a bare plus stands for a space in a query: "c++
        // tools" becomes "c%2b%2b+tools", where the one remaining plus is the space.
        EXPECT_TRUE(first.contains("c%2b%2b+tools")) << qPrintable(first);
        double page = e->StartNextMatches;
        const QString next = BuildNextQueryURL(e, "c++ tools", page);
        EXPECT_TRUE(IsValidURL(next)) << qPrintable(next);
        // Marks start with a dollar sign, so any that is left was not replaced by a value.
        EXPECT_FALSE(next.contains("$")) << qPrintable(next);
        EXPECT_GT(e->DBID, 0);
    }
    // The markers of two engines against result pages of their shape.
    auto page = [](const char *name) {
        QFile f((vxTestSourceDir() + QStringLiteral("/base/web/data/")) + name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    };
    // The name is given in lower case although the table has "Google", so the search must ignore
    // case.
    const int google = engines->Find(QStringLiteral("google"));
    ASSERT_GE(google, 0);
    QStringList top;
    ExtractTop10URLs(page("results_general.html"), engines->Items(google), top);
    ASSERT_EQ(top.size(), 10);
    EXPECT_EQ(top[0], "https://site1.example.com/page-1.html");
    const int ddg = engines->Find(QStringLiteral("DuckDuckGo"));
    ASSERT_GE(ddg, 0);
    ExtractTop10URLs(page("results_wrapped.html"), engines->Items(ddg), top);
    // The list still held ten addresses from the page before. Comparing it whole shows that the
    // extraction empties it first.
    EXPECT_EQ(top, QStringList{"https://www.example.org/docs?a=1"});

    // A reload follows the table's file.
    {
        // A second data set on the same file deletes the row and saves. The module's own copy in
        // memory still has it until the reload.
        ClientDataSet other;
        other.SetFileName(dm.cdSearchEngine->FileName());
        other.Open();
        ASSERT_TRUE(other.Locate("Name", "Google"));
        other.Delete();
        other.Save();
    }
    dm.ReloadDatabase();
    EXPECT_EQ(dm.RankEngines->Engines()->Find(QStringLiteral("Google")), -1);
    // With one engine deleted, the count must drop by exactly one. A reload that added to the old
    // collection instead of rebuilding it would fail here.
    EXPECT_EQ(dm.RankEngines->Engines()->Count(), ranking - 1);
    EXPECT_TRUE(dm.cdSearchEngine->Active());
}

TEST_F(DataModule, SubmissionServicesWithTheirFormFieldsAsDetailRows)
{
    TDM dm;
    ASSERT_FALSE(dm.DatabaseFailed()) << qPrintable(dm.DatabaseError());
    ClientDataSet &se = *dm.cdSearchEngine;
    QStringList endpoints;
    for (se.First(); !se.Eof(); se.Next())
        if (!se.FieldByName("SubURL").AsString().isEmpty())
            endpoints << se.FieldByName("SubURL").AsString();
    // Sorted so that the comparison depends on the set of endpoints and not on the order of the
    // engines.
    endpoints.sort();
    EXPECT_EQ(endpoints, (QStringList{"https://api.indexnow.org/indexnow", "https://search.seznam.cz/indexnow",
                                      "https://searchadvisor.naver.com/indexnow", "https://www.bing.com/indexnow",
                                      "https://yandex.com/indexnow"}));

    // The detail tables follow the current engine.
    ASSERT_TRUE(se.Locate("Name", "IndexNow"));
    EXPECT_FALSE(se.FieldByName("SubManual").AsBoolean());
    EXPECT_EQ(se.FieldByName("SubMethod").AsString(), "GET");
    // No filter is set here: placing the cursor of cdSearchEngine on IndexNow is enough to limit
    // this table to the rows of that engine.
    ClientDataSet &af = *dm.cdAcceptedFields;
    QStringList params;
    for (af.First(); !af.Eof(); af.Next()) {
        EXPECT_EQ(af.FieldByName("Engine_ID").AsInteger(), se.FieldByName("ID").AsInteger());
        // Joins the three values into one string to compare them at once: field "Key", value "key"
        // and reference "IndexNow key" give "Key=key<IndexNow key".
        params << af.FieldByName("Field_Name").AsString() + "=" + af.FieldByName("Value").AsString() + "<"
                      + af.FieldByName("RefField_Name").AsString();
    }
    EXPECT_EQ(params, (QStringList{"URL=url<URL", "Key=key<IndexNow key",
                                   "Key location=keyLocation<IndexNow key location"}));
    ASSERT_TRUE(se.Locate("Name", "Google Germany"));
    // Moving the master to an engine without form fields leaves the detail table empty, with no
    // call on the detail table itself.
    EXPECT_EQ(af.RecordCount(), 0);
    EXPECT_TRUE(se.FieldByName("SubManual").AsBoolean());
}

TEST_F(DataModule, LookupTablesFromIsoCodes)
{
    TDM dm;
    ASSERT_FALSE(dm.DatabaseFailed()) << qPrintable(dm.DatabaseError());
    // The option is needed for a code in lower case; the flag test finds the same country with
    // "FR" and no option.
    ASSERT_TRUE(dm.cdCountries->Locate("Abbr", "fr", vx::CdsLocateOption::CaseInsensitive));
    EXPECT_EQ(dm.cdCountries->FieldByName("Name").AsString(), "France;Frankreich;France;Francia");
    EXPECT_GE(dm.cdCountries->RecordCount(), 240);
    ASSERT_TRUE(dm.cdLanguages->Locate("Abbr", "es"));
    EXPECT_EQ(dm.cdLanguages->FieldByName("Name").AsString().section(';', 0, 0), "Spanish");
    // Three semicolons make four parts, one for each language.
    EXPECT_EQ(dm.cdLanguages->FieldByName("Name").AsString().count(';'), 3);
    ASSERT_TRUE(dm.cdDBStatus->Locate("ID", 0));
    EXPECT_EQ(dm.cdDBStatus->FieldByName("Name").AsString(), "OK");
    EXPECT_EQ(dm.cdDBStatus->RecordCount(), 6);
    // Countries are listed by name.
    dm.cdCountries->First();
    // Only the first part, the English one, is compared; the order is that of the stored names.
    EXPECT_EQ(dm.cdCountries->FieldByName("Name").AsString().section(';', 0, 0), "Afghanistan");
    ASSERT_TRUE(dm.cdKeywordTools->Locate("Name", "Google Trends Germany"));
    EXPECT_EQ(dm.cdKeywordTools->FieldByName("CountryName").AsString().section(';', 0, 0), "Germany");
}

TEST_F(DataModule, StopWordsAreSortedAndIgnoreCase)
{
    TDM dm;
    ASSERT_GT(dm.StopWords->Count(), 100);
    // Searched in upper case on purpose: the lookup has to ignore case.
    EXPECT_GE(dm.StopWords->IndexOf("THE"), 0);
    EXPECT_GE(dm.StopWords->IndexOf("und"), 0);
    QStringList words = dm.StopWords->List();
    QStringList sorted = words;
    // The same comparison the list must use, ignoring case. A plain sort would put all capitals
    // before the small letters and give another order.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(words, sorted);
    // The user's own list wins over the shipped one.
    QFile f(StopWordsFile);
    // Truncating drops the words copied at the start, so the file holds these three lines alone.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("Alpha\nbeta\nALPHA\n");
    f.close();
    dm.LoadDatabase();
    // "ALPHA" equals "Alpha" when case is ignored, so it is dropped and the first spelling stays.
    // Words of the earlier list must be gone as well.
    EXPECT_EQ(dm.StopWords->List(), (QStringList{"Alpha", "beta"}));
}

TEST_F(DataModule, LanguageTextsAndFallback)
{
    // Languages run from 1 to 4. The module replaces the invalid 7 by 1, English, and corrects the
    // global too.
    g_Language = 7;
    {
        TDM dm;
        EXPECT_EQ(g_Language, 1);
        EXPECT_EQ(strSRemove, "Remove");
    }
    g_Language = 2;
    TDM dm;
    EXPECT_EQ(dm.siLangDispatcher1->ActiveLanguage(), 2);
    EXPECT_EQ(strSRemove, "Entfernen");
    // Switching the language assigns the global text variables anew, so code that reads them later
    // gets the new language.
    dm.siLangDispatcher1->SetActiveLanguage(3);
    EXPECT_EQ(strSRemove, "Supprimer");
    EXPECT_EQ(strsNext, "&Suivant >");
    // The template has a "%d" for the year; it must be filled in after a switch, not only at the
    // start.
    EXPECT_TRUE(strSReportFooter.contains(QString::number(QDate::currentDate().year())));
    EXPECT_FALSE(strSReportFooter.contains("%d"));
    // Every variable has its text in every language.
    for (int lang = 1; lang <= 4; ++lang) {
        dm.siLangDispatcher1->SetActiveLanguage(lang);
// Expanded once for each variable in the list, so a new text variable is covered without a change
// here. The stringized name tells which one is empty.
#define VX_CHECK(name) EXPECT_FALSE(name.isEmpty()) << #name << " in language " << lang;
        VX_DM_TEXT_VARIABLES(VX_CHECK)
#undef VX_CHECK
    }
}

// The inner scope runs the destructor, which writes the settings, before they are read back.
TEST_F(DataModule, DestructionSavesTheSettingsButNotTheLastUpdateCheck)
{
    {
        TDM dm;
        g_MaxThreads = 7;
        g_LastCheck = 12345;
    }
    auto s = vx::openSettings();
    EXPECT_EQ(s->value("Settings/g_MaxThreads").toInt(), 7);
    // The key must be absent, not merely hold another value.
    EXPECT_FALSE(s->contains("Settings/g_LastCheck"));
}

TEST_F(DataModule, FailedSaveAtTheEndIsReportedNotThrown)
{
    QString heard;
    // The error has to arrive through the hook: an exception leaving a destructor would normally
    // end the program.
    TDM::OnSaveError = [&heard](const QString &m) { heard = m; };
    {
        // The module is built while the path is still free, so only the save in its destructor
        // meets the obstacle.
        TDM dm;
        // A folder where the settings file should be: the store cannot be written.
        ASSERT_TRUE(QDir().mkpath(vx::settingsFilePath()));
    }
    EXPECT_FALSE(heard.isEmpty());
}

TEST_F(DataModule, CountryFlagsByCountryID)
{
    QImage flag(16, 11, QImage::Format_RGB32);
    flag.fill(Qt::red);
    const QString flags = env->path("flags");
    ASSERT_TRUE(QDir().mkpath(flags));
    // The file name is the country code in lower case, while the table is searched with "DE".
    ASSERT_TRUE(flag.save(flags + "/de.png"));
    // Set before the module is built, which loads the images. The folder has no trailing slash
    // here, unlike the default, and must work all the same.
    TDM::FlagsFolder = flags;
    TDM dm;
    ASSERT_TRUE(dm.cdCountries->Locate("Abbr", "DE"));
    const int de = dm.cdCountries->FieldByName("ID").AsInteger();
    ASSERT_TRUE(dm.cdCountries->Locate("Abbr", "FR"));
    const int fr = dm.cdCountries->FieldByName("ID").AsInteger();
    // Images are found by the ID of the country, not by the position of its row.
    EXPECT_EQ(dm.imlCountries.Image(de).size(), QSize(16, 11));
    // France exists in the table but has no file, so its image is null, as it is for an ID that no
    // country has.
    EXPECT_TRUE(dm.imlCountries.Image(fr).isNull());
    EXPECT_TRUE(dm.imlCountries.Image(-1).isNull());
    EXPECT_EQ(dm.imlCountries.Size(), QSize(16, 11));
}

// ---- The key tables -------------------------------------------------------------------

TEST(Localization, WindowTableThenCommonTable)
{
    TsiLangDispatcher dispatcher;
    TsiLang common, window;
    // Each line holds the key and then the English, German, French and Spanish texts, separated by
    // tabs. Lines starting with "#" are comments, and the two last cells of IDS_X are empty.
    common.LoadFromText("# common\nIDS_X\tCommon X\tGemeinsam X\t\t\nOnlyCommon\tC\tC de\tC fr\tC es\n");
    // The doubled backslashes reach the parser as single ones, so it sees the escapes for newline,
    // tab and backslash and must decode them.
    window.LoadFromText("IDS_X\tWindow X\tFenster X\tFenêtre X\tVentana X\nMulti\tone\\ntwo\\tand \\\\\n");
    // Makes the common table the second place to look: "OnlyCommon" is missing in the window table
    // and is answered from there, while IDS_X is found in the window table first.
    window.SetCommonContainer(&common);
    window.SetDispatcher(&dispatcher);
    common.SetDispatcher(&dispatcher);

    struct Case
    {
        int language;
        const char *key;
        const char *expected;
    } cases[] = {
        {1, "IDS_X", "Window X"},   {2, "IDS_X", "Fenster X"},       {4, "IDS_X", "Ventana X"},
        {3, "OnlyCommon", "C fr"},  {1, "Missing", ""},              {1, "Multi", "one\ntwo\tand \\"},
        {3, "Multi", "one\ntwo\tand \\"}, // no French text: the English one of the same table
    };
    for (const Case &c : cases) {
        dispatcher.SetActiveLanguage(c.language);
        EXPECT_EQ(window.GetText(c.key), QString::fromUtf8(c.expected)) << c.key << " " << c.language;
    }
    // The common table's own fallback: its English text for an empty French cell.
    EXPECT_EQ(common.GetText("IDS_X", 3), "Common X");
    // HasKey includes the common table, so it agrees with what GetText can deliver.
    EXPECT_TRUE(window.HasKey("OnlyCommon"));
    EXPECT_FALSE(window.HasKey("Missing"));
}

TEST(Localization, LanguageSwitchReachesEveryTableAndBadInputIsRefused)
{
    TsiLangDispatcher dispatcher;
    TsiLang a, b;
    a.SetDispatcher(&dispatcher);
    b.SetDispatcher(&dispatcher);
    int changes = 0;
    // One counter for both tables: a single switch must raise it to 2, once for each table.
    QObject::connect(&a, &TsiLang::ChangeLanguage, [&] { ++changes; });
    QObject::connect(&b, &TsiLang::ChangeLanguage, [&] { ++changes; });
    dispatcher.SetActiveLanguage(4);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(b.Language(), 4);
    // 0 and 5 lie just outside the range 1 to 4. The refused calls must leave the language at 4.
    EXPECT_THROW(dispatcher.SetActiveLanguage(0), vx::Error);
    EXPECT_THROW(dispatcher.SetActiveLanguage(5), vx::Error);
    EXPECT_EQ(dispatcher.ActiveLanguage(), 4);

    a.LoadFromText("K\tkept\n");
    // A line that starts with a tab has an empty key. The load is refused as a whole and the
    // earlier content stays.
    EXPECT_THROW(a.LoadFromText("\tno key\n"), vx::Error);
    // Language 4 is active but the row has only an English cell, so this also passes through the
    // fallback to English.
    EXPECT_EQ(a.GetText("K"), "kept");
    EXPECT_THROW(a.LoadFromFile("/nonexistent/table.tsv"), vx::Error);
    EXPECT_EQ(a.GetText("K"), "kept");
}

} // namespace

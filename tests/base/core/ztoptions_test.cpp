/*
 * Checks how the global settings travel between the g_ variables and the settings file. A test
 * typically stores raw text or sets variables, loads or saves, and then looks at the other side;
 * restoring the defaults in between proves that a value came from the file. Beyond the round trip
 * it covers unusable values, protected passwords, values another program changed meanwhile,
 * folders that cannot be created and a save that fails half-way. The settings are process-wide, so
 * the fixture gives each test its own home folder and resets them before and after.
 */
#include "core/ztOptions.h"

#include "platform/DownloadLimit.h"
#include "platform/Errors.h"
#include "platform/Secrets.h"
#include "platform/Settings.h"
#include "platform/StringLists.h"
#include "support/QtPrinters.h"
#include "support/NearlyFullDisk.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test an empty environment and default settings. The order matters in both directions,
// since the folder globals are worked out from the environment of the moment.
class GlobalSettings : public testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<vx::test::TestEnv>();
        RestoreDefaultGlobalSettings();
        ReinitializeGlobals();
    }
    void TearDown() override
    {
        RestoreDefaultGlobalSettings();
        // The environment goes first, so that the call below works out the folders from the real
        // one again. Otherwise the globals would still point into the test's own folders.
        env.reset();
        ReinitializeGlobals();
    }

    // Takes the lines as they stand in the file, so escapes and quotes are those of the INI format
    // and not those of a C++ string.
    void storeIni(const QByteArray &settingsSection)
    {
        const QString file =
            env->writeFile(QStringLiteral(".config/Orvanta/Vantrix 11.ini"), "[Settings]\n" + settingsSection);
        // QSettings rereads a file only when its size or time changed.
        QFile f(file);
        f.open(QIODevice::ReadWrite);
        // Each call moves the time by another second. Contents such as g_Language=0 and
        // g_Language=5 have the same size and may be written within one second, so without this
        // the second could go unnoticed.
        f.setFileTime(QDateTime::currentDateTime().addSecs(++stamp), QFileDevice::FileModificationTime);
    }
    // Shows the value as stored, before passwords are decoded or ranges checked.
    QString storedRaw(const QString &key)
    {
        auto s = vx::openSettings();
        return s->value(QStringLiteral("Settings/") + key).toString();
    }

    std::unique_ptr<vx::test::TestEnv> env;
    int stamp = 0;
};

} // namespace

TEST_F(GlobalSettings, NothingStoredKeepsDefaultsCreatesFoldersAndSavesAll)
{
    // The returned list names settings that could not be read; an empty one means no problems.
    EXPECT_TRUE(LoadGlobalSettings().isEmpty());
    EXPECT_EQ(g_Language, 1);
    EXPECT_EQ(g_MaxThreads, 3);
    EXPECT_EQ(g_Timeout, 90);
    EXPECT_EQ(g_LastUsedEngine, QStringLiteral("Google"));
    EXPECT_EQ(g_ValidHTMLExtensions.size(), 8);
    // The first two of the five entries are empty on purpose and must keep their places, since a
    // sound is found by its position.
    EXPECT_EQ(g_Sounds, QStringList({QString(), QString(), QStringLiteral("tada.wav"), QStringLiteral("tada.wav"),
                                     QStringLiteral("tada.wav")}));
    EXPECT_TRUE(g_DefaultSeoMozKey.isEmpty());
    EXPECT_TRUE(g_PageSpeedKey.isEmpty());

    const QString projects = env->home() + QStringLiteral("/Documents/Vantrix 11/");
    EXPECT_EQ(g_DocumentsPath, projects);
    EXPECT_EQ(g_ReportFolder, projects + QStringLiteral("Reports/"));
    EXPECT_EQ(AppDataFolder, projects + QStringLiteral("AppData/"));
    // Loading creates the folders, even with nothing stored.
    for (const QString &f : {g_DocumentsPath, g_ReportFolder, AppDataFolder})
        EXPECT_TRUE(QDir(f).exists()) << f.toStdString();

    SaveGlobalSettings();
    auto s = vx::openSettings();
    s->beginGroup(QStringLiteral("Settings"));
    // Booleans and numbers are stored as plain text, true as "1".
    EXPECT_EQ(s->value(QStringLiteral("g_Language")).toString(), QStringLiteral("1"));
    EXPECT_EQ(s->value(QStringLiteral("g_OpenLastProject")).toString(), QStringLiteral("1"));
    EXPECT_EQ(s->value(QStringLiteral("g_Sounds")).toString(), QStringLiteral(",,tada.wav,tada.wav,tada.wav"));
    EXPECT_EQ(s->value(QStringLiteral("g_ValidHTMLExtensions")).toString(),
              QStringLiteral(".htm,.html,.asp,.php,.cfm,.stm,.jsp,.aspx"));
    EXPECT_FALSE(s->contains(QStringLiteral("g_LastCheck")));
    EXPECT_TRUE(s->contains(QStringLiteral("g_PageSpeedAPIURL")));
}

TEST_F(GlobalSettings, ValuesRoundTripThroughTheStore)
{
    g_Language = 3;
    // Commas, quotes, semicolons and "=" all have a meaning in an INI file, and the line break
    // below would end the entry; they come back whole only if writing escapes them.
    g_CheckerSkipLinksText = QStringLiteral("logout, \"a,b\"; x=y");
    g_LoadTimeEmbedded = QStringLiteral("IMG\r\nSCRIPT");
    g_ValidHTMLExtensions = {QStringLiteral(".htm"), QStringLiteral(".my ext")};
    g_Sounds = {QString(), QStringLiteral("/home/u/my sound.oga"), QString(), QStringLiteral("x.wav"), QString()};
    g_ProxyRandomize = false;
    g_HTTPProxyPassword = QStringLiteral("pr\u00f6xy");
    g_LinkMetricsAPIURL = QStringLiteral("http://127.0.0.1:8099");
    SaveGlobalSettings();

    // Clears the variables, so what is compared below can come only from the file.
    RestoreDefaultGlobalSettings();
    EXPECT_TRUE(LoadGlobalSettings().isEmpty());
    EXPECT_EQ(g_Language, 3);
    EXPECT_EQ(g_CheckerSkipLinksText, QStringLiteral("logout, \"a,b\"; x=y"));
    EXPECT_EQ(g_LoadTimeEmbedded, QStringLiteral("IMG\r\nSCRIPT"));
    EXPECT_EQ(g_ValidHTMLExtensions, QStringList({QStringLiteral(".htm"), QStringLiteral(".my ext")}));
    EXPECT_EQ(g_Sounds.size(), 5);
    EXPECT_EQ(g_Sounds[1], QStringLiteral("/home/u/my sound.oga"));
    EXPECT_FALSE(g_ProxyRandomize);
    EXPECT_EQ(g_HTTPProxyPassword, QStringLiteral("pr\u00f6xy"));
    EXPECT_EQ(g_LinkMetricsAPIURL, QStringLiteral("http://127.0.0.1:8099"));
}

TEST_F(GlobalSettings, LanguageOutsideOneToFourReadsAsOne)
{
    for (const auto &[stored, expected] : std::vector<std::pair<const char *, int>>{
             {"0", 1}, {"5", 1}, {"-3", 1}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"german", 1}}) {
        // A text that is no number may leave the variable as it was. Without this reset "german"
        // would meet the 4 of the row before.
        g_Language = 1;
        storeIni(QByteArray("g_Language=") + stored + "\n");
        LoadGlobalSettings();
        EXPECT_EQ(g_Language, expected) << stored;
    }
}

TEST_F(GlobalSettings, WordDelimitersAlwaysHoldTheBlankAndKeepOnlyPrintableCodes)
{
    // The blank is added although the file lacks it, and it comes first because the set is written
    // out in the order of the codes.
    storeIni("WordDelimiters=abc\n");
    LoadGlobalSettings();
    EXPECT_EQ(CharSetToString(WordDelimiters), QStringLiteral(" abc"));

    // An empty entry is a valid choice, not a missing one: it leaves the blank alone instead of
    // bringing back the default punctuation.
    storeIni("WordDelimiters=\n");
    LoadGlobalSettings();
    EXPECT_EQ(WordDelimiters.count(), 1u);
    EXPECT_TRUE(WordDelimiters.test(' '));

    // The tab, code 9, lies below the printable range and is lost on the way through the file;
    // '-', code 45, stays.
    WordDelimiters.set('\t');
    WordDelimiters.set('-');
    SaveGlobalSettings();
    LoadGlobalSettings();
    EXPECT_FALSE(WordDelimiters.test('\t'));
    EXPECT_TRUE(WordDelimiters.test('-'));
}

TEST_F(GlobalSettings, SoundsAndBooleans)
{
    // An empty sound list brings back the five defaults. Any number but 0 would be a risky guess
    // for a reader, so the row pins 5 as true and both 0 and "false" as false.
    storeIni("g_Sounds=\ng_ProxyRandomize=5\ng_OpenLastProject=0\ng_VisitHomePage=false\n");
    // The default is set to the opposite first, so that true can come only from the stored 5.
    g_ProxyRandomize = false;
    LoadGlobalSettings();
    EXPECT_EQ(g_Sounds.size(), 5);
    EXPECT_EQ(g_Sounds[2], QStringLiteral("tada.wav"));
    EXPECT_TRUE(g_ProxyRandomize);
    EXPECT_FALSE(g_OpenLastProject);
    EXPECT_FALSE(g_VisitHomePage);

    storeIni("g_Sounds=a.wav\n");
    LoadGlobalSettings();
    // A list with content is taken as it is and not filled up, so g_Sounds can have fewer than
    // five entries after loading.
    EXPECT_EQ(g_Sounds, QStringList{QStringLiteral("a.wav")});
}

TEST_F(GlobalSettings, BadValueLeavesTheOthersIntact)
{
    // The word "many" and the two @ByteArray values, QSettings' notation for raw bytes, are
    // refused and leave the defaults 3, 90 and "Default". The quoted 7 is accepted without its
    // blanks, and the entries after a bad one are still read.
    storeIni("g_MaxThreads=many\n"
             "g_Timeout=@ByteArray(\\x1\\x2)\n"
             "g_CheckerMaxLevel=\" 7 \"\n"
             "g_CheckerMaxPagesCount=250\n"
             "g_Theme=@ByteArray(raw)\n"
             "g_UpdateInterval=9\n"
             "g_PDFCommonFontName=DejaVu Sans\n");
    LoadGlobalSettings();
    EXPECT_EQ(g_MaxThreads, 3);
    EXPECT_EQ(g_Timeout, 90);
    EXPECT_EQ(g_CheckerMaxLevel, 7);
    EXPECT_EQ(g_CheckerMaxPagesCount, 250);
    EXPECT_EQ(g_Theme, QStringLiteral("Default"));
    EXPECT_EQ(g_UpdateInterval, 9);
    EXPECT_EQ(g_PDFCommonFontName, QStringLiteral("DejaVu Sans"));
}

TEST_F(GlobalSettings, CommaTextOfExtensions)
{
    // Two layers are undone in turn. The INI quoting leaves .htm, ".my ext" .php,,.x and the comma
    // text is then split at commas and blanks, except inside quotes. The double comma gives an
    // empty entry.
    storeIni("g_ValidHTMLExtensions=\".htm, \\\".my ext\\\" .php,,.x\"\n");
    LoadGlobalSettings();
    EXPECT_EQ(g_ValidHTMLExtensions,
              QStringList({QStringLiteral(".htm"), QStringLiteral(".my ext"), QStringLiteral(".php"), QString(),
                           QStringLiteral(".x")}));
}

TEST_F(GlobalSettings, LegacyPlainPasswordIsReadAndProtectedOnSave)
{
    storeIni("g_PasswordResearch=old-plain\ng_PageSpeedKey=AIzaPlainKey\n");
    EXPECT_TRUE(LoadGlobalSettings().isEmpty());
    EXPECT_EQ(g_PasswordResearch, QStringLiteral("old-plain"));
    EXPECT_EQ(g_PageSpeedKey, QStringLiteral("AIzaPlainKey"));
    SaveGlobalSettings();

    // Searches the whole file and not just the two keys, so plain text left anywhere in it is
    // found.
    QFile ini(vx::settingsFilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_FALSE(text.contains("old-plain"));
    EXPECT_FALSE(text.contains("AIzaPlainKey"));
    EXPECT_TRUE(vx::isProtectedValue(storedRaw(QStringLiteral("g_PasswordResearch"))));
    EXPECT_TRUE(vx::isProtectedValue(storedRaw(QStringLiteral("g_PageSpeedKey"))));

    // The protected form has to decode to the same text, or the first save would lose the
    // password.
    RestoreDefaultGlobalSettings();
    LoadGlobalSettings();
    EXPECT_EQ(g_PasswordResearch, QStringLiteral("old-plain"));
    EXPECT_EQ(g_PageSpeedKey, QStringLiteral("AIzaPlainKey"));
}

TEST_F(GlobalSettings, TamperedPasswordIsReportedAndKeptAsStored)
{
    g_FTPProxyPassword = QStringLiteral("secret");
    g_HTTPProxyPassword = QStringLiteral("fine");
    SaveGlobalSettings();
    QString stored = storedRaw(QStringLiteral("g_FTPProxyPassword"));
    // Picks a letter that differs from the one in place, so the value surely changes. The stored
    // text must be longer than 20 characters.
    stored[20] = stored[20] == QLatin1Char('x') ? QLatin1Char('y') : QLatin1Char('x');
    {
        auto s = vx::openSettings();
        s->setValue(QStringLiteral("Settings/g_FTPProxyPassword"), stored);
    }

    RestoreDefaultGlobalSettings();
    const QStringList problems = LoadGlobalSettings();
    // Only the changed entry is reported; the other password still loads.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().startsWith(QLatin1String("g_FTPProxyPassword")));
    EXPECT_TRUE(g_FTPProxyPassword.isEmpty()) << "never taken as plain text";
    EXPECT_EQ(g_HTTPProxyPassword, QStringLiteral("fine"));

    // Saving does not destroy what cannot be read; a new entry replaces it.
    SaveGlobalSettings();
    // The variable is empty after the failed load, yet saving must not write that emptiness over
    // the stored text, which might be readable again later.
    EXPECT_EQ(storedRaw(QStringLiteral("g_FTPProxyPassword")), stored);
    g_FTPProxyPassword = QStringLiteral("new");
    SaveGlobalSettings();
    RestoreDefaultGlobalSettings();
    EXPECT_TRUE(LoadGlobalSettings().isEmpty());
    EXPECT_EQ(g_FTPProxyPassword, QStringLiteral("new"));
}

TEST_F(GlobalSettings, LastCheckIsReadButNeverWritten)
{
    storeIni("g_LastCheck=45000\n");
    LoadGlobalSettings();
    EXPECT_EQ(g_LastCheck, 45000);
    g_LastCheck = 46000;
    SaveGlobalSettings();
    // The save leaves the entry alone: it neither writes 46000 nor removes the 45000.
    EXPECT_EQ(storedRaw(QStringLiteral("g_LastCheck")), QStringLiteral("45000"));
}

TEST_F(GlobalSettings, UpdateScheduleSavedElsewhereMeanwhileIsKept)
{
    storeIni("g_UpdateMode=0\ng_UpdateInterval=1\ng_MaxThreads=5\n");
    LoadGlobalSettings();
    // The update service stores new values while this program runs.
    {
        // The inner scope destroys the settings object, which writes the values to the file before
        // the save below.
        auto s = vx::openSettings();
        s->setValue(QStringLiteral("Settings/g_UpdateMode"), 1);
        s->setValue(QStringLiteral("Settings/g_UpdateInterval"), 14);
    }
    g_MaxThreads = 6;
    // Only the thread count differs from what was loaded, so 6 replaces 5. The mode and interval
    // are unchanged here, and writing the loaded 0 and 1 would undo what the service stored.
    SaveGlobalSettings();
    EXPECT_EQ(storedRaw(QStringLiteral("g_UpdateMode")), QStringLiteral("1"));
    EXPECT_EQ(storedRaw(QStringLiteral("g_UpdateInterval")), QStringLiteral("14"));
    EXPECT_EQ(storedRaw(QStringLiteral("g_MaxThreads")), QStringLiteral("6"));

    // A value this program changed itself is written.
    g_UpdateMode = 2;
    SaveGlobalSettings();
    EXPECT_EQ(storedRaw(QStringLiteral("g_UpdateMode")), QStringLiteral("2"));
    // Changing the mode must not drag the interval along, although the two belong together.
    EXPECT_EQ(storedRaw(QStringLiteral("g_UpdateInterval")), QStringLiteral("14"));
}

TEST_F(GlobalSettings, UnusableFoldersFallBackToTheDefaults)
{
    // A path below a regular file can never become a folder, so both stored paths are unusable.
    env->writeFile(QStringLiteral("blocker"), "a file, not a folder");
    const QString blocked = env->path(QStringLiteral("blocker/projects"));
    storeIni("g_DocumentsPath=" + blocked.toUtf8() + "\ng_ReportFolder=" + blocked.toUtf8() + "/Reports\n");
    LoadGlobalSettings();
    const QString projects = env->home() + QStringLiteral("/Documents/Vantrix 11/");
    EXPECT_EQ(g_DocumentsPath, projects);
    EXPECT_EQ(g_ReportFolder, projects + QStringLiteral("Reports/"));
    EXPECT_TRUE(QDir(g_ReportFolder).exists());
    EXPECT_TRUE(QDir(projects + QStringLiteral("AppData")).exists());

    const QString mine = env->path(QStringLiteral("elsewhere"));
    // This folder does not exist yet, but it can be created, so the stored path is kept and only
    // gets its closing slash.
    storeIni("g_DocumentsPath=" + mine.toUtf8() + "\n");
    LoadGlobalSettings();
    EXPECT_EQ(g_DocumentsPath, mine + QLatin1Char('/'));
    EXPECT_TRUE(QDir(mine + QStringLiteral("/AppData")).exists());
}

TEST_F(GlobalSettings, SaveFailureIsAnError)
{
    // The failure has to reach the caller as an exception, or the user would believe the settings
    // were saved.
    QDir().mkpath(vx::settingsFilePath()); // a folder where the file belongs
    EXPECT_THROW(SaveGlobalSettings(), vx::Error);
}

TEST(GlobalSettingsHelpers, CharSetsAndFlags)
{
    // U+0141 keeps only its low byte 0x41 and becomes "A", while the tab is left out when the set
    // is written. The rest comes out sorted by code, hence "Aabc".
    EXPECT_EQ(CharSetToString(StringToCharSet(QStringLiteral("cba\t\u0141"))), QStringLiteral("Aabc"));
    EXPECT_TRUE(StringToCharSet(QStringLiteral("\u0141")).test(0x41)) << "low 8 bits";
    EXPECT_TRUE(StringToCharSet(QString()).none());

    // Positions count from 0 and only a "1" is checked. An index before the start or past the end,
    // like 6 in a text of six, gives false instead of an error.
    struct { const char *flags; int index; bool checked; } cases[] = {
        {"011000", 0, false}, {"011000", 1, true}, {"011000", 2, true}, {"011000", 5, false},
        {"011000", 6, false}, {"011000", -1, false}, {"", 0, false}, {"1x1", 1, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsFlagChecked(QString::fromLatin1(c.flags), c.index), c.checked) << c.flags << " " << c.index;
}

TEST(GlobalSettingsHelpers, DelimitedTextTable)
{
    // Blanks, quotes and commas cause quoting, and inner quotes are doubled. A list with one empty
    // entry is written as a pair of quotes, since an empty text means an empty list. Each row is
    // tested in both directions.
    struct { QStringList list; const char *text; } cases[] = {
        {{QStringLiteral("a"), QStringLiteral("b")}, "a,b"},
        {{QString(), QString(), QStringLiteral("t.wav")}, ",,t.wav"},
        {{QStringLiteral("a b"), QStringLiteral("say \"hi\""), QStringLiteral("x,y")}, "\"a b\",\"say \"\"hi\"\"\",\"x,y\""},
        {{QString()}, "\"\""},
        {{QStringLiteral("a"), QString()}, "a,"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vx::delimitedText(c.list), QString::fromUtf8(c.text));
        EXPECT_EQ(vx::fromDelimitedText(QString::fromUtf8(c.text)), c.list) << c.text;
    }
    // Comma text also splits at blanks. A run of blanks counts as one separator, and blanks beside
    // a comma add no empty entry.
    EXPECT_EQ(vx::fromCommaText(QStringLiteral(" a  b ,c")),
              QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_TRUE(vx::fromCommaText(QString()).isEmpty());
}

// A full disk at program end: the save reports it and the old settings file
// stays whole (it once ended inside a stored password).
TEST_F(GlobalSettings, SaveOnANearlyFullDiskReportsAndKeepsTheOldFile)
{
    vx::test::NearlyFullDisk disk(env->configHome());
    g_HTTPProxyPassword = QStringLiteral("proxy-secret");
    g_MRU = QStringLiteral("/p/a.sit");
    SaveGlobalSettings();
    QFile ini(vx::settingsFilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray before = ini.readAll();
    ini.close();

    // At 40000 characters the new file cannot fit into the 8192 bytes left below, so the write has
    // to fail part of the way through.
    g_MRU = QString(40000, QLatin1Char('m')); // far more than the room left
    disk.leaveRoom(8192);
    EXPECT_THROW(SaveGlobalSettings(), vx::Error);
    disk.release();

    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Compared byte by byte: the old file may be replaced only once the new one is complete.
    EXPECT_EQ(ini.readAll(), before);
    ini.close();
    QStringList left = QDir(QFileInfo(ini).path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    // Hidden files are listed too, so a half-written temporary file left behind would show up.
    EXPECT_EQ(left, QStringList({QStringLiteral("Vantrix 11.ini"), QStringLiteral("secrets.key")}));

    // With room again the same save goes through.
    SaveGlobalSettings();
    RestoreDefaultGlobalSettings();
    LoadGlobalSettings();
    EXPECT_EQ(g_MRU.size(), 40000);
    EXPECT_EQ(g_HTTPProxyPassword, QStringLiteral("proxy-secret"));
}

// The download limit is a setting in megabytes; what cannot be a limit gives the default.
TEST_F(GlobalSettings, DownloadLimitComesFromTheSetting)
{
    const struct {
        QByteArray stored;
        qint64 limit;
    } cases[] = {
        {"2", 2 * 1024 * 1024},
        {"0", vx::kDefaultDownloadSizeLimit},
        {"-5", vx::kDefaultDownloadSizeLimit},
        {"many", vx::kDefaultDownloadSizeLimit},
    };
    for (const auto &c : cases) {
        // Clears the limit set by the row before, so a refused value is seen to give the default.
        RestoreDefaultGlobalSettings();
        storeIni("g_MaxDownloadSize=" + c.stored + "\n");
        LoadGlobalSettings();
        EXPECT_EQ(vx::downloadSizeLimit(), c.limit) << c.stored.constData();
    }
    // Restoring the defaults also resets the limit kept by the download code, not only the
    // setting.
    RestoreDefaultGlobalSettings();
    EXPECT_EQ(vx::downloadSizeLimit(), vx::kDefaultDownloadSizeLimit);
}

// A settings file kept as a link to the user's dotfiles stays a link.
TEST_F(GlobalSettings, SaveKeepsALinkedSettingsFile)
{
    const QString real = env->writeFile(QStringLiteral("dotfiles/vantrix.ini"), "[Settings]\ng_MaxThreads=7\n");
    // QFile::link does not create the folder the link goes into.
    QDir().mkpath(QFileInfo(vx::settingsFilePath()).path());
    ASSERT_TRUE(QFile::link(real, vx::settingsFilePath()));
    LoadGlobalSettings();
    EXPECT_EQ(g_MaxThreads, 7);
    g_MaxThreads = 9;
    SaveGlobalSettings();
    // Renaming a new file over this path would put an ordinary file in place of the link and leave
    // the user's own file at 7.
    EXPECT_TRUE(QFileInfo(vx::settingsFilePath()).isSymLink());
    RestoreDefaultGlobalSettings();
    LoadGlobalSettings();
    EXPECT_EQ(g_MaxThreads, 9);
}

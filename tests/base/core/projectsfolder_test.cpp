// The projects folder as the options dialog changes it: the folder a choice
// gives, and moving its contents without losing anything; plus the values
// the dialog keeps beside the settings.
#include "core/ztOptionsHelpers.h"
#include "core/ztProjectsFolder.h"

#include "core/ztGlobals.h"
#include "platform/Errors.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The name is added unless the last path component already is "Vantrix 11" in some letter case;
// then the folder is kept with its own spelling and loses a trailing slash. The whole component
// has to match, so "Vantrix 11 old" gets a subfolder, and the root gives "/Vantrix 11" with a
// single slash.
TEST(ProjectsFolder, FolderForAChoice)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/home/u/Data", "/home/u/Data/Vantrix 11"},
        {"/home/u/Data/", "/home/u/Data/Vantrix 11"},
        {"/home/u/vantrix 11", "/home/u/vantrix 11"},
        {"/home/u/VANTRIX 11/", "/home/u/VANTRIX 11"},
        {"/home/u/Vantrix 11 old", "/home/u/Vantrix 11 old/Vantrix 11"},
        {"/", "/Vantrix 11"},
    };
    for (const auto &[chosen, folder] : cases)
        EXPECT_EQ(ProjectsFolderForChoice(QString::fromUtf8(chosen)), QString::fromUtf8(folder)) << chosen;
}

// The setting ends in a slash while ProjectsFolderForChoice gives a folder without one, so
// choosing the current folder once more counts as a change. A different letter case counts as one
// too.
TEST(ProjectsFolder, ChangeIsSeenAsTheFileSystemSeesIt)
{
    const QString setting = QStringLiteral("/home/u/Vantrix 11/");
    EXPECT_FALSE(ProjectsFolderChanged(setting, setting));
    EXPECT_TRUE(ProjectsFolderChanged(QStringLiteral("/home/u/Vantrix 11"), setting)); // chosen again
    EXPECT_TRUE(ProjectsFolderChanged(QStringLiteral("/home/u/vantrix 11/"), setting)); // another folder here
}

// A projects folder as the program leaves it.
const QMap<QString, QByteArray> kTree{
    {"Shop.sit", "project one"},
    {"Blog.sit", "project two"},
    {".hidden", "AppData\n"},
    {"AppData/Websites.template", "templates"},
    {"Reports/analysis_1.html", "<html>report</html>"},
    {"Customers/Acme/Acme.sit", "nested project"},
};

// ASSERT_TRUE needs a function returning void, and its failure leaves just this helper: the
// calling test goes on with the failure recorded. Keys are paths relative to root, and mkpath
// makes the folders they name, so "Customers/Acme/Acme.sit" needs no folder entry of its own.
void writeTree(const QString &root, const QMap<QString, QByteArray> &tree)
{
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QString path = root + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
}

// Keys are relative to root, so a tree read from the target can be compared with kTree directly. A
// missing root gives an empty map, and a file that can't be opened is left out, which makes the
// comparison fail. Empty folders leave no trace in the map, which is why the tests check
// separately that folders are gone.
QMap<QString, QByteArray> readTree(const QString &root)
{
    QMap<QString, QByteArray> tree;
    // Without QDir::Hidden the ".hidden" file of kTree would be missed, and a move that lost it
    // would show up as a difference in the source, not as a loss.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            tree.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return tree;
}

// Each test starts with its own temporary folder holding a full copy of kTree in "Vantrix 11". The
// temporary folder is removed with the fixture, along with targets made inside it.
class MoveFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source = dir.filePath(QStringLiteral("Vantrix 11"));
        writeTree(source, kTree);
    }
    QTemporaryDir dir;
    QString source;
};

TEST_F(MoveFolder, EverythingArrivesAndTheOldFolderGoes)
{
    // Neither "new" nor "place" exists yet, so the move has to create the parents of the target as
    // well.
    const QString target = dir.filePath(QStringLiteral("new/place/Vantrix 11"));
    QList<qint64> reported;
    // The source is given with a trailing slash here and without one in the other tests; both
    // forms must work. The callback gets progress and answers true to go on.
    MoveFolderContents(source + QLatin1Char('/'), target, [&](qint64 done, qint64 total) {
        reported << done;
        EXPECT_LE(done, total);
        return true;
    });
    EXPECT_EQ(readTree(target), kTree);
    EXPECT_FALSE(QFileInfo::exists(source));
    ASSERT_FALSE(reported.isEmpty());
    // Progress is counted in bytes, not files: the contents of kTree add up to 72, and the last
    // report must reach that sum.
    EXPECT_EQ(reported.last(), 11 + 11 + 8 + 9 + 19 + 14);
}

TEST_F(MoveFolder, FoldersAlreadyThereAreMerged)
{
    const QString target = dir.filePath(QStringLiteral("other"));
    // Both trees have an AppData folder but no file path in common, so the folders can be joined
    // and the files already in the target stay as they were.
    writeTree(target, {{"AppData/Keywords.template", "mine"}, {"Old.sit", "old"}});
    MoveFolderContents(source, target);
    QMap<QString, QByteArray> expected = kTree;
    expected.insert(QStringLiteral("AppData/Keywords.template"), "mine");
    expected.insert(QStringLiteral("Old.sit"), "old");
    EXPECT_EQ(readTree(target), expected);
    EXPECT_FALSE(QFileInfo::exists(source));
}

TEST_F(MoveFolder, RefusedBeforeAnythingMoves)
{
    const QString clash = dir.filePath(QStringLiteral("clash"));
    // One file of kTree has the same relative path here. That alone must refuse the whole move,
    // although the other five files would find their places free.
    writeTree(clash, {{"Reports/analysis_1.html", "another report"}});
    struct Case {
        const char *name;
        QString target;
    };
    const Case cases[] = {
        {"the folder itself", source},
        {"inside the folder", source + QStringLiteral("/Sub/Vantrix 11")},
        {"a file of the same name there", clash},
    };
    // The source is read again after each refusal, so a check that came after the first file had
    // moved would be noticed.
    for (const auto &c : cases) {
        EXPECT_THROW(MoveFolderContents(source, c.target), vx::Error) << c.name;
        EXPECT_EQ(readTree(source), kTree) << c.name;
    }
    EXPECT_EQ(readTree(clash).value(QStringLiteral("Reports/analysis_1.html")), "another report");
    // A refused target leaves no folder behind either, not even the parent "Sub" on the way to it.
    EXPECT_FALSE(QFileInfo::exists(source + QStringLiteral("/Sub")));
    EXPECT_THROW(MoveFolderContents(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("x"))),
                 vx::Error);
}

TEST_F(MoveFolder, AStopPutsEverythingBack)
{
    const QString target = dir.filePath(QStringLiteral("target/Vantrix 11"));
    int calls = 0;
    // The callback answers true three times and false on the fourth call, so the stop comes while
    // the move is under way and there is something to put back.
    EXPECT_THROW(MoveFolderContents(source, target, [&](qint64, qint64) { return ++calls < 4; }),
                 vx::SilentAbort);
    EXPECT_EQ(readTree(source), kTree);
    EXPECT_FALSE(QFileInfo::exists(target));
    // The parent folder did not exist before the move, so it must go again together with the
    // target.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("target"))));
}

// Across file systems the files are copied and the originals removed at the
// end; a stop halfway leaves the originals untouched.
TEST_F(MoveFolder, AcrossFileSystems)
{
    // A temporary folder and /dev/shm are usually on different devices under Linux. Where the path
    // is missing, not writable or on the same device, the copying way can't be reached and the
    // test is skipped.
    const QString shm = QStringLiteral("/dev/shm");
    if (!QFileInfo(shm).isWritable() || QStorageInfo(shm).device() == QStorageInfo(dir.path()).device())
        GTEST_SKIP() << "no second file system to move to";
    QTemporaryDir other(shm + QStringLiteral("/vx-move-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    const QString target = other.filePath(QStringLiteral("Vantrix 11"));

    int calls = 0;
    // The third call stops the move. After that the target must be gone, or the full move below
    // would be refused for files of the same name.
    EXPECT_THROW(MoveFolderContents(source, target, [&](qint64, qint64) { return ++calls < 3; }),
                 vx::SilentAbort);
    EXPECT_EQ(readTree(source), kTree);
    EXPECT_FALSE(QFileInfo::exists(target));

    MoveFolderContents(source, target);
    EXPECT_EQ(readTree(target), kTree);
    EXPECT_FALSE(QFileInfo::exists(source));
}

// The text is trimmed first, then needs a leading dot and at least one character after it: "
// .shtml " passes, while " . " shrinks to "." and fails.
TEST(OptionsValues, FileExtensions)
{
    const std::pair<const char *, bool> cases[] = {
        {" .shtml ", true}, {".a", true}, {"shtml", false}, {".", false}, {" . ", false}, {"", false},
    };
    for (const auto &[text, valid] : cases)
        EXPECT_EQ(IsValidFileExtension(QString::fromUtf8(text)), valid) << text;
}

TEST(OptionsValues, KnownExtensionsAndProxyFile)
{
    vx::test::TestEnv env;
    // The list is a global shared with other tests, so its value is kept here and put back once
    // the extension checks are done.
    const QStringList valid = g_ValidHTMLExtensions;
    g_ValidHTMLExtensions = {QStringLiteral(".htm"), QStringLiteral(".php")};
    EXPECT_EQ(LoadKnownHTMLExtensions(), g_ValidHTMLExtensions); // nothing stored yet
    // The comma inside ".a,b" must come back as part of one extension, so the stored form can't
    // simply be split at commas.
    SaveKnownHTMLExtensions({QStringLiteral(".htm"), QStringLiteral(".a,b"), QStringLiteral(".shtml")});
    EXPECT_EQ(LoadKnownHTMLExtensions(),
              (QStringList{QStringLiteral(".htm"), QStringLiteral(".a,b"), QStringLiteral(".shtml")}));
    g_ValidHTMLExtensions = valid;

    const QString file = env.path(QStringLiteral("proxies.cfg"));
    // A file that does not exist gives an empty list, not an error.
    EXPECT_TRUE(LoadProxyListFile(file).isEmpty());
    SaveProxyListFile(file, {QStringLiteral("10.0.0.1:8080"), QStringLiteral("proxy.example:3128")});
    EXPECT_EQ(LoadProxyListFile(file),
              (QStringList{QStringLiteral("10.0.0.1:8080"), QStringLiteral("proxy.example:3128")}));
    // Saving must not leave a file with the ending ".temp" beside the list.
    EXPECT_FALSE(QFileInfo::exists(env.path(QStringLiteral("proxies.temp"))));
    // Windows line ends must not leave a carriage return on an entry, and the final line break
    // must not add an empty third one.
    env.writeFile(QStringLiteral("windows.cfg"), "a:1\r\nb:2\r\n");
    EXPECT_EQ(LoadProxyListFile(env.path(QStringLiteral("windows.cfg"))),
              (QStringList{QStringLiteral("a:1"), QStringLiteral("b:2")}));
}

} // namespace

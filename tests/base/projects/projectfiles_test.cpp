// The project browser's file work: free names, the move check, the quick
// header read, duplicating, deleting and clearing project files, site age.
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztProjectFiles.h"
#include "core/ztProjectLock.h"
#include "core/ztUtilsText.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using vx::test::TestEnv;

namespace {

const QString kIdA = QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
const QString kIdB = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

class ProjectFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedAppData = AppDataFolder;
        AppDataFolder = env.path(QStringLiteral("Documents/AppData/"));
        QDir().mkpath(AppDataFolder + QStringLiteral("Projects"));
        folder = env.path(QStringLiteral("Documents"));
    }
    void TearDown() override { AppDataFolder = m_savedAppData; }

    QString saveProject(const QString &name, const QString &title, const QString &url, const QString &id = kIdA)
    {
        TZTProject p;
        p.Title = title;
        p.URL = url;
        p.SetProjectID(id);
        const QString file = folder + QLatin1Char('/') + name;
        p.SaveToFile(file);
        return file;
    }
    QString dataFolder(const QString &id) const { return AppDataFolder + QStringLiteral("Projects/") + id; }
    void makeDataFolder(const QString &id) const
    {
        QDir().mkpath(dataFolder(id));
        QFile f(dataFolder(id) + QStringLiteral("/analysis.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
    }

    TestEnv env;
    QString folder;

private:
    QString m_savedAppData;
};

} // namespace

TEST(MessageFormat, MarkersFilledInOnePass)
{
    struct Case { const char *format; QStringList values; const char *expected; };
    const Case cases[] = {
        {"New folder (%d)", {"2"}, "New folder (2)"},
        {"%s (%d)", {"50%d off", "3"}, "50%d off (3)"},  // a value is never scanned again
        {"Step %d: %s", {"1", "Content"}, "Step 1: Content"},
        {"100%% done %s", {}, "100% done %s"},          // a marker without a value stays
        {"%x %", {"a"}, "%x %"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vx::formatMessage(QString::fromUtf8(c.format), c.values), QString::fromUtf8(c.expected)) << c.format;
}

TEST_F(ProjectFiles, FreeNamesCountUpFromTwo)
{
    const auto newFolder = [](int n) {
        return n == 1 ? QStringLiteral("New folder") : vx::formatMessage(QStringLiteral("New folder (%d)"), {QString::number(n)});
    };
    EXPECT_EQ(vx::firstFreeName(folder, newFolder), folder + QStringLiteral("/New folder"));
    QDir(folder).mkdir(QStringLiteral("New folder"));
    EXPECT_EQ(vx::firstFreeName(folder, newFolder), folder + QStringLiteral("/New folder (2)"));
    // A file of that name and a broken link take a name too.
    QFile(folder + QStringLiteral("/New folder (2)")).open(QIODevice::WriteOnly);
    QFile::link(folder + QStringLiteral("/nowhere"), folder + QStringLiteral("/New folder (3)"));
    EXPECT_EQ(vx::firstFreeName(folder + QLatin1Char('/'), newFolder), folder + QStringLiteral("/New folder (4)"));
}

TEST_F(ProjectFiles, MoveCheckComparesWholeComponents)
{
    struct Case { const char *item; const char *target; bool allowed; };
    const Case cases[] = {
        {"/p/ab", "/p/abc", true},          // a prefix of the name is no parent
        {"/p/ab", "/p/ab/sub", false},      // below itself
        {"/p/ab", "/p/AB/sub", false},      // letter case does not matter
        {"/p/ab", "/p/ab", false},          // into itself
        {"/p/ab/", "/p/ab", false},
        {"/p/x/site.sit", "/p/x", false},   // already there
        {"/p/x/site.sit", "/p/X/", false},
        {"/p/x/site.sit", "/p", true},
        {"/p/x", "/p/y", true},
        {"", "/p", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vx::canMoveInto(QString::fromLatin1(c.item), QString::fromLatin1(c.target)), c.allowed)
            << c.item << " -> " << c.target;
}

TEST_F(ProjectFiles, HeaderGivesTitleAndAddressByName)
{
    QString title, url;
    ASSERT_TRUE(vx::readProjectHeader(saveProject("a.sit", "My Site", "https://example.com/"), title, url));
    EXPECT_EQ(title, "My Site");
    EXPECT_EQ(url, "https://example.com/");

    // No title stored: the address is the address, the title empty.
    ASSERT_TRUE(vx::readProjectHeader(saveProject("b.sit", "", "https://untitled.example/"), title, url));
    EXPECT_EQ(title, "");
    EXPECT_EQ(url, "https://untitled.example/");

    // Neither: the next properties are not taken for them.
    TZTProject p;
    p.Comments = QStringLiteral("not a title");
    p.DescriptionShort = QStringLiteral("not an address");
    p.SaveToFile(folder + QStringLiteral("/c.sit"));
    EXPECT_FALSE(vx::readProjectHeader(folder + QStringLiteral("/c.sit"), title, url));
    EXPECT_TRUE(title.isEmpty() && url.isEmpty());
}

TEST_F(ProjectFiles, HeaderOfDamagedFilesIsEmpty)
{
    const QString good = saveProject("good.sit", "Title", "http://site.example/");
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    struct Case { const char *name; QByteArray content; };
    const Case cases[] = {
        {"text.sit", "just some text"},
        {"empty.sit", QByteArray()},
        {"cut.sit", bytes.left(30)},           // stops inside the title
        {"garbage.sit", QByteArray("TPF0") + QByteArray(200, '\xff')},
    };
    for (const Case &c : cases) {
        const QString file = env.writeFile(QStringLiteral("Documents/") + QLatin1String(c.name), c.content);
        QString title = "x", url = "y";
        vx::readProjectHeader(file, title, url);
        EXPECT_TRUE(url.isEmpty()) << c.name;
    }
    QString title, url;
    EXPECT_FALSE(vx::readProjectHeader(folder + QStringLiteral("/missing.sit"), title, url));
}

TEST_F(ProjectFiles, DuplicateGetsItsOwnID)
{
    const QString source = saveProject("site.sit", "Site", "http://site.example/");
    const QString copy = folder + QStringLiteral("/site - Copy.sit");
    vx::duplicateProjectFile(source, copy);
    TZTProject a, b;
    a.LoadFromFile(source);
    b.LoadFromFile(copy);
    EXPECT_EQ(a.ProjectID(), kIdA);
    EXPECT_NE(b.ProjectID(), kIdA);
    EXPECT_TRUE(vx::IsGuid(b.ProjectID()));
    EXPECT_EQ(b.URL, "http://site.example/");

    // The copy never replaces an existing file.
    EXPECT_THROW(vx::duplicateProjectFile(source, copy), vx::Error);
    TZTProject again;
    again.LoadFromFile(copy);
    EXPECT_EQ(again.ProjectID(), b.ProjectID());
}

TEST_F(ProjectFiles, DeleteRefusesTheOpenAndTheLockedProject)
{
    const QString open = saveProject("open.sit", "Open", "http://open.example/");
    const QString other = saveProject("other.sit", "Other", "http://other.example/");
    const QString free = saveProject("free.sit", "Free", "http://free.example/");
    QString owner;
    EXPECT_EQ(vx::projectFileRefusal(open, open, owner), vx::ProjectFileRefusal::OpenProject);
    // A lock held by another program, even of this same user.
    TLockFileStream lock = CreateLockFile(other);
    EXPECT_EQ(vx::projectFileRefusal(other, open, owner), vx::ProjectFileRefusal::LockedByOther);
    EXPECT_EQ(owner, GetComputerNameStr() + QLatin1Char('\\') + GetUserNameStr());
    EXPECT_EQ(vx::projectFileRefusal(free, open, owner), vx::ProjectFileRefusal::None);
    ReleaseLockFile(lock);
    EXPECT_EQ(vx::projectFileRefusal(other, QString(), owner), vx::ProjectFileRefusal::None);
}

TEST_F(ProjectFiles, DeleteTakesTheDataFolderOfAGuidOnly)
{
    makeDataFolder(kIdA);
    makeDataFolder(kIdB);
    const QString file = saveProject("site.sit", "Site", "http://site.example/", kIdA);
    QString error;
    ASSERT_TRUE(vx::deleteProjectFile(file, error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(dataFolder(kIdA)));
    EXPECT_TRUE(QFileInfo::exists(dataFolder(kIdB)));
}

TEST_F(ProjectFiles, HostileAndEmptyIDsDeleteNothing)
{
    makeDataFolder(kIdB);
    const QString projects = AppDataFolder + QStringLiteral("Projects");
    const QString outside = env.path(QStringLiteral("outside"));
    QDir().mkpath(outside);
    for (const QString &id : {QString(), QStringLiteral(".."), QStringLiteral("../../outside"),
                              QStringLiteral("/"), QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}/..")}) {
        // Written as stored text, as a crafted file would hold it.
        TZTProject p;
        p.URL = QStringLiteral("http://x.example/");
        p.SaveToFile(folder + QStringLiteral("/hostile.sit"));
        QFile f(folder + QStringLiteral("/hostile.sit"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        TZTProject probe;
        probe.LoadFromFile(folder + QStringLiteral("/hostile.sit"));
        const QByteArray stored = probe.ProjectID().toLatin1();
        bytes.replace(stored, id.toLatin1().leftJustified(stored.size(), ' ', true));
        env.writeFile(QStringLiteral("Documents/hostile.sit"), bytes);

        QString error;
        EXPECT_TRUE(vx::clearProjectCache(folder + QStringLiteral("/hostile.sit"), error));
        EXPECT_TRUE(vx::deleteProjectFile(folder + QStringLiteral("/hostile.sit"), error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo::exists(dataFolder(kIdB))) << id.toStdString();
        EXPECT_TRUE(QFileInfo(projects).isDir()) << id.toStdString();
        EXPECT_TRUE(QFileInfo(outside).isDir()) << id.toStdString();
    }
}

TEST_F(ProjectFiles, ClearCacheRemovesOnlyThatProjectsFolder)
{
    makeDataFolder(kIdA);
    makeDataFolder(kIdB);
    const QString file = saveProject("a.sit", "A", "http://a.example/", kIdA);
    QString error;
    EXPECT_TRUE(vx::clearProjectCache(file, error));
    EXPECT_FALSE(QFileInfo::exists(dataFolder(kIdA)));
    EXPECT_TRUE(QFileInfo::exists(dataFolder(kIdB)));
    EXPECT_TRUE(QFileInfo::exists(file));
    // Nothing left to clear, and a missing file: no error.
    EXPECT_TRUE(vx::clearProjectCache(file, error));
    EXPECT_TRUE(vx::clearProjectCache(folder + QStringLiteral("/missing.sit"), error));
}

TEST_F(ProjectFiles, MovesNeverReplace)
{
    const QString a = env.writeFile(QStringLiteral("Documents/a.sit"), "A");
    const QString b = env.writeFile(QStringLiteral("Documents/b.sit"), "B");
    QString error;
    EXPECT_FALSE(vx::moveNoReplace(a, b, error));
    EXPECT_FALSE(error.isEmpty());
    QFile f(b);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "B");
    EXPECT_TRUE(vx::moveNoReplace(a, folder + QStringLiteral("/c.sit"), error));
    EXPECT_FALSE(QFileInfo::exists(a));

    struct Case { const char *name; bool plain; };
    for (const Case &c : {Case{"site", true}, Case{"a b", true}, Case{"", false}, Case{".", false},
                          Case{"..", false}, Case{"x/y", false}, Case{"../up", false}})
        EXPECT_EQ(vx::isPlainName(QString::fromLatin1(c.name)), c.plain) << c.name;
}

TEST(SiteAge, MonthsAndYears)
{
    const TDateTime today = 45000;
    const auto age = [today](double days) {
        return vx::SiteAgeToStr(days < 0 ? 0 : today - days, today, "Unknown", "%d months", "> %d years");
    };
    EXPECT_EQ(age(-1), "Unknown");                    // none recorded
    EXPECT_EQ(vx::SiteAgeToStr(0.5, today, "Unknown", "%d months", "> %d years"), "Unknown");
    EXPECT_EQ(vx::SiteAgeToStr(today + 10, today, "Unknown", "%d months", "> %d years"), "Unknown");
    EXPECT_EQ(age(0), "1 months");
    EXPECT_EQ(age(5 * 30.4375 + 1), "6 months");     // 5 whole months: the text adds one
    EXPECT_EQ(age(12 * 30.4375 - 1), "12 months");
    EXPECT_EQ(age(12 * 30.4375), "> 1 years");
    EXPECT_EQ(age(25 * 30.4375 + 1), "> 2 years");
}

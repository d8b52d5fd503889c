/*
 * Checks the locks that let one program at a time have a project open, from the plain LockFile up
 * to the project lock with its 568-byte record, and then the lists of recent entries and the data
 * folders of projects. Tests that need a second process start a LockHolder, which runs
 * LockHolderProcess.Run there: it takes the lock it is told to, reports the outcome and waits
 * until it is released or killed. The folder tests redirect the global AppDataFolder to a
 * temporary tree and put it back, since other code shares it.
 */
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztProjectLock.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/LockFile.h"
#include "platform/Settings.h"

#include "support/LockHolder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

using vx::LockFile;
using vx::test::LockHolder;
using vx::test::TestEnv;

namespace {

// Has to match the suite and test name of the TEST below, because the second process is told by
// this name what to run.
const QString kHolderTest = QStringLiteral("LockHolderProcess.Run");

// Reads at most the given number of little-endian UTF-16 units and stops at the first zero, so a
// field filled to its end needs no terminator. There is no bounds check: the data must cover
// offset + 2 * units bytes, which the caller makes sure of by asserting the size first.
QString utf16At(const QByteArray &data, int offset, int units)
{
    QString s;
    for (int i = 0; i < units; ++i) {
        const quint16 u = qFromLittleEndian<quint16>(data.constData() + offset + 2 * i);
        if (!u)
            break;
        s.append(QChar(u));
    }
    return s;
}

} // namespace

// Run by LockHolder in a second process; skipped in a normal run.
TEST(LockHolderProcess, Run)
{
    // Orders exist only in a process that LockHolder started; without them there is nothing to do.
    const auto orders = LockHolder::orders();
    if (!orders)
        GTEST_SKIP() << "only run as the second process of a lock test";
    if (orders->kind == QLatin1String("file")) {
        LockFile lock(orders->path);
        const bool ok = lock.tryLock();
        // The lock is a local that lives through the wait and is let go when it leaves the scope.
        // The parent counts on this when it expects the file to be gone after release().
        LockHolder::reportAndWait(ok, lock.errorString());
    } else if (orders->kind == QLatin1String("project")) {
        try {
            // A project lock tells of failure by throwing, unlike LockFile, so the refusal is
            // reported from the catch block with the error's text.
            TLockFileStream stream = CreateLockFile(orders->path);
            LockHolder::reportAndWait(true);
            ReleaseLockFile(stream);
        } catch (const vx::Error &e) {
            LockHolder::reportAndWait(false, e.message());
        }
    } else {
        // Even an unknown order gets an answer, so that the parent sees a failure with its reason.
        LockHolder::reportAndWait(false, QStringLiteral("unknown kind"));
    }
}

TEST(LockFile, OneHolderAtATimeWithinOneProcess)
{
    TestEnv env;
    const QString path = env.path(QStringLiteral("a.~lock"));
    // Two objects in the same process must shut each other out just as two processes do. A lock
    // that the system ties to the process alone would let the second one in.
    LockFile first(path), second(path);
    ASSERT_TRUE(first.tryLock()) << first.errorString().toStdString();
    EXPECT_TRUE(LockFile::isHeld(path));
    EXPECT_FALSE(second.tryLock());
    EXPECT_FALSE(second.errorString().isEmpty());
    EXPECT_TRUE(QFile::exists(path)) << "a failed lock must leave the holder's file alone";

    first.unlock();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(LockFile::isHeld(path));
    ASSERT_TRUE(second.tryLock());
    second.unlock();
}

TEST(LockFile, StaleFileDoesNotBlock)
{
    TestEnv env;
    const QString path = env.writeFile(QStringLiteral("left.~lock"), "left by a crashed run");
    // The file's existence means nothing by itself; what counts is whether someone holds a lock on
    // it.
    EXPECT_FALSE(LockFile::isHeld(path));
    LockFile lock(path);
    ASSERT_TRUE(lock.tryLock()) << lock.errorString().toStdString();
    ASSERT_TRUE(lock.writeContent("new"));
    // The old 21 bytes must be gone completely, not just overwritten by the first three.
    EXPECT_EQ(vx::test::readFile(path), QByteArray("new"));
}

TEST(LockFile, ReleaseKeepsAFileThatIsNoLongerOurs)
{
    // Our file was removed from outside and someone else made and locked a
    // new one: letting go of ours must not remove theirs.
    TestEnv env;
    const QString path = env.path(QStringLiteral("b.~lock"));
    LockFile ours(path);
    ASSERT_TRUE(ours.tryLock());
    // On Unix this removes just the name. The first object still holds its open file, while the
    // next one creates a different file under the same path, so unlock() cannot go by the path
    // alone.
    QFile::remove(path);
    LockFile theirs(path);
    ASSERT_TRUE(theirs.tryLock());
    ours.unlock();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(LockFile::isHeld(path));
}

TEST(LockFile, UnwritableFolderIsAnErrorNotALock)
{
    TestEnv env;
    // The parent folder does not exist, so the file cannot be made. The caller gets a reason and
    // no lock, and the folder is not created for it.
    LockFile lock(env.path(QStringLiteral("missing/folder/c.~lock")));
    EXPECT_FALSE(lock.tryLock());
    EXPECT_FALSE(lock.isLocked());
    EXPECT_FALSE(lock.errorString().isEmpty());
}

TEST(LockFile, AnotherProcessHoldsItUntilItLetsGoOrDies)
{
    TestEnv env;
    const QString path = env.path(QStringLiteral("shared.~lock"));

    LockHolder holder(kHolderTest, QStringLiteral("file"), path);
    ASSERT_TRUE(holder.start()) << holder.report().toStdString();
    LockFile mine(path);
    EXPECT_TRUE(LockFile::isHeld(path));
    EXPECT_FALSE(mine.tryLock());
    EXPECT_TRUE(QFile::exists(path));
    // The next check comes at once, so the other process must have let go of the file by the time
    // this returns.
    holder.release();
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(mine.tryLock());

    // Now the other way round: while we hold it, the other process fails.
    LockHolder refused(kHolderTest, QStringLiteral("file"), path);
    EXPECT_FALSE(refused.start());
    EXPECT_TRUE(refused.report().startsWith(QLatin1String("@@failed"))) << refused.report().toStdString();
    // The end of a process that never got the lock must not remove the file of the one that has
    // it.
    refused.release();
    EXPECT_TRUE(QFile::exists(path));
    mine.unlock();

    // A holder that dies leaves its file behind, and it blocks nobody.
    LockHolder crashing(kHolderTest, QStringLiteral("file"), path);
    ASSERT_TRUE(crashing.start()) << crashing.report().toStdString();
    // The system drops the lock of a killed process, but nobody is left to delete the file.
    crashing.kill();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(LockFile::isHeld(path));
    EXPECT_TRUE(mine.tryLock());
}

TEST(ProjectLock, RecordHasItsExactLayout)
{
    TestEnv env;
    const QString project = env.writeFile(QStringLiteral("Projects/site.sit"), "x");
    // Fixes the time that goes into the record. The clock is shared, so it is reset as soon as the
    // lock is made.
    vx::setFixedNow(QDateTime(QDate(2024, 5, 17), QTime(13, 30, 0)));
    TLockFileStream stream = CreateLockFile(project);
    vx::resetClock();

    EXPECT_EQ(GetLockFileName(project), project + QStringLiteral(".~lock"));
    const QByteArray data = vx::test::readFile(project + QStringLiteral(".~lock"));
    // 261 UTF-16 units of owner take 522 bytes and 6 bytes of fill bring that to 528, where the
    // 8-byte time starts; the address follows at 536 with 16 units, or 32 bytes.
    ASSERT_EQ(data.size(), 568);
    const QString owner = (GetComputerNameStr() + QLatin1Char('\\') + GetUserNameStr()).trimmed();
    EXPECT_EQ(utf16At(data, 0, 261), owner);
    EXPECT_EQ(data.mid(owner.size() * 2, 528 - owner.size() * 2), QByteArray(528 - owner.size() * 2, '\0'))
        << "owner field and fill are zero after the text";
    // The eight bytes are read as a little-endian integer and their bits copied into a double,
    // which works whatever the byte order of the machine.
    const quint64 bits = qFromLittleEndian<quint64>(data.constData() + 528);
    double opened;
    std::memcpy(&opened, &bits, sizeof opened);
    // Days since 30 December 1899, with the time as a fraction: 17 May 2024 is day 45429, and
    // 13:30 is 13.5 / 24 = 0.5625.
    EXPECT_DOUBLE_EQ(opened, 45429.5625);
    const QString address = utf16At(data, 536, 16);
    // An address longer than its field is cut to 16 characters, so the expected text is cut the
    // same way.
    EXPECT_EQ(address, GetLocalIPAddress().left(16));
    EXPECT_EQ(data.mid(536 + address.size() * 2), QByteArray(32 - address.size() * 2, '\0'));

    ReleaseLockFile(stream);
    // Releasing also clears the caller's handle, which is why a second release can be harmless.
    EXPECT_EQ(stream, nullptr);
    EXPECT_FALSE(QFile::exists(project + QStringLiteral(".~lock")));
}

TEST(ProjectLock, RecordCutsLongTextsAndReadsBack)
{
    // The owner of 300 characters comes back with 261 and the address of 19 with 16. Both fields
    // are then full with no zero at the end, and reading must stop at the field's border.
    struct Case { QString owner, address; QString ownerBack, addressBack; } cases[] = {
        {QString(300, QLatin1Char('o')), QStringLiteral("192.168.100.200"),
         QString(261, QLatin1Char('o')), QStringLiteral("192.168.100.200")},
        {QStringLiteral("PC\\anna"), QStringLiteral("No. IP Address"),
         QStringLiteral("PC\\anna"), QStringLiteral("No. IP Address")},
        {QStringLiteral("PC\\\u00e9l\u00e8ve"), QStringLiteral("1234567890abcdefXYZ"),
         QStringLiteral("PC\\\u00e9l\u00e8ve"), QStringLiteral("1234567890abcdef")},
        {QString(), QString(), QString(), QString()},
    };
    for (const auto &c : cases) {
        TLockFileRec rec;
        rec.Owner = c.owner;
        rec.Address = c.address;
        // This value has an exact binary form, so it can be compared for equality after the round
        // trip.
        rec.Opened = 45000.25;
        const QByteArray bytes = rec.toBytes();
        ASSERT_EQ(bytes.size(), 568);
        const auto back = TLockFileRec::fromBytes(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Owner, c.ownerBack);
        EXPECT_EQ(back->Address, c.addressBack);
        EXPECT_EQ(back->Opened, 45000.25);
    }
    // Data of the wrong size gives no record at all, rather than one that is partly filled.
    EXPECT_FALSE(TLockFileRec::fromBytes(QByteArray(100, 'x')));
}

TEST(ProjectLock, SecondCreateFailsUntilReleased)
{
    TestEnv env;
    const QString project = env.writeFile(QStringLiteral("p.sit"), "x");
    TLockFileStream first = CreateLockFile(project);
    // The failed attempt must leave the first holder's file in place, as the next check shows.
    EXPECT_THROW(CreateLockFile(project), vx::Error);
    EXPECT_TRUE(QFile::exists(GetLockFileName(project)));
    ReleaseLockFile(first);
    TLockFileStream again = CreateLockFile(project);
    EXPECT_TRUE(again);
    ReleaseLockFile(again);
    ReleaseLockFile(again); // a second release does nothing
}

TEST(ProjectLock, ReadTellsWhoHoldsIt)
{
    TestEnv env;
    const QString project = env.writeFile(QStringLiteral("p.sit"), "x");
    const QString lockName = GetLockFileName(project);
    TLockFileRec rec;
    // Starts as true so that the false expected below proves that ReadLockFile sets it even when
    // it finds no file.
    bool other = true;

    EXPECT_FALSE(ReadLockFile(project, rec, other)) << "no lock file";
    EXPECT_FALSE(other);

    {
        TLockFileStream mine = CreateLockFile(project);
        ASSERT_TRUE(ReadLockFile(project, rec, other));
        EXPECT_FALSE(other) << "held by this user on this computer";
        EXPECT_EQ(rec.Owner, (GetComputerNameStr() + QLatin1Char('\\') + GetUserNameStr()).trimmed());
        ReleaseLockFile(mine);
    }

    struct Case { const char *what; QByteArray content; bool held; bool read; bool byOther; };
    TLockFileRec foreign;
    // The computer is the same and only the user differs, so the whole owner text has to be
    // compared and not just the computer's name.
    foreign.Owner = GetComputerNameStr() + QStringLiteral("\\someone-else");
    foreign.Address = QStringLiteral("10.0.0.7");
    foreign.Opened = 45000.5;
    // Only a held lock with a full record can be read. The record left behind is valid but nobody
    // holds it, and the 100 bytes are held but are no record, so neither is reported as another
    // user's.
    const Case cases[] = {
        {"another user, held", foreign.toBytes(), true, true, true},
        {"another user, left behind", foreign.toBytes(), false, false, false},
        {"100 bytes, held", QByteArray(100, '\1'), true, false, false},
    };
    for (const Case &c : cases) {
        LockFile holder(lockName);
        if (c.held) {
            ASSERT_TRUE(holder.tryLock());
            ASSERT_TRUE(holder.writeContent(c.content));
        } else {
            // Writes the file without locking it, as a crash would leave it. writeFile() takes a
            // path relative to the test's folder, and the project lies directly in it, so the bare
            // file name is enough.
            env.writeFile(QFileInfo(lockName).fileName(), c.content);
        }
        // Set to the opposite of what is expected, so a value that was never written cannot pass.
        other = !c.byOther;
        EXPECT_EQ(ReadLockFile(project, rec, other), c.read) << c.what;
        EXPECT_EQ(other, c.byOther) << c.what;
        if (c.read) {
            EXPECT_EQ(rec.Owner, foreign.Owner);
            EXPECT_EQ(rec.Address, foreign.Address);
            EXPECT_EQ(rec.Opened, foreign.Opened);
        }
        holder.unlock();
        // The row that was not held still has its file, which would otherwise carry over into the
        // next one.
        QFile::remove(lockName);
    }
}

TEST(ProjectLock, ProjectOpenInAnotherProgramCannotBeTaken)
{
    TestEnv env;
    const QString project = env.writeFile(QStringLiteral("Projects/shared.sit"), "x");
    LockHolder other(kHolderTest, QStringLiteral("project"), project);
    ASSERT_TRUE(other.start()) << other.report().toStdString();

    EXPECT_THROW(CreateLockFile(project), vx::Error);
    EXPECT_TRUE(QFile::exists(GetLockFileName(project)));
    TLockFileRec rec;
    bool byOther = true;
    EXPECT_TRUE(ReadLockFile(project, rec, byOther));
    // The record names user and computer but no process, so a second program of the same user does
    // not count as someone else.
    EXPECT_FALSE(byOther) << "the same user on the same computer";

    other.kill(); // a crash leaves the file, which then blocks nobody
    EXPECT_TRUE(QFile::exists(GetLockFileName(project)));
    EXPECT_FALSE(ReadLockFile(project, rec, byOther));
    TLockFileStream mine = CreateLockFile(project);
    // The new holder writes a full record of its own over the one that the killed process left.
    EXPECT_EQ(vx::test::readFile(GetLockFileName(project)).size(), 568);
    ReleaseLockFile(mine);
}

TEST(RecentLists, AddToMRU)
{
    // A new entry goes to the front, an equal one is removed even if its case differs ("A"
    // replaces "a"), and the list is then cut to max. A blank text changes nothing at all: with
    // max 2 the three entries stay. A max of 0 empties the list.
    struct Case { QStringList list; QString text; int max; QStringList expected; } cases[] = {
        {{"b", "a", "c"}, "a", 2, {"a", "b"}},
        {{"b", "a", "c"}, "  ", 2, {"b", "a", "c"}},
        {{"b", "a", "c"}, "", 5, {"b", "a", "c"}},
        {{"b", "a", "c"}, "A", 5, {"A", "b", "c"}},
        {{}, "x", 10, {"x"}},
        {{"x", "y"}, "z", 3, {"z", "x", "y"}},
        {{"x", "y"}, "z", 0, {}},
    };
    for (auto &c : cases) {
        QStringList list = c.list;
        AddToMRU(list, c.text, c.max);
        EXPECT_EQ(list, c.expected) << c.text.toStdString() << " max " << c.max;
    }
}

TEST(RecentLists, SaveAndLoadInTheMRUSection)
{
    TestEnv env;
    // A comma, quotes, a space and an empty last entry are where a list stored in an INI file
    // could be split or shortened on its way back.
    const QStringList saved{QStringLiteral("https://example.com/"), QStringLiteral("two words"),
                            QStringLiteral("a,b"), QStringLiteral("say \"hi\""), QStringLiteral("")};
    SaveMRU(saved, QStringLiteral("TfrmNewProjectWizard.edtURL"));
    // Loading replaces what was in the list, so "old" must be gone; a name that was never saved
    // leaves the list as it is.
    QStringList loaded{QStringLiteral("old")};
    LoadMRU(loaded, QStringLiteral("TfrmNewProjectWizard.edtURL"));
    EXPECT_EQ(loaded, saved);

    QStringList untouched{QStringLiteral("keep")};
    LoadMRU(untouched, QStringLiteral("NeverSaved"));
    EXPECT_EQ(untouched, QStringList{QStringLiteral("keep")});

    // Opens the settings file independently of SaveMRU, to see that the entries are in the group
    // where they belong.
    QSettings ini(vx::settingsFilePath(), QSettings::IniFormat);
    EXPECT_TRUE(ini.childGroups().contains(QStringLiteral("MRU")));
}

class ProjectFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedAppData = AppDataFolder;
        // The closing slash is needed because the paths in these tests are formed by simply
        // appending to this text.
        AppDataFolder = env.path(QStringLiteral("Documents/Vantrix 11/AppData/"));
        QDir().mkpath(AppDataFolder + QStringLiteral("Projects"));
    }
    // Later tests in the same process use the same global, so the old value has to return.
    void TearDown() override { AppDataFolder = m_savedAppData; }

    TestEnv env;
    QString m_savedAppData;
};

TEST_F(ProjectFolders, ValidIDGetsItsOwnFolder)
{
    const QString id = QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
    // Asking for the path creates nothing; forceProjectDataFolder() returns the same path and
    // makes the folder.
    const auto folder = vx::projectDataFolder(id);
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, AppDataFolder + QStringLiteral("Projects/") + id + QLatin1Char('/'));
    EXPECT_FALSE(QFileInfo::exists(*folder)) << "only asked, not made";
    EXPECT_EQ(vx::forceProjectDataFolder(id), *folder);
    EXPECT_TRUE(QFileInfo(*folder).isDir());

    // mid() strips the home folder and the slash after it, since writeFile() wants a relative
    // path. The file in a subfolder makes the deletion recursive.
    env.writeFile(folder->mid(env.home().size() + 1) + QStringLiteral("Analysis/technical.dat"), "x");
    EXPECT_TRUE(vx::deleteProjectDataFolder(id));
    EXPECT_FALSE(QFileInfo::exists(*folder));
    // Only the project's own folder goes; the one that holds all projects stays.
    EXPECT_TRUE(QFileInfo(AppDataFolder + QStringLiteral("Projects")).isDir());
    EXPECT_TRUE(vx::deleteProjectDataFolder(id)) << "nothing to delete is no failure";
}

TEST_F(ProjectFolders, EmptyOrHostileIDsAreRefusedAndDeleteNothing)
{
    const QString projects = AppDataFolder + QStringLiteral("Projects/");
    const QString rel = projects.mid(env.home().size() + 1);
    const QString other = env.writeFile(rel + QStringLiteral("{11111111-2222-3333-4444-555555555555}/keep.dat"), "x");
    const QString outside = env.writeFile(QStringLiteral("Documents/precious.txt"), "x");
    // Only a complete GUID in braces is accepted, so no ID can lead out of its folder. The one
    // ending in "/.." would resolve to Projects itself and take every project along, and the last
    // has 11 digits in its final group where 12 are due.
    for (const QString &id : {QString(), QStringLiteral(" "), QStringLiteral("."), QStringLiteral(".."),
                              QStringLiteral("../.."), QStringLiteral("/"), QStringLiteral("*"),
                              QStringLiteral("{11111111-2222-3333-4444-555555555555}/.."),
                              QStringLiteral("../../../Documents"), QStringLiteral("not-a-guid"),
                              QStringLiteral("{11111111-2222-3333-4444-55555555555}")}) {
        EXPECT_FALSE(vx::projectDataFolder(id)) << id.toStdString();
        EXPECT_FALSE(vx::deleteProjectDataFolder(id)) << id.toStdString();
        EXPECT_THROW(vx::forceProjectDataFolder(id), vx::Error) << id.toStdString();
    }
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFileInfo(projects).isDir());
}

TEST_F(ProjectFolders, DeletingNeverFollowsLinks)
{
    const QString outside = env.writeFile(QStringLiteral("Elsewhere/precious.txt"), "x");
    const QString id = QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
    const QString folder = vx::forceProjectDataFolder(id);
    // A recursive delete that walked through this link would reach precious.txt outside the
    // project.
    ASSERT_TRUE(QFile::link(env.path(QStringLiteral("Elsewhere")), folder + QStringLiteral("link")));
    EXPECT_TRUE(vx::deleteProjectDataFolder(id));
    EXPECT_TRUE(QFile::exists(outside));

    // The project folder itself a link: the link goes, the target stays.
    const QString linked = *vx::projectDataFolder(id);
    // chopped(1) takes off the closing slash, so that the link gets the folder's name and
    // isSymLink() later looks at the link and not at what it points to.
    ASSERT_TRUE(QFile::link(env.path(QStringLiteral("Elsewhere")), linked.chopped(1)));
    EXPECT_TRUE(vx::deleteProjectDataFolder(id));
    EXPECT_FALSE(QFileInfo(linked.chopped(1)).isSymLink());
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(ProjectFolders, NoFoldersSetUpNoPath)
{
    AppDataFolder.clear();
    // With no base folder the result must be empty; otherwise a relative "Projects/..." path would
    // point into whatever the working directory is.
    EXPECT_FALSE(vx::projectDataFolder(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}")));
}

TEST_F(ProjectFolders, ProjectsUseTheirID)
{
    const QString savedTemp = TempFolder;
    // The folder does not exist, which lets the check below show that asking for no project's
    // folder only returns the path.
    TempFolder = env.path(QStringLiteral("tmp/"));
    EXPECT_EQ(GetProjectFolder(nullptr), TempFolder);
    EXPECT_FALSE(QFileInfo::exists(TempFolder)) << "nothing is made for no project";
    TempFolder = savedTemp;
    DeleteProjectFolder(nullptr); // nothing

    TZTProject project;
    ASSERT_TRUE(project.SetProjectID(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}")));
    // Unlike projectDataFolder(), this also makes the folder.
    const QString folder = GetProjectFolder(&project);
    EXPECT_EQ(folder, AppDataFolder + QStringLiteral("Projects/{0F8FAD5B-D9CB-469F-A165-70867728950E}/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    DeleteProjectFolder(&project);
    EXPECT_FALSE(QFileInfo::exists(folder));

    // A project without an ID has no folder; nothing of the others goes.
    const QString other = env.writeFile(
        AppDataFolder.mid(env.home().size() + 1) + QStringLiteral("Projects/{11111111-2222-3333-4444-555555555555}/a.dat"), "x");
    TZTProject noID;
    // An empty ID is accepted by the project itself, but then asking for its folder throws and
    // deleting does nothing. Were the empty ID simply appended to the path, the delete would hit
    // the folder of all projects.
    ASSERT_TRUE(noID.SetProjectID(QString()));
    EXPECT_THROW(GetProjectFolder(&noID), vx::Error);
    DeleteProjectFolder(&noID);
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFileInfo(AppDataFolder + QStringLiteral("Projects")).isDir());
}

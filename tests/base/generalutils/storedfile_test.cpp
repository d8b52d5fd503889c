/*
 * Puts documents and raw bytes on disk through saves and copies, then checks what is left behind.
 * A save writes a temporary file beside the target and lets it take the target's name at the end,
 * so a failing save has to leave the old bytes and the Modified flag as they were. Each test works
 * in a new folder of its own and ends by reading the target back and, in many cases, by listing
 * that folder with hidden files included, which is how a stray temporary file shows up.
 */
#include "storedclasses_test.h"

#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "support/NearlyFullDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE leaves only this helper, not the calling test, and compiles here because the
// function returns void. The QFile closes at the end of the scope, so the bytes are on their way
// to the file system before the caller goes on.
void writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The Number a stored file holds.
int numberIn(const QString &file)
{
    // A new document each time, so the number can only come from the file and not from the object
    // that was saved.
    TShapeDoc doc;
    doc.LoadFromFile(file);
    return doc.Number;
}

// googletest builds a new fixture object for each test, so no test sees the files of another, and
// the QTemporaryDir deletes the folder with its contents when the object goes.
class StoredFile : public testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(StoredFile, SaveReplacesTheFileAndLoadReadsIt)
{
    const QString file = path("Project.sit");
    // The old bytes are no stored document. Finding the signature at the very start later shows
    // that they were replaced, not appended to.
    writeAll(file, "old content");

    TShapeDoc doc;
    doc.Number = 42;
    doc.Modified = true;
    doc.SaveToFile(file);
    EXPECT_FALSE(doc.Modified);
    // Saving to a given name does not make it the document's own name. Loading does, as the second
    // half of the test shows.
    EXPECT_TRUE(doc.FileName.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Project.sit"});
    EXPECT_TRUE(vx::test::readFile(file).startsWith("TPF0"));

    TShapeDoc back;
    // Set beforehand, so that the false checked below must come from the load.
    back.Modified = true;
    back.LoadFromFile(file);
    EXPECT_EQ(back.Number, 42);
    EXPECT_EQ(back.FileName, file);
    EXPECT_FALSE(back.Modified);
}

TEST_F(StoredFile, SaveUnderANewNameKeepsFileName)
{
    TShapeDoc doc;
    // The named save puts 1 into b.sit, the save without a name then puts 2 into a.sit. Had the
    // first save taken over the name, b.sit would hold 2 and a.sit would not exist.
    doc.FileName = path("a.sit");
    doc.Number = 1;
    doc.SaveToFile(path("b.sit"));
    doc.Number = 2;
    doc.SaveToFile();
    EXPECT_EQ(numberIn(path("a.sit")), 2);
    EXPECT_EQ(numberIn(path("b.sit")), 1);
}

// A target that cannot be replaced, even by root: a directory with a file in it.
TEST_F(StoredFile, FailedReplaceIsReportedAndKeepsModified)
{
    const QString target = path("Busy.sit");
    ASSERT_TRUE(QDir().mkpath(target));
    writeAll(target + "/keep", "");

    TShapeDoc doc;
    doc.Number = 7;
    doc.Modified = true;
    QString message;
    try {
        doc.SaveToFile(target);
        // FAIL records the failure and returns from the test. With googletest's default settings
        // it does not throw, so the handler below sees only what the save raises.
        FAIL() << "no error";
    } catch (const vx::Error &e) {
        message = e.message();
    }
    // The change is still unsaved, so the flag has to go on saying so.
    EXPECT_TRUE(doc.Modified);
    EXPECT_TRUE(QFile::exists(target + "/keep"));
    // The new content is not lost: the message names the file that holds it.
    const QStringList temps = QDir(dir.path()).entryList({"Busy.sit.*.temp"}, QDir::Files);
    // A fatal check, because the lines below take the first element of the list.
    ASSERT_EQ(temps.size(), 1);
    EXPECT_TRUE(message.contains(temps.first())) << message.toStdString();
    // This is the system's own wording for the refused replacement, passed on inside the message.
    EXPECT_TRUE(message.contains("Is a directory")) << message.toStdString();
    // The temporary file is a complete document that loads like any other, so the work can be
    // recovered from it.
    EXPECT_EQ(numberIn(path(temps.first())), 7);
}

TEST_F(StoredFile, TempFileThatCannotBeCreatedLeavesTheOldFile)
{
    vx::test::NearlyFullDisk disk(path("disk"));
    const QString target = disk.folder() + "/Doc.sit";
    TShapeDoc doc;
    doc.Number = 1;
    // The first save must come while the folder can still be written to, as it creates the old
    // file that has to survive.
    doc.SaveToFile(target);
    // Where the helper cannot take the write permission away, the save below would succeed and the
    // test would prove nothing, so it is skipped.
    if (!disk.makeReadOnly())
        GTEST_SKIP() << "no way to make a folder read-only here";

    doc.Number = 2;
    doc.Modified = true;
    try {
        doc.SaveToFile(target);
        FAIL() << "no error";
    } catch (const vx::Error &e) {
        EXPECT_TRUE(e.message().contains(disk.readOnlyErrorText())) << e.message().toStdString();
    }
    EXPECT_TRUE(doc.Modified);
    // Still the 1 of the first save, although the document in memory holds 2.
    EXPECT_EQ(numberIn(target), 1);
}

TEST_F(StoredFile, ReadOnlyFileIsNotReplacedAndPermissionsAreKept)
{
    const QString target = path("Doc.sit");
    TShapeDoc doc;
    doc.Number = 1;
    doc.SaveToFile(target);
    const auto privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Rights narrower than a new file usually gets. A save that swapped in a file with default
    // rights would widen them, and the next check would notice.
    ASSERT_TRUE(QFile::setPermissions(target, privateFile));
    doc.Number = 2;
    doc.SaveToFile(target);
    // Qt reports the rights of the current user in a nibble of their own, 0x0700, besides those of
    // the owner. For this file the call can give 0x6600, and the mask leaves 0x6000, which equals
    // the two owner flags.
    EXPECT_EQ(QFile::permissions(target) & 0x7077, privateFile);  // owner, group, other

    // On Unix a rename needs write permission on the folder, not on the file it replaces. A
    // read-only target would therefore not stop the replacement by itself, and the save has to
    // refuse it.
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    doc.Number = 3;
    doc.Modified = true;
    EXPECT_THROW(doc.SaveToFile(target), vx::Error);
    EXPECT_TRUE(doc.Modified);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Doc.sit"});
    // The 2 comes from the second save. The refused third one left neither its number nor a
    // temporary file.
    EXPECT_EQ(numberIn(target), 2);
}

TEST_F(StoredFile, FailedWriteRemovesTheTempFileAndLeavesTheOldFile)
{
    // SaveToFile is inherited and reaches this override through the virtual call, so the failure
    // happens inside the real save path, after some bytes have already gone out.
    class TFailingDoc : public TShapeDoc
    {
    public:
        void SaveToStream(QIODevice &stream) const override
        {
            stream.write("partial");
            throw vx::Error("disk full");
        }
    };
    const QString target = path("Doc.sit");
    writeAll(target, "old");

    TFailingDoc doc;
    doc.Modified = true;
    EXPECT_THROW(doc.SaveToFile(target), vx::Error);
    EXPECT_TRUE(doc.Modified);
    // Compared as bytes, since "old" is not a document that could be loaded.
    EXPECT_EQ(vx::test::readFile(target), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Doc.sit"});
}

TEST_F(StoredFile, LoadingMissingAndDamagedFiles)
{
    TShapeDoc doc;
    EXPECT_THROW(doc.LoadFromFile(path("missing.sit")), vx::Error);
    // A load that raises does not take over the name it was given.
    EXPECT_TRUE(doc.FileName.isEmpty());

    doc.FileName = path("missing.sit");
    // Without an argument the load uses FileName and stays silent about a missing file, while the
    // call with an explicit name above raises for the same path.
    EXPECT_NO_THROW(doc.LoadFromFile());

    // A damaged file still counts as loaded from that name.
    TShapeDoc good;
    good.Number = 9;
    good.Text = "text";
    good.SaveToFile(path("cut.sit"));
    const QByteArray bytes = vx::test::readFile(path("cut.sit"));
    // indexOf gives the start of the property name. Adding 6 keeps its four letters and two more
    // bytes, so the data ends before the text itself, while Number is still whole.
    writeAll(path("cut.sit"), bytes.left(bytes.indexOf("Text") + 6));

    // The log lives outside the documents and may hold entries of earlier loads. Emptied here, it
    // shows what the damaged load alone adds.
    loadedLog().clear();
    TShapeDoc damaged;
    damaged.Modified = true;
    damaged.LoadFromFile(path("cut.sit"));
    // What was read before the cut stays in the document. Text, where the data ends, remains
    // empty.
    EXPECT_EQ(damaged.Number, 9);
    EXPECT_TRUE(damaged.Text.isEmpty());
    EXPECT_EQ(damaged.FileName, path("cut.sit"));
    EXPECT_FALSE(damaged.Modified);
    EXPECT_TRUE(loadedLog().isEmpty());

    TShapeDoc quiet;
    quiet.FileName = path("cut.sit");
    // The form without an argument treats the same damage alike: no exception, and the number read
    // so far is kept.
    EXPECT_NO_THROW(quiet.LoadFromFile());
    EXPECT_EQ(quiet.Number, 9);
}

// Saves of different files in one folder each have their own temporary file,
// and a user's own "<name>.temp" is none of them.
TEST_F(StoredFile, ConcurrentSavesInOneFolderNeverMix)
{
    writeAll(path("a.temp"), "the user's own notes");
    // Both threads count into these, so they are atomic, and the test's own thread checks them
    // once after both have finished.
    std::atomic<int> errors{0}, wrongReads{0};
    // The lambda holds references to locals of the test. They stay valid because both threads are
    // waited for before the test ends.
    const auto saveMany = [&](const QString &name) {
        for (int i = 0; i < 300; ++i) {
            // The bytes differ by file and by round: round 7 of a.html is "a.html7" fifty times,
            // 350 bytes. Content from the other file or from an earlier round cannot pass for it.
            const QByteArray content = (name + QString::number(i)).toUtf8().repeated(50);
            try {
                vx::saveFileSafely(path(name), [&](QIODevice &out) { out.write(content); });
            } catch (const vx::Error &) {
                ++errors;
                // After a failed save the file rightly holds an earlier round, so comparing it
                // would count one failure twice.
                continue;
            }
            if (vx::test::readFile(path(name)) != content)
                ++wrongReads;
        }
    };
    // QThread::create leaves the thread object to its caller, and a QThread must not be destroyed
    // while it runs. The two waits below see to that. The names share the stem "a", so temporary
    // names built from the stem alone would collide.
    std::unique_ptr<QThread> html(QThread::create(saveMany, QStringLiteral("a.html")));
    std::unique_ptr<QThread> csv(QThread::create(saveMany, QStringLiteral("a.csv")));
    html->start();
    csv->start();
    html->wait();
    csv->wait();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(wrongReads, 0);
    EXPECT_EQ(vx::test::readFile(path("a.temp")), "the user's own notes");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"a.csv", "a.html", "a.temp"}));
}

// A crash in the middle of a save must not leave a copy of a private file
// that others may read: the temporary file has the target's rights from the start.
TEST_F(StoredFile, TempFileHasTheTargetsPermissionsWhileWritten)
{
    const QString target = path("private.dat");
    writeAll(target, "old");
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QStringList seen;
    // The callback runs between the creation of the temporary file and the replacement, the one
    // moment at which its rights can be looked at.
    vx::saveFileSafely(target, [&](QIODevice &out) {
        out.write("new");
        for (const QFileInfo &f : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden)) {
            if (f.fileName() == "private.dat")
                continue;
            struct stat st{};
            // Inside the lambda a failed ASSERT leaves only the lambda. The list then lacks its
            // entry, and the comparison after the save fails as well.
            ASSERT_EQ(::stat(QFile::encodeName(f.filePath()).constData(), &st), 0);
            // The bool is formatted as a number and the mode in octal, so a ".temp" file with mode
            // 0600 gives "1 600". The single expected entry also proves that there is just one
            // extra file.
            seen << QStringLiteral("%1 %2").arg(f.fileName().endsWith(".temp")).arg(st.st_mode & 0777, 0, 8);
        }
    });
    EXPECT_EQ(seen, QStringList{"1 600"});
    EXPECT_EQ(vx::test::readFile(target), "new");
}

// A disk that fills up while the file is written: the save fails with the
// system's reason, the old file stays whole and no temporary file is left.
TEST_F(StoredFile, ShortWriteOnAFullDiskIsReportedWithItsCause)
{
    vx::test::NearlyFullDisk disk(path("disk"));
    const QString target = disk.folder() + "/site.html";
    const QByteArray old(1000, 'o');
    vx::saveFileSafely(target, [&](QIODevice &out) { out.write(old); });

    // Room for 8192 of 65536 bytes: enough to begin the file, too little to finish it, so the
    // failure falls into the writing and not into the creation.
    disk.leaveRoom(8192);
    const QByteArray big(64 * 1024, 'n');
    try {
        vx::saveFileSafely(target, [&](QIODevice &out) { out.write(big); });
        FAIL() << "a short write was taken for a save";
    } catch (const vx::Error &e) {
        EXPECT_TRUE(e.message().contains(disk.errorText())) << e.message().toStdString();
        // "Unknown error" is what a QIODevice reports when it has recorded no reason, so it would
        // mean that the cause got lost on the way.
        EXPECT_FALSE(e.message().contains("Unknown error")) << e.message().toStdString();
    }
    disk.release();
    EXPECT_EQ(vx::test::readFile(target), old);
    QStringList left = QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden);
    // The helper's own file that takes up the space is no leftover of the save. removeAll does
    // nothing if it is already gone.
    left.removeAll(".filler");
    EXPECT_EQ(left, QStringList{"site.html"});
}

// A save killed on the way leaves its temporary file; the next save of that
// file removes it. Files that only look alike, and the file of a save still
// under way, stay.
TEST_F(StoredFile, LeftoversOfKilledSavesGoWithTheNextSave)
{
    const QString target = path("social.bookmarks");
    writeAll(target, "old");
    // The shape that is cleared away: the target's full name, a dot, six letters or digits, and
    // ".temp".
    const QStringList leftovers{"social.bookmarks.AbC123.temp", "social.bookmarks.zzzzzz.temp"};
    // Near misses, such as no middle part, five or seven characters, a hyphen, something after the
    // suffix, a longer or shorter name in front, or the suffix in capitals.
    const QStringList foreign{
        "social.bookmarks.temp",        "social.bookmarks.ABCDE.temp",     "social.bookmarks.ABCDEFG.temp",
        "social.bookmarks.AB-DEF.temp", "social.bookmarks.ABCDEF.temp.txt", "xsocial.bookmarks.ABCDEF.temp",
        "social.ABCDEF.temp",           "other.dat.ABCDEF.temp",           "social.bookmarks.ABCDEF.TEMP",
    };
    for (const QString &name : leftovers + foreign)
        writeAll(path(name), "x");
    // Not a file of its own: a link to one, and a folder.
    writeAll(path("linked"), "keep");
    // Both the link and the folder fit the leftover pattern by name, so only their kind can spare
    // them.
    ASSERT_TRUE(QFile::link(path("linked"), path("social.bookmarks.LINKED.temp")));
    ASSERT_TRUE(QDir().mkpath(path("social.bookmarks.FOLDER.temp")));

    // A second save while the first one writes: neither takes the other's file.
    vx::saveFileSafely(target, [&](QIODevice &out) {
        out.write("outer");
        // The inner save starts and ends while the outer temporary file is open. Its clearing up
        // meets a name that fits the pattern and must still leave it, or the outer save would have
        // nothing to put in place. The outer replacement comes last, so "outer" is what remains.
        EXPECT_NO_THROW(vx::saveFileSafely(target, [](QIODevice &inner) { inner.write("inner"); }));
    });
    EXPECT_EQ(vx::test::readFile(target), "outer");

    QStringList expected = foreign;
    expected << "linked" << "social.bookmarks" << "social.bookmarks.LINKED.temp";
    expected.sort();
    // QDir counts a link whose target is gone as a system entry, so the System flag keeps such a
    // link in the list. Folders are not listed, which is why the folder has a check of its own.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
    EXPECT_TRUE(QFileInfo(path("social.bookmarks.FOLDER.temp")).isDir());
    EXPECT_EQ(vx::test::readFile(path("linked")), "keep");
}

// Files that hold secrets are the owner's alone, also when an older version
// wrote them readable by all, and while they are written.
TEST_F(StoredFile, OwnerOnlyFilesAreWrittenForTheOwnerAlone)
{
    // -1 stands for a file that cannot be examined and can never equal 0600.
    const auto modeOf = [](const QString &file) {
        struct stat st{};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    const QString old = path("google.bin");
    writeAll(old, "old");
    // These flags make 0644. An ordinary save would carry them over to the new file, so the test
    // shows that OwnerOnly overrules the target's rights.
    ASSERT_TRUE(QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                               | QFileDevice::ReadOther));
    for (const QString &file : {old, path("new.bin")}) {
        // Stays -1 if the callback does not run or leaves early at its ASSERT, so a check that
        // never took place cannot pass.
        int whileWritten = -1;
        vx::saveFileSafely(
            file,
            [&](QIODevice &out) {
                out.write("secret");
                const QStringList temps = QDir(dir.path()).entryList({QFileInfo(file).fileName() + ".*.temp"});
                ASSERT_EQ(temps.size(), 1);
                whileWritten = modeOf(path(temps.first()));
            },
            vx::FileAccess::OwnerOnly);
        EXPECT_EQ(whileWritten, 0600) << file.toStdString();
        EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
    }
}

TEST_F(StoredFile, CopiesReplaceTheTargetOrLeaveItAsItWas)
{
    vx::test::NearlyFullDisk disk(path("disk"));
    const QString source = path("page.html");
    writeAll(source, QByteArray(64 * 1024, 'n'));
    struct Case
    {
        const char *what;
        QString from, to;
        qint64 room; // -1: room enough
        QByteArray expected;
        bool fails;
    };
    const QString target = disk.folder() + "/copy.html";
    const Case cases[] = {
        {"over an older file", source, target, -1, QByteArray(64 * 1024, 'n'), false},
        {"a file over itself", source, source, -1, QByteArray(64 * 1024, 'n'), false},
        {"from a file that is not there", path("missing.html"), target, -1, "old", true},
        {"onto a full disk", source, target, 4096, "old", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Frees the space the case before may have filled, as "old" could not be written
        // otherwise.
        disk.release();
        // In the case of a file over itself the target is the source, and writing "old" there
        // would destroy what is to be copied.
        if (c.to == target)
            writeAll(target, "old");
        // Only after "old" is in place. With 4096 bytes left, the 65536 of the source cannot fit.
        if (c.room >= 0)
            disk.leaveRoom(c.room);
        QString error;
        try {
            vx::copyFileSafely(c.from, c.to);
        } catch (const vx::Error &e) {
            error = e.message();
        }
        disk.release();
        // An empty text means that nothing was raised, so it is compared with the expected outcome
        // in both directions.
        EXPECT_EQ(!error.isEmpty(), c.fails) << error.toStdString();
        if (c.fails) {
            // The message has to name the file at fault: the destination when space ran out, the
            // source when it could not be read.
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(c.room >= 0 ? c.to : c.from))) << error.toStdString();
        }
        EXPECT_EQ(vx::test::readFile(c.to), c.expected);
    }
    QStringList left = QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(".filler");
    EXPECT_EQ(left, QStringList{"copy.html"});
}

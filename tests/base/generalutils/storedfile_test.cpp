#include "storedclasses_test.h"

#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The Number a stored file holds.
int numberIn(const QString &file)
{
    TShapeDoc doc;
    doc.LoadFromFile(file);
    return doc.Number;
}

class StoredFile : public testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST(SafeSave, TempNameReplacesTheExtension)
{
    const struct
    {
        const char *target, *temp;
    } cases[] = {
        {"/p/Project.sit", "/p/Project.temp"},
        {"/p/a.b.sit", "/p/a.b.temp"},
        {"/p.d/Project", "/p.d/Project.temp"},
        {"/p/.hidden", "/p/.hidden.temp"},
        {"/p/x.temp", "/p/x.temp.temp"},
        {"Project.sit", "Project.temp"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vx::tempSaveName(c.target), c.temp) << c.target;
}

TEST_F(StoredFile, SaveReplacesTheFileAndLoadReadsIt)
{
    const QString file = path("Project.sit");
    writeAll(file, "old content");

    TShapeDoc doc;
    doc.Number = 42;
    doc.Modified = true;
    doc.SaveToFile(file);
    EXPECT_FALSE(doc.Modified);
    EXPECT_TRUE(doc.FileName.isEmpty());
    EXPECT_FALSE(QFile::exists(path("Project.temp")));
    EXPECT_TRUE(readAll(file).startsWith("TPF0"));

    TShapeDoc back;
    back.Modified = true;
    back.LoadFromFile(file);
    EXPECT_EQ(back.Number, 42);
    EXPECT_EQ(back.FileName, file);
    EXPECT_FALSE(back.Modified);
}

TEST_F(StoredFile, SaveUnderANewNameKeepsFileName)
{
    TShapeDoc doc;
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
    try {
        doc.SaveToFile(target);
        FAIL() << "no error";
    } catch (const vx::Error &e) {
        EXPECT_TRUE(e.message().contains("Busy.temp")) << e.message().toStdString();
    }
    EXPECT_TRUE(doc.Modified);
    EXPECT_TRUE(QFile::exists(target + "/keep"));
    EXPECT_EQ(numberIn(path("Busy.temp")), 7); // the new content is not lost
}

TEST_F(StoredFile, TempFileThatCannotBeCreatedLeavesTheOldFile)
{
    const QString target = path("Doc.sit");
    TShapeDoc doc;
    doc.Number = 1;
    doc.SaveToFile(target);
    ASSERT_TRUE(QDir().mkpath(path("Doc.temp/sub")));

    doc.Number = 2;
    doc.Modified = true;
    EXPECT_THROW(doc.SaveToFile(target), vx::Error);
    EXPECT_TRUE(doc.Modified);
    EXPECT_EQ(numberIn(target), 1);
}

TEST_F(StoredFile, ReadOnlyFileIsNotReplacedAndPermissionsAreKept)
{
    const QString target = path("Doc.sit");
    TShapeDoc doc;
    doc.Number = 1;
    doc.SaveToFile(target);
    const auto privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(target, privateFile));
    doc.Number = 2;
    doc.SaveToFile(target);
    EXPECT_EQ(QFile::permissions(target) & 0x7077, privateFile);  // owner, group, other

    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    doc.Number = 3;
    doc.Modified = true;
    EXPECT_THROW(doc.SaveToFile(target), vx::Error);
    EXPECT_TRUE(doc.Modified);
    EXPECT_FALSE(QFile::exists(path("Doc.temp")));
    EXPECT_EQ(numberIn(target), 2);
}

TEST_F(StoredFile, FailedWriteRemovesTheTempFileAndLeavesTheOldFile)
{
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
    EXPECT_EQ(readAll(target), "old");
    EXPECT_FALSE(QFile::exists(path("Doc.temp")));
}

TEST_F(StoredFile, LoadingMissingAndDamagedFiles)
{
    TShapeDoc doc;
    EXPECT_THROW(doc.LoadFromFile(path("missing.sit")), vx::Error);
    EXPECT_TRUE(doc.FileName.isEmpty());

    doc.FileName = path("missing.sit");
    EXPECT_NO_THROW(doc.LoadFromFile());

    // A damaged file still counts as loaded from that name.
    TShapeDoc good;
    good.Number = 9;
    good.Text = "text";
    good.SaveToFile(path("cut.sit"));
    const QByteArray bytes = readAll(path("cut.sit"));
    writeAll(path("cut.sit"), bytes.left(bytes.indexOf("Text") + 6));

    loadedLog().clear();
    TShapeDoc damaged;
    damaged.Modified = true;
    damaged.LoadFromFile(path("cut.sit"));
    EXPECT_EQ(damaged.Number, 9);
    EXPECT_TRUE(damaged.Text.isEmpty());
    EXPECT_EQ(damaged.FileName, path("cut.sit"));
    EXPECT_FALSE(damaged.Modified);
    EXPECT_TRUE(loadedLog().isEmpty());

    TShapeDoc quiet;
    quiet.FileName = path("cut.sit");
    EXPECT_NO_THROW(quiet.LoadFromFile());
    EXPECT_EQ(quiet.Number, 9);
}

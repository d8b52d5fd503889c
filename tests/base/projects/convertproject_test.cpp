// The converter of older project files: loaded only from the program's own
// folder by its full path, refused onto its own source.
#include "support/TestPaths.h"
#include "core/ztConvertProject.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using vx::test::TestEnv;

namespace {

const QString kStub = (vxBinaryDir() + QStringLiteral("/tests/libs/halvret_testlib.so"));

class ConvertProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        programFolder = env.path(QStringLiteral("program"));
        QDir().mkpath(programFolder);
        vx::setConverterFolder(programFolder);
    }
    void TearDown() override { vx::setConverterFolder(QString()); }
    void installStub(const QString &folder)
    {
        ASSERT_TRUE(QFile::exists(kStub)) << kStub.toStdString();
        QFile::remove(folder + QLatin1Char('/') + QLatin1String(vx::kConverterLibrary));
        ASSERT_TRUE(QFile::copy(kStub, folder + QLatin1Char('/') + QLatin1String(vx::kConverterLibrary)));
    }
    QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    TestEnv env;
    QString programFolder;
};

} // namespace

TEST_F(ConvertProject, ConvertsThroughTheLibraryInTheProgramFolder)
{
    installStub(programFolder);
    const QString old = env.writeFile(QStringLiteral("old/site.sit"), "OLD project");
    const QString bad = env.writeFile(QStringLiteral("old/bad.sit"), "not old");
    const QString target = env.path(QStringLiteral("Documents/site.sit"));
    QDir().mkpath(env.path(QStringLiteral("Documents")));
    EXPECT_EQ(vx::convertOldProject(old, target), vx::ConvertResult::Converted);
    EXPECT_EQ(read(target), "NEW project");
    EXPECT_EQ(vx::convertOldProject(bad, env.path(QStringLiteral("Documents/bad.sit"))), vx::ConvertResult::Failed);
}

TEST_F(ConvertProject, LibraryOnlyFromTheProgramFolder)
{
    // Present on the library search path but not beside the program: missing.
    const QString searchPath = env.path(QStringLiteral("lib"));
    QDir().mkpath(searchPath);
    installStub(searchPath);
    env.setEnv("LD_LIBRARY_PATH", searchPath.toLocal8Bit());
    const QString old = env.writeFile(QStringLiteral("old/site.sit"), "OLD project");
    EXPECT_EQ(vx::convertOldProject(old, env.path(QStringLiteral("new.sit"))), vx::ConvertResult::LibraryMissing);
    EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("new.sit"))));

    // A file of that name that is no library: missing as well.
    env.writeFile(QStringLiteral("program/") + QLatin1String(vx::kConverterLibrary), "not a library");
    EXPECT_EQ(vx::convertOldProject(old, env.path(QStringLiteral("new.sit"))), vx::ConvertResult::LibraryMissing);
}

TEST_F(ConvertProject, NeverOntoItsOwnSource)
{
    installStub(programFolder);
    const QString old = env.writeFile(QStringLiteral("Documents/site.sit"), "OLD project");
    QFile::link(old, env.path(QStringLiteral("Documents/link.sit")));
    for (const QString &target : {old, env.path(QStringLiteral("Documents/../Documents/site.sit")),
                                  env.path(QStringLiteral("Documents/link.sit"))})
        EXPECT_EQ(vx::convertOldProject(old, target), vx::ConvertResult::SameFile) << target.toStdString();
    EXPECT_EQ(read(old), "OLD project");
}

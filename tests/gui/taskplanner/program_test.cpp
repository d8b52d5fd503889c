// The vantrix_tp program itself: one planner per user.
#include "support/TestPaths.h"
#include "platform/LockFile.h"
#include "platform/Wait.h"

#include "support/TestEnv.h"

#include <QProcess>

#include <gtest/gtest.h>

using vx::test::TestEnv;

TEST(PlannerProgram, SecondStartEndsAtOnce)
{
    TestEnv env;
    const QString program = (vxBinaryDir() + QStringLiteral("/bin/vantrix_tp"));
    const QString lock = env.runtimeDir() + QStringLiteral("/vantrix11/VantrixTaskPlanner10Mutex.lock");

    QProcess first;
    first.setProgram(program);
    first.setArguments({QStringLiteral("/BG")}); // capitals: still the background start
    first.start();
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(vx::waitUntil([&] { return vx::LockFile::isHeld(lock); }, 30000))
        << first.readAllStandardError().toStdString();

    QProcess second;
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    first.waitForFinished(10000);
}

// No lock can be made (a file stands where the private folder belongs): the
// planner says why and ends, instead of running beside another planner.
TEST(PlannerProgram, ALockThatCannotBeMadeIsSaidAndEndsTheStart)
{
    TestEnv env;
    env.writeFile(QStringLiteral("runtime/vantrix11"), "not a folder");
    QProcess planner;
    planner.start((vxBinaryDir() + QStringLiteral("/bin/vantrix_tp")), {QStringLiteral("/bg")});
    ASSERT_TRUE(planner.waitForFinished(30000));
    EXPECT_EQ(planner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(planner.exitCode(), 1);
    EXPECT_TRUE(planner.readAllStandardError().contains("cannot create its lock file"));
}

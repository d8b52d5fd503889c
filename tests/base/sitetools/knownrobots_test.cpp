// robots.dat, the list of known robots: its lines as the record dialog
// offers them, the built-in entry first.
#include "sitetools/ztKnownRobots.h"

#include "support/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(KnownRobots, LinesGiveRobotAndDescription)
{
    const QList<TKnownRobot> robots =
        ParseKnownRobots(QStringLiteral("examplebot\n  \n examplebot2 # Example # crawler \r\n# no robot\r"));
    const QList<std::pair<QString, QString>> expected{{"*", "All robots"},
                                                      {"examplebot", "examplebot"},
                                                      {"examplebot2", "Example # crawler"},
                                                      {"", "no robot"}};
    ASSERT_EQ(robots.size(), expected.size());
    for (qsizetype i = 0; i < robots.size(); ++i) {
        EXPECT_EQ(robots[i].Robot, expected[i].first) << i;
        EXPECT_EQ(robots[i].Description, expected[i].second) << i;
    }
}

TEST(KnownRobots, MissingOrUnreadableFileLeavesTheBuiltInEntry)
{
    vx::test::TestEnv env;
    QDir().mkpath(env.path(QStringLiteral("folder.dat")));
    for (const QString &file : {env.path(QStringLiteral("missing.dat")), env.path(QStringLiteral("folder.dat"))}) {
        const QList<TKnownRobot> robots = LoadKnownRobots(file);
        ASSERT_EQ(robots.size(), 1) << file.toStdString();
        EXPECT_EQ(robots[0].Robot, QStringLiteral("*"));
    }
    // Read as robots.txt files are: a UTF-8 mark is no part of the first robot.
    const QString file = env.writeFile(QStringLiteral("robots.dat"), "\xEF\xBB\xBFm\xC3\xBC" "bot # M\xC3\xBC\n");
    const QList<TKnownRobot> robots = LoadKnownRobots(file);
    ASSERT_EQ(robots.size(), 2);
    EXPECT_EQ(robots[1].Robot, QStringLiteral("mübot"));
    EXPECT_EQ(robots[1].Description, QStringLiteral("Mü"));
}

} // namespace

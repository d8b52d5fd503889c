/*
 * Checks what the program's globals hold after set-up, with the folders resolved inside a test
 * environment, and that a second InitializeGlobals changes nothing while ReinitializeGlobals
 * builds the values anew.
 */
#include "core/ztGlobals.h"

#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

TEST(ztGlobals, LoadTimeValues)
{
    vx::test::TestEnv env;
    // Has to follow the creation of env, or the folders would still be those worked out from the
    // earlier environment.
    ReinitializeGlobals();

    ASSERT_EQ(UserAgents.size(), 7);
    EXPECT_TRUE(UserAgents.first().endsWith(QLatin1String("Edge/13.10586")));
    EXPECT_EQ(UserAgents.last(), QStringLiteral("Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0;)"));

    const QLocale locale = QLocale::system();
    EXPECT_EQ(DateTimeFormat, locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ')
                                  + locale.timeFormat(QLocale::ShortFormat));

    EXPECT_EQ(DataFolder, env.dataHome() + QStringLiteral("/Orvanta/Vantrix 11/"));
    EXPECT_TRUE(QDir(DataFolder).exists());
    EXPECT_EQ(RobotsFile, DataFolder + QStringLiteral("robots.dat"));
    EXPECT_EQ(StopWordsFile, DataFolder + QStringLiteral("stopwords.txt"));
    EXPECT_EQ(DefRatingFile, DataFolder + QStringLiteral("DefRating.dat"));
    EXPECT_EQ(TempFolder, env.runtimeDir() + QStringLiteral("/vantrix11/"));
    EXPECT_TRUE(MediaFolder.endsWith(QLatin1Char('/')));
    EXPECT_EQ(g_DocumentsPath, env.home() + QStringLiteral("/Documents/Vantrix 11/"));
    EXPECT_EQ(g_ReportFolder, g_DocumentsPath + QStringLiteral("Reports/"));
    EXPECT_TRUE(ProxyList.isEmpty());

    // A second set-up does nothing.
    UserAgents.append(QStringLiteral("extra"));
    // The entry added by hand makes 8 and survives this call; only ReinitializeGlobals brings the
    // list back to 7.
    InitializeGlobals();
    EXPECT_EQ(UserAgents.size(), 8);
    ReinitializeGlobals();
    EXPECT_EQ(UserAgents.size(), 7);
}

TEST(ztGlobals, WordDelimitersDefaultToPunctuation)
{
    for (int c = 0; c < 256; ++c) {
        // So '-' (45) and code 127 are delimiters, while 'A' (65), a tab (9) and everything above
        // 127 are not.
        const bool expected = c >= 32 && c <= 127 && !QChar(c).isLetterOrNumber();
        EXPECT_EQ(WordDelimiters.test(c), expected) << c;
    }
}

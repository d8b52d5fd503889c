// The planner's product title, folders, settings and autostart entry.
#include "taskplanner/ztTaskPlannerSettings.h"

#include "core/ztGlobals.h"
#include "platform/DesktopEntry.h"
#include "platform/Errors.h"
#include "platform/Settings.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

using namespace taskplanner;
using vx::test::TestEnv;

namespace {

// A file that cannot be opened reads as empty text, so the checks on its content fail normally.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Sets the execute bit, without which a file of the right name is not taken for an installed
// program.
QString makeProgram(const TestEnv &env, const QString &relative)
{
    const QString path = env.writeFile(relative, "#!/bin/sh\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(PlannerSettings, TitleAndMainProgramByWhatLiesBeside)
{
    TestEnv env;
    // This folder is not created, which covers the case where nothing lies beside the planner.
    const QString none = env.path(QStringLiteral("none"));
    const QString both = env.path(QStringLiteral("both"));
    const QString second = env.path(QStringLiteral("second"));
    makeProgram(env, QStringLiteral("both/vantrix11"));
    makeProgram(env, QStringLiteral("both/zentrop11"));
    makeProgram(env, QStringLiteral("second/zentrop11"));
    // Has the right name but no execute bit, so the title must come out as if the file were
    // absent.
    env.writeFile(QStringLiteral("plain/vantrix11"), "not a program");
    const QString plain = env.path(QStringLiteral("plain"));

    // With both programs present, vantrix11 takes precedence for the title as well as for the
    // path.
    EXPECT_EQ(ProductTitle(both), QStringLiteral("Vantrix 11"));
    EXPECT_EQ(ApplicationTitle(both), QStringLiteral("Vantrix 11 Task Planner"));
    EXPECT_EQ(MainProgramPath(both), both + QStringLiteral("/vantrix11"));
    EXPECT_EQ(ProductTitle(second), QStringLiteral("Zentrop! 11"));
    EXPECT_EQ(MainProgramPath(second), second + QStringLiteral("/zentrop11"));
    EXPECT_EQ(ProductTitle(none), QStringLiteral("Zentrop! 11"));
    EXPECT_EQ(MainProgramPath(none), none + QStringLiteral("/vantrix11"));
    EXPECT_EQ(ProductTitle(plain), QStringLiteral("Zentrop! 11"));
}

TEST(PlannerSettings, DataFolderPerProduct)
{
    TestEnv env;
    // Asking for the folder also creates it, and the path ends in a slash so that a file name can
    // be appended directly.
    const QString folder = GetDataFolder(QStringLiteral("Vantrix 11"));
    EXPECT_EQ(folder, env.dataHome() + QStringLiteral("/Orvanta/Vantrix 11/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(TaskFileName(QStringLiteral("Zentrop! 11")), env.dataHome() + QStringLiteral("/Orvanta/Zentrop! 11/Tasks.xml"));
}

TEST(PlannerSettings, LoadAndSave)
{
    TestEnv env;
    // These globals are shared by the whole process, so they are kept here and put back at the end
    // for other tests.
    const bool closeBefore = g_UseCloseAsMinimize;
    const QString themeBefore = g_Theme;
    const int languageBefore = g_Language;
    {
        // The inner block ends the life of this settings object, so the values are written out
        // before the planner loads them.
        auto s = vx::openSettings(QStringLiteral("Zentrop! 11"));
        s->setValue(QStringLiteral("Settings/g_UseCloseAsMinimize"), false);
        s->setValue(QStringLiteral("Settings/g_Theme"), QStringLiteral("Fusion"));
        s->setValue(QStringLiteral("Settings/g_Language"), 3);
    }
    LoadPlannerSettings(QStringLiteral("Zentrop! 11"));
    EXPECT_FALSE(g_UseCloseAsMinimize);
    EXPECT_EQ(g_Theme, QStringLiteral("Fusion"));
    EXPECT_EQ(g_Language, 3);

    // The load has just set this to false, so reading true from a newly opened store proves that
    // saving wrote it.
    g_UseCloseAsMinimize = true;
    SavePlannerSettings(QStringLiteral("Zentrop! 11"));
    EXPECT_TRUE(vx::openSettings(QStringLiteral("Zentrop! 11"))->value(QStringLiteral("Settings/g_UseCloseAsMinimize")).toBool());
    // The main program's store is left alone.
    EXPECT_FALSE(QFileInfo::exists(vx::settingsFilePath()));

    g_UseCloseAsMinimize = closeBefore;
    g_Theme = themeBefore;
    g_Language = languageBefore;
}

TEST(PlannerSettings, AutostartEntryWithAnOddPath)
{
    TestEnv env;
    const QString title = QStringLiteral("Zentrop! 11 Task Planner");
    // Has a blank and each character that needs escaping. The backslash before "d" becomes two
    // inside the quotes and four in the file, and the quote after "a" ends up behind two
    // backslashes.
    const QString program = QStringLiteral("/opt/my apps/a\"b$c\\d%e`q");
    EXPECT_FALSE(IsAutostartEnabled(title));

    SetAutostart(true, program, title);
    const QString file = AutostartFile(title);
    // Blanks and "!" become underscores in the file name, hence two in "Zentrop__11"; the Name
    // line keeps the title unchanged.
    EXPECT_EQ(file, env.configHome() + QStringLiteral("/autostart/com.orvanta.Zentrop__11_Task_Planner.desktop"));
    EXPECT_TRUE(IsAutostartEnabled(title));
    const QString entry = readText(file);
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n"))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("\nName=Zentrop! 11 Task Planner\n")));
    // Quoted; '"', '`', '$' and '\' escaped inside the quotes, '%' doubled,
    // and then every backslash doubled once more as in any string value.
    EXPECT_TRUE(entry.contains(QStringLiteral(R"(
Exec="/opt/my apps/a\\"b\\$c\\\\d%%e\\`q" "/bg"
)"))) << entry.toStdString();

    SetAutostart(false, program, title);
    EXPECT_FALSE(IsAutostartEnabled(title));
    // The entry is already gone, and switching off once more must not be an error.
    EXPECT_NO_THROW(SetAutostart(false, program, title));
}

TEST(PlannerSettings, ExecValueEscapes)
{
    // Program and arguments are quoted even when nothing in them requires it.
    EXPECT_EQ(vx::desktopExecValue(QStringLiteral("/usr/bin/vantrix_tp"), {QStringLiteral("/bg")}),
              QStringLiteral(R"("/usr/bin/vantrix_tp" "/bg")"));
    // A real line break would end the entry's line, so it is written as a backslash and "n", and
    // the tab as a backslash and "t".
    EXPECT_EQ(vx::desktopExecValue(QStringLiteral("/a\nb\tc"), {}), QStringLiteral(R"("/a\nb\tc")"));
}

TEST(PlannerSettings, AutostartRefusesWhatAnEntryCannotHold)
{
    TestEnv env;
    const QString title = QStringLiteral("Vantrix 11 Task Planner");
    // An "=" in the program path is refused with an exception, and no entry may be left behind
    // that would count as enabled.
    EXPECT_THROW(SetAutostart(true, QStringLiteral("/opt/a=b/vantrix_tp"), title), vx::Error);
    EXPECT_FALSE(IsAutostartEnabled(title));
}

} // namespace

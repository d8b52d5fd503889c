/*
 * Checks calls run after a delay, the placement of windows on the screens, the program's folders
 * and the choice of event sounds. The delayed calls need a running event loop, so those tests wait
 * through vx::waitUntil and vx::pumpFor instead of sleeping. The failure and sound tests change
 * state shared by the whole process, such as the error handler and g_Sounds, and set it back at
 * the end for the tests that follow.
 */
#include "core/ztGlobals.h"
#include "core/ztUtils.h"

#include "platform/Errors.h"
#include "platform/Settings.h"
#include "platform/UnhandledError.h"
#include "platform/Wait.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

using vx::FormPlacement;
using vx::ScreenArea;


TEST(RunDelayed, PendingCallsUseOwnTimersAndFreeTimersAreReused)
{
    vx::pumpFor(300); // calls of earlier tests have fired
    int runs = 0;
    auto *a = TWorkTimer::TExecutionWorkList::AddWork([&](bool &) { ++runs; }, 50);
    auto *b = TWorkTimer::TExecutionWorkList::AddWork([&](bool &) { ++runs; }, 50);
    auto *c = TWorkTimer::TExecutionWorkList::AddWork([&](bool &) { ++runs; }, 50);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    // At least 3, not exactly 3, because timers created by earlier tests stay in the list for
    // reuse. What matters is that the number does not grow with the next call.
    const int count = TWorkTimer::TExecutionWorkList::Count();
    EXPECT_GE(count, 3);
    EXPECT_TRUE(vx::waitUntil([&] { return runs == 3; }, 5000));
    // All three timers are free by now. The first free one is taken, which is the one that served
    // the first call.
    EXPECT_EQ(TWorkTimer::TExecutionWorkList::AddWork([&](bool &) { ++runs; }, 10), a);
    EXPECT_EQ(TWorkTimer::TExecutionWorkList::Count(), count);
    EXPECT_TRUE(vx::waitUntil([&] { return runs == 4; }, 5000));
}

TEST(RunDelayed, RepeatRunsAgainAfterTheSameDelay)
{
    int runs = 0;
    QElapsedTimer t;
    t.start();
    // The flag is true after runs 1 and 2 and false after run 3, so the function runs three times.
    // Each run waits the full delay, hence the lower bound of 3 x 100 ms.
    RunDelayed([&](bool &again) { again = ++runs < 3; }, 100);
    EXPECT_TRUE(vx::waitUntil([&] { return runs == 3; }, 5000));
    EXPECT_GE(t.elapsed(), 300);
    // Longer than two delays, so a fourth run would have shown itself.
    vx::pumpFor(250);
    EXPECT_EQ(runs, 3);

    bool simple = false;
    RunDelayed([&] { simple = true; }, 10);
    EXPECT_FALSE(simple) << "returns before the call";
    EXPECT_TRUE(vx::waitUntil([&] { return simple; }, 5000));
}

TEST(RunDelayed, FailureGoesToTheErrorHandlerAndFreesTheTimer)
{
    QStringList reported;
    // The handler receives only an exception pointer; throwing it again is the way to get at its
    // type and message.
    vx::setUnhandledErrorHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const vx::Error &err) {
            reported << err.message();
        }
    });
    int runs = 0;
    auto *w = TWorkTimer::TExecutionWorkList::AddWork([&](bool &again) {
        ++runs;
        again = true; // a failing call still repeats when it asked to
        if (runs == 1)
            throw vx::Error(QStringLiteral("boom"));
        // The second run ends with SilentAbort, which must stop the work without a report. That is
        // why only "boom" is expected in the list.
        again = false;
        if (runs == 2)
            throw vx::SilentAbort();
    }, 20);
    // The counter reaches 2 while the function is still running. Waiting for ExecuteWhat to be
    // empty as well makes sure that the timer has been released.
    EXPECT_TRUE(vx::waitUntil([&] { return runs == 2 && !w->ExecuteWhat; }, 5000));
    EXPECT_EQ(reported, QStringList{QStringLiteral("boom")});
    // The handler refers to a local list, so it has to be removed before the test returns.
    vx::setUnhandledErrorHandler({});
}

TEST(FormPlacement, ClampTable)
{
    // Each screen is given as its full area and its work area. Here 40 pixels at the bottom are
    // reserved.
    const QList<ScreenArea> one{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}};
    const QList<ScreenArea> two{{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)},
                                {QRect(1920, 0, 1280, 720), QRect(1920, 0, 1280, 700)}};
    // A window is moved and cut to the work area of its screen: 5000 x 3000 becomes 1920 x 1040. A
    // position outside goes to the near edge, or to 0 when it lies beyond the width. The point
    // (2000, 900) is on neither screen, as the second ends at 720, so the window goes to the start
    // of the first work area, (0, 32).
    struct Case {
        const char *what;
        QList<ScreenArea> screens;
        FormPlacement in, out;
    } cases[] = {
        {"inside stays", one, {0, QRect(100, 50, 800, 600)}, {0, QRect(100, 50, 800, 600)}},
        {"far left", one, {0, QRect(-30000, 50, 800, 600)}, {0, QRect(0, 50, 800, 600)}},
        {"beyond width", one, {0, QRect(5000, -10, 800, 600)}, {0, QRect(0, 0, 800, 600)}},
        {"too wide and high", one, {0, QRect(10, 10, 5000, 3000)}, {0, QRect(10, 10, 1920, 1040)}},
        {"minimised is normal", one, {1, QRect(10, 10, 800, 600)}, {0, QRect(10, 10, 800, 600)}},
        {"maximised stays", one, {2, QRect(10, 10, 800, 600)}, {2, QRect(10, 10, 800, 600)}},
        {"second monitor's work area", two, {0, QRect(2000, 10, 1500, 900)}, {0, QRect(2000, 10, 1280, 700)}},
        {"between monitors", two, {0, QRect(2000, 900, 800, 600)}, {0, QRect(0, 32, 800, 600)}},
    };
    for (const auto &c : cases) {
        const FormPlacement got = vx::ClampFormPlacement(c.in, c.screens);
        EXPECT_EQ(got.showCmd, c.out.showCmd) << c.what;
        EXPECT_EQ(got.normal, c.out.normal) << c.what;
    }
}

TEST(FormPlacement, MaximisedWindowKeepsItsNormalSize)
{
    vx::test::TestEnv env;
    vx::WriteFormPlacement(QStringLiteral("Main"), {0, QRect(40, 30, 1000, 700)});
    // A maximised window fills the work area. Storing that rectangle would lose the size to return
    // to, so only the state may change.
    vx::WriteFormPlacement(QStringLiteral("Main"), {2, QRect(0, 0, 1920, 1040)});
    const FormPlacement got = vx::ReadFormPlacement(QStringLiteral("Main"), {0, QRect(1, 2, 3, 4)});
    EXPECT_EQ(got.showCmd, 2);
    EXPECT_EQ(got.normal, QRect(40, 30, 1000, 700));

    // Missing or unreadable values keep the current ones.
    {
        auto s = vx::openSettings();
        s->setValue(QStringLiteral("View/PosLeft"), QStringLiteral("wide"));
        s->setValue(QStringLiteral("View/PosTop"), 77);
    }
    // Each value falls back by itself: "wide" is no number, so the left stays 1, the top becomes
    // 77, and the missing width and height stay 3 and 4.
    const FormPlacement view = vx::ReadFormPlacement(QStringLiteral("View"), {0, QRect(1, 2, 3, 4)});
    EXPECT_EQ(view.normal, QRect(1, 77, 3, 4));
}

TEST(Folders, DataDocumentsAndHiddenAppData)
{
    vx::test::TestEnv env;
    ResetFolderCache();
    QString data, docs;
    GetDataFolder(data);
    GetDocumentsFolder(docs);
    EXPECT_EQ(data, env.dataHome() + QStringLiteral("/Orvanta/Vantrix 11/"));
    EXPECT_TRUE(QDir(data).exists());
    EXPECT_EQ(docs, env.home() + QStringLiteral("/Documents/"));

    g_DocumentsPath = env.path(QStringLiteral("Projects/"));
    // Called twice on purpose: the second call must not add another "AppData" line to the .hidden
    // file.
    CreateAppDataFolder();
    CreateAppDataFolder();
    EXPECT_EQ(AppDataFolder, env.path(QStringLiteral("Projects/AppData/")));
    EXPECT_TRUE(QDir(AppDataFolder).exists());
    QFile hidden(env.path(QStringLiteral("Projects/.hidden")));
    ASSERT_TRUE(hidden.open(QIODevice::ReadOnly));
    EXPECT_EQ(hidden.readAll(), QByteArray("AppData\n"));
    ResetFolderCache();
}

TEST(EventSounds, WhichFilePlays)
{
    const QStringList saved = g_Sounds;
    MediaFolder = QStringLiteral("/usr/share/sounds/");
    EXPECT_EQ(EventSoundFile(0), QString());
    EXPECT_EQ(EventSoundFile(2), QStringLiteral("/usr/share/sounds/tada.wav"));
    EXPECT_EQ(EventSoundFile(5), QString());
    EXPECT_EQ(EventSoundFile(-1), QString());
    // A full path is used as it stands, while a bare name such as tada.wav is looked for in
    // MediaFolder.
    g_Sounds[3] = QStringLiteral("/home/u/ding.oga");
    EXPECT_EQ(EventSoundFile(3), QStringLiteral("/home/u/ding.oga"));
    ScheduledMode = true;
    EXPECT_EQ(EventSoundFile(2), QString());
    ScheduledMode = false;
    g_SoundsDisabled = true;
    EXPECT_EQ(EventSoundFile(2), QString());
    g_SoundsDisabled = false;
    PlayEventSound(200); // bad index: silent
    g_Sounds = saved;
}

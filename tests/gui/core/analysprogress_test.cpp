// The analysis progress window: what its status lines and bars show, the
// messages Pause and Cancel post to the view, the main window it disables,
// and nothing at all in an unattended run.
#include "core/ztAnalysProgress.h"

#include "core/ztBaseForm.h"
#include "core/ztGlobals.h"
#include "support/FakeMainForm.h"
#include "support/Screenshots.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Stands in for the analysis view and stores the number and first parameter of each message it
// receives. The progress window is shown for such a view, and its Pause and Cancel buttons post
// messages that arrive here once events are processed. The tests compare this list with the clicks
// made, and read the lines and bars straight from the window's controls.
struct RecordingView : TZTCustomForm
{
    QList<QPair<int, qintptr>> messages;
    void WindowMessage(int msg, qintptr w, qintptr) override { messages << qMakePair(msg, w); }
};

// Opens the progress window over a fake main window before each test and closes it afterwards.
// Tests may close it themselves, so TearDown can call HideAnalysisProgress a second time.
class AnalysisProgress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // In scheduled mode no window is created, so the flag must be off before
        // ShowAnalysisProgress.
        ScheduledMode = false;
        main.window.show();
        ShowAnalysisProgress(&view, QStringLiteral("Checking links"), QStringLiteral("http://a.example/"));
        ASSERT_NE(frmAnalysProgress, nullptr);
    }
    void TearDown() override
    {
        HideAnalysisProgress();
        // Carries out pending deferred deletions now, so that none is left over when the view and
        // the main window are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ScheduledMode = m_scheduled;
    }

    template <class T>
    T *child(const char *name) const
    {
        // Looks a control up by type and object name. The helpers below use the result directly,
        // so the name has to exist in the window.
        return frmAnalysProgress->findChild<T *>(QString::fromLatin1(name));
    }
    QString line1() const { return child<QLabel>("lblStatus")->text(); }
    QString line2() const { return child<QLabel>("lblStatus2")->text(); }
    int bar1() const { return child<QProgressBar>("ProgressBar1")->value(); }
    int bar2() const { return child<QProgressBar>("ProgressBar2")->value(); }

    vx::test::FakeMainForm main;
    RecordingView view;

private:
    // Initialised when the fixture is constructed, before SetUp changes the flag, so it holds the
    // value to put back.
    bool m_scheduled = ScheduledMode;
};

TEST_F(AnalysisProgress, ShownOverADisabledMainWindow)
{
    EXPECT_TRUE(frmAnalysProgress->isVisible());
    EXPECT_FALSE(main.window.isEnabled());
    EXPECT_TRUE(frmAnalysProgress->isEnabled());
    // The pair is position and maximum: 0 of 100 while the window is up, and 0 of 0 once it is
    // hidden.
    EXPECT_EQ(main.taskbar, qMakePair(0, 100));
    EXPECT_EQ(line1(), QStringLiteral("Checking links"));
    EXPECT_EQ(line2(), QStringLiteral("http://a.example/"));
    vx::test::saveScreenshot(frmAnalysProgress, QStringLiteral("analysis_progress"));

    HideAnalysisProgress();
    EXPECT_EQ(frmAnalysProgress, nullptr);
    EXPECT_TRUE(main.window.isEnabled());
    EXPECT_EQ(main.taskbar, qMakePair(0, 0));
}

TEST_F(AnalysisProgress, LinesAndBars)
{
    // A bar shows position / (maximum + 1): 5 / 10 gives 50, and 1 / 8 gives 12.5, which is
    // rounded to 12.
    UpdateAnalysisProgress(QString(), QString(), 5, 9, 1, 7); // 50 %, 12.5 % to even
    EXPECT_EQ(bar1(), 50);
    EXPECT_EQ(bar2(), 12);
    // The taskbar follows the second, overall bar, not the first.
    EXPECT_EQ(main.taskbar, qMakePair(12, 100));

    // Both positions -1: only the lines change.
    UpdateAnalysisProgress(QStringLiteral("Step two"), QStringLiteral("Tom & Jerry"), -1, 9, -1, 7);
    EXPECT_EQ(line1(), QStringLiteral("Step two"));
    EXPECT_EQ(line2(), QStringLiteral("Tom & Jerry")); // one "&", shown as one
    EXPECT_EQ(bar1(), 50);
    EXPECT_EQ(bar2(), 12);

    // Empty texts keep the lines.
    UpdateAnalysisProgress(QString(), QString(), -1, 0, -1, 0);
    EXPECT_EQ(line1(), QStringLiteral("Step two"));

    struct Case {
        int pos1;
        bool exact;
        int bar1;
    };
    // The cases run in order on one window, so each starts from the bar the previous one left: 50
    // stays 50, then goes to 20, 70, 100 and 0.
    const Case cases[] = {
        {2, false, 50},  // smaller, not exact: stays
        {2, true, 20},   // exact: moves back
        {7, false, 70},
        {20, false, 100}, // beyond the maximum: full, no more
        {0, true, 0},
    };
    for (const Case &c : cases) {
        // Position 0 of the overall bar would be 0 %, yet it has to stay at 12, even when exact is
        // set.
        UpdateAnalysisProgress(QString(), QString(), c.pos1, 9, 0, 7, c.exact);
        EXPECT_EQ(bar1(), c.bar1) << c.pos1 << " " << c.exact;
        EXPECT_EQ(bar2(), 12) << "the overall bar never moves back";
    }
    // A maximum of -1 makes the divisor maximum + 1 zero. The bar keeps the 0 left by the last
    // case.
    UpdateAnalysisProgress(QString(), QString(), 1, -1, -1, 0); // no division by zero
    EXPECT_EQ(bar1(), 0);
}

TEST_F(AnalysisProgress, PauseContinueAndCancelPostToTheView)
{
    auto *pause = child<QPushButton>("btnPause");
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(pause->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(view.messages.isEmpty()); // posted, not sent
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(pause->text(), QStringLiteral("Pause"));
    // Cancel posts its message and leaves the window open; Escape does the same, so two equal
    // cancel messages are expected.
    QTest::mouseClick(child<QPushButton>("btnCancel"), Qt::LeftButton);
    QTest::keyClick(frmAnalysProgress, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Pause posts 1 and Continue posts 0 under the same message number, in the order of the
    // clicks.
    const QList<QPair<int, qintptr>> expected{
        {WM_ANALYSISCONTROL, 1}, {WM_ANALYSISCONTROL, 0}, {WM_CANCELTASK, 0}, {WM_CANCELTASK, 0}};
    EXPECT_EQ(view.messages, expected);
    EXPECT_TRUE(frmAnalysProgress->isVisible()); // only the job closes it

    // A second show re-targets the window and keeps its bars.
    UpdateAnalysisProgress(QString(), QString(), 5, 9, 5, 9);
    RecordingView other;
    ShowAnalysisProgress(&other, QStringLiteral("Again"), QString());
    EXPECT_EQ(bar1(), 50);
    // An empty second text clears the line when the window is shown, whereas an update with an
    // empty text keeps it.
    EXPECT_EQ(line2(), QString());
    QTest::mouseClick(child<QPushButton>("btnCancel"), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The new view alone receives the cancel; the first one stays at its four messages.
    EXPECT_EQ(other.messages.size(), 1);
    EXPECT_EQ(view.messages.size(), 4);
}

TEST(AnalysisProgressUnattended, NoWindowAndTheMainWindowStaysEnabled)
{
    // This test has no fixture, so it saves and restores the flag itself.
    const bool scheduled = ScheduledMode;
    ScheduledMode = true;
    vx::test::FakeMainForm main;
    RecordingView view;
    ShowAnalysisProgress(&view, QStringLiteral("a"), QStringLiteral("b"));
    // With no window present, the update and the later hide must both do nothing, and the taskbar
    // stays at 0 of 0.
    UpdateAnalysisProgress(QStringLiteral("a"), QStringLiteral("b"), 1, 2, 1, 2);
    EXPECT_EQ(frmAnalysProgress, nullptr);
    EXPECT_TRUE(main.window.isEnabled());
    EXPECT_EQ(main.taskbar, qMakePair(0, 0));
    HideAnalysisProgress();
    ScheduledMode = scheduled;
}

} // namespace

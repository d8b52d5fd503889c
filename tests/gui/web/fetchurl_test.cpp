// The application-wide progress window: a bar that never moves back, Cancel
// posting to the view that showed it, the main window and the view disabled
// meanwhile, no second window while one is being shown, and nothing at all
// in an unattended run.
#include "web/ztFetchURL.h"

#include "core/ztBaseForm.h"
#include "core/ztGlobals.h"
#include "support/FakeMainForm.h"
#include "support/Screenshots.h"
#include "web/ztBrowserChromium.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct RecordingView : TZTCustomForm
{
    QList<int> messages;
    void WindowMessage(int msg, qintptr, qintptr) override { messages << msg; }
};

class ProgressWindow : public ::testing::Test
{
protected:
    void SetUp() override { ScheduledMode = false; }
    void TearDown() override
    {
        HideProgress();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ScheduledMode = m_scheduled;
    }
    int bar() const { return frmFetchURL->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->value(); }
    QString status() const { return frmFetchURL->findChild<QLabel *>(QStringLiteral("lblStatus"))->text(); }

    vx::test::FakeMainForm main;
    RecordingView view;

private:
    bool m_scheduled = ScheduledMode;
};

TEST_F(ProgressWindow, BarNeverMovesBack)
{
    ASSERT_TRUE(ShowProgress(&view, QStringLiteral("Site Scanner"), QStringLiteral("Starting")));
    ASSERT_NE(frmFetchURL, nullptr);
    EXPECT_EQ(frmFetchURL->windowTitle(), QStringLiteral("Site Scanner"));
    EXPECT_EQ(status(), QStringLiteral("Starting"));
    EXPECT_FALSE(main.window.isEnabled());
    EXPECT_FALSE(view.isEnabled());
    EXPECT_EQ(main.taskbar, qMakePair(0, 100));
    // The browser engine starts only when a page is loaded.
    EXPECT_EQ(frmFetchURL->findChild<TfrmBrowserChromium *>(), nullptr);

    UpdateProgress(QStringLiteral("<b>5</b> of 9"), 5, 9);
    EXPECT_EQ(bar(), 50);
    EXPECT_EQ(status(), QStringLiteral("<b>5</b> of 9")); // plain text
    EXPECT_EQ(main.taskbar, qMakePair(50, 100));
    UpdateProgress(QStringLiteral("3 of 9"), 3, 9);
    EXPECT_EQ(bar(), 50);
    UpdateProgress(QStringLiteral("odd"), 3, -1); // no division by zero
    EXPECT_EQ(bar(), 50);
    vx::test::saveScreenshot(frmFetchURL, QStringLiteral("progress_window"));

    EXPECT_TRUE(HideProgress());
    EXPECT_EQ(frmFetchURL, nullptr);
    EXPECT_TRUE(main.window.isEnabled());
    EXPECT_TRUE(view.isEnabled());
    EXPECT_EQ(main.taskbar, qMakePair(0, 0));
}

TEST_F(ProgressWindow, CancelPostsToTheView)
{
    ASSERT_TRUE(ShowProgress(&view, QStringLiteral("c"), QStringLiteral("s")));
    QTest::mouseClick(frmFetchURL->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    EXPECT_TRUE(frmFetchURL->Aborted());
    EXPECT_TRUE(view.messages.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(view.messages, QList<int>{WM_CANCELTASK});
    EXPECT_TRUE(frmFetchURL->isVisible()); // the view ends it

    // Shown again for the next job: Cancel works afresh.
    ASSERT_TRUE(ShowProgress(&view, QStringLiteral("c"), QStringLiteral("s")));
    EXPECT_FALSE(frmFetchURL->Aborted());
}

TEST_F(ProgressWindow, NoSecondShowWhileOneRuns)
{
    bool inner = true;
    QMetaObject::invokeMethod(
        qApp, [&] { inner = ShowProgress(&view, QStringLiteral("inner"), QString()); }, Qt::QueuedConnection);
    ASSERT_TRUE(ShowProgress(&view, QStringLiteral("outer"), QString()));
    EXPECT_FALSE(inner);
    EXPECT_EQ(frmFetchURL->windowTitle(), QStringLiteral("outer"));
}

TEST_F(ProgressWindow, NothingWhenUnattended)
{
    ScheduledMode = true;
    EXPECT_FALSE(ShowProgress(&view, QStringLiteral("c"), QStringLiteral("s")));
    EXPECT_EQ(frmFetchURL, nullptr);
    UpdateProgress(QStringLiteral("s"), 1, 2);
    EXPECT_EQ(frmFetchURL, nullptr);
    EXPECT_FALSE(HideProgress());
    EXPECT_TRUE(main.window.isEnabled());
    EXPECT_EQ(main.taskbar, qMakePair(0, 0));
}

} // namespace

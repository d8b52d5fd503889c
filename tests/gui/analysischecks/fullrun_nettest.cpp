// The analysis view with its own browser runs every check against the shop
// on the test server, as a user starts it from the toolbar.
#include "base/analysis/RunTestSupport.h"
#include "base/analysischecks/FixtureSite.h"

#include "analysis/ztAnalysis.h"
#include "analysis/ztAnalysisTreeModel.h"
#include "core/ztDataModule.h"
#include "platform/Wait.h"
#include "support/FakeMainForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using namespace vx::test;

// Closes the summary the view shows at the end of the run.
void closeNextModal()
{
    // Polls every 20 ms until a modal window is up. It is on the heap because it has to outlive
    // this function, and it is started before the run because the summary only appears later.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stopped before the click so that it handles one window only. deleteLater is used
            // because the timer is still inside its own signal here.
            timer->stop();
            timer->deleteLater();
            if (auto *close = modal->findChild<QAbstractButton *>(QStringLiteral("btnClose")))
                QTest::mouseClick(close, Qt::LeftButton);
        }
    });
    timer->start();
}

// Builds the shop, the result pages and the outside services on one local server, points the
// project and the service settings at it, and creates the view last. The test then works on that
// view through its actions and toolbar.
class FullRunView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
        // chopped(1) cuts the final "/" of the root address, so the base is passed without it.
        settings = std::make_unique<ServiceSettings>(srv.url(QStringLiteral("/")).chopped(1));
        RouteShop(srv);
        // The address of hitAt is passed, not its value, so it is a member and lives as long as
        // the server.
        RouteResultPages(srv, &hitAt);
        SetUpShopProject(site.project, srv);
        view = TZTCustomForm::CreateView<TfrmAnalysis>();
    }
    void TearDown() override
    {
        // The view goes first, while the project, the main window and the service settings it
        // works with still exist.
        TZTCustomForm::FreeView(view);
        settings.reset();
    }

    TestSite site;
    FakeMainForm mainForm;
    TDM dm;
    HttpTestServer srv;
    std::unique_ptr<ServiceSettings> settings;
    int hitAt = 13;
    TfrmAnalysis *view = nullptr;
};

} // namespace

TEST_F(FullRunView, EveryCheckIsRatedFromTheSiteAndItsServices)
{
    mainForm.window.resize(1400, 900);
    view->setParent(&mainForm.window);
    view->setGeometry(0, 0, 1400, 900);
    mainForm.window.show();
    view->show();
    view->InitProject(&site.project);
    view->acCheckAll->trigger();
    // Armed before the click, so the summary is closed even if the click does not return until the
    // run is over.
    closeNextModal();
    QTest::mouseClick(view->ToolBar1->widgetForAction(view->acStartAnalysis), Qt::LeftButton);
    // The run counts as finished when the start action is enabled again and the summary has been
    // closed, within 180000 ms.
    ASSERT_TRUE(vx::waitUntil([this] { return view->acStartAnalysis->isEnabled() && !QApplication::activeModalWidget(); },
                              180000));

    int checks = 0;
    for (const TAnalysisNode *n : view->Tree()->Nodes()) {
        // The checks sit on level 1 of the tree; nodes on other levels are not rated here.
        if (n->Level() != 1)
            continue;
        ++checks;
        const TsviValueItem *check = n->Item;
        EXPECT_EQ(check->Status, visCompleted) << check->ID << ": " << check->Data.toStdString();
        EXPECT_NE(check->Data, AnalysisText(QStringLiteral("ID_NoData"))) << check->ID;
    }
    // Without this count, a tree with missing checks would still pass the loop above.
    EXPECT_EQ(checks, AnalysisChecks().size());
    // Pages the real browser loaded: the ranking and the competitor pages.
    EXPECT_EQ(site.project.AnalysisItem()->FindItem(1537)->Value(), 88);
    EXPECT_EQ(site.project.Top10Items()->Count(), 11);
    EXPECT_EQ(site.project.Top10Items()->Items(1)->Title, QStringLiteral("Competitor /c1.html"));

    // A picture for a person to look at.
    const QString folder = qEnvironmentVariable("VX_SCREENSHOTS");
    // An unset variable reads as an empty string, so a normal run writes no pictures.
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        view->vtAnalysis->expandAll();
        // After everything is expanded, this one branch is closed again to leave room in the
        // picture for the others.
        const TAnalysisNode *engines = view->Tree()->FindNode(site.project.AnalysisItem()->FindItem(1025));
        view->vtAnalysis->collapse(view->TreeModel()->IndexOf(engines));
        // Gives the view time to lay out and repaint before it is grabbed.
        vx::pumpFor(200);
        mainForm.window.grab().save(folder + QStringLiteral("/analysis-fullrun.png"));
        view->vtAnalysis->scrollToBottom();
        vx::pumpFor(200);
        mainForm.window.grab().save(folder + QStringLiteral("/analysis-fullrun-end.png"));
    }
}

// The scanner views' remembered layout and crawl limits.
#include "core/ztGlobals.h"
#include "platform/Settings.h"
#include "sitetools/ztPageRankCalc.h"
#include "sitetools/ztWebsiteScanner.h"
#include "support/TestEnv.h"
#include "web/ztSiteMapManager.h"

#include <QAction>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeView>

#include <gtest/gtest.h>

// Two views share one TestEnv: the first is changed and freed, the second has to come up with the
// same values from the settings.
TEST(ScannerViewSettings, PageRankCalculatorKeepsItsLayoutAndLimits)
{
    // Declared first, so it outlives both views and the settings object opened between them.
    vx::test::TestEnv env;
    {
        auto *view = TZTCustomForm::CreateView<TfrmPageRankCalc>();
        view->resize(1000, 700);
        view->LoadSettings();
        view->List->header()->resizeSection(3, 123);
        view->acOuboundLinks->setChecked(false);
        view->acViewHistory->setChecked(false);
        view->Manager->MaxScanLevel = 7;
        view->Manager->FolderToSkip = QStringLiteral("cgi-bin");
        TZTCustomForm::FreeView(view); // saves
    }
    auto settings = vx::openSettings();
    settings->beginGroup(QStringLiteral("Tools/PageRank"));
    // The key ends in the column's index, so moving a column to another index would make it read
    // another column's stored width.
    EXPECT_EQ(settings->value(QStringLiteral("Col_3")).toInt(), 123);
    EXPECT_FALSE(settings->value(QStringLiteral("acOuboundLinks")).toBool());
    EXPECT_TRUE(settings->contains(QStringLiteral("pnlHistorySubmission")));
    settings->endGroup();

    auto *view = TZTCustomForm::CreateView<TfrmPageRankCalc>();
    view->LoadSettings();
    EXPECT_EQ(view->List->header()->sectionSize(3), 123);
    EXPECT_TRUE(view->acInboundLinks->isChecked());
    EXPECT_FALSE(view->acOuboundLinks->isChecked());
    // The view is never shown here, so isVisible() would be false for any child; isVisibleTo()
    // tells whether it would appear with the view.
    EXPECT_FALSE(view->lvOutbound->isVisibleTo(view));
    EXPECT_FALSE(view->acViewHistory->isChecked());
    EXPECT_EQ(view->Manager->MaxScanLevel, 7);
    EXPECT_EQ(view->Manager->FolderToSkip, QStringLiteral("cgi-bin"));
    // Neither list shown: the panel below the tree goes too.
    view->acInboundLinks->setChecked(false);
    EXPECT_FALSE(view->pnlLinks->isVisibleTo(view));
    TZTCustomForm::FreeView(view);
}

TEST(ScannerViewSettings, ScannerKeepsItsColumnsUnderItsOwnSection)
{
    vx::test::TestEnv env;
    auto *view = TZTCustomForm::CreateView<TfrmWebsiteScanner>();
    view->LoadSettings();
    // Read before this test resizes anything: LoadSettings gives column 5 a width of 160 without a
    // stored one from this test.
    EXPECT_EQ(view->List->header()->sectionSize(5), 160);
    view->List->header()->resizeSection(0, 420);
    // The view has to go before the settings are read, because freeing it is what writes them.
    TZTCustomForm::FreeView(view);
    auto settings = vx::openSettings();
    EXPECT_EQ(settings->value(QStringLiteral("Tools/Scanner/Col_0")).toInt(), 420);
    EXPECT_TRUE(settings->contains(QStringLiteral("Tools/Scanner/pnlHistory")));
    EXPECT_TRUE(settings->contains(QStringLiteral("Tools/Scanner/acViewHistory")));
}

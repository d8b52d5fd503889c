// The SEO check list: ticks stored with their time in the project, the
// steps' progress, restoring by check type, the disabled state without a
// project, and the helpful functions.
#include "core/ztClasses.h"
#include "core/ztProjectTasks.h"
#include "platform/DateTime.h"
#include "shell/ztCheckList.h"

#include "support/FakeMainForm.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QFile>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using vx::test::FakeMainForm;
using vx::test::TestEnv;

namespace {

class CheckList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = env.path(QStringLiteral("site.sit"));
        TZTProject p;
        p.URL = QStringLiteral("http://site.example/");
        p.SaveToFile(file);
        pane = TZTCustomForm::CreateView<TfrmSEOCheckList>();
        pane->resize(1000, 700);
        pane->show();
    }
    void TearDown() override
    {
        TZTCustomForm::FreeView(pane);
        vx::resetClock();
    }

    TCheckListModel *model() const { return pane->Model(); }
    QModelIndex step(int n) const { return model()->index(n - 1, 0); }
    QModelIndex item(int stepNo, int row, int column = 0) const { return model()->index(row, column, step(stepNo)); }
    // Ticks an item by clicking its check box.
    void click(const QModelIndex &index)
    {
        QTreeView *tree = pane->Tree();
        tree->expand(index.parent());
        tree->scrollTo(index);
        QCoreApplication::processEvents();
        const QRect rect = tree->visualRect(index);
        QStyleOptionViewItem option;
        option.initFrom(tree);
        option.rect = rect;
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
    }

    TestEnv env;
    FakeMainForm main;
    QString file;
    TfrmSEOCheckList *pane = nullptr;
};

} // namespace

TEST_F(CheckList, TwelveStepsWithTheirItemsAndTexts)
{
    ASSERT_EQ(model()->rowCount(), 12);
    EXPECT_EQ(step(1).data().toString(), "Step 1: Content");
    EXPECT_EQ(step(12).data().toString(), "Step 12: Regular maintenance and success control");
    int items = 0;
    for (int s = 1; s <= 12; ++s) {
        items += model()->rowCount(step(s));
        EXPECT_FALSE(pane->Guide()->Items(s - 1)->Comments.isEmpty()) << s;
        for (int r = 0; r < model()->rowCount(step(s)); ++r)
            EXPECT_FALSE(item(s, r).data().toString().isEmpty()) << s << "/" << r;
    }
    EXPECT_EQ(items, 75); // 74 check types, one of them twice
    EXPECT_EQ(item(4, 1).data().toString(),
              "Use different spellings of a search key: written apart, with a hyphen and joined (for example "
              "\"web site\", \"web-site\" and \"website\"). Upper and lower case do not matter.");
    EXPECT_EQ(item(5, 6, 2).data().toString(), "SEO Analyzer");
    EXPECT_TRUE(step(1).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(item(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0x00, 0x66, 0xCC));
}

TEST_F(CheckList, TicksAreStoredWithTheirTimeAndComeBack)
{
    ASSERT_TRUE(pane->OpenProjectZT(file));
    vx::setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    click(item(2, 0));
    TSEOCheckListItem *ticked = model()->ItemOf(item(2, 0));
    EXPECT_TRUE(ticked->IsDone);
    EXPECT_DOUBLE_EQ(ticked->DoneTime, vx::Now());
    EXPECT_TRUE(pane->Project()->Modified);
    pane->Project()->SaveToFile(file);

    ASSERT_TRUE(pane->OpenProjectZT(file));
    EXPECT_EQ(item(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(item(2, 0, 1).data().toString(), "Done");
    EXPECT_DOUBLE_EQ(model()->ItemOf(item(2, 0))->DoneTime, vx::Now());

    click(item(2, 0)); // untick
    EXPECT_FALSE(model()->ItemOf(item(2, 0))->IsDone);
    EXPECT_EQ(model()->ItemOf(item(2, 0))->DoneTime, 0);
    EXPECT_EQ(item(2, 0, 1).data().toString(), "Pending");
}

TEST_F(CheckList, StepProgress)
{
    ASSERT_TRUE(pane->OpenProjectZT(file));
    // Step 6 has five items; step 4 six: tick three of the six.
    for (int r : {0, 2, 4})
        click(item(4, r));
    EXPECT_TRUE(model()->index(3, 1).data().toString().startsWith("50")) << model()->index(3, 1).data().toString().toStdString();
    EXPECT_TRUE(model()->index(3, 1).data().toString().endsWith(" % Ready"));
    EXPECT_TRUE(model()->index(5, 1).data().toString().startsWith("0"));
    // Steps have no check box.
    EXPECT_FALSE(model()->flags(step(4)) & Qt::ItemIsUserCheckable);
}

TEST_F(CheckList, TheSecondItemOfASharedTypeComesBackOnTheFirst)
{
    ASSERT_TRUE(pane->OpenProjectZT(file));
    // Step 5 rows 5 and 6 share their check type.
    click(item(5, 6));
    EXPECT_TRUE(model()->ItemOf(item(5, 6))->IsDone);
    pane->Project()->SaveToFile(file);
    ASSERT_TRUE(pane->OpenProjectZT(file));
    EXPECT_TRUE(model()->ItemOf(item(5, 5))->IsDone);
    EXPECT_FALSE(model()->ItemOf(item(5, 6))->IsDone);
}

TEST_F(CheckList, ClosedProjectDisablesEverything)
{
    EXPECT_FALSE(pane->Tree()->isEnabled());
    ASSERT_TRUE(pane->OpenProjectZT(file));
    EXPECT_TRUE(pane->Tree()->isEnabled());
    click(item(3, 0));
    pane->CloseProject();
    EXPECT_FALSE(pane->Tree()->isEnabled());
    EXPECT_EQ(pane->Project(), nullptr);
    EXPECT_EQ(item(3, 0, 1).data().toString(), "Pending");
    EXPECT_FALSE(model()->setData(item(3, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(pane->OpenProjectZT(env.path(QStringLiteral("missing.sit"))));
    EXPECT_FALSE(pane->Tree()->isEnabled());
}

TEST_F(CheckList, TheOpenProjectIsBoundNotCopied)
{
    auto *open = new TZTProject;
    open->LoadFromFile(file);
    CurrentProject = open;
    CurrentProjectFileName = file;
    ASSERT_TRUE(pane->OpenProjectZT(file));
    EXPECT_EQ(pane->Project(), open);
    click(item(7, 0));
    EXPECT_TRUE(open->Modified);
    EXPECT_EQ(open->SEOCheckList()->Count(), 75);
    pane->CloseProject();
    EXPECT_EQ(CurrentProject, open); // not freed by the pane
    CurrentProject = nullptr;
    CurrentProjectFileName.clear();
    delete open;
}

TEST_F(CheckList, HelpfulFunctionsShowTheirViews)
{
    ASSERT_TRUE(pane->OpenProjectZT(file));
    QTreeView *tree = pane->Tree();
    const QModelIndex links = item(6, 0, 2); // Link Validator
    tree->expand(links.parent());
    tree->scrollTo(links);
    QCoreApplication::processEvents();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(links).center());
    ASSERT_EQ(main.navigations.size(), 1);
    EXPECT_EQ(main.navigations.first(), qMakePair(6, 0));
    // An item without a function does nothing.
    const QModelIndex none = item(8, 0, 2);
    tree->expand(none.parent());
    tree->scrollTo(none);
    QCoreApplication::processEvents();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(none).center());
    EXPECT_EQ(main.navigations.size(), 1);
}

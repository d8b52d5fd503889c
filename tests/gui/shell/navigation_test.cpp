// Switching views: the navigation bar, the view factory and Back/Forward.
#include "MainFormFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>

using namespace vx::test;

namespace {

// Puts scripted views in place of four pairs: A, B and C share group 1, D sits in group 2. They
// are added after createForm() because the creators are set on the window's own view factory.
class Navigation : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        createForm();
        addView(1, 0, QStringLiteral("A"));
        addView(1, 1, QStringLiteral("B"));
        addView(1, 2, QStringLiteral("C"));
        addView(2, 0, QStringLiteral("D"));
    }
};

} // namespace

// The start view counts as a visit, so the history begins with one entry and there is nothing to
// go back or forward to.
TEST_F(Navigation, StartsOnTheProjectFilesWithOneHistoryEntry)
{
    EXPECT_EQ(shownCaption(), QStringLiteral("Projects & Templates: Project Files"));
    EXPECT_EQ(form->lblHeader->text(), QStringLiteral("Projects & Templates: Project Files"));
    EXPECT_EQ(historyCaptions(), QStringList{QStringLiteral("Projects & Templates: Project Files")});
    EXPECT_FALSE(form->Action(QStringLiteral("acBack"))->isEnabled());
    EXPECT_FALSE(form->Action(QStringLiteral("acForward"))->isEnabled());
}

// Index 0 is the newest entry. After three clicks C is at 0, two steps back lead to A at 2, and
// one step forward to B at 1. Opening D from there drops C, the entry newer than B, and puts D at
// 0, so the count is 4 again.
TEST_F(Navigation, BackBackForwardThenANewViewDropsTheForwardPart)
{
    clickNav(1, 0);
    clickNav(1, 1);
    clickNav(1, 2);
    EXPECT_EQ(historyCaptions(), (QStringList{"C", "B", "A", "Projects & Templates: Project Files"}));

    clickBack();
    EXPECT_EQ(shownCaption(), QStringLiteral("B"));
    clickBack();
    EXPECT_EQ(shownCaption(), QStringLiteral("A"));
    EXPECT_TRUE(form->Action(QStringLiteral("acForward"))->isEnabled());
    clickForward();
    EXPECT_EQ(shownCaption(), QStringLiteral("B"));
    EXPECT_EQ(form->History().Index(), 1);
    // Replaying never adds an entry; the bar follows the view shown.
    EXPECT_EQ(form->History().Count(), 4);
    EXPECT_EQ(form->NavBar->currentIndex(), form->NavModel->IndexOf(1, 1));

    clickNav(2, 0);
    EXPECT_EQ(historyCaptions(), (QStringList{"D", "B", "A", "Projects & Templates: Project Files"}));
    EXPECT_EQ(form->History().Index(), 0);
    EXPECT_FALSE(form->Action(QStringLiteral("acForward"))->isEnabled());
}

TEST_F(Navigation, TheDropDownMenusListTheEntriesInTheirDirection)
{
    clickNav(1, 0);
    clickNav(1, 1);
    clickNav(1, 2);
    QStringList back;
    // The caption holds an ampersand, which a menu text has to escape as two; iconText gives the
    // text with that escaping removed.
    for (QAction *a : form->pmBack->actions())
        back << a->iconText(); // as the menu shows it
    // The nearest step comes first, so action 1 is A, two steps back from C.
    EXPECT_EQ(back, (QStringList{"B", "A", "Projects & Templates: Project Files"}));
    EXPECT_TRUE(form->pmForward->actions().isEmpty());

    // Picking an entry of the Back menu jumps straight to it.
    form->pmBack->actions().at(1)->trigger();
    EXPECT_EQ(shownCaption(), QStringLiteral("A"));
    QStringList forward;
    for (QAction *a : form->pmForward->actions())
        forward << a->iconText();
    // Nearest first here too: from A, B is one step forward and C is two.
    EXPECT_EQ(forward, (QStringList{"B", "C"}));
}

// A request for the view already shown adds no entry, whether it comes from a click or from
// SelectNavItem.
TEST_F(Navigation, TheSameItemTwiceGivesOneEntry)
{
    clickNav(1, 0);
    form->SelectNavItem(1, 0);
    clickNav(1, 0);
    EXPECT_EQ(historyCaptions(), (QStringList{"A", "Projects & Templates: Project Files"}));
}

TEST_F(Navigation, HistoryKeepsTheTwentyNewest)
{
    // Ranking, backlinks, the site checker and two more site tools refuse to dock without a project; these
    // stand in for them.
    addView(5, 0, QStringLiteral("E"));
    addView(5, 1, QStringLiteral("F"));
    addView(6, 0, QStringLiteral("G"));
    addView(6, 1, QStringLiteral("H"));
    addView(6, 7, QStringLiteral("I"));
    addView(6, 8, QStringLiteral("J"));
    addView(4, 0, QStringLiteral("K"));
    addView(4, 1, QStringLiteral("L"));
    addView(6, 4, QStringLiteral("M")); // the PageRank calculator and the site map generator too
    addView(6, 5, QStringLiteral("N"));
    addView(2, 1, QStringLiteral("O")); // and the SEO analyzer's other pages
    addView(2, 2, QStringLiteral("P"));
    addView(2, 3, QStringLiteral("Q"));
    QStringList visited;
    for (const TNavEntry &e : NavEntries()) {
        // The start view is already shown and recorded, so a visit to it would add nothing to
        // count.
        if (!e.InNavBar || (e.Group == 0 && e.View == 0))
            continue;
        clickNav(e.Group, e.View);
        // Prepending keeps the newest first, the same order as historyCaptions().
        visited.prepend(shownCaption());
        if (visited.size() == 21)
            break;
    }
    // Guards the comparison below: 21 visits plus the start entry make 22, two more than the
    // history holds. A shorter table would leave the limit untested.
    ASSERT_EQ(visited.size(), 21);
    EXPECT_EQ(historyCaptions(), visited.mid(0, 20)); // the start entry and the first visit are gone
}

// The earlier visit to B is needed: its object exists only after the window has asked for it once,
// and the flag is set on that object. The refused visit leaves no entry, so A is the newest
// although B was clicked last.
TEST_F(Navigation, AViewThatRefusesToAttachLeavesTheOldOneDocked)
{
    clickNav(1, 0);
    clickNav(1, 1);
    scripted.value(QStringLiteral("B"))->acceptAttach = false;
    clickNav(1, 0);
    clickNav(1, 1); // refused
    EXPECT_EQ(shownCaption(), QStringLiteral("A"));
    EXPECT_TRUE(scripted.value(QStringLiteral("A"))->isVisible());
    EXPECT_FALSE(scripted.value(QStringLiteral("B"))->isVisible());
    EXPECT_EQ(form->lblHeader->text(), QStringLiteral("A"));
    EXPECT_EQ(form->NavBar->currentIndex(), form->NavModel->IndexOf(1, 0)) << "the bar shows the docked view";
    EXPECT_EQ(historyCaptions(), (QStringList{"A", "B", "A", "Projects & Templates: Project Files"}));
}

// The docked view is asked before a switch, whichever way the switch was started. While B refuses,
// both the click on C and the Back step leave view, bar and position alone; once B agrees, the
// same Back step moves the position from 0 to 1.
TEST_F(Navigation, AViewThatRefusesToLeaveBlocksClicksAndBack)
{
    clickNav(1, 0);
    clickNav(1, 1);
    scripted.value(QStringLiteral("B"))->acceptDeattach = false;

    clickNav(1, 2);
    EXPECT_EQ(shownCaption(), QStringLiteral("B"));
    clickBack();
    EXPECT_EQ(shownCaption(), QStringLiteral("B"));
    EXPECT_EQ(form->History().Index(), 0) << "the position moves only with the view";
    EXPECT_EQ(form->NavBar->currentIndex(), form->NavModel->IndexOf(1, 1));

    scripted.value(QStringLiteral("B"))->acceptDeattach = true;
    clickBack();
    EXPECT_EQ(shownCaption(), QStringLiteral("A"));
    EXPECT_EQ(form->History().Index(), 1);
}

// Here the target refuses, not the view being left. The position stays at 0 and Back stays
// enabled, so the step can be tried again.
TEST_F(Navigation, ARefusedBackStepKeepsThePosition)
{
    clickNav(1, 0);
    clickNav(1, 1);
    scripted.value(QStringLiteral("A"))->acceptAttach = false;
    clickBack();
    EXPECT_EQ(shownCaption(), QStringLiteral("B"));
    EXPECT_EQ(form->History().Index(), 0);
    EXPECT_TRUE(form->Action(QStringLiteral("acBack"))->isEnabled());
}

// The pair (9, 0) has no item: the docked view stays, but the bar loses its current item because
// nothing in it matches the request. The next click has to work from that state.
TEST_F(Navigation, APairWithoutItemChangesNothingAndClicksStillWork)
{
    clickNav(1, 0);
    form->SelectNavItem(9, 0);
    EXPECT_EQ(shownCaption(), QStringLiteral("A"));
    EXPECT_FALSE(form->NavBar->currentIndex().isValid());
    clickNav(1, 1);
    EXPECT_EQ(shownCaption(), QStringLiteral("B"));
}

TEST_F(Navigation, ViewsServingSeveralPairsAreOneObject)
{
    // The site checker's four pairs share one view; the submission's two another.
    TZTCustomForm *links = form->GetView(6, 0);
    ASSERT_NE(links, nullptr);
    for (int view : {1, 7, 8})
        EXPECT_EQ(form->GetView(6, view), links) << view;
    // A neighbouring pair of the same group gets another object, so the sharing goes by pair and
    // not by group.
    EXPECT_NE(form->GetView(6, 2), links);
    EXPECT_EQ(form->GetView(6, 10), form->GetView(6, 11));
    EXPECT_EQ(form->GetView(5, 0), form->GetView(5, 1));
    EXPECT_EQ(form->GetView(9, 0), nullptr);

    // The site checker shows the tool of the pair chosen.
    form->OpenProject(writeProject(QStringLiteral("one.sit")));
    ASSERT_NE(CurrentProject, nullptr);
    clickNav(6, 7);
    EXPECT_EQ(form->AttachedForm(), links);
    EXPECT_EQ(shownCaption(), QStringLiteral("Tools: Load Time Checker"));
    // The object is the same for both pairs, so the caption and ActiveView are what tells which
    // tool is shown.
    EXPECT_EQ(links->ActiveView(), 7);
    clickNav(6, 1);
    EXPECT_EQ(shownCaption(), QStringLiteral("Tools: HTML Validator"));
    EXPECT_EQ(links->ActiveView(), 1);

    // The SEO analyzer serves the four pairs of its group with its pages.
    TZTCustomForm *analyzer = form->GetView(2, 1);
    ASSERT_NE(analyzer, nullptr);
    EXPECT_EQ(form->GetView(2, 3), analyzer);
    clickNav(2, 3);
    EXPECT_EQ(form->AttachedForm(), analyzer);
    EXPECT_EQ(shownCaption(), QStringLiteral("SEO Analyzer: Top 10 Compare"));
    EXPECT_EQ(analyzer->ActiveView(), 3);
    clickNav(2, 2);
    EXPECT_EQ(shownCaption(), QStringLiteral("SEO Analyzer: Compare"));
    EXPECT_EQ(analyzer->ActiveView(), 2);
}

// An action inside its own drop-down menu sends the shortcut matching round
// in circles until the stack runs out: F5 in such a view crashed the program.
TEST_F(Navigation, NoViewHasAnActionInsideItsOwnMenu)
{
    // With a project open, the views that refuse to dock without one can be visited too.
    form->OpenProject(writeProject(QStringLiteral("one.sit")));
    ASSERT_NE(CurrentProject, nullptr);
    int shown = 0;
    // The bounds only span a grid to search; pairs without an item in the bar are skipped.
    for (int group = 0; group < 12; ++group)
        for (int view = 0; view < 16; ++view)
            if (form->NavModel->IndexOf(group, view).isValid()) {
                // A view's actions can be inspected once the view exists, and the visit is what
                // gets it created.
                clickNav(group, view);
                ++shown;
            }
    // Keeps the test from passing on an empty or nearly empty table.
    ASSERT_GT(shown, 20);
    QList<QAction *> actions;
    // topLevelWidgets also returns hidden windows, and findChildren searches the whole tree below
    // each of them.
    for (QWidget *top : QApplication::topLevelWidgets())
        actions << top->findChildren<QAction *>();
    int withMenu = 0;
    for (QAction *action : actions)
        if (auto *menu = action->menu<QMenu *>()) {
            ++withMenu;
            // Looks at the direct entries of the action's own menu; a loop through a deeper
            // submenu is not covered.
            EXPECT_FALSE(menu->actions().contains(action)) << action->objectName().toStdString();
        }
    // Without one action that has a menu the loop above would have checked nothing.
    EXPECT_GT(withMenu, 0);
}

TEST_F(Navigation, NavigationActionsAndTheBarFollowTheTable)
{
    // Bar order: the backlinks list before the summary, the HTML validator first of the tools.
    const QModelIndex backlinks = form->NavModel->index(4, 0);
    EXPECT_EQ(backlinks.data().toString(), QStringLiteral("Backlinks"));
    EXPECT_EQ(form->NavModel->index(0, 0, backlinks).data().toString(), QStringLiteral("Backlinks List"));
    EXPECT_EQ(form->NavModel->index(0, 0, form->NavModel->index(6, 0)).data().toString(),
              QStringLiteral("HTML Validator"));
    // A pair can be left out of the bar, and the command for it is hidden as well.
    EXPECT_FALSE(form->NavModel->IndexOf(3, 1).isValid());
    EXPECT_FALSE(form->Action(QStringLiteral("acKeywordTools"))->isVisible());

    addView(6, 0, QStringLiteral("Tools: Link Validator")); // the real one needs a project
    // A command reaches its view by the same pair as the bar item, so the bar's current item and
    // the bold mark have to follow it.
    form->Action(QStringLiteral("acCheckLinks"))->trigger();
    EXPECT_EQ(shownCaption(), QStringLiteral("Tools: Link Validator"));
    EXPECT_EQ(form->NavBar->currentIndex(), form->NavModel->IndexOf(6, 0));
    EXPECT_TRUE(form->NavModel->IndexOf(6, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(form->NavModel->IndexOf(0, 0).data(Qt::FontRole).value<QFont>().bold());
}

// Uses the platform's standard keys, so the shortcuts are tested apart from the toolbar buttons.
TEST_F(Navigation, BackAndForwardKeys)
{
    clickNav(1, 0);
    clickNav(1, 1);
    press(QKeySequence::Back);
    EXPECT_EQ(shownCaption(), QStringLiteral("A"));
    press(QKeySequence::Forward);
    EXPECT_EQ(shownCaption(), QStringLiteral("B"));
}

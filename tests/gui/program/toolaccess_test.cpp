// The tools reached as a user reaches them in the main window the program
// starts with: every page of "Website Rating", the four keyword tools from
// the keyword manager, and every split button of every view doing something
// when its main part is clicked.
#include "gui/shell/MainFormFixture.h"

#include "core/ztTemplates.h"
#include "offpage/ztRating.h"
#include "platform/Settings.h"
#include "ranking/ztKeywordManager.h"
#include "ranking/ztKeywordTools.h"
#include "shell/ztNavigation.h"
#include "support/Screenshots.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>

using namespace vx::test;

namespace {

// Sets up the main window for each test and then drives it with mouse clicks, key presses and
// direct calls on the views. SetUp puts the documents folder and the settings in place before
// createForm builds the window, so the window starts with them. The tests then move between views
// with clickNav and read the state back from the forms' globals. Menus and modal windows are
// handled by polling timers that are started before the click that opens them.
class ToolAccess : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        const QString docs = env->path(QStringLiteral("Documents/Vantrix 11"));
        QDir().mkpath(docs);
        g_DocumentsPath = docs + QLatin1Char('/');
        vx::openSettings()->setValue(QStringLiteral("Projects/ViewSummary"), false);
        longLivedViews = true;
        createForm();
    }

    // Sends a real click to the middle of the tab instead of setting the index, so the bar's own
    // mouse handling is exercised. Pending events are run before returning, so callers can check
    // the result at once.
    void clickTab(QTabBar *ABar, int AIndex)
    {
        QTest::mouseClick(ABar, Qt::LeftButton, {}, ABar->tabRect(AIndex).center());
        QCoreApplication::processEvents();
    }
};

TEST_F(ToolAccess, WebsiteRatingOpensOnItsFirstPageAndItsTabsReachTheOthers)
{
    clickNav(1, 2);
    ASSERT_NE(frmRating, nullptr);
    ASSERT_EQ(form->AttachedForm(), frmRating);
    struct Page
    {
        QToolBar *band;
        const char *caption;
    };
    // The position in this array is the page number that ActiveView, PageControl1 and tcPages are
    // all compared with, so the order must match the tabs.
    const Page pages[] = {{frmRating->tbRating, "Website Rating"},
                          {frmRating->tbCompare, "Compare Websites"},
                          {frmRating->tbTop, "Top 1000 Websites"}};
    const auto expectPage = [&](int APage) {
        SCOPED_TRACE(pages[APage].caption);
        EXPECT_EQ(frmRating->ActiveView(), APage);
        EXPECT_EQ(frmRating->PageControl1->currentIndex(), APage);
        EXPECT_EQ(frmRating->tcPages->currentIndex(), APage);
        // Just the shown page's band may be visible, so a band left over from the previous page
        // fails here.
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(pages[p].band->isVisible(), p == APage) << pages[p].caption;
        EXPECT_TRUE(form->lblHeader->text().endsWith(QLatin1String(pages[APage].caption)))
            << form->lblHeader->text().toStdString();
    };
    expectPage(0);
    ASSERT_TRUE(frmRating->tcPages->isVisible());
    ASSERT_EQ(frmRating->tcPages->count(), 3);
    vx::test::saveScreenshot(form.get(), QStringLiteral("reach_rating_0"));
    // Goes forward, back to the first page and across two tabs at once. It must end on page 2,
    // because the Left key below is expected to lead to page 1.
    for (const int page : {1, 2, 0, 2}) {
        clickTab(frmRating->tcPages, page);
        expectPage(page);
        vx::test::saveScreenshot(form.get(), QStringLiteral("reach_rating_%1").arg(page));
    }
    // The keyboard moves between the pages too.
    frmRating->tcPages->setFocus();
    QTest::keyClick(frmRating->tcPages, Qt::Key_Left);
    expectPage(1);
    // Coming back through the navigation opens the first page again.
    clickNav(0, 0);
    // Page 1 was showing when the view was left, so finding page 0 proves that the navigation
    // resets it.
    clickNav(1, 2);
    expectPage(0);
}

TEST_F(ToolAccess, KeywordToolsOpenFromTheKeywordManagersAddKeywordsMenu)
{
    ASSERT_NE(KeywordsTemplates, nullptr);
    TKeywordsTemplateItem *list = KeywordsTemplates->Templates()->Add();
    list->Name = QStringLiteral("Shop");
    list->KeywordItems()->Add()->Text = QStringLiteral("seo");
    KeywordsTemplates->SaveToFile();

    clickNav(3, 0);
    ASSERT_NE(frmKeywordManager, nullptr);
    ASSERT_EQ(form->AttachedForm(), frmKeywordManager);
    auto *bar = frmKeywordManager->findChild<QToolBar *>(QStringLiteral("tbKeywordAnalyzer"));
    ASSERT_NE(bar, nullptr);
    auto *add = qobject_cast<QToolButton *>(bar->widgetForAction(frmKeywordManager->acAddKeyword));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isVisible());
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(add->popupMode(), QToolButton::MenuButtonPopup);
    ASSERT_NE(add->menu(), nullptr);
    QStringList captions;
    for (QAction *a : add->menu()->actions())
        captions << a->text();
    // The order counts as well as the names: the loop below uses the position both as the number
    // of key presses and as the expected page.
    EXPECT_EQ(captions, (QStringList{"Suggest", "Web Services", "Competitors", "Combinations"}));

    const char *const shots[] = {"suggest", "services", "competitors", "combinations"};
    for (int tool = 0; tool < 4; ++tool) {
        SCOPED_TRACE(shots[tool]);
        // Minus one means that no window has been seen yet, since 0 is a valid page.
        int page = -1;
        QString title;
        // The arrow opens the menu; the tool is chosen with the keys; its
        // window is looked at and closed.
        QTimer inMenu, inWindow;
        // The menu and the modal window can each run an event loop of their own inside the click,
        // so the work on them is done from timers.
        inMenu.setInterval(20);
        inWindow.setInterval(20);
        QObject::connect(&inMenu, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                inMenu.stop();
                if (tool == 0)
                    vx::test::saveScreenshot(menu, QStringLiteral("reach_keyword_tools_menu"));
                // The first Down selects the first entry, so entry 0 takes one press and entry 3
                // takes four.
                for (int i = 0; i <= tool; ++i)
                    QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
        QObject::connect(&inWindow, &QTimer::timeout, [&] {
            // Another kind of modal window is ignored and polling goes on, so page stays at -1.
            if (auto *window = qobject_cast<TfrmKeywordTools *>(QApplication::activeModalWidget())) {
                inWindow.stop();
                page = window->Page();
                EXPECT_GE(window->width(), window->minimumSizeHint().width());
                title = window->windowTitle();
                vx::test::saveScreenshot(window, QStringLiteral("reach_keyword_tools_%1").arg(QLatin1String(shots[tool])));
                // Closing the window ends its modal state, which the next round needs to reach the
                // button again.
                window->reject();
            }
        });
        inMenu.start();
        inWindow.start();
        vx::test::saveScreenshot(form.get(), QStringLiteral("reach_keyword_manager"));
        // Four pixels from the right edge lies on the arrow part, which opens the menu; the click
        // near the left edge further down hits the main part.
        QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(add->width() - 4, add->height() / 2));
        EXPECT_TRUE(QTest::qWaitFor([&] { return page >= 0; }, 10000));
        EXPECT_EQ(page, tool);
        EXPECT_EQ(title, QStringLiteral("Keyword Tools"));
    }
    // The button itself still types keywords in.
    QString clicked;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            closer.stop();
            // The title is taken before closing, and a non-empty title is also what ends the wait
            // below.
            clicked = modal->windowTitle();
            modal->close();
        }
    });
    closer.start();
    QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(8, add->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !clicked.isEmpty(); }, 10000));
    EXPECT_EQ(clicked, QStringLiteral("Add Keywords"));
}

// Judges the buttons by how they are wired, without clicking them. Offenders are gathered as view
// name and button text, so one failure lists them all.
TEST_F(ToolAccess, EverySplitButtonsMainPartDoesSomething)
{
    // Every view the navigation reaches, made as the program makes it.
    for (const TNavEntry &e : NavEntries())
        form->GetView(e.Group, e.View);
    QStringList idle;
    for (TZTCustomForm *view : form->ViewFactory().CreatedViews())
        for (QToolButton *b : view->findChildren<QToolButton *>()) {
            if (b->popupMode() != QToolButton::MenuButtonPopup || !b->menu())
                continue;
            // A menu's own action only stands for the menu: clicking it does nothing.
            QAction *main = b->defaultAction();
            // A button without a default action is listed too, as its main part has no action to
            // trigger.
            if (!main || (main->menu() && main->menu()->menuAction() == main))
                idle << view->objectName() + QLatin1Char('/') + b->text();
        }
    EXPECT_TRUE(idle.isEmpty()) << idle.join(QStringLiteral(", ")).toStdString();
}

} // namespace

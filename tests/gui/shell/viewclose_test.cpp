// Views with unsaved work of their own (an edited robots.txt) keep the
// project and the program open when the user cancels, with or without a
// project.
#include "MainFormFixture.h"

namespace {

using vx::test::MainFormTest;

TEST_F(MainFormTest, ViewsAreAskedBeforeTheProjectOrTheProgramCloses)
{
    createForm();
    addView(6, 6, QStringLiteral("editor"));
    ASSERT_NE(form->GetView(6, 6), nullptr);
    vx::test::ScriptedView *view = scripted.value(QStringLiteral("editor"));
    ASSERT_NE(view, nullptr);

    view->acceptClose = false;
    log.clear();
    EXPECT_FALSE(form->CanCloseProject());
    EXPECT_EQ(log, QStringList{QStringLiteral("canclose editor")});
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(questions, 0); // the view asks its own question

    view->acceptClose = true;
    EXPECT_TRUE(form->CanCloseProject());
}

} // namespace

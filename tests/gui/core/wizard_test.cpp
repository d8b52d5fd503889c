// The wizard base driven through its buttons and keys: page flow, Next
// turning into Finish, a descendant that refuses to move on, and the
// question before leaving without finishing.
#include "core/ztWizardTemplate.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The smallest wizard that has a first, a middle and a last page. Its GoForward answer can be set
// from outside, so a test can play a descendant that refuses a step or asks for too many.
class ThreePageWizard : public TfrmWizardTemplate
{
public:
    ThreePageWizard()
    {
        for (int i = 0; i < 3; ++i)
            AddPage(new QLabel(QStringLiteral("Page %1").arg(i)));
    }
    int forward = -1; // -1: the base's step
protected:
    // The answer is a number of pages to advance: 0 stays on the page, and a negative value of the
    // field hands the choice back to the base.
    int GoForward() override { return forward < 0 ? TfrmWizardTemplate::GoForward() : forward; }
};

class Wizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hook is static and outlives the fixture, so TearDown puts the default back. It reads
        // the answer when asked, which lets a test change its mind halfway.
        TfrmWizardTemplate::ConfirmExit = [this](QWidget *, const QString &text) {
            questions << text;
            return answer;
        };
        wizard.show();
    }
    void TearDown() override { TfrmWizardTemplate::ConfirmExit = &TfrmWizardTemplate::DefaultConfirmExit; }

public:
    // These are public because the step table takes their addresses as &Wizard::next, which C++
    // refuses for a protected member named through the base class.
    void next() { QTest::mouseClick(wizard.NextButton(), Qt::LeftButton); }
    void back() { QTest::mouseClick(wizard.BackButton(), Qt::LeftButton); }
    int page() const { return wizard.ActivePageIndex(); }

protected:

    ThreePageWizard wizard;
    QStringList questions;
    bool answer = false;
};

TEST_F(Wizard, NextBackAndFinish)
{
    struct Step {
        void (Wizard::*action)();
        int page;
        const char *next;
        bool backEnabled;
    };
    // The first row has no action and checks the state after showing. Going back from page 2 must
    // turn Finish into Next again.
    const Step steps[] = {
        {nullptr, 0, "&Next >", false},
        {&Wizard::next, 1, "&Next >", true},
        {&Wizard::next, 2, "&Finish", true},
        {&Wizard::back, 1, "&Next >", true},
        {&Wizard::next, 2, "&Finish", true},
    };
    for (const Step &s : steps) {
        if (s.action)
            (this->*s.action)();
        EXPECT_EQ(page(), s.page);
        EXPECT_EQ(wizard.NextButton()->text(), QString::fromLatin1(s.next)) << s.page;
        EXPECT_EQ(wizard.BackButton()->isEnabled(), s.backEnabled) << s.page;
    }
    next(); // Finish
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(Wizard, ARefusedStepKeepsPageAndButtons)
{
    next();
    wizard.forward = 0;
    // Back would be enabled on page 1, so disabling it by hand reveals a refused step that
    // refreshes the buttons anyway.
    wizard.BackButton()->setEnabled(false); // as a descendant may have set it
    next();
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(wizard.NextButton()->text(), QStringLiteral("&Next >"));
    EXPECT_FALSE(wizard.BackButton()->isEnabled());
    // From page 1 five steps would lead to index 6; the move is cut to index 2.
    wizard.forward = 5; // more than is left: the last page
    next();
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(wizard.NextButton()->text(), QStringLiteral("&Finish"));
}

TEST_F(Wizard, LeavingAsksAndNoStays)
{
    // Leaves the first page, so that staying on page 1 can be told from a jump back to the start.
    next();
    // Cancel, Escape and the title-bar close all ask.
    QTest::mouseClick(wizard.CancelButton(), Qt::LeftButton);
    QTest::keyClick(&wizard, Qt::Key_Escape);
    wizard.close();
    // Three ways out and three entries: each asks once, and not a second time while closing.
    EXPECT_EQ(questions, QStringList(3, QStringLiteral("Do you want to quit the wizard?")));
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(page(), 1);

    answer = true;
    QTest::mouseClick(wizard.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
}

TEST(WizardBase, OkRefusedUntilShown)
{
    ThreePageWizard wizard;
    wizard.accept();
    EXPECT_NE(wizard.result(), QDialog::Accepted);
    wizard.show();
    // Accepted while still on the first of three pages: being shown is what counts here, not the
    // page reached.
    wizard.accept();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

} // namespace

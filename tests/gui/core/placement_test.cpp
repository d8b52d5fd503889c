// Windows where a person expects them: a window shown for the first time is
// centred (on its parent, else on the screen), later where it was left;
// progress windows stay above the window the user works in; failures in
// message boxes read as words with the codes under the details.
#include "core/FormPlacement.h"
#include "core/ShellPrompts.h"
#include "core/ztProgressSupport.h"
#include "support/FakeMainForm.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

QPoint centreOf(const QWidget &w)
{
    return w.frameGeometry().center();
}

} // namespace

TEST(WindowPlacement, FirstTimeCentredThenWhereItWasLeft)
{
    vx::test::TestEnv env;
    QWidget owner;
    owner.setGeometry(120, 90, 900, 640);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    struct Case
    {
        const char *section;
        QWidget *parent;
    };
    for (const Case &c : {Case{"WithParent", &owner}, Case{"WithoutParent", nullptr}}) {
        QDialog dialog(c.parent);
        dialog.resize(300, 200);
        LoadFormPlacement(&dialog, QString::fromLatin1(c.section));
        const QPoint expected = c.parent ? centreOf(owner) : QGuiApplication::primaryScreen()->availableGeometry().center();
        // Not at the corner: centred within a pixel of rounding.
        EXPECT_LE((centreOf(dialog) - expected).manhattanLength(), 2) << c.section;
        EXPECT_EQ(dialog.size(), QSize(300, 200)) << c.section;

        dialog.move(40, 50);
        SaveFormPlacement(&dialog, QString::fromLatin1(c.section));
        QDialog again(c.parent);
        again.resize(300, 200);
        LoadFormPlacement(&again, QString::fromLatin1(c.section));
        EXPECT_EQ(again.pos(), QPoint(40, 50)) << c.section;
    }
}

TEST(ProgressWindows, StayAboveTheWindowTheUserWorksIn)
{
    vx::test::FakeMainForm main;
    main.window.setGeometry(0, 0, 1000, 700);
    main.window.show();
    // A wizard over the main window is the active window while it imports.
    QDialog wizard(&main.window);
    wizard.setGeometry(400, 300, 500, 400);
    wizard.show();
    QApplication::setActiveWindow(&wizard);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));

    QWidget progress(nullptr, Qt::Dialog);
    progress.resize(200, 80);
    vx::gui::showOverMainWindow(&progress);
    ASSERT_TRUE(progress.windowHandle());
    EXPECT_EQ(progress.windowHandle()->transientParent(), wizard.windowHandle());
    EXPECT_LE((centreOf(progress) - centreOf(wizard)).manhattanLength(), 2);
    progress.hide();

    // Named explicitly, the window asked for wins.
    QWidget other(nullptr, Qt::Dialog);
    other.resize(200, 80);
    vx::gui::showOverMainWindow(&other, &main.window);
    EXPECT_EQ(other.windowHandle()->transientParent(), main.window.windowHandle());
    EXPECT_LE((centreOf(other) - centreOf(main.window)).manhattanLength(), 2);
}

TEST(MessageBoxes, FailuresInWordsCodesInTheDetails)
{
    QMessageBox box;
    vx::gui::setMessageText(box, QStringLiteral("Could not retrieve the web site information.\n"
                                                "net::ERR_NAME_NOT_RESOLVED (Code -105)"));
    EXPECT_EQ(box.text(), QStringLiteral("Could not retrieve the web site information.\n"
                                         "The server could not be reached: no network connection or unknown host."));
    EXPECT_EQ(box.detailedText(), QStringLiteral("net::ERR_NAME_NOT_RESOLVED (Code -105)"));

    // A message without a failure has no details button.
    vx::gui::setMessageText(box, QStringLiteral("The project was saved."));
    EXPECT_EQ(box.text(), QStringLiteral("The project was saved."));
    EXPECT_TRUE(box.detailedText().isEmpty());
}

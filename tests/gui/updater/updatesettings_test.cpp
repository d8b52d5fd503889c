// The update settings dialog and the update service's command line, driven
// as a user drives them.
#include "support/TestPaths.h"
#include "updater/kdUpdate.h"
#include "updater/kdUpdateSettings.h"

#include "core/ztGlobals.h"
#include "core/ztLocalization.h"
#include "core/ztOptions.h"
#include "platform/Settings.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The update options are global variables, so the defaults are restored both before and after each
// test. Otherwise a mode or language set by one test would carry over into the next.
class UpdateSettingsDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        env = std::make_unique<vx::test::TestEnv>();
        RestoreDefaultGlobalSettings();
    }
    void TearDown() override
    {
        RestoreDefaultGlobalSettings();
        env.reset();
    }
    template <typename T>
    static T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Runs `act` on the modal dialog that the next command opens.
    static void onDialog(std::function<void(QDialog *)> act)
    {
        // Has to be called before the click that opens the dialog. A modal dialog keeps the click
        // from returning, and the timer then fires inside the dialog's own event loop, where it
        // can be found and operated.
        QTimer::singleShot(50, [act] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(dialog);
        });
    }

    std::unique_ptr<vx::test::TestEnv> env;
};

} // namespace

TEST(UpdaterCommandLine, OnlyLowerCaseSlashBgIsABackgroundRun)
{
    // The argument counts only in first place and only with this exact spelling: further arguments
    // do no harm, while another case, a trailing space or a later position makes the run
    // interactive.
    struct Case { QStringList args; bool background; };
    const Case cases[] = {
        {{QStringLiteral("/bg")}, true},
        {{QStringLiteral("/bg"), QStringLiteral("more")}, true},
        {{QStringLiteral("/BG")}, false},
        {{QStringLiteral("/Bg")}, false},
        {{QStringLiteral("-bg")}, false},
        {{QStringLiteral("bg")}, false},
        {{QStringLiteral("/bg ")}, false},
        {{QStringLiteral("x"), QStringLiteral("/bg")}, false},
        {{}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsBackgroundArgument(c.args), c.background) << c.args.join(QLatin1Char('|')).toStdString();
}

TEST_F(UpdateSettingsDialog, ShowsTheStoredValuesAndStoresTheChoice)
{
    // Both are set before the dialog is built, since it takes its initial state from the globals.
    g_UpdateMode = 1;
    g_UpdateInterval = 7;
    TfrmUpdateSettings dialog;
    dialog.show();
    auto *notify = child<QRadioButton>(&dialog, "rbNotify");
    auto *none = child<QRadioButton>(&dialog, "rbNoCheck");
    auto *interval = child<QSpinBox>(&dialog, "seInterval");
    auto *label = child<QLabel>(&dialog, "lblInterval");
    EXPECT_TRUE(notify->isChecked());
    EXPECT_EQ(interval->value(), 7);
    EXPECT_EQ(interval->minimum(), 1);
    EXPECT_EQ(interval->maximum(), 30);
    EXPECT_TRUE(child<QPushButton>(&dialog, "btnOK")->isDefault());

    // No automatic checks: the interval means nothing then.
    QTest::mouseClick(none, Qt::LeftButton);
    EXPECT_FALSE(interval->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    QTest::mouseClick(child<QRadioButton>(&dialog, "rbAutoDownload"), Qt::LeftButton);
    EXPECT_TRUE(interval->isEnabled());

    interval->setFocus();
    // With the old text selected, the typed digits replace the 7 and are not added to it.
    interval->selectAll();
    QTest::keyClicks(interval, "30");
    // One step up from 30 would be 31, so the value stays where it is because of the maximum.
    QTest::keyClick(interval, Qt::Key_Up);
    EXPECT_EQ(interval->value(), 30) << "at most 30 days";
    // The clicks and keys so far have changed only the widgets. This call copies them to the
    // globals, where automatic download is mode 0.
    dialog.StoreValues();
    EXPECT_EQ(g_UpdateMode, 0);
    EXPECT_EQ(g_UpdateInterval, 30);

    QDir().mkpath((vxBinaryDir() + QStringLiteral("/screenshots")));
    dialog.grab().save((vxBinaryDir() + QStringLiteral("/screenshots/update_settings.png")));
}

TEST_F(UpdateSettingsDialog, OkSavesTheScheduleCancelChangesNothing)
{
    g_UpdateMode = 0;
    g_UpdateInterval = 1;
    // Set only in memory and not in the settings file, so finding 45000 in the file later proves
    // that OK wrote it.
    g_LastCheck = 45000;
    TfrmUpdater form(false);
    form.OnTerminate = [] {};
    form.show();
    auto *settingsButton = child<QPushButton>(&form, "btnSettings");

    // Makes a real change first and then leaves with Escape, so the expectations below would
    // notice a choice that was stored too early.
    onDialog([](QDialog *d) {
        QTest::mouseClick(d->findChild<QRadioButton *>(QStringLiteral("rbNoCheck")), Qt::LeftButton);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QTest::mouseClick(settingsButton, Qt::LeftButton);
    EXPECT_EQ(g_UpdateMode, 0);
    // The mode was assigned to the global directly, so the key could be in the file only if the
    // cancelled dialog had saved it.
    EXPECT_FALSE(vx::openSettings()->contains(QStringLiteral("Settings/g_UpdateMode")));

    onDialog([](QDialog *d) {
        QTest::mouseClick(d->findChild<QRadioButton *>(QStringLiteral("rbNotify")), Qt::LeftButton);
        auto *interval = d->findChild<QSpinBox *>(QStringLiteral("seInterval"));
        // Starts from the stored interval of 1, and two steps up give the 3 expected below.
        interval->setFocus();
        QTest::keyClick(interval, Qt::Key_Up);
        QTest::keyClick(interval, Qt::Key_Up);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    QTest::mouseClick(settingsButton, Qt::LeftButton);
    EXPECT_EQ(g_UpdateMode, 1);
    EXPECT_EQ(g_UpdateInterval, 3);
    auto s = vx::openSettings();
    EXPECT_EQ(s->value(QStringLiteral("Settings/g_UpdateMode")).toInt(), 1);
    EXPECT_EQ(s->value(QStringLiteral("Settings/g_UpdateInterval")).toInt(), 3);
    EXPECT_EQ(s->value(QStringLiteral("Settings/g_LastCheck")).toInt(), 45000) << "rewritten with the in-memory value";
    EXPECT_FALSE(s->contains(QStringLiteral("Settings/g_Language"))) << "nothing else is written";
}

TEST_F(UpdateSettingsDialog, TextsFollowTheLanguage)
{
    // Declared before the dialog, so it is destroyed after the dialog that uses it.
    TsiLangDispatcher dispatcher;
    dispatcher.SetActiveLanguage(2);
    TfrmUpdateSettings dialog(nullptr, &dispatcher);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Update-Einstellungen"));
    EXPECT_EQ(child<QPushButton>(&dialog, "btnCancel")->text(), QStringLiteral("Abbrechen"));
    // The dialog already exists here, so its texts have to change in place and not only when it is
    // built.
    dispatcher.SetActiveLanguage(1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Update Settings"));

    // This form is given no dispatcher and takes its language from the global, which is therefore
    // set before the form is created.
    g_Language = 3;
    TfrmUpdater form(false);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vantrix 11 - Rechercher des mises \u00e0 jour"));
    EXPECT_EQ(child<QPushButton>(&form, "btnCancel")->text(), QStringLiteral("Fermer"));
}

// The setup windows take their texts from their key tables: opened in
// German they show German texts, and a switch back to English while they
// are open changes them again.
#include "SetupFixture.h"

#include "core/ztClasses.h"
#include "shell/ztProjectPages.h"
#include "shell/ztProjectProperties.h"
#include "shell/ztTaskTrigger.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using vx::test::SetupFixture;

namespace {

// The active language belongs to the dispatcher in DM and not to a window, so it outlasts each
// test. The tests switch by number; going by the texts they expect, 1 is English, 2 German and 3
// French. TearDown goes back to 1 so that later tests find English texts.
class Language : public SetupFixture
{
protected:
    void switchTo(int language) { DM->siLangDispatcher1->SetActiveLanguage(language); }
    void TearDown() override
    {
        switchTo(1);
        SetupFixture::TearDown();
    }
};

} // namespace

TEST_F(Language, PropertiesDialogAndItsPagesFollowTheLanguage)
{
    // Switching before the dialog exists checks the texts it is built with; the switch further
    // down checks the texts of a dialog that is already open.
    switchTo(2);
    TZTProject project;
    fillRequired(project);
    TfrmProjectProperties dialog(&project, docs + QStringLiteral("/site.sit"));
    QWidget *access = dialog.Pages()->Access;
    auto *tabs = child<QTabWidget>(&dialog, "PageControl");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Eigenschaften von site.sit"));
    EXPECT_EQ(tabs->tabText(TProjectPages::pgAccess), QStringLiteral("Zugangsdaten"));
    EXPECT_EQ(child<QPushButton>(&dialog, "btnCancel")->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(child<QPushButton>(access, "btnTestConnect")->text(), QStringLiteral("Verbindung testen"));
    EXPECT_EQ(child<QComboBox>(access, "cbLocationType")->itemText(1), QStringLiteral("FTP-Server"));
    EXPECT_EQ(child<QGroupBox>(access, "gbLocal")->title(), QStringLiteral("Lokaler Ordner"));
    EXPECT_EQ(child<QPushButton>(dialog.Pages()->Keywords, "btnAddKeywords")->text(),
              QStringLiteral("Suchbegriffe hinzufügen"));
    dialog.show();
    for (int page : {int(TProjectPages::pgWebsite), int(TProjectPages::pgAccess), int(TProjectPages::pgAdvanced)}) {
        tabs->setCurrentIndex(page);
        vx::test::saveScreenshot(&dialog, QStringLiteral("properties_de_%1").arg(page));
    }

    // tabs and access were fetched before this switch and are used after it, so the open dialog
    // must change the texts of its existing widgets and combo entries, not build new ones.
    switchTo(1);
    EXPECT_EQ(tabs->tabText(TProjectPages::pgAccess), QStringLiteral("Access Data"));
    EXPECT_EQ(child<QPushButton>(access, "btnTestConnect")->text(), QStringLiteral("Test Connection"));
    EXPECT_EQ(child<QComboBox>(access, "cbLocationType")->itemText(1), QStringLiteral("FTP Server"));
}

TEST_F(Language, TriggerDialogFollowsTheLanguage)
{
    switchTo(2);
    TfrmTaskTrigger dialog(QStringLiteral("Ranking"), {});
    // The task name passed in stays as it is; the part after the dash is translated.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ranking - Zeitplan"));
    auto *type = child<QComboBox>(&dialog, "cbScheduleType");
    EXPECT_EQ(type->itemText(0), QStringLiteral("Täglich"));
    // With exactly five entries, the indexes 3 and 4 checked below are the last two.
    EXPECT_EQ(type->count(), 5);
    EXPECT_EQ(type->itemText(3), QStringLiteral("Einmal"));
    EXPECT_EQ(type->itemText(4), QStringLiteral("Bei Anmeldung"));
    EXPECT_EQ(child<QLabel>(&dialog, "lblDate")->text(), QStringLiteral("Startdatum:"));
    EXPECT_TRUE(child<QLabel>(&dialog, "lblAccountNote")->text().startsWith(QStringLiteral("Die Aufgabe läuft")));
    dialog.show();
    vx::test::saveScreenshot(&dialog, QStringLiteral("trigger_de"));

    // A second switch goes from German straight to French, and the entry of the combo box found
    // earlier must follow.
    switchTo(3);
    EXPECT_EQ(type->itemText(0), QStringLiteral("Quotidienne"));
}

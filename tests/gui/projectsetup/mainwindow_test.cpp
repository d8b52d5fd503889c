// The main window's commands that open the project setup windows: New
// Project runs the wizard and makes the project current in the projects
// folder, Properties edits the open project, and the templates view sits in
// the navigation bar.
#include "gui/shell/MainFormFixture.h"

#include "core/ztCronJobs.h"
#include "core/ztDataModule.h"
#include "core/ztProjectLock.h"
#include "platform/Settings.h"
#include "shell/ztLists.h"
#include "shell/ztNewProjectWizard.h"
#include "shell/ztProjectPages.h"
#include "shell/ztProjectProperties.h"
#include "support/NearlyFullDisk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace vx::test;

namespace {

// Runs step on the next modal window once it is shown.
void onModal(std::function<void(QWidget *)> step)
{
    // The step is run by a timer, which keeps firing inside a modal window's own event loop. Call
    // this before the action that opens the window, since that action does not return until the
    // window closes. A step whose window does not open stays set up and runs on the next modal
    // one.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        // Stopped before step runs, because step may open another modal window, whose event loop
        // would fire the timer again and run the step twice. deleteLater is used since this code
        // runs in the timer's own signal and still needs the captured step.
        timer->stop();
        timer->deleteLater();
        step(w);
    });
    timer->start();
}

// Runs the main window's commands with the wizard's outside contacts replaced: the address check
// and the page import are static hooks that answer at once, and the crontab is one that reports
// itself unavailable. These replacements are shared state, so SetUp puts them in before createForm
// and TearDown takes them out again.
class SetupCommands : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        docs = env->path(QStringLiteral("Documents/Vantrix 11"));
        QDir().mkpath(docs);
        // The global path ends in a slash while docs does not; code here that joins a name to docs
        // adds the slash itself.
        g_DocumentsPath = docs + QLatin1Char('/');
        vx::openSettings()->setValue(QStringLiteral("Projects/ViewSummary"), false);
        TfrmNewProjectWizard::CheckReachable = [](QObject *, QString &) { return true; };
        // Stands in for reading the page and fills the fields the wizard would otherwise need
        // typed in. The keywords go in before the primary one, which is one of them. The title
        // "Imported" is what the tests later look for in the new project.
        TfrmNewProjectWizard::ImportData = [](QWidget *, TZTProject *p, const QString &, const QString &, QString &) {
            p->Title = QStringLiteral("Imported");
            p->DescriptionShort = QStringLiteral("About it");
            p->Keywords()->SetText(QStringLiteral("one\ntwo"));
            p->SetPrimaryKeyword(QStringLiteral("one"));
            return true;
        };
        vx::cron::setCrontabIO(std::make_unique<NoCrontab>());
        // Made before the form and released after MainFormTest::TearDown, the reverse of the order
        // of creation, so the lookup tables are there for as long as the pages may need them.
        dm = std::make_unique<TDM>(); // the lookup tables of the pages
        longLivedViews = true;
        createForm();
    }
    void TearDown() override
    {
        vx::cron::setCrontabIO(nullptr);
        TfrmNewProjectWizard::CheckReachable = nullptr;
        TfrmNewProjectWizard::ImportData = nullptr;
        MainFormTest::TearDown();
        dm.reset();
        // Tests replace ConfirmExit to leave the wizard without a question. A fatal check can end
        // a test before it restores the default, so it is restored here in any case.
        TfrmWizardTemplate::ConfirmExit = &TfrmWizardTemplate::DefaultConfirmExit;
    }

    // No crontab on this machine: the jobs are inactive, the rest works.
    class NoCrontab : public vx::cron::CrontabIO
    {
    public:
        // The reason goes back through the parameter along with false. Read then gives an empty
        // table, and Write drops what it is given.
        bool Available(QString &reason) const override
        {
            reason = QStringLiteral("no crontab here");
            return false;
        }
        QString Read() const override { return {}; }
        void Write(const QString &) override {}
    };

    // Goes through the New Project wizard that opens next, with the
    // language, country and engine chosen and no analysis to start.
    static void finishNewProjectWizard()
    {
        // This only sets up the step; the caller then presses the command's keys. NewProjectURL
        // must be set before that and stay set until the wizard has closed, because the step
        // compares the address box with it.
        onModal([](QWidget *w) {
            auto *wizard = qobject_cast<TfrmNewProjectWizard *>(w);
            ASSERT_TRUE(wizard);
            EXPECT_EQ(wizard->findChild<QComboBox *>(QStringLiteral("edtURL"))->currentText(), NewProjectURL);
            QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
            for (const char *box : {"cbLanguage", "cbCountry"})
                wizard->Pages()->Website->findChild<QComboBox *>(QString::fromLatin1(box))->setCurrentIndex(0);
            QComboBox *engine = wizard->Pages()->Keywords->findChild<QComboBox *>(QStringLiteral("cbPreferredEngine"));
            // An index below 0 means that no engine is chosen; a choice the page already made is
            // kept.
            if (engine->currentIndex() < 0)
                engine->setCurrentIndex(0);
            // The start of an analysis is not this test's business.
            wizard->findChild<QCheckBox *>(QStringLiteral("chkStartAnalysis"))->setChecked(false);
            // Each click on Next must change the page. A page that refuses its input would keep
            // this loop going forever inside the modal window, so an unchanged index is recorded
            // as a failure and the wizard is closed.
            while (wizard->ActivePageIndex() != TfrmNewProjectWizard::pgCompleted) {
                const int before = wizard->ActivePageIndex();
                QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
                if (wizard->ActivePageIndex() == before) {
                    ADD_FAILURE() << "stuck on page " << before;
                    // Leaving the wizard early asks for confirmation. Answering yes here avoids a
                    // second modal window that nobody would close.
                    TfrmWizardTemplate::ConfirmExit = [](QWidget *, const QString &) { return true; };
                    wizard->reject();
                    return;
                }
            }
            // On the last page the same button finishes the wizard.
            QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
        });
    }

    QString docs;
    std::unique_ptr<TDM> dm;
};

} // namespace

TEST_F(SetupCommands, NewProjectRunsTheWizardAndOpensTheProject)
{
    // Cancel leaves everything as it was.
    onModal([](QWidget *w) {
        ASSERT_TRUE(qobject_cast<TfrmNewProjectWizard *>(w));
        // Replaced just before the click, so that Cancel closes the wizard without asking. The
        // default goes back right after the command returns.
        TfrmWizardTemplate::ConfirmExit = [](QWidget *, const QString &) { return true; };
        QTest::mouseClick(static_cast<TfrmWizardTemplate *>(w)->CancelButton(), Qt::LeftButton);
    });
    pressKeysOf("acNewProject");
    TfrmWizardTemplate::ConfirmExit = &TfrmWizardTemplate::DefaultConfirmExit;
    EXPECT_EQ(CurrentProject, nullptr);

    NewProjectURL = QStringLiteral("http://www.shop.example/");
    finishNewProjectWizard();
    pressKeysOf("acNewProject");
    NewProjectURL.clear();
    ASSERT_NE(CurrentProject, nullptr);
    EXPECT_EQ(CurrentProject->Title, QStringLiteral("Imported"));
    EXPECT_EQ(QFileInfo(CurrentProjectFileName).fileName(), QStringLiteral("shop.example.sit"));
    EXPECT_TRUE(QFileInfo::exists(CurrentProjectFileName));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    // Properties edits the open project; the window keeps it marked modified.
    CurrentProject->Modified = false;
    onModal([](QWidget *w) {
        auto *dialog = qobject_cast<TfrmProjectProperties *>(w);
        ASSERT_TRUE(dialog);
        QLineEdit *title = dialog->Pages()->Website->findChild<QLineEdit *>(QStringLiteral("edtTitle"));
        // Selecting the old title makes the typed text replace "Imported" instead of being added
        // to it.
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Edited"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    pressKeysOf("acProjectProperties");
    EXPECT_EQ(CurrentProject->Title, QStringLiteral("Edited"));
    // Modified was cleared before the dialog opened, so the mark must come from this edit and not
    // from creating the project.
    EXPECT_TRUE(CurrentProject->Modified);
}

TEST_F(SetupCommands, TheTemplatesViewIsInTheNavigationBar)
{
    clickNav(0, 1);
    // Fatal, as it shows that entry 1 of group 0 really opened the templates view before its
    // caption is compared.
    ASSERT_TRUE(qobject_cast<TfrmTemplates *>(form->AttachedForm()));
    EXPECT_EQ(shownCaption(), QStringLiteral("Projects & Templates: Templates"));
}

// Both cases end alike for the user: the new project stays open under its intended file name, is
// marked modified, and one message points to Save As. Only the obstacle differs, and each case's
// block function sets it up before the wizard runs.
TEST_F(SetupCommands, ANewProjectThatCannotBeLockedOrSavedStaysOpenAndModified)
{
    struct Case
    {
        const char *what;
        // The disk is handed in by reference so that block can create it and the loop can keep it
        // in force until the command has returned.
        std::function<void(std::unique_ptr<NearlyFullDisk> &)> block;
    };
    const Case cases[] = {
        // A folder where the new project's lock file belongs.
        {"lock", [this](std::unique_ptr<NearlyFullDisk> &) {
             // With a folder of that name in place, no lock file can be created there.
             ASSERT_TRUE(QDir().mkpath(docs + QStringLiteral("/shop.example.sit.~lock")));
         }},
        // Room for the lock, none for the project.
        {"save", [this](std::unique_ptr<NearlyFullDisk> &disk) {
             disk = std::make_unique<NearlyFullDisk>(docs);
             disk->leaveRoom(4096);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case leaves its project open, so it is closed first. That way the check for
        // an open project below speaks for this case alone.
        if (CurrentProject)
            form->CloseProject();
        messages.clear();
        std::unique_ptr<NearlyFullDisk> disk;
        c.block(disk);
        NewProjectURL = QStringLiteral("http://www.shop.example/");
        finishNewProjectWizard();
        pressKeysOf("acNewProject");
        NewProjectURL.clear();
        // Lifts the space limit once the command has returned. The failed save has already
        // happened by then, and its message is in messages.
        disk.reset();
        ASSERT_NE(CurrentProject, nullptr) << "the wizard's input is not lost";
        EXPECT_EQ(CurrentProject->Title, QStringLiteral("Imported"));
        // Nothing has reached the disk, so the project must still count as unsaved.
        EXPECT_TRUE(CurrentProject->Modified);
        EXPECT_EQ(QFileInfo(CurrentProjectFileName).fileName(), QStringLiteral("shop.example.sit"));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(QStringLiteral("Could not save project"))) << messages.first().toStdString();
        EXPECT_TRUE(messages.first().contains(QStringLiteral("Save As"))) << messages.first().toStdString();
        // Removes the folder put in the way, as the next case uses the same project name and needs
        // its lock file to be created.
        QDir(docs + QStringLiteral("/shop.example.sit.~lock")).removeRecursively();
    }
}

// The current project's life in the main window: open, save, save as, close,
// the save question, locks held elsewhere and the recent-projects list.
#include "MainFormFixture.h"

#include "core/ztProjectLock.h"
#include "platform/Errors.h"
#include "platform/LockFile.h"
#include "platform/StringLists.h"
#include "support/LockHolder.h"

#include <QFile>
#include <QMenuBar>

using namespace vx::test;

namespace {

// Has to match the suite and test name of the TEST below: the second process is told by this name
// which test to run.
const QString kHolderTest = QStringLiteral("ShellLockHolder.Run");

// Starts each test with a shown window and no project; the tests then open theirs through the menu
// key or by direct calls.
class Projects : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        createForm();
    }

    // Opens a project through the File menu's Open, as a user does.
    void openByMenu(const QString &path)
    {
        // Set before the key press, because the OpenFiles hook reads it while the command runs.
        openName = path;
        press(QKeySequence::Open);
    }

    // The entries in menu order, the latest opened project first; the text of an entry is the
    // file's path.
    QStringList reopenEntries() const
    {
        QStringList out;
        for (QAction *a : form->Reopen1->actions())
            out << a->text();
        return out;
    }
};

} // namespace

// Run by LockHolder in a second process; skipped in a normal run.
TEST(ShellLockHolder, Run)
{
    // Holds a value only in a process started by LockHolder; a normal run of all tests gets
    // nothing and skips.
    const auto orders = LockHolder::orders();
    if (!orders)
        GTEST_SKIP() << "only run as the second process of a lock test";
    try {
        TLockFileStream stream = CreateLockFile(orders->path);
        // The lock is held while this call waits, and is released when it returns. A killed
        // process does not get that far, which is the case the lock test wants.
        LockHolder::reportAndWait(true);
        ReleaseLockFile(stream);
    } catch (const vx::Error &e) {
        // Passes the reason on, so the waiting test can print why the lock was not taken.
        LockHolder::reportAndWait(false, e.message());
    }
}

TEST_F(Projects, OpenHoldsTheLockAndShowsTheFileInTheCaption)
{
    const QString path = writeProject(QStringLiteral("one.sit"), QStringLiteral("First"));
    openByMenu(path);
    ASSERT_NE(CurrentProject, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(CurrentProject->Title, QStringLiteral("First"));
    EXPECT_EQ(CurrentProjectFileName, path);
    EXPECT_EQ(g_LastProject, path);
    EXPECT_TRUE(vx::LockFile::isHeld(GetLockFileName(path)));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Vantrix 11 - ") + path);
    EXPECT_EQ(reopenEntries(), QStringList{path});
    EXPECT_TRUE(form->Action(QStringLiteral("acCloseProject"))->isEnabled());

    // Opening it again does nothing: no question, no reload.
    CurrentProject->Modified = true;
    // Modified is set, so a real second open would have to ask the save question first. No
    // question and an unchanged pointer show that the open stopped before that.
    TZTProject *same = CurrentProject;
    openByMenu(path);
    EXPECT_EQ(CurrentProject, same);
    EXPECT_EQ(questions, 0);

    // With the flag still set, Close would ask, and the default answer Cancel would keep the
    // project open.
    CurrentProject->Modified = false;
    press(QKeySequence::Close);
    EXPECT_EQ(CurrentProject, nullptr);
    EXPECT_TRUE(CurrentProjectFileName.isEmpty());
    EXPECT_FALSE(QFile::exists(GetLockFileName(path)));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Vantrix 11"));
    EXPECT_EQ(shownCaption(), QStringLiteral("Projects & Templates: Project Files"));
}

TEST_F(Projects, ClosingTellsEveryViewAlsoTheHiddenOnes)
{
    // Both views are clicked before the project opens, so that they exist; A is hidden by then,
    // because B is docked.
    addView(1, 0, QStringLiteral("A"));
    addView(1, 1, QStringLiteral("B"));
    clickNav(1, 0);
    clickNav(1, 1);
    openByMenu(writeProject(QStringLiteral("one.sit")));
    EXPECT_TRUE(log.contains(QStringLiteral("init A")));
    EXPECT_TRUE(log.contains(QStringLiteral("init B")));
    log.clear();
    press(QKeySequence::Close);
    EXPECT_TRUE(log.contains(QStringLiteral("close A")));
    EXPECT_TRUE(log.contains(QStringLiteral("close B")));
}

// The file exists but cannot be read as a project. A failed open has to undo its own steps: no
// current project, no file name, no lock file, and exactly one message.
TEST_F(Projects, ADamagedFileIsReportedAndNothingStaysOpen)
{
    const QString path = env->writeFile(QStringLiteral("projects/broken.sit"), "this is no project");
    openByMenu(path);
    EXPECT_EQ(CurrentProject, nullptr);
    EXPECT_TRUE(CurrentProjectFileName.isEmpty());
    EXPECT_FALSE(QFile::exists(GetLockFileName(path)));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Could not load project \"%1\".").arg(path)))
        << messages.first().toStdString();
}

// Every command that ends the current project asks first; Cancel keeps it.
TEST_F(Projects, CancelOfTheSaveQuestionKeepsTheProject)
{
    const QString other = writeProject(QStringLiteral("other.sit"), QStringLiteral("Other"));
    struct Case
    {
        const char *command;
        std::function<void()> run;
    };
    // The cases run one after another on the same open project. That works because Cancel has to
    // leave everything as it was, so a case that breaks this rule also fails the ones after it.
    const QList<Case> cases = {
        {"open", [&] { openByMenu(other); }},
        {"reopen", [&] {
             // The addition puts the other file on top of the list, so the first entry is not the
             // open project itself.
             form->AddToRecent(other);
             form->Reopen1->actions().first()->trigger();
         }},
        {"new", [&] { press(QKeySequence::New); }},
        {"close", [&] { press(QKeySequence::Close); }},
        {"exit", [&] {
             pressKeysOf("acExit");
             // A second round of events, in case the exit command closes the window from a queued
             // call.
             QCoreApplication::processEvents();
         }},
        {"window close", [&] { form->close(); }},
    };
    const QString path = writeProject(QStringLiteral("one.sit"), QStringLiteral("First"));
    openByMenu(path);
    ASSERT_NE(CurrentProject, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        TZTProject *project = CurrentProject;
        project->Modified = true;
        // Counter, messages and answer are set anew for each case, so the single question expected
        // below belongs to this command.
        questions = 0;
        messages.clear();
        answer = QMessageBox::Cancel;
        c.run();
        // Exactly one: a command that passes through two closing steps must not ask twice.
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(CurrentProject, project);
        EXPECT_TRUE(project->Modified);
        EXPECT_EQ(CurrentProjectFileName, path);
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(Projects, TheAnswersOfTheSaveQuestion)
{
    const QString path = writeProject(QStringLiteral("one.sit"), QStringLiteral("First"));
    const QString other = writeProject(QStringLiteral("other.sit"), QStringLiteral("Other"));
    openByMenu(path);
    ASSERT_NE(CurrentProject, nullptr);

    // "Do not save": the other project opens, the change is lost.
    CurrentProject->Title = QStringLiteral("Changed");
    CurrentProject->Modified = true;
    answer = QMessageBox::Discard;
    openByMenu(other);
    ASSERT_NE(CurrentProject, nullptr);
    EXPECT_EQ(CurrentProject->Title, QStringLiteral("Other"));
    {
        // A separate project object reads the file from disk, so the check does not depend on what
        // the window holds in memory.
        TZTProject check;
        check.LoadFromFile(path);
        EXPECT_EQ(check.Title, QStringLiteral("First"));
    }

    // "Save": written, then the switch goes on.
    CurrentProject->Title = QStringLiteral("Other saved");
    CurrentProject->Modified = true;
    answer = QMessageBox::Save;
    openByMenu(path);
    // The title comes from the file, which still says "First", since the change made to that
    // project was discarded.
    EXPECT_EQ(CurrentProject->Title, QStringLiteral("First"));
    TZTProject check;
    check.LoadFromFile(other);
    EXPECT_EQ(check.Title, QStringLiteral("Other saved"));
    // One question for each of the two switches away from a modified project.
    EXPECT_EQ(questions, 2);
}

TEST_F(Projects, AFailedSaveIsReportedAndTheProjectStaysOpenAndModified)
{
    const QString path = writeProject(QStringLiteral("gone/one.sit"));
    openByMenu(path);
    ASSERT_NE(CurrentProject, nullptr);
    TZTProject *project = CurrentProject;
    project->Modified = true;
    // The folder disappears under the open project: nothing can be written.
    ASSERT_TRUE(QDir(QFileInfo(path).absolutePath()).removeRecursively());
    // Modified is a plain flag and announces nothing, so Save stays disabled until the window's
    // idle update looks at it. The key of a disabled command does nothing, and the test would see
    // no message at all.
    QTest::qWait(400); // the idle update enables Save

    press(QKeySequence::Save);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Could not save project"))) << messages.first().toStdString();
    EXPECT_EQ(CurrentProject, project);
    EXPECT_TRUE(project->Modified);
    EXPECT_TRUE(form->Action(QStringLiteral("acSaveProject"))->isEnabled());

    // Through the save question the close is given up too.
    messages.clear();
    answer = QMessageBox::Save;
    press(QKeySequence::Close);
    // The direct Save asked nothing, so this one question belongs to Close. Its answer was Save,
    // the save failed, and the close must stop there or the changes would be lost.
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(CurrentProject, project);
    EXPECT_TRUE(project->Modified);
}

TEST_F(Projects, SaveAsMovesTheLockAndLaterSavesGoToTheNewFile)
{
    const QString path = writeProject(QStringLiteral("one.sit"), QStringLiteral("First"));
    const QString copy = env->path(QStringLiteral("projects/copy.sit"));
    openByMenu(path);
    ASSERT_NE(CurrentProject, nullptr);

    // The SaveFile hook returns this name as if the user had typed it.
    saveName = copy;
    pressKeysOf("acSaveProjectAs");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(CurrentProjectFileName, copy);
    EXPECT_EQ(g_LastProject, copy);
    // The lock belongs to the file now in use: the old file is free for others again, and the new
    // one is held.
    EXPECT_FALSE(QFile::exists(GetLockFileName(path)));
    EXPECT_TRUE(vx::LockFile::isHeld(GetLockFileName(copy)));
    EXPECT_EQ(reopenEntries().value(0), copy);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Vantrix 11 - ") + copy);

    CurrentProject->Title = QStringLiteral("Second");
    CurrentProject->Modified = true;
    QTest::qWait(400);
    press(QKeySequence::Save);
    // Both files are read back: the later change went to the copy, and the original still has the
    // title it was written with.
    TZTProject saved, original;
    saved.LoadFromFile(copy);
    original.LoadFromFile(path);
    EXPECT_EQ(saved.Title, QStringLiteral("Second"));
    EXPECT_EQ(original.Title, QStringLiteral("First"));
}

TEST_F(Projects, ALockHeldByAnotherProgramRefusesOpenAndSaveAs)
{
    const QString mine = writeProject(QStringLiteral("mine.sit"), QStringLiteral("Mine"));
    const QString theirs = writeProject(QStringLiteral("theirs.sit"), QStringLiteral("Theirs"));
    openByMenu(mine);
    ASSERT_NE(CurrentProject, nullptr);

    // Starts this test program a second time to hold the lock, since the refusal is about a lock
    // held by another process.
    LockHolder holder(kHolderTest, QStringLiteral("project"), theirs);
    // The checks below mean something only once the other process really has the lock.
    ASSERT_TRUE(holder.start()) << holder.report().toStdString();

    openByMenu(theirs);
    // The refusal comes before the current project is given up, so a failed open leaves the user
    // where they were.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Cannot open project: "))) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("User: "))) << messages.first().toStdString();
    EXPECT_EQ(CurrentProjectFileName, mine) << "the current project stays open";
    EXPECT_EQ(CurrentProject->Title, QStringLiteral("Mine"));

    messages.clear();
    // Save As onto a locked file is refused in the same way, before anything is written; the title
    // read below proves it.
    saveName = theirs;
    pressKeysOf("acSaveProjectAs");
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(CurrentProjectFileName, mine);
    TZTProject check;
    check.LoadFromFile(theirs);
    EXPECT_EQ(check.Title, QStringLiteral("Theirs")) << "their file is not overwritten";

    // Once that program is gone (even without clean-up), the project opens.
    holder.kill();
    messages.clear();
    openByMenu(theirs);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(CurrentProjectFileName, theirs);
}

TEST_F(Projects, RecentListDropsDuplicatesIgnoringCaseAndKeepsTwenty)
{
    QStringList files;
    // Pads the number to two digits, giving p00.sit to p21.sit, so files.at(5) is p05.sit.
    for (int i = 0; i < 22; ++i)
        files << writeProject(QStringLiteral("p%1.sit").arg(i, 2, 10, QLatin1Char('0')));
    const QString upper = writeProject(QStringLiteral("P05.SIT"));
    // The projects are unmodified, so switching from one to the next asks nothing.
    for (const QString &f : files)
        form->OpenProjectChain(f);
    QStringList entries = reopenEntries();
    // 22 opened files are two too many: p00 and p01, the oldest, are dropped, and p21 is on top.
    ASSERT_EQ(entries.size(), 20);
    EXPECT_EQ(entries.first(), files.last());
    EXPECT_FALSE(entries.contains(files.at(0)));
    EXPECT_FALSE(entries.contains(files.at(1)));

    // The same name in other letters takes the place of the old entry.
    form->OpenProjectChain(upper);
    entries = reopenEntries();
    EXPECT_EQ(entries.first(), upper);
    // The count stays at 20 because the new spelling replaces p05.sit and does not push out
    // another entry.
    EXPECT_EQ(entries.size(), 20);
    EXPECT_FALSE(entries.contains(files.at(5)));

    // A file that is gone leaves the list at the next addition.
    QFile::remove(files.at(10));
    // This file is in the list already, so it only moves to the top, but that is enough to have
    // missing files removed.
    form->OpenProjectChain(files.at(3));
    EXPECT_FALSE(reopenEntries().contains(files.at(10)));

    // The list goes to the settings when the window closes.
    CurrentProject->Modified = false;
    form->close();
    EXPECT_EQ(vx::fromCommaText(g_MRU), reopenEntries());
}

TEST_F(Projects, ReopeningAFileThatIsGoneReportsItAndDropsTheEntry)
{
    const QString path = writeProject(QStringLiteral("one.sit"));
    const QString other = writeProject(QStringLiteral("two.sit"));
    openByMenu(path);
    openByMenu(other);
    ASSERT_EQ(reopenEntries(), (QStringList{other, path}));
    QFile::remove(path);
    // Entry 1 is the removed file, because the project opened last stands at 0.
    form->Reopen1->actions().at(1)->trigger();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(reopenEntries().contains(path));
}

TEST_F(Projects, CommandsFollowTheProjectState)
{
    auto enabled = [this](const char *name) { return form->Action(QString::fromLatin1(name))->isEnabled(); };
    EXPECT_FALSE(enabled("acSaveProject"));
    EXPECT_FALSE(enabled("acSaveProjectAs"));
    EXPECT_FALSE(enabled("acCloseProject"));
    EXPECT_FALSE(enabled("acProjectProperties"));
    openByMenu(writeProject(QStringLiteral("one.sit")));
    // Opening alone does not enable Save; that needs a modified project, while Save As and Close
    // need just an open one.
    EXPECT_FALSE(enabled("acSaveProject"));
    EXPECT_TRUE(enabled("acSaveProjectAs"));
    EXPECT_TRUE(enabled("acCloseProject"));
    CurrentProject->Modified = true;
    // Setting the flag sends no signal, so the command follows at the next idle update.
    QTest::qWait(400); // the idle update
    EXPECT_TRUE(enabled("acSaveProject"));
}

TEST_F(Projects, SaveAndSaveAsRunTheFeaturesSaversAndAFailureKeepsTheProjectModified)
{
    const QString path = writeProject(QStringLiteral("one.sit"));
    openByMenu(path);
    ASSERT_NE(CurrentProject, nullptr);
    TZTProject *project = CurrentProject;
    int runs = 0;
    bool fail = false;
    // Removes the saver when the test ends, also when an ASSERT leaves it early. The saver refers
    // to local variables of this test and must not stay registered after them.
    struct Unregister
    {
        ~Unregister() { UnregisterProjectSaver(QStringLiteral("test list")); }
    } unregister;
    RegisterProjectSaver(QStringLiteral("test list"), [&](TZTProject *p) {
        // The saver is handed the project being saved, the same object the window holds.
        EXPECT_EQ(p, project);
        ++runs;
        // Thrown from inside the save. The window has to catch it, put its text into the message
        // and leave the project marked as modified.
        if (fail)
            throw vx::Error(QStringLiteral("The site map list cannot be written."));
    });
    const auto saveAs = [this](const QString &name) {
        saveName = env->path(QStringLiteral("projects/") + name);
        pressKeysOf("acSaveProjectAs");
    };

    project->Modified = true;
    QTest::qWait(400); // the idle update enables Save
    press(QKeySequence::Save);
    // One run for each save: Save makes 1, Save As 2, and the two failing attempts below 3 and 4.
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(project->Modified);
    saveAs(QStringLiteral("copy.sit"));
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    // A list that cannot be written fails the save: the project stays modified.
    fail = true;
    project->Modified = true;
    QTest::qWait(400);
    press(QKeySequence::Save);
    EXPECT_EQ(runs, 3);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Could not save project"))) << messages.first().toStdString();
    // The saver's own text has to be part of the message, so the user learns which part could not
    // be written.
    EXPECT_TRUE(messages.first().contains(QStringLiteral("site map list"))) << messages.first().toStdString();
    EXPECT_TRUE(project->Modified);

    messages.clear();
    saveAs(QStringLiteral("other.sit"));
    EXPECT_EQ(runs, 4);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("site map list"))) << messages.first().toStdString();
    // A failed Save As leaves the same project open and modified, as a failed Save does.
    EXPECT_TRUE(project->Modified);
    EXPECT_EQ(CurrentProject, project);
}

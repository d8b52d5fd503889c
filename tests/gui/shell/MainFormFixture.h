/*
 * Runs a TfrmMain inside a fresh TestEnv and replaces the global prompt hooks with lambdas that
 * count questions, return a preset answer and keep message texts. A test calls createForm() first,
 * since addView(), the click helpers and the key helpers work on that window. Scripted views write
 * their calls to the shared log, and the tests read captions, history, messages and log back
 * afterwards. The hooks, the globals and the tool registry outlive a single test, so SetUp and
 * TearDown put them back around it.
 */
#pragma once
// A main window in a home of its own, with the questions it asks answered by
// the test and its messages recorded instead of shown.
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ShellPrompts.h"
#include "shell/ztMainForm.h"
#include "shell/ztToolSetup.h"
#include "core/ztToolRegistry.h"
#include "core/ztProjectLock.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace vx::test {

// A view whose answers to the main window a test decides.
class ScriptedView : public TZTCustomForm
{
public:
    ScriptedView(const QString &name, QStringList *log) : m_name(name), m_log(log) { setWindowTitle(name); }
    // The call is logged even when it is refused, and the flag is read at call time, so a test can
    // change the answer between two clicks.
    bool Attach(int AView) override
    {
        *m_log << QStringLiteral("attach %1 %2").arg(m_name).arg(AView);
        return acceptAttach;
    }
    bool Deattach() override
    {
        *m_log << QStringLiteral("deattach %1").arg(m_name);
        return acceptDeattach;
    }
    void CloseProject() override { *m_log << QStringLiteral("close %1").arg(m_name); }
    void InitProject(TZTProject *) override { *m_log << QStringLiteral("init %1").arg(m_name); }
    bool CanClose() override
    {
        *m_log << QStringLiteral("canclose %1").arg(m_name);
        return acceptClose;
    }

    bool acceptAttach = true;
    bool acceptDeattach = true;
    bool acceptClose = true;

private:
    QString m_name;
    // Not owned: it points to the fixture's log, which has to outlive the view.
    QStringList *m_log;
};

class MainFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because the updater path below is built from it.
        env = std::make_unique<TestEnv>();
        ScheduledMode = false;
        RestoreDefaultGlobalSettings();
        ReinitializeGlobals();
        LoadGlobalSettings();
        TfrmMain::UpdaterProgram = env->path(QStringLiteral("no-updater"));
    }
    void TearDown() override
    {
        // The window goes while the environment, the hooks and the current project still exist, so
        // whatever it does on destruction finds them in place.
        form.reset();
        ToolProviders() = {};
        // The hooks capture the fixture's this pointer; left set, they would dangle once the test
        // object is gone.
        vx::gui::ShellPrompts::Ask = nullptr;
        vx::gui::ShellPrompts::Show = nullptr;
        vx::DMUserPrompts::Confirm = nullptr;
        vx::DMUserPrompts::Warning = nullptr;
        vx::gui::ShellPrompts::OpenFiles = nullptr;
        vx::gui::ShellPrompts::SaveFile = nullptr;
        ReleaseCurrentProject();
        TfrmMain::UpdaterProgram.clear();
        RestoreDefaultGlobalSettings();
        env.reset();
        ReinitializeGlobals();
    }

    // Creates and shows the window; the scripted views take their pairs first.
    void createForm()
    {
        using vx::gui::ShellPrompts;
        // Captures this, not the value, so a change of answer after createForm() counts for the
        // next question.
        ShellPrompts::Ask = [this](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton, QMessageBox::Icon) {
            ++questions;
            return answer;
        };
        ShellPrompts::Show = [this](QWidget *, const QString &title, const QString &text, QMessageBox::Icon) {
            messages << title + QStringLiteral(": ") + text;
        };
        ShellPrompts::OpenFiles = [this](QWidget *, const QString &, const QString &, const QString &, bool) {
            // With no openName set the result is an empty list, as from a dismissed dialog.
            return openName.isEmpty() ? QStringList() : QStringList{openName};
        };
        ShellPrompts::SaveFile = [this](QWidget *, const QString &, const QString &, const QString &) {
            return saveName;
        };
        // The feature views' messages, too.
        vx::DMUserPrompts::Confirm = [this](const QString &) {
            ++questions;
            // Yields true for Yes alone: with Save, Discard or the default Cancel a feature's
            // question is counted and declined.
            return answer == QMessageBox::Yes;
        };
        vx::DMUserPrompts::Warning = [this](const QString &text) { messages << text; };
        // The flag is read here, so a test has to set it before it calls createForm().
        if (longLivedViews)
            RegisterAllTools(); // as the program's start-up does
        form = std::make_unique<TfrmMain>();
        if (longLivedViews)
            form->CreateLongLivedViews(); // as the program's start-up does
        form->resize(1200, 800);
        form->show();
        // Keyboard shortcuts are matched in the active window, so the test activates it by hand.
        QApplication::setActiveWindow(form.get());
        QCoreApplication::processEvents();
    }

    // A scripted view served at (group, view).
    void addView(int group, int view, const QString &name)
    {
        // Holds null until the window first asks for the view; a test can reach the object through
        // this map only after that.
        scripted[name] = nullptr;
        form->ViewFactory().SetCreator(group, {view},
                                       {[this, name]() -> TZTCustomForm * {
                                            // A reference into the map: assigning v stores the new
                                            // view there, so later requests get the same object
                                            // until the second callback sets the entry back to
                                            // null.
                                            ScriptedView *&v = scripted[name];
                                            if (!v)
                                                v = new ScriptedView(name, &log);
                                            return v;
                                        },
                                        [this, name] { scripted[name] = nullptr; }});
    }

    // A project file with the given title; returns its path.
    QString writeProject(const QString &name, const QString &titleText = QStringLiteral("Site"))
    {
        const QString path = env->path(QStringLiteral("projects/") + name);
        // The name may hold a folder, as in "gone/one.sit", so the whole path is created.
        QDir().mkpath(QFileInfo(path).absolutePath());
        TZTProject project;
        project.Title = titleText;
        project.URL = QStringLiteral("https://www.example.com/");
        project.SaveToFile(path);
        return path;
    }

    // Clicks the navigation bar's item of a pair.
    void clickNav(int group, int view)
    {
        const QModelIndex index = form->NavModel->IndexOf(group, view);
        // A failed ASSERT leaves this helper but not the calling test, which goes on with the old
        // view.
        ASSERT_TRUE(index.isValid()) << group << "," << view;
        // An item outside the visible part has its rectangle outside the viewport, and the click
        // would miss it.
        form->NavBar->scrollTo(index);
        QTest::mouseClick(form->NavBar->viewport(), Qt::LeftButton, {}, form->NavBar->visualRect(index).center());
        QCoreApplication::processEvents();
    }

    // Gives null when the toolbar has no widget for the action.
    QToolButton *toolButton(const char *action)
    {
        auto *bar = form->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
        return qobject_cast<QToolButton *>(bar->widgetForAction(form->Action(QString::fromLatin1(action))));
    }
    void clickBack() { QTest::mouseClick(toolButton("acBack"), Qt::LeftButton); }
    void clickForward() { QTest::mouseClick(toolButton("acForward"), Qt::LeftButton); }

    // Presses a command's keys in the window, as a user does.
    void press(const QKeySequence &keys)
    {
        QApplication::setActiveWindow(form.get());
        QTest::keySequence(form.get(), keys);
        QCoreApplication::processEvents();
    }

    // Presses the keys a command's menu item shows.
    void pressKeysOf(const char *action)
    {
        const QKeySequence keys = form->Action(QString::fromLatin1(action))->shortcut();
        // Without this check a command that lost its shortcut would send no keys and fail later
        // for an unclear reason.
        ASSERT_FALSE(keys.isEmpty()) << action;
        press(keys);
    }

    QString shownCaption() const { return form->AttachedForm() ? form->AttachedForm()->Caption() : QString(); }
    // Newest entry first, in the order the history keeps them.
    QStringList historyCaptions() const
    {
        QStringList out;
        for (const auto &e : form->History().Entries())
            out << e.Caption;
        return out;
    }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TfrmMain> form;
    bool longLivedViews = false;
    // The answer to the save question: Save, Discard ("Do not save") or Cancel.
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    // Counts the questions of both Ask and Confirm.
    int questions = 0;
    // Show adds "title: text", Warning the bare text.
    QStringList messages;
    QString openName, saveName;
    QStringList log;
    QMap<QString, ScriptedView *> scripted;
};

} // namespace vx::test

#pragma once
// What the robots.txt editor tests share: a private home with the program's
// folders, a main-window stand-in, prompts that record and answer, and the
// modal-window helper.
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztUtils.h"
#include "gui/taskplanner/ModalHelpers.h"
#include "sitetools/ztRobotsPrompts.h"
#include "support/FakeMainForm.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

namespace vx::test {

// A control of a window by its name; the test fails when there is none.
template <class T>
T *child(QWidget *AWindow, const char *AName)
{
    T *c = AWindow->findChild<T *>(QString::fromLatin1(AName));
    EXPECT_NE(c, nullptr) << AName;
    return c;
}

class RobotsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RestoreDefaultGlobalSettings();
        ReinitializeGlobals();
        CreateAppDataFolder();
        DMUserPrompts::Warning = [this](const QString &t) { warnings << t; };
        DMUserPrompts::Confirm = [this](const QString &t) {
            questions << t;
            return confirm;
        };
        TRobotsPrompts::AskSave = [this](const QString &t) {
            questions << t;
            return saveAnswer;
        };
        TRobotsPrompts::OpenFile = [this](QWidget *, const QString &, const QString &) { return openName; };
        TRobotsPrompts::SaveFile = [this](QWidget *, const QString &AFile, const QString &, const QString &) {
            proposed = AFile;
            return saveName;
        };
    }
    void TearDown() override
    {
        DMUserPrompts::Warning = nullptr;
        DMUserPrompts::Confirm = nullptr;
        TRobotsPrompts::AskSave = nullptr;
        TRobotsPrompts::OpenFile = nullptr;
        TRobotsPrompts::SaveFile = nullptr;
        CurrentProject = nullptr;
    }

    TestEnv env;
    FakeMainForm mainForm;
    QStringList warnings, questions;
    bool confirm = true;
    QMessageBox::StandardButton saveAnswer = QMessageBox::Cancel;
    QString openName, saveName, proposed;
};

} // namespace vx::test

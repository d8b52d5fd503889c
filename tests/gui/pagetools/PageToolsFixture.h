#pragma once
// The HTML editor opened through the program's tool table, as every caller
// opens it, on a page of a small project; the test acts in the modal window.
#include "core/ShellPrompts.h"
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztToolRegistry.h"
#include "gui/optimization/OptimizationViewFixture.h"
#include "pagetools/ztHTMLEditor.h"
#include "pagetools/ztRegisterPageTools.h"
#include "support/FakeMainForm.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vx::test {

class HTMLEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterPageToolsTools();
        project = std::make_unique<TZTProject>();
        CurrentProject = project.get();
        DMUserPrompts::Warning = [this](const QString &t) { warnings << t; };
        DMUserPrompts::Confirm = [](const QString &) { return true; };
    }
    void TearDown() override
    {
        CurrentProject = nullptr;
        ToolProviders().ShowHTMLEditor = nullptr;
        DMUserPrompts::Warning = nullptr;
        DMUserPrompts::Confirm = nullptr;
        vx::gui::ShellPrompts::Ask = nullptr;
        vx::gui::ShellPrompts::SaveFile = nullptr;
    }

    // The answers to the save question, in turn.
    void answerSaveQuestion(QList<QMessageBox::StandardButton> *answers)
    {
        vx::gui::ShellPrompts::Ask = [answers](QWidget *, const QString &, const QString &,
                                               QMessageBox::StandardButtons, QMessageBox::StandardButton,
                                               QMessageBox::Icon) { return answers->takeFirst(); };
    }

    // Opens the editor on the request and runs `act` in it once it is shown;
    // `act` ends by closing it. Returns what the call returned.
    bool open(const THTMLEditorRequest &request, std::function<void(TfrmHTMLEditor *)> act)
    {
        onModal([act](QWidget *w) {
            auto *editor = qobject_cast<TfrmHTMLEditor *>(w);
            ASSERT_NE(editor, nullptr);
            act(editor);
            if (editor->isVisible())
                editor->close();
        });
        return Tools::ShowHTMLEditor(request);
    }

    TestEnv env;
    FakeMainForm main;
    std::unique_ptr<TZTProject> project;
    QStringList warnings;
};

} // namespace vx::test

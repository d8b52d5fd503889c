#pragma once
// What the report view tests share: one home for the whole program (the
// browser profile keeps the folders it first saw), the project folders in
// it, the report browser allowed there, a fixed clock, English (US) formats,
// a fake main window and a project with an ID and an empty report folder.
#include "core/ztReportBrowser.h"
#include "analysis/ztReports.h"

#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztProjectLock.h"
#include "platform/DateTime.h"
#include "platform/Wait.h"
#include "support/FakeMainForm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

namespace vx::test {

inline TestEnv &reportViewHome()
{
    static TestEnv env;
    return env;
}

class ReportViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv &env = reportViewHome();
        m_saved = {AppDataFolder, TempFolder};
        AppDataFolder = env.path(QStringLiteral("Documents/Vantrix 11/AppData/"));
        TempFolder = env.path(QStringLiteral("tmp/"));
        QDir().mkpath(TempFolder);
        TReportBrowser::SetAllowedFolders({AppDataFolder + QStringLiteral("Projects/"), TempFolder});
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        vx::setFixedNow(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
        project = std::make_unique<TZTProject>();
        project->SetProjectID(QStringLiteral("{7C4E2A19-3B5D-4F60-8A71-92B3C4D5E6F7}"));
        project->Title = QStringLiteral("Example Shop");
        project->URL = QStringLiteral("https://www.example.com/");
        CurrentProject = project.get();
        folder = GetProjectFolder(project.get()) + QStringLiteral("Reports/");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        CurrentProject = nullptr;
        TSaveDialog::Prompt = nullptr;
        vx::DMUserPrompts::OpenDocument = nullptr;
        vx::resetClock();
        QLocale::setDefault(QLocale::system());
        AppDataFolder = m_saved[0];
        TempFolder = m_saved[1];
    }

    // The project as an analysis of 1 Feb 2024, 9:15 left it, with two
    // ratings in its history; no unsaved changes.
    void markAnalysed()
    {
        project->AnalysisItem()->Date = vx::toTDateTime(QDateTime(QDate(2024, 2, 1), QTime(9, 15)));
        project->AnalysisItem()->Status = visCompleted;
        project->AnalysisItem()->Items()->Items(0)->SubItems()->Items(0)->Ready = true;
        project->RatingHistory()->SetList({QStringLiteral("2024-01-02 10:20:30=55"), QStringLiteral("2024-02-01 09:15:00=67.5")});
        project->Modified = false;
    }

    FakeMainForm mainForm;
    std::unique_ptr<TZTProject> project;
    QString folder; // the project's report folder
    QStringList questions, warnings;

private:
    QStringList m_saved;
};

} // namespace vx::test

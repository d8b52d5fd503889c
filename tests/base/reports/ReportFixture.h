/*
 * Gives each test a complete project held in memory, together with the global state that the
 * report code reads. SetUp saves the folders and the time format, replaces them along with the
 * locale, the clock and the report hooks, and then fills the project; TearDown undoes this after
 * the test body. Tests change the project or the hooks, build a report text and check it directly
 * or against a stored file. Text bound for a stored file first goes through portable, because the
 * home folder's path is not fixed.
 */
#pragma once
// A small project for the report tests: a few checks in five groups (with the
// home-page categories and a group after them), sub-items on both sides of
// 1536, three competitors, engines and rank queries; a private home, a fixed
// clock and English (US) formats.
#include "support/TestPaths.h"
#include "analysis/ztReportBodies.h"
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "platform/DateTime.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace vx::test {

// Adds an item that counts as analysed and optimised, so a test only has to change what it is
// about. Data follows the title: "Indexed Pages" gets "Indexed Pages result", which the expected
// table rows repeat.
inline TsviValueItem *addItem(TsviValueItems *items, int id, const QString &title, int groupIndex = 0)
{
    TsviValueItem *i = items->Add();
    i->ID = id;
    i->Title = title;
    i->Description = QStringLiteral("About ") + title;
    i->GroupIndex = groupIndex;
    i->Data = title + QStringLiteral(" result");
    i->OptimizationStatus = osOptimized;
    i->Ready = true;
    return i;
}

class ReportFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These must be saved before the assignments below, because TearDown puts them back for
        // the tests that follow.
        m_savedAppData = AppDataFolder;
        m_savedTemp = TempFolder;
        m_savedFormat = DateTimeFormat;
        AppDataFolder = env.path(QStringLiteral("Documents/Vantrix 11/AppData/"));
        TempFolder = env.path(QStringLiteral("tmp/"));
        QDir().mkpath(AppDataFolder + QStringLiteral("Projects"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        DateTimeFormat = QStringLiteral("M/d/yy h:mm AP");
        vx::setFixedNow(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
        // Hooks are cleared before the caption hook is set, so only that one is installed when a
        // test starts.
        TReportSources::Reset();
        TReportSources::CategoryCaption = [](int i) {
            return i == 1 ? QStringLiteral("Title Tag") : i == 2 ? QStringLiteral("Domain/URL") : QString();
        };

        project = std::make_unique<TZTProject>();
        project->SetProjectID(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
        project->Title = QStringLiteral("Example Shop");
        project->URL = QStringLiteral("https://www.example.com/");
        project->DescriptionLong = QStringLiteral("Shoes and more");
        project->DescriptionShort = QStringLiteral("Shoes");
        project->PrimaryEngines = QStringLiteral("Google (US)");
        project->SetPrimaryKeyword(QStringLiteral("shoes"));
        project->Keywords()->SetText(QStringLiteral("red shoes\nblue shoes"));

        TSiteAnalysisItem *a = project->AnalysisItem();
        // Cleared first, so the tree holds just the items added below, whatever a new project
        // starts with.
        a->Items()->Clear();
        a->Status = visCompleted;
        // More than a month before the fixed clock, so a file name shows which of the two dates it
        // was made from.
        a->Date = vx::toTDateTime(QDateTime(QDate(2024, 2, 1), QTime(9, 15, 40)));
        a->Rating = 67.5;

        TsviValueItem *engines = addItem(a->Items(), 256, QStringLiteral("Search Engines"));
        TsviValueItem *indexed = addItem(engines->SubItems(), 257, QStringLiteral("Indexed Pages"));
        // One of the three problems in the tree; the others are the page a.html and the keyword
        // "red shoes" under Positions.
        indexed->OptimizationStatus = osNotoptimized;
        indexed->Importance = 2;
        addItem(engines->SubItems(), 258, QStringLiteral("Site Age"))->Disabled = true;
        addItem(engines->SubItems(), 259, QStringLiteral("Left Out"))->IncludeInReport = false;
        TsviValueItem *validation = addItem(engines->SubItems(), 260, QStringLiteral("HTML Validation"));
        // The check's ID stays in the low 16 bits and a running number sits above it: 260 |
        // 0x10000 is 65796.
        TsviValueItem *pageA = addItem(validation->SubItems(), 260 | 0x10000, QStringLiteral("https://www.example.com/a.html"));
        pageA->OptimizationStatus = osNotoptimized;
        pageA->Data = QStringLiteral("3 errors");
        pageA->Importance = 0;
        addItem(validation->SubItems(), 260 | 0x20000, QStringLiteral("https://www.example.com/b.html"));

        TsviValueItem *hidden = addItem(a->Items(), 512, QStringLiteral("Hidden Group"));
        // Only the group is switched off; its element 513 keeps its own flag untouched.
        hidden->IncludeInReport = false;
        addItem(hidden->SubItems(), 513, QStringLiteral("Not Shown"));

        TsviValueItem *ranking = addItem(a->Items(), 1536, QStringLiteral("Ranking"));
        TsviValueItem *positions = addItem(ranking->SubItems(), 1537, QStringLiteral("Positions"));
        TsviValueItem *kw = addItem(positions->SubItems(), 1537 | 0x10000, QStringLiteral("red shoes"));
        kw->OptimizationStatus = osNotoptimized;
        kw->Data = QStringLiteral("not in the top 50");

        TsviValueItem *home = addItem(a->Items(), 1792, QStringLiteral("Home Page"));
        // The last argument is the category within the group: 1, 1 and 2, matching the two
        // captions set above.
        addItem(home->SubItems(), 1793, QStringLiteral("Title Length"), 1);
        addItem(home->SubItems(), 1794, QStringLiteral("Title Keywords"), 1);
        addItem(home->SubItems(), 1795, QStringLiteral("Domain Keywords"), 2);

        TsviValueItem *speed = addItem(a->Items(), 2048, QStringLiteral("Page Speed"));
        addItem(speed->SubItems(), 2049, QStringLiteral("Compression"));
        addItem(speed->SubItems(), 2050, QStringLiteral("Caching"));

        TTop10Items *top = project->Top10Items();
        top->Clear();
        // The project's own page takes index 0, so the competitors have indexes 1 to 3.
        top->Add()->URL = project->URL;
        for (int i = 1; i <= 3; ++i) {
            TTop10Item *c = top->Add();
            c->URL = QStringLiteral("https://competitor%1.example/").arg(i);
            c->Title = QStringLiteral("Competitor %1").arg(i);
            c->Description = QStringLiteral("Shop number %1").arg(i);
        }
        // Done after all the changes above, since an analysis report is named after the analysis
        // date only while the project is unmodified.
        project->Modified = false;
        CurrentProject = project.get();
    }

    void TearDown() override
    {
        // The project is freed only when the fixture is destroyed, so the global pointer is
        // cleared before it could dangle.
        CurrentProject = nullptr;
        // Hooks set by tests often capture locals by reference; those locals are already gone
        // here.
        TReportSources::Reset();
        vx::resetClock();
        QLocale::setDefault(QLocale::system());
        AppDataFolder = m_savedAppData;
        TempFolder = m_savedTemp;
        DateTimeFormat = m_savedFormat;
    }

    // The text with the test's home folder written as "$HOME".
    QString portable(QString text) const
    {
        // The plain path goes first and also covers most file URLs. The second pass catches a home
        // path that is spelled differently once percent-encoded, such as one with a blank.
        text.replace(env.home(), QStringLiteral("$HOME"));
        text.replace(QString::fromUtf8(QUrl::fromLocalFile(env.home()).toEncoded()), QStringLiteral("file://$HOME"));
        return text;
    }

    // Declared before the project, so it is destroyed after it.
    TestEnv env;
    std::unique_ptr<TZTProject> project;

private:
    QString m_savedAppData, m_savedTemp, m_savedFormat;
};

// Compares text with the golden file tests/base/reports/golden/<name>; with
// VX_UPDATE_GOLDEN=1 in the environment the file is written instead.
inline void expectGolden(const QString &name, const QString &text)
{
    const QString path = (vxTestSourceDir() + QStringLiteral("/base/reports/golden/")) + name;
    // In this mode the function returns before comparing anything.
    if (qEnvironmentVariableIntValue("VX_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden file " << path.toStdString();
    // Read without text translation, because the split below needs the \r\n pairs intact.
    const QString expected = QString::fromUtf8(f.readAll());
    const QStringList want = expected.split(QStringLiteral("\r\n"));
    const QStringList got = text.split(QStringLiteral("\r\n"));
    for (int i = 0; i < std::max(want.size(), got.size()); ++i) {
        // value() gives an empty string past the end, so a text that is too short fails at its
        // first missing non-empty line instead of reading out of range.
        ASSERT_EQ(got.value(i).toStdString(), want.value(i).toStdString())
            << name.toStdString() << ", line " << i + 1;
    }
}

} // namespace vx::test

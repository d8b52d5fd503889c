#pragma once
// A project with a small rated analysis for the optimisation tests: the
// status and operator texts in English, an isolated home with the project's
// data folder, and helpers that add groups, checks and sub-items.
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "support/TestEnv.h"

#include <QDir>

#include <memory>

namespace vx::test {

// The shipped English texts of the status, importance and operator names.
inline void setEnglishOptimizationTexts()
{
    TsiLang common;
    common.LoadFromFile(TDM::CommonTextFile);
#define VX_TEST_TEXT(name) name = common.GetText(QStringLiteral(#name));
    VX_DM_TEXT_VARIABLES(VX_TEST_TEXT)
#undef VX_TEST_TEXT
}

inline TsviValueItem *addItem(TsviValueItems *to, int id, const QString &title, int value,
                              TOptimizationStatus status, int importance = 1)
{
    TsviValueItem *item = to->Add();
    item->ID = id;
    item->Title = title;
    item->Description = title + QStringLiteral(" description");
    item->Data = title + QStringLiteral(" data");
    item->SetValue(value);
    item->OptimizationStatus = status;
    item->Importance = importance;
    item->Status = visCompleted;
    item->Ready = true;
    return item;
}

// A project in its own home with an analysis of these groups:
//   256 technical: 257 HTML validation (sub-items per page: a.html not
//       optimised, b.html optimised), 258 links (a.html not optimised)
//   1024 engines: 1025 with two engine sub-items (one not optimised)
//   1536 ranking: 1537 with one not-optimised sub-item
//   1792 home page: 1793 title (not optimised, no sub-items), 1794 meta
//       (not optimised but unchecked), 1795 optimised
class OptimizationFixture
{
public:
    OptimizationFixture()
    {
        setEnglishOptimizationTexts();
        m_savedAppData = AppDataFolder;
        AppDataFolder = env.path(QStringLiteral("Documents/Vantrix 11/AppData/"));
        QDir().mkpath(AppDataFolder + QStringLiteral("Projects"));
        project = std::make_unique<TZTProject>();
        project->URL = QStringLiteral("https://www.example.com/");
        project->SetProjectID(QStringLiteral("{0D2C5E1A-6B7F-4C1E-9A33-1234567890AB}"));
        fill(*project->AnalysisItem());
        project->Modified = false;
    }
    ~OptimizationFixture() { AppDataFolder = m_savedAppData; }

    TsviValueItem *find(int id) const { return project->AnalysisItem()->FindItem(id); }

    static void fill(TSiteAnalysisItem &analysis)
    {
        const QString site = QStringLiteral("https://www.example.com/");
        TsviValueItems *groups = analysis.Items();
        groups->Clear(); // a new project starts with the full skeleton
        TsviValueItem *tech = addItem(groups, 256, QStringLiteral("Technical"), 0, osUnknown);
        TsviValueItem *html = addItem(tech->SubItems(), 257, QStringLiteral("HTML validation"), 50, osNotoptimized);
        addItem(html->SubItems(), 257, site + QStringLiteral("a.html"), 20, osNotoptimized);
        addItem(html->SubItems(), 257, site + QStringLiteral("b.html"), 100, osOptimized);
        TsviValueItem *links = addItem(tech->SubItems(), 258, QStringLiteral("Links"), 40, osNotoptimized);
        addItem(links->SubItems(), 258, site + QStringLiteral("a.html"), 40, osNotoptimized);

        TsviValueItem *engines = addItem(groups, 1024, QStringLiteral("Engines"), 0, osUnknown);
        TsviValueItem *appearance = addItem(engines->SubItems(), 1025, QStringLiteral("Appearance"), 50, osNotoptimized);
        addItem(appearance->SubItems(), 1025, QStringLiteral("Engine A"), 0, osNotoptimized, 2);
        addItem(appearance->SubItems(), 1025, QStringLiteral("Engine B"), 100, osOptimized);

        TsviValueItem *ranking = addItem(groups, 1536, QStringLiteral("Ranking"), 0, osUnknown);
        TsviValueItem *positions = addItem(ranking->SubItems(), 1537, QStringLiteral("Positions"), 30, osNotoptimized);
        addItem(positions->SubItems(), 1537, QStringLiteral("garden chairs"), 30, osNotoptimized);

        TsviValueItem *home = addItem(groups, 1792, QStringLiteral("Home page"), 0, osUnknown);
        addItem(home->SubItems(), 1793, QStringLiteral("Title tag"), 20, osNotoptimized, 2);
        TsviValueItem *meta = addItem(home->SubItems(), 1794, QStringLiteral("Meta description"), 10, osNotoptimized);
        meta->Checked = false;
        addItem(home->SubItems(), 1795, QStringLiteral("Robots meta"), 100, osOptimized, 0);
    }

    TestEnv env;
    std::unique_ptr<TZTProject> project;

private:
    QString m_savedAppData;
};

} // namespace vx::test

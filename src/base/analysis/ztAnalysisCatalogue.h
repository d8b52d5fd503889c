#pragma once
// What each check item of the website analysis means: its title and
// description (keys of the analysis view's text table), its fix action, its
// factory importance and whether it is offered for a site on the local disk;
// the exclusion list that keeps items out of the analysis of every project;
// and InitializeItem, which applies both to an item.
#include "core/ztReportShared.h"

#include <QString>

class TsiLang;
class TsviValueItem;
class TSiteAnalysisItem;
class TStrings;
class TZTProject;

// One row of the catalogue. A key of nullptr keeps the item's text; a title
// key that does not start with "IDS_" is the literal title.
struct TCatalogueRow
{
    int ID;
    const char *TitleKey;
    const char *DescriptionKey;
    int FixAction;  // -1: the item keeps its own
    int Importance; // -1: the item keeps its own
    bool LocalOff;  // not offered for a site on the local disk
};

// The row of an item ID, nullptr for IDs the catalogue does not list
// (engine and page-speed rule sub-items).
const TCatalogueRow *FindCatalogueRow(int AID);

// The analysis view's text table (":/lang/frmAnalysis.tsv") in the current
// language, with the common table behind it once the data module exists.
TsiLang &AnalysisTexts();
// The text of a key of that table; the key itself when no table has it, so a
// missing text shows up instead of an empty cell.
QString AnalysisText(const QString &key);

// The exclusion list, the main window's AnalysisExcludeList (made empty when
// the main window has not loaded it): decimal item IDs, sorted, each once.
// The default-settings dialog edits it.
TStrings &ExclusionList();
bool IsExcludedForAllProjects(int AID);
// DataFolder + "analysis.exclude".
QString AnalysisExcludeFileName();
// vx::Error when the file cannot be written (the old file stays).
void SaveAnalysisExcludeList(const QString &fileName = AnalysisExcludeFileName());

// What InitializeItem reads besides the item.
struct TCatalogueContext
{
    // The current project; nullptr gives the stand-by project whose primary
    // keyword is "keyword".
    const TZTProject *Project = nullptr;
    // The site lies on the local disk (the project URL contains "file://").
    bool LocalProject = false;
    // The default weights and importances; nullptr copies nothing.
    const TSiteAnalysisItem *Defaults = nullptr;
};

// Applies the catalogue row of the item's ID (title, description, fix action,
// importance, local-disk rule, page-speed documentation address, the engine
// sub-items of 1025), then the exclusion list (an excluded item is left out
// of reports and valued 100; the others keep their report choice), then the
// defaults' weight and importance.
void InitializeItem(TsviValueItem *AItem, const TCatalogueContext &AContext);

// What the views show in the "Element" column: "<category>: <title>" for a
// home-page item with a category, else the title.
QString ItemCaption(const TsviValueItem *AItem);

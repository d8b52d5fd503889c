/*
 * Holds the fixed table of analysis items and applies it to live items. InitializeItem looks up
 * the row by item ID, fills in texts, fix action, importance and the local-disk rule, then lets
 * the exclusion list and the caller's defaults override the result. Ranking items get texts
 * formatted from the project, and item 1025 gets one sub-item per submission engine. The exclusion
 * list is a shared global, created on first use and saved as plain text.
 */
#include "analysis/ztAnalysisCatalogue.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztLocalization.h"
#include "core/ztSharedStores.h"
#include "core/ztUtilsText.h"
#include "generalutils/muClasses.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// Marks a cell that leaves the item's own value alone. It has to be negative, because 0 is a real
// fix action and a real importance in the table.
constexpr int keep = -1;

// The whole catalogue, group headers first in each block.
const TCatalogueRow kCatalogue[] = {
    {256, "IDS_83", "IDS_84", keep, keep, false},
    {257, "IDS_86", "IDS_296", 0, 1, false},
    {258, "IDS_108", "IDS_109", 0, 2, false},
    {259, "IDS_110", "IDS_111", 1, 1, false},
    {260, "IDS_203", "IDS_204", 7, 2, true},
    {261, "IDS_98", "IDS_99", 6, keep, true},
    {262, "IDS_112", "IDS_113", 6, 2, true},
    {263, "IDS_505", "IDS_507", 19, keep, false},
    {264, "IDS_311", "IDS_522", 0, 2, false},
    {512, "IDS_47", "IDS_48", keep, keep, true},
    {517, "IDS_429", "IDS_368", keep, 0, true},
    {518, "IDS_430", "IDS_370", keep, 0, true},
    {519, "Alexa Rank", "IDS_399", keep, 0, true},
    {516, "IDS_64", "IDS_67", keep, 2, true},
    {1024, "IDS_118", "IDS_119", keep, keep, true},
    {1025, "IDS_207", "IDS_208", 8, keep, true},
    {1536, "IDS_122", "IDS_123", keep, keep, true},
    {1537, "IDS_124", "IDS_125", keep, 2, true},
    {1538, "IDS_267", "IDS_271", keep, 2, true},
    {1539, "IDS_267", "IDS_271", keep, 2, true},
    {1540, "IDS_267", "IDS_271", keep, 2, true},
    {1541, "IDS_267", "IDS_271", keep, 2, true},
    {1792, "IDS_126", "IDS_127", keep, keep, false},
    {1793, "IDS_128", "IDS_129", 5, 2, false},
    {1856, "IDS_441", "IDS_442", 5, 2, false},
    {1857, "IDS_443", "IDS_444", 5, 2, false},
    {1858, "IDS_445", "IDS_446", 5, 2, false},
    {1859, "IDS_447", "IDS_448", 5, keep, false},
    {1860, "IDS_449", "IDS_450", 5, keep, false},
    {1815, "IDS_231", "IDS_232", keep, keep, true},
    {1816, "IDS_233", "IDS_234", keep, keep, false},
    {1829, "IDS_193", "IDS_194", 3, 0, false},
    {1794, "IDS_130", "IDS_131", 5, 2, false},
    {1831, "IDS_195", "IDS_196", 5, keep, false},
    {1861, "IDS_451", "IDS_452", 5, keep, false},
    {1862, "IDS_453", "IDS_454", 5, 0, false},
    {1832, "IDS_197", "IDS_198", 5, 0, false},
    {1863, "IDS_455", "IDS_456", 5, 0, false},
    {1814, "IDS_175", "IDS_176", 2, 2, false},
    {1817, "IDS_177", "IDS_178", 2, keep, false},
    {1824, "IDS_189", "IDS_190", 4, 0, false},
    {1826, "IDS_223", "IDS_224", 1, keep, false},
    {1827, "IDS_191", "IDS_192", 3, 2, false},
    {1798, "IDS_205", "IDS_206", 2, 1, false},
    {1813, "IDS_181", "IDS_182", 1, keep, false},
    {1833, "IDS_235", "IDS_236", 1, keep, false},
    {1840, "IDS_237", "IDS_238", 1, 0, false},
    {1801, "IDS_101", "IDS_102", 1, keep, false},
    {1795, "IDS_132", "IDS_133", 5, 1, false},
    {1846, "IDS_250", "IDS_251", 9, keep, false},
    {1847, "IDS_252", "IDS_253", 9, keep, false},
    {1808, "IDS_92", "IDS_93", 21, 0, false},
    {1877, "IDS_537", "IDS_538", 21, 0, false},
    {1809, "IDS_95", "IDS_96", 22, 0, false},
    {1876, "IDS_535", "IDS_536", 22, 0, false},
    {1796, "IDS_134", "IDS_135", 1, 2, false},
    {1799, "IDS_89", "IDS_90", 1, keep, false},
    {1800, "IDS_187", "IDS_188", 5, keep, false},
    {1843, "IDS_248", "IDS_249", keep, 0, false},
    {1864, "IDS_412", "IDS_413", 3, keep, false},
    {1865, "IDS_431", "IDS_432", 3, 0, false},
    {1872, "IDS_433", "IDS_434", 2, keep, false},
    {1873, "IDS_435", "IDS_436", 2, keep, false},
    {1874, "IDS_437", "IDS_438", 4, 0, false},
    {1875, "IDS_439", "IDS_440", 1, 0, false},
    {2048, "Page Speed Insights", "IDS_497", keep, keep, false},
    {2148, "IDS_512", "IDS_513", keep, keep, false},
    {2248, "IDS_515", "IDS_516", keep, keep, false},
};

// The engine of each item of the per-engine ranking checks.
const char *rankingEngine(int AID)
{
    // Items 1538 to 1541 share the same two text keys, so this name is what tells them apart: 1540
    // gives "Bing". An ID without an engine gives nullptr, which becomes an empty string in the
    // caller.
    switch (AID) {
    case 1538: return "Google";
    case 1539: return "Yahoo";
    case 1540: return "Bing";
    case 1541: return "Ask";
    default: return nullptr;
    }
}

// Set on top of an engine's own ID to form the sub-item's ID, so engine 5 becomes 1879048197 and
// cannot meet a catalogue ID. Engine IDs must stay below 2^28, or two of them could give the same
// sub-item ID.
constexpr int kEngineSubItemBits = 1879048192; // bits 28, 29 and 30
constexpr int kSubmitEngineFix = 18;

// Stands in when the context has no project, so texts can still be formatted. It is built once, on
// the first call, and then shared, which is why callers get it as const.
const TZTProject &standByProject()
{
    static const std::unique_ptr<TZTProject> project = [] {
        auto p = std::make_unique<TZTProject>();
        p->SetPrimaryKeyword(QStringLiteral("keyword"));
        return p;
    }();
    return *project;
}

QString keyText(const char *key)
{
    // Some titles are plain words instead of keys: "Alexa Rank" comes back unchanged, while
    // "IDS_83" is looked up in the text table.
    const QString k = QString::fromLatin1(key);
    return k.startsWith(QLatin1String("IDS_")) ? AnalysisText(k) : k;
}

// Fills the placeholders of the ranking texts with project values. It expects an ID from 1537 to
// 1541, which InitializeItem checks before the call.
void setFormattedTexts(TsviValueItem *AItem, const TZTProject &project)
{
    // Item 1537 covers all primary engines together, so it names the engine list and the keyword;
    // the others each name a single engine.
    if (AItem->ID == 1537) {
        AItem->Title = vx::formatMessage(AnalysisText(QStringLiteral("IDS_124")),
                                         {QString::number(project.MaxTop100), project.PrimaryEngines});
        AItem->Description = vx::formatMessage(AnalysisText(QStringLiteral("IDS_125")),
                                               {QString::number(project.MaxTop100), project.PrimaryKeyword(),
                                                project.PrimaryEngines});
        return;
    }
    const QString engine = QString::fromLatin1(rankingEngine(AItem->ID));
    AItem->Title = vx::formatMessage(AnalysisText(QStringLiteral("IDS_267")), {QString::number(project.MaxRankPages()), engine});
    AItem->Description = vx::formatMessage(AnalysisText(QStringLiteral("IDS_271")), {engine});
}

void rebuildEngineSubItems(TsviValueItem *AItem, const TZTProject &project, bool disabled)
{
    TsviValueItems *subs = AItem->SubItems();
    TEngineSubmissionItems *engines = project.EngineSubmissionItems();
    // The rows are refreshed in place while they stand for the same engines:
    // a running analysis and the views hold them while this runs again (the
    // optimisation view describes its items whenever it refreshes).
    bool same = subs->Count() == engines->Count();
    // Differing counts make same false before the loop starts, so neither list is read past its
    // end. The order matters too: the same engines in another order count as a change and rebuild
    // the rows.
    for (int i = 0; same && i < engines->Count(); ++i)
        same = subs->Items(i)->ID == (engines->Items(i)->ID | kEngineSubItemBits);
    if (!same)
        subs->Clear();
    for (int i = 0; i < engines->Count(); ++i) {
        TEngineSubmissionItem *engine = engines->Items(i);
        // Either every row is reused or, after the Clear above, every row is added anew; old and
        // new rows are never mixed.
        TsviValueItem *sub = same ? subs->Items(i) : subs->Add();
        sub->ID = engine->ID | kEngineSubItemBits;
        sub->Title = engine->Name;
        sub->Description = engine->URL;
        if (engine->Importance < 2)
            sub->Importance = 0;
        else if (engine->Importance >= 4)
            sub->Importance = 2;
        // The sub-item points at the project's engine object, so the pointer is set again on each
        // refresh, also for reused rows.
        sub->EngineData = engine;
        sub->FixAction = kSubmitEngineFix;
        sub->Disabled = disabled;
        SetEngineIndexStatusItem(sub, engine);
    }
    // Has to follow the loop, when the parent has a current sub-item for each engine.
    UpdateSubmissionStatus(AItem);
}

} // namespace

const TCatalogueRow *FindCatalogueRow(int AID)
{
    // A plain search from the top, so the first row with the ID wins. The pointer leads into the
    // constant table and stays valid for the whole run.
    const auto it = std::find_if(std::begin(kCatalogue), std::end(kCatalogue),
                                 [AID](const TCatalogueRow &r) { return r.ID == AID; });
    return it == std::end(kCatalogue) ? nullptr : &*it;
}

TsiLang &AnalysisTexts()
{
    return FormKeyTable(QStringLiteral("frmAnalysis"));
}

QString AnalysisText(const QString &key)
{
    const QString text = AnalysisTexts().GetText(key);
    return text.isEmpty() ? key : text;
}

TStrings &ExclusionList()
{
    // The global itself is filled, so all users of AnalysisExcludeList see the same object.
    // Sorting is switched on while the list is still empty, so entries are in order from the first
    // one added.
    if (!AnalysisExcludeList) {
        AnalysisExcludeList = new TStrings();
        AnalysisExcludeList->SetSorted(true);
    }
    return *AnalysisExcludeList;
}

bool IsExcludedForAllProjects(int AID)
{
    // The list holds text, so the ID is compared in its decimal form: 1025 is found as "1025", and
    // an entry such as "01025" would not match.
    return ExclusionList().IndexOf(QString::number(AID)) >= 0;
}

QString AnalysisExcludeFileName()
{
    return DataFolder + QLatin1String(kAnalysisExcludeFileName);
}

void SaveAnalysisExcludeList(const QString &fileName)
{
    // The text is turned into bytes before the save begins, so the length compared below is in
    // bytes and not in characters. A short write throws from inside the callback, which stops the
    // save from being completed.
    const QByteArray data = ExclusionList().Text().toUtf8();
    vx::saveFileSafely(fileName, [&](QIODevice &out) {
        if (out.write(data) != data.size())
            throw vx::Error(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, out.errorString()));
    });
}

void InitializeItem(TsviValueItem *AItem, const TCatalogueContext &AContext)
{
    const TZTProject &project = AContext.Project ? *AContext.Project : standByProject();
    // An ID without a row, such as an engine sub-item, skips this block and keeps its texts, but
    // the exclusion list and the defaults below still apply to it.
    if (const TCatalogueRow *row = FindCatalogueRow(AItem->ID)) {
        if (AItem->ID >= 1537 && AItem->ID <= 1541) {
            setFormattedTexts(AItem, project);
        } else {
            AItem->Title = keyText(row->TitleKey);
            AItem->Description = AnalysisText(QString::fromLatin1(row->DescriptionKey));
        }
        if (row->FixAction != keep)
            AItem->FixAction = row->FixAction;
        if (row->Importance != keep)
            AItem->Importance = row->Importance;
        // Assigned on every call, not only when true, so an item disabled for a local site becomes
        // available again once the project is a web site. For item 519 the row says true, so only
        // a local project disables it.
        AItem->Disabled = row->LocalOff && AContext.LocalProject;
        if (AItem->ID == 2048 || AItem->ID == 2148 || AItem->ID == 2248)
            AItem->ExtraData = g_PageSpeedDocsURL;
        // Comes after Disabled is set, because the engine sub-items take over that value.
        if (AItem->ID == 1025)
            rebuildEngineSubItems(AItem, project, AItem->Disabled);
    }
    // Only the exclusion list clears the report choice; the report settings
    // dialog owns it for every other item.
    if (IsExcludedForAllProjects(AItem->ID)) {
        AItem->IncludeInReport = false;
        AItem->SetValue(100);
    }
    // Comes last so that the weights and importances of the defaults win over the importance from
    // the catalogue row.
    if (AContext.Defaults)
        AContext.Defaults->SetParamsTo(AItem);
}

QString ItemCaption(const TsviValueItem *AItem)
{
    // An empty category gives the bare title, so no caption starts with a lone colon.
    const QString category = GroupIndexToCategory(AItem->GroupIndex);
    return category.isEmpty() ? AItem->Title : category + QStringLiteral(": ") + AItem->Title;
}

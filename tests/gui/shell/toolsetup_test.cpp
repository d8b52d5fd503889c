// The program's own start-up registration fills every call across features
// whose tool is built.
#include "core/ztToolRegistry.h"
#include "shell/ztToolSetup.h"

#include <gtest/gtest.h>

namespace {

struct TEntry
{
    const char *Name;
    bool Filled;
};

} // namespace

TEST(ToolSetup, StartUpFillsTheCallsOfEveryBuiltTool)
{
    ToolProviders() = TToolProviders{};
    RegisterAllTools();
    const TToolProviders &p = ToolProviders();
    const TEntry entries[] = {
        {"GetRemoteFile", bool(p.GetRemoteFile)},
        {"ShowHTMLEditor", bool(p.ShowHTMLEditor)},
        {"ShowRobotsEditor", bool(p.ShowRobotsEditor)},
        {"ShowCustomScan", bool(p.ShowCustomScan)},
        {"EditURLProperties", bool(p.EditURLProperties)},
        {"ShowSiteMapGenerator", bool(p.ShowSiteMapGenerator)},
        {"ImportKeywordsFromClipboard", bool(p.ImportKeywordsFromClipboard)},
        {"ClipboardPreview", bool(p.ClipboardPreview)},
        {"SelectKeywordsFromBox", bool(p.SelectKeywordsFromBox)},
        {"GetKeywordsFromURL", bool(p.GetKeywordsFromURL)},
        {"AnalyzeKeyword", bool(p.AnalyzeKeyword)},
        {"AnalyzeTopURLs", bool(p.AnalyzeTopURLs)},
        {"RunEngineWizard", bool(p.RunEngineWizard)},
        {"ShowExportEngines", bool(p.ShowExportEngines)},
        {"SelectRecommended", bool(p.SelectRecommended)},
        {"SelectEngineForSubmission", bool(p.SelectEngineForSubmission)},
        {"AnalyseURL", bool(p.AnalyseURL)},
        {"AnalyzerCrawledURLs", bool(p.AnalyzerCrawledURLs)},
    };
    for (const TEntry &e : entries)
        EXPECT_TRUE(e.Filled) << e.Name << " is not registered at start-up";
    ToolProviders() = TToolProviders{};
}

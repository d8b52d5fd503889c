// The table of calls across features: a call without its provider says the
// tool is not available and changes nothing; with one it runs it and gives
// its answer; the project savers all run, and a failing one fails the save.
#include "core/ztToolRegistry.h"

#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "platform/Errors.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace Tools;

namespace {

// The provider table and the warning hook are global to the process, so the fixture empties the
// table and collects warnings in a list before a test, then clears both afterwards. A test fills
// in just the providers it needs and calls the free functions of the same names, which look in
// that table.
class ToolRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Emptying the table first keeps a provider registered elsewhere in the process from
        // answering a call that is expected to be refused.
        ToolProviders() = {};
        // The hook holds a pointer to this fixture, so it must be cleared before the fixture goes
        // away.
        vx::DMUserPrompts::Warning = [this](const QString &text) { messages << text; };
    }
    void TearDown() override
    {
        ToolProviders() = {};
        vx::DMUserPrompts::Warning = nullptr;
        // Savers are removed by name, apart from the provider table. They capture locals of the
        // test body, which are gone by now, so one left behind would write to dead objects at the
        // next save. Tests that registered none pass here too.
        for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            UnregisterProjectSaver(name);
    }

    QStringList messages;
};

TEST_F(ToolRegistry, ACallWithoutProviderSaysSoAndChangesNothing)
{
    // Filled beforehand, because an empty list could not show that a refused call had cleared it.
    QStringList keywords{QStringLiteral("kept")};
    THTMLEditorRequest request;
    request.LocalFile = QStringLiteral("/tmp/x.html");
    // Wrapping each call in a lambda without arguments gives functions of different signatures one
    // type to loop over. Calls that take a list or a request share the same two objects, so the
    // checks after the loop cover them together.
    const struct
    {
        const char *name;
        std::function<bool()> call;
    } calls[] = {
        {"GetRemoteFile", [] { return GetRemoteFile(QStringLiteral("l"), QStringLiteral("r"), true); }},
        {"ShowHTMLEditor", [&] { return ShowHTMLEditor(request); }},
        {"ShowRobotsEditor", [] { return ShowRobotsEditor(QString(), QString(), nullptr, false); }},
        {"ShowCustomScan", [] { return ShowCustomScan(); }},
        {"EditURLProperties", [] { return EditURLProperties({}, true, true); }},
        {"AnalyseURL", [] { return AnalyseURL(QStringLiteral("http://a.example/"), QStringLiteral("k")); }},
        {"ShowSiteMapGenerator", [] { return ShowSiteMapGenerator(); }},
        {"ImportKeywordsFromClipboard", [&] { return ImportKeywordsFromClipboard(nullptr, keywords); }},
        {"ClipboardPreview", [&] { return ClipboardPreview(nullptr, keywords); }},
        {"SelectKeywordsFromBox", [&] { return SelectKeywordsFromBox(keywords); }},
        {"GetKeywordsFromURL", [&] { return GetKeywordsFromURL(QStringLiteral("http://a.example/"), keywords); }},
        {"AnalyzeKeyword", [] { return AnalyzeKeyword(nullptr, nullptr, nullptr, 10); }},
        {"AnalyzeTopURLs", [] { return AnalyzeTopURLs(nullptr, {}, nullptr, QStringLiteral("k")); }},
        {"RunEngineWizard", [] { return RunEngineWizard(); }},
        {"ShowExportEngines", [] { return ShowExportEngines(); }},
        {"SelectRecommended", [] { return SelectRecommended(); }},
        {"SelectEngineForSubmission", [] { return SelectEngineForSubmission(nullptr); }},
    };
    for (const auto &c : calls) {
        // Cleared for each call, so a size of 1 means one message from this call. The ASSERT also
        // protects first(), which needs a list that isn't empty.
        messages.clear();
        EXPECT_FALSE(c.call()) << c.name;
        ASSERT_EQ(messages.size(), 1) << c.name;
        EXPECT_EQ(messages.first(), QStringLiteral("This tool is not available yet.")) << c.name;
    }
    EXPECT_EQ(keywords, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(request.LocalFile, QStringLiteral("/tmp/x.html"));
}

TEST_F(ToolRegistry, AProviderRunsWithTheArgumentsAndGivesItsAnswer)
{
    QString seen;
    ToolProviders().ShowHTMLEditor = [&seen](const THTMLEditorRequest &r) {
        seen = r.RemoteFile + QLatin1Char(' ') + QString::number(r.FixAction);
        return true;
    };
    // Changes the list and still answers false, which shows that the two are independent: the
    // answer is passed on as it is, and what the provider wrote isn't rolled back.
    ToolProviders().GetKeywordsFromURL = [](const QString &url, QStringList &keywords) {
        keywords = {url};
        return false; // cancelled
    };
    int recommended = 0;
    // Returns nothing, unlike the two providers above. The counter shows that it ran once.
    ToolProviders().SelectRecommended = [&recommended] { ++recommended; };

    THTMLEditorRequest request;
    request.RemoteFile = QStringLiteral("/www/index.html");
    request.FixAction = 9;
    EXPECT_TRUE(ShowHTMLEditor(request));
    EXPECT_EQ(seen, QStringLiteral("/www/index.html 9"));
    QStringList keywords;
    EXPECT_FALSE(GetKeywordsFromURL(QStringLiteral("http://a.example/"), keywords));
    EXPECT_EQ(keywords, QStringList{QStringLiteral("http://a.example/")});
    // A provider without an answer of its own counts as done.
    EXPECT_TRUE(SelectRecommended());
    EXPECT_EQ(recommended, 1);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ToolRegistry, EverySaverRunsAndTheFirstFailureFailsTheSave)
{
    TZTProject project;
    QStringList ran;
    RegisterProjectSaver(QStringLiteral("a"), [&ran](TZTProject *) { ran << QStringLiteral("a"); });
    // Notes its name before throwing, and stands between two savers that work. "c" in the list
    // then proves that the run goes on after a failure and that the error is thrown at the end.
    RegisterProjectSaver(QStringLiteral("b"), [&ran](TZTProject *) {
        ran << QStringLiteral("b");
        throw vx::Error(QStringLiteral("disk full"));
    });
    RegisterProjectSaver(QStringLiteral("c"), [&ran, &project](TZTProject *p) {
        EXPECT_EQ(p, &project);
        ran << QStringLiteral("c");
    });
    try {
        RunProjectSavers(&project);
        // Reached when the error was swallowed; without it the test would pass in silence.
        ADD_FAILURE() << "a failing saver must fail the save";
    } catch (const vx::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("disk full"));
    }
    EXPECT_EQ(ran, (QStringList{"a", "b", "c"}));

    // Registering again under a name replaces the saver.
    ran.clear();
    RegisterProjectSaver(QStringLiteral("b"), [&ran](TZTProject *) { ran << QStringLiteral("b2"); });
    RunProjectSavers(&project);
    // "b2" comes last and not in the old place of "b": a replaced saver moves to the end of the
    // running order.
    EXPECT_EQ(ran, (QStringList{"a", "c", "b2"}));
}

} // namespace

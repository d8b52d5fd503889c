// The keyword research windows driven as a user would: the keyword manager
// (imports, renames, analysis with Cancel, deleting lists), the keyword
// tools (combinations, competitor ticks, accounts), the analyzer window, the
// engine report wizard and the engine export.
#include "core/ClientDataSet.h"
#include "core/ztClasses.h"
#include "core/ztConnectionTest.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztTemplates.h"
#include "core/ztToolRegistry.h"
#include "platform/DateTime.h"
#include "ranking/ztEngineWizard.h"
#include "ranking/ztGoogleAccount.h"
#include "ranking/ztExportEngines.h"
#include "ranking/ztKeywordAnalyzer.h"
#include "ranking/ztKeywordManager.h"
#include "ranking/ztKeywordTools.h"
#include "ranking/ztRegisterKeywords.h"
#include "support/FakeMainForm.h"
#include "support/PageBrowser.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"
#include "web/ztRankEngines_v7.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using vx::test::PageBrowser;

// A widget of a window by its name; the test fails when there is none.
template <class T>
T *w(QObject *AParent, const char *AName)
{
    T *child = AParent->findChild<T *>(QString::fromLatin1(AName));
    // EXPECT and not ASSERT, since the ASSERT macros return without a value and can't be used in a
    // function that gives a result.
    EXPECT_NE(child, nullptr) << AName;
    return child;
}

// Copies the stand-in engine's template into an engine of the database.
void copyEngine(const TEngineInfo &AFrom, TEngineInfo *ATo)
{
    const QMetaObject *meta = AFrom.metaObject();
    // Starting at propertyOffset() leaves out what is inherited from the base classes, such as the
    // object name. Read-only properties are skipped.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.isWritable())
            p.write(ATo, p.read(&AFrom));
    }
    // The parameters are an object of their own behind a pointer, so their list is handed over
    // separately and each engine keeps its own object.
    ATo->Params()->SetList(AFrom.Params()->List());
}

// Shows the window laid out, then keeps its picture.
void shot(QWidget *AWindow, const QString &AName)
{
    AWindow->show();
    // A window is laid out and painted after it has been exposed; a picture taken sooner could
    // show it unfinished.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(AWindow));
    vx::test::saveScreenshot(AWindow, AName);
}

// The prompts of the data module, answered and recorded.
struct Prompts
{
    // The hooks point at this object and its destructor clears them instead of putting earlier
    // ones back, so two of these must not live at the same time. The answer is read at each
    // question and can be changed between steps.
    Prompts()
    {
        vx::DMUserPrompts::Warning = [this](const QString &t) { warnings << t; };
        vx::DMUserPrompts::Confirm = [this](const QString &t) {
            questions << t;
            return answer;
        };
    }
    ~Prompts()
    {
        vx::DMUserPrompts::Warning = nullptr;
        vx::DMUserPrompts::Confirm = nullptr;
    }
    QStringList warnings, questions;
    bool answer = true;
};

// Sets up a small world for the windows: a data module with two engines, a template file with one
// list of two keywords, and a table of pages in place of the real browser. Windows reach these
// through global pointers and static hooks, which SetUp redirects and TearDown puts back. Tests
// act on the windows, then compare what the grid shows with what the file holds.
class KeywordWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RestoreDefaultGlobalSettings();
        ReinitializeGlobals();
        vx::setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
        // Comes before the engines are touched, because the next lines reach the module through
        // the global DM.
        dm = std::make_unique<TDM>();
        TEnginesCollection *engines = DM->RankEngines->Engines();
        // Without the engines that come with the module, counts and names in the lists depend on
        // the two added here alone.
        engines->Clear();
        auto stub = vx::test::countingEngine();
        TEngineInfo *google = engines->Add();
        copyEngine(*stub, google);
        google->Text = QStringLiteral("Google");
        // Gets a name and no search template, which lets a test check that such an engine isn't
        // offered.
        engines->Add()->Text = QStringLiteral("Ask");
        g_LastUsedEngine = QStringLiteral("Google");

        QDir().mkpath(env.home());
        m_saved = KeywordsTemplates;
        store.FileName = env.path(QStringLiteral("Keywords.template"));
        TKeywordsTemplateItem *list = store.Templates()->Add();
        list->Name = QStringLiteral("Shop");
        for (const char *k : {"seo", "web tools"})
            list->KeywordItems()->Add()->Text = QString::fromLatin1(k);
        // Written before the windows see the store, so the file exists and can be compared with
        // later states.
        store.SaveToFile();
        // The windows work on the fixture's own store from here on. The earlier pointer is kept,
        // as this one is dead once the fixture is gone.
        KeywordsTemplates = &store;

        m_makeBrowser = TfrmKeywordAnalyzer::MakeBrowser;
        // One table of pages serves each window a test opens, so the record of loads lasts longer
        // than a single window.
        TfrmKeywordAnalyzer::MakeBrowser = [this](QWidget *) {
            // The window owns what it gets: hand it a forwarder to the table.
            struct Forward : TRankingBrowser
            {
                PageBrowser *to;
                void NavigateAndWait(const QString &u, const std::function<void()> &c) override
                {
                    to->NavigateAndWait(u, c);
                }
                QString GetDocumentSource() override { return to->GetDocumentSource(); }
                // Reports success and does nothing, since no network is involved.
                bool SetProxy(const QString &) override { return true; }
                void ClearProxy() override {}
            };
            auto f = std::make_unique<Forward>();
            // A plain pointer to a fixture member: the windows that hold it must be gone before
            // the fixture is.
            f->to = &browser;
            return std::unique_ptr<TRankingBrowser>(std::move(f));
        };
        RegisterKeywordTools();
    }
    void TearDown() override
    {
        // The hook and the store pointer refer to members of this fixture, so they are put back
        // here, before the members are destroyed.
        TfrmKeywordAnalyzer::MakeBrowser = m_makeBrowser;
        ToolProviders() = TToolProviders();
        KeywordsTemplates = m_saved;
        dm.reset();
        vx::resetClock();
        RestoreDefaultGlobalSettings();
    }

    // The caller owns the window. Held in a local of the test body, it is destroyed before
    // TearDown takes away the store and the data module it works on.
    std::unique_ptr<TfrmKeywordManager> manager()
    {
        auto view = std::make_unique<TfrmKeywordManager>();
        view->resize(980, 520);
        view->Attach(0);
        return view;
    }
    // Reads through the proxy, so the rows come in the order the user sees. Asked without a
    // parent, it gives the keywords and not the URLs below them.
    QStringList shown(TfrmKeywordManager *AView, int AColumn = 0)
    {
        QStringList out;
        for (int r = 0; r < AView->Proxy()->rowCount(); ++r)
            out << AView->Proxy()->index(r, AColumn).data().toString();
        return out;
    }
    // Loads the file into a new storage, so a check sees what was really saved and not what is in
    // memory. The result belongs to that storage and is valid until the next call replaces it. It
    // takes the first list, so there must be one.
    TKeywordItems *stored()
    {
        reread = std::make_unique<TKeywordsTemplatesStorage>();
        reread->LoadFromFile(store.FileName);
        return reread->Templates()->Items(0)->KeywordItems();
    }

    // Declared first and so destroyed last: the folder outlives the members that keep files in it.
    vx::test::TestEnv env;
    vx::test::FakeMainForm mainForm;
    std::unique_ptr<TDM> dm;
    TKeywordsTemplatesStorage store;
    std::unique_ptr<TKeywordsTemplatesStorage> reread;
    PageBrowser browser;

private:
    TKeywordsTemplatesStorage *m_saved = nullptr;
    std::function<std::unique_ptr<TRankingBrowser>(QWidget *)> m_makeBrowser;
};

TEST_F(KeywordWindows, ManagerAddsKeywordsOnceIgnoringCase)
{
    auto view = manager();
    EXPECT_EQ(view->Engines()->currentText(), QStringLiteral("Google"));
    EXPECT_EQ(view->Engines()->count(), 1); // Ask is no keyword service
    // Of five lines one is new. "SEO" and "Web Tools" are in the list in another case, "ranking"
    // repeats the trimmed " Ranking ", and the blank line is dropped, which makes 2 + 1 = 3. The
    // spelling already stored wins.
    view->AddKeywordLines({"SEO", " Ranking ", "ranking", "", "Web Tools"});
    EXPECT_EQ(shown(view.get()), (QStringList{"Ranking", "seo", "web tools"}));
    EXPECT_EQ(stored()->Count(), 3);
    EXPECT_EQ(mainForm.status.value(1), QStringLiteral("Total keywords: 3; Analyzed keywords: 0"));
    // A lock left behind after saving would stay in the way of later changes.
    EXPECT_FALSE(store.IsLocked());
}

TEST_F(KeywordWindows, ManagerFileImportRefusesBadFiles)
{
    Prompts prompts;
    auto view = manager();
    const QString binary = env.path(QStringLiteral("binary.txt"));
    const QString longLine = env.path(QStringLiteral("long.txt"));
    const QString large = env.path(QStringLiteral("large.txt"));
    // The size of 6 is given because the content has a zero byte; without it the array would end
    // after "a". The long line is the second one, so a check of the first line alone would miss
    // it.
    for (const auto &[name, content] : {std::make_pair(binary, QByteArray("a\0\1\2\3\4", 6)),
                                        std::make_pair(longLine, "ok\n" + QByteArray(101, 'x')),
                                        std::make_pair(large, QByteArray(150000, 'x'))}) {
        // The file is closed at the end of each round, so its content is on disk before the window
        // reads it.
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    view->LoadKeywordsFile(binary);
    view->LoadKeywordsFile(longLine);
    ASSERT_EQ(prompts.warnings.size(), 2);
    EXPECT_EQ(prompts.warnings[0], QStringLiteral("Import Error: Could not import data. File is invalid."));
    EXPECT_EQ(prompts.warnings[1], QStringLiteral("Import Error: Invalid data. Lines are too long."));
    // Refusing the large file must end the import. Its content is one line of 150000 characters,
    // which would bring up the warning about long lines if it were read, yet the count of warnings
    // stays at 2.
    prompts.answer = false;
    view->LoadKeywordsFile(large);
    ASSERT_EQ(prompts.questions.size(), 1);
    // 150000 / 1024 = 146.484, shown with two decimals.
    EXPECT_TRUE(prompts.questions[0].contains(QStringLiteral("146.48 KBytes")));
    EXPECT_EQ(prompts.warnings.size(), 2);
    EXPECT_EQ(stored()->Count(), 2);
}

TEST_F(KeywordWindows, ManagerReplaceKeepsCaseChangesAndRefusesDuplicates)
{
    Prompts prompts;
    auto view = manager();
    const QModelIndex seo = view->Proxy()->index(0, 0);
    ASSERT_EQ(seo.data().toString(), QStringLiteral("seo"));
    // A new spelling of the same keyword is turned down in silence, while the next line meets
    // another keyword, compared without case, and is turned down with a warning. The single
    // warning expected belongs to that second try.
    EXPECT_FALSE(view->Proxy()->setData(seo, QStringLiteral("SEO"), Qt::EditRole));
    EXPECT_FALSE(view->Proxy()->setData(seo, QStringLiteral("Web Tools"), Qt::EditRole));
    EXPECT_EQ(prompts.warnings, QStringList{QStringLiteral("The same keyword already exists")});
    EXPECT_TRUE(view->Proxy()->setData(seo, QStringLiteral("search"), Qt::EditRole));
    // Lets the event loop run, so that work queued by the edit is done before the grid and the
    // file are compared.
    QTest::qWait(20);
    EXPECT_EQ(shown(view.get()), (QStringList{"search", "web tools"}));
    EXPECT_EQ(stored()->Items(0)->Text, QStringLiteral("search"));
}

TEST_F(KeywordWindows, ManagerAnalysisShowsCountsAndCancelKeepsFinished)
{
    // Pages are found by their full address. The second page for "seo" has no results and ends its
    // paging; "web tools" needs none, as it is cancelled during its first load.
    browser.pages[QStringLiteral("http://engine.test/search?q=seo")] =
        vx::test::resultPage(QStringLiteral("About 1,024 results"), {"http://a.example/", "http://b.example/"});
    browser.pages[QStringLiteral("http://engine.test/search?q=seo&p=1")] = vx::test::resultPage(QStringLiteral("1,024"), {});
    browser.pages[QStringLiteral("http://engine.test/search?q=web+tools")] =
        vx::test::resultPage(QStringLiteral("4"), {"http://c.example/"});
    // Cancel while the second keyword loads.
    browser.onLoad = [](const QString &url, const std::function<void()> &cancel) {
        if (!url.contains(QLatin1String("web+tools")))
            return;
        auto *window = qobject_cast<TfrmKeywordAnalyzer *>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Analyze Keywords"));
        vx::test::saveScreenshot(window, QStringLiteral("keyword_analyzer"));
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        cancel();
    };
    auto view = manager();
    view->acAnalyzeAll->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The finished keyword is saved in spite of the cancel. The interrupted one keeps a time stamp
    // of 0, and that is what turns its columns into "N/A" and "Never" instead of a count of 0.
    EXPECT_EQ(stored()->Items(0)->NOP, 1024);
    EXPECT_EQ(stored()->Items(1)->NOP, 0);
    EXPECT_EQ(stored()->Items(1)->LU, 0);
    EXPECT_EQ(shown(view.get(), TKeywordTreeModel::ColResults), (QStringList{"1024", "N/A"}));
    // log2(1024) is 10 and its fourth power 10000, so 1000000 / 10000 gives 100.000.
    EXPECT_EQ(shown(view.get(), TKeywordTreeModel::ColKEI), (QStringList{"100.000", "N/A"}));
    EXPECT_EQ(shown(view.get(), TKeywordTreeModel::ColTops), (QStringList{"2 URLs [Google]", ""}));
    EXPECT_EQ(shown(view.get(), TKeywordTreeModel::ColUpdated), (QStringList{"06.05.2024 10:00", "Never"}));
    EXPECT_EQ(mainForm.status.value(1), QStringLiteral("Total keywords: 2; Analyzed keywords: 1"));

    // A top URL row hands its site to a new project.
    const QModelIndex top = view->Proxy()->index(0, 0, view->Proxy()->index(0, 0));
    EXPECT_EQ(top.siblingAtColumn(1).data().toString(), QStringLiteral("http://a.example/"));
    view->Grid()->expandAll();
    // The actions follow the selection. With a URL row selected a project can be created, but
    // there is no keyword to show properties for.
    view->Grid()->selectionModel()->select(top, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(view->acCreateProject->isEnabled());
    EXPECT_FALSE(view->acKeywordProperties->isEnabled());
    view->acCreateProject->trigger();
    EXPECT_EQ(mainForm.calls, QStringList{QStringLiteral("NewProject")});
    // The address travels in a global during the call. It must be empty again afterwards, or the
    // next new project would start with it.
    EXPECT_TRUE(NewProjectURL.isEmpty());
    shot(view.get(), QStringLiteral("keyword_manager"));
}

TEST_F(KeywordWindows, ManagerAnalyzeAllWithoutAConnectionSaysWhy)
{
    Prompts prompts;
    auto view = manager();
    view->acAnalyzeAll->trigger(); // the stand-in browser has no pages: every load fails
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // One message for the whole run, not one for each keyword. It gives the number of failures,
    // the engine and the reason.
    ASSERT_EQ(prompts.warnings.size(), 1) << prompts.warnings.join(QLatin1Char('\n')).toStdString();
    const QString told = prompts.warnings[0];
    EXPECT_TRUE(told.contains(QStringLiteral("2 of 2 keywords could not be analyzed"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Google"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("The connection failed"))) << told.toStdString();
    EXPECT_EQ(shown(view.get(), TKeywordTreeModel::ColUpdated), (QStringList{"Never", "Never"}));

    // A block page in place of the results is named as such.
    prompts.warnings.clear();
    // "seo" now gets a page without results or notice, while "web tools" gets a proper one and an
    // empty second page that ends its paging. One failure must not hold up the other keyword,
    // which is why just one of the two rows gets a date.
    browser.pages[QStringLiteral("http://engine.test/search?q=seo")] = QStringLiteral("<html>Unusual traffic</html>");
    browser.pages[QStringLiteral("http://engine.test/search?q=web+tools")] =
        vx::test::resultPage(QStringLiteral("4"), {"http://c.example/"});
    browser.pages[QStringLiteral("http://engine.test/search?q=web+tools&p=1")] = vx::test::resultPage(QStringLiteral("4"), {});
    view->acAnalyzeAll->trigger();
    ASSERT_EQ(prompts.warnings.size(), 1);
    EXPECT_TRUE(prompts.warnings[0].contains(QStringLiteral("1 of 2 keywords"))) << prompts.warnings[0].toStdString();
    EXPECT_TRUE(prompts.warnings[0].contains(QStringLiteral("did not answer with a result page")))
        << prompts.warnings[0].toStdString();
    EXPECT_EQ(shown(view.get(), TKeywordTreeModel::ColUpdated), (QStringList{"Never", "06.05.2024 10:00"}));
}

TEST_F(KeywordWindows, EachMissingAddressIsToldBeforeTheWorkStarts)
{
    Prompts prompts;
    // Work that starts in spite of a missing address opens the job window
    // (which is then closed) or the engine wizard.
    int windows = 0;
    // A modal window would block the test for good. The timer goes on firing inside the event loop
    // of that window, closes it and counts it, so a mistake ends as a failed check and not as a
    // hang.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            ++windows;
            modal->close();
        }
    });
    closer.start();
    // The account dialog is modal too, so it is replaced by a function that gives fixed answers.
    // It is static and is put back at the end of the test.
    TfrmKeywordTools::EditAccount = [](QWidget *, QString &e, QString &p) {
        e = QStringLiteral("me@example.com");
        p = QStringLiteral("secret");
        return true;
    };
    TfrmKeywordTools tools(nullptr);
    struct Case
    {
        const char *work;
        const char *service; // as the options page names it
        std::function<void()> start;
    };
    const Case cases[] = {
        {"suggestions", "Keyword suggestions",
         [&] {
             tools.SetPage(TfrmKeywordTools::pgSuggest);
             w<QComboBox>(&tools, "cbKeyword")->setEditText(QStringLiteral("coffee"));
             QTest::keyClick(w<QComboBox>(&tools, "cbKeyword")->lineEdit(), Qt::Key_Return);
         }},
        {"sign-in", "Keyword service sign-in",
         [&] {
             // An account is added and a service chosen first, so that the missing address is the
             // one reason left to refuse. Index 0 is the line that asks for a choice, so 1 is the
             // first real service.
             tools.SetPage(TfrmKeywordTools::pgServices);
             tools.acNewAccountExecute();
             w<QComboBox>(&tools, "cbWebService")->setCurrentIndex(1);
             EXPECT_FALSE(tools.acSignInExecute());
         }},
        {"engine report", "Support e-mail address", [] { EXPECT_FALSE(RunEngineWizard(nullptr)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.work);
        // Both are reset for each case, so one warning and no window are counted for this piece of
        // work alone.
        prompts.warnings.clear();
        windows = 0;
        c.start();
        EXPECT_EQ(windows, 0);
        ASSERT_EQ(prompts.warnings.size(), 1) << prompts.warnings.join(QLatin1Char('\n')).toStdString();
        const QString told = prompts.warnings[0];
        EXPECT_TRUE(told.contains(QStringLiteral("No address is set for \"") + QLatin1String(c.service) + QLatin1Char('"')))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("Options (F11), on the page \"Service Addresses\"")))
            << told.toStdString();
    }
    TfrmKeywordTools::EditAccount = &EditGoogleAccount;
}

TEST_F(KeywordWindows, ManagerLoadsTheKeywordsMetaTagOfAPage)
{
    // One keyword is in the list in another case, one is new, and the two-letter "ab" isn't taken
    // over. The grid therefore grows by "coffee beans" alone.
    browser.pages[QStringLiteral("http://shop.example/")] =
        QStringLiteral("<html><head><meta name=\"keywords\" content=\"SEO, coffee beans,ab\"></head></html>");
    const auto saved = TfrmKeywordManager::InputQuery;
    TfrmKeywordManager::InputQuery = [](QWidget *, const QString &ACaption, const QString &APrompt, QString &AValue) {
        EXPECT_EQ(ACaption, QStringLiteral("Import keywords from URL"));
        EXPECT_EQ(APrompt, QStringLiteral("Enter URL:"));
        AValue = QStringLiteral(" shop.example/ ");
        return true;
    };
    auto view = manager();
    view->acLoadKewordsURL->trigger();
    // Put back before the checks, since the hook is static and shared by later tests.
    TfrmKeywordManager::InputQuery = saved;
    EXPECT_EQ(browser.loads, QStringList{QStringLiteral("http://shop.example/")});
    EXPECT_EQ(shown(view.get()), (QStringList{"coffee beans", "seo", "web tools"}));
}

TEST_F(KeywordWindows, ManagerDeletingTheOnlyListLeavesAnEmptyGrid)
{
    Prompts prompts;
    auto view = manager();
    // The question is answered with yes, the default of the prompts. With no list left, the
    // actions that need one must be disabled.
    view->acDeleteList->trigger();
    EXPECT_EQ(prompts.questions.size(), 1);
    EXPECT_EQ(view->Lists()->count(), 0);
    EXPECT_EQ(view->Proxy()->rowCount(), 0);
    EXPECT_FALSE(view->acAddKeyword->isEnabled());
    EXPECT_FALSE(view->acDeleteList->isEnabled());
    // Loaded by hand, because the fixture's helper takes the first list and there is none any
    // more.
    TKeywordsTemplatesStorage check;
    check.LoadFromFile(store.FileName);
    EXPECT_EQ(check.Templates()->Count(), 0);
}

TEST_F(KeywordWindows, ManagerTopUrlGoesToThePageAnalyzerThroughTheRegistry)
{
    Prompts prompts;
    auto view = manager();
    QStringList asked;
    // Replaces the provider for this test. It captures a local list, and TearDown empties the
    // table before another test can call it.
    ToolProviders().AnalyseURL = [&](const QString &u, const QString &k) { asked << u + QLatin1Char('|') + k; };
    TKeywordsTemplateItem *list = store.Templates()->Items(0);
    list->KeywordItems()->Items(0)->Tops()->Add()->URL = QStringLiteral("http://a.example/x");
    // The URL was added behind the window's back, directly in the store, so the tree has to be
    // built anew before it has a row for it.
    view->InitTrees();
    const QModelIndex top = view->Proxy()->index(0, 0, view->Proxy()->index(0, 0));
    view->Grid()->selectionModel()->select(top, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->acSiteScanner->trigger();
    // The keyword isn't part of the selected row; it comes from the parent row of the URL.
    EXPECT_EQ(asked, QStringList{QStringLiteral("http://a.example/x|seo")});
}

TEST_F(KeywordWindows, ToolsCombinationsInOrderAndSorted)
{
    TfrmKeywordTools tools(nullptr);
    tools.SetPage(TfrmKeywordTools::pgCombinations);
    w<QPlainTextEdit>(&tools, "memList1")->setPlainText(QStringLiteral("seo\nweb"));
    w<QPlainTextEdit>(&tools, "memList2")->setPlainText(QStringLiteral("tools"));
    // Two filled lists are enough to combine; the third one is optional.
    EXPECT_TRUE(w<QToolButton>(&tools, "btnGenerateCombinations")->isEnabled());
    w<QPlainTextEdit>(&tools, "memList3")->setPlainText(QStringLiteral("free"));
    QTest::mouseClick(w<QToolButton>(&tools, "btnGenerateCombinations"), Qt::LeftButton);
    // Words are joined in the order of the lists, from two lists or more: lists 1 and 2 give two,
    // 1 and 3 two, 2 and 3 one, and all three give two, seven in total. No word stands alone, and
    // the result is sorted.
    EXPECT_EQ(tools.TickedKeywords(), (QStringList{"seo free", "seo tools", "seo tools free", "tools free",
                                                   "web free", "web tools", "web tools free"}));
    EXPECT_TRUE(w<QPushButton>(&tools, "btnOK")->isEnabled());
    QTest::mouseClick(w<QToolButton>(&tools, "btnUncheckAll"), Qt::LeftButton);
    // Without a ticked keyword there is nothing to hand over, so OK goes off.
    EXPECT_FALSE(w<QPushButton>(&tools, "btnOK")->isEnabled());
    tools.resize(1000, 560);
    shot(&tools, QStringLiteral("keyword_tools_combinations"));
}

TEST_F(KeywordWindows, ToolsCompetitorTicksFollowTheMinimum)
{
    TfrmKeywordTools tools(nullptr);
    tools.SetPage(TfrmKeywordTools::pgCompetitors);
    tools.AddCompetitors({QStringLiteral("http://rival.example/")});
    tools.SetResults({{QStringLiteral("coffee"), 12}, {QStringLiteral("beans"), 3}, {QStringLiteral("mugs"), 10}});
    // The minimum in force at the start lets 10 and 12 pass but not 3. The results come sorted by
    // falling count, so "mugs" stands before "beans".
    EXPECT_EQ(tools.TickedKeywords(), (QStringList{"coffee", "mugs"}));
    w<QSpinBox>(&tools, "seMinOccur")->setValue(1);
    // Lowering the minimum ticks rows already listed, with no new search.
    EXPECT_EQ(tools.TickedKeywords(), (QStringList{"coffee", "mugs", "beans"}));
    tools.resize(1000, 560);
    shot(&tools, QStringLiteral("keyword_tools_competitors"));
}

TEST_F(KeywordWindows, ToolsAccountsOnceAndSavedProtected)
{
    Prompts prompts;
    // One answer for each of the two dialogs. The second differs in case alone, so it has to count
    // as the same account.
    QStringList answers{QStringLiteral("me@example.com"), QStringLiteral("ME@example.com")};
    TfrmKeywordTools::EditAccount = [&](QWidget *, QString &e, QString &p) {
        e = answers.takeFirst();
        p = QStringLiteral("secret");
        return true;
    };
    {
        TfrmKeywordTools tools(nullptr);
        tools.SetPage(TfrmKeywordTools::pgServices);
        EXPECT_EQ(w<QComboBox>(&tools, "cbWebService")->itemText(0), QStringLiteral("Select a Keyword Suggestion Web Service..."));
        EXPECT_GT(w<QComboBox>(&tools, "cbWebService")->count(), 1);
        tools.acNewAccountExecute();
        tools.acNewAccountExecute(); // the same e-mail again: nothing
        EXPECT_EQ(w<QComboBox>(&tools, "cbAccounts")->count(), 1);
        // No account service address set: no sign-in, and it says why.
        w<QComboBox>(&tools, "cbWebService")->setCurrentIndex(1);
        EXPECT_FALSE(tools.acSignInExecute());
        EXPECT_EQ(prompts.warnings.size(), 1);
        tools.resize(1000, 560);
        shot(&tools, QStringLiteral("keyword_tools_services"));
    }
    TfrmKeywordTools::EditAccount = &EditGoogleAccount;
    QFile f(TfrmKeywordTools::AccountsFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    // The e-mail stays readable as the key of the line, while the plain text of the password must
    // not turn up anywhere in the file.
    EXPECT_TRUE(content.startsWith("me@example.com=vxenc1:"));
    EXPECT_FALSE(content.contains("secret"));
}

TEST_F(KeywordWindows, ToolsSuggestPageShot)
{
    TfrmKeywordTools tools(nullptr);
    tools.SetPage(TfrmKeywordTools::pgSuggest);
    w<QComboBox>(&tools, "cbKeyword")->setEditText(QStringLiteral("coffee"));
    tools.SetResults({{QStringLiteral("coffee beans"), 0}, {QStringLiteral("coffee maker"), 0}});
    EXPECT_EQ(tools.ResultModel()->item(0, 1)->text(), QStringLiteral("1"));
    // A question mark asks first; No keeps the job from running.
    Prompts prompts;
    // Set before the key press, as the question comes up while the key is being handled.
    prompts.answer = false;
    w<QComboBox>(&tools, "cbKeyword")->setEditText(QStringLiteral("coffee?"));
    QTest::keyClick(w<QComboBox>(&tools, "cbKeyword")->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(prompts.questions[0].contains(QStringLiteral("&& ")));
    w<QComboBox>(&tools, "cbKeyword")->setEditText(QStringLiteral("coffee"));
    tools.resize(1000, 560);
    shot(&tools, QStringLiteral("keyword_tools_suggest"));
}

TEST_F(KeywordWindows, WizardWritesTheReportAndHandsItToTheMailProgram)
{
    Prompts prompts;
    // The mail program records its arguments.
    const QString script = env.path(QStringLiteral("mail.sh"));
    const QString argsFile = env.path(QStringLiteral("mail.args"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes one argument to a line, so that each can be looked up by itself later.
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n").arg(argsFile).toUtf8());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    vx::setMailProgram(script);
    // Needed before the wizard is opened; without an address it is refused with a warning.
    g_SupportEmail = QStringLiteral("support@example.com");

    TfrmEngineWizard wizard(nullptr);
    wizard.show();
    QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
    EXPECT_EQ(wizard.ActivePageIndex(), 1);
    w<QLineEdit>(&wizard, "edtName")->setText(QStringLiteral("Search.example"));
    w<QLineEdit>(&wizard, "edtURL")->setText(QStringLiteral("http://search.example/"));
    w<QComboBox>(&wizard, "cbType")->setCurrentIndex(1);
    w<QComboBox>(&wizard, "cbCountry")->setCurrentIndex(0);
    w<QComboBox>(&wizard, "cbLanguage")->setCurrentIndex(0);
    // Everything else on the page is filled in, so the manual URL alone decides whether Next is
    // enabled.
    EXPECT_FALSE(wizard.NextButton()->isEnabled()); // no manual URL yet
    w<QLineEdit>(&wizard, "edtSubManualURL")->setText(QStringLiteral("http://search.example/add"));
    EXPECT_TRUE(wizard.NextButton()->isEnabled());
    vx::test::saveScreenshot(&wizard, QStringLiteral("engine_wizard_data"));
    QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
    ASSERT_EQ(wizard.ActivePageIndex(), 2) << prompts.warnings.join(QLatin1Char('\n')).toStdString();
    // The file is named after the part before the dot: "Search.example" gives Search.xml.
    EXPECT_TRUE(wizard.XMLFileName().endsWith(QStringLiteral("/Search.xml")));
    EXPECT_TRUE(w<QPlainTextEdit>(&wizard, "memXML")->toPlainText().contains(QStringLiteral("Search.example")));
    vx::test::saveScreenshot(&wizard, QStringLiteral("engine_wizard_xml"));

    // Reads the file back as a table, which shows that it can be loaded and doesn't just look
    // right in the text box.
    vx::ClientDataSet read;
    read.LoadFromFile(wizard.XMLFileName());
    read.First();
    EXPECT_EQ(read.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Search.example"));
    // The file holds the number stored with the entry, not its position in the box.
    EXPECT_EQ(read.FieldByName(QStringLiteral("EngineType_ID")).AsInteger(), w<QComboBox>(&wizard, "cbType")->currentData().toInt());

    QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    QFile args(argsFile);
    // The mail program is a process of its own and may finish after the wizard has closed, so its
    // file is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return args.exists(); }, 5000));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // Dropping empty parts removes the piece after the final line break, which makes last() the
    // last real argument, the recipient.
    const QStringList lines = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("--attach")));
    EXPECT_TRUE(lines.contains(wizard.XMLFileName()));
    EXPECT_EQ(lines.last(), QStringLiteral("support@example.com"));
    vx::setMailProgram(QString());
}

TEST_F(KeywordWindows, ExportWritesTheManualEngines)
{
    Prompts prompts;
    TfrmExportEngines dialog(nullptr);
    EXPECT_FALSE(w<QPushButton>(&dialog, "btnExport")->isEnabled());
    EXPECT_GT(w<QListWidget>(&dialog, "clbCountry")->count(), 0);
    // The folder doesn't exist, so a name alone isn't enough to enable the export.
    w<QLineEdit>(&dialog, "edtSaveAs")->setText(env.path(QStringLiteral("missing/engines.csv")));
    EXPECT_FALSE(w<QPushButton>(&dialog, "btnExport")->isEnabled());
    const QString file = env.path(QStringLiteral("engines.csv"));
    w<QLineEdit>(&dialog, "edtSaveAs")->setText(file);
    EXPECT_TRUE(w<QPushButton>(&dialog, "btnExport")->isEnabled());
    w<QComboBox>(&dialog, "cbSubmission")->setCurrentIndex(2);
    dialog.resize(560, 460);
    shot(&dialog, QStringLiteral("engine_export"));
    QTest::mouseClick(w<QPushButton>(&dialog, "btnExport"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    int manual = 0;
    vx::ClientDataSet &table = *DM->cdSearchEngine;
    // Counts the engines with manual submission directly in the table, so the expected number
    // doesn't depend on the dialog's own filter.
    for (table.First(); !table.Eof(); table.Next())
        manual += table.FieldByName(QStringLiteral("SubManual")).AsBoolean() ? 1 : 0;
    // One line more than there are engines, for the heading. The lines end in CR LF, and the empty
    // piece after the last one is dropped.
    EXPECT_EQ(QString::fromUtf8(out.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), manual + 1);
}

} // namespace

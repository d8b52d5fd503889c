// The ranking view driven as a user would, with a stand-in browser serving a
// small engine: lists, engine tree, a run, the Rank Status page and its
// chart, the report page; pictures of the pages when asked for.
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztProjectLock.h"
#include "core/ztRankingData.h"
#include "core/ztScheduledJobs.h"
#include "core/ztUtilsExt.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "ranking/ztRanking.h"
#include "ranking/ztRankingModels.h"
#include "support/FakeMainForm.h"
#include "support/NearlyFullDisk.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"
#include "web/ztFailureText.h"
#include "web/ztRankEngines_v7.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStringListModel>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrlQuery>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>

#include <gtest/gtest.h>

namespace {

// Serves every query: results[n] stands at position n + 1, ten a page.
class StubEngineBrowser : public TRankingBrowser
{
public:
    QMap<QString, QStringList> results; // by keyword
    QStringList unreachable;            // keywords whose queries fail
    // Every address asked for, in order, noted before a failure is raised. An empty list therefore
    // proves that no query was even tried.
    QStringList loads;
    QString failure; // raised by every load when set, as the real browser raises it

    // Builds the page at once and keeps it for GetDocumentSource, so there is nothing to wait for
    // and the second argument is not used. A general failure is raised ahead of one for a single
    // keyword, and both leave the source of the page before in place.
    void NavigateAndWait(const QString &AUrl, const std::function<void()> &) override
    {
        loads << AUrl;
        if (!failure.isEmpty())
            throw vx::Error(failure);
        const QUrlQuery query(QUrl(AUrl).query());
        if (unreachable.contains(query.queryItemValue(QStringLiteral("q"))))
            throw vx::Error(QStringLiteral("The search engine could not be reached."));
        const QStringList list = results.value(query.queryItemValue(QStringLiteral("q")));
        const int page = query.queryItemValue(QStringLiteral("p")).toInt();
        m_source = QStringLiteral("<html><body><ol>");
        // The lower of list end and page end stops the loop. For a list of four, page 0 writes the
        // ids r1 to r4, and page 1 starts at 10 and writes nothing, which gives a page with an
        // empty list.
        for (int i = page * 10; i < qMin(int(list.size()), page * 10 + 10); ++i)
            m_source += QStringLiteral("<li id=\"r%1\"><a href=\"%2\">result</a></li>").arg(i + 1).arg(list.at(i));
        m_source += QStringLiteral("</ol></body></html>");
    }
    QString GetDocumentSource() override { return m_source; }
    bool SetProxy(const QString &) override { return true; }
    void ClearProxy() override {}

private:
    QString m_source;
};

// Sets an engine up for the pages of StubEngineBrowser: the markers fit the tags it writes, the
// addresses carry its q and p, and the page size is its ten. The country decides under which node
// of the engine tree the engine appears.
void defineStubEngine(TEngineInfo *e, const QString &name, int countryID)
{
    e->Text = name;
    e->URL = QStringLiteral("http://engine.test/search?q=$SEARCHTERM");
    e->URLNext = QStringLiteral("http://engine.test/search?q=$SEARCHTERM&p=$PERPAGE");
    e->HomeURL = QStringLiteral("http://engine.test/");
    e->TitleBegin = QStringLiteral("id=\"r*\"");
    e->MatchesStart = QStringLiteral("<ol>");
    e->MatchesEnd = QStringLiteral("</ol>");
    e->ResultsPerPage = 10;
    e->CountryID = countryID;
    e->Params()->SetList({QStringLiteral("1")});
}

// Answers every modal box as it comes up: message boxes are recorded and
// answered with AAnswer, other dialogs are accepted.
class ModalAnswerer
{
public:
    // Looks for a modal window every 20 ms. Create it right before the action that may open one
    // and let its scope end soon after, because it answers whatever comes up while it lives.
    explicit ModalAnswerer(QMessageBox::StandardButton AAnswer = QMessageBox::Yes)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, AAnswer] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                messages << box->text();
                details << box->detailedText();
                // A box without the wanted button is answered with the first one it has, so an
                // unexpected box is recorded and cannot stop the test.
                QAbstractButton *b = box->button(AAnswer);
                if (!b)
                    b = box->buttons().value(0);
                // The button is clicked and the box not just closed, so that the code waiting for
                // an answer gets this button as the result.
                QTest::mouseClick(b, Qt::LeftButton);
            } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                // Gives a test the chance to look at the dialog or fill it in before it is
                // confirmed.
                if (onDialog)
                    onDialog(dialog);
                // A dialog with an OK button is left through that button, so whatever hangs on the
                // click runs too. The others are simply accepted.
                if (auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("btnOK")))
                    QTest::mouseClick(ok, Qt::LeftButton);
                else
                    dialog->accept();
            }
        });
        m_timer.start(20);
    }
    // Filled together, one entry each per message box, so the same index in both lists belongs to
    // the same box.
    QStringList messages, details;
    std::function<void(QDialog *)> onDialog;

private:
    QTimer m_timer;
};

class RankingView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RestoreDefaultGlobalSettings();
        ReinitializeGlobals();
        // The real folder is kept for the teardown. The one set here lies in the test's
        // environment, so history and reports are written there.
        m_appData = AppDataFolder;
        AppDataFolder = env.path(QStringLiteral("Documents/Vantrix 11/AppData/"));
        QDir().mkpath(AppDataFolder + QStringLiteral("Projects"));
        // The clock stands still for the whole test, so the records of a run have a known day.
        vx::setFixedNow(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
        // With the home page left out, the browser sees only the addresses of queries.
        g_VisitHomePage = false;
        dm = std::make_unique<TDM>();
        // Three engines of one country, one of another.
        TEnginesCollection *engines = DM->RankEngines->Engines();
        // The engines that came with the data module are dropped, so the rows of the tree and the
        // effect of inverting it can be told exactly.
        engines->Clear();
        defineStubEngine(engines->Add(), QStringLiteral("Stub A"), 1);
        defineStubEngine(engines->Add(), QStringLiteral("Stub B"), 1);
        defineStubEngine(engines->Add(), QStringLiteral("Stub C"), 1);
        defineStubEngine(engines->Add(), QStringLiteral("Stub D"), 2);

        project.SetProjectID(CreateProjectID());
        project.URL = QStringLiteral("http://www.site.example/");
        project.SetPrimaryKeyword(QStringLiteral("coffee"));
        project.Keywords()->SetList({QStringLiteral("coffee"), QStringLiteral("tea")});
        project.SelectedKeywords()->SetList({QStringLiteral("coffee"), QStringLiteral("tea")});
        // One engine out of the three in country 1, so that the tree has a mixed country to show.
        project.SelectedEngines()->SetList({QStringLiteral("Stub B")});
        // The global points at the fixture's own member and is set back to null in the teardown,
        // before that member goes.
        CurrentProject = &project;
        CurrentProjectFileName = env.path(QStringLiteral("Projects/site.sit"));
        // Only the folder of the project file is made. The file itself must come from the run,
        // which one test checks and another prevents.
        QDir().mkpath(QFileInfo(CurrentProjectFileName).absolutePath());
    }
    void TearDown() override
    {
        // The view goes first because it still works with the project, the browser and the data
        // module. It is null in a test that did not get as far as createView.
        if (view)
            TZTCustomForm::FreeView(view);
        CurrentProject = nullptr;
        CurrentProjectFileName.clear();
        AppDataFolder = m_appData;
        dm.reset();
        vx::resetClock();
        RestoreDefaultGlobalSettings();
    }

    // The view takes its lists from the project while it is set up, so the project has to be ready
    // before this call.
    void createView()
    {
        view = TZTCustomForm::CreateView<TfrmRanking>();
        view->SetBrowser(&browser);
        // The run's two time wasters are replaced: the random choice yields 0 and the pause
        // returns at once, so a run over several queries takes no real waiting.
        view->Run()->Random = [](int) { return 0; };
        view->Run()->Sleep = [](int, const std::function<bool()> &) {};
        view->resize(1200, 760);
        view->Attach(0);
        view->show();
        QApplication::processEvents();
    }

    // The top rows of the tree are countries: row 0 is the one with Stub A, B and C, row 1 the one
    // with Stub D.
    QModelIndex countryRow(int row) const { return view->EngineModel()->index(row, 0); }

    // Members are destroyed in reverse, so the environment made first goes last, after everything
    // that has files in it. The view is a plain pointer and is released in TearDown.
    vx::test::TestEnv env;
    vx::test::FakeMainForm mainForm;
    std::unique_ptr<TDM> dm;
    TZTProject project;
    StubEngineBrowser browser;
    TfrmRanking *view = nullptr;
    QString m_appData;
};

} // namespace

TEST_F(RankingView, EngineTreeShowsTheProjectsChoiceByCountry)
{
    createView();
    TEngineTreeModel *model = view->EngineModel();
    ASSERT_EQ(model->rowCount(), 2);
    // One of three engines chosen: the country is mixed and opened.
    EXPECT_EQ(countryRow(0).data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    EXPECT_TRUE(view->vtEngines->isExpanded(countryRow(0)));
    EXPECT_EQ(countryRow(1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(view->vtEngines->isExpanded(countryRow(1)));

    // Ticking the country ticks its engines and goes into the project.
    model->setData(countryRow(0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(project.SelectedEngines()->List(), (QStringList{"Stub A", "Stub B", "Stub C"}));
    // Inverting works on the engines, not on the countries: A, B and C lose their ticks and D gets
    // one. The project follows at once, without a separate save.
    view->acQueryInvertCheck->trigger();
    EXPECT_EQ(project.SelectedEngines()->List(), (QStringList{"Stub D"}));
}

TEST_F(RankingView, StoredColumnWidthsOutsideTheirRangeBecome200)
{
    {
        // Written before the view exists, since it reads the widths while it is set up. In the
        // keys the first number stands for the tree, 1 for the engines and 2 for the query
        // details, and the second for the column.
        auto settings = vx::openSettings();
        settings->beginGroup(QStringLiteral("Ranking"));
        settings->setValue(QStringLiteral("Col_1_0"), 5);
        settings->setValue(QStringLiteral("Col_1_2"), 5000);
        settings->setValue(QStringLiteral("Col_1_4"), 321);
        settings->setValue(QStringLiteral("Col_2_1"), 5);
    }
    createView();
    // 5 is too narrow and 5000 too wide, so both are replaced by 200 and not moved to the nearest
    // limit. 321 lies within the range and is kept as stored.
    EXPECT_EQ(view->vtEngines->columnWidth(0), 200);
    EXPECT_EQ(view->vtEngines->columnWidth(2), 200);
    EXPECT_EQ(view->vtEngines->columnWidth(4), 321);
    EXPECT_EQ(view->vtQueryDetails->columnWidth(1), 200);
}

TEST_F(RankingView, TheProjectURLStaysInTheURLList)
{
    // The stored list holds only the shop page and leaves out the project's own address, which the
    // view then has to add by itself.
    project.UserURLs()->SetList({QStringLiteral("http://www.site.example/shop")});
    createView();
    // Shown first although the project had left it out.
    EXPECT_EQ(view->URLModel()->stringList(),
              (QStringList{"http://www.site.example/", "http://www.site.example/shop"}));

    {
        ModalAnswerer answer;
        view->lvURLs->selectAll();
        view->acDeleteURL->trigger();
        // Both entries are selected, but only the shop page may go. The second box is the one that
        // names the address which stays.
        ASSERT_EQ(answer.messages.size(), 2);
        EXPECT_TRUE(answer.messages.at(1).contains(QLatin1String("http://www.site.example/")));
    }
    EXPECT_EQ(view->URLModel()->stringList(), (QStringList{"http://www.site.example/"}));

    // Typed in another letter case, the project URL is listed already.
    EXPECT_FALSE(view->CanAddURL(QStringLiteral("HTTP://WWW.SITE.EXAMPLE/")));
    {
        // Clearing the list may ask first; the box is answered with Yes, and the project URL must
        // survive even so.
        ModalAnswerer answer;
        view->acClear->trigger();
    }
    EXPECT_EQ(view->URLModel()->stringList(), (QStringList{"http://www.site.example/"}));
    // The project has the address in its own list now too, although it was stored without it.
    EXPECT_EQ(project.UserURLs()->List(), (QStringList{"http://www.site.example/"}));
}

TEST_F(RankingView, URLListTakesTenAndDropsTheRestSilently)
{
    createView();
    QStringList lines;
    // Fifteen good addresses are more than the list takes, and the line that is no address comes
    // on top. Neither the surplus nor the bad line may bring up a box.
    for (int i = 0; i < 15; ++i)
        lines << QStringLiteral("http://www.site.example/p%1").arg(i);
    lines << QStringLiteral("not a url");
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    ModalAnswerer answer;
    view->acClipboard->trigger();
    EXPECT_EQ(view->URLModel()->rowCount(), TfrmRanking::MaxURLs);
    EXPECT_TRUE(answer.messages.isEmpty());
    EXPECT_TRUE(project.Modified);
}

TEST_F(RankingView, PastingSixHundredKeywordsAddsFiveHundredWithOneMessage)
{
    // Everything is emptied first, the primary keyword included, so that the limit is measured on
    // the pasted words alone.
    project.Keywords()->Clear();
    project.SelectedKeywords()->Clear();
    project.SetPrimaryKeyword(QString());
    createView();
    QStringList words;
    for (int i = 0; i < 600; ++i)
        words << QStringLiteral("keyword %1").arg(i);
    // Stands at index 10, well before the limit. It must not use up a place: "keyword 0" to
    // "keyword 499" fill the 500, whereas a counted duplicate would make "keyword 498" the last
    // one.
    words.insert(10, QStringLiteral("KEYWORD 3")); // a duplicate in another case
    QApplication::clipboard()->setText(words.join(QLatin1Char(',')));
    ModalAnswerer answer;
    view->acKeywCilpboard->trigger();
    // A single message for the hundred words left over, and not one for each.
    ASSERT_EQ(answer.messages.size(), 1);
    EXPECT_TRUE(answer.messages.at(0).contains(QLatin1String("500")));
    EXPECT_EQ(view->KeywordModel()->Count(), TfrmRanking::MaxKeywords);
    EXPECT_EQ(view->KeywordModel()->Texts().last(), QStringLiteral("keyword 499"));
    EXPECT_EQ(project.Keywords()->Count(), TfrmRanking::MaxKeywords);
    // Pasted keywords are selected for the query right away, so both lists of the project reach
    // the limit.
    EXPECT_EQ(project.SelectedKeywords()->Count(), TfrmRanking::MaxKeywords);
    // The limit also holds for a project that was stored with more.
    QStringList stored;
    for (int i = 0; i < 520; ++i)
        stored << QStringLiteral("k%1").arg(i);
    project.Keywords()->SetList(stored);
    // Loads the project a second time into the same view; the 520 stored keywords are cut to the
    // limit here, without a paste.
    view->LoadFromProject();
    EXPECT_EQ(view->KeywordModel()->Count(), TfrmRanking::MaxKeywords);
}

TEST_F(RankingView, ARunFillsHistoryTableChartAndReport)
{
    // The project's pages stand at 2 and 4 for coffee and at 3 for tea. All queries fit on one
    // page of ten.
    browser.results[QStringLiteral("coffee")] = {"http://a.example/", "http://www.site.example/beans",
                                                 "http://b.example/", "http://www.site.example/"};
    browser.results[QStringLiteral("tea")] = {"http://c.example/", "http://d.example/",
                                              "http://www.site.example/tea"};
    // Two engines and two keywords make four queries, which is the number of completed ones
    // expected below.
    project.SelectedEngines()->SetList({QStringLiteral("Stub B"), QStringLiteral("Stub D")});
    createView();
    ASSERT_TRUE(view->acStartQuery->isEnabled());

    // Calls the action's method directly because it returns the result of the run, and it comes
    // back only when the run is over.
    const TRankingQueryRun::Result result = view->acStartQueryExecute();
    EXPECT_TRUE(result.Succeeded()) << result.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.Completed, 4);
    EXPECT_EQ(view->PageControl1->currentIndex(), 1);
    // The setup did not create this file, so its presence shows that the run saved the project.
    EXPECT_TRUE(QFile::exists(CurrentProjectFileName));

    // The history file holds today's positions.
    const QString historyFile = GetProjectFolder(&project) + QStringLiteral("Analysis/ranking.cds");
    const auto records = TRankingData::ReadRecords(historyFile, QStringLiteral("tea"), QStringLiteral("Stub D"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.at(0).Pos, 3);
    EXPECT_EQ(records.at(0).URL, QStringLiteral("http://www.site.example/tea"));

    // Query details: one row per query, hits below.
    TQueryDetailsModel *details = view->QueryDetailsModel();
    ASSERT_EQ(details->rowCount(), 4);
    // The two hits are the coffee pages at positions 2 and 4, each a child row of its query.
    EXPECT_EQ(details->rowCount(details->index(0, 0)), 2);

    // Choosing the tea query on engine D switches the filters and redraws.
    int teaRow = -1;
    for (int r = 0; r < details->rowCount(); ++r)
        if (details->QueryAt(details->index(r, 0))->Keyword == QLatin1String("tea")
            && details->QueryAt(details->index(r, 0))->Engine == QLatin1String("Stub D"))
            teaRow = r;
    ASSERT_GE(teaRow, 0);
    // Making the row current is enough: the view moves both filter boxes to that query, and the
    // table and chart follow them.
    view->vtQueryDetails->setCurrentIndex(details->index(teaRow, 0));
    EXPECT_EQ(view->cbKeyword->currentText(), QStringLiteral("tea"));
    EXPECT_EQ(view->cbEngine->currentText(), QStringLiteral("Stub D"));
    // One run on one day gives one row in the table, and below that one series with a single point
    // for the one address found.
    ASSERT_EQ(view->RankStatusModel()->rowCount(), 1);
    EXPECT_EQ(view->RankStatusModel()->index(0, TRankStatusModel::colPosition).data().toString(), QStringLiteral("3"));
    ASSERT_EQ(view->Chart()->series().size(), 1);
    auto *series = qobject_cast<QLineSeries *>(view->Chart()->series().at(0));
    ASSERT_TRUE(series);
    EXPECT_EQ(series->name(), QStringLiteral("http://www.site.example/tea"));
    EXPECT_EQ(series->count(), 1);
    EXPECT_TRUE(view->Chart()->title().contains(QLatin1String("Stub D")));
    QTest::qWait(50); // the chart draws on the next pass
    vx::test::saveScreenshot(view, QStringLiteral("ranking_status"));

    // The report page writes the run's report into the history list.
    view->Attach(1);
    view->PageControl1->setCurrentIndex(2);
    QApplication::processEvents();
    ASSERT_EQ(view->ReportHistory().size(), 1);
    EXPECT_TRUE(view->ReportHistory().at(0).FileName.endsWith(QLatin1String(".html")));
    EXPECT_TRUE(view->wbReport->toPlainText().contains(QLatin1String("tea")));
    vx::test::saveScreenshot(view, QStringLiteral("ranking_report"));

    view->Attach(0);
    QApplication::processEvents();
    vx::test::saveScreenshot(view, QStringLiteral("ranking_query"));

    // The project's runs may go before the view lets go of them.
    project.RankHistoryItems()->Clear();
    // The model has let go of the runs by itself. The calls after this make the view lay out its
    // rows and update its actions once more, which would touch the removed runs if anything still
    // held them.
    EXPECT_EQ(details->rowCount(), 0);
    view->Attach(1);
    view->vtQueryDetails->doItemsLayout();
    view->UpdateActions();
}

// Without a network every query fails: the run ends with a message in words,
// the engine's identifier and code only in the details.
TEST_F(RankingView, AnOfflineRunSaysWhyInWords)
{
    // The failure is put together the way the real browser raises it: the sentence for the user
    // and the technical text joined in one string. The run has to take the two apart again.
    browser.failure = vx::DescribeFailure(QStringLiteral("net::ERR_NAME_NOT_RESOLVED (Code -105)")).Joined();
    createView();
    ModalAnswerer answer(QMessageBox::Ok);
    const TRankingQueryRun::Result result = view->acStartQueryExecute();
    // Two keywords on the single chosen engine make two queries, and both fail.
    EXPECT_EQ(result.Failed, 2);
    ASSERT_EQ(answer.messages.size(), 1);
    const QString message = answer.messages.at(0);
    EXPECT_TRUE(message.startsWith(QLatin1String("2 of 2 queries failed."))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("no network connection"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1String("ERR_"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1String("Code"))) << message.toStdString();
    // The identifier and the code go into the box's detailed text, which was recorded at the same
    // index as the message.
    EXPECT_TRUE(answer.details.at(0).contains(QLatin1String("net::ERR_NAME_NOT_RESOLVED (Code -105)")))
        << answer.details.at(0).toStdString();
    // The status bar gets only the opening sentence, without the reason.
    EXPECT_EQ(mainForm.status.value(1), QStringLiteral("2 of 2 queries failed."));

    TQueryDetailsModel *details = view->QueryDetailsModel();
    ASSERT_EQ(details->rowCount(), 2);
    const QModelIndex state = details->index(0, TQueryDetailsModel::colState);
    // The row of a query follows the same split as the box: words in the cell, the code only in
    // its tooltip.
    EXPECT_TRUE(state.data().toString().contains(QLatin1String("could not be reached"))) << state.data().toString().toStdString();
    EXPECT_FALSE(state.data().toString().contains(QLatin1String("ERR_")));
    EXPECT_TRUE(state.data(Qt::ToolTipRole).toString().contains(QLatin1String("(Code -105)")));
}

TEST_F(RankingView, UnattendedJobWithNothingToQueryFails)
{
    // Keywords are still selected, but without an engine there is no pair left to query.
    project.SelectedEngines()->Clear();
    createView();
    const TScheduledJobRunner runner = ScheduledJobRunner(TScheduledJob::Ranking);
    ASSERT_TRUE(runner);
    QString error;
    EXPECT_FALSE(runner(error));
    // An unattended job has no one to ask, so the reason must come back in this string. No address
    // may have been loaded either.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(browser.loads.isEmpty());
}

TEST_F(RankingView, AProjectThatCannotBeSavedIsToldWhetherQueriesFailedOrNot)
{
    browser.results[QStringLiteral("coffee")] = {"http://www.site.example/"};
    browser.results[QStringLiteral("tea")] = {"http://www.site.example/tea"};
    // A folder where the project file belongs: the end of the run cannot save it.
    ASSERT_TRUE(QDir().mkpath(CurrentProjectFileName));
    QStringList told;
    // Takes the place of the warning box and collects its texts. It refers to a local list, so it
    // is removed again at the end of the test.
    vx::DMUserPrompts::Warning = [&told](const QString &text) { told << text; };
    createView();
    // Both passes use the same view and project. The second one has a failed query as well, and
    // the save error must not get lost behind it.
    for (const bool queriesFail : {false, true}) {
        SCOPED_TRACE(queriesFail ? "a query failed" : "every query answered");
        browser.unreachable = queriesFail ? QStringList{QStringLiteral("tea")} : QStringList();
        told.clear();
        const TRankingQueryRun::Result result = view->acStartQueryExecute();
        EXPECT_EQ(result.Failed, queriesFail ? 1 : 0);
        ASSERT_EQ(result.SaveErrors.size(), 1);
        EXPECT_FALSE(result.Succeeded());
        // One warning in either case: a failed query and a failed save are told together, not in
        // two boxes.
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().contains(result.SaveErrors.first())) << told.first().toStdString();
        // The project stays marked as changed, so that its results are still offered for saving
        // later.
        EXPECT_TRUE(project.Modified) << "saved later";
    }
    vx::DMUserPrompts::Warning = nullptr;
}

// The shown report exported as HTML or PDF onto a full disk, or with a folder
// where the file belongs: the user is told why in a box, and a file of that
// name stays as it was.
TEST_F(RankingView, AnExportThatCannotBeWrittenIsToldAndTheOldFileStays)
{
    browser.results[QStringLiteral("coffee")] = {"http://a.example/", "http://www.site.example/beans"};
    browser.results[QStringLiteral("tea")] = {"http://www.site.example/tea"};
    createView();
    ASSERT_TRUE(view->acStartQueryExecute().Succeeded());
    view->Attach(1);
    view->PageControl1->setCurrentIndex(2);
    QApplication::processEvents();
    ASSERT_EQ(view->ReportHistory().size(), 1);
    const QString report = view->ReportHistory().at(0).FileName;
    const QString reportName = QFileInfo(report).fileName();
    {
        // Larger than the room left on the disk below.
        QFile f(report);
        // Appends 2000 lines of 17 bytes, 34000 in all, which is far more than the 8192 bytes left
        // free further down.
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray("<!-- padding -->\n").repeated(2000));
    }

    // The two hooks are static and shared by all tests. The guard puts them back on every way out,
    // including an ASSERT that returns early.
    const auto hooks = std::make_pair(TfrmRanking::AskSaveFileName, TfrmRanking::AskFolderName);
    const auto restore = qScopeGuard([hooks] {
        std::tie(TfrmRanking::AskSaveFileName, TfrmRanking::AskFolderName) = hooks;
        vx::DMUserPrompts::OpenDocument = nullptr;
    });
    bool opened = false;
    // Notes the attempt to open the exported file and claims success, so no program is started. A
    // failed export must not get that far.
    vx::DMUserPrompts::OpenDocument = [&opened](const QString &) { return opened = true; };
    vx::test::NearlyFullDisk disk(env.path(QStringLiteral("disk")));
    const struct
    {
        // The HTML export keeps the name of the report file, so its target is taken from the
        // report. The PDF is given a name of its own.
        QAction *action;
        QString name;
    } exports[] = {{view->acExportHTML, reportName}, {view->acExportPDF, QStringLiteral("ranking.pdf")}};
    for (const auto &e : exports) {
        // Each export is tried twice, once on the full disk and once where a folder has the file's
        // name, which makes four passes.
        for (const bool full : {true, false}) {
            SCOPED_TRACE(e.name.toStdString() + (full ? ": full disk" : ": a folder in its place"));
            const QString folder = full ? disk.folder() : env.path(QStringLiteral("folders"));
            const QString file = folder + QLatin1Char('/') + e.name;
            // Both questions are answered with the same place, so it does not matter which of them
            // an export asks. The path is copied into the function because the variable belongs to
            // this pass.
            TfrmRanking::AskSaveFileName = [file](QWidget *, const QString &, const QString &, const QString &) {
                return file;
            };
            TfrmRanking::AskFolderName = [folder](QWidget *, const QString &) { return folder; };
            if (full) {
                // Gives back the room that an earlier pass had taken. Otherwise the old file and
                // the report's other files could not be written.
                disk.release();
                env.writeFile(QStringLiteral("disk/") + e.name, "old");
                // The report's style sheets and pictures are there already and
                // fit again; the report does not.
                PrepareReportFiles(folder, nullptr);
                disk.leaveRoom(8192);
            } else {
                // The folder has something in it, so it cannot be removed like an empty one to
                // make way for the file. Its content is checked afterwards.
                ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/keep")));
            }
            opened = false;
            ModalAnswerer answer(QMessageBox::Ok);
            e.action->trigger();
            // The disk is freed again as soon as the export is over, before the results are looked
            // at.
            disk.release();
            EXPECT_EQ(answer.messages.size(), 1);
            const QString told = answer.messages.value(0);
            // The box must name the cause: the system's text for a full disk, or the path of the
            // file, written with the platform's separators, when a folder is in the way.
            EXPECT_TRUE(told.contains(full ? disk.errorText() : QDir::toNativeSeparators(file))) << told.toStdString();
            // The old content is still complete, so the export did not cut the file short before
            // it found that the new one does not fit.
            if (full)
                EXPECT_EQ(vx::test::readFile(file), "old");
            else
                EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral("/keep")));
            EXPECT_FALSE(opened);
        }
    }
}

// The unattended ranking check of the real program, without a display,
// against a stand-in search engine on 127.0.0.1: home page, result pages
// with their markers, next pages and a captcha page. The engine is a record
// of the engine database pointed at the stand-in.
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztProjectLock.h"
#include "core/ztRankingData.h"
#include "core/ztUnattendedLog.h"
#include "fixtures/HttpTestServer.h"
#include "platform/Settings.h"
#include "support/ProgramRun.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using vx::test::HttpReply;
using vx::test::HttpRequest;
using vx::test::HttpTestServer;

namespace {

// Ten results a page; the project's pages stand at the positions given.
QByteArray resultPage(const HttpRequest &r)
{
    // The answer depends only on the keyword q and the page number p of the request, so the engine
    // needs no memory between requests.
    const QString keyword = r.query.queryItemValue(QStringLiteral("q"));
    if (keyword == QLatin1String("captcha"))
        return "<html><body><form id=\"captcha-form\">Are you a robot?</form></body></html>";
    // Positions count from 1 across all pages. Coffee is found on the first page, tea only on the
    // second, and cocoa on none, which covers a hit, a hit after paging and a miss.
    const QMap<QString, QList<int>> ours = {{"coffee", {3}}, {"tea", {13}}, {"cocoa", {}}};
    // The start address carries no p; an empty value converts to 0, which is the first page. With
    // p=1 the loop runs from 11 to 20 and so passes tea's 13.
    const int page = r.query.queryItemValue(QStringLiteral("p")).toInt();
    QByteArray html = "<html><body><p>About 1000 results</p><ol>";
    for (int pos = page * 10 + 1; pos <= page * 10 + 10; ++pos) {
        const QByteArray url = ours.value(keyword).contains(pos)
                                   ? "http://www.site.example/" + keyword.toUtf8()
                                   : "http://other" + QByteArray::number(pos) + ".example/";
        // The id is what the engine record's title marker id="r*" looks for, with the position in
        // the place of the star.
        html += "<li id=\"r" + QByteArray::number(pos) + "\"><a href=\"" + url + "\">result</a></li>";
    }
    return html + "</ol></body></html>";
}

int runHeadless(const QStringList &args)
{
    QProcessEnvironment extra;
    // Read by Qt WebEngine in the started program, which then runs its browser processes without
    // their sandbox.
    extra.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return vx::test::runHeadless(vx::test::mainProgram(), args, extra, 240000);
}

// The log's lines joined by " | ", for readable failures.
std::string logOf(const QString &path)
{
    // A log that cannot be opened gives a text of its own, so the comparison fails with a readable
    // reason and not with an empty string.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<no log>";
    return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n")).join(QStringLiteral(" | ")).toStdString();
}

// Joins with the same separator as logOf, so the expected and the written log compare as one
// string. An empty line shows up as nothing between two separators.
std::string lines(const QStringList &ALines)
{
    return ALines.join(QStringLiteral(" | ")).toStdString();
}

} // namespace

TEST(RankingRun, HeadlessRunAgainstALoopbackEngineWritesTheHistory)
{
    ASSERT_TRUE(QFile::exists(vx::test::mainProgram()));
    // The environment comes before the settings are loaded, so that the folders worked out here
    // are the ones the started program finds as well.
    vx::test::TestEnv env;
    RestoreDefaultGlobalSettings();
    ReinitializeGlobals(); // the folders of this home
    LoadGlobalSettings();  // and the program's, as it will find them
    ASSERT_FALSE(AppDataFolder.isEmpty());
    QDir().mkpath(AppDataFolder + QStringLiteral("Projects"));

    HttpTestServer engine;
    ASSERT_TRUE(engine.start()) << engine.errorString().toStdString();
    engine.route(QStringLiteral("/"), HttpReply::html("<html><body>Stub search</body></html>"));
    engine.route(QStringLiteral("/search"), [](const HttpRequest &r) { return HttpReply::html(resultPage(r)); });

    // The first engine of the database now asks the stand-in.
    QString engineName;
    {
        // The data module lives only in this block. It is gone before the program is started,
        // which opens the same database by itself.
        TDM dm;
        ASSERT_FALSE(dm.DatabaseFailed()) << dm.DatabaseError().toStdString();
        vx::ClientDataSet &ds = *dm.cdSearchEngine;
        ds.First();
        while (!ds.Eof() && ds.FieldByName(QStringLiteral("RanStartURL")).AsString().isEmpty())
            ds.Next();
        ASSERT_FALSE(ds.Eof());
        engineName = ds.FieldByName(QStringLiteral("Name")).AsString();
        // The order matters: Edit opens the record for the changes, Post puts them into the data
        // set, and Save writes the set out for the other process.
        ds.Edit();
        const auto set = [&ds](const char *field, const QString &value) {
            ds.FieldByName(QString::fromLatin1(field)).SetAsString(value);
        };
        set("URL", engine.url(QStringLiteral("/")));
        set("RanStartURL", engine.url(QStringLiteral("/search?q=$SEARCHTERM")));
        set("RanNextURL", engine.url(QStringLiteral("/search?q=$SEARCHTERM&p=$PERPAGE")));
        set("RanFoundTitleBegin", QStringLiteral("id=\"r*\""));
        set("RanFoundTitleEnd", QString());
        set("RanMatchesStart", QStringLiteral("<ol>"));
        set("RanMatchesEnd", QStringLiteral("</ol>"));
        set("RanParameterMark", QStringLiteral("$"));
        set("RanAdditParams", QStringLiteral("1"));
        ds.FieldByName(QStringLiteral("RanResultsPerPage")).SetAsInteger(10);
        ds.FieldByName(QStringLiteral("RanNextPageStarts")).SetAsFloat(0);
        ds.FieldByName(QStringLiteral("RanResetCounter")).SetAsBoolean(false);
        ds.FieldByName(QStringLiteral("RanMaxAllowedMatches")).SetAsInteger(0);
        ds.Post();
        ds.Save();
    }
    {
        // The settings are written before the program starts, since it can learn of them only from
        // the store. The block ends the object's life before that.
        auto settings = vx::openSettings();
        settings->beginGroup(QStringLiteral("Settings"));
        for (const char *name : {"g_MinDelayHome", "g_MaxDelayHome", "g_MinDelayQuery", "g_MaxDelayQuery"})
            settings->setValue(QString::fromLatin1(name), 0);
        // The home page is asked for on purpose: the count of requests to "/" is checked after the
        // run.
        settings->setValue(QStringLiteral("g_VisitHomePage"), true);
        settings->setValue(QStringLiteral("g_Timeout"), 20);
    }

    const auto makeProject = [&](const QString &name, const QStringList &keywords) {
        TZTProject p;
        p.SetProjectID(CreateProjectID());
        p.Title = name;
        p.URL = QStringLiteral("http://www.site.example/");
        p.SetPrimaryKeyword(keywords.first());
        p.Keywords()->SetList(keywords);
        p.SelectedKeywords()->SetList(keywords);
        p.SelectedEngines()->SetList({engineName});
        p.SetMaxRankPages(20);
        const QString file = env.path(name + QStringLiteral(".sit"));
        p.SaveToFile(file);
        return std::make_pair(file, GetProjectFolder(&p) + QStringLiteral("Analysis/ranking.cds"));
    };

    const auto [site, history] = makeProject(QStringLiteral("site"), {"coffee", "tea", "cocoa"});
    // The number behind the project file becomes part of the log's name: "site.sit" with "1"
    // writes "site.sit1.log". The second run uses "2" in the same way.
    EXPECT_EQ(runHeadless({QStringLiteral("-ranking"), site, QStringLiteral("1")}), 0);
    // Four lines make up the log of a good run: the project file, the text for no error, an empty
    // line and the result 0.
    EXPECT_EQ(logOf(site + QStringLiteral("1.log")), lines({site, vx::noErrorText(), "", "0"}));
    const auto coffee = TRankingData::ReadRecords(history, QStringLiteral("coffee"), engineName);
    ASSERT_EQ(coffee.size(), 1);
    EXPECT_EQ(coffee.at(0).Pos, 3);
    EXPECT_EQ(coffee.at(0).URL, QStringLiteral("http://www.site.example/coffee"));
    const auto tea = TRankingData::ReadRecords(history, QStringLiteral("tea"), engineName);
    ASSERT_EQ(tea.size(), 1);
    EXPECT_EQ(tea.at(0).Pos, 13); // on the second page
    // A keyword that was searched for and not found leaves no record, and not one with a position
    // of 0.
    EXPECT_TRUE(TRankingData::ReadRecords(history, QStringLiteral("cocoa"), engineName).isEmpty());
    // Only a lower bound, because the test does not depend on how often the home page is visited.
    EXPECT_GE(engine.requestCount(QStringLiteral("/")), 1);

    // A captcha no one solves fails the query and the job; nothing is recorded.
    const auto [blocked, blockedHistory] = makeProject(QStringLiteral("blocked"), {"captcha"});
    // The program still ends with 0 although its job failed. The failure is told by the log alone,
    // where the last line is -1.
    EXPECT_EQ(runHeadless({QStringLiteral("-ranking"), blocked, QStringLiteral("2")}), 0);
    const std::string log = logOf(blocked + QStringLiteral("2.log"));
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // log begins with the project file.
    EXPECT_EQ(log.rfind(blocked.toStdString() + " | ", 0), 0u) << log;
    EXPECT_EQ(log.find(vx::noErrorText().toStdString()), std::string::npos) << log;
    EXPECT_TRUE(QString::fromStdString(log).endsWith(QLatin1String(" |  | -1"))) << log;
    EXPECT_TRUE(TRankingData::ReadRecords(blockedHistory, QStringLiteral("captcha"), engineName).isEmpty());
    RestoreDefaultGlobalSettings();
}

// The fix dispatcher: which tool each code opens, with which working copy
// and remote name, how fetch failures and missing tools end, and that the
// project's NoAccess is restored on every way out.
#include "analysis/ztFixActions.h"

#include "base/optimization/OptimizationFixture.h"
#include "core/ztProjectLock.h"
#include "platform/Errors.h"
#include "support/NearlyFullDisk.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Stands in for the dialog side of the dispatcher. Each call is written to a list as one line of
// text, so a test can compare which calls were made, with which arguments. Only the file name of
// the local path is logged, which keeps the expected texts free of the fixture's folder.
class FakeHost : public TFixActionHost
{
public:
    bool DownloadURL(const QString &URL, const QString &LocalFile, bool Quiet, QString &Error) override
    {
        calls << QStringLiteral("url %1 -> %2%3").arg(URL, QFileInfo(LocalFile).fileName(), Quiet ? QStringLiteral(" quiet") : QString());
        return finish(LocalFile, Error);
    }
    bool DownloadProjectFile(const QString &RemoteFile, const QString &LocalFile, bool Quiet,
                             QString &Error) override
    {
        calls << QStringLiteral("ftp %1 -> %2%3").arg(RemoteFile, QFileInfo(LocalFile).fileName(), Quiet ? QStringLiteral(" quiet") : QString());
        return finish(LocalFile, Error);
    }
    bool OpenURL(const QString &URL) override
    {
        calls << QStringLiteral("open ") + URL;
        return true;
    }
    void EndDialog() override { calls << QStringLiteral("end dialog"); }

    // Shared end of both downloads. With fail set it gives the error text and creates no file, so
    // a file found afterwards must have come from the dispatcher. Otherwise it writes a tiny page,
    // as a real download would leave one behind.
    bool finish(const QString &local, QString &error)
    {
        if (fail) {
            error = QStringLiteral("550 not found");
            return false;
        }
        QFile f(local);
        if (f.open(QIODevice::WriteOnly))
            f.write("<html></html>");
        return true;
    }

    bool fail = false;
    QStringList calls;
};

// Joins the project fixture, the fake host and a set of fake tools. The host and the tools keep
// separate logs, which run() merges, so tests read the fixture's own calls list and not
// host.calls.
class FixActions : public testing::Test
{
protected:
    void SetUp() override
    {
        // Borrowed pointer: fx owns the project, and p is valid only as long as fx is.
        p = fx.project.get();
        p->LocationType = tlFTP;
        // HostDir and DefaultPage together make the remote name of the home page,
        // /htdocs/index.html, which codes 1, 5, 21 and 22 are expected to fetch.
        p->HostDir = QStringLiteral("/htdocs");
        p->DefaultPage = QStringLiteral("index.html");
        item = fx.find(1793);
        // The page that codes 9, 16, 19 and 20 work on. The query must vanish from the remote and
        // local names (/htdocs/shop/chairs.html, chairs.html) but stay in the base address given
        // to the editor.
        item->Title = QStringLiteral("https://www.example.com/shop/chairs.html?x=1");
        item->ExtraData = QStringLiteral("https://www.example.com/more");
        // The fake editor logs its request and leaves the file alone. It reads editorChanges at
        // the moment of the call, so a test can switch the answer after SetUp has run.
        tools.ShowHTMLEditor = [this](const THTMLEditorRequest &r) {
            // The first arg() fills %1 and %2 together, and the next two fill %3 and %4. The
            // address goes in last, so a percent sequence in it could not be mistaken for an open
            // placeholder.
            calls << QStringLiteral("html %1 %2 mode %3 base %4")
                         .arg(QFileInfo(r.LocalFile).fileName(), r.RemoteFile)
                         .arg(r.FixAction)
                         .arg(r.BaseURL);
            return editorChanges;
        };
        // Logs whether the local file is there when the editor opens, as 1 or 0. That is how the
        // tests see that the robots editor gets a file even after a failed download.
        tools.ShowRobotsEditor = [this](const QString &local, const QString &remote, TsviValueItem *, bool) {
            calls << QStringLiteral("robots %1 %2 exists %3")
                         .arg(QFileInfo(local).fileName(), remote)
                         .arg(QFileInfo::exists(local));
            return editorChanges;
        };
        // These three tools return nothing, so the dispatcher has no answer to go by: codes 6, 8
        // and 18 end as Changed once the tool has been called.
        tools.ShowSiteMapGenerator = [this] { calls << QStringLiteral("sitemap"); };
        tools.SubmitRecommended = [this] { calls << QStringLiteral("submit recommended"); };
        tools.SubmitEngine = [this](TsviValueItem *i) { calls << QStringLiteral("submit ") + i->Title; };
    }

    // Runs one fix from a known start: status, both logs and Modified are reset first, so whatever
    // a test sees afterwards comes from this run. Title, ExtraData, tools and host.fail are not
    // reset and carry over from one run to the next.
    TFixResult run(int code, bool readOnly = false)
    {
        item->FixAction = code;
        item->OptimizationStatus = osNotoptimized;
        host.calls.clear();
        calls.clear();
        p->Modified = false;
        const TFixResult r = RunFixAction(p, item, readOnly, host, tools);
        // Host calls go before tool calls in the merged list, whichever ran first. If RunFixAction
        // throws, this line is not reached and calls holds the tool entries alone.
        calls = host.calls + calls;
        return r;
    }

    vx::test::OptimizationFixture fx;
    TZTProject *p = nullptr;
    TsviValueItem *item = nullptr;
    FakeHost host;
    TFixTools tools;
    bool editorChanges = true;
    QStringList calls;
};

// Codes 1, 5, 21 and 22 edit the home page, while 9, 16, 19 and 20 edit the page named in Title.
// Both groups use the same editor and differ in the mode passed on. Codes with no tool, such as
// 10, 23 or -1, must end as Nothing without a call.
TEST_F(FixActions, EachCodeOpensItsTool)
{
    struct Case
    {
        int code;
        QStringList calls;
        TFixOutcome outcome;
    } cases[] = {
        {0, {}, TFixOutcome::Nothing},
        {1, {"ftp /htdocs/index.html -> index.html", "html index.html /htdocs/index.html mode 1 base https://www.example.com/shop/chairs.html?x=1"}, TFixOutcome::Changed},
        {5, {"ftp /htdocs/index.html -> index.html", "html index.html /htdocs/index.html mode 5 base https://www.example.com/shop/chairs.html?x=1"}, TFixOutcome::Changed},
        {21, {"ftp /htdocs/index.html -> index.html", "html index.html /htdocs/index.html mode 21 base https://www.example.com/shop/chairs.html?x=1"}, TFixOutcome::Changed},
        {22, {"ftp /htdocs/index.html -> index.html", "html index.html /htdocs/index.html mode 22 base https://www.example.com/shop/chairs.html?x=1"}, TFixOutcome::Changed},
        {6, {"end dialog", "sitemap"}, TFixOutcome::Changed},
        {7, {"ftp /htdocs/robots.txt -> robots.txt quiet", "robots robots.txt /htdocs/robots.txt exists 1"}, TFixOutcome::Changed},
        {8, {"end dialog", "submit recommended"}, TFixOutcome::Changed},
        {9, {"ftp /htdocs/shop/chairs.html -> chairs.html", "html chairs.html /htdocs/shop/chairs.html mode 9 base https://www.example.com/shop/chairs.html?x=1"}, TFixOutcome::Changed},
        {10, {}, TFixOutcome::Nothing},
        {15, {}, TFixOutcome::Nothing},
        {16, {"ftp /htdocs/shop/chairs.html -> chairs.html", "html chairs.html /htdocs/shop/chairs.html mode 16 base https://www.example.com/shop/chairs.html?x=1"}, TFixOutcome::Changed},
        {17, {"open https://www.example.com/more"}, TFixOutcome::Unchanged},
        {18, {"end dialog", "submit https://www.example.com/shop/chairs.html?x=1"}, TFixOutcome::Changed},
        {19, {"ftp /htdocs/shop/chairs.html -> chairs.html", "html chairs.html /htdocs/shop/chairs.html mode 19 base https://www.example.com/shop/chairs.html?x=1"}, TFixOutcome::Changed},
        {20, {"ftp /htdocs/shop/chairs.html -> chairs.html", "html chairs.html /htdocs/shop/chairs.html mode 20 base https://www.example.com/shop/chairs.html?x=1"}, TFixOutcome::Changed},
        {23, {}, TFixOutcome::Nothing},
        {-1, {}, TFixOutcome::Nothing},
    };
    for (const Case &c : cases) {
        const TFixResult r = run(c.code);
        EXPECT_EQ(calls, c.calls) << "code " << c.code;
        EXPECT_EQ(r.Outcome, c.outcome) << "code " << c.code;
        // Changed is the one outcome that may touch the data: the status goes back to osUnknown
        // and the project is marked as modified. For code 17, which only opens an address, both
        // must stay as run() set them.
        const bool changed = c.outcome == TFixOutcome::Changed;
        EXPECT_EQ(item->OptimizationStatus, changed ? osUnknown : osNotoptimized) << "code " << c.code;
        EXPECT_EQ(p->Modified, changed) << "code " << c.code;
    }
}

// One code for each route to an editor: home page, robots.txt and the page in Title. The file is
// still fetched, but an editor that returns false must not reset the status or mark the project.
TEST_F(FixActions, AnEditorThatSavesNothingLeavesTheItem)
{
    editorChanges = false;
    for (int code : {1, 7, 9}) {
        EXPECT_EQ(run(code).Outcome, TFixOutcome::Unchanged) << code;
        EXPECT_EQ(item->OptimizationStatus, osNotoptimized);
        EXPECT_FALSE(p->Modified);
    }
}

TEST_F(FixActions, ReadOnlyFetchesOverHttpAndRestoresNoAccess)
{
    // Both stored values are tried, because code that simply cleared or set the flag at the end
    // would pass with one of them.
    for (bool stored : {false, true}) {
        p->NoAccess = stored;
        run(9, true);
        EXPECT_EQ(calls.first(), QStringLiteral("url https://www.example.com/shop/chairs.html?x=1 -> chairs.html"));
        EXPECT_EQ(p->NoAccess, stored);
        // The home page is fetched from the site's address, which has no file name, so the local
        // name index.html has to come from DefaultPage.
        run(1, true);
        EXPECT_EQ(calls.first(), QStringLiteral("url https://www.example.com/ -> index.html"));
        run(7, true);
        EXPECT_EQ(calls.first(), QStringLiteral("url https://www.example.com/robots.txt -> robots.txt quiet"));
        EXPECT_EQ(p->NoAccess, stored);
    }
}

// Each case leaves the dispatcher at a different point: during a fetch, before one, by an
// exception from the editor, or at once with nothing to do.
TEST_F(FixActions, NoAccessIsRestoredOnEveryWayOut)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        int code;
    } cases[] = {
        {"fetch fails", [this] { host.fail = true; }, 9},
        {"robots fetch fails", [this] { host.fail = true; }, 7},
        {"tool missing", [this] { tools.ShowHTMLEditor = nullptr; }, 1},
        {"address outside the root", [this] { item->Title = QStringLiteral("https://www.example.com/../../etc/passwd"); }, 9},
        {"editor raises", [this] { tools.ShowHTMLEditor = [](const THTMLEditorRequest &) -> bool { throw vx::Error(QStringLiteral("boom")); }; }, 1},
        {"code 0", [] {}, 0},
    };
    for (const Case &c : cases) {
        // Called by hand to undo the previous case, since arrange() may have replaced Title or a
        // tool. SetUp does not touch host.fail, so that is cleared separately and must be cleared
        // before arrange() sets it.
        SetUp();
        host.fail = false;
        c.arrange();
        p->NoAccess = false;
        // The editor's exception may come through RunFixAction. It is swallowed here so that the
        // flag can be checked after that way out too.
        try {
            run(c.code, true);
        } catch (const vx::Error &) {
        }
        EXPECT_FALSE(p->NoAccess) << c.name;
    }
}

TEST_F(FixActions, FailuresChangeNothing)
{
    host.fail = true;
    TFixResult r = run(9);
    EXPECT_EQ(r.Outcome, TFixOutcome::FetchFailed);
    // The result names the remote file and carries the host's error text unchanged, so the caller
    // can report both.
    EXPECT_EQ(r.RemoteFile, QStringLiteral("/htdocs/shop/chairs.html"));
    EXPECT_EQ(r.Error, QStringLiteral("550 not found"));
    EXPECT_EQ(calls.size(), 1); // no editor
    EXPECT_EQ(item->OptimizationStatus, osNotoptimized);

    // robots.txt: the editor starts on an empty file instead.
    r = run(7);
    EXPECT_EQ(r.Outcome, TFixOutcome::Changed);
    EXPECT_EQ(calls.last(), QStringLiteral("robots robots.txt /htdocs/robots.txt exists 1"));

    host.fail = false;
    // The address climbs above the site's root. It must be refused before the host is asked for
    // anything, hence the empty call list.
    item->Title = QStringLiteral("https://www.example.com/../../../etc/passwd");
    r = run(9);
    EXPECT_EQ(r.Outcome, TFixOutcome::Refused);
    EXPECT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char('|')).toStdString();

    // Empties every tool. Title still holds the address refused above, yet code 9 now gives
    // NotAvailable, so the missing tool is noticed before the address is judged.
    tools = {};
    for (int code : {1, 6, 7, 8, 9, 18}) {
        EXPECT_EQ(run(code).Outcome, TFixOutcome::NotAvailable) << code;
        EXPECT_TRUE(calls.isEmpty()) << code; // the dialog stays open, nothing fetched
        EXPECT_EQ(item->OptimizationStatus, osNotoptimized);
    }
}

// For a local site the working copy is taken from LocalFolder and the host stays out of it.
// RunFixAction is called directly here, so host.calls is not cleared between the steps.
TEST_F(FixActions, LocalSitesAreCopied)
{
    p->LocationType = tlLocal;
    p->LocalFolder = fx.env.path(QStringLiteral("site"));
    fx.env.writeFile(QStringLiteral("site/index.html"), "<html>home</html>");
    item->FixAction = 1;
    ASSERT_EQ(RunFixAction(p, item, false, host, tools).Outcome, TFixOutcome::Changed);
    EXPECT_TRUE(host.calls.isEmpty());
    QFile copy(AnalysisWorkFolder(p) + QStringLiteral("index.html"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("<html>home</html>"));

    item->FixAction = 9; // shop/chairs.html is not in the folder
    TFixResult r = RunFixAction(p, item, false, host, tools);
    EXPECT_EQ(r.Outcome, TFixOutcome::FetchFailed);
    EXPECT_FALSE(r.Error.isEmpty());

    // A copy that does not fit on the disk fails with the cause, and the
    // working copy of an earlier fix stays as it was.
    QString work = AnalysisWorkFolder(p);
    // AnalysisWorkFolder ends in a slash. It is cut off for the disk helper and put back when
    // copyName is built.
    work.chop(1);
    vx::test::NearlyFullDisk disk(work);
    // 11 bytes repeated 1000 times make 11000 bytes, well over the 4096 left free below, so the
    // copy has to fail partway.
    fx.env.writeFile(QStringLiteral("site/index.html"), QByteArray("<p>home</p>").repeated(1000));
    const QString copyName = work + QStringLiteral("/index.html");
    {
        // The block closes the file and so flushes the old working copy before the room is taken
        // away. Written after leaveRoom(), it would compete for the same 4096 bytes.
        QFile old(copyName);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("<html>edited</html>");
    }
    disk.leaveRoom(4096);
    item->FixAction = 1;
    r = RunFixAction(p, item, false, host, tools);
    EXPECT_EQ(r.Outcome, TFixOutcome::FetchFailed);
    EXPECT_TRUE(r.Error.contains(disk.errorText())) << r.Error.toStdString();
    disk.release();
    // The old text must still be there in full, so a copy may not open and truncate the existing
    // file before the new content is known to fit.
    EXPECT_EQ(vx::test::readFile(copyName), "<html>edited</html>");
}

TEST_F(FixActions, WorkingCopyNames)
{
    // The folder holds an ampersand on purpose: a name is cut at "&" (b&c.html becomes b), but the
    // folder in front of it must come through whole.
    const QString folder = QStringLiteral("/data/Pro&jects/Analysis/");
    // The name is the last part of the path after decoding, without query or fragment. So
    // x%2F..%2F..%2Fy becomes x/../../y and gives y. An address without a file name takes the
    // default page, or temp.htm if that is empty, and ".." counts as no name, whether written
    // plainly or as %2E%2E.
    struct Case
    {
        const char *url;
        const char *defaultPage;
        const char *name;
    } cases[] = {
        {"https://www.example.com/shop/", "", "temp.htm"},
        {"https://www.example.com/shop/", "index.php", "index.php"},
        {"https://www.example.com", "", "temp.htm"},
        {"https://www.example.com/a/b.html?x=1&y=2", "", "b.html"},
        {"https://www.example.com/a/b.html#top", "", "b.html"},
        {"https://www.example.com/a/b&c.html", "", "b"},
        {"https://www.example.com/a/..", "", "temp.htm"},
        {"https://www.example.com/a/%2E%2E", "", "temp.htm"},
        {"https://www.example.com/a/x%2F..%2F..%2Fy", "", "y"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WorkingCopyName(folder, QString::fromLatin1(c.url), QString::fromLatin1(c.defaultPage)),
                  folder + QString::fromLatin1(c.name))
            << c.url;
}

// Code 17 opens web addresses and files below the site folder or the project folder. An opened
// address ends as Unchanged with one host call, and a refused one ends without any.
TEST_F(FixActions, OpenAddressOnlyForWebAndProjectFiles)
{
    p->LocationType = tlLocal;
    p->LocalFolder = fx.env.path(QStringLiteral("site"));
    const QString inSite = fx.env.writeFile(QStringLiteral("site/page.html"), "x");
    const QString inData = GetProjectFolder(p) + QStringLiteral("report.html");
    {
        QFile f(inData);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // This file really exists, so its refusal is due to where it lies and not to its being
    // missing. The case with /../ starts with the site folder as text and still leads here, so
    // comparing the plain beginning of the path would not be enough.
    const QString outside = fx.env.writeFile(QStringLiteral("secret.txt"), "x");
    struct Case
    {
        QString extra;
        bool opens;
    } cases[] = {
        {QStringLiteral("https://example.com/x"), true},
        {QStringLiteral("http://example.com/"), true},
        {inSite, true},
        {QStringLiteral("file://") + inData, true},
        {outside, false},
        {p->LocalFolder + QStringLiteral("/../secret.txt"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("mailto:a@b.c"), false},
        {QString(), false},
    };
    for (const Case &c : cases) {
        item->ExtraData = c.extra;
        const TFixResult r = run(17);
        EXPECT_EQ(r.Outcome, c.opens ? TFixOutcome::Unchanged : TFixOutcome::Refused) << c.extra.toStdString();
        EXPECT_EQ(calls.size(), c.opens ? 1 : 0) << c.extra.toStdString();
    }
}

} // namespace

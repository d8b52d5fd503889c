// The unattended run over a list of projects and the log it leaves for the
// task planner, with a host that stands in for the windows.
#include "core/ztUnattendedLog.h"
#include "platform/Errors.h"
#include "platform/Wait.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using vx::test::TestEnv;

namespace {

// Projects whose file name says what their job does: "missing" cannot be
// opened, "fails" reports failure, "throws" raises, "slow" takes 3 s.
struct FakeHost
{
    // Path of the open project, empty when there is none. runJob reads it to decide how the job
    // ends.
    QString open;
    // Each open, run and close in the order it happened, for the tests that check the sequence.
    QStringList calls;
    bool stopped = false;

    // The callbacks hold a pointer to this object, so the FakeHost must outlive the host it
    // returns and stay where it is.
    vx::UnattendedHost host()
    {
        vx::UnattendedHost h;
        h.openProject = [this](const QString &path) {
            calls << QStringLiteral("open ") + path;
            // Raised before the path is stored, so projectOpen still says no afterwards. The
            // message has two lines, and the log is expected to show them as two lines.
            if (path.contains(QLatin1String("missing")))
                throw vx::Error(QStringLiteral("Could not load project \"%1\".\nCannot open file.").arg(path));
            open = path;
        };
        h.projectOpen = [this] { return !open.isEmpty(); };
        h.closeProject = [this] {
            calls << QStringLiteral("close");
            open.clear();
        };
        h.runJob = [this](QString &error) {
            calls << QStringLiteral("run");
            if (open.contains(QLatin1String("fails"))) {
                error = QStringLiteral("The site could not be reached.");
                return false;
            }
            if (open.contains(QLatin1String("throws")))
                throw vx::Error(QStringLiteral("boom"));
            // Takes 3 s and then reports success, so only a time limit can make this job fail.
            // stopJob merely records the request; the wait runs to its end.
            if (open.contains(QLatin1String("slow")))
                vx::pumpFor(3000);
            return true;
        };
        h.pump = [](int) {};
        h.stopJob = [this] { stopped = true; };
        return h;
    }
};

// A log that can't be opened gives a text no run writes, so it can't be mistaken for an empty log.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no log>");
}

// Breaks stand between the lines and not after the last, so the log ends right after its result.
// The list {path, text, "", "0"} becomes path, text, a blank line and "0".
QByteArray lines(const QStringList &list)
{
    return list.join(QStringLiteral("\r\n")).toUtf8();
}

} // namespace

TEST(UnattendedJobs, FirstArgumentInAnyCase)
{
    struct Case { const char *arg; vx::UnattendedJob job; };
    // The dash is required and the case is free: "-ANALYSIS" is a job, "analysis" is not. A
    // project path or an empty argument means no unattended job.
    const Case cases[] = {
        {"-analysis", vx::UnattendedJob::Analysis}, {"-ANALYSIS", vx::UnattendedJob::Analysis},
        {"-Ranking", vx::UnattendedJob::Ranking},   {"-submit", vx::UnattendedJob::Submit},
        {"analysis", vx::UnattendedJob::None},      {"/tmp/site.sit", vx::UnattendedJob::None},
        {"", vx::UnattendedJob::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vx::unattendedJobOf(QString::fromLatin1(c.arg)), c.job) << c.arg;
    // The third argument and ".log" are appended to the full name, extension included, so
    // "list.txt" with "7" logs to "list.txt7.log".
    EXPECT_EQ(vx::unattendedLogFileName("/t/list.txt", "7"), "/t/list.txt7.log");
    EXPECT_EQ(vx::unattendedLogFileName("/t/site.sit", ""), "/t/site.sit.log");
}

TEST(UnattendedLog, LinesForEachCase)
{
    TestEnv env;
    const QString ok = vx::noErrorText();
    const QString p1 = env.path("one.sit"), p2 = env.path("missing.sit"), p3 = env.path("three.sit");
    // Mixes both kinds of line end and closes with a blank line, which must not count as a fourth
    // project.
    env.writeFile("list.txt", (p1 + "\n" + p2 + "\r\n" + p3 + "\n\n").toUtf8());
    env.writeFile("empty.txt", "");
    env.writeFile("blank.txt", "\n  \n");
    // A single path without any line end is still a complete list.
    env.writeFile("fails.txt", env.path("fails.sit").toUtf8());
    env.writeFile("throws.txt", env.path("throws.sit").toUtf8());

    struct Case
    {
        QString arg2, arg3;
        // For each project its path and then its result text, followed at the end by a blank line
        // and "0" for success or "-1" for failure. A list without projects leaves just the last
        // two lines and succeeds; a list that can't be opened leaves its error there instead.
        QStringList expected;
        bool success;
    };
    const QList<Case> cases = {
        // ".SIT" in capitals is one project, not a list; no third argument.
        {env.path("Site.SIT"), "", {env.path("Site.SIT"), ok, "", "0"}, true},
        // The middle one of three is missing: the others still run.
        {env.path("list.txt"), "7",
         {p1, ok, p2, QStringLiteral("Could not load project \"%1\".").arg(p2), "Cannot open file.", p3, ok, "", "-1"},
         false},
        {env.path("empty.txt"), "1", {"", "0"}, true},
        {env.path("blank.txt"), "", {"", "0"}, true},
        {env.path("nolist.txt"), "2",
         {QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(env.path("nolist.txt")), "", "-1"},
         false},
        // A job that reports failure without raising fails the run.
        {env.path("fails.txt"), "", {env.path("fails.sit"), "The site could not be reached.", "", "-1"}, false},
        {env.path("throws.txt"), "", {env.path("throws.sit"), "boom", "", "-1"}, false},
    };
    for (const Case &c : cases) {
        FakeHost fake;
        EXPECT_EQ(vx::runUnattended(c.arg2, c.arg3, fake.host()), c.success) << c.arg2.toStdString();
        EXPECT_EQ(readAll(c.arg2 + c.arg3 + ".log"), lines(c.expected)) << c.arg2.toStdString();
    }
}

TEST(UnattendedLog, ClosesTheLastProjectBeforeTheNextAndOverwritesTheLog)
{
    TestEnv env;
    env.writeFile("list.txt", (env.path("a.sit") + "\n" + env.path("b.sit")).toUtf8());
    // The old text has one line break before its last "0", a new log has two, so the check of the
    // ending tells them apart.
    env.writeFile("list.txt3.log", "an older log that is much longer than the new one will be\r\n0");
    FakeHost fake;
    ASSERT_TRUE(vx::runUnattended(env.path("list.txt"), "3", fake.host()));
    // A project is closed only when the next one is about to open; the last stays open after the
    // run, hence no second "close".
    EXPECT_EQ(fake.calls, (QStringList{"open " + env.path("a.sit"), "run", "close", "open " + env.path("b.sit"), "run"}));
    EXPECT_TRUE(readAll(env.path("list.txt3.log")).endsWith("\r\n\r\n0"));
    EXPECT_FALSE(readAll(env.path("list.txt3.log")).contains("older"));
}

TEST(UnattendedLog, NoLogNoRun)
{
    TestEnv env;
    env.writeFile("list.txt", env.path("a.sit").toUtf8());
    FakeHost fake;
    // The log can't be created in a folder that doesn't exist, and the run must then end before it
    // touches any project.
    EXPECT_FALSE(vx::runUnattended(env.path("no/such/folder/list.txt"), "1", fake.host()));
    EXPECT_TRUE(fake.calls.isEmpty());
}

TEST(UnattendedLog, AJobPastItsTimeLimitIsStoppedAndFails)
{
    TestEnv env;
    env.writeFile("list.txt", (env.path("slow.sit") + "\n" + env.path("next.sit")).toUtf8());
    FakeHost fake;
    vx::UnattendedHost host = fake.host();
    // The job needs 3 s against a limit of 1 s, so it is stopped, and it ends well within the 30 s
    // of grace. The list then goes on with the next project, but the whole run still counts as
    // failed.
    host.timeLimitSeconds = 1;
    host.graceSeconds = 30;
    EXPECT_FALSE(vx::runUnattended(env.path("list.txt"), "", host));
    EXPECT_TRUE(fake.stopped);
    EXPECT_EQ(readAll(env.path("list.txt.log")),
              lines({env.path("slow.sit"), "The job did not finish within 1 seconds and was stopped.",
                     env.path("next.sit"), vx::noErrorText(), "", "-1"}));
}

TEST(UnattendedLog, TheListReadsBackAsThePathsItWasWrittenFrom)
{
    // Blanks at either end belong to the path and must survive, as must "%1", which a careless use
    // of arg() would replace.
    const QStringList sound{QStringLiteral("/home/u/a b.sit"), QStringLiteral("  /home/u/blanks around.sit "),
                            QStringLiteral("/home/u/caf\u00e9 %1 'x'.sit")};
    EXPECT_EQ(vx::parseProjectList(vx::projectListBytes(sound)), sound);
    // A path may itself begin with the character used as byte order mark. At the start of the file
    // the reader could take it for the mark, so the written bytes must keep the two apart.
    const QStringList markFirst{QStringLiteral("\ufeff.sit"), QStringLiteral("\ufeffsecond.sit")};
    EXPECT_EQ(vx::parseProjectList(vx::projectListBytes(markFirst)), markFirst);
    // A byte order mark an editor put first is not part of the first path.
    EXPECT_EQ(vx::parseProjectList("\xef\xbb\xbf/a.sit\r\n \r\n/b.sit"), (QStringList{"/a.sit", "/b.sit"}));

    // Paths that a line cannot hold would run the job on other files.
    const QString refused[] = {QStringLiteral("/tmp/ends with a break\n"), QStringLiteral("/tmp/a\rb.sit"),
                               QStringLiteral("/tmp/a\r\nb.sit"), QStringLiteral("   "), QString()};
    // The refused path stands behind a good one: one bad path must reject the whole list. A blank
    // or empty path would vanish as a blank line, and one with a break would be read as other
    // paths.
    for (const QString &path : refused)
        EXPECT_THROW(vx::projectListBytes({QStringLiteral("/ok.sit"), path}), vx::Error) << path.toStdString();
}

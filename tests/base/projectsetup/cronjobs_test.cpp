// The project jobs in the user's crontab: triggers as crontab times, the job
// blocks among the user's own lines, the quoting of the command (read back,
// and run by /bin/sh after cron's own "%" handling), and the crontab program
// itself, a fake one placed first on PATH (never the real crontab).
#include "core/ztCronJobs.h"

#include "platform/Errors.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vx::cron;
using vx::test::TestEnv;

namespace {

Trigger daily(int h, int m)
{
    Trigger t;
    t.Hour = h;
    t.Minute = m;
    return t;
}

Trigger weekly(int h, int m, QList<int> days)
{
    Trigger t = daily(h, m);
    t.Kind = TriggerKind::Weekly;
    t.WeekDays = days;
    return t;
}

Trigger monthly(int h, int m, QList<int> days, QList<int> months = {})
{
    Trigger t = daily(h, m);
    t.Kind = TriggerKind::Monthly;
    t.MonthDays = days;
    t.Months = months;
    return t;
}

Job job(const QString &id, JobKind kind, const QString &file, QList<Trigger> triggers)
{
    Job j;
    j.Name = BaseJobName(id, kind);
    j.Kind = kind;
    j.ProjectID = id;
    j.Program = QStringLiteral("/usr/bin/vantrix11");
    j.ProjectFile = file;
    j.Triggers = triggers;
    return j;
}

const QString kIdA = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
const QString kIdB = QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");

// File names that must neither run anything nor break the line.
const QStringList kHostileNames = {
    QStringLiteral("/home/u/Projects/site.sit"),
    QStringLiteral("/tmp/my \"quoted\" $(x) site.sit"),
    QStringLiteral("/tmp/100% sure %% twice.sit"),
    QStringLiteral("/tmp/line1\nline2.sit"),
    QStringLiteral("/tmp/ends with a newline\n"),
    QStringLiteral("/tmp/plain.sit\n"), // a plain word but for its last character
    QStringLiteral("/tmp/a`x`b.sit"),
    QStringLiteral("/tmp/it's.sit"),
    QStringLiteral("/tmp/back\\%slash\\.sit"),
    QStringLiteral("/tmp/semi;colon && x | x > out.sit"),
    QStringLiteral("~/tilde *.sit"),
    QStringLiteral("/tmp/tab\there $HOME ${x}.sit"),
};

} // namespace

TEST(CronTrigger, OurFormsRoundTripThroughTheTimeFields)
{
    const struct {
        Trigger trigger;
        const char *times;
        const char *text;
    } cases[] = {
        {daily(3, 30), "30 3 * * *", "At 03:30 every day"},
        {weekly(22, 5, {1, 5}), "5 22 * * 1,5", "At 22:05 every Mon, Fri"},
        {monthly(0, 0, {1, 15}), "0 0 1,15 * *", "At 00:00 on day 1, 15 of every month"},
        {monthly(6, 45, {31}, {1, 7}), "45 6 31 1,7 *", "At 06:45 on day 31 of Jan, Jul"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.times);
        EXPECT_EQ(c.trigger.CronTimes(), QString::fromLatin1(c.times));
        EXPECT_EQ(DescribeTrigger(c.trigger), QString::fromLatin1(c.text));
        const Trigger back = Trigger::FromCronTimes(QString::fromLatin1(c.times));
        EXPECT_EQ(back.Kind, c.trigger.Kind);
        EXPECT_EQ(back, c.trigger);
        EXPECT_TRUE(back.Problem().isEmpty());
    }
}

TEST(CronTrigger, OtherTimesAreKeptAsWritten)
{
    for (const char *times : {"*/5 * * * *", "0 3 1-5 * *", "0 3 * * mon", "0 3 1 * 1", "60 3 * * *"}) {
        SCOPED_TRACE(times);
        const Trigger t = Trigger::FromCronTimes(QString::fromLatin1(times));
        EXPECT_EQ(t.Kind, TriggerKind::Custom);
        EXPECT_EQ(t.CronTimes(), QString::fromLatin1(times));
    }
    // Sunday written as 7 is Sunday.
    EXPECT_EQ(Trigger::FromCronTimes(QStringLiteral("0 1 * * 7,0")).WeekDays, QList<int>{0});
}

TEST(CronTrigger, IncompleteSchedulesAreRefused)
{
    EXPECT_FALSE(weekly(1, 0, {}).Problem().isEmpty());
    EXPECT_FALSE(monthly(1, 0, {}).Problem().isEmpty());
    EXPECT_FALSE(monthly(1, 0, {32}).Problem().isEmpty());
    EXPECT_FALSE(monthly(1, 0, {1}, {0}).Problem().isEmpty());
    EXPECT_FALSE(daily(24, 0).Problem().isEmpty());
    Trigger custom;
    custom.Kind = TriggerKind::Custom;
    custom.Times = QStringLiteral("0 3 * *");
    EXPECT_FALSE(custom.Problem().isEmpty());
}

TEST(CronJobName, ChecksumOfTheProjectAndKind)
{
    const QRegularExpression form(QStringLiteral("^ZT11[0-9A-F]{8}$"));
    const QString a = BaseJobName(kIdA, JobKind::Ranking);
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_EQ(a, BaseJobName(kIdA, JobKind::Ranking));
    EXPECT_NE(a, BaseJobName(kIdA, JobKind::Submit));
    EXPECT_NE(a, BaseJobName(kIdB, JobKind::Ranking));
}

TEST(CronCommand, HostileFileNamesComeBackWordForWord)
{
    for (const QString &name : kHostileNames) {
        SCOPED_TRACE(name.toStdString());
        const QString command = CronCommand({QStringLiteral("/opt/vx dir/vantrix11"), QStringLiteral("-ranking"), name});
        EXPECT_FALSE(command.contains(QLatin1Char('\n')));
        QString input;
        CronShellText(command, &input);
        EXPECT_TRUE(input.isEmpty()) << "cron would cut the line at a '%'";
        const auto words = ParseCronCommand(command);
        ASSERT_TRUE(words.has_value());
        EXPECT_EQ(*words, (QStringList{QStringLiteral("/opt/vx dir/vantrix11"), QStringLiteral("-ranking"), name}));
    }
}

TEST(CronCommand, CronCutsAtAnUnescapedPercent)
{
    QString input;
    EXPECT_EQ(CronShellText(QStringLiteral("echo a\\%b%line%two"), &input), QStringLiteral("echo a%b"));
    EXPECT_EQ(input, QStringLiteral("line\ntwo"));
    // A command some other tool wrote is not one of ours.
    EXPECT_FALSE(ParseCronCommand(QStringLiteral("/bin/backup.sh > /dev/null 2>&1")).has_value());
    EXPECT_FALSE(ParseCronCommand(QStringLiteral("run $(date)")).has_value());
}

// The command, run by /bin/sh as cron hands it over, starts the program with
// exactly the file name and runs nothing else.
TEST(CronCommand, TheShellStartsOnlyTheIntendedProgram)
{
    TestEnv env;
    const QString bin = env.path(QStringLiteral("bin dir"));
    QDir().mkpath(bin);
    const QString program = bin + QStringLiteral("/vantrix11");
    env.writeFile(QStringLiteral("bin dir/vantrix11"),
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\000' \"$a\"; done > \"$VX_ARGS_FILE\"\n");
    env.writeFile(QStringLiteral("bin dir/x"), "#!/bin/sh\ntouch \"$VX_MARKER\"\n");
    for (const QString &f : {program, bin + QStringLiteral("/x")})
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString argsFile = env.path(QStringLiteral("args")), marker = env.path(QStringLiteral("ran-x"));

    for (const QString &name : kHostileNames) {
        SCOPED_TRACE(name.toStdString());
        QFile::remove(argsFile);
        const QString command = CronCommand({program, QStringLiteral("-submit"), name});
        QProcess sh;
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + pe.value(QStringLiteral("PATH")));
        pe.insert(QStringLiteral("VX_ARGS_FILE"), argsFile);
        pe.insert(QStringLiteral("VX_MARKER"), marker);
        sh.setProcessEnvironment(pe);
        sh.setWorkingDirectory(env.home());
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), CronShellText(command)});
        ASSERT_TRUE(sh.waitForFinished(10000));
        EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
        const QList<QByteArray> args = vx::test::readFile(argsFile).split('\0');
        ASSERT_EQ(args.size(), 3); // two arguments and the empty rest
        EXPECT_EQ(QString::fromUtf8(args.at(0)), QStringLiteral("-submit"));
        EXPECT_EQ(QString::fromUtf8(args.at(1)), name);
        EXPECT_FALSE(QFile::exists(marker)) << "something else was run";
        EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("out.sit"))));
    }
}

TEST(Crontab, JobsLiveBesideTheUsersOwnLines)
{
    const QString userLines = QStringLiteral("# my backups\nMAILTO=me@example.org\n0 1 * * * /bin/backup.sh > /dev/null 2>&1\n");
    Crontab tab(userLines);
    tab.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {daily(3, 0), weekly(4, 0, {6})}));
    tab.SetJob(job(kIdA, JobKind::Submit, QStringLiteral("/p/a.sit"), {monthly(5, 0, {1})}));
    EXPECT_TRUE(tab.Text().startsWith(userLines));

    const Crontab back(tab.Text());
    const auto ranking = back.FindJob(kIdA, JobKind::Ranking);
    ASSERT_TRUE(ranking.has_value());
    EXPECT_EQ(ranking->Name, BaseJobName(kIdA, JobKind::Ranking));
    EXPECT_EQ(ranking->ProjectFile, QStringLiteral("/p/a.sit"));
    EXPECT_EQ(ranking->Program, QStringLiteral("/usr/bin/vantrix11"));
    EXPECT_EQ(ranking->Triggers, (QList<Trigger>{daily(3, 0), weekly(4, 0, {6})}));
    EXPECT_EQ(back.FindJob(kIdA, JobKind::Submit)->Triggers, QList<Trigger>{monthly(5, 0, {1})});
    EXPECT_FALSE(back.FindJob(kIdB, JobKind::Ranking).has_value());
    EXPECT_TRUE(tab.Text().contains(QStringLiteral("3 * * * /usr/bin/vantrix11 -ranking /p/a.sit")));

    // Replacing keeps one block; no triggers removes the job.
    tab.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {daily(9, 0)}));
    EXPECT_EQ(Crontab(tab.Text()).Jobs().size(), 2);
    tab.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {}));
    tab.SetJob(job(kIdA, JobKind::Submit, QStringLiteral("/p/a.sit"), {}));
    EXPECT_EQ(tab.Text(), userLines);
}

// Two blocks of one project and kind (a hand edit, an older copy of the
// program): a new schedule replaces both, and a move carries one job along.
TEST(Crontab, ASecondBlockOfTheSameJobDoesNotSurviveAChange)
{
    Crontab first;
    first.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {daily(3, 0)}));
    Crontab second;
    second.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {daily(4, 0)}));
    const QString twice = first.Text() + QStringLiteral("0 2 * * * /bin/backup.sh\n") + second.Text();

    Crontab changed(twice);
    changed.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {daily(9, 0)}));
    const QList<Job> jobs = Crontab(changed.Text()).Jobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().Triggers, QList<Trigger>{daily(9, 0)});
    EXPECT_TRUE(changed.Text().contains(QStringLiteral("/bin/backup.sh")));

    Crontab moved(twice);
    EXPECT_EQ(moved.Retarget(QStringLiteral("/p"), QStringLiteral("/q")), 1);
    const QList<Job> after = Crontab(moved.Text()).Jobs();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.first().ProjectFile, QStringLiteral("/q/a.sit"));
}

TEST(Crontab, TwoProjectsNeverShareAJobName)
{
    Crontab tab;
    // Another project's job already carries the name A's checksum gives.
    Job other = job(kIdB, JobKind::Ranking, QStringLiteral("/p/b.sit"), {daily(1, 0)});
    other.Name = BaseJobName(kIdA, JobKind::Ranking);
    tab.SetJob(other);
    const QString name = tab.FreeJobName(kIdA, JobKind::Ranking);
    EXPECT_EQ(name, BaseJobName(kIdA, JobKind::Ranking) + QStringLiteral("-2"));
    Job mine = job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {daily(2, 0)});
    mine.Name = name;
    tab.SetJob(mine);
    // Each project finds its own job again, by its ID.
    EXPECT_EQ(tab.FreeJobName(kIdA, JobKind::Ranking), name);
    EXPECT_EQ(tab.FindJob(kIdB, JobKind::Ranking)->ProjectFile, QStringLiteral("/p/b.sit"));
    EXPECT_EQ(tab.FindJob(kIdA, JobKind::Ranking)->ProjectFile, QStringLiteral("/p/a.sit"));
}

TEST(Crontab, JobsFollowARenamedFileOrFolder)
{
    Crontab tab;
    tab.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/sites/a.sit"), {daily(1, 0)}));
    tab.SetJob(job(kIdB, JobKind::Submit, QStringLiteral("/p/sites-old/b.sit"), {daily(2, 0)}));
    EXPECT_EQ(tab.Retarget(QStringLiteral("/p/sites/a.sit"), QStringLiteral("/p/sites/renamed.sit")), 1);
    EXPECT_EQ(tab.FindJob(kIdA, JobKind::Ranking)->ProjectFile, QStringLiteral("/p/sites/renamed.sit"));
    // A folder moves the files below it, not a folder whose name merely begins alike.
    EXPECT_EQ(tab.Retarget(QStringLiteral("/p/sites"), QStringLiteral("/q/new")), 1);
    EXPECT_EQ(tab.FindJob(kIdA, JobKind::Ranking)->ProjectFile, QStringLiteral("/q/new/renamed.sit"));
    EXPECT_EQ(tab.FindJob(kIdB, JobKind::Submit)->ProjectFile, QStringLiteral("/p/sites-old/b.sit"));
}

TEST(Crontab, RefusesLinesCronWouldCutShort)
{
    Crontab tab;
    EXPECT_THROW(tab.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/") + QString(1000, QLatin1Char('a')), {daily(1, 0)})),
                 vx::Error);
    EXPECT_THROW(tab.SetJob(job(QString(), JobKind::Ranking, QStringLiteral("/p/a.sit"), {daily(1, 0)})), vx::Error);
    EXPECT_TRUE(tab.Text().isEmpty());
}

// ------------------------------------------------------------- the crontab program

class FakeCrontab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString bin = env.path(QStringLiteral("fakebin"));
        QDir().mkpath(bin);
        env.writeFile(QStringLiteral("fakebin/crontab"),
                      "#!/bin/sh\n"
                      "# The table of a test lives in $VX_FAKE_CRONTAB.\n"
                      "case \"$1\" in\n"
                      "  -l) if [ -f \"$VX_FAKE_CRONTAB\" ]; then cat \"$VX_FAKE_CRONTAB\";"
                      " else echo \"no crontab for tester\" >&2; exit 1; fi ;;\n"
                      "  -) [ -n \"$VX_FAKE_CRONTAB_BROKEN\" ] && { echo \"crontab: disk full\" >&2; exit 1; }\n"
                      "     cat > \"$VX_FAKE_CRONTAB\" ;;\n"
                      "  *) echo \"usage\" >&2; exit 2 ;;\n"
                      "esac\n");
        QFile::setPermissions(bin + QStringLiteral("/crontab"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.setEnv("PATH", (bin + QLatin1Char(':')).toUtf8() + qgetenv("PATH"));
        table = env.path(QStringLiteral("crontab.txt"));
        env.setEnv("VX_FAKE_CRONTAB", table.toUtf8());
        setCrontabIO(nullptr);
    }

    TestEnv env;
    QString table;
};

TEST_F(FakeCrontab, NoCrontabYetReadsEmpty)
{
    QString reason;
    ASSERT_TRUE(crontabIO().Available(reason)) << reason.toStdString();
    EXPECT_EQ(crontabIO().Read(), QString());
}

TEST_F(FakeCrontab, HostileNamesRoundTripThroughTheProgram)
{
    for (const QString &name : kHostileNames) {
        SCOPED_TRACE(name.toStdString());
        UpdateCrontab([&](Crontab &tab) { tab.SetJob(job(kIdA, JobKind::Ranking, name, {daily(3, 0)})); });
        const auto found = Crontab(crontabIO().Read()).FindJob(kIdA, JobKind::Ranking);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->ProjectFile, name);
        // One marker line and one schedule line: nothing broke the line.
        EXPECT_EQ(vx::test::readFile(table).count('\n'), 2);
    }
}

TEST_F(FakeCrontab, ProjectJobsWithoutTriggersLeaveNoJob)
{
    env.writeFile(QStringLiteral("crontab.txt"), "0 1 * * * /bin/true\n");
    ProjectJobs jobs;
    QString error;
    ASSERT_TRUE(jobs.Load(kIdA, error)) << error.toStdString();
    EXPECT_EQ(jobs.Ranking().Name, BaseJobName(kIdA, JobKind::Ranking));
    EXPECT_TRUE(jobs.Ranking().Triggers.isEmpty());
    jobs.Ranking().Triggers = {weekly(20, 15, {1, 2})};
    jobs.Save(kIdA, QStringLiteral("/p/a.sit"), QStringLiteral("/usr/bin/vantrix11"));
    const QString written = QString::fromUtf8(vx::test::readFile(table));
    EXPECT_TRUE(written.startsWith(QStringLiteral("0 1 * * * /bin/true\n")));
    EXPECT_TRUE(written.contains(QStringLiteral("15 20 * * 1,2 /usr/bin/vantrix11 -ranking /p/a.sit\n")));
    EXPECT_FALSE(written.contains(QStringLiteral("-submit")));

    ProjectJobs again;
    ASSERT_TRUE(again.Load(kIdA, error));
    EXPECT_EQ(again.Ranking().Triggers, QList<Trigger>{weekly(20, 15, {1, 2})});
    again.Ranking().Triggers.clear();
    again.Save(kIdA, QStringLiteral("/p/a.sit"), QStringLiteral("/usr/bin/vantrix11"));
    EXPECT_EQ(vx::test::readFile(table), QByteArray("0 1 * * * /bin/true\n"));
}

TEST_F(FakeCrontab, AFailedWriteIsAnError)
{
    env.setEnv("VX_FAKE_CRONTAB_BROKEN", QByteArray("1"));
    try {
        UpdateCrontab([](Crontab &tab) { tab.SetJob(job(kIdA, JobKind::Submit, QStringLiteral("/p/a.sit"), {daily(1, 0)})); });
        FAIL() << "no error";
    } catch (const vx::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("disk full"))) << e.message().toStdString();
    }
}

TEST_F(FakeCrontab, MovedProjectsTakeTheirJobsAlong)
{
    UpdateCrontab([](Crontab &tab) { tab.SetJob(job(kIdA, JobKind::Submit, QStringLiteral("/p/old/a.sit"), {daily(1, 0)})); });
    FollowMovedProjects(QStringLiteral("/p/old"), QStringLiteral("/p/new"));
    EXPECT_EQ(Crontab(crontabIO().Read()).FindJob(kIdA, JobKind::Submit)->ProjectFile, QStringLiteral("/p/new/a.sit"));
}

TEST(SystemCrontab, WithoutTheProgramJobsAreInactive)
{
    TestEnv env;
    env.setEnv("PATH", env.path(QStringLiteral("empty")).toUtf8());
    setCrontabIO(nullptr);
    QString reason;
    EXPECT_FALSE(crontabIO().Available(reason));
    EXPECT_FALSE(reason.isEmpty());
    ProjectJobs jobs;
    QString error;
    EXPECT_FALSE(jobs.Load(kIdA, error));
    EXPECT_FALSE(jobs.Active());
    EXPECT_NO_THROW(FollowMovedProjects(QStringLiteral("/a"), QStringLiteral("/b")));
}

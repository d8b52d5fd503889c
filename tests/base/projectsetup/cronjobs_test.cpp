// The project jobs in the user's crontab and autostart folder: triggers as
// crontab times, the job blocks among the user's own lines, the quoting of
// the command (read back, and run by /bin/sh after cron's own "%" handling),
// "once" lines that run in their year only and go once spent, "at logon"
// entries whose Exec line GLib's own launcher must start exactly, and the
// crontab program itself, a fake one placed first on PATH (never the real
// crontab).
#include "core/ztAutostartJobs.h"
#include "core/ztCronJobs.h"

#include "platform/DateTime.h"
#include "platform/DesktopEntry.h"
#include "platform/Errors.h"
#include "support/MemoryCrontab.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace vx::cron;
using vx::test::TestEnv;

namespace {

// Sets the time alone and relies on a new Trigger being a daily one. The other builders with a
// time start from this and change the kind.
Trigger daily(int h, int m)
{
    Trigger t;
    t.Hour = h;
    t.Minute = m;
    return t;
}

// Days are crontab numbers, where 0 is Sunday, so {1, 5} means Monday and Friday.
Trigger weekly(int h, int m, QList<int> days)
{
    Trigger t = daily(h, m);
    t.Kind = TriggerKind::Weekly;
    t.WeekDays = days;
    return t;
}

// An empty list of months means every month and becomes "*" in the crontab.
Trigger monthly(int h, int m, QList<int> days, QList<int> months = {})
{
    Trigger t = daily(h, m);
    t.Kind = TriggerKind::Monthly;
    t.MonthDays = days;
    t.Months = months;
    return t;
}

// Splits the moment into hour, minute and date. Seconds are dropped, as a crontab line can't name
// them.
Trigger once(const QDateTime &when)
{
    Trigger t = daily(when.time().hour(), when.time().minute());
    t.Kind = TriggerKind::Once;
    t.Date = when.date();
    return t;
}

// Has no hour or minute of its own; such a job lives in the autostart folder and not in the
// crontab.
Trigger atLogon()
{
    Trigger t;
    t.Kind = TriggerKind::AtLogon;
    return t;
}

// The name is the one the checksum gives. Tests that need a clash of names overwrite Name, and
// tests that really start the job overwrite Program.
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
    QStringLiteral("/tmp/field %f %U %%i \\\\two #not a comment (x) <in> 'q' a=b.sit"),
};

// 14:05 on 7 March 2031, in the crontab "5 14 7 3 *". It lies exactly on a minute, so adding up to
// 59 s stays within the "once" minute and 60 s leaves it.
const QDateTime kOnceAt(QDate(2031, 3, 7), QTime(14, 5));

// An executable script below env's home.
QString script(TestEnv &env, const QString &relative, const QByteArray &text)
{
    const QString path = env.writeFile(relative, text);
    // The shell must read the script as well as execute it, so the owner gets both rights.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Writes its arguments, each ended by a zero byte, to $VX_ARGS_FILE (whole,
// by a rename, as the launcher does not wait for it).
const QByteArray kArgsRecorder = "#!/bin/sh\n"
                                 "for a in \"$@\"; do printf '%s\\000' \"$a\"; done > \"$VX_ARGS_FILE.part\"\n"
                                 "mv \"$VX_ARGS_FILE.part\" \"$VX_ARGS_FILE\"\n";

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
        // The kind isn't written in the crontab and has to be told from the fields: "5 22 * * 1,5"
        // has only week days set and is weekly, "0 0 1,15 * *" has days of the month and is
        // monthly.
        const Trigger back = Trigger::FromCronTimes(QString::fromLatin1(c.times));
        EXPECT_EQ(back.Kind, c.trigger.Kind);
        EXPECT_EQ(back, c.trigger);
        EXPECT_TRUE(back.Problem().isEmpty());
    }
}

TEST(CronTrigger, OtherTimesAreKeptAsWritten)
{
    // None of these fits the forms above: a step, a range, a day by name, a minute out of range,
    // and "0 3 1 * 1", which cron runs on the 1st and also on each Monday. They are kept as text
    // so that saving doesn't alter them.
    for (const char *times : {"*/5 * * * *", "0 3 1-5 * *", "0 3 * * mon", "0 3 1 * 1", "60 3 * * *"}) {
        SCOPED_TRACE(times);
        const Trigger t = Trigger::FromCronTimes(QString::fromLatin1(times));
        EXPECT_EQ(t.Kind, TriggerKind::Custom);
        EXPECT_EQ(t.CronTimes(), QString::fromLatin1(times));
    }
    // Sunday written as 7 is Sunday.
    EXPECT_EQ(Trigger::FromCronTimes(QStringLiteral("0 1 * * 7,0")).WeekDays, QList<int>{0});
}

TEST(CronTrigger, OnceIsOneMinuteOfOneYearAndAtLogonNoCrontabTime)
{
    const Trigger o = once(kOnceAt);
    EXPECT_EQ(o.CronTimes(), QStringLiteral("5 14 7 3 *"));
    EXPECT_EQ(DescribeTrigger(o), QStringLiteral("Once at 14:05 on 7 Mar 2031"));
    EXPECT_TRUE(o.Problem().isEmpty());
    // OnceTime puts date, hour and minute together again, which gives the whole moment because it
    // has no seconds.
    EXPECT_EQ(o.OnceTime(), kOnceAt);
    EXPECT_EQ(atLogon().CronTimes(), QString());
    EXPECT_EQ(DescribeTrigger(atLogon()), QStringLiteral("At logon"));
    EXPECT_TRUE(atLogon().Problem().isEmpty());
    EXPECT_FALSE(atLogon().InCrontab());
    // Alike in their crontab times, still different schedules.
    EXPECT_NE(o, once(kOnceAt.addYears(1)));
    // Both write "5 14 7 3 *", so comparing the crontab times alone would call them equal; the
    // kind has to count too.
    EXPECT_NE(o, monthly(14, 5, {7}, {3}));
    EXPECT_NE(atLogon(), daily(0, 0));
}

TEST(CronTrigger, IncompleteSchedulesAreRefused)
{
    // No date, a 29 February in a year without one, and years of three and five digits. The year
    // is compared as text with what "date" prints, and only four-digit years are accepted.
    for (const QDate &date : {QDate(), QDate(2031, 2, 29), QDate(999, 1, 1), QDate(10000, 1, 1)}) {
        Trigger t = once(kOnceAt);
        t.Date = date;
        EXPECT_FALSE(t.Problem().isEmpty()) << date.toString().toStdString();
    }
    EXPECT_FALSE(weekly(1, 0, {}).Problem().isEmpty());
    EXPECT_FALSE(monthly(1, 0, {}).Problem().isEmpty());
    // Each of these has a single value just outside its range: day 32, month 0, hour 24.
    EXPECT_FALSE(monthly(1, 0, {32}).Problem().isEmpty());
    EXPECT_FALSE(monthly(1, 0, {1}, {0}).Problem().isEmpty());
    EXPECT_FALSE(daily(24, 0).Problem().isEmpty());
    Trigger custom;
    custom.Kind = TriggerKind::Custom;
    // Four fields where a crontab time has five; kept text is checked as well, because cron must
    // be able to read the line.
    custom.Times = QStringLiteral("0 3 * *");
    EXPECT_FALSE(custom.Problem().isEmpty());
}

// A job's schedules as a whole, at one moment: a "once" minute that has
// passed, a second "at logon".
TEST(CronTrigger, SchedulesThatCannotBeKeptAtThatTime)
{
    const QDateTime now = kOnceAt.addSecs(30); // within the "once" minute
    const struct {
        QList<Trigger> triggers;
        // Position in the list of the first trigger that can't be kept.
        int index; // -1: can be kept
    } cases[] = {
        {{daily(1, 0), once(kOnceAt), atLogon()}, -1},
        {{daily(1, 0), once(kOnceAt.addSecs(-60))}, 1},
        {{atLogon(), daily(1, 0), atLogon()}, 2},
        {{weekly(1, 0, {})}, 0},
    };
    // With the clock at 14:05:30 the 14:05 trigger is still accepted, while 14:04 is refused at
    // index 1. Of two "at logon" triggers the second is the one reported, at index 2. A weekly
    // trigger without days fails by its own Problem, at index 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(DescribeTriggers(c.triggers).toStdString());
        int index = -1;
        const QString problem = ScheduleProblem(c.triggers, now, &index);
        EXPECT_EQ(problem.isEmpty(), c.index < 0) << problem.toStdString();
        EXPECT_EQ(index, c.index);
    }
}

TEST(CronJobName, ChecksumOfTheProjectAndKind)
{
    // Eight hex digits can't tell all projects apart, so two may get the same name; FreeJobName
    // deals with that case. The kind goes into the checksum too, as one project can have both
    // jobs.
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
        // CronShellText does what cron does to a command before the shell sees it, and puts what
        // would go to standard input into its second argument. Any text there means that a "%" was
        // left bare.
        CronShellText(command, &input);
        EXPECT_TRUE(input.isEmpty()) << "cron would cut the line at a '%'";
        // Undoes both the "%" handling and the shell quoting. An empty result means that the
        // command isn't a plain list of words.
        const auto words = ParseCronCommand(command);
        ASSERT_TRUE(words.has_value());
        EXPECT_EQ(*words, (QStringList{QStringLiteral("/opt/vx dir/vantrix11"), QStringLiteral("-ranking"), name}));
    }
}

TEST(CronCommand, CronCutsAtAnUnescapedPercent)
{
    QString input;
    // The escaped "%" stays in the command, the first bare one ends it, and the next bare one
    // becomes a line break in the input: "a\%b%line%two" gives "a%b" and then "line" and "two" on
    // two lines.
    EXPECT_EQ(CronShellText(QStringLiteral("echo a\\%b%line%two"), &input), QStringLiteral("echo a%b"));
    EXPECT_EQ(input, QStringLiteral("line\ntwo"));
    // A command some other tool wrote is not one of ours.
    EXPECT_FALSE(ParseCronCommand(QStringLiteral("/bin/backup.sh > /dev/null 2>&1")).has_value());
    // A command substitution would need a shell to know its words, so it can't be read back as a
    // program with its arguments.
    EXPECT_FALSE(ParseCronCommand(QStringLiteral("run $(date)")).has_value());
}

// The command, run by /bin/sh as cron hands it over, starts the program with
// exactly the file name and runs nothing else; a "once" line's command only
// in its year (a stand-in "date" tells the year).
TEST(CronCommand, TheShellStartsOnlyTheIntendedProgram)
{
    TestEnv env;
    // The blank in the folder name makes the program's own path need quoting too, not just the
    // file name.
    const QString bin = env.path(QStringLiteral("bin dir"));
    QDir().mkpath(bin);
    const QString program = script(env, QStringLiteral("bin dir/vantrix11"), kArgsRecorder);
    // The trap: several hostile names contain x as a command, as in "$(x)" or "| x". Should the
    // quoting fail, the shell finds this script on PATH and the marker file appears.
    script(env, QStringLiteral("bin dir/x"), "#!/bin/sh\ntouch \"$VX_MARKER\"\n");
    // Answers only to "+%Y". If the format reached it changed, for instance with the backslash
    // still before the "%", it would print nothing and the year guard would not match.
    script(env, QStringLiteral("bin dir/date"), "#!/bin/sh\n[ \"$1\" = +%Y ] && echo 2031\n");
    const QString argsFile = env.path(QStringLiteral("args")), marker = env.path(QStringLiteral("ran-x"));

    const struct {
        Trigger trigger;
        bool runs;
    } lines[] = {{daily(3, 0), true}, {once(kOnceAt), true}, {once(kOnceAt.addYears(-1)), false}};
    for (const QString &name : kHostileNames) {
        for (const auto &line : lines) {
            SCOPED_TRACE(name.toStdString() + " / " + DescribeTrigger(line.trigger).toStdString());
            // A file left by the round before would look like a run of this one.
            QFile::remove(argsFile);
            Job j = job(kIdA, JobKind::Submit, name, {});
            j.Program = program;
            const QString command = JobCommand(j, line.trigger);
            QString input;
            CronShellText(command, &input);
            EXPECT_TRUE(input.isEmpty()) << "cron would cut the line at a '%'";
            QProcess sh;
            QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
            // The test's folder comes first, so "date" and x are found there, with the real PATH
            // behind it for the other tools.
            pe.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + pe.value(QStringLiteral("PATH")));
            pe.insert(QStringLiteral("VX_ARGS_FILE"), argsFile);
            pe.insert(QStringLiteral("VX_MARKER"), marker);
            sh.setProcessEnvironment(pe);
            // One name holds "> out.sit". As a real redirection it would write into this folder,
            // where the check below looks for it.
            sh.setWorkingDirectory(env.home());
            // The shell gets the command after cron's own "%" handling, just as it would in a real
            // run.
            sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), CronShellText(command)});
            ASSERT_TRUE(sh.waitForFinished(10000));
            // Holds for the other year as well: the guard leaves with "exit 0", so a skipped run
            // isn't reported as a failure.
            EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
            EXPECT_FALSE(QFile::exists(marker)) << "something else was run";
            EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("out.sit"))));
            if (!line.runs) {
                EXPECT_FALSE(QFile::exists(argsFile)) << "ran in another year";
                continue;
            }
            // Each argument ends with a zero byte, so a name with line breaks stays one piece. No
            // waiting is needed here, as the shell returns only after the program has finished.
            const QList<QByteArray> args = vx::test::readFile(argsFile).split('\0');
            ASSERT_EQ(args.size(), 3); // two arguments and the empty rest
            EXPECT_EQ(QString::fromUtf8(args.at(0)), QStringLiteral("-submit"));
            EXPECT_EQ(QString::fromUtf8(args.at(1)), name);
        }
    }
}

TEST(Crontab, JobsLiveBesideTheUsersOwnLines)
{
    // A comment, a variable and a command with redirections, none of which may be taken for a job
    // or changed.
    const QString userLines = QStringLiteral("# my backups\nMAILTO=me@example.org\n0 1 * * * /bin/backup.sh > /dev/null 2>&1\n");
    Crontab tab(userLines);
    tab.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {daily(3, 0), weekly(4, 0, {6})}));
    tab.SetJob(job(kIdA, JobKind::Submit, QStringLiteral("/p/a.sit"), {monthly(5, 0, {1})}));
    // New blocks go below the user's lines, which stay as they are, character for character.
    EXPECT_TRUE(tab.Text().startsWith(userLines));

    // Read from the text alone, so all that is found below was really written and not just
    // remembered by tab.
    const Crontab back(tab.Text());
    const auto ranking = back.FindJob(kIdA, JobKind::Ranking);
    ASSERT_TRUE(ranking.has_value());
    EXPECT_EQ(ranking->Name, BaseJobName(kIdA, JobKind::Ranking));
    EXPECT_EQ(ranking->ProjectFile, QStringLiteral("/p/a.sit"));
    EXPECT_EQ(ranking->Program, QStringLiteral("/usr/bin/vantrix11"));
    EXPECT_EQ(ranking->Triggers, (QList<Trigger>{daily(3, 0), weekly(4, 0, {6})}));
    // The two jobs of one project are told apart by their kind.
    EXPECT_EQ(back.FindJob(kIdA, JobKind::Submit)->Triggers, QList<Trigger>{monthly(5, 0, {1})});
    EXPECT_FALSE(back.FindJob(kIdB, JobKind::Ranking).has_value());
    EXPECT_TRUE(tab.Text().contains(QStringLiteral("3 * * * /usr/bin/vantrix11 -ranking /p/a.sit")));

    // Replacing keeps one block; no triggers removes the job.
    tab.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {daily(9, 0)}));
    // One ranking job and one submit job: the new schedule has replaced the ranking block and not
    // been added as a third.
    EXPECT_EQ(Crontab(tab.Text()).Jobs().size(), 2);
    tab.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {}));
    tab.SetJob(job(kIdA, JobKind::Submit, QStringLiteral("/p/a.sit"), {}));
    // The marker lines go together with the schedule lines, so nothing of the jobs is left among
    // the user's lines.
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
    // The user's line between the two blocks must end the first one and survive whatever happens
    // to both.
    const QString twice = first.Text() + QStringLiteral("0 2 * * * /bin/backup.sh\n") + second.Text();

    Crontab changed(twice);
    changed.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {daily(9, 0)}));
    const QList<Job> jobs = Crontab(changed.Text()).Jobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().Triggers, QList<Trigger>{daily(9, 0)});
    EXPECT_TRUE(changed.Text().contains(QStringLiteral("/bin/backup.sh")));

    Crontab moved(twice);
    // Two blocks were found but the count is 1, since they are one job and are written back as
    // one.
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
    // Stands for two projects whose checksums happen to be equal: the block is named after A but
    // carries the ID of B.
    other.Name = BaseJobName(kIdA, JobKind::Ranking);
    tab.SetJob(other);
    // The plain name is taken by B, so A gets the suffix "-2". Once A's job is stored, the same
    // question gives "-2" again and not a further number, because the ID shows the block to be A's
    // own.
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
    // The old path may name a file or a folder. Here it is the full path of A's file, so only that
    // one job changes and the count is 1.
    EXPECT_EQ(tab.Retarget(QStringLiteral("/p/sites/a.sit"), QStringLiteral("/p/sites/renamed.sit")), 1);
    EXPECT_EQ(tab.FindJob(kIdA, JobKind::Ranking)->ProjectFile, QStringLiteral("/p/sites/renamed.sit"));
    // A folder moves the files below it, not a folder whose name merely begins alike.
    EXPECT_EQ(tab.Retarget(QStringLiteral("/p/sites"), QStringLiteral("/q/new")), 1);
    // The part below the folder is kept: "/p/sites/renamed.sit" becomes "/q/new/renamed.sit".
    EXPECT_EQ(tab.FindJob(kIdA, JobKind::Ranking)->ProjectFile, QStringLiteral("/q/new/renamed.sit"));
    EXPECT_EQ(tab.FindJob(kIdB, JobKind::Submit)->ProjectFile, QStringLiteral("/p/sites-old/b.sit"));
}

TEST(Crontab, RefusesLinesCronWouldCutShort)
{
    Crontab tab;
    // The file name alone has 1003 characters, more than a command in a crontab line is allowed
    // here.
    EXPECT_THROW(tab.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/") + QString(1000, QLatin1Char('a')), {daily(1, 0)})),
                 vx::Error);
    // Without a project ID in its marker line the block could not be found again.
    EXPECT_THROW(tab.SetJob(job(QString(), JobKind::Ranking, QStringLiteral("/p/a.sit"), {daily(1, 0)})), vx::Error);
    // Both refusals come before the table is changed, so a caught error leaves no half-written
    // block.
    EXPECT_TRUE(tab.Text().isEmpty());
}

TEST(Crontab, OnceLinesCarryTheirYearAndAtLogonStaysOut)
{
    Crontab tab;
    tab.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {daily(3, 0), once(kOnceAt), atLogon()}));
    // The marker line carries the name, the kind and the project ID; below it stands one line for
    // each trigger. Crontab times have no year, so "5 14 7 3 *" comes round each 7 March and the
    // shell test in front ends the command in any year but 2031. Its "%" is escaped, or cron would
    // cut the line there.
    EXPECT_EQ(tab.Text(), QStringLiteral("# vantrix11 job %1 ranking %2\n"
                                         "0 3 * * * /usr/bin/vantrix11 -ranking /p/a.sit\n"
                                         "5 14 7 3 * [ \"$(date +\\%Y)\" = 2031 ] || exit 0; /usr/bin/vantrix11 -ranking /p/a.sit\n")
                              .arg(BaseJobName(kIdA, JobKind::Ranking), kIdA));
    // The "at logon" trigger is missing after reading back, because it has no crontab time and is
    // kept elsewhere.
    EXPECT_EQ(Crontab(tab.Text()).FindJob(kIdA, JobKind::Ranking)->Triggers, (QList<Trigger>{daily(3, 0), once(kOnceAt)}));

    // A guarded line on a day its year lacks is no "once" of ours: the block
    // ends before it.
    QString text = tab.Text();
    // 29 February 2031 doesn't exist, so the line can't have come from a valid "once" trigger. The
    // daily line above it is still read.
    text.replace(QStringLiteral("5 14 7 3 *"), QStringLiteral("5 14 29 2 *"));
    EXPECT_EQ(Crontab(text).FindJob(kIdA, JobKind::Ranking)->Triggers, QList<Trigger>{daily(3, 0)});

    // Nothing but "at logon": no block at all.
    tab.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {atLogon()}));
    EXPECT_TRUE(tab.Text().isEmpty()) << tab.Text().toStdString();
}

TEST(Crontab, SpentOnceTriggersGo)
{
    Crontab tab;
    tab.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {once(kOnceAt), daily(3, 0)}));
    tab.SetJob(job(kIdA, JobKind::Submit, QStringLiteral("/p/a.sit"), {once(kOnceAt)}));
    // One minute later than the others, at 14:06, to show where dropping stops.
    tab.SetJob(job(kIdB, JobKind::Ranking, QStringLiteral("/p/b.sit"), {once(kOnceAt.addSecs(60))}));
    // Only the jobs asked for.
    EXPECT_EQ(tab.DropOnceTriggers(kOnceAt, [](const Job &j) { return j.Kind == JobKind::Ranking; }), 1);
    // The job keeps its daily schedule; only the spent trigger is taken out of it.
    EXPECT_EQ(tab.FindJob(kIdA, JobKind::Ranking)->Triggers, QList<Trigger>{daily(3, 0)});
    // Just as spent, but the filter asked for ranking jobs only.
    EXPECT_EQ(tab.FindJob(kIdA, JobKind::Submit)->Triggers, QList<Trigger>{once(kOnceAt)});
    // Up to a minute: a job left without schedule goes, a later minute stays.
    EXPECT_EQ(tab.DropOnceTriggers(kOnceAt), 1);
    // This was the job's only trigger, so its whole block goes with it.
    EXPECT_FALSE(tab.FindJob(kIdA, JobKind::Submit).has_value());
    EXPECT_EQ(tab.FindJob(kIdB, JobKind::Ranking)->Triggers, QList<Trigger>{once(kOnceAt.addSecs(60))});
    // At 14:05:59 the 14:05 minute is still running and cron may yet start the job, so the last
    // minute that has passed is 14:04.
    EXPECT_EQ(PassedOnceMinute(kOnceAt.addSecs(59)), kOnceAt.addSecs(-60));

    // A second block of one job (a hand edit) loses its spent line too, and
    // a line written by hand stays as it was written.
    Crontab first, second;
    first.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {daily(3, 0)}));
    second.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {once(kOnceAt)}));
    // Means the same as the line it replaces, but has two blanks, a tab and quotes that aren't
    // needed. Writing the block anew would lose these, so they show whether it was left alone.
    const QString handWritten = QStringLiteral("0  3 * * *\t/usr/bin/vantrix11 -ranking '/p/a.sit'\n");
    Crontab twice(first.Text().replace(QStringLiteral("0 3 * * * /usr/bin/vantrix11 -ranking /p/a.sit\n"), handWritten)
                  + second.Text());
    EXPECT_EQ(twice.DropOnceTriggers(kOnceAt), 1);
    // The second block held nothing but the spent trigger and is gone with its marker line, so the
    // first block now ends the text.
    EXPECT_TRUE(twice.Text().endsWith(handWritten)) << twice.Text().toStdString();
    EXPECT_EQ(twice.Jobs().size(), 1);
}

// ------------------------------------------------------------- autostart entries

// Each entry, as GLib's own launcher reads and starts it, runs the program
// with exactly the file name; and it reads back as the job it was written for.
TEST(AutostartEntry, GLibsLauncherStartsExactlyTheJob)
{
    // Uses the installed launcher, so the quoting is judged by a real reader of such entries and
    // not by this program's own parser.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    ASSERT_FALSE(gio.isEmpty()) << "gio (libglib2.0-bin) is needed";
    TestEnv env;
    // Blanks, quotes and a "$" in the folder names put the program's path through the same quoting
    // as the file name.
    const QString program = script(env, QStringLiteral("bin dir/\"vx\" $x/vantrix11"), kArgsRecorder);
    const QString argsFile = env.path(QStringLiteral("args"));
    for (const QString &name : kHostileNames) {
        SCOPED_TRACE(name.toStdString());
        QFile::remove(argsFile);
        Job j = job(kIdA, JobKind::Ranking, name, {atLogon()});
        j.Program = program;
        SetAutostartJob(j);
        const QString entry = vx::autostartFolder() + QLatin1Char('/') + j.Name + QStringLiteral(".desktop");
        // Shows that the entry lies in the test's own configuration folder before the launcher is
        // given its path.
        ASSERT_EQ(entry, env.configHome() + QStringLiteral("/autostart/") + j.Name + QStringLiteral(".desktop"));
        const QString text = QString::fromUtf8(vx::test::readFile(entry));
        // The number of lines is the same for each name. A line break in a file name has to be
        // written as an escape; a raw one would add a line and could start a new key.
        EXPECT_EQ(text.count(QLatin1Char('\n')), 7) << text.toStdString();

        QProcess launcher;
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("VX_ARGS_FILE"), argsFile);
        launcher.setProcessEnvironment(pe);
        launcher.start(gio, {QStringLiteral("launch"), entry});
        ASSERT_TRUE(launcher.waitForFinished(10000));
        EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
        QElapsedTimer waited;
        waited.start();
        // The launcher ends without waiting for the program, so its arguments are awaited for up
        // to 10 s. The recorder renames the finished file into place, so once it exists it is
        // complete.
        while (!QFile::exists(argsFile) && waited.elapsed() < 10000)
            QThread::msleep(20);
        const QList<QByteArray> args = vx::test::readFile(argsFile).split('\0');
        // Two arguments and the empty rest behind the last zero byte. The text of the entry is
        // printed on failure, as the quoting in its Exec line is what has to be looked at.
        ASSERT_EQ(args.size(), 3) << text.toStdString();
        EXPECT_EQ(QString::fromUtf8(args.at(0)), QStringLiteral("-ranking"));
        EXPECT_EQ(QString::fromUtf8(args.at(1)), name) << text.toStdString();

        // The job's name comes from the name of the file, while the kind and the project ID come
        // from the text.
        const auto back = ParseAutostartEntry(j.Name + QStringLiteral(".desktop"), text);
        ASSERT_TRUE(back.has_value()) << text.toStdString();
        EXPECT_EQ(back->ProjectFile, name);
        EXPECT_EQ(back->Program, program);
        EXPECT_EQ(back->ProjectID, kIdA);
        EXPECT_EQ(back->Triggers, QList<Trigger>{atLogon()});
    }
    // A control character cannot stand in an entry: refused, nothing written.
    Job bad = job(kIdB, JobKind::Submit, QStringLiteral("/tmp/bell\a.sit"), {atLogon()});
    EXPECT_THROW(SetAutostartJob(bad), vx::Error);
    EXPECT_FALSE(QFile::exists(vx::autostartFolder() + QLatin1Char('/') + bad.Name + QStringLiteral(".desktop")));
}

TEST(AutostartEntry, EntriesNotOfOursAreLeftAlone)
{
    // Still an entry of ours after a hand edit: a comment on top, blanks around "=", and a second
    // group whose own Exec must not count as the job's.
    const QString ours = QStringLiteral("# kept by hand\n"
                                        "[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name = ZT11\n"
                                        "Exec = \"/opt/vx dir/vantrix11\" -submit /p/a.sit\n"
                                        "X-Vantrix11-Job=submit {ID}\n"
                                        "[Desktop Action x]\n"
                                        "Exec=other\n");
    // Each row makes one change to the entry. An Exec line that doesn't split into plain words,
    // such as one with the field code "%f", a kind that differs from the one in the marker key, or
    // a missing marker makes it someone else's entry, which must not be rewritten.
    const struct {
        const char *from, *to; // a change of ours; both empty: ours as it stands
        bool isOurs;
    } cases[] = {
        {"", "", true},
        {"-submit /p/a.sit", "-submit %f", false},
        {"-submit /p/a.sit", "-submit /p/a\\q.sit", false},       // no such escape in a string
        {"-submit /p/a.sit", "-submit \"/p/a.sit", false},          // no closing quote
        {"-submit /p/a.sit", "-submit \"/p/\"a.sit", false},        // a quote inside a word
        {"-submit /p/a.sit", "-submit /p/a$x.sit", false},          // reserved, unquoted
        {"-submit /p/a.sit", "-submit \"/p/\\\\a.sit\"", false},  // a backslash before "a" in quotes
        {"-submit /p/a.sit", "-ranking /p/a.sit", false},
        {"X-Vantrix11-Job=submit {ID}", "", false},
        {"Type=Application", "Type=Link", false},
        {"Type=Application", "Type=Application\nHidden=true", false},
        {"Type=Application", "Type=Application\nExec=x", false},    // which Exec counts is unsure
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        QString text = ours;
        text.replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        const auto job = ParseAutostartEntry(QStringLiteral("ZT11ABCDEF01.desktop"), text);
        // No value means that the entry isn't one of ours. The parser must not guess at a damaged
        // line, since a wrong guess could write back a different command.
        EXPECT_EQ(job.has_value(), c.isOurs);
        if (job) {
            EXPECT_EQ(job->Name, QStringLiteral("ZT11ABCDEF01"));
            EXPECT_EQ(job->Kind, JobKind::Submit);
            EXPECT_EQ(job->ProjectID, QStringLiteral("{ID}"));
            EXPECT_EQ(job->Program, QStringLiteral("/opt/vx dir/vantrix11"));
        }
    }
    // The same text under another extension is no autostart entry.
    EXPECT_FALSE(ParseAutostartEntry(QStringLiteral("ZT11ABCDEF01.txt"), ours).has_value());
}

// ------------------------------------------------------------- the crontab program

class FakeCrontab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        table = vx::test::installFakeCrontab(env);
        setCrontabIO(nullptr);
    }
    // Some tests set a fixed time, which would otherwise last into the tests that follow.
    void TearDown() override { vx::resetClock(); }

    QString crontabText() const { return QString::fromUtf8(vx::test::readFile(table)); }
    // Repeats the naming rule for entries by hand, so that a change of folder or name in the
    // program is noticed.
    QString entryOf(const Job &j) const { return env.configHome() + QStringLiteral("/autostart/") + j.Name + QStringLiteral(".desktop"); }

    TestEnv env;
    QString table;
};

TEST_F(FakeCrontab, NoCrontabYetReadsEmpty)
{
    QString reason;
    ASSERT_TRUE(crontabIO().Available(reason)) << reason.toStdString();
    // A user without a crontab isn't an error; the text is simply empty, and a first job can be
    // added to it.
    EXPECT_EQ(crontabIO().Read(), QString());
}

TEST_F(FakeCrontab, HostileNamesRoundTripThroughTheProgram)
{
    for (const QString &name : kHostileNames) {
        SCOPED_TRACE(name.toStdString());
        // The callback changes the table as it was just read, and the result is written back
        // through the program. ID and kind are the same in each round, so each name replaces the
        // one before.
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
    // A job that doesn't exist yet has its name after loading, so a caller only needs to add
    // triggers and save.
    EXPECT_EQ(jobs.Ranking().Name, BaseJobName(kIdA, JobKind::Ranking));
    EXPECT_TRUE(jobs.Ranking().Triggers.isEmpty());
    jobs.Ranking().Triggers = {weekly(20, 15, {1, 2})};
    // Save is given the file and the program. The submit job has no triggers, so no line is
    // written for it.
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
    // Compared byte for byte: clearing the triggers has to remove the block and leave the user's
    // line as it was.
    EXPECT_EQ(vx::test::readFile(table), QByteArray("0 1 * * * /bin/true\n"));
}

TEST_F(FakeCrontab, AFailedWriteIsAnError)
{
    env.setEnv("VX_FAKE_CRONTAB_BROKEN", QByteArray("1"));
    try {
        UpdateCrontab([](Crontab &tab) { tab.SetJob(job(kIdA, JobKind::Submit, QStringLiteral("/p/a.sit"), {daily(1, 0)})); });
        // Reached only if the write went unnoticed; FAIL leaves the test here, so the handler
        // below doesn't run.
        FAIL() << "no error";
    } catch (const vx::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("disk full"))) << e.message().toStdString();
    }
}

TEST_F(FakeCrontab, MovedProjectsTakeTheirJobsAlong)
{
    UpdateCrontab([](Crontab &tab) { tab.SetJob(job(kIdA, JobKind::Submit, QStringLiteral("/p/old/a.sit"), {daily(1, 0)})); });
    SetAutostartJob(job(kIdB, JobKind::Ranking, QStringLiteral("/p/old/b.sit"), {atLogon()}));
    // One call has to reach both places: A's job is in the crontab, B's is an autostart entry.
    FollowMovedProjects(QStringLiteral("/p/old"), QStringLiteral("/p/new"));
    EXPECT_EQ(Crontab(crontabIO().Read()).FindJob(kIdA, JobKind::Submit)->ProjectFile, QStringLiteral("/p/new/a.sit"));
    const QList<Job> logon = AutostartJobs();
    ASSERT_EQ(logon.size(), 1);
    EXPECT_EQ(logon.first().ProjectFile, QStringLiteral("/p/new/b.sit"));
}

// A "once" job a minute ahead: written, read back until its minute has
// passed, then gone from the crontab at the next reading.
TEST_F(FakeCrontab, AOnceJobGoesOnceItsMinuteHasPassed)
{
    env.writeFile(QStringLiteral("crontab.txt"), "0 1 * * * /bin/true\n");
    // 14:04:30, half a minute before the job is due; a "once" time already past would be refused.
    vx::setFixedNow(kOnceAt.addSecs(-30));
    ProjectJobs jobs;
    QString error;
    ASSERT_TRUE(jobs.Load(kIdA, error)) << error.toStdString();
    jobs.Ranking().Triggers = {once(kOnceAt)};
    jobs.Save(kIdA, QStringLiteral("/p/a.sit"), QStringLiteral("/usr/bin/vantrix11"));
    EXPECT_TRUE(crontabText().contains(QStringLiteral("\n5 14 7 3 * [ \"$(date +\\%Y)\" = 2031 ] || exit 0; /usr/bin/vantrix11 -ranking /p/a.sit\n")))
        << crontabText().toStdString();

    // 14:04:30, 14:05:00 and 14:05:59. Loading in any of these moments must not drop the trigger,
    // since cron might not have started the job yet.
    for (int seconds : {-30, 0, 59}) { // before and within its minute
        vx::setFixedNow(kOnceAt.addSecs(seconds));
        ProjectJobs again;
        ASSERT_TRUE(again.Load(kIdA, error));
        EXPECT_EQ(again.Ranking().Triggers, QList<Trigger>{once(kOnceAt)}) << seconds;
        EXPECT_EQ(again.Ranking().Name, BaseJobName(kIdA, JobKind::Ranking));
    }
    // 14:06:00 is the first moment at which the 14:05 minute is over.
    vx::setFixedNow(kOnceAt.addSecs(60));
    ProjectJobs after;
    ASSERT_TRUE(after.Load(kIdA, error));
    EXPECT_TRUE(after.Ranking().Triggers.isEmpty());
    // Loading did more than hide the trigger: the block is gone from the table, though nothing was
    // saved.
    EXPECT_EQ(crontabText(), QStringLiteral("0 1 * * * /bin/true\n"));
}

// The run a "once" line starts removes that line at once; the job's other
// schedules and other jobs' stay.
TEST_F(FakeCrontab, TheRunOfAOnceJobRemovesIt)
{
    UpdateCrontab([](Crontab &tab) {
        tab.SetJob(job(kIdA, JobKind::Ranking, QStringLiteral("/p/a.sit"), {once(kOnceAt), weekly(4, 0, {1})}));
        tab.SetJob(job(kIdA, JobKind::Submit, QStringLiteral("/p/a.sit"), {once(kOnceAt)}));
        tab.SetJob(job(kIdB, JobKind::Ranking, QStringLiteral("/p/b.sit"), {once(kOnceAt)}));
    });
    // Two seconds into the minute, as when cron has just started the run. Loading would still keep
    // the trigger now, but a run that has begun may remove its own, so the minute that is running
    // counts here as well.
    vx::setFixedNow(kOnceAt.addSecs(2));
    // The run knows its project file and kind but not the project ID. The "/./" shows that paths
    // are compared in their cleaned form.
    RemoveStartedOnceTriggers(QStringLiteral("/p/./a.sit"), JobKind::Ranking);
    const Crontab tab(crontabIO().Read());
    EXPECT_EQ(tab.FindJob(kIdA, JobKind::Ranking)->Triggers, QList<Trigger>{weekly(4, 0, {1})});
    EXPECT_EQ(tab.FindJob(kIdA, JobKind::Submit)->Triggers, QList<Trigger>{once(kOnceAt)});
    EXPECT_EQ(tab.FindJob(kIdB, JobKind::Ranking)->Triggers, QList<Trigger>{once(kOnceAt)});
}

// An "at logon" job is an autostart entry named after the job; edited to
// daily, the entry goes and the crontab block comes; without schedule,
// neither stays.
TEST_F(FakeCrontab, AnAtLogonJobIsAnAutostartEntry)
{
    // Quotes, a "$" and a line break at the end, so that the Exec line and the crontab line both
    // have to quote the name.
    const QString file = QStringLiteral("/p/my \"site\" $1.sit\n");
    // Saves with one object and checks with a new one, so the triggers compared come from the
    // crontab and the autostart folder and not from memory. Returns the job as read back, whose
    // name leads to its entry.
    const auto saveAs = [&](QList<Trigger> triggers) {
        ProjectJobs jobs;
        QString error;
        EXPECT_TRUE(jobs.Load(kIdA, error)) << error.toStdString();
        jobs.Submit().Triggers = triggers;
        jobs.Save(kIdA, file, QStringLiteral("/usr/bin/vantrix11"));
        ProjectJobs back;
        EXPECT_TRUE(back.Load(kIdA, error));
        EXPECT_EQ(back.Submit().Triggers, triggers);
        EXPECT_EQ(back.Submit().Name, BaseJobName(kIdA, JobKind::Submit));
        EXPECT_TRUE(back.Ranking().Triggers.isEmpty());
        return back.Submit();
    };

    const Job logon = saveAs({atLogon()});
    EXPECT_EQ(logon.ProjectFile, file);
    EXPECT_TRUE(QFile::exists(entryOf(logon)));
    // Saving must leave the table alone when there is nothing to change in it; otherwise a user
    // without a crontab would get an empty one.
    EXPECT_FALSE(QFile::exists(table)) << "no crontab line for it";

    saveAs({daily(6, 30)});
    // The old entry must go when the schedule changes, or the job would still start at each logon
    // besides its daily run.
    EXPECT_FALSE(QFile::exists(entryOf(logon)));
    EXPECT_TRUE(Crontab(crontabText()).FindJob(kIdA, JobKind::Submit).has_value());

    saveAs({daily(6, 30), atLogon()});
    // A job with both kinds of trigger is kept in both places, and loading joins them into one
    // list again.
    EXPECT_TRUE(QFile::exists(entryOf(logon)));

    saveAs({});
    EXPECT_TRUE(crontabText().isEmpty()) << crontabText().toStdString();
    EXPECT_TRUE(QDir(vx::autostartFolder()).entryList(QDir::Files).isEmpty());
}

TEST(SystemCrontab, WithoutTheProgramJobsAreInactive)
{
    TestEnv env;
    // PATH names only a folder without a crontab program, so the search for it has to fail.
    env.setEnv("PATH", env.path(QStringLiteral("empty")).toUtf8());
    setCrontabIO(nullptr);
    QString reason;
    EXPECT_FALSE(crontabIO().Available(reason));
    EXPECT_FALSE(reason.isEmpty());
    ProjectJobs jobs;
    QString error;
    // Without the program Load reports failure and the jobs stay inactive.
    EXPECT_FALSE(jobs.Load(kIdA, error));
    EXPECT_FALSE(jobs.Active());
    // Moving a project must still work on such a system, so the missing program isn't raised as an
    // error here.
    EXPECT_NO_THROW(FollowMovedProjects(QStringLiteral("/a"), QStringLiteral("/b")));
}

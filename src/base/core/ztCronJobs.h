#pragma once
// The two scheduled jobs of a project (ranking and submission) as lines of
// the user's crontab. Each job is one block: a marker comment that names the
// job, its kind and its project, followed by one schedule line per trigger,
// all running
//   '<program>' -ranking|-submit '<project file>'
// Everything else in the crontab is kept as it stands. A "once" line runs on
// its day and minute and only in its year (the command checks the year
// first); it goes from the crontab when its own run starts and whenever the
// program reads the crontab after its minute. "At logon" is no crontab line
// but an autostart entry of the desktop session (core/ztAutostartJobs.h).
//
// The command is quoted for /bin/sh and for cron itself (which cuts the line
// at an unescaped "%"), so no character of a file name can run anything or
// break the line; ParseCronCommand reads it back.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vx::cron {

enum class TriggerKind { Daily, Weekly, Monthly, Custom, Once, AtLogon };

// One schedule: at Hour:Minute every day, on some days of the week, on some
// days of the month (in some months) or once on Date; or whenever the user
// logs on. A line we did not write keeps its five time fields in Times
// (Custom) and is written back unchanged.
struct Trigger
{
    TriggerKind Kind = TriggerKind::Daily;
    int Hour = 0;
    int Minute = 0;
    QList<int> WeekDays;  // Weekly: 0 Sunday ... 6 Saturday, ascending, each once
    QList<int> MonthDays; // Monthly: 1 ... 31, ascending, each once
    QList<int> Months;    // Monthly: 1 ... 12; empty: every month
    QDate Date;           // Once: the day, its year 1000 ... 9999
    QString Times;         // Custom: the five time fields

    // Every kind but AtLogon is a crontab line.
    bool InCrontab() const { return Kind != TriggerKind::AtLogon; }
    // Once: the minute it runs (local time).
    QDateTime OnceTime() const;
    // The five time fields ("30 3 * * 1,5"); empty for AtLogon.
    QString CronTimes() const;
    // The trigger of five time fields: one of our own forms, else Custom.
    static Trigger FromCronTimes(const QString &times);
    // Empty when the trigger can be written; else why not.
    QString Problem() const;

    friend bool operator==(const Trigger &a, const Trigger &b);
};

// "At 03:30 every day", "At 03:30 every Mon, Fri", "At 03:30 on day 1, 15 of
// every month", "At 03:30 on day 1 of Jan, Jul", "Once at 03:30 on 7 Mar
// 2031", "At logon"; several joined by "; ".
QString DescribeTrigger(const Trigger &trigger);
QString DescribeTriggers(const QList<Trigger> &triggers);

// Why a job's schedules cannot be kept as they stand at now (each one's
// Problem, a "once" whose minute has passed, a second "at logon"); empty
// when they can. index receives the schedule concerned.
QString ScheduleProblem(const QList<Trigger> &triggers, const QDateTime &now, int *index = nullptr);

enum class JobKind { Ranking, Submit };
// "-ranking" / "-submit": the switch of the unattended run and the suffix
// of the job's checksum.
QString JobSwitch(JobKind kind);
// "ranking" / "submit": the kind as the job's marker names it.
QString JobKindName(JobKind kind);
std::optional<JobKind> JobKindOfName(const QString &name);

// "ZT11" and eight upper-case hex digits of the checksum of projectID
// followed by the kind's suffix ("-ranking", "-submit").
QString BaseJobName(const QString &projectID, JobKind kind);

struct Job
{
    QString Name;
    JobKind Kind = JobKind::Ranking;
    QString ProjectID;
    QString Program;     // the main program's full path
    QString ProjectFile; // the project file the job runs on
    QList<Trigger> Triggers;
};

// The command field of a job's line for trigger (quoted for sh and cron);
// a "once" line's command first ends unless the year is the trigger's.
QString JobCommand(const Job &job, const Trigger &trigger = Trigger());

// Quotes args for /bin/sh and for cron: a line of them, with the cron's "%"
// escaped. A newline in an argument is built by the shell from a variable
// set at the line's start.
QString CronCommand(const QStringList &args);
// The words of a command field CronCommand wrote, read as cron and the
// shell would; nullopt for any other command.
std::optional<QStringList> ParseCronCommand(const QString &command);
// What cron hands to the shell for a command field: "\%" becomes "%", an
// unescaped "%" ends the command (the rest, its "%" turned into line breaks,
// becomes the command's input, returned in stdinText).
QString CronShellText(const QString &command, QString *stdinText = nullptr);

// A crontab's text with our jobs in it.
class Crontab
{
public:
    explicit Crontab(const QString &text = QString());

    QList<Job> Jobs() const;
    std::optional<Job> FindJob(const QString &projectID, JobKind kind) const;
    // The job name for a project and kind that no other project's job uses:
    // its own job's name when it has one, else the base name, else the base
    // name with "-2", "-3" ... appended.
    // Jobs kept elsewhere (others) take part as the crontab's own do.
    QString FreeJobName(const QString &projectID, JobKind kind, const QList<Job> &others = {}) const;
    // Replaces the project's job of that kind (or adds it at the end) with
    // its crontab triggers; a job without any is removed instead.
    void SetJob(const Job &job);
    void RemoveJob(const QString &projectID, JobKind kind);
    // Jobs on oldPath, or on a file below it when it is a folder, run on the
    // same file under newPath from now on. Returns how many jobs changed.
    int Retarget(const QString &oldPath, const QString &newPath);
    // Removes the lines of the "once" triggers whose minute is at or before
    // upTo, of the jobs whose accepts (every job when empty); a job left
    // without a trigger goes. Everything else stays as it stands. Returns how
    // many triggers went.
    int DropOnceTriggers(const QDateTime &upTo, const std::function<bool(const Job &)> &whose = {});

    QString Text() const;

private:
    struct Block
    {
        int First = 0; // marker line
        int Count = 0; // marker and schedule lines
        Job job;
    };
    QList<Block> blocks() const;
    QStringList m_lines;
};

// Reading and writing the user's crontab; tests put a fake in its place.
class CrontabIO
{
public:
    virtual ~CrontabIO() = default;
    // Whether jobs can be kept at all; reason tells why not.
    virtual bool Available(QString &reason) const = 0;
    // The current text ("" when the user has none). vx::Error on failure.
    virtual QString Read() const = 0;
    // Replaces the whole crontab. vx::Error on failure.
    virtual void Write(const QString &text) = 0;
};

// The "crontab" program found on PATH, run with argument lists ("-l", "-").
class SystemCrontab : public CrontabIO
{
public:
    bool Available(QString &reason) const override;
    QString Read() const override;
    void Write(const QString &text) override;
    // How long one run may take.
    static int TimeoutMs;
};

// The crontab the program uses (SystemCrontab unless replaced).
CrontabIO &crontabIO();
// Puts io in place (nullptr: back to the system's); returns the one before.
std::unique_ptr<CrontabIO> setCrontabIO(std::unique_ptr<CrontabIO> io);

// The two jobs of one project as an editor holds them between reading the
// crontab and writing it back.
class ProjectJobs
{
public:
    // Reads the project's jobs (crontab lines and autostart entries; "once"
    // triggers whose minute has passed are dropped and, where the crontab
    // can be written, removed); a kind without one gets a new job (no
    // triggers) under a name no other project uses. False with the reason
    // when no crontab can be kept or it cannot be read: the jobs are then
    // inactive.
    bool Load(const QString &projectID, QString &error);
    bool Active() const { return m_active; }
    Job &Ranking() { return m_jobs[0]; }
    Job &Submit() { return m_jobs[1]; }
    Job &Of(JobKind kind) { return m_jobs[kind == JobKind::Ranking ? 0 : 1]; }
    bool HasTriggers() const { return !m_jobs[0].Triggers.isEmpty() || !m_jobs[1].Triggers.isEmpty(); }
    // Writes both jobs for projectFile, run by program (removing a job
    // without triggers), in one pass over the current crontab, then their
    // autostart entries. Nothing when inactive. vx::Error when the crontab
    // or an entry cannot be read or written.
    void Save(const QString &projectID, const QString &projectFile, const QString &program);

private:
    bool m_active = false;
    Job m_jobs[2];
};

// Read, change, write: one pass over the user's crontab, which also loses
// the "once" triggers whose minute has passed. The text is written only when
// it changed. vx::Error when reading or writing fails.
void UpdateCrontab(const std::function<void(Crontab &)> &change);

// The latest "once" minute that has passed at now: the minute before now's.
QDateTime PassedOnceMinute(const QDateTime &now);

// The unattended run of a job (kind) on projectFile has started: its "once"
// triggers due by now go from the crontab. Nothing when no crontab can be
// kept. vx::Error when reading or writing fails.
void RemoveStartedOnceTriggers(const QString &projectFile, JobKind kind);

// Where file is after oldPath (the file itself or a folder above it) moved
// to newPath; empty when file does not lie at or below oldPath.
QString MovedPath(const QString &file, const QString &oldPath, const QString &newPath);

// Moves every job (crontab lines and autostart entries) from oldPath (a
// project file or a folder of them) to the same file under newPath; the
// crontab's part only when a crontab can be kept. vx::Error when reading or
// writing fails.
void FollowMovedProjects(const QString &oldPath, const QString &newPath);

} // namespace vx::cron

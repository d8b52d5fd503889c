#pragma once
// The two scheduled jobs of a project (ranking and submission) as lines of
// the user's crontab. Each job is one block: a marker comment that names the
// job, its kind and its project, followed by one schedule line per trigger,
// all running
//   '<program>' -ranking|-submit '<project file>'
// Everything else in the crontab is kept as it stands.
//
// The command is quoted for /bin/sh and for cron itself (which cuts the line
// at an unescaped "%"), so no character of a file name can run anything or
// break the line; ParseCronCommand reads it back.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vx::cron {

enum class TriggerKind { Daily, Weekly, Monthly, Custom };

// One schedule: at Hour:Minute every day, on some days of the week, or on
// some days of the month (in some months). A line we did not write keeps
// its five time fields in Times (Custom) and is written back unchanged.
struct Trigger
{
    TriggerKind Kind = TriggerKind::Daily;
    int Hour = 0;
    int Minute = 0;
    QList<int> WeekDays;  // Weekly: 0 Sunday ... 6 Saturday, ascending, each once
    QList<int> MonthDays; // Monthly: 1 ... 31, ascending, each once
    QList<int> Months;    // Monthly: 1 ... 12; empty: every month
    QString Times;         // Custom: the five time fields

    // The five time fields ("30 3 * * 1,5").
    QString CronTimes() const;
    // The trigger of five time fields: one of our own forms, else Custom.
    static Trigger FromCronTimes(const QString &times);
    // Empty when the trigger can be written; else why not.
    QString Problem() const;

    friend bool operator==(const Trigger &a, const Trigger &b);
};

// "At 03:30 every day", "At 03:30 every Mon, Fri", "At 03:30 on day 1, 15 of
// every month", "At 03:30 on day 1 of Jan, Jul"; several joined by "; ".
QString DescribeTrigger(const Trigger &trigger);
QString DescribeTriggers(const QList<Trigger> &triggers);

enum class JobKind { Ranking, Submit };
// "-ranking" / "-submit": the switch of the unattended run and the suffix
// of the job's checksum.
QString JobSwitch(JobKind kind);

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

// The command field of a job's lines (quoted for sh and cron).
QString JobCommand(const Job &job);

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
    QString FreeJobName(const QString &projectID, JobKind kind) const;
    // Replaces the project's job of that kind (or adds it at the end); a job
    // without triggers is removed instead.
    void SetJob(const Job &job);
    void RemoveJob(const QString &projectID, JobKind kind);
    // Jobs on oldPath, or on a file below it when it is a folder, run on the
    // same file under newPath from now on. Returns how many jobs changed.
    int Retarget(const QString &oldPath, const QString &newPath);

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
    // Reads the project's jobs; a kind without one gets a new job (no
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
    // without triggers), in one pass over the current crontab. Nothing when
    // inactive. vx::Error when the crontab cannot be read or written.
    void Save(const QString &projectID, const QString &projectFile, const QString &program);

private:
    bool m_active = false;
    Job m_jobs[2];
};

// Read, change, write: one pass over the user's crontab. The text is written
// only when change altered it. vx::Error when reading or writing fails.
void UpdateCrontab(const std::function<void(Crontab &)> &change);

// Where file is after oldPath (the file itself or a folder above it) moved
// to newPath; empty when file does not lie at or below oldPath.
QString MovedPath(const QString &file, const QString &oldPath, const QString &newPath);

// Moves every job from oldPath (a project file or a folder of them) to the
// same file under newPath. Nothing when no crontab can be kept. vx::Error
// when reading or writing fails.
void FollowMovedProjects(const QString &oldPath, const QString &newPath);

} // namespace vx::cron

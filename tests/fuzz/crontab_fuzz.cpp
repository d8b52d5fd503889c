// The user's crontab as our blocks read it, and the command of a job over any
// file name. A crontab may hold anything the user or another program wrote:
// every byte of it is kept as it stands; a job read from it, set again,
// reads back the same (or is gone when it has no schedule) and setting it
// once more changes nothing. A job on a
// file and program named by the input (parts cut at zero bytes), run daily
// and once on a day the input names, comes back with exactly those names and
// schedules, and its command keeps them one word each. Spent "once"
// schedules go from any crontab.
// An autostart entry (the input's last part) is one of our "at logon" jobs
// or not ours, never a crash; a job read from it, written again, reads back
// the same. The Exec value of the job of our own is refused for a control
// character or an "=" in the program, or reads back as exactly its words.
#include "FuzzSupport.h"

#include "core/ztAutostartJobs.h"
#include "core/ztCronJobs.h"
#include "platform/DesktopEntry.h"
#include "platform/Errors.h"

using namespace vx::cron;

namespace {

QString describe(const Job &job)
{
    return QStringLiteral("%1 %2 %3 [%4] [%5] %6")
        .arg(job.Name, JobSwitch(job.Kind), job.ProjectID, job.Program, job.ProjectFile,
             DescribeTriggers(job.Triggers));
}

bool sameJob(const Job &a, const Job &b)
{
    return a.Name == b.Name && a.Kind == b.Kind && a.ProjectID == b.ProjectID && a.Program == b.Program
           && a.ProjectFile == b.ProjectFile && a.Triggers == b.Triggers;
}

// Sets job on text; the job read back must be it, and setting it again
// must leave the text alone. False when the job is refused.
bool setAndCheck(const QString &text, const Job &job)
{
    Crontab tab(text);
    try {
        tab.SetJob(job);
    } catch (const vx::Error &) {
        return false; // refused, with the reason: a name too long, a bad trigger
    }
    const QString written = tab.Text();
    const std::optional<Job> back = Crontab(written).FindJob(job.ProjectID, job.Kind);
    if (job.Triggers.isEmpty()) { // a job without schedule is removed
        FUZZ_CHECK(!back.has_value(), written);
        return true;
    }
    FUZZ_CHECK(back.has_value(), describe(job) + QStringLiteral("\n----\n") + written);
    FUZZ_CHECK(sameJob(*back, job), describe(job) + QStringLiteral("\n") + describe(*back));
    Crontab again(written);
    again.SetJob(job);
    FUZZ_CHECK(again.Text() == written, written + QStringLiteral("\n----\n") + again.Text());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = vx::fuzz::bytes(data, size);
    const QList<QByteArray> parts = vx::fuzz::split(input, 5);

    // The crontab: read as it stands.
    const QString text = QString::fromUtf8(parts.at(0));
    const Crontab tab(text);
    const QString kept = text.isEmpty() || text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n');
    FUZZ_CHECK(tab.Text() == kept, kept);
    const QList<Job> jobs = tab.Jobs();
    for (const Job &job : jobs)
        setAndCheck(text, job);

    const QDateTime upTo(QDate(2031, 3, 7), QTime(14, 5));
    Crontab dropped(text);
    dropped.DropOnceTriggers(upTo);
    for (const Job &job : Crontab(dropped.Text()).Jobs())
        for (const Trigger &t : job.Triggers)
            FUZZ_CHECK(t.Kind != TriggerKind::Once || t.OnceTime() > upTo, describe(job) + QStringLiteral("\n----\n") + dropped.Text());

    // A job of our own on the names of the input.
    Job job;
    job.Name = BaseJobName(QStringLiteral("{fuzz}"), JobKind::Submit);
    job.Kind = JobKind::Submit;
    job.ProjectID = QStringLiteral("{fuzz}");
    job.Program = QString::fromUtf8(parts.at(1));
    job.ProjectFile = QString::fromUtf8(parts.at(2));
    Trigger daily;
    daily.Hour = 3;
    daily.Minute = 30;
    job.Triggers << daily;
    const QByteArray day = parts.at(3).leftJustified(4, '\0');
    Trigger once = daily;
    once.Kind = TriggerKind::Once;
    once.Date = QDate(1000 + (uchar(day.at(0)) << 8 | uchar(day.at(1))) % 9000, uchar(day.at(2)) % 12 + 1,
                      uchar(day.at(3)) % 31 + 1);
    job.Triggers << once;
    const QStringList words{job.Program, JobSwitch(job.Kind), job.ProjectFile};
    const QString command = CronCommand(words);
    FUZZ_CHECK(!command.contains(QLatin1Char('\n')), command);
    const std::optional<QStringList> parsed = ParseCronCommand(command);
    FUZZ_CHECK(parsed && *parsed == words, command);
    setAndCheck(text, job);

    // The autostart entry.
    const QString entryName = QStringLiteral("ZT11ABCDEF01.desktop");
    const QString entry = QString::fromUtf8(parts.at(4));
    vx::desktopExecWords(entry);
    if (const std::optional<Job> logon = ParseAutostartEntry(entryName, entry)) {
        FUZZ_CHECK(logon->Triggers.size() == 1 && logon->Triggers.first().Kind == TriggerKind::AtLogon, describe(*logon));
        std::optional<QString> written;
        try {
            written = AutostartEntry(*logon);
        } catch (const vx::Error &) {
            // a control character in a name or ID the reader let through
        }
        if (written) {
            const std::optional<Job> back = ParseAutostartEntry(entryName, *written);
            FUZZ_CHECK(back && sameJob(*back, *logon), describe(*logon) + QStringLiteral("\n") + *written);
        }
    }
    QString exec;
    try {
        exec = vx::desktopExecValue(words.at(0), words.mid(1));
    } catch (const vx::Error &) {
        bool refused = words.at(0).contains(QLatin1Char('='));
        for (const QString &w : words)
            for (const QChar c : w)
                refused = refused || ((c.unicode() < 0x20 || c.unicode() == 0x7f) && c != QLatin1Char('\n')
                                      && c != QLatin1Char('\t') && c != QLatin1Char('\r'));
        FUZZ_CHECK(refused, words.join(QLatin1Char('|')));
        return 0;
    }
    for (const QChar c : exec)
        FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7f, exec);
    const std::optional<QStringList> execWords = vx::desktopExecWords(exec);
    FUZZ_CHECK(execWords && *execWords == words, exec);
    return 0;
}

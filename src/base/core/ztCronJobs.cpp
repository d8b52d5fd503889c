#include "core/ztCronJobs.h"

#include "core/ztAutostartJobs.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "web/ThisAndThatRank.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

namespace vx::cron {

namespace {

const QString kMarker = QStringLiteral("# vantrix11 job ");
// Sets $nl to a line break; cron's "%" escaped.
const QString kNewlinePrefix = QStringLiteral("nl=$(printf '\\nx'); nl=${nl\\%x}; ");
// A "once" line's command ends unless the year is its own, so a line left
// behind never runs in a later year ("%" escaped for cron).
const QString kYearGuard = QStringLiteral("[ \"$(date +\\%Y)\" = %1 ] || exit 0; ");
// Cron cuts longer lines short (its command buffer holds 1000 bytes).
constexpr int kMaxLineLength = 998;

const char *const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString joinInts(const QList<int> &values)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

// A plain number within [low, high]; -1 otherwise.
int fieldNumber(const QString &field, int low, int high)
{
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,2}")));
    if (!digits.match(field).hasMatch())
        return -1;
    const int v = field.toInt();
    return v >= low && v <= high ? v : -1;
}

// "1,5,3" as ascending distinct numbers within [low, high]; nullopt for any
// other form ("*/2", ranges, names).
std::optional<QList<int>> fieldList(const QString &field, int low, int high)
{
    QList<int> values;
    for (const QString &part : field.split(QLatin1Char(','))) {
        const int v = fieldNumber(part, low, high);
        if (v < 0)
            return std::nullopt;
        values << v;
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// A word sh reads as it stands.
bool isPlainWord(const QString &word)
{
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_./+,:@-]+")));
    return plain.match(word).hasMatch();
}

QString quoteWord(const QString &word)
{
    if (isPlainWord(word) && !word.contains(QLatin1Char('=')))
        return word;
    QString out = QStringLiteral("'");
    for (const QChar c : word) {
        if (c == QLatin1Char('\''))
            out += QStringLiteral("'\\''");
        else if (c == QLatin1Char('%'))
            // Outside the quotes, so no backslash of the name comes right
            // before cron's escape.
            out += QStringLiteral("'\\%'");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("'\"$nl\"'");
        else
            out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

// The five time fields and the command of a schedule line; false for
// comments, blank lines and environment settings.
bool splitScheduleLine(const QString &line, QString &times, QString &command)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char('@')))
        return false;
    int pos = 0;
    QStringList fields;
    while (fields.size() < 5) {
        while (pos < t.size() && (t.at(pos) == QLatin1Char(' ') || t.at(pos) == QLatin1Char('\t')))
            ++pos;
        const int start = pos;
        while (pos < t.size() && t.at(pos) != QLatin1Char(' ') && t.at(pos) != QLatin1Char('\t'))
            ++pos;
        if (start == pos)
            return false;
        fields << t.mid(start, pos - start);
    }
    if (fields.first().contains(QLatin1Char('=')))
        return false;
    while (pos < t.size() && (t.at(pos) == QLatin1Char(' ') || t.at(pos) == QLatin1Char('\t')))
        ++pos;
    if (pos >= t.size())
        return false;
    times = fields.join(QLatin1Char(' '));
    command = t.mid(pos);
    return true;
}

QString markerLine(const Job &job)
{
    return kMarker + job.Name + QLatin1Char(' ') + JobKindName(job.Kind) + QLatin1Char(' ') + job.ProjectID;
}

bool underPath(const QString &file, const QString &path)
{
    return file == path || file.startsWith(path + QLatin1Char('/'));
}

// The year of a "once" line's guard, taken off the front of command; nullopt
// (command unchanged) when it has none.
std::optional<int> takeYearGuard(QString &command)
{
    static const QRegularExpression guard(QStringLiteral("^") + QRegularExpression::escape(kYearGuard.section(QStringLiteral("%1"), 0, 0))
                                          + QStringLiteral("([0-9]{4})")
                                          + QRegularExpression::escape(kYearGuard.section(QStringLiteral("%1"), 1)));
    const QRegularExpressionMatch m = guard.match(command);
    if (!m.hasMatch())
        return std::nullopt;
    command = command.mid(m.capturedLength());
    return m.captured(1).toInt();
}

// The "once" trigger of a guarded line: its five fields name one minute of
// one day that the guard's year has; nullopt for any other.
std::optional<Trigger> onceOfLine(const QString &times, int year)
{
    const QStringList f = times.split(QLatin1Char(' '));
    if (f.size() != 5 || f.at(4) != QLatin1String("*"))
        return std::nullopt;
    Trigger t;
    t.Kind = TriggerKind::Once;
    t.Minute = fieldNumber(f.at(0), 0, 59);
    t.Hour = fieldNumber(f.at(1), 0, 23);
    t.Date = QDate(year, fieldNumber(f.at(3), 1, 12), fieldNumber(f.at(2), 1, 31));
    if (t.Minute < 0 || t.Hour < 0 || !t.Problem().isEmpty())
        return std::nullopt;
    return t;
}

QDateTime now()
{
    return vx::toQDateTime(vx::Now());
}

std::unique_ptr<CrontabIO> &currentIO()
{
    static std::unique_ptr<CrontabIO> io = std::make_unique<SystemCrontab>();
    return io;
}

} // namespace

// ---------------------------------------------------------------- triggers

QDateTime Trigger::OnceTime() const
{
    return QDateTime(Date, QTime(Hour, Minute));
}

QString Trigger::CronTimes() const
{
    const QString time = QString::number(Minute) + QLatin1Char(' ') + QString::number(Hour);
    switch (Kind) {
    case TriggerKind::Once:
        return time + QLatin1Char(' ') + QString::number(Date.day()) + QLatin1Char(' ') + QString::number(Date.month())
               + QStringLiteral(" *");
    case TriggerKind::AtLogon:
        return QString();
    case TriggerKind::Daily:
        return time + QStringLiteral(" * * *");
    case TriggerKind::Weekly:
        return time + QStringLiteral(" * * ") + joinInts(WeekDays);
    case TriggerKind::Monthly:
        return time + QLatin1Char(' ') + joinInts(MonthDays) + QLatin1Char(' ')
               + (Months.isEmpty() ? QStringLiteral("*") : joinInts(Months)) + QStringLiteral(" *");
    case TriggerKind::Custom:
        return Times;
    }
    return Times;
}

Trigger Trigger::FromCronTimes(const QString &times)
{
    const QStringList f = times.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Trigger t;
    t.Kind = TriggerKind::Custom;
    t.Times = f.join(QLatin1Char(' '));
    if (f.size() != 5)
        return t;
    const int minute = fieldNumber(f.at(0), 0, 59), hour = fieldNumber(f.at(1), 0, 23);
    if (minute < 0 || hour < 0)
        return t;
    const QString star = QStringLiteral("*");
    Trigger ours;
    ours.Hour = hour;
    ours.Minute = minute;
    if (f.at(2) == star && f.at(3) == star && f.at(4) == star) {
        ours.Kind = TriggerKind::Daily;
        return ours;
    }
    if (f.at(2) == star && f.at(3) == star) {
        auto days = fieldList(f.at(4), 0, 7);
        if (!days)
            return t;
        ours.Kind = TriggerKind::Weekly;
        for (int d : *days) // cron takes 7 for Sunday too
            if (!ours.WeekDays.contains(d % 7))
                ours.WeekDays << d % 7;
        std::sort(ours.WeekDays.begin(), ours.WeekDays.end());
        return ours;
    }
    if (f.at(4) == star) {
        auto days = fieldList(f.at(2), 1, 31);
        auto months = f.at(3) == star ? std::optional<QList<int>>(QList<int>()) : fieldList(f.at(3), 1, 12);
        if (!days || !months)
            return t;
        ours.Kind = TriggerKind::Monthly;
        ours.MonthDays = *days;
        ours.Months = *months;
        return ours;
    }
    return t;
}

QString Trigger::Problem() const
{
    if (Kind == TriggerKind::Custom) {
        if (Times.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts).size() != 5
            || Times.contains(QLatin1Char('%')) || Times.contains(QLatin1Char('\n')))
            return QStringLiteral("The schedule \"%1\" is not a valid crontab time.").arg(Times);
        return QString();
    }
    if (Kind == TriggerKind::AtLogon)
        return QString();
    if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59)
        return QStringLiteral("The time of day is not valid.");
    if (Kind == TriggerKind::Once && (!Date.isValid() || Date.year() < 1000 || Date.year() > 9999))
        return QStringLiteral("The date of the \"once\" schedule is not valid.");
    if (Kind == TriggerKind::Weekly) {
        if (WeekDays.isEmpty())
            return QStringLiteral("Choose at least one day of the week.");
        for (int d : WeekDays)
            if (d < 0 || d > 6)
                return QStringLiteral("The days of the week are not valid.");
    }
    if (Kind == TriggerKind::Monthly) {
        if (MonthDays.isEmpty())
            return QStringLiteral("Choose at least one day of the month.");
        for (int d : MonthDays)
            if (d < 1 || d > 31)
                return QStringLiteral("The days of the month are not valid.");
        for (int m : Months)
            if (m < 1 || m > 12)
                return QStringLiteral("The months are not valid.");
    }
    return QString();
}

bool operator==(const Trigger &a, const Trigger &b)
{
    const auto once = [](const Trigger &t) { return t.Kind == TriggerKind::Once; };
    const auto logon = [](const Trigger &t) { return t.Kind == TriggerKind::AtLogon; };
    return logon(a) == logon(b) && once(a) == once(b) && (!once(a) || a.Date == b.Date) && a.CronTimes() == b.CronTimes();
}

QString DescribeTrigger(const Trigger &t)
{
    const QString at = QStringLiteral("At %1:%2").arg(twoDigits(t.Hour), twoDigits(t.Minute));
    QStringList names;
    switch (t.Kind) {
    case TriggerKind::Daily:
        return at + QStringLiteral(" every day");
    case TriggerKind::Weekly:
        for (int d : t.WeekDays)
            names << QString::fromLatin1(kDayNames[qBound(0, d, 6)]);
        return at + QStringLiteral(" every ") + names.join(QStringLiteral(", "));
    case TriggerKind::Monthly:
        for (int m : t.Months)
            names << QString::fromLatin1(kMonthNames[qBound(1, m, 12) - 1]);
        return at + QStringLiteral(" on day ") + joinInts(t.MonthDays).replace(QLatin1Char(','), QStringLiteral(", "))
               + QStringLiteral(" of ")
               + (names.isEmpty() ? QStringLiteral("every month") : names.join(QStringLiteral(", ")));
    case TriggerKind::Custom:
        return QStringLiteral("Crontab time \"%1\"").arg(t.Times);
    case TriggerKind::Once:
        return QStringLiteral("Once at %1:%2 on %3 %4 %5")
            .arg(twoDigits(t.Hour), twoDigits(t.Minute), QString::number(t.Date.day()),
                 QString::fromLatin1(kMonthNames[qBound(1, t.Date.month(), 12) - 1]), QString::number(t.Date.year()));
    case TriggerKind::AtLogon:
        return QStringLiteral("At logon");
    }
    return QString();
}

QString DescribeTriggers(const QList<Trigger> &triggers)
{
    QStringList parts;
    for (const Trigger &t : triggers)
        parts << DescribeTrigger(t);
    return parts.join(QStringLiteral("; "));
}

QString ScheduleProblem(const QList<Trigger> &triggers, const QDateTime &now, int *index)
{
    bool logon = false;
    for (int i = 0; i < triggers.size(); ++i) {
        const Trigger &t = triggers.at(i);
        QString problem = t.Problem();
        if (problem.isEmpty() && t.Kind == TriggerKind::Once && t.OnceTime() <= PassedOnceMinute(now))
            problem = QStringLiteral("The time of the \"once\" schedule has passed.");
        if (problem.isEmpty() && t.Kind == TriggerKind::AtLogon && std::exchange(logon, true))
            problem = QStringLiteral("A job starts at logon once; remove the second \"at logon\" schedule.");
        if (!problem.isEmpty()) {
            if (index)
                *index = i;
            return problem;
        }
    }
    return QString();
}

// ---------------------------------------------------------------- names and commands

QString JobSwitch(JobKind kind)
{
    return kind == JobKind::Ranking ? QStringLiteral("-ranking") : QStringLiteral("-submit");
}

QString JobKindName(JobKind kind)
{
    return kind == JobKind::Ranking ? QStringLiteral("ranking") : QStringLiteral("submit");
}

std::optional<JobKind> JobKindOfName(const QString &name)
{
    if (name == QLatin1String("ranking"))
        return JobKind::Ranking;
    if (name == QLatin1String("submit"))
        return JobKind::Submit;
    return std::nullopt;
}

QString BaseJobName(const QString &projectID, JobKind kind)
{
    return QStringLiteral("ZT11")
           + QStringLiteral("%1").arg(StringCRC32(projectID + JobSwitch(kind)), 8, 16, QLatin1Char('0')).toUpper();
}

QString JobCommand(const Job &job, const Trigger &trigger)
{
    const QString guard = trigger.Kind == TriggerKind::Once ? kYearGuard.arg(trigger.Date.year()) : QString();
    return guard + CronCommand({job.Program, JobSwitch(job.Kind), job.ProjectFile});
}

QString CronCommand(const QStringList &args)
{
    QStringList words;
    bool newline = false;
    for (const QString &a : args) {
        words << quoteWord(a);
        newline = newline || a.contains(QLatin1Char('\n'));
    }
    return (newline ? kNewlinePrefix : QString()) + words.join(QLatin1Char(' '));
}

QString CronShellText(const QString &command, QString *stdinText)
{
    QString out;
    bool escaped = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar ch = command.at(i);
        if (escaped) {
            if (ch == QLatin1Char('%'))
                out.chop(1);
            out += ch;
            escaped = false;
            continue;
        }
        if (ch == QLatin1Char('%')) {
            if (stdinText) {
                QString rest = command.mid(i + 1);
                rest.replace(QLatin1Char('%'), QLatin1Char('\n'));
                *stdinText = rest;
            }
            return out;
        }
        out += ch;
        escaped = ch == QLatin1Char('\\');
    }
    if (stdinText)
        stdinText->clear();
    return out;
}

std::optional<QStringList> ParseCronCommand(const QString &command)
{
    QString input;
    QString text = CronShellText(command, &input);
    if (!input.isEmpty() || command.contains(QLatin1Char('\n')))
        return std::nullopt;
    const QString prefix = CronShellText(kNewlinePrefix);
    const bool haveNewline = text.startsWith(prefix);
    if (haveNewline)
        text = text.mid(prefix.size());

    QStringList words;
    qsizetype i = 0;
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (true) {
        while (i < text.size() && isBlank(text.at(i)))
            ++i;
        if (i >= text.size())
            break;
        QString word;
        while (i < text.size() && !isBlank(text.at(i))) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('\'')) {
                const qsizetype end = text.indexOf(QLatin1Char('\''), i + 1);
                if (end < 0)
                    return std::nullopt;
                word += text.mid(i + 1, end - i - 1);
                i = end + 1;
            } else if (c == QLatin1Char('"')) {
                const QString nl = QStringLiteral("\"$nl\"");
                if (!haveNewline || text.mid(i, nl.size()) != nl)
                    return std::nullopt;
                word += QLatin1Char('\n');
                i += nl.size();
            } else if (c == QLatin1Char('\\')) {
                if (i + 1 >= text.size())
                    return std::nullopt;
                word += text.at(i + 1);
                i += 2;
            } else if (isPlainWord(QString(c)) || c == QLatin1Char('%')) {
                // A "%" stands bare between quotes once cron has unescaped it.
                word += c;
                ++i;
            } else {
                return std::nullopt; // a character the shell would act on
            }
        }
        words << word;
    }
    return words;
}

// ---------------------------------------------------------------- crontab text

Crontab::Crontab(const QString &text)
{
    m_lines = text.split(QLatin1Char('\n'));
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

QList<Crontab::Block> Crontab::blocks() const
{
    QList<Block> result;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        if (!line.startsWith(kMarker))
            continue;
        const QStringList f = line.mid(kMarker.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() != 3)
            continue;
        const auto kind = JobKindOfName(f.at(1));
        if (!kind)
            continue;
        Block b;
        b.First = i;
        b.job.Name = f.at(0);
        b.job.Kind = *kind;
        b.job.ProjectID = f.at(2);
        int j = i + 1;
        for (; j < m_lines.size(); ++j) {
            QString times, command;
            if (!splitScheduleLine(m_lines.at(j), times, command))
                break;
            const std::optional<int> year = takeYearGuard(command);
            const std::optional<Trigger> once = year ? onceOfLine(times, *year) : std::nullopt;
            if (year && !once)
                break;
            const auto words = ParseCronCommand(command);
            if (!words || words->size() != 3 || words->at(1) != JobSwitch(*kind))
                break;
            if (b.job.Triggers.isEmpty()) {
                b.job.Program = words->at(0);
                b.job.ProjectFile = words->at(2);
            }
            b.job.Triggers << (once ? *once : Trigger::FromCronTimes(times));
        }
        b.Count = j - i;
        result << b;
        i = j - 1;
    }
    return result;
}

QList<Job> Crontab::Jobs() const
{
    QList<Job> jobs;
    for (const Block &b : blocks())
        jobs << b.job;
    return jobs;
}

std::optional<Job> Crontab::FindJob(const QString &projectID, JobKind kind) const
{
    for (const Block &b : blocks())
        if (b.job.ProjectID == projectID && b.job.Kind == kind)
            return b.job;
    return std::nullopt;
}

QString Crontab::FreeJobName(const QString &projectID, JobKind kind, const QList<Job> &others) const
{
    QStringList taken;
    QList<Job> all = Jobs();
    all << others;
    for (const Job &job : std::as_const(all)) {
        if (job.ProjectID == projectID && job.Kind == kind)
            return job.Name;
        taken << job.Name;
    }
    const QString base = BaseJobName(projectID, kind);
    QString name = base;
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

void Crontab::SetJob(const Job &job)
{
    if (std::none_of(job.Triggers.cbegin(), job.Triggers.cend(), [](const Trigger &t) { return t.InCrontab(); })) {
        RemoveJob(job.ProjectID, job.Kind);
        return;
    }
    if (job.ProjectID.isEmpty() || job.ProjectID.contains(QLatin1Char(' '))
        || job.ProjectID.contains(QLatin1Char('\n')) || job.Name.isEmpty()
        || job.Name.contains(QLatin1Char(' ')) || job.Name.contains(QLatin1Char('\n')))
        throw vx::Error(QStringLiteral("The job has no valid name or project."));
    QStringList lines{markerLine(job)};
    for (const Trigger &t : job.Triggers) {
        if (!t.InCrontab())
            continue;
        const QString problem = t.Problem();
        if (!problem.isEmpty())
            throw vx::Error(problem);
        const QString line = t.CronTimes() + QLatin1Char(' ') + JobCommand(job, t);
        if (line.toUtf8().size() > kMaxLineLength)
            throw vx::Error(QStringLiteral("The path of the project file is too long for a crontab line."));
        lines << line;
    }
    // A crontab edited by hand (or by an older copy) may hold several blocks
    // of one project and kind: the job takes the first one's place and the
    // others go, so no old schedule keeps running beside the new one.
    const QList<Block> all = blocks();
    int first = -1;
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (it->job.ProjectID != job.ProjectID || it->job.Kind != job.Kind)
            continue;
        m_lines.remove(it->First, it->Count);
        first = it->First;
    }
    if (first < 0) {
        m_lines << lines;
        return;
    }
    for (int k = 0; k < lines.size(); ++k)
        m_lines.insert(first + k, lines.at(k));
}

void Crontab::RemoveJob(const QString &projectID, JobKind kind)
{
    const QList<Block> all = blocks();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->job.ProjectID == projectID && it->job.Kind == kind)
            m_lines.remove(it->First, it->Count);
}

int Crontab::Retarget(const QString &oldPath, const QString &newPath)
{
    const QString from = QDir::cleanPath(oldPath), to = QDir::cleanPath(newPath);
    if (from.isEmpty() || to.isEmpty() || from == to)
        return 0;
    int changed = 0;
    QSet<QString> done;
    // SetJob changes the lines, so each job is taken from a fresh snapshot.
    for (const Job &old : Jobs()) {
        const QString key = old.ProjectID + QLatin1Char(' ') + JobKindName(old.Kind);
        const QString file = QDir::cleanPath(old.ProjectFile);
        if (done.contains(key) || old.ProjectFile.isEmpty() || !underPath(file, from))
            continue;
        done.insert(key);
        Job job = *FindJob(old.ProjectID, old.Kind);
        job.ProjectFile = MovedPath(job.ProjectFile, from, to);
        SetJob(job);
        ++changed;
    }
    return changed;
}

int Crontab::DropOnceTriggers(const QDateTime &upTo, const std::function<bool(const Job &)> &whose)
{
    // Line by line, so every block keeps the rest as it stands, and again
    // until nothing goes: a line after a block that went may join the block
    // before it.
    int dropped = 0;
    for (bool again = true; again;) {
        again = false;
        const QList<Block> all = blocks();
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if (whose && !whose(it->job))
                continue;
            const QList<Trigger> &triggers = it->job.Triggers; // one per line after the marker
            QList<int> spent;
            for (int k = 0; k < triggers.size(); ++k)
                if (triggers.at(k).Kind == TriggerKind::Once && triggers.at(k).OnceTime() <= upTo)
                    spent << k;
            if (spent.isEmpty())
                continue;
            again = true;
            dropped += int(spent.size());
            if (spent.size() == triggers.size()) {
                m_lines.remove(it->First, it->Count);
                continue;
            }
            for (auto k = spent.crbegin(); k != spent.crend(); ++k)
                m_lines.removeAt(it->First + 1 + *k);
        }
    }
    return dropped;
}

QString Crontab::Text() const
{
    return m_lines.isEmpty() ? QString() : m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// ---------------------------------------------------------------- the user's crontab

int SystemCrontab::TimeoutMs = 15000;

namespace {

QString crontabProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("crontab"));
}

// Runs the program with args (and input), waiting; vx::Error when it does
// not start or finish in time.
void runCrontab(QProcess &p, const QStringList &args, const QByteArray *input)
{
    const QString program = crontabProgram();
    if (program.isEmpty())
        throw vx::Error(QStringLiteral("The program \"crontab\" is not installed."));
    p.start(program, args);
    if (!p.waitForStarted(SystemCrontab::TimeoutMs))
        throw vx::Error(QStringLiteral("\"crontab\" could not be started: %1").arg(p.errorString()));
    if (input)
        p.write(*input);
    p.closeWriteChannel();
    if (!p.waitForFinished(SystemCrontab::TimeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        throw vx::Error(QStringLiteral("\"crontab\" did not finish in time."));
    }
}

QString failure(const QProcess &p, const QByteArray &stderrText, const QString &what)
{
    QString reason = QString::fromLocal8Bit(stderrText).trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("exit code %1").arg(p.exitCode());
    return QStringLiteral("%1: %2").arg(what, reason);
}

} // namespace

bool SystemCrontab::Available(QString &reason) const
{
    if (!crontabProgram().isEmpty())
        return true;
    reason = QStringLiteral("The program \"crontab\" is not installed, so jobs cannot be scheduled.");
    return false;
}

QString SystemCrontab::Read() const
{
    QProcess p;
    runCrontab(p, {QStringLiteral("-l")}, nullptr);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return QString::fromUtf8(p.readAllStandardOutput());
    const QByteArray err = p.readAllStandardError();
    // The user has no crontab yet.
    if (p.exitStatus() == QProcess::NormalExit && err.toLower().contains("no crontab"))
        return QString();
    throw vx::Error(failure(p, err, QStringLiteral("The crontab could not be read")));
}

void SystemCrontab::Write(const QString &text)
{
    QProcess p;
    const QByteArray input = text.toUtf8();
    runCrontab(p, {QStringLiteral("-")}, &input);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw vx::Error(failure(p, p.readAllStandardError(), QStringLiteral("The crontab could not be written")));
}

CrontabIO &crontabIO()
{
    return *currentIO();
}

std::unique_ptr<CrontabIO> setCrontabIO(std::unique_ptr<CrontabIO> io)
{
    std::unique_ptr<CrontabIO> previous = std::move(currentIO());
    currentIO() = io ? std::move(io) : std::make_unique<SystemCrontab>();
    return previous;
}

void UpdateCrontab(const std::function<void(Crontab &)> &change)
{
    CrontabIO &io = crontabIO();
    QString reason;
    if (!io.Available(reason))
        throw vx::Error(reason);
    const QString before = io.Read();
    Crontab tab(before);
    const QString normal = tab.Text();
    change(tab);
    tab.DropOnceTriggers(PassedOnceMinute(now()));
    const QString after = tab.Text();
    if (after != normal)
        io.Write(after);
}

bool ProjectJobs::Load(const QString &projectID, QString &error)
{
    m_active = false;
    try {
        CrontabIO &io = crontabIO();
        if (!io.Available(error))
            return false;
        Crontab tab(io.Read());
        if (tab.DropOnceTriggers(PassedOnceMinute(now())) > 0) {
            try {
                io.Write(tab.Text());
            } catch (const vx::Error &) {
                // Left for the next write; the year guard keeps the lines from running again.
            }
        }
        const QList<Job> logon = AutostartJobs();
        for (JobKind kind : {JobKind::Ranking, JobKind::Submit}) {
            Job &job = Of(kind);
            const auto found = tab.FindJob(projectID, kind);
            const auto entry = std::find_if(logon.cbegin(), logon.cend(), [&](const Job &j) {
                return j.ProjectID == projectID && j.Kind == kind;
            });
            if (found) {
                job = *found;
                if (entry != logon.cend())
                    job.Triggers << entry->Triggers;
            } else if (entry != logon.cend()) {
                job = *entry;
            } else {
                job = Job();
                job.Kind = kind;
                job.ProjectID = projectID;
                job.Name = tab.FreeJobName(projectID, kind, logon);
            }
        }
    } catch (const vx::Error &e) {
        error = e.message();
        return false;
    }
    m_active = true;
    return true;
}

void ProjectJobs::Save(const QString &projectID, const QString &projectFile, const QString &program)
{
    if (!m_active)
        return;
    const QList<Job> logon = AutostartJobs();
    UpdateCrontab([&](Crontab &tab) {
        for (Job &job : m_jobs) {
            job.ProjectID = projectID;
            job.ProjectFile = projectFile;
            job.Program = program;
            // Another project may have taken the name since the jobs were read.
            job.Name = tab.FreeJobName(projectID, job.Kind, logon);
            tab.SetJob(job);
        }
    });
    for (const Job &job : m_jobs)
        SetAutostartJob(job);
}

QDateTime PassedOnceMinute(const QDateTime &now)
{
    QDateTime minute = now;
    minute.setTime(QTime(now.time().hour(), now.time().minute()));
    return minute.addSecs(-60);
}

void RemoveStartedOnceTriggers(const QString &projectFile, JobKind kind)
{
    QString reason;
    if (projectFile.isEmpty() || !crontabIO().Available(reason))
        return;
    const QString file = QDir::cleanPath(QFileInfo(projectFile).absoluteFilePath());
    const QDateTime upTo = now();
    UpdateCrontab([&](Crontab &tab) {
        tab.DropOnceTriggers(upTo, [&](const Job &job) { return job.Kind == kind && QDir::cleanPath(job.ProjectFile) == file; });
    });
}

QString MovedPath(const QString &file, const QString &oldPath, const QString &newPath)
{
    const QString path = QDir::cleanPath(file), from = QDir::cleanPath(oldPath);
    if (file.isEmpty() || from.isEmpty() || !underPath(path, from))
        return {};
    return QDir::cleanPath(newPath) + path.mid(from.size());
}

void FollowMovedProjects(const QString &oldPath, const QString &newPath)
{
    // Each place moves its jobs even when the other fails.
    std::optional<vx::Error> failed;
    QString reason;
    if (crontabIO().Available(reason)) {
        try {
            UpdateCrontab([&](Crontab &tab) { tab.Retarget(oldPath, newPath); });
        } catch (const vx::Error &e) {
            failed = e;
        }
    }
    RetargetAutostartJobs(oldPath, newPath);
    if (failed)
        throw *failed;
}

} // namespace vx::cron

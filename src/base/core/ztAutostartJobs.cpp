/*
 * Turns jobs into desktop entry files and back, with the autostart folder as the only store.
 * AutostartEntry builds the text of an entry, ParseAutostartEntry takes such a text apart again,
 * and AutostartJobs runs that parser over the folder. SetAutostartJob scans the folder first to
 * find entries of the same project and kind, whatever their names, and only then writes.
 * RetargetAutostartJobs feeds changed jobs back through SetAutostartJob. Nothing is cached, so a
 * call sees the folder as it is at that moment.
 */
#include "core/ztAutostartJobs.h"

#include "platform/DesktopEntry.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace vx::cron {

namespace {

const QString kEntryGroup = QStringLiteral("[Desktop Entry]");
// The kind and project of the job: "ranking {project ID}".
const QString kJobKey = QStringLiteral("X-Vantrix11-Job");
const QString kEntrySuffix = QStringLiteral(".desktop");
// An autostart folder holds small files; anything larger is not ours.
constexpr qint64 kMaxEntrySize = 64 * 1024;

// The name becomes a file name, so slashes and dots are refused and the entry cannot land outside
// the folder. An empty name fails too, as the pattern needs one character.
bool isEntryName(const QString &name)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+")));
    return form.match(name).hasMatch();
}

QString entryPath(const QString &name)
{
    if (!isEntryName(name))
        throw vx::Error(QStringLiteral("\"%1\" cannot name an autostart entry.").arg(name));
    return vx::autostartFolder() + QLatin1Char('/') + name + kEntrySuffix;
}

} // namespace

QString AutostartEntry(const Job &job)
{
    // The marker line holds kind and ID parted by one blank. A blank in the ID would give three
    // parts when read back, and a line feed would begin a new key.
    if (job.ProjectID.isEmpty() || job.ProjectID.contains(QLatin1Char(' ')) || job.ProjectID.contains(QLatin1Char('\n'))
        || !isEntryName(job.Name))
        throw vx::Error(QStringLiteral("The job has no valid name or project."));
    QStringList lines{kEntryGroup,
                      QStringLiteral("Type=Application"),
                      QStringLiteral("Name=") + job.Name,
                      QStringLiteral("Comment=Vantrix 11 scheduled ")
                          + (job.Kind == JobKind::Ranking ? QStringLiteral("ranking check") : QStringLiteral("submission")),
                      QStringLiteral("Exec=") + vx::desktopExecValue(job.Program, {JobSwitch(job.Kind), job.ProjectFile}),
                      QStringLiteral("Terminal=false"),
                      kJobKey + QLatin1Char('=') + vx::desktopEntryString(JobKindName(job.Kind) + QLatin1Char(' ') + job.ProjectID)};
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::optional<Job> ParseAutostartEntry(const QString &fileName, const QString &text)
{
    if (!fileName.endsWith(kEntrySuffix))
        return std::nullopt;
    const QString name = fileName.chopped(kEntrySuffix.size());
    if (!isEntryName(name))
        return std::nullopt;

    QMap<QString, QString> keys;
    bool inEntry = false, seenEntry = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Keys of other groups are skipped, so an Exec line in a later group cannot stand in
            // for the entry's own.
            inEntry = line == kEntryGroup;
            if (inEntry && std::exchange(seenEntry, true))
                return std::nullopt; // the group twice
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Refuses both a line without "=" (-1) and one with an empty key (0).
        if (eq <= 0)
            return std::nullopt;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1);
        // Blanks in front of the value go; those at its end stay part of it.
        while (value.startsWith(QLatin1Char(' ')) || value.startsWith(QLatin1Char('\t')))
            value.remove(0, 1);
        if (keys.contains(key))
            return std::nullopt; // which one a session takes is unsure
        keys.insert(key, value);
    }
    // A missing Type reads as an empty text and is refused, while a missing Hidden passes.
    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application")
        || keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return std::nullopt;
    // "ranking {ID}" splits into two parts. "ranking " does as well, with an empty second part,
    // hence the extra test for an empty ID below.
    const std::optional<QString> marker = vx::desktopEntryText(keys.value(kJobKey));
    const QStringList parts = marker ? marker->split(QLatin1Char(' ')) : QStringList();
    const std::optional<JobKind> kind = parts.size() == 2 ? JobKindOfName(parts.at(0)) : std::nullopt;
    if (!kind || parts.at(1).isEmpty())
        return std::nullopt;
    // Exactly program, switch and project file, and the switch must agree with the kind in the
    // marker. An entry whose command line was extended by hand is therefore not taken for a job.
    const std::optional<QStringList> words = vx::desktopExecWords(keys.value(QStringLiteral("Exec")));
    if (!words || words->size() != 3 || words->at(1) != JobSwitch(*kind))
        return std::nullopt;

    Job job;
    job.Name = name;
    job.Kind = *kind;
    job.ProjectID = parts.at(1);
    job.Program = words->at(0);
    job.ProjectFile = words->at(2);
    // The entry stores no trigger; lying in this folder is what makes it run at logon.
    Trigger logon;
    logon.Kind = TriggerKind::AtLogon;
    job.Triggers << logon;
    return job;
}

QList<Job> AutostartJobs()
{
    QList<Job> jobs;
    const QDir folder(vx::autostartFolder());
    // Every entry: a job keeps the name its crontab block has, whatever it is.
    const QFileInfoList files = folder.entryInfoList({QLatin1Char('*') + kEntrySuffix}, QDir::Files, QDir::Name);
    for (const QFileInfo &info : files) {
        QFile file(info.filePath());
        if (info.size() > kMaxEntrySize || !file.open(QIODevice::ReadOnly))
            continue; // not one of ours, or gone
        if (auto job = ParseAutostartEntry(info.fileName(), QString::fromUtf8(file.readAll())))
            jobs << *job;
    }
    return jobs;
}

void SetAutostartJob(const Job &job)
{
    const bool logon = std::any_of(job.Triggers.cbegin(), job.Triggers.cend(),
                                   [](const Trigger &t) { return t.Kind == TriggerKind::AtLogon; });
    // Without a logon trigger this stays empty, equals no path below, and so every entry of the
    // project and kind is removed. With one, a bad name raises here, before any file is touched.
    const QString own = logon ? entryPath(job.Name) : QString();
    for (const Job &other : AutostartJobs()) {
        if (other.ProjectID != job.ProjectID || other.Kind != job.Kind)
            continue;
        const QString path = entryPath(other.Name);
        // An entry of the same name is kept for the comparison below; one left from an earlier
        // name of the job is removed.
        if (path == own)
            continue;
        QFile file(path);
        if (!file.remove())
            throw vx::Error(QStringLiteral("The autostart entry \"%1\" could not be removed: %2").arg(path, file.errorString()));
    }
    if (!logon)
        return;
    const QByteArray text = AutostartEntry(job).toUtf8();
    QFile current(own);
    // An entry that already holds this text is not written again. The size is tested first so that
    // a huge file is not read.
    if (current.open(QIODevice::ReadOnly) && current.size() <= kMaxEntrySize && current.readAll() == text)
        return;
    current.close();
    if (!QDir().mkpath(vx::autostartFolder()))
        throw vx::Error(QStringLiteral("The autostart folder \"%1\" could not be made.").arg(vx::autostartFolder()));
    vx::saveFileSafely(own, [&text](QIODevice &device) {
        // The device reports a short write only through its return value, so it is turned into an
        // exception here.
        if (device.write(text) != text.size())
            throw vx::Error(device.errorString());
    });
}

int RetargetAutostartJobs(const QString &oldPath, const QString &newPath)
{
    int changed = 0;
    for (Job job : AutostartJobs()) {
        const QString moved = MovedPath(job.ProjectFile, oldPath, newPath);
        // An empty result leaves the job alone, as does a path that only differs in its spelling
        // before cleanPath.
        if (moved.isEmpty() || moved == QDir::cleanPath(job.ProjectFile))
            continue;
        job.ProjectFile = moved;
        SetAutostartJob(job);
        // Counted after the entry is stored; if a later one raises, those before it have already
        // moved.
        ++changed;
    }
    return changed;
}

} // namespace vx::cron

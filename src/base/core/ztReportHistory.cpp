/*
 * Finds, names, captions and deletes report files that carry their time as a minute number in the
 * name. ListStoredReports reads the number back out of the names that ReportHistoryFileName
 * builds, and ProjectReports and LoadReportHistory rest on it. Nothing is kept between calls, so
 * each listing shows the folder as it is then.
 */
#include "core/ztReportHistory.h"

#include "core/ztGlobals.h"
#include "core/ztProjectLock.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>

namespace {

const QString kHtmlSuffix = QStringLiteral(".html");

} // namespace

QString ReportFolder(const TZTProject *project)
{
    return GetProjectFolder(project) + QStringLiteral("Reports/");
}

QList<TStoredReport> ProjectReports(const TZTProject *project, const QString &prefix)
{
    if (!project)
        return {};
    try {
        return ListStoredReports(ReportFolder(project), prefix);
    } catch (const vx::Error &) {
        return {}; // no project folder: no history
    }
}

QList<TStoredReport> ListStoredReports(const QString &folder, const QString &prefix)
{
    QList<TStoredReport> reports;
    const QDir dir(folder);
    const QStringList names = dir.entryList({prefix + QLatin1Char('*') + kHtmlSuffix}, QDir::Files);
    for (const QString &name : names) {
        // The number between prefix and ".html", nothing else: "analysis_x1"
        // or "analysis_1.html.html" are not reports of this kind.
        if (!name.startsWith(prefix, Qt::CaseInsensitive) || !name.endsWith(kHtmlSuffix, Qt::CaseInsensitive))
            continue;
        // With the prefix "analysis_", "analysis_2885.html" leaves "2885"; "analysis_.html" leaves
        // an empty text, which fails as a number.
        const QString middle = name.mid(prefix.size(), name.size() - prefix.size() - kHtmlSuffix.size());
        bool ok = false;
        const qint64 n = middle.toLongLong(&ok);
        // toLongLong itself accepts surrounding blanks and a leading plus sign, so both are
        // refused here.
        if (!ok || n <= 0 || middle.trimmed() != middle || middle.startsWith(QLatin1Char('+')))
            continue;
        reports << TStoredReport{n, dir.filePath(name)};
    }
    // Sorted as numbers, since by name "10" would come before "9".
    std::sort(reports.begin(), reports.end(),
              [](const TStoredReport &a, const TStoredReport &b) { return a.N < b.N; });
    return reports;
}

QDateTime ReportNumberToDateTime(qint64 ANumber)
{
    // A day has 1440 minutes: 2885 is 2 days and 5 minutes, which gives 1900-01-01 00:05.
    const QDate date = QDate(1899, 12, 30).addDays(ANumber / 1440);
    const QTime time = QTime(0, 0).addSecs(int(ANumber % 1440) * 60);
    return QDateTime(date, time);
}

QString ReportNumberCaption(qint64 n)
{
    // Without a format set in the program, the short format of the locale is used.
    return QLocale().toString(ReportNumberToDateTime(n), DateTimeFormat.isEmpty()
                                                             ? QLocale().dateTimeFormat(QLocale::ShortFormat)
                                                             : DateTimeFormat);
}

QString ReportHistoryFileName(const QString &AFolder, const QString &APrefix, TDateTime AWhen)
{
    return QDir(AFolder).filePath(APrefix + QString::number(vx::reportMinuteNumber(AWhen)) + kHtmlSuffix);
}

QList<TReportHistoryEntry> LoadReportHistory(const QString &AReportsFolder, const QString &APrefix)
{
    QList<TReportHistoryEntry> out;
    for (const TStoredReport &r : ListStoredReports(AReportsFolder, APrefix))
        out.append({r.N, r.FileName, ReportNumberCaption(r.N)});
    return out;
}

QStringList DeleteReportFiles(const QStringList &AFileNames)
{
    QStringList failed;
    // A file that is already gone counts as deleted, not as failed.
    for (const QString &name : AFileNames)
        if (QFile::exists(name) && !QFile::remove(name))
            failed << name;
    return failed;
}

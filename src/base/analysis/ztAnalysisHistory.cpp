/*
 * Turns stored analysis files into a dated list and into the project's rating history.
 * ListAnalysisHistory reads times from file names alone, while LoadRatingHistory opens each listed
 * file and writes one text line per usable analysis. RatingLine and ParseRatingLine share one date
 * format, so what one writes the other can read.
 */
#include "analysis/ztAnalysisHistory.h"

#include "core/ztClasses.h"
#include "generalutils/muClasses.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {
const QString kLineDateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
}

QDateTime HistoryNameTime(const QString &AFileName)
{
    const QString stem = QFileInfo(AFileName).completeBaseName().trimmed();
    // Twelve digits are needed, and anything behind them is ignored: "202403051430_2" gives 5
    // March 2024, 14:30.
    if (stem.size() < 12)
        return {};
    bool ok[5];
    const int year = stem.mid(0, 4).toInt(&ok[0]);
    const int month = stem.mid(4, 2).toInt(&ok[1]);
    const int day = stem.mid(6, 2).toInt(&ok[2]);
    const int hour = stem.mid(8, 2).toInt(&ok[3]);
    const int minute = stem.mid(10, 2).toInt(&ok[4]);
    for (bool b : ok)
        if (!b)
            return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute);
    // Digits alone are not enough: month 13 or hour 24 passes the number test and is turned down
    // here.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QString HistoryCaption(const QDateTime &AWhen)
{
    if (!AWhen.isValid())
        return {};
    return QLocale().toString(AWhen.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + AWhen.time().toString(QStringLiteral("hh:mm"));
}

QList<TAnalysisHistoryEntry> ListAnalysisHistory(const QString &AFolder)
{
    QList<TAnalysisHistoryEntry> entries;
    const QFileInfoList files = QDir(AFolder).entryInfoList({QStringLiteral("*.adb")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        TAnalysisHistoryEntry e;
        e.FileName = file.absoluteFilePath();
        e.When = HistoryNameTime(e.FileName);
        e.Caption = e.When.isValid() ? HistoryCaption(e.When) : file.completeBaseName();
        // A further analysis of the same minute: "_2" behind the time.
        const QString stem = file.completeBaseName().trimmed();
        // Position 12 follows the time and the suffix starts at 13, so "202403051430_2" adds "
        // (2)" to the caption.
        if (e.When.isValid() && stem.size() > 13 && stem.at(12) == QLatin1Char('_'))
            e.Caption += QStringLiteral(" (%1)").arg(stem.mid(13));
        entries << e;
    }
    return entries;
}

QList<TAnalysisHistoryEntry> LoadRatingHistory(TZTProject *AProject, const QString &AFolder)
{
    // Cleared first, so repeated loads do not pile up lines, and an empty folder leaves an empty
    // history.
    AProject->RatingHistory()->Clear();
    const QList<TAnalysisHistoryEntry> all = ListAnalysisHistory(AFolder);
    QList<TAnalysisHistoryEntry> read;
    for (const TAnalysisHistoryEntry &e : all) {
        TSiteAnalysisItem analysis;
        try {
            analysis.LoadFromFile(e.FileName);
        } catch (const std::exception &) {
            continue;
        }
        // A file can load without an exception and still be marked damaged; it is left out of both
        // the history and the returned list.
        if (analysis.LoadDamaged)
            continue;
        AProject->RatingHistory()->Add(RatingLine(analysis.Date, analysis.Rating));
        read << e;
    }
    return read;
}

QString RatingLine(TDateTime ADate, double ARating)
{
    // QString::number ignores the locale, so 72.5 is written as "72.50" on every system.
    return vx::toQDateTime(ADate).toString(kLineDateFormat) + QLatin1Char('=') + QString::number(ARating, 'f', 2);
}

bool ParseRatingLine(const QString &ALine, QDateTime &AWhen, double &ARating)
{
    const qsizetype eq = ALine.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    const QDateTime when = QDateTime::fromString(ALine.left(eq).trimmed(), kLineDateFormat);
    bool ok = false;
    const double rating = ALine.mid(eq + 1).trimmed().toDouble(&ok);
    if (!when.isValid() || !ok)
        return false;
    // The outputs are set only when both parts are valid, so a caller's values survive a false
    // result.
    AWhen = when;
    ARating = rating;
    return true;
}

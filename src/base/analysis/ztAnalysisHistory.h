#pragma once
// The analysis history: one ".adb" file per stored analysis in the project's
// "Analysis" folder, named by the minute it was saved (yyyymmddhhnn; a second
// analysis of the same minute gets "_2" and so on behind it).
#include "platform/DateTime.h"

#include <QDateTime>
#include <QList>
#include <QString>

class TZTProject;

struct TAnalysisHistoryEntry
{
    QString FileName;  // full path
    QDateTime When;    // from the name; invalid when the name holds no time
    QString Caption;   // the local short date, a blank and hh:mm
};

// The time a history file's name holds: characters 1 to 12 of the trimmed
// base name as year, month, day, hour and minute. Invalid when they are not.
QDateTime HistoryNameTime(const QString &AFileName);
// The list's caption of that time.
QString HistoryCaption(const QDateTime &AWhen);

// Every "*.adb" file of the folder, by name (that is, by time).
QList<TAnalysisHistoryEntry> ListAnalysisHistory(const QString &AFolder);

// Refills the project's RatingHistory from the files, one line "date=rating"
// per readable file (unreadable ones are skipped); returns the entries read.
QList<TAnalysisHistoryEntry> LoadRatingHistory(TZTProject *AProject, const QString &AFolder);

// A rating history line: the analysis date as "yyyy-MM-dd hh:mm:ss", "=" and
// the rating with a dot. ParseRatingLine gives false for a line of another form.
QString RatingLine(TDateTime ADate, double ARating);
bool ParseRatingLine(const QString &ALine, QDateTime &AWhen, double &ARating);

#pragma once
// A search engine reported for the database (one record of the engine table
// as an XML data packet) and the ";"-separated export of the database's
// engines.
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace vx {
class ClientDataSet;
}

// What the user describes of a missing engine.
struct TEngineReport
{
    QString Name;
    QString URL;
    int EngineType_ID = 0;
    int Country_ID = 0;
    int Language_ID = 0;
    QString Comments;
    QString SubURL;
    QString SubManualURL;
    QString RanStartURL;
    QString RanNextURL;
};

// The report file of the engine AName in AFolder: the name with its
// extension (from a final dot) replaced by ".xml", every character that
// cannot stand in a file name replaced by "_", never leaving the folder.
QString EngineReportFileName(const QString &AFolder, const QString &AName);

// Writes AReport as a one-record table with the fields of AEngineTable (the
// engine database's table) to AFileName; vx::Error when it cannot.
void WriteEngineReport(const TEngineReport &AReport, const vx::ClientDataSet &AEngineTable,
                       const QString &AFileName);

// Which engines the export takes.
struct TEngineExportFilter
{
    enum TSubmission { All, Automatic, Manual };
    TSubmission Submission = All;
    QSet<QString> Countries; // ticked country names
    QSet<QString> Languages; // ticked language names
};

// The lines of the export: ATitles (six captions), then one line per engine
// of the table (in its order) that passes the filter. ACountry and
// ALanguage name an ID.
QStringList EngineExportLines(vx::ClientDataSet &AEngineTable, const TEngineExportFilter &AFilter,
                              const QStringList &ATitles, const std::function<QString(int)> &ACountry,
                              const std::function<QString(int)> &ALanguage);

// Writes the lines (UTF-8, CR LF) to AFileName; vx::Error when it cannot.
void SaveEngineExport(const QStringList &ALines, const QString &AFileName);

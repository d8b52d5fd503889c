#pragma once
// The project's ranking history "Analysis/ranking.cds": one row per day,
// keyword, engine and URL with the position found. The website analysis and
// the ranking check write it, both through this class, and the ranking view
// and reports read it. The file is an SQLite database in the layout of
// CdsSqliteStore, so a client dataset can still read it whole; beside the six
// fields each row carries a number computed from its keyword and engine,
// indexed, so that a year of daily history is looked up without reading it all.
//
// Keys match without regard to letter case in every script ("Ä" finds "ä"):
// the matching is done in code, not by SQLite, whose NOCASE folds ASCII only.
// Values are cut to their field's size before they are looked up or stored.
#include "core/ClientDataSet.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

class TRankingData
{
public:
    // Field sizes in characters.
    static constexpr int URLSize = 100;
    static constexpr int DomainSize = 100;
    static constexpr int KeywordSize = 200;
    static constexpr int EngineSize = 100;

    struct Record
    {
        int QDate = 0; // whole days since 1899-12-30
        int Pos = 0;
        QString URL;
        QString Domain;
        QString Keyword;
        QString Engine;
    };

    static QString FileName(const QString &AAnalysisFolder); // folder + "ranking.cds"
    // Fields in file order.
    static void DefineFields(vx::ClientDataSet &ADataSet);
    // AValue as a field of ASize characters keeps it: cut, never inside a
    // character that takes two code units.
    static QString FieldValue(const QString &AValue, int ASize);

    // The records of AKeyword on AEngine (letter case ignored), in the order
    // they were first stored. None when the file does not exist; vx::Error
    // when it cannot be read.
    static QList<Record> ReadRecords(const QString &AFileName, const QString &AKeyword, const QString &AEngine);

    TRankingData();
    ~TRankingData();
    TRankingData(const TRankingData &) = delete;
    TRankingData &operator=(const TRankingData &) = delete;

    // Opens the file for writing. A missing file is created by End. A file
    // that cannot be read is kept as it is: Unreadable and LastError tell
    // why, and End then writes nothing.
    void Begin(const QString &AFileName);
    // Records a position for today (vx::Today): the row of today, AKeyword,
    // AEngine and AURL is updated (its spelling replaced) or one added. Kept
    // in memory until End. False (with LastError) outside Begin and End.
    bool Update(int APosition, const QString &AURL, const QString &ADomain, const QString &AEngine,
                const QString &AKeyword);
    // Writes what Update recorded in one transaction, creating the folder and
    // the file, and closes. False with LastError when nothing could be
    // written (the file stays as it was) or the file was unreadable.
    bool End();

    // ReadRecords of the open file, with the records of this writer that
    // End has not written yet.
    QList<Record> Records(const QString &AKeyword, const QString &AEngine) const;

    bool Active() const { return m_active; }
    bool Unreadable() const { return m_unreadable; }
    QString LastError() const { return m_lastError; }
    QString FileName() const { return m_fileName; }

private:
    void write();

    QString m_fileName;
    bool m_active = false;
    bool m_unreadable = false;
    QString m_lastError;
    std::vector<Record> m_pending;  // in the order first recorded
    QHash<QString, size_t> m_pendingAt; // folded keyword, engine and URL -> index
};

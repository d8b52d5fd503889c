#pragma once
// The project's ranking history "Analysis/ranking.cds": one row per day,
// keyword, engine and URL with the position found. The website analysis and
// the ranking check write it; both work on a client dataset over an SQLite
// file (CdsSqliteStore). Keys match without regard to letter case in every
// script ("Ä" finds "ä"): the matching is done in code, not by SQLite, whose
// own NOCASE folds ASCII only.
#include "core/ClientDataSet.h"

#include <QString>

class TRankingData
{
public:
    static QString FileName(const QString &AAnalysisFolder); // folder + "ranking.cds"
    // Fields in file order.
    static void DefineFields(vx::ClientDataSet &ADataSet);

    TRankingData();

    vx::ClientDataSet &DataSet() { return m_dataSet; }

    // Opens the file for writing. A missing file gives an empty table that
    // End creates. A file that cannot be read also gives an empty table, but
    // End then leaves the file alone: Unreadable and LastError tell why.
    void Begin(const QString &AFileName);
    // The row of today (vx::Today), AKeyword and AEngine is updated, or one
    // appended, with the position, URL and domain. False (with LastError)
    // when the row could not be written; the run goes on.
    bool Update(int APosition, const QString &AURL, const QString &ADomain, const QString &AEngine,
                const QString &AKeyword);
    // The same with the URL as a fourth key field, as the ranking check records
    // every URL it finds.
    bool UpdateURL(int APosition, const QString &AURL, const QString &ADomain, const QString &AEngine,
                   const QString &AKeyword);
    // Writes what changed, creating the folder, and closes the table. False
    // with LastError when it could not be written or the file was unreadable.
    bool End();

    bool Active() const { return m_dataSet.Active(); }
    bool Unreadable() const { return m_unreadable; }
    QString LastError() const { return m_lastError; }

private:
    bool upsert(const QString &AKeyFields, const QVariantList &AKeys, int APosition, const QString &AURL,
                const QString &ADomain, const QString &AEngine, const QString &AKeyword);

    vx::ClientDataSet m_dataSet;
    QString m_fileName;
    bool m_unreadable = false;
    QString m_lastError;
};

#pragma once
// A rank cache of the backlinks analyzer: one row per host (without "www.",
// looked up without regard to case) with the rank last fetched and the day
// of the fetch, in an SQLite file in the data folder ("pageranks.cds",
// "alexaranks.cds"). A rank is fetched again when its row is older than the
// cache's age limit.
#include <QString>

#include <memory>
#include <optional>

namespace vx {
class SqliteConnection;
}

class TBackLinksRankCache
{
public:
    // AMaxAgeDays: a row older than this (today minus its day) is stale.
    TBackLinksRankCache(QString AFileName, int AMaxAgeDays);
    ~TBackLinksRankCache();

    // Opens the file; a damaged one is put aside (".damaged") and replaced by
    // an empty cache. False when no cache could be made (look-ups then say
    // "fetch" and writes fail).
    bool Open();
    bool IsOpen() const { return bool(m_conn); }
    QString FileName() const { return m_fileName; }

    // Whether the host's rank is to be fetched on ADay (a whole day number):
    // no row, or a row more than the age limit old.
    bool NeedsFetch(const QString &AHost, int ADay) const;
    struct TRow
    {
        qint64 Rank = 0;
        int Day = 0;
    };
    std::optional<TRow> Find(const QString &AHost) const;
    // Writes the host's row; vx::Error when it cannot be written.
    void Store(const QString &AHost, qint64 ARank, int ADay);

    // The key of a host: the name without a leading "www.", lower case.
    static QString Key(const QString &AHost);

private:
    void create();

    QString m_fileName;
    int m_maxAge;
    std::unique_ptr<vx::SqliteConnection> m_conn;
};

#pragma once
// A client-dataset table kept in an SQLite database file, for large tables
// that grow a little on every run (the ranking history). Rows are written one
// by one from the dataset's change list inside one transaction, so a save
// costs what changed, and rows that another dataset added to the same file
// since this one loaded it stay. Field definitions and packet parameters are
// kept beside the rows in their XML packet form.
//
//   ClientDataSet ds;
//   ds.SetStore(std::make_unique<vx::CdsSqliteStore>(folder + "ranking.cds"));
//   ds.Open();   // vx::Error for a file that is not such a database
//   ...          // Append / Edit / Delete
//   ds.Save();   // the changes only, all or nothing
//
// Values are bound as parameters; only field names, quoted, enter the SQL.
// Nested tables cannot be stored.
#include "core/CdsStore.h"

#include <QHash>
#include <QString>

namespace vx {

class CdsSqliteStore final : public CdsStore
{
public:
    explicit CdsSqliteStore(QString fileName);

    QString location() const override { return m_fileName; }
    bool exists() const override;
    // The rows in the order they were first stored, each carrying its
    // database row number as its id.
    CdsPacket load() override;
    // A file without the table, or with other field definitions, is written
    // whole; otherwise the changes are applied. Throws vx::Error and leaves
    // the file as it was when anything fails.
    void save(const CdsPacket &packet, const std::vector<CdsChange> &changes) override;

    // Whether Qt's SQLite driver is installed.
    static bool driverAvailable();

private:
    QString m_fileName;
    // Dataset row id -> database row number, for rows read or written here.
    QHash<quint64, qint64> m_rowOf;
};

} // namespace vx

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
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlDatabase;

namespace vx {

// A connection of its own to one database file for as long as the object
// lives. vx::Error when the file cannot be opened.
class SqliteConnection
{
public:
    SqliteConnection(const QString &fileName, bool readOnly);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    QSqlDatabase db() const;

private:
    QString m_name;
};

// Prepares sql, binds the values in order and runs it; vx::Error with the
// driver's text when that fails.
QSqlQuery sqliteExec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds = {});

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

    // The tables of a file: the rows, one column per field named like it,
    // and the packet's field definitions and parameters.
    static const QString RowTable;  // "cds_rows"
    static const QString MetaTable; // "cds_meta"
    // The field definitions kept in MetaTable; vx::Error when there are none.
    static CdsPacket storedFields(const QSqlDatabase &db);

private:
    QString m_fileName;
    // Dataset row id -> database row number, for rows read or written here.
    QHash<quint64, qint64> m_rowOf;
};

} // namespace vx

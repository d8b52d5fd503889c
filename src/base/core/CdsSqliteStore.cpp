/*
 * Keeps a data packet in an SQLite file, with the rows in one table and the field definitions, as
 * an XML packet, in another. Loading reads the definitions first, because they supply the columns
 * to select and the type of each value. Saving works in one transaction and either rebuilds the
 * row table, when the definitions differ, or writes just the rows named in the change list. A map
 * from packet row IDs to SQLite rowids ties a load to the saves after it, and is replaced only
 * once the operation has succeeded.
 */
#include "core/CdsSqliteStore.h"

#include "core/CdsXmlPacket.h"
#include "platform/Errors.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <unordered_map>
#include <unordered_set>

namespace vx {

namespace {

const QString kDriver = QStringLiteral("QSQLITE");
// These are references because the strings are defined further down and may not be constructed yet
// at this point; a copy could read an unbuilt string.
const QString &kMetaTable = CdsSqliteStore::MetaTable;
const QString &kRowTable = CdsSqliteStore::RowTable;
const QString kPacketKey = QStringLiteral("packet");

// Doubles embedded quotes, so a field called a"b becomes "a""b" and names with spaces or SQL
// keywords work as columns.
QString quoted(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// An empty value becomes NULL and a bool 0 or 1, which fromSql turns back. A nested table throws,
// and inside save that rolls the whole transaction back.
QVariant toSql(const CdsValue &v)
{
    struct Visitor
    {
        QVariant operator()(std::monostate) const { return {}; }
        QVariant operator()(qint64 i) const { return QVariant(qlonglong(i)); }
        QVariant operator()(double d) const { return QVariant(d); }
        QVariant operator()(bool b) const { return QVariant(qlonglong(b ? 1 : 0)); }
        QVariant operator()(const QString &s) const { return QVariant(s); }
        QVariant operator()(const QByteArray &b) const { return QVariant(b); }
        QVariant operator()(const std::shared_ptr<const CdsPacket> &) const
        {
            throw Error(QStringLiteral("Nested tables cannot be kept in a database file."));
        }
    };
    return std::visit(Visitor{}, v);
}

// The type has to come from the stored field definitions, since save creates the columns without
// one. NULL gives an empty value for every type.
CdsValue fromSql(const QVariant &v, CdsFieldType type)
{
    if (v.isNull())
        return {};
    switch (cdsValueKind(type)) {
    case CdsValueKind::Int: return qint64(v.toLongLong());
    case CdsValueKind::Float: return v.toDouble();
    case CdsValueKind::Bool: return v.toLongLong() != 0;
    case CdsValueKind::Text: return v.toString();
    case CdsValueKind::Bytes: return v.toByteArray();
    default: return {};
    }
}

// The field definitions and parameters of a packet, without rows.
QByteArray metadataOf(const CdsPacket &packet, bool withParams)
{
    CdsPacket meta;
    meta.fields = packet.fields;
    // Parameters and the auto-increment value are left out when save compares definitions;
    // otherwise a change in them alone would rewrite every row.
    if (withParams) {
        meta.params = packet.params;
        meta.autoIncValue = packet.autoIncValue;
    }
    return cdsWriteXmlPacket(meta);
}

bool hasTable(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery q = sqliteExec(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                      {name});
    return q.next();
}

// Columns follow the field order, which the value lists of rowValues and the read loop in load
// depend on.
QString columnList(const CdsPacket &packet)
{
    QStringList cols;
    for (const CdsFieldDef &f : packet.fields)
        cols << quoted(f.name);
    return cols.join(QStringLiteral(", "));
}

QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Yields exactly fieldCount values to match the placeholders: a row with 2 values in a table of 3
// fields gets NULL for the third, and surplus values are dropped.
QVariantList rowValues(const CdsRow &row, int fieldCount)
{
    QVariantList values;
    for (int i = 0; i < fieldCount; ++i)
        values << (size_t(i) < row.values.size() ? toSql(row.values[size_t(i)]) : QVariant());
    return values;
}

} // namespace

SqliteConnection::SqliteConnection(const QString &fileName, bool readOnly)
{
    static std::atomic<int> counter{0};
    // Qt registers connections by name and replaces one whose name is reused, so the counter gives
    // each object its own.
    m_name = QStringLiteral("vx_cds_sqlite_%1").arg(++counter);
    // Carries the message out of the inner block. The database handle must be gone before
    // removeDatabase, or Qt regards the connection as still in use.
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, m_name);
        db.setDatabaseName(fileName);
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            error = db.lastError().text();
    }
    if (!error.isEmpty()) {
        // A constructor that throws gets no destructor call, so the registration is removed here.
        QSqlDatabase::removeDatabase(m_name);
        throw Error(QStringLiteral("Cannot open the data file \"%1\": %2").arg(fileName, error));
    }
}

SqliteConnection::~SqliteConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

// Returns a handle to the registered connection without opening it. Callers must drop their
// handles and queries before this object dies; in load and save they are declared after it and so
// are destroyed first.
QSqlDatabase SqliteConnection::db() const
{
    return QSqlDatabase::database(m_name, false);
}

// Binds the values by position, in list order. The returned query stands before its first record,
// so readers call next() first.
QSqlQuery sqliteExec(const QSqlDatabase &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw Error(q.lastError().text());
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw Error(q.lastError().text());
    return q;
}

const QString CdsSqliteStore::RowTable = QStringLiteral("cds_rows");
const QString CdsSqliteStore::MetaTable = QStringLiteral("cds_meta");

// The message thrown here is only a fragment, because load wraps it in a sentence that names the
// file.
CdsPacket CdsSqliteStore::storedFields(const QSqlDatabase &db)
{
    QSqlQuery meta = sqliteExec(db, QStringLiteral("SELECT value FROM %1 WHERE name = ?").arg(kMetaTable), {kPacketKey});
    if (!meta.next())
        throw Error(QStringLiteral("its field definitions are missing"));
    CdsPacket packet = cdsReadXmlPacket(meta.value(0).toByteArray());
    packet.rows.clear();
    return packet;
}

CdsSqliteStore::CdsSqliteStore(QString fileName) : m_fileName(std::move(fileName)) {}

bool CdsSqliteStore::driverAvailable()
{
    return QSqlDatabase::isDriverAvailable(kDriver);
}

bool CdsSqliteStore::exists() const { return QFileInfo(m_fileName).isFile(); }

CdsPacket CdsSqliteStore::load()
{
    if (!driverAvailable())
        throw Error(QStringLiteral("The SQLite driver of Qt is not installed (Debian package libqt6sql6-sqlite)."));
    if (!exists())
        throw Error(QStringLiteral("The data file \"%1\" does not exist.").arg(m_fileName));
    SqliteConnection connection(m_fileName, true);
    CdsPacket packet;
    QHash<quint64, qint64> rowOf;
    try {
        const QSqlDatabase db = connection.db();
        packet = storedFields(db);
        packet.storeRowIds = true;
        const int width = int(packet.fields.size());
        // The comma depends on the width: without fields the statement selects just the rowid.
        QSqlQuery rows = sqliteExec(db, QStringLiteral("SELECT rowid%1%2 FROM %3 ORDER BY rowid")
                                     .arg(width ? QStringLiteral(", ") : QString(), columnList(packet), kRowTable));
        while (rows.next()) {
            auto row = std::make_unique<CdsRow>();
            row->id = quint64(rows.value(0).toLongLong());
            row->values.reserve(size_t(width));
            // Column 0 is the rowid, so field i sits in column i + 1.
            for (int i = 0; i < width; ++i)
                row->values.push_back(fromSql(rows.value(i + 1), packet.fields[i].type));
            rowOf.insert(row->id, qint64(row->id));
            packet.rows.push_back(std::move(row));
        }
    } catch (const Error &e) {
        throw Error(QStringLiteral("The data file \"%1\" cannot be read as a data table: %2")
                        .arg(m_fileName, e.message()));
    }
    // Reached only after a complete read; a failed load leaves the previous map in place.
    m_rowOf = std::move(rowOf);
    return packet;
}

void CdsSqliteStore::save(const CdsPacket &packet, const std::vector<CdsChange> &changes)
{
    if (!driverAvailable())
        throw Error(QStringLiteral("The SQLite driver of Qt is not installed (Debian package libqt6sql6-sqlite)."));
    SqliteConnection connection(m_fileName, false);
    QSqlDatabase db = connection.db();
    // Works on a copy, so that a rollback leaves the map matching what the file still holds.
    QHash<quint64, qint64> rowOf = m_rowOf;
    const int width = int(packet.fields.size());
    const QString insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(kRowTable, columnList(packet), placeholders(width));
    if (!db.transaction())
        throw Error(QStringLiteral("Cannot write the data file \"%1\": %2").arg(m_fileName, db.lastError().text()));
    try {
        // A rebuild is the default and covers a new file, a missing table and a missing definition
        // entry.
        bool whole = true;
        if (hasTable(db, kMetaTable) && hasTable(db, kRowTable)) {
            QSqlQuery meta = sqliteExec(db, QStringLiteral("SELECT value FROM %1 WHERE name = ?").arg(kMetaTable),
                                 {kPacketKey});
            if (meta.next()) {
                const CdsPacket stored = cdsReadXmlPacket(meta.value(0).toByteArray());
                // The stored packet is read and written again, so both sides come from the same
                // XML writer and differ only if the definitions do.
                whole = metadataOf(stored, false) != metadataOf(packet, false);
            }
        }
        if (whole) {
            sqliteExec(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(kRowTable));
            sqliteExec(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(kRowTable, columnList(packet)));
            sqliteExec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name TEXT PRIMARY KEY, value BLOB)").arg(kMetaTable));
            const QString insertWithId = QStringLiteral("INSERT INTO %1 (rowid%2%3) VALUES (?%4%5)")
                                             .arg(kRowTable, width ? QStringLiteral(", ") : QString(), columnList(packet),
                                                  width ? QStringLiteral(", ") : QString(), placeholders(width));
            rowOf.clear();
            for (const auto &row : packet.rows) {
                // In a rebuild the packet's row ID becomes the rowid, so two rows with the same ID
                // make the insert fail and the save roll back.
                QVariantList values{QVariant(qlonglong(row->id))};
                values << rowValues(*row, width);
                sqliteExec(db, insertWithId, values);
                rowOf.insert(row->id, qint64(row->id));
            }
        } else {
            std::unordered_map<quint64, const CdsRow *> present;
            for (const auto &row : packet.rows)
                present.emplace(row->id, row.get());
            std::unordered_set<quint64> done;
            QStringList assignments;
            for (const CdsFieldDef &f : packet.fields)
                assignments << quoted(f.name) + QStringLiteral(" = ?");
            const QString updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                          .arg(kRowTable, assignments.join(QStringLiteral(", ")));
            const QString deleteSql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(kRowTable);
            // A row's last state counts once, however many changes led to it.
            for (const CdsChange &change : changes) {
                // A row that was added, edited and deleted since the last save has three changes.
                // The first finds it neither present nor known and writes nothing; the other two
                // are skipped.
                if (!done.insert(change.rowId).second)
                    continue;
                const auto it = present.find(change.rowId);
                const bool known = rowOf.contains(change.rowId);
                if (it == present.end()) {
                    if (known)
                        sqliteExec(db, deleteSql, {QVariant(qlonglong(rowOf.take(change.rowId)))});
                } else if (known) {
                    QVariantList values = rowValues(*it->second, width);
                    // The rowid goes last because the WHERE placeholder follows those of the
                    // assignments.
                    values << QVariant(qlonglong(rowOf.value(change.rowId)));
                    sqliteExec(db, updateSql, values);
                } else {
                    QSqlQuery q = sqliteExec(db, insertSql, rowValues(*it->second, width));
                    // SQLite picks the rowid here and it may differ from the packet's ID: row 12
                    // may land at rowid 9, and later updates and deletes must then address 9.
                    rowOf.insert(change.rowId, q.lastInsertId().toLongLong());
                }
            }
        }
        // Runs after both branches, since parameters or the auto-increment value may have changed
        // while the fields did not.
        sqliteExec(db, QStringLiteral("INSERT OR REPLACE INTO %1 (name, value) VALUES (?, ?)").arg(kMetaTable),
            {kPacketKey, metadataOf(packet, true)});
        if (!db.commit())
            throw Error(db.lastError().text());
    } catch (const Error &e) {
        db.rollback();
        throw Error(QStringLiteral("Cannot write the data file \"%1\": %2").arg(m_fileName, e.message()));
    }
    m_rowOf = std::move(rowOf);
}

} // namespace vx

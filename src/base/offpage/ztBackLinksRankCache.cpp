/*
 * Keeps the last known rank of each host in a small SQLite file and tells whether it is due for
 * another fetch. Open has to come first: it makes the connection that Find and Store work through,
 * and a null connection is the closed state. Host names pass through Key on both reading and
 * writing, so both sides meet on the same row. Reading treats an error as no row, while Store
 * throws.
 */
#include "offpage/ztBackLinksRankCache.h"

#include "core/CdsSqliteStore.h"
#include "platform/Errors.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
// Compared letter for letter with the text SQLite keeps in sqlite_master. Even a changed space
// makes Open treat existing files as foreign and put them aside.
const QString kTable = QStringLiteral("CREATE TABLE ranks (domain TEXT PRIMARY KEY COLLATE NOCASE, "
                                      "rank INTEGER NOT NULL, day INTEGER NOT NULL)");
const QString kIndex = QStringLiteral("sqlite_autoindex_ranks_1"); // of the primary key
} // namespace

TBackLinksRankCache::TBackLinksRankCache(QString AFileName, int AMaxAgeDays)
    : m_fileName(std::move(AFileName)), m_maxAge(AMaxAgeDays)
{
}

TBackLinksRankCache::~TBackLinksRankCache() = default;

QString TBackLinksRankCache::Key(const QString &AHost)
{
    QString host = AHost.trimmed().toLower();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host.left(64);
}

void TBackLinksRankCache::create()
{
    m_conn = std::make_unique<vx::SqliteConnection>(m_fileName, false);
    const QSqlDatabase db = m_conn->db();
    // SQLite stores the statement without IF NOT EXISTS, so a table made here still equals kTable
    // below.
    vx::sqliteExec(db, QString(kTable).replace(QLatin1String("CREATE TABLE"), QLatin1String("CREATE TABLE IF NOT EXISTS")));
    // A file that is no such database, is damaged, or holds more or other
    // than our table (other columns, a view, rules of its own) fails here,
    // not at a write.
    QSqlQuery check = vx::sqliteExec(db, QStringLiteral("PRAGMA quick_check"));
    if (!check.next() || check.value(0).toString() != QLatin1String("ok"))
        throw vx::Error(QStringLiteral("The rank cache \"%1\" is damaged.").arg(m_fileName));
    QSqlQuery objects = vx::sqliteExec(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master"));
    while (objects.next()) {
        const QString type = objects.value(0).toString(), name = objects.value(1).toString();
        if (!(type == QLatin1String("table") && name == QLatin1String("ranks") && objects.value(2).toString() == kTable)
            && !(type == QLatin1String("index") && name == kIndex))
            throw vx::Error(QStringLiteral("The rank cache \"%1\" holds other data.").arg(m_fileName));
    }
}

bool TBackLinksRankCache::Open()
{
    m_conn.reset();
    try {
        create();
        return true;
    } catch (const vx::Error &) {
        // The connection has to be gone before the file is renamed or removed.
        m_conn.reset();
    }
    // Damaged: keep it aside for the user and start empty.
    const QString aside = m_fileName + QStringLiteral(".damaged");
    // QFile::rename does not overwrite, so an earlier copy put aside must go first.
    QFile::remove(aside);
    if (!QFile::rename(m_fileName, aside))
        QFile::remove(m_fileName);
    try {
        create();
        return true;
    } catch (const vx::Error &) {
        m_conn.reset();
        return false;
    }
}

std::optional<TBackLinksRankCache::TRow> TBackLinksRankCache::Find(const QString &AHost) const
{
    if (!m_conn)
        return std::nullopt;
    try {
        QSqlQuery q = vx::sqliteExec(m_conn->db(), QStringLiteral("SELECT rank, day FROM ranks WHERE domain = ?"),
                                     {Key(AHost)});
        if (q.next())
            return TRow{q.value(0).toLongLong(), q.value(1).toInt()};
    } catch (const vx::Error &) {
    }
    return std::nullopt;
}

// With a limit of 30, a row of day 100 is still good on day 130 and is fetched on day 131. A row
// dated after ADay gives a negative age and counts as fresh.
bool TBackLinksRankCache::NeedsFetch(const QString &AHost, int ADay) const
{
    const std::optional<TRow> row = Find(AHost);
    return !row || ADay - row->Day > m_maxAge;
}

void TBackLinksRankCache::Store(const QString &AHost, qint64 ARank, int ADay)
{
    if (!m_conn)
        throw vx::Error(QStringLiteral("The rank cache \"%1\" is not open.").arg(m_fileName));
    vx::sqliteExec(m_conn->db(),
                   QStringLiteral("INSERT INTO ranks (domain, rank, day) VALUES (?, ?, ?) "
                                  "ON CONFLICT(domain) DO UPDATE SET rank = excluded.rank, day = excluded.day"),
                   {Key(AHost), ARank, ADay});
}

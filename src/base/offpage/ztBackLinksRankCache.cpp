#include "offpage/ztBackLinksRankCache.h"

#include "core/CdsSqliteStore.h"
#include "platform/Errors.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
const QString kStoreRow = QStringLiteral("INSERT INTO ranks (domain, rank, day) VALUES (?, ?, ?) "
                                         "ON CONFLICT(domain) DO UPDATE SET rank = excluded.rank, day = excluded.day");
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
    vx::sqliteExec(m_conn->db(), QStringLiteral("CREATE TABLE IF NOT EXISTS ranks ("
                                                "domain TEXT PRIMARY KEY COLLATE NOCASE, "
                                                "rank INTEGER NOT NULL, day INTEGER NOT NULL)"));
    // A file that is no such database, or holds another "ranks" than ours
    // (other columns, a view, rules of its own), fails here, not at the first
    // write: a write is tried and taken back.
    vx::sqliteExec(m_conn->db(), QStringLiteral("SAVEPOINT probe"));
    try {
        vx::sqliteExec(m_conn->db(), kStoreRow, {QString(), 0, 0});
    } catch (const vx::Error &) {
        vx::sqliteExec(m_conn->db(), QStringLiteral("ROLLBACK TO probe"));
        throw;
    }
    vx::sqliteExec(m_conn->db(), QStringLiteral("ROLLBACK TO probe"));
    vx::sqliteExec(m_conn->db(), QStringLiteral("RELEASE probe"));
}

bool TBackLinksRankCache::Open()
{
    m_conn.reset();
    try {
        create();
        return true;
    } catch (const vx::Error &) {
        m_conn.reset();
    }
    // Damaged: keep it aside for the user and start empty.
    const QString aside = m_fileName + QStringLiteral(".damaged");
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

bool TBackLinksRankCache::NeedsFetch(const QString &AHost, int ADay) const
{
    const std::optional<TRow> row = Find(AHost);
    return !row || ADay - row->Day > m_maxAge;
}

void TBackLinksRankCache::Store(const QString &AHost, qint64 ARank, int ADay)
{
    if (!m_conn)
        throw vx::Error(QStringLiteral("The rank cache \"%1\" is not open.").arg(m_fileName));
    vx::sqliteExec(m_conn->db(), kStoreRow, {Key(AHost), ARank, ADay});
}

/*
 * Keeps a ranking history in an SQLite file and answers lookups by keyword and engine. Begin
 * checks an existing file, Update collects positions in memory, and End passes them to write,
 * which stores them in one transaction. ReadRecords looks only at the file, while Records lays the
 * pending records over its result. Both sides first narrow by a number hashed from keyword and
 * engine, then compare the texts, so reading and writing must cut and fold values alike. Begin and
 * End turn vx::Error into LastError; ReadRecords and Records let it reach the caller.
 */
#include "core/ztRankingData.h"

#include "core/CdsSqliteStore.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The name is part of the file: after a rename hasKeyColumn would miss the old column and
// prepareKeys would add a second one.
const QString kKeyColumn = QStringLiteral("vx_key");
const QString kKeyIndex = QStringLiteral("vx_ranking_key");
// recordOf reads these by position and the INSERT in write binds in this order, so all three must
// change together.
const QString kColumns = QStringLiteral("\"QDATE\", \"POS\", \"URL\", \"DOMAIN\", \"KEYWORD\", \"ENGINE\"");
const char *const kFieldNames[] = {"QDATE", "POS", "URL", "DOMAIN", "KEYWORD", "ENGINE"};
// Stands between joined texts so that "ab" + "c" and "a" + "bc" do not give the same key.
constexpr QChar kSeparator(0x1f);

// The stored keys are hashed from this result, so another way of folding would make the keys
// already in files useless.
QString fold(const QString &text)
{
    return text.toCaseFolded();
}

// The indexed number of a keyword and engine: FNV-1a over their folded
// texts. It is stored in the file, so it must never change.
qint64 keyOf(const QString &keyword, const QString &engine)
{
    // Each step takes in a whole UTF-16 code unit, not a byte, and the product wraps modulo 2^64,
    // as unsigned arithmetic does.
    quint64 h = 14695981039346656037ull;
    auto add = [&h](const QString &text) {
        for (const QChar c : text) {
            h ^= c.unicode();
            h *= 1099511628211ull;
        }
    };
    add(fold(keyword));
    add(QString(kSeparator));
    add(fold(engine));
    // SQLite integers are signed, so the same 64 bits are kept as qint64; a negative key is
    // normal.
    return qint64(h);
}

// Decides every match after the key has narrowed the rows, because two different texts can share a
// key. The exact comparison comes first and spares folding both texts when the spelling is the
// same.
bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseSensitive) == 0 || fold(a) == fold(b);
}

QString rowsTable()
{
    return vx::CdsSqliteStore::RowTable;
}

// The file is a ranking history: the field definitions and the rows are there.
void checkTables(const QSqlDatabase &db)
{
    const vx::CdsPacket stored = vx::CdsSqliteStore::storedFields(db);
    // Further fields are accepted; only a missing one of the six refuses the file.
    for (const char *name : kFieldNames)
        if (stored.fieldIndex(QLatin1String(name)) < 0)
            throw vx::Error(QStringLiteral("it has no field %1").arg(QLatin1String(name)));
    QSqlQuery rows = vx::sqliteExec(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                    {rowsTable()});
    if (!rows.next())
        throw vx::Error(QStringLiteral("its rows are missing"));
}

bool hasKeyColumn(const QSqlDatabase &db)
{
    // Column 1 of each table_info row is the column's name.
    QSqlQuery q = vx::sqliteExec(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(rowsTable()));
    while (q.next())
        if (q.value(1).toString() == kKeyColumn)
            return true;
    return false;
}

// Adds the key column and its index when the file lacks them, and fills the
// key of rows another writer stored without it. Inside the caller's transaction.
void prepareKeys(const QSqlDatabase &db)
{
    const bool hadColumn = hasKeyColumn(db);
    if (!hadColumn)
        vx::sqliteExec(db, QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2 INTEGER").arg(rowsTable(), kKeyColumn));
    // In a file that had no key column this finds every row, since ALTER TABLE leaves the new
    // column NULL; later it finds only rows added without a key.
    QSqlQuery missing = vx::sqliteExec(
        db, QStringLiteral("SELECT rowid, \"KEYWORD\", \"ENGINE\" FROM \"%1\" WHERE %2 IS NULL").arg(rowsTable(), kKeyColumn));
    // The keys are gathered first and written after the loop, so the UPDATE does not change rows
    // the SELECT is still walking through.
    QList<QPair<qint64, qint64>> keys;
    while (missing.next())
        keys.append({missing.value(0).toLongLong(), keyOf(missing.value(1).toString(), missing.value(2).toString())});
    if (!keys.isEmpty()) {
        QSqlQuery set(db);
        if (!set.prepare(QStringLiteral("UPDATE \"%1\" SET %2 = ? WHERE rowid = ?").arg(rowsTable(), kKeyColumn)))
            throw vx::Error(set.lastError().text());
        for (const auto &[row, key] : keys) {
            set.addBindValue(key);
            set.addBindValue(row);
            if (!set.exec())
                throw vx::Error(set.lastError().text());
        }
    }
    // Covers both conditions of the lookup in write, key and day. IF NOT EXISTS lets this run
    // before every write.
    vx::sqliteExec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON \"%2\" (%3, \"QDATE\")")
                           .arg(kKeyIndex, rowsTable(), kKeyColumn));
}

// Opens the history for writing and runs AWork inside one transaction, after
// the keys are in place; nothing of it stays when anything fails.
void writeKeyed(const QString &fileName, const std::function<void(const QSqlDatabase &)> &AWork)
{
    vx::SqliteConnection connection(fileName, false);
    QSqlDatabase db = connection.db();
    // Checked before the transaction starts, so a file that is no ranking history is refused
    // unchanged.
    checkTables(db);
    if (!db.transaction())
        throw vx::Error(db.lastError().text());
    try {
        // Must come before AWork: a row without a key would not be found by it, and today's
        // position would be inserted a second time.
        prepareKeys(db);
        AWork(db);
        if (!db.commit())
            throw vx::Error(db.lastError().text());
    } catch (const vx::Error &) {
        // Also takes back a key column or index just added, since SQLite's schema changes belong
        // to the transaction. A failed commit ends here too.
        db.rollback();
        throw;
    }
}

// Expects q to stand on a row whose first six columns are kColumns; a NULL reads as 0 or an empty
// text.
TRankingData::Record recordOf(const QSqlQuery &q)
{
    TRankingData::Record r;
    r.QDate = q.value(0).toInt();
    r.Pos = q.value(1).toInt();
    r.URL = q.value(2).toString();
    r.Domain = q.value(3).toString();
    r.Keyword = q.value(4).toString();
    r.Engine = q.value(5).toString();
    return r;
}

// A file of no bytes holds no history yet: it is treated as missing.
bool hasHistory(const QString &fileName)
{
    // SQLite opens a file of no bytes as an empty database, which has none of the tables
    // checkTables asks for.
    const QFileInfo info(fileName);
    return info.exists() && info.size() > 0;
}

QString unreadable(const QString &fileName, const QString &reason)
{
    return QStringLiteral("The ranking history \"%1\" cannot be read: %2").arg(fileName, reason);
}

// Creates an empty history file as a client dataset writes one.
void createFile(const QString &fileName)
{
    // DefineFields declares only the six fields; the key column follows when prepareKeys first
    // runs on the file.
    vx::ClientDataSet ds;
    TRankingData::DefineFields(ds);
    ds.CreateDataSet();
    ds.SetStore(std::make_unique<vx::CdsSqliteStore>(fileName));
    ds.Save();
}

} // namespace

// "Analysis" and "Analysis/" give the same name; an empty folder gives the bare "ranking.cds", not
// a path from the root.
QString TRankingData::FileName(const QString &AAnalysisFolder)
{
    QString folder = AAnalysisFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("ranking.cds");
}

void TRankingData::DefineFields(vx::ClientDataSet &ADataSet)
{
    using vx::CdsFieldType;
    ADataSet.ClearFieldDefs();
    ADataSet.AddFieldDef(QStringLiteral("QDATE"), CdsFieldType::Integer);
    ADataSet.AddFieldDef(QStringLiteral("POS"), CdsFieldType::Integer);
    ADataSet.AddFieldDef(QStringLiteral("URL"), CdsFieldType::String, URLSize);
    ADataSet.AddFieldDef(QStringLiteral("DOMAIN"), CdsFieldType::String, DomainSize);
    ADataSet.AddFieldDef(QStringLiteral("KEYWORD"), CdsFieldType::String, KeywordSize);
    ADataSet.AddFieldDef(QStringLiteral("ENGINE"), CdsFieldType::String, EngineSize);
}

// Sizes count UTF-16 code units. With ASize 3, "ab" followed by a two-unit character has size 4;
// the unit at index 2 is a high surrogate, so n drops to 2 and "ab" is left.
QString TRankingData::FieldValue(const QString &AValue, int ASize)
{
    if (AValue.size() <= ASize)
        return AValue;
    qsizetype n = ASize;
    if (n > 0 && AValue.at(n - 1).isHighSurrogate())
        --n;
    return AValue.left(n);
}

QList<TRankingData::Record> TRankingData::ReadRecords(const QString &AFileName, const QString &AKeyword,
                                                      const QString &AEngine)
{
    if (!hasHistory(AFileName))
        return {};
    // Stored values were cut the same way, so a keyword of 250 characters still finds the row that
    // holds its first 200.
    const QString keyword = FieldValue(AKeyword, KeywordSize);
    const QString engine = FieldValue(AEngine, EngineSize);
    QList<QPair<qint64, Record>> rows; // rowid, record
    try {
        vx::SqliteConnection connection(AFileName, true);
        const QSqlDatabase db = connection.db();
        checkTables(db);
        // Filters by text for all three queries below: after the key lookup it drops hash
        // collisions, in the full scans it does the whole matching. Column 6 is the rowid that
        // follows the six fields.
        auto collect = [&](QSqlQuery q) {
            while (q.next()) {
                Record r = recordOf(q);
                if (sameText(r.Keyword, keyword) && sameText(r.Engine, engine))
                    rows.append({q.value(6).toLongLong(), std::move(r)});
            }
        };
        const QString select = QStringLiteral("SELECT %1, rowid FROM \"%2\"").arg(kColumns, rowsTable());
        if (hasKeyColumn(db)) {
            collect(vx::sqliteExec(db, select + QStringLiteral(" WHERE %1 = ?").arg(kKeyColumn), {keyOf(keyword, engine)}));
            // Rows a plain client dataset added since the key column was made.
            collect(vx::sqliteExec(db, select + QStringLiteral(" WHERE %1 IS NULL").arg(kKeyColumn)));
            // The two queries deliver their rows one after the other; sorting by rowid restores
            // the order of storing across both.
            std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        } else {
            // The file is open read only, so the key column cannot be added here and the whole
            // table is read instead.
            collect(vx::sqliteExec(db, select + QStringLiteral(" ORDER BY rowid")));
        }
    } catch (const vx::Error &e) {
        throw vx::Error(unreadable(AFileName, e.message()));
    }
    QList<Record> out;
    out.reserve(rows.size());
    for (auto &row : rows)
        out.append(std::move(row.second));
    return out;
}

TRankingData::TRankingData() = default;
// Writes nothing: records still pending are dropped unless End ran before.
TRankingData::~TRankingData() = default;

// Starts afresh, dropping records a former run left pending. The object becomes active even when
// the file turns out unreadable, so Update goes on accepting records and End reports the failure.
void TRankingData::Begin(const QString &AFileName)
{
    m_fileName = AFileName;
    m_active = true;
    m_unreadable = false;
    m_lastError.clear();
    m_pending.clear();
    m_pendingAt.clear();
    if (!hasHistory(AFileName))
        return;
    try {
        // Read only: End makes its changes in one transaction or none, so a
        // write that fails leaves the file as it was.
        vx::SqliteConnection connection(AFileName, true);
        checkTables(connection.db());
        // A write touches a few pages only: damage elsewhere would first show
        // when the history is read, after the run has added to it.
        QSqlQuery check = vx::sqliteExec(connection.db(), QStringLiteral("PRAGMA quick_check"));
        // quick_check answers with the single row "ok" or with rows naming problems, the first of
        // which goes into the message.
        const QString verdict = check.next() ? check.value(0).toString() : QStringLiteral("no answer");
        if (verdict != QLatin1String("ok"))
            throw vx::Error(QStringLiteral("the file is damaged (%1)").arg(verdict));
    } catch (const vx::Error &e) {
        // Kept as it is: a history that cannot be read now may still be
        // repaired or read by another version.
        m_unreadable = true;
        m_lastError = unreadable(AFileName, e.message());
    }
}

bool TRankingData::Update(int APosition, const QString &AURL, const QString &ADomain, const QString &AEngine,
                          const QString &AKeyword)
{
    if (!m_active) {
        m_lastError = QStringLiteral("The ranking history is not open.");
        return false;
    }
    Record r;
    // Taken anew at each call, so a run that passes midnight files its later positions under the
    // new day.
    r.QDate = int(std::floor(vx::Today()));
    r.Pos = APosition;
    r.URL = FieldValue(AURL, URLSize);
    r.Domain = FieldValue(ADomain, DomainSize);
    r.Keyword = FieldValue(AKeyword, KeywordSize);
    r.Engine = FieldValue(AEngine, EngineSize);
    // Built from the cut values: two URLs that share their first 100 characters count as one. The
    // domain is not part of the key.
    const QString key = QString::number(r.QDate) + kSeparator + fold(r.Keyword) + kSeparator + fold(r.Engine)
                        + kSeparator + fold(r.URL);
    const auto it = m_pendingAt.constFind(key);
    if (it != m_pendingAt.constEnd()) {
        // The same URL twice in one result list: the run found it at its
        // better place (a later, worse one would read as a fall).
        if (r.Pos < m_pending[*it].Pos)
            m_pending[*it] = std::move(r);
    } else {
        // The size before push_back is the index the new record gets. Indexes stay valid because
        // records are only replaced or appended until the list is cleared.
        m_pendingAt.insert(key, m_pending.size());
        m_pending.push_back(std::move(r));
    }
    return true;
}

bool TRankingData::End()
{
    // A second End, or one without Begin, writes nothing and only tells whether the file was
    // readable.
    if (!m_active)
        return !m_unreadable;
    m_active = false;
    bool ok = !m_unreadable;
    if (ok) {
        try {
            write();
        } catch (const vx::Error &e) {
            m_lastError = QStringLiteral("The ranking history \"%1\" cannot be written: %2").arg(m_fileName, e.message());
            ok = false;
        }
    }
    // Cleared after a failed write as well, so calling End again does not retry it.
    m_pending.clear();
    m_pendingAt.clear();
    return ok;
}

// Runs even with nothing pending, and then still creates the folder and file and fills in missing
// keys.
void TRankingData::write()
{
    const QString folder = QFileInfo(m_fileName).absolutePath();
    if (!QDir().mkpath(folder))
        throw vx::Error(QStringLiteral("the folder \"%1\" cannot be created").arg(folder));
    // Needed ahead of writeKeyed, which refuses a file without the tables.
    if (!hasHistory(m_fileName))
        createFile(m_fileName);
    writeKeyed(m_fileName, [this](const QSqlDatabase &db) {
        // Prepared inside the callback because two of the statements name the key column, which
        // exists only once prepareKeys has run.
        QSqlQuery find(db), update(db), insert(db);
        if (!find.prepare(QStringLiteral("SELECT rowid, \"KEYWORD\", \"ENGINE\", \"URL\" FROM \"%1\" WHERE %2 = ? AND \"QDATE\" = ?")
                              .arg(rowsTable(), kKeyColumn))
            || !update.prepare(QStringLiteral("UPDATE \"%1\" SET \"POS\" = ?, \"URL\" = ?, \"KEYWORD\" = ?, \"ENGINE\" = ?, "
                                              "\"DOMAIN\" = ? WHERE rowid = ?")
                                   .arg(rowsTable()))
            || !insert.prepare(QStringLiteral("INSERT INTO \"%1\" (%2, %3) VALUES (?, ?, ?, ?, ?, ?, ?)")
                                   .arg(rowsTable(), kColumns, kKeyColumn)))
            throw vx::Error(db.lastError().text());
        auto exec = [](QSqlQuery &q) {
            if (!q.exec())
                throw vx::Error(q.lastError().text());
        };
        for (const Record &r : m_pending) {
            const qint64 key = keyOf(r.Keyword, r.Engine);
            find.addBindValue(key);
            find.addBindValue(r.QDate);
            exec(find);
            qint64 row = -1;
            while (row < 0 && find.next())
                if (sameText(find.value(3).toString(), r.URL) && sameText(find.value(1).toString(), r.Keyword)
                    && sameText(find.value(2).toString(), r.Engine))
                    row = find.value(0).toLongLong();
            // The loop may stop before the last row, so the SELECT is ended before the same table
            // is changed and the query is used again.
            find.finish();
            if (row >= 0) {
                // Bound in the order of the placeholders. Day and key stay as they are: texts that
                // match by sameText fold alike and so hash alike. Unlike in Update, the new
                // position replaces the stored one even when it is worse.
                for (const QVariant &v : {QVariant(r.Pos), QVariant(r.URL), QVariant(r.Keyword), QVariant(r.Engine),
                                          QVariant(r.Domain), QVariant(row)})
                    update.addBindValue(v);
                exec(update);
            } else {
                for (const QVariant &v : {QVariant(r.QDate), QVariant(r.Pos), QVariant(r.URL), QVariant(r.Domain),
                                          QVariant(r.Keyword), QVariant(r.Engine), QVariant(key)})
                    insert.addBindValue(v);
                exec(insert);
            }
        }
    });
}

QList<TRankingData::Record> TRankingData::Records(const QString &AKeyword, const QString &AEngine) const
{
    QList<Record> out = m_fileName.isEmpty() ? QList<Record>() : ReadRecords(m_fileName, AKeyword, AEngine);
    const QString keyword = FieldValue(AKeyword, KeywordSize);
    const QString engine = FieldValue(AEngine, EngineSize);
    for (const Record &r : m_pending) {
        if (!sameText(r.Keyword, keyword) || !sameText(r.Engine, engine))
            continue;
        // Matches by day and URL as write does, so the result shows what the file will hold after
        // End: a hit is replaced in its place, anything else goes to the end.
        auto same = std::find_if(out.begin(), out.end(), [&r](const Record &o) {
            return o.QDate == r.QDate && sameText(o.URL, r.URL);
        });
        if (same != out.end())
            *same = r;
        else
            out.append(r);
    }
    return out;
}

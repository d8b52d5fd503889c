/*
 * Turns a dotted address into a number and finds the range holding it by a binary search directly
 * in the table file. One shared table serves the free functions; the first look-up opens it if
 * nobody has tried before. Two locks are at work: the outer one guards that first opening, the
 * table's own one guards its file and record count.
 */
#include "offpage/ztIPToCountry.h"

#include "platform/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>
#include <QtEndian>

namespace {
// Two 4-byte addresses, one length byte and three code bytes.
constexpr qint64 kRecordSize = 12;

struct TProgramTable
{
    QMutex Mutex;
    TIP2CountryTable Table;
    // Set by the first attempt even when it fails, so a missing file is not tried again at each
    // look-up. OpenIP2CountryFile can still try anew.
    bool Tried = false;
};

TProgramTable &programTable()
{
    static TProgramTable table;
    return table;
}

QString defaultTableFile()
{
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QDir::currentPath();
    return QDir(folder).filePath(QStringLiteral("ip2country.dat"));
}
} // namespace

bool TIP2CountryTable::Open(const QString &AFileName)
{
    QMutexLocker lock(&m_mutex);
    m_file.close();
    // Cleared before opening, so a failed Open leaves an empty table.
    m_count = 0;
    m_file.setFileName(AFileName);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    // Whole division drops a cut last record: 30 bytes count as 2 records.
    m_count = m_file.size() / kRecordSize;
    return true;
}

void TIP2CountryTable::Close()
{
    QMutexLocker lock(&m_mutex);
    m_file.close();
    m_count = 0;
}

bool TIP2CountryTable::IsOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_file.isOpen();
}

qint64 TIP2CountryTable::RecordCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_count;
}

std::optional<QString> TIP2CountryTable::Find(quint32 ANumber) const
{
    // Held for the whole search, because seek and read share one file position.
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen())
        return std::nullopt;
    qint64 low = 0;
    qint64 high = m_count - 1;
    uchar record[kRecordSize];
    while (high >= low) {
        const qint64 middle = (low + high) / 2;
        // A file cut while open reads short: that ends the search.
        if (!m_file.seek(middle * kRecordSize) || m_file.read(reinterpret_cast<char *>(record), kRecordSize) != kRecordSize)
            return std::nullopt;
        const quint32 first = qFromLittleEndian<quint32>(record);
        const quint32 last = qFromLittleEndian<quint32>(record + 4);
        if (first > ANumber) {
            high = middle - 1;
        } else if (last < ANumber) {
            low = middle + 1;
        } else {
            // The length comes from the file; above 3 it would read past the 12-byte buffer.
            const int length = record[8];
            if (length > 3)
                return std::nullopt;
            return QString::fromLatin1(reinterpret_cast<const char *>(record + 9), length);
        }
    }
    return std::nullopt;
}

bool OpenIP2CountryFile(const QString &AFileName)
{
    TProgramTable &t = programTable();
    QMutexLocker lock(&t.Mutex);
    t.Tried = true;
    return t.Table.Open(AFileName.isEmpty() ? defaultTableFile() : AFileName);
}

void CloseIP2CountryFile()
{
    TProgramTable &t = programTable();
    QMutexLocker lock(&t.Mutex);
    t.Table.Close();
}

quint32 IPAddressToNumber(const QString &AAddress)
{
    QString rest = AAddress;
    quint32 number = 0;
    for (int octet = 0; octet < 4; ++octet) {
        QString part;
        if (octet < 3) {
            // A text that starts with its first dot gives 0 and stays as it is.
            const int dot = rest.indexOf(QLatin1Char('.'));
            if (dot > 0) {
                part = rest.left(dot);
                rest.remove(0, dot + 1);
            }
        } else {
            part = rest;
        }
        bool ok = false;
        const qlonglong value = part.trimmed().toLongLong(&ok, 10);
        // Only the low 8 bits count: 300 becomes 44.
        number = (number << 8) | (ok ? quint32(value) & 0xFF : 0);
    }
    return number;
}

void FindCountryByIPNumber(quint32 ANumber, QString &ACode)
{
    TProgramTable &t = programTable();
    {
        // Checking and setting Tried under one lock lets only one thread do the first opening. The
        // lock ends with this block; the search relies on the table's own.
        QMutexLocker lock(&t.Mutex);
        if (!t.Tried) {
            t.Tried = true;
            t.Table.Open(defaultTableFile());
        }
    }
    if (!t.Table.IsOpen())
        throw vx::Error(QCoreApplication::translate("IPToCountry", "The IP-to-country table \"ip2country.dat\" is missing."));
    if (const std::optional<QString> code = t.Table.Find(ANumber))
        ACode = *code;
}

void IPToCountry(const QString &AAddress, QString &ACode)
{
    FindCountryByIPNumber(IPAddressToNumber(AAddress), ACode);
}

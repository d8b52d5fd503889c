#pragma once
// Country of an IPv4 address from the table "ip2country.dat" beside the
// program: 12-byte records (first and last address of a range, both
// little-endian, then the code's length and up to three code bytes), sorted
// by first address. The table stays open, read-only, for the program's life.
#include <QFile>
#include <QMutex>
#include <QString>

#include <optional>

// One table file. Look-ups read the records they need from the file, so a
// table of any size costs no memory; a cut last record is ignored.
class TIP2CountryTable
{
public:
    // False when the file cannot be opened.
    bool Open(const QString &AFileName);
    void Close();
    bool IsOpen() const;
    qint64 RecordCount() const;
    // The code of the range holding ANumber; none when no range holds it or
    // the record read is damaged.
    std::optional<QString> Find(quint32 ANumber) const;

private:
    mutable QMutex m_mutex;
    mutable QFile m_file;
    qint64 m_count = 0;
};

// Opens the program's table: AFileName, or "ip2country.dat" in the
// program's folder when empty. Closes a table opened before. False when it
// cannot be opened (every look-up then fails).
bool OpenIP2CountryFile(const QString &AFileName = QString());
void CloseIP2CountryFile();

// a.b.c.d as a*16777216 + b*65536 + c*256 + d; each octet its decimal value
// (0 when it is none) cut to 8 bits; the text after the third dot is the
// fourth octet, an octet whose dot is missing is 0.
quint32 IPAddressToNumber(const QString &AAddress);

// The code of the range holding ANumber; ACode stays untouched when no range
// holds it. vx::Error when no table is open (the first call opens the
// program's table).
void FindCountryByIPNumber(quint32 ANumber, QString &ACode);
void IPToCountry(const QString &AAddress, QString &ACode);

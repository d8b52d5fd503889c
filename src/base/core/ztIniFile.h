#pragma once
// A small INI document of our own: sections of "key=value" lines, read and
// written whole. QSettings' INI format escapes and splits values (commas
// become lists, non-ASCII turns into escapes), so files written by the
// system's own INI functions would not read back as they stand.
//
// Reading: a UTF-8 or UTF-16 byte order mark is honoured; text without one is
// UTF-8 when it is valid UTF-8, else the system code page. Section and key
// names compare without regard to letter case; the first of two equal ones
// counts. Lines starting with ';' or '#' and lines of no known form are
// ignored. A value is everything after the first '=', trimmed; a value held
// in a pair of double or single quotes loses the quotes.
//
// Writing: UTF-8 without a byte order mark, CR LF line ends. A value that
// would not read back as it is (blanks at its ends, quotes around it) is put
// in double quotes; line breaks inside a value become blanks.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vx {
// Text of a file's bytes: by its UTF-8 or UTF-16 byte order mark, else UTF-8
// when valid, else the system code page.
QString decodeTextBytes(const QByteArray &bytes);
} // namespace vx

class TIniFile
{
public:
    TIniFile() = default;

    // vx::Error when the file cannot be read.
    static TIniFile Load(const QString &FileName);
    static TIniFile FromBytes(const QByteArray &Bytes);
    QByteArray ToBytes() const;
    // Replaces FileName in one step; vx::Error on failure (the old file stays).
    void Save(const QString &FileName) const;

    bool SectionExists(const QString &Section) const;
    QStringList Sections() const;
    bool ValueExists(const QString &Section, const QString &Key) const;

    QString ReadString(const QString &Section, const QString &Key, const QString &Default) const;
    // Default when the value is missing or not a decimal integer.
    int ReadInteger(const QString &Section, const QString &Key, int Default) const;
    // A number other than 0 is true; "true"/"false" are understood too.
    bool ReadBool(const QString &Section, const QString &Key, bool Default) const;

    // Adds the section at the end when it is new; replaces an existing value.
    void WriteString(const QString &Section, const QString &Key, const QString &Value);
    void WriteInteger(const QString &Section, const QString &Key, int Value);
    // "1" or "0".
    void WriteBool(const QString &Section, const QString &Key, bool Value);

private:
    struct TSection
    {
        QString Name;
        QList<QPair<QString, QString>> Values;
        const QString *find(const QString &Key) const;
    };
    const TSection *section(const QString &Name) const;
    TSection &forceSection(const QString &Name);

    QList<TSection> m_sections;
    QHash<QString, int> m_index; // lower-case name -> position
};

#pragma once
// Backlinks from files: the lines of a text file (by its own encoding), the
// CSV field splitter, and the plain-text and CSV imports of the import
// wizard, which collect new items apart from the list until the user
// finishes.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TXMLUrlItem;
class TXMLUrlItems;

// The lines of a file: encoding by byte order mark, else UTF-8 when valid,
// else Windows-1252; CR LF, LF or CR end a line. vx::Error when unreadable.
QStringList LoadBacklinkFileLines(const QString &AFileName);

// One line's fields. Blanks and control characters before a field are
// skipped; a field opened by the qualifier runs to the closing one (a doubled
// qualifier stands for one); any other field ends at the delimiter or at a
// character up to the blank. A delimiter ending the line adds an empty field.
QStringList SplitBacklinkFields(const QString &ALine, QChar ADelimiter, QChar AQualifier);
// The delimiter or qualifier of a one-character field: its first character
// after trimming, the default when empty.
QChar BacklinkSplitChar(const QString &AField, QChar ADefault);

// The items taken by the imports of one wizard, in taking order.
class TBacklinkImport
{
public:
    // AKnown: whether the list holds a URL already (letter case aside).
    explicit TBacklinkImport(std::function<bool(const QString &)> AKnown);
    ~TBacklinkImport();

    // One URL per line, blanks at the ends trimmed. The number taken.
    int ImportText(const QStringList &ALines);
    // Row i of AMapping (the list's columns) holds the number of the field
    // assigned to column i, -1 for none; column 0 is the address.
    int ImportCSV(const QStringList &ALines, bool AFieldNames, QChar ADelimiter, QChar AQualifier,
                  const QList<int> &AMapping);

    int Count() const { return int(m_items.size()); }
    TXMLUrlItem *Item(int AIndex) const { return m_items[std::size_t(AIndex)].get(); }
    // Hands the items over (the caller owns them) and forgets them.
    std::vector<std::unique_ptr<TXMLUrlItem>> Take();

private:
    // A new item for the address, or none when it is taken already, known
    // to the list, or no valid URL.
    TXMLUrlItem *take(const QString &AURL);

    std::function<bool(const QString &)> m_known;
    std::vector<std::unique_ptr<TXMLUrlItem>> m_items;
};

// The addresses of a webmaster console download: its first line is the
// header; each further line's first field (comma or semicolon separated,
// quotes removed).
QStringList WebmasterConsoleURLs(const QStringList &ALines);

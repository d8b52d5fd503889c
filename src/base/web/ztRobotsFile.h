#pragma once
// A robots.txt document: an ordered list of elements (exclusion groups of
// "User-agent:" and "Disallow:" lines, "Sitemap:" lines, comments and other
// "name: value" lines), read from text lines and written back as lines. The
// website analysis rates a site's file by it; the robots.txt editors edit it.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QByteArray;
class TZTRobotsFile;

// The order is also the order of the type names and of the element dialog's
// type choice.
enum TRobotsElementType { reExclusion, reSitemap, reComment, reCustom };

// One "User-agent:" or "Disallow:" line of an exclusion group.
class TZTRobotsRecord
{
public:
    QString ItemType; // "User-agent" or "Disallow"
    QString Name;     // the robot, or the path (may be empty)
    QString Comments;

    void AssignTo(TZTRobotsRecord &ATarget) const;
};

// The records of one exclusion element; they own their records, and a record
// keeps its address while it is in the list.
class TZTRobotsRecords
{
public:
    TZTRobotsRecords() = default;
    TZTRobotsRecords(const TZTRobotsRecords &) = delete;
    TZTRobotsRecords &operator=(const TZTRobotsRecords &) = delete;
    TZTRobotsRecords(TZTRobotsRecords &&) = default;
    TZTRobotsRecords &operator=(TZTRobotsRecords &&) = default;

    int Count() const { return int(m_items.size()); }
    TZTRobotsRecord *Items(int AIndex) const { return m_items.at(size_t(AIndex)).get(); }
    int IndexOf(const TZTRobotsRecord *ARecord) const;

    TZTRobotsRecord *Add();
    TZTRobotsRecord *Insert(int AIndex);
    // A User-agent record behind the leading User-agent records (at the
    // front when the first record is not one).
    TZTRobotsRecord *AddAgent();
    // Where AddAgent inserts.
    int AgentPosition() const;
    // A Disallow record at the end.
    TZTRobotsRecord *AddDisallow();
    // Frees the record; one that is not in the list is left alone.
    void Remove(TZTRobotsRecord *ARecord);
    void Clear() { m_items.clear(); }

    // Replaces this list by copies of ASource's records.
    void Assign(const TZTRobotsRecords &ASource);

private:
    std::vector<std::unique_ptr<TZTRobotsRecord>> m_items;
};

class TZTRobotsElement
{
public:
    TZTRobotsElement() = default;
    TZTRobotsElement(const TZTRobotsElement &) = delete;
    TZTRobotsElement &operator=(const TZTRobotsElement &) = delete;
    TZTRobotsElement(TZTRobotsElement &&) = default;
    TZTRobotsElement &operator=(TZTRobotsElement &&) = default;

    TRobotsElementType ElementType = reExclusion;
    // reExclusion: the group's lines in file order; empty for other types.
    TZTRobotsRecords Records;
    QString Comment; // reSitemap, reCustom: what followed "#"; reComment: the text
    QString Value;   // reSitemap: the sitemap's address; reCustom: the field's value
    QString Name;    // reCustom: the field's name

    // Type, texts and a deep copy of the records.
    void AssignTo(TZTRobotsElement &ATarget) const;
};

class TZTRobotsFile
{
public:
    TZTRobotsFile() = default;
    TZTRobotsFile(const TZTRobotsFile &) = delete;
    TZTRobotsFile &operator=(const TZTRobotsFile &) = delete;
    TZTRobotsFile(TZTRobotsFile &&) = default;
    TZTRobotsFile &operator=(TZTRobotsFile &&) = default;

    int Count() const { return int(m_items.size()); }
    TZTRobotsElement *Items(int AIndex) const { return m_items.at(size_t(AIndex)).get(); }
    int IndexOf(const TZTRobotsElement *AElement) const;
    // Appends a new exclusion element without records.
    TZTRobotsElement *Add();
    // Frees the element; one that is not in the document is left alone.
    void Remove(TZTRobotsElement *AElement);
    void Clear() { m_items.clear(); }

    // The faults the last Parse counted: unusable lines and sitemap
    // addresses that are not web addresses.
    int ErrorCount() const { return m_errorCount; }

    // Replaces the content by the elements read from the lines.
    void Parse(const QStringList &ALines);
    // The document's robots.txt lines: each element, then an empty line.
    void Generate(QStringList &ALines) const;
    QStringList Generate() const;

    // The line break of the file last loaded ("\n" for a new document);
    // SaveToFile writes it.
    QString LineBreak() const { return m_lineBreak; }
    void SetLineBreak(const QString &ALineBreak) { m_lineBreak = ALineBreak; }
    // vx::Error when the file cannot be read or written.
    void LoadFromFile(const QString &AFileName);
    void SaveToFile(const QString &AFileName) const;

private:
    std::vector<std::unique_ptr<TZTRobotsElement>> m_items;
    int m_errorCount = 0;
    QString m_lineBreak = QStringLiteral("\n");
};

// A custom field name: no character at or below U+0020, no "#", "/" or
// backslash.
bool IsValidRobotsFieldName(const QString &AName);
// A text that fits on one robots.txt line (no carriage return or line feed).
bool IsValidRobotsFieldText(const QString &AText);

// The display names of the four element types in enum order, in the
// interface language.
QStringList RobotsElementTypeNames();
// A record's ItemType is ItemType, ASCII case ignored.
bool IsRobotsItemType(const TZTRobotsRecord &ARecord, const QString &AItemType);
inline const QString RobotsUserAgent = QStringLiteral("User-agent");
inline const QString RobotsDisallow = QStringLiteral("Disallow");

// ---- robots.txt as text ------------------------------------------------------

// The text of a robots.txt file: UTF-8 when the bytes are UTF-8 (a leading
// byte-order mark dropped), else Windows-1252.
QString DecodeRobotsText(const QByteArray &ABytes);
// The text's lines (broken at CR LF, CR or LF; a final break ends the last
// line and adds none); ALineBreak, when given, gets the first break found, or
// "\n" when there is none.
QStringList SplitRobotsLines(const QString &AText, QString *ALineBreak = nullptr);
// Reads a robots.txt file; vx::Error when it cannot be read.
QString ReadRobotsText(const QString &AFileName, QString *ALineBreak = nullptr);
// The lines as one text, each ended by ALineBreak.
QString JoinRobotsLines(const QStringList &ALines, const QString &ALineBreak);
// Writes the lines as UTF-8, each ended by ALineBreak, replacing the file in
// one step; vx::Error when it cannot be written.
void WriteRobotsLines(const QString &AFileName, const QStringList &ALines, const QString &ALineBreak);

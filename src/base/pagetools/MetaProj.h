#pragma once
// A meta-tag project: an ordered set of meta tags read from any HTML text,
// edited, written out as a block of meta elements, kept as a ".mtg" file and
// inserted into the head of HTML pages in place of the metas found there.
//
// Contents are kept as plain text (entities of a page are decoded when read);
// every written attribute value is escaped, so no content can end its
// attribute. Expiry dates are kept as dates ("yyyy-MM-dd") and written in GMT.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

enum THistoryType {
    dcSimple, dcDate, dcLanguage, dcType, dcSubject, dcDescription, dcFormat, dcIdentifier,
    dcSource, dcRelation, dcRights, dcStandart
};

enum TDTDVersion { dtdHTML32, dtdHTML401, dtdXHTML1 };

// The kind of a tag by its name.
THistoryType GetHistoryType(const QString &AName);

// The characters written as entities when encoding is on, with their names.
struct TSpecialSymbol
{
    char16_t Char;
    const char *Entity; // "&quot;"
};
const QList<TSpecialSymbol> &SpecialSymbols();
// Every occurrence of a special symbol replaced by its entity.
QString EncodeSpecialSymbols(const QString &AText);
// Decodes the references a meta content may hold: the special symbols'
// names, "&amp;", "&apos;", "&nbsp;" and numeric ones; one pass.
QString DecodeMetaContent(const QString &AText);

// "never" and "0" (any case, trimmed) are expiry words, not dates.
bool IsExpiryWord(const QString &AText);
// The date an expiry content names: "yyyy-MM-dd", an internet date or the
// system's short date; invalid when it names none.
QDate ExpiryDateOf(const QString &AText);
// The expiry date as stored ("yyyy-MM-dd").
QString ExpiryDateText(const QDate &ADate);
// The date at the current local time of day, in GMT:
// "Wed, 15 Jan 2025 10:30:00 GMT".
QString ExpiryHeaderDate(const QDate &ADate);

class TMetaTag
{
public:
    QString Name;   // NAME; empty for an http-equiv tag
    QString Equiv;  // HTTP-EQUIV
    QString Content; // as edited, plain text
    QString Schema; // SCHEME
    int ID = 0;     // list index when added
    bool Generated = true;
    THistoryType MetaType = dcStandart;
    bool Encode = false;

    bool IsExpires() const;
    // The content as written out (the expiry date as an internet date, the
    // special symbols encoded when Encode is set); not yet escaped for an
    // attribute. A non-date expiry becomes "NEVER".
    QString GetContent();
};

class TMetaProj
{
public:
    TMetaProj();
    ~TMetaProj();
    TMetaProj(const TMetaProj &) = delete;
    TMetaProj &operator=(const TMetaProj &) = delete;

    bool UseDC = false;
    TDTDVersion DTDVersion = dtdXHTML1;
    QString CurrentFileName;
    // After LoadFromString.
    std::function<void()> OnLoadDokument;
    // After any change of the tags (a bound list rebuilds its rows).
    std::function<void()> OnChanged;

    int Count() const { return int(m_tags.size()); }
    TMetaTag *Tags(int AIndex) const { return m_tags.at(AIndex).get(); }
    bool Encode() const { return m_encode; }
    void SetEncode(bool AValue);

    void Clear();
    void Delete(int AIndex);
    // Nothing for a Dublin Core name while UseDC is off. A standard tag of a
    // name (or http-equiv) the project has already is reused: the later
    // content wins. Returns the tag, or null.
    TMetaTag *AddTag(const QString &AName, const QString &AContent, const QString &ASchema,
                     const QString &AEquiv);
    TMetaTag *GetStandartTag(const QString &AName, const QString &AEquiv) const;
    void SetStandartTag(const QString &AName, const QString &AContent, const QString &AEquiv);
    // Removes the standard tag of that name or http-equiv, if any.
    void RemoveStandartTag(const QString &AName, const QString &AEquiv);
    int GetMetaID(const TMetaTag *ATag) const;
    bool HasSpecialSymbols() const;

    // The generated block, lines joined by CR LF.
    QString GetContent();
    // Clears and reads the metas of an HTML text (no event).
    void SetContent(const QString &AHTML);
    void LoadFromString(const QString &AHTML);
    // vx::Error naming the file when it is missing or unreadable.
    void LoadFromFile(const QString &AFileName);
    // ".mtg" appended when the name has none; written whole or not at all
    // (vx::Error on failure).
    void SaveToFile(const QString &AFileName);

    // 0 inserted; 1 no head section or an empty file; 2 file not found or
    // unreadable; 3 the file could not be written. A file is rewritten whole
    // or not at all, in its own encoding.
    int InsertInHTMLFile(const QString &AFileName);
    // 0 inserted, 1 no head section, 2 an empty text.
    int InsertInHTMLStrings(QStringList &AStrings);
    // The same on one text; AText is changed only on 0. With
    // ASystemCodePage, inserted characters that Windows-1252 lacks are
    // written as numeric references.
    int InsertInHTMLText(QString &AText, bool ASystemCodePage = false);

private:
    void changed();

    std::vector<std::unique_ptr<TMetaTag>> m_tags;
    bool m_encode = false;
};

// The log line of one file's insert result (0 to 3) with its full name, and
// its English form with "%1" for the name.
QString InsertLogLine(int AResult, const QString &AFileName);
QString InsertLogFormat(int AResult);
// The files of a folder (not its sub-folders) an insert into that folder
// covers: names matching "*.*htm*", sorted.
QStringList InsertFolderFiles(const QString &AFolder);

#pragma once
// What the HTML editor does besides editing: reading and writing a site file
// in its own encoding, the rows of its tool lists (headings, links, images,
// checker findings, broken links), the meta fields of its "Metatags" page and
// the local write-back of a saved file.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The editor's tools; etOff after the user switched the tool off.
enum TEditorTool {
    etOff = -1, etNone = 0, etHeadings = 2, etLinks = 3, etImages = 4, etValidator = 5,
    etBrowser = 6, etBrokenLinks = 7
};

// What a fix-action code opens.
struct TEditorMode
{
    TEditorTool Tool = etNone;
    bool Metatags = false;       // the "Metatags" page instead of "HTML"
    bool LocateStyle = false;    // caret on the first inline style element
    bool LocateScript = false;   // caret on the first inline script element
};
TEditorMode EditorModeOf(int AFixAction);

// One row of a tool list. Line and column count from 1, as the editor's
// margin and the checker do.
struct TToolRow
{
    QString First; // type ("H1", "Hint", "Warning"), URL or image
    QString Text;  // element text, ALT or message
    QString ID;
    int Line = 0;
    int Col = 0;
};

// The heading, link or image rows of a text.
QList<TToolRow> ExtractTagRows(const QString &AText, TEditorTool ATool);
// The elements of the text whose link, resolved against the first BASE
// element's address (else ABaseURL), is one of ABrokenURLs (one per line,
// compared without regard to case). One row per element, with the absolute URL.
QList<TToolRow> ListBrokenLinks(const QString &AText, const QString &ABrokenURLs,
                                const QString &ABaseURL, bool AUTF8);
// The position (1-based) of the first "style" or "script" element without a
// "src" attribute; false when there is none.
bool LocateInlineElement(const QString &AText, const QString &ATag, int &ALine, int &ACol);

// The checker's findings file as rows ("Hint" when the line says HINT, else
// "Warning"); lines without a position (summary lines) are skipped. False
// when the file cannot be read.
bool ReadTidyFindings(const QString &AErrorFile, QList<TToolRow> &ARows);
// Checks the text as it would be saved (UTF-8, else Windows-1252) and reads
// the findings. False when the checker could not read it; ARows is then empty.
bool ValidateText(const QString &AText, bool AUTF8, QList<TToolRow> &ARows);

// A site file's bytes as the editor shows them: UTF-8 when they declare it,
// begin with its mark or are valid UTF-8, else Windows-1252.
struct TEditorText
{
    QString Text;
    bool IsUTF8 = false;
};
TEditorText DecodeEditorBytes(const QByteArray &ABytes);
// The bytes written back: UTF-8, or Windows-1252 with every character the
// code page lacks written as a numeric character reference (nothing is lost).
QByteArray EncodeEditorText(const QString &AText, bool AUTF8);
// The text with every character Windows-1252 lacks as "&#N;".
QString NumericReferencesForCp1252(const QString &AText);

// The fields of the "Metatags" page.
struct TMetaFields
{
    QString Title;
    QString Keywords;
    QString Description;
    QString Robots; // as the page has it
    int Delay = 0;
    QString URL;
};
// Reads "5; URL=x", "5;url=x" and "5": the delay (0 when not a number) and the
// address after "URL=".
void ParseRefresh(const QString &AContent, int &ADelay, QString &AURL);
TMetaFields LoadMetaFields(const QString &ASource);
// The source with the fields written into it. Only what differs from the
// source is written, so a source read and applied unchanged stays as it was;
// a delay of 0 leaves the refresh meta alone, an empty robots choice the
// robots meta.
QString ApplyMetaFields(const QString &ASource, const TMetaFields &AFields);

// Writes the local file over the site file of a local site, whole or not at
// all. False with the reason.
bool CopyToLocalSite(const QString &ALocalFile, const QString &ARemoteFile, QString &AError);

// A fetched page's text by its own charset declaration (UTF-8 and pages
// without a declaration as DecodeEditorBytes reads them).
QString DecodeHTMLPage(const QByteArray &ABytes);

#pragma once
// The data tables of the reports: "<table class="datatbl" id="NAME">", a
// head row of captions, body rows alternating "<tr>" and "<tr class="odd">".
// Every cell text is HTML-escaped unless the caller passes markup it built
// itself (AddRawCell); links are written only for http and https addresses.
#include <QString>
#include <QStringList>

class THTMLTableWriter
{
public:
    THTMLTableWriter(const QString &AId, const QStringList &ACaptions);

    void BeginRow();
    void AddCell(const QString &AText);
    void AddCell(qint64 ANumber);
    // "<a href=... target="_blank">" with the shortened address as text; a
    // plain escaped cell for any other scheme.
    void AddLinkCell(const QString &AURL);
    // Markup the caller made of escaped parts.
    void AddRawCell(const QString &AHTML);
    void EndRow();
    // The table, closed; a placeholder opener "<#" never survives from a cell.
    QString HTML() const;

    // The escaped form of a text and the link form of an address.
    static QString Escape(const QString &AText);
    static QString Link(const QString &AURL, const QString &AText);

private:
    QStringList m_lines;
    QString m_row;
    int m_rows = 0;
};

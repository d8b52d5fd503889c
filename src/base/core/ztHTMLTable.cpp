/*
 * Builds an HTML table as a list of lines, with the open row kept apart in m_row until EndRow adds
 * it. Each row needs BeginRow, its cells, then EndRow, as HTML() leaves out an unfinished row.
 */
#include "core/ztHTMLTable.h"

#include "core/ztUtilsText.h"
#include "web/ThisAndThat.h"

#include <QUrl>

THTMLTableWriter::THTMLTableWriter(const QString &AId, const QStringList &ACaptions)
{
    m_lines << QStringLiteral("<table class=\"datatbl\" id=\"%1\">").arg(Escape(AId)) << QStringLiteral("<thead>")
            << QStringLiteral("<tr>");
    for (const QString &caption : ACaptions)
        m_lines << QStringLiteral("<td class=\"title-cell\">%1</td>").arg(Escape(caption));
    m_lines << QStringLiteral("</tr></thead><tbody>");
}

void THTMLTableWriter::BeginRow()
{
    // Counting starts at 0, so the first row is plain and the second "odd". Any unfinished row is
    // discarded.
    m_row = m_rows++ % 2 == 0 ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"odd\">");
}

void THTMLTableWriter::AddCell(const QString &AText)
{
    m_row += QStringLiteral("<td>%1</td>").arg(AText.isEmpty() ? QStringLiteral("&nbsp;") : Escape(AText));
}

void THTMLTableWriter::AddCell(qint64 ANumber)
{
    m_row += QStringLiteral("<td>%1</td>").arg(ANumber);
}

void THTMLTableWriter::AddLinkCell(const QString &AURL)
{
    m_row += QStringLiteral("<td>%1</td>").arg(Link(AURL, ShortenURL(AURL)));
}

void THTMLTableWriter::AddRawCell(const QString &AHTML)
{
    m_row += QStringLiteral("<td>%1</td>").arg(AHTML);
}

void THTMLTableWriter::EndRow()
{
    m_lines << m_row + QStringLiteral("</tr>");
    m_row.clear();
}

QString THTMLTableWriter::HTML() const
{
    QString html = (QStringList(m_lines) << QStringLiteral("</tbody></table>")).join(QLatin1Char('\n'));
    // Works on a joined copy, so rows can still be added afterwards. The replacement covers raw
    // cells too.
    return html.replace(QLatin1String("<#"), QLatin1String("&lt;#")) + QLatin1Char('\n');
}

QString THTMLTableWriter::Escape(const QString &AText)
{
    return EscapeHTML(AText);
}

QString THTMLTableWriter::Link(const QString &AURL, const QString &AText)
{
    const QString scheme = QUrl(AURL.trimmed()).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return Escape(AText);
    // Both texts go into one arg() call, as a chained call would take "%1F" inside the address for
    // a placeholder.
    return QStringLiteral("<a href=\"%1\" target=\"_blank\">%2</a>").arg(Escape(AURL.trimmed()), Escape(AText));
}

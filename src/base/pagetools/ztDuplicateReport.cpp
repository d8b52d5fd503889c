/*
 * Turns a similarity matrix into text: single percentages, the list of similar pairs and the HTML
 * body of the report. BuildBacklinksTable writes a summary table first, then one table row for
 * each pair that DuplicatePairs picks. Matrix indexes double as indexes into the URL list, so both
 * must be in the same order.
 */
#include "pagetools/ztDuplicateReport.h"

#include "core/ztGlobals.h"
#include "core/ztUtilsText.h"
#include "web/ThisAndThat.h"

#include <QLocale>


namespace {

// In the program's date-time format (the locale's short one before the
// settings are read).
QString dateTimeText(const QDateTime &AWhen)
{
    return QLocale().toString(AWhen, DateTimeFormat.isEmpty() ? QLocale().dateTimeFormat(QLocale::ShortFormat)
                                                              : DateTimeFormat);
}
} // namespace

QString FormatSimilarity(double AValue, const QString &ANotCompared)
{
    // NaN has to be caught first, or it would be printed as a number.
    if (!TSimilarityMatrix::IsCompared(AValue))
        return ANotCompared;
    // QString::number ignores the locale, so 66.666 reads "66.67 %" everywhere.
    return QString::number(AValue, 'f', 2) + QStringLiteral(" %");
}

QList<QPair<int, int>> DuplicatePairs(const TSimilarityMatrix &AMatrix, double AThreshold)
{
    QList<QPair<int, int>> pairs;
    // Starting j after i skips the diagonal and lists each pair once, though the matrix holds it
    // twice.
    for (int i = 0; i < AMatrix.Count(); ++i)
        for (int j = i + 1; j < AMatrix.Count(); ++j)
            if (TSimilarityMatrix::IsCompared(AMatrix.At(i, j)) && AMatrix.At(i, j) >= AThreshold)
                pairs.append({i, j});
    return pairs;
}

QString BuildBacklinksTable(const TDuplicateReportInput &AInput)
{
    // Captions are escaped here, so the Text callback returns plain text. It must be set, since
    // calling an empty std::function throws.
    auto text = [&AInput](const char *key) { return EscapeHTML(AInput.Text(QString::fromLatin1(key))); };
    QStringList lines;
    lines << QStringLiteral("<h1>%1</h1>").arg(text("IDS_22"))
          << QStringLiteral("<h2>%1</h2>").arg(text("IDS_Summary")) << QStringLiteral("<table class=\"summary\">")
          << QStringLiteral("<tr><td class=\"spalteName\">%1:</td><td>%2</td></tr>")
                 .arg(text("IDS_ReportCreated"), EscapeHTML(dateTimeText(vx::toQDateTime(AInput.Now))))
          << QStringLiteral("<tr><td class=\"spalteName\">%1:</td><td><a href=\"%2\" target=\"_blank\">%2</a></td></tr>")
                 .arg(text("IDS_ProjectURL"), EscapeHTML(AInput.BaseURL))
          << QStringLiteral("<tr><td class=\"spalteName\">%1:</td><td>%2</td></tr>")
                 .arg(text("IDS_28"))
                 .arg(AInput.CrawledCount)
          << QStringLiteral("</table>") << QStringLiteral("<h2>%1</h2>").arg(text("IDS_31"))
          << QStringLiteral("<div id=\"report_content\">")
          << QStringLiteral("<table class=\"datatbl\" id=\"STATUS_TABLE\">") << QStringLiteral("<thead><tr>")
          << QStringLiteral("<td class=\"title-cell\">%1</td>").arg(text("IDS_URL1"))
          << QStringLiteral("<td class=\"title-cell\">%1</td>").arg(text("IDS_URL2"))
          << QStringLiteral("<td class=\"title-cell\">%1</td>").arg(text("IDS_40"))
          << QStringLiteral("</tr></thead><tbody>");
    // Without a matrix the report still has its summary and an empty table.
    if (AInput.Matrix) {
        int row = 0;
        auto link = [&AInput](int page) {
            // value() gives an empty string for an index outside the list instead of failing.
            const QString url = AInput.URLs.value(page);
            // Both texts go into one arg call, which fills the places in a single pass; a "%20"
            // inside the URL is therefore not taken for a placeholder.
            return QStringLiteral("<td><a href=\"%1\" target=\"_blank\">%2</a></td>")
                .arg(EscapeHTML(url), EscapeHTML(ShortenURL(url)));
        };
        // The pairs listed have all been compared, so the empty not-compared text passed below
        // never shows.
        for (const auto &[i, j] : DuplicatePairs(*AInput.Matrix)) {
            // The second, fourth and following even rows get the class "odd", because the count
            // starts at 0.
            lines << (row++ % 2 == 0 ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"odd\">")) << link(i)
                  << link(j)
                  << QStringLiteral("<td>%1</td>").arg(FormatSimilarity(AInput.Matrix->At(i, j), QString()))
                  << QStringLiteral("</tr>");
        }
    }
    lines << QStringLiteral("</tbody></table>") << QStringLiteral("</div>");
    return lines.join(QLatin1Char('\n'));
}

/*
 * Builds the HTML of one analysis item: a table of labelled rows and, when the project asks for
 * it, a second table with the competitors' values. GetItemAnalysis collects the pieces in a list
 * and joins them with line breaks. Both of its links come from WikiAddress, and an empty address
 * drops the link. An item that is not ready gets no picture, result, value or recommendation.
 * Texts have to be escaped before they go into a row, because the row helper also takes finished
 * markup.
 */
#include "analysis/ztItemAnalysis.h"

#include "analysis/ztAnalysisCatalogue.h"
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztUtilsText.h"
#include "web/ThisAndThat.h"
#include "web/ztRankThread.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Codes the wiki has no page for, per interface language.
const QStringList kNoPageGerman = {QStringLiteral("257a"), QStringLiteral("263"),   QStringLiteral("264"),
                                   QStringLiteral("1877a"), QStringLiteral("1877"), QStringLiteral("1876a"),
                                   QStringLiteral("1876"),  QStringLiteral("2148"), QStringLiteral("2248")};
// Whole codes are compared: "263" blocks the description page of item 263, and "259a" only the
// first recommendation of item 259. Every code of the German list is here too.
const QStringList kNoPageOther = {
    QStringLiteral("257a"),  QStringLiteral("259a"),  QStringLiteral("263"),   QStringLiteral("264"),
    QStringLiteral("517a"),  QStringLiteral("518a"),  QStringLiteral("519a"),  QStringLiteral("1537a"),
    QStringLiteral("1538a"), QStringLiteral("1539a"), QStringLiteral("1540a"), QStringLiteral("1541a"),
    QStringLiteral("1857a"), QStringLiteral("1859a"), QStringLiteral("1816a"), QStringLiteral("1862a"),
    QStringLiteral("1826a"), QStringLiteral("1827a"), QStringLiteral("1877a"), QStringLiteral("1877"),
    QStringLiteral("1876a"), QStringLiteral("1876"),  QStringLiteral("2148"),  QStringLiteral("2248")};

QString text(const char *key)
{
    return AnalysisText(QString::fromLatin1(key));
}

// The opener brings the "<tr>" with its class. Name and value go in as they are, which lets a
// recommendation carry its list and link, so the caller escapes plain text beforehand.
QString cellRow(const QString &opener, const QString &name, const QString &value)
{
    return opener + vx::formatMessage(QStringLiteral("<td class=\"spalteName\">%s:</td><td>%s</td></tr>"),
                                      {name, value});
}

} // namespace

// Language 2 selects the German address and the German list of missing pages; every other value
// takes the general ones.
QString WikiAddress(int AID, int ARecCase, int ALanguage)
{
    QString base = ALanguage == 2 ? g_WikiURLGerman : g_WikiURL;
    if (base.isEmpty())
        return {};
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QString code = QString::number(AID);
    // 96 + 1 is the letter "a", so item 257 with case 1 gives "257a" and with case 2 "257b". Only
    // cases 1 to 26 give letters.
    if (ARecCase > 0)
        code += QChar(96 + ARecCase);
    // The lookup needs the finished code with its letter, since a description page and a
    // recommendation page of one item are listed separately.
    if ((ALanguage == 2 ? kNoPageGerman : kNoPageOther).contains(code))
        return {};
    return base + QStringLiteral("doku.php?id=") + code;
}

// AItem must not be null. AProject may be: the links and the competitor table are then left out.
QString GetItemAnalysis(const TsviValueItem *AItem, const TZTProject *AProject)
{
    const bool ready = AItem->Ready;
    const QString opener = !ready || AItem->Disabled ? QStringLiteral("<tr class=\"disabled\">")
                                                     : QStringLiteral("<tr>");
    // Worked out before the first row because the picture's row span depends on it.
    const QString descriptionLink =
        AProject && AProject->ElementDescriptionLink ? WikiAddress(AItem->ID, 0, g_Language) : QString();
    const QString description = EscapeHTML(AItem->Description);

    QStringList lines;
    lines << QStringLiteral("<table class=\"datatbl\"><tbody>");
    if (ready) {
        // The picture cell reaches down the whole table: description, importance, result, value
        // and recommendation make 5 rows, and the link to the description page a sixth. A row
        // added or removed below needs these numbers changed too.
        lines << QStringLiteral("<tr>")
                     + vx::formatMessage(QStringLiteral("<td class=\"spalteName\">%s:</td><td>%s</td><td width=\"48\" "
                                                        "rowspan=\"%d\" align=\"center\" valign=\"middle\"><img "
                                                        "src=\"%s\"></td></tr>"),
                                         {text("IDS_32"), description, descriptionLink.isEmpty() ? QStringLiteral("5") : QStringLiteral("6"),
                                          // the report folder holds the pictures by lower-case names
                                          GetItemStatusPNG(AItem).toLower()});
    } else {
        lines << cellRow(opener, text("IDS_32"), description);
    }
    lines << cellRow(opener, text("IDS_94"), ImportanceName(AItem->Importance));
    if (ready) {
        // Escaping comes first; the other way round, the markup of the highlighting would be
        // escaped and shown as text.
        lines << cellRow(opener, text("IDS_100"), HighlightProjectKeywords(EscapeHTML(AItem->Data)));
        lines << opener
                     + vx::formatMessage(QStringLiteral("<td class=\"spalteName\">%s:</td><td>%d %%</td></tr>"),
                                         {text("IDS_36"), QString::number(AItem->Value())});
        QString recommendation = EscapeHTML(AItem->Recommendation);
        // Item 258 keeps a list in ExtraData, one entry per line, which is appended to the
        // recommendation as bullet points. The pattern tries "\r\n" first, so that pair counts as
        // one break.
        if (AItem->ID == 258 && !AItem->ExtraData.isEmpty()) {
            recommendation += QStringLiteral("<ul>");
            for (const QString &line : AItem->ExtraData.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")),
                                                              Qt::SkipEmptyParts))
                recommendation += QStringLiteral("<li>") + EscapeXML(line) + QStringLiteral("</li>");
            recommendation += QStringLiteral("</ul>");
        }
        // Only a failed check with a numbered recommendation gets this link. It becomes part of
        // the recommendation cell, not a row of its own, so the picture's row span is unaffected.
        if (AProject && AProject->ElementRecommendationLink && AItem->OptimizationStatus == osNotoptimized
            && AItem->RecCase > 0) {
            const QString link = EscapeHTML(WikiAddress(AItem->ID, AItem->RecCase, g_Language));
            if (!link.isEmpty())
                recommendation += QLatin1Char(' ')
                                  + vx::formatMessage(QStringLiteral("%s:&nbsp;<a href=\"%s\" target=\"_blank\">%s</a>"),
                                                      {text("IDS_106M"), link, link});
        }
        lines << cellRow(opener, text("IDS_106"), recommendation);
    }
    // This is the sixth row counted in the row span. Items that are not ready get it too, but they
    // have no picture cell to stretch.
    if (!descriptionLink.isEmpty()) {
        const QString link = EscapeHTML(descriptionLink);
        lines << opener
                     + vx::formatMessage(QStringLiteral("<td class=\"spalteName\">%s:</td><td><a href=\"%s\" "
                                                        "target=\"_blank\">%s</a></td></tr>"),
                                         {text("IDS_106MM"), link, link});
    }
    lines << QStringLiteral("</tbody></table>");

    const TsviValueItems *competitors = AItem->Top10Items();
    if (AProject && AProject->IncludeCompetitorsDetails && competitors->Count() > 0) {
        lines << vx::formatMessage(QStringLiteral("<h5>%s:</h5>"), {text("IDS_156")});
        lines << QStringLiteral("<table class=\"top10compTable\"><thead>");
        lines << vx::formatMessage(QStringLiteral("<th width=\"10\" align=\"right\" valign=\"top\">%s</th><th "
                                                  "width=\"40\" align=\"right\" valign=\"top\">%s</th><th "
                                                  "align=\"left\" valign=\"top\" width=\"100&#37;\">%s</th>"),
                                   {text("IDS_167"), text("IDS_36"), text("IDS_100")});
        lines << QStringLiteral("</thead><tbody>");
        // Page 0 is the project's own, so competitor value i belongs to page i + 1. When there are
        // fewer pages than values, the title stays empty and the value is still shown.
        const TTop10Items *pages = AProject->Top10Items();
        for (int i = 0; i < competitors->Count(); ++i) {
            const int n = i + 1;
            const TsviValueItem *value = competitors->Items(i);
            const QString url = n < pages->Count() ? pages->Items(n)->URL : QString();
            // The class "odd" follows the count from zero: row 2 has i = 1 and gets it. The link
            // "#C2" leads to an anchor this HTML does not contain, so the surrounding report has
            // to supply it.
            lines << (n % 2 ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"odd\">"))
                         + vx::formatMessage(QStringLiteral("<td align=\"right\" valign=\"top\"><a href=\"#C%d\" "
                                                            "title=\"%s\"><div class=\"zahlen\">%d</div></a></td><td "
                                                            "align=\"right\" valign=\"top\">%d&nbsp;%%</td><td "
                                                            "valign=\"top\">%s</td></tr>"),
                                             {QString::number(n), EscapeHTML(url), QString::number(n), QString::number(value->Value()),
                                              HighlightProjectKeywords(EscapeHTML(value->Data))});
        }
        lines << QStringLiteral("</tbody></table>");
    }
    return lines.join(QLatin1Char('\n'));
}

#include "ranking/ztRankingReport.h"

#include "core/rprtr.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztRankingData.h"
#include "core/ztUtilsExport.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "ranking/ztRankingHistory.h"
#include "ranking/ztRankingTexts.h"
#include "web/ThisAndThat.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString text(const char *key)
{
    return RankingText(QString::fromLatin1(key));
}

QString esc(const QString &s)
{
    return EscapeHTML(s);
}

QString shortDate(TDateTime AWhen)
{
    return QLocale::system().toString(vx::toQDateTime(AWhen).date(), QLocale::ShortFormat);
}

} // namespace

QStringList RankStatusCaptions()
{
    return {text("colURL"), text("colPosition"), text("colPrevious"),
            text("colChange"), text("colHighest"), text("colLowest")};
}

QString RankingReportFileName(const QString &AReportsFolder, TDateTime AQueryDate)
{
    return ReportHistoryFileName(AReportsFolder, QStringLiteral("ranking_"), AQueryDate);
}

QString BuildRankingTable(const TRankingReportInput &AInput)
{
    try {
        const TZTProject *project = AInput.Project;
        if (!project)
            throw vx::Error(text("IDS_1"));
        QStringList lines;
        lines << QStringLiteral("<h1>%1</h1>").arg(esc(text("IDS_45")));
        lines << QStringLiteral("<h2>%1</h2>").arg(esc(text("IDS_32")));
        lines << QStringLiteral("<table class=\"summary\">");
        const QString row = QStringLiteral("<tr><td class=\"spalteName\">%1:</td><td>%2</td></tr>");
        lines << row.arg(esc(text("IDS_35")), esc(vx::toQDateTime(AInput.Now).toString(DateTimeFormat)));
        QString urls;
        for (const QString &url : *project->UserURLs())
            urls += QStringLiteral("<a href=\"%1\" target=\"_blank\">%1</a><br />").arg(esc(url));
        lines << row.arg(esc(text("IDS_38")), urls);
        lines << QStringLiteral("</table>");
        lines << QStringLiteral("<h2>%1</h2>").arg(esc(text("IDS_41")));
        lines << QStringLiteral("<div id=\"report_content\">");

        const QStringList captions = RankStatusCaptions();
        QString lastKeyword, lastEngine;
        bool anyKeyword = false, anyEngine = false;
        const TEngineQueryItems *queries = AInput.Queries;
        for (int i = 0; queries && i < queries->Count(); ++i) {
            const TEngineQueryItem *q = queries->Items(i);
            if (q->Status != tsCompleted || q->TopPosition == 0)
                continue;
            if (!anyKeyword || q->Keyword != lastKeyword) {
                lines << QStringLiteral("<h3>%1: %2</h3>").arg(esc(text("IDS_44")), esc(q->Keyword));
                lastKeyword = q->Keyword;
                anyKeyword = true;
                anyEngine = false; // each keyword names its engines again

            }
            if (!anyEngine || q->Engine != lastEngine) {
                lines << QStringLiteral("<h4>%1: %2</h4>").arg(esc(text("IDS_10")), esc(q->Engine));
                lastEngine = q->Engine;
                anyEngine = true;
            }
            lines << QStringLiteral("<table class=\"datatbl\">") << QStringLiteral("<thead><tr>");
            lines << QStringLiteral("<td class=\"title-cell\" width=\"60%\">%1</td>").arg(esc(captions.value(0)));
            for (qsizetype c = 1; c < captions.size(); ++c)
                lines << QStringLiteral("<td class=\"title-cell\" width=\"8%\" align=\"center\" nowrap>%1</td>")
                             .arg(esc(captions.at(c)));
            lines << QStringLiteral("</tr></thead><tbody>");
            const TRankingRecords records = TRankingData::ReadRecords(AInput.HistoryFile, q->Keyword, q->Engine);
            for (const QString &website : *project->UserURLs()) {
                TURLRankingItems summary;
                BuildURLRankingSummary(RecordsOfWebsite(records, website), &summary);
                for (int k = 0; k < summary.Count(); ++k) {
                    const TURLRankingItem *item = summary.Items(k);
                    const QString cell = QStringLiteral("<td align=\"center\">%1</td>");
                    lines << (k % 2 == 0 ? QStringLiteral("<tr class=\"odd\">") : QStringLiteral("<tr>"));
                    lines << QStringLiteral("<td><a href=\"%1\" target=\"_blank\">%1</a></td>").arg(esc(item->URL));
                    lines << cell.arg(item->Position) << cell.arg(item->Previous);
                    if (item->Change >= 1)
                        lines << QStringLiteral("<td align=\"center\" style=\"color: DarkGreen\">+%1</td>").arg(item->Change);
                    else if (item->Change < 0)
                        lines << QStringLiteral("<td align=\"center\"  style=\"color: DarkRed\">%1</td>").arg(item->Change);
                    else
                        lines << cell.arg(item->Change);
                    lines << cell.arg(item->Best) << cell.arg(item->Worst) << QStringLiteral("</tr>");
                }
            }
            lines << QStringLiteral("</tbody></table>");
        }
        lines << QStringLiteral("</div>");
        // Outside text is escaped above; no placeholder may come from it.
        return lines.join(QLatin1Char('\n')).replace(QLatin1String("<#"), QLatin1String("&lt;#"));
    } catch (const vx::Error &e) {
        return esc(e.message());
    } catch (const std::exception &e) {
        return esc(QString::fromLocal8Bit(e.what()));
    }
}

QString GenerateRankingReport2(const TRankingReportInput &AInput, const QString &AReportsFolder,
                               TDateTime AQueryDate)
{
    const TReportTemplateItem *tpl = CurrentReportTemplate();
    PrepareReportFiles(AReportsFolder, tpl);
    const QString fileName = RankingReportFileName(AReportsFolder, AQueryDate);
    const bool hasQueries = AInput.Queries && AInput.Queries->Count() > 0;
    if (QFileInfo::exists(fileName) && !hasQueries)
        return fileName;
    GenerateFramedReport(QStringLiteral("RANKING_REPORT"), fileName, text("IDS_45"), "RANKINGCONTENT",
                         [&AInput] { return BuildRankingTable(AInput); });
    return fileName;
}

QStringList RankingCSVLines(const TEngineQueryItems *AQueries, TDateTime AQueryDate)
{
    auto line = [](const QStringList &fields) {
        QStringList out;
        for (const QString &f : fields)
            out << vx::csvExportField(f);
        return out.join(QLatin1Char(';'));
    };
    QStringList lines;
    lines << line({text("IDS_8"), text("IDS_9"), text("IDS_10"), text("IDS_11"), text("IDS_12"), text("IDS_13")});
    const QString date = shortDate(AQueryDate);
    for (int i = 0; AQueries && i < AQueries->Count(); ++i) {
        const TEngineQueryItem *q = AQueries->Items(i);
        if (q->Status != tsCompleted)
            continue;
        const QString total = QString::number(q->TotalFound);
        if (q->URLs()->Count() == 0) {
            lines << line({date, q->Keyword, q->Engine, QString::number(q->TopPosition), QString(), total});
            continue;
        }
        for (const QString &hit : *q->URLs()) {
            const qsizetype eq = hit.indexOf(QLatin1Char('='));
            lines << line({date, q->Keyword, q->Engine, hit.left(eq), hit.mid(eq + 1), total});
        }
    }
    return lines;
}

void ExportRankingCSV(const TEngineQueryItems *AQueries, TDateTime AQueryDate, const QString &AFileName)
{
    const QStringList lines = RankingCSVLines(AQueries, AQueryDate);
    vx::saveFileSafely(AFileName, [&lines](QIODevice &device) {
        QByteArray data("\xEF\xBB\xBF");
        for (const QString &l : lines)
            data += l.toUtf8() + "\r\n";
        if (device.write(data) != data.size())
            throw vx::Error(device.errorString());
    });
}

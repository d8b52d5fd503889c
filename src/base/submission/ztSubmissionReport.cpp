/*
 * Turns a project's engine submission records into one five-column table and gives it out as an
 * HTML report, CSV text or an item model. SubmissionReported picks the records and
 * SubmissionRowValues formats them for all three outputs, so these show the same engines with the
 * same texts. GenerateSubmissionReport prepares the template's files, derives the file name from
 * the time and has the page framed around the table from SubmissionReportBody. The project is only
 * read.
 */
#include "submission/ztSubmissionReport.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztUtilsExport.h"
#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "submission/ztSubmissionTexts.h"
#include "web/ThisAndThat.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>

namespace {

QString esc(const QString &s)
{
    return EscapeHTML(s);
}

QString reportTitle()
{
    return SubmissionText(QStringLiteral("IDS_77"), QStringLiteral("Submission Report"));
}

} // namespace

bool SubmissionReported(const TEngineSubmissionItem &E)
{
    // A LastSubmitted of 1 or less counts as no date. Such an engine is still listed when its
    // attempt failed with a code, for instance the -1 that TSubmissionRun::Run stores when no HTTP
    // status came back; failed with code 0 leaves it out.
    return E.LastSubmitted > 1 || (E.Status == tsFailed && E.StatusCode != 0);
}

QStringList SubmissionColumnTitles()
{
    // Titles and the values of SubmissionRowValues are matched by position only. A column added
    // here needs its value at the same place there, or headings and cells shift apart.
    return {SubmissionText(QStringLiteral("IDS_93"), QStringLiteral("Success")),
            SubmissionText(QStringLiteral("IDS_95"), QStringLiteral("Search service")),
            SubmissionText(QStringLiteral("IDS_97"), QStringLiteral("Country")),
            SubmissionText(QStringLiteral("IDS_63"), QStringLiteral("Date")),
            SubmissionText(QStringLiteral("IDS_101"), QStringLiteral("Code"))};
}

QStringList SubmissionRowValues(const TEngineSubmissionItem &E)
{
    // Success describes the latest attempt, but the date is that of the last success, since
    // TSubmissionRun::Run sets LastSubmitted only on a 2xx reply. An engine that accepted once and
    // refused later shows No beside the older date.
    const QString success = E.Status == tsFailed ? SubmissionText(QStringLiteral("IDS_107"), QStringLiteral("No"))
                                                 : SubmissionText(QStringLiteral("IDS_109"), QStringLiteral("Yes"));
    const QString date = E.LastSubmitted > 1 ? vx::toQDateTime(E.LastSubmitted).toString(DateTimeFormat) : QString();
    return {success, E.Name, E.CountryName, date, QString::number(E.StatusCode)};
}

QString SubmissionReportBody(const TZTProject &AProject)
{
    QStringList lines;
    lines << QStringLiteral("<h1>%1</h1>").arg(esc(reportTitle()));
    lines << QStringLiteral("<table class=\"datatbl\"><thead><tr>");
    for (const QString &title : SubmissionColumnTitles())
        lines << QStringLiteral("<td class=\"title-cell\">%1</td>").arg(esc(title));
    lines << QStringLiteral("</tr></thead><tbody>");
    const TEngineSubmissionItems *items = AProject.EngineSubmissionItems();
    // Counts written rows, not items, so skipped engines do not disturb the striping: with items
    // 0, 2 and 5 reported, row runs 0, 1, 2 and the first and third rows get the class.
    int row = 0;
    for (int i = 0; i < items->Count(); ++i) {
        const TEngineSubmissionItem &e = *items->Items(i);
        if (!SubmissionReported(e))
            continue;
        const QStringList values = SubmissionRowValues(e);
        lines << (row++ % 2 == 0 ? QStringLiteral("<tr class=\"odd\">") : QStringLiteral("<tr>"));
        const QString picture = e.Status == tsFailed ? QStringLiteral("error.png") : QStringLiteral("ok.png");
        // Both values go in with one arg call, so a "%1" or "%2" inside the text is not taken for
        // a place marker. This cell stands outside the loop because it alone has a picture.
        lines << QStringLiteral("<td><img src=\"%1\" /> %2</td>").arg(picture, esc(values.at(0)));
        for (qsizetype c = 1; c < values.size(); ++c)
            lines << QStringLiteral("<td>%1</td>").arg(esc(values.at(c)));
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</tbody></table>");
    // Outside text is escaped above; no placeholder may come from it.
    return lines.join(QLatin1Char('\n')).replace(QLatin1String("<#"), QLatin1String("&lt;#"));
}

QString SubmissionReportFileName(const QString &AReportsFolder, TDateTime ANow)
{
    QString folder = AReportsFolder;
    // An empty folder stays empty and gives a bare file name. For ANow = 2.5 the minute number is
    // 2.5 * 1440 = 3600, hence "submission_3600.html".
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + SubmissionReportPrefix + QString::number(vx::reportMinuteNumber(ANow)) + QStringLiteral(".html");
}

QString GenerateSubmissionReport(const TZTProject &AProject, const QString &AReportsFolder, TDateTime ANow)
{
    const TReportTemplateItem *tpl = CurrentReportTemplate();
    PrepareReportFiles(AReportsFolder, tpl);
    const QString fileName = SubmissionReportFileName(AReportsFolder, ANow);
    // A report of the same minute is replaced only by a complete one.
    GenerateFramedReport(QStringLiteral("SUBMISSION_REPORT"), fileName, reportTitle(), "SUBMISSIONCONTENT",
                         [&AProject] { return SubmissionReportBody(AProject); });
    return fileName;
}

QStringList SubmissionCSVLines(const TZTProject &AProject)
{
    auto line = [](const QStringList &fields) {
        QStringList out;
        for (const QString &f : fields)
            out << vx::csvExportField(f);
        return out.join(QLatin1Char(';'));
    };
    // The title line is there even when no engine is reported. Lines carry no line ends;
    // ExportSubmissionCSV adds them.
    QStringList lines{line(SubmissionColumnTitles())};
    const TEngineSubmissionItems *items = AProject.EngineSubmissionItems();
    for (int i = 0; i < items->Count(); ++i)
        if (SubmissionReported(*items->Items(i)))
            lines << line(SubmissionRowValues(*items->Items(i)));
    return lines;
}

void ExportSubmissionCSV(const TZTProject &AProject, const QString &AFileName)
{
    const QStringList lines = SubmissionCSVLines(AProject);
    vx::saveFileSafely(AFileName, [&lines](QIODevice &device) {
        QByteArray data;
        for (const QString &l : lines)
            data += vx::toSystemCodePage(l) + "\r\n";
        // QIODevice::write returns -1 or a smaller count on failure, so a short write becomes an
        // exception.
        if (device.write(data) != data.size())
            throw vx::Error(device.errorString());
    });
}

std::unique_ptr<QStandardItemModel> SubmissionTableModel(const TZTProject &AProject)
{
    auto model = std::make_unique<QStandardItemModel>();
    model->setHorizontalHeaderLabels(SubmissionColumnTitles());
    const TEngineSubmissionItems *items = AProject.EngineSubmissionItems();
    for (int i = 0; i < items->Count(); ++i) {
        if (!SubmissionReported(*items->Items(i)))
            continue;
        QList<QStandardItem *> row;
        // The items are created without an owner; appendRow hands them to the model.
        for (const QString &v : SubmissionRowValues(*items->Items(i)))
            row << new QStandardItem(v);
        model->appendRow(row);
    }
    return model;
}

/*
 * Builds the HTML report of a project's analysis together with its rating chart.
 * GenerateAnalysisReport picks a time stamp, names both files after it, draws the chart from the
 * rating history and then runs the report engine, which asks for the text of each tag through a
 * callback. The history may hold lines in several date and number styles, so the parsing tries the
 * fixed stored form first and the user's locale last.
 */
#include "analysis/ztAnalysisReport.h"

#include "core/rprtr.h"
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztProjectLock.h"
#include "generalutils/muClasses.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

constexpr int kChartWidth = 800;
constexpr int kChartHeight = 400;

const QString kAnalysisPrefix = QStringLiteral("analysis_");

} // namespace

namespace {

// Whether any check of the analysis has a result.
bool hasResults(const TsviValueItems *items)
{
    // Sub-items are searched too, so one finished check at any depth is enough.
    for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Ready || hasResults(items->Items(i)->SubItems()))
            return true;
    return false;
}

} // namespace

TDateTime AnalysisReportStamp(const TZTProject *project)
{
    // A modified project is stamped with the current time, and the test for an existing analysis
    // below is skipped. An unmodified one takes the analysis date, so repeated reports of the same
    // analysis share one file name.
    if (project->Modified)
        return vx::Now();
    const TSiteAnalysisItem *analysis = project->AnalysisItem();
    // Never analysed: the date is none or only the project's own creation.
    if (vx::reportMinuteNumber(analysis->Date) <= 0 || !hasResults(analysis->Items()))
        throw vx::Error(ReportText(QStringLiteral("NoAnalysisYet")));
    return analysis->Date;
}

QString AnalysisReportFileName(const QString &folder, TDateTime stamp)
{
    return ReportHistoryFileName(folder, kAnalysisPrefix, stamp);
}

QString AnalysisReportChartFile(const QString &reportFile)
{
    // Only the last suffix is exchanged, so the chart lies beside its report under the same base
    // name.
    const QFileInfo info(reportFile);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".png");
}

// ---- Rating chart ----------------------------------------------------------------

namespace {

// The date of a history line read as the user's settings wrote it; format is
// the working short date format, which each line may cut (a dropped prefix).
QDateTime localeHistoryDate(QString text, QString &format)
{
    const qsizetype digit = text.indexOf(QRegularExpression(QStringLiteral("\\d")));
    if (digit < 0)
        return {};
    // Text before the first digit, such as a weekday, is cut from the date and from the format.
    // "Di 05.03.2024" with "ddd dd.MM.yyyy" becomes "05.03.2024" with "dd.MM.yyyy". On later lines
    // the shortened format no longer holds that blank and stays as it is.
    if (digit > 0) {
        const QChar separator = text.at(digit - 1);
        text = text.mid(digit);
        const qsizetype at = format.indexOf(separator, 1);
        if (at > 0)
            format = format.mid(at + 1);
    }
    QChar dateSeparator;
    if (text.contains(QLatin1Char('.')))
        dateSeparator = QLatin1Char('.');
    else if (text.contains(QLatin1Char('/')))
        dateSeparator = QLatin1Char('/');
    else if (text.contains(QLatin1Char('-')))
        dateSeparator = QLatin1Char('-');
    // The format follows the separator found in the text: "dd.MM.yyyy" becomes "dd/MM/yyyy" for
    // "05/03/2024". A later line with dots changes it back in the same way.
    if (!dateSeparator.isNull())
        format.replace(QRegularExpression(QStringLiteral("[./-]")), QString(dateSeparator));

    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? text : text.left(blank);
    const QString timePart = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
    QDate date = QDate::fromString(datePart, format);
    // Qt reads a two-digit year as 19xx, so "24" arrives as 1924 and becomes 2024, while "50"
    // stays 1950. A format with four year digits is left alone, as its years are meant literally.
    if (date.isValid() && date.year() < 1950 && !format.contains(QLatin1String("yyyy")))
        date = date.addYears(100); // two-digit years are this century's
    if (!date.isValid())
        return {};
    if (timePart.isEmpty())
        return QDateTime(date, QTime(0, 0));
    const QLocale locale;
    // Each format must match the whole text, so "14:30" fails the first and fits the second, and
    // "2:30 PM" goes on to the AP forms. The locale's own formats come last.
    for (const QString &f : {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm"), QStringLiteral("h:mm:ss AP"),
                             QStringLiteral("h:mm AP"), locale.timeFormat(QLocale::ShortFormat),
                             locale.timeFormat(QLocale::LongFormat)}) {
        const QTime time = locale.toTime(timePart, f);
        if (time.isValid())
            return QDateTime(date, time);
    }
    // A time that no format can read makes the whole result invalid, even though the date was
    // good.
    return {};
}

std::optional<double> historyValue(const QString &text)
{
    bool ok = false;
    double value = text.trimmed().toDouble(&ok); // as stored now: a dot, no grouping
    // "72.50" is already read above; "72,50" fails there and is read here under a locale with a
    // decimal comma.
    if (!ok)
        value = QLocale().toDouble(text.trimmed(), &ok); // as older versions wrote it
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

QList<TRatingPoint> RatingHistoryPoints(const TStrings *history)
{
    return RatingHistoryPoints(history, QLocale().dateFormat(QLocale::ShortFormat));
}

QList<TRatingPoint> RatingHistoryPoints(const TStrings *history, const QString &shortDateFormat)
{
    QList<TRatingPoint> points;
    if (!history)
        return points;
    // A working copy shared by all lines, because localeHistoryDate adapts it and the change
    // carries over to the next line.
    QString format = shortDateFormat;
    for (const QString &line : history->List()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const std::optional<double> value = historyValue(line.mid(eq + 1));
        // A line without a readable rating gives no point. One with an unreadable date still does,
        // placed at the current time.
        if (!value)
            continue;
        const QString dateText = line.left(eq).trimmed();
        QDateTime when = QDateTime::fromString(dateText, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!when.isValid())
            when = QDateTime::fromString(dateText, Qt::ISODate);
        if (!when.isValid())
            when = localeHistoryDate(dateText, format);
        points << TRatingPoint{when.isValid() ? vx::toTDateTime(when) : vx::Now(), *value};
    }
    return points;
}

QColor ColorFromTColor(int color)
{
    // Red sits in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128 and blue
    // 255. Higher bits are ignored.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void SaveRatingChart(const QString &fileName, const QList<TRatingPoint> &points, const QColor &color)
{
    // Without a renderer no chart file is written and the report goes on; a renderer that returns
    // an empty image is an error.
    if (!TReportSources::RenderRatingChart)
        return;
    const QImage image = TReportSources::RenderRatingChart(points, color, QSize(kChartWidth, kChartHeight));
    if (image.isNull())
        throw vx::Error(QStringLiteral("The rating chart could not be drawn."));
    vx::saveImageSafely(image, fileName, "PNG");
}

// ---- Generation --------------------------------------------------------------------

QString GenerateAnalysisReport(TZTProject *project)
{
    if (!project)
        throw vx::Error(vx::DMText(QStringLiteral("IDS_NoProject")));
    // Comes before any file is touched, so a project without an analysis raises its error and
    // leaves the report folder unchanged.
    const TDateTime stamp = AnalysisReportStamp(project);
    const QString folder = ReportFolder(project);
    PrepareReportFiles(folder, CurrentReportTemplate());

    const QString file = AnalysisReportFileName(folder, stamp);
    const QString chart = AnalysisReportChartFile(file);
    // An older chart of the same minute is removed first; otherwise it would stay beside the new
    // report when no renderer is set.
    QFile::remove(chart);
    SaveRatingChart(chart, RatingHistoryPoints(project->RatingHistory()), ColorFromTColor(project->ChartColor));

    TReportTagAnswers answers(project);
    answers.Hint = ReportText(QStringLiteral("IDS_2"));
    answers.ChartFile = chart;
    TReporter reporter;
    reporter.SetResName(QStringLiteral("ANALYSIS_REPORT"));
    reporter.SetResTypeName(QStringLiteral("HTML"));
    reporter.SetOutFileName(file);
    // The callback holds answers by reference, so answers must live until Generate has returned.
    reporter.SetOnTag([&answers](TReporter *, const QByteArray &tag, QByteArray &text) { answers.Answer(tag, text); });
    // The engine writes beside the file and renames: an old report of the same
    // minute is replaced only by a complete new one.
    reporter.Generate();
    return file;
}

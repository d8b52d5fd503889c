/*
 * Shows ratings over time as a bar chart with one bar and one date label per point, on screen or
 * rendered to an image. SetPoints replaces the bars and labels, then picks the label angle and the
 * value range; a resize picks the angle again. RenderRatingChart puts the same chart into a
 * temporary scene and paints it without a window.
 */
#include "analysis/ztRatingChart.h"

#include "core/ztGlobals.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>

TRatingChart::TRatingChart(QGraphicsItem *parent)
    : QChart(parent),
      m_series(new QBarSeries),
      m_set(new QBarSet(QString())),
      m_dates(new QBarCategoryAxis),
      m_values(new QValueAxis)
{
    legend()->hide();
    setBackgroundRoundness(0);
    setMargins(QMargins(8, 8, 8, 8));
    m_series->append(m_set);
    m_series->setBarWidth(0.6);
    addSeries(m_series);

    m_dates->setTitleText(ReportText(QStringLiteral("ChartDate")));
    m_values->setTitleText(ReportText(QStringLiteral("ChartValue")));
    // Six ticks over 0 to 100 fall on 0, 20, 40, 60, 80 and 100, so the whole-number format loses
    // nothing.
    m_values->setRange(0, 100);
    m_values->setTickCount(6);
    m_values->setLabelFormat(QStringLiteral("%d"));
    // An axis has to belong to the chart before the series can be attached to it; the chart also
    // takes ownership of both axes.
    addAxis(m_dates, Qt::AlignBottom);
    addAxis(m_values, Qt::AlignLeft);
    m_series->attachAxis(m_dates);
    m_series->attachAxis(m_values);
}

void TRatingChart::SetPoints(const QList<TRatingPoint> &points, const QColor &color)
{
    m_set->remove(0, m_set->count());
    m_dates->clear();
    m_set->setColor(color);
    m_set->setBorderColor(color.darker(120));
    const QLocale locale;
    QStringList labels;
    for (const TRatingPoint &p : points) {
        *m_set << p.Value;
        const QDateTime at = vx::toQDateTime(p.When);
        const QString day = locale.toString(at.date(), QLocale::ShortFormat);
        // Categories must differ: two analyses of one day are told apart by their time.
        QString label = labels.contains(day)
                            ? day + QLatin1Char(' ') + locale.toString(at.time(), QLocale::ShortFormat)
                            : day;
        const QString base = label;
        // Covers analyses that share day and displayed time. Three at 10:05 become "day", "day
        // 10:05" and "day 10:05 (2)"; base keeps the suffixes from piling up.
        for (int k = 2; labels.contains(label); ++k)
            label = base + QStringLiteral(" (%1)").arg(k);
        labels << label;
    }
    m_dates->append(labels);
    fitDateLabels();
    // Never lower than a full rating, higher only if a value is (an older, broken file).
    double top = 100;
    for (const TRatingPoint &p : points)
        top = std::max(top, p.Value);
    m_values->setRange(0, top);
}

void TRatingChart::resizeEvent(QGraphicsSceneResizeEvent *event)
{
    QChart::resizeEvent(event);
    fitDateLabels();
}

void TRatingChart::fitDateLabels()
{
    // Dates that do not fit side by side under their bars stand upright
    // instead of being cut to "...".
    const QStringList labels = m_dates->categories();
    if (labels.isEmpty())
        return;
    const QFontMetrics metrics(m_dates->labelsFont());
    int widest = 0;
    for (const QString &label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // Before the first layout the plot area can be empty, so its width is estimated from the
    // chart's own size.
    const qreal plotWidth = plotArea().width() > 0 ? plotArea().width() : size().width() * 0.85;
    // Each label has an equal share of the width. With 600 pixels and 10 labels that is 60: a
    // widest label of 58 plus a 7 pixel gap makes 65, so the labels turn upright.
    const bool upright = widest + metrics.averageCharWidth() > plotWidth / labels.size();
    m_dates->setLabelsAngle(upright ? -90 : 0);
    m_dates->setTruncateLabels(!upright);
}

QImage RenderRatingChart(const QList<TRatingPoint> &points, const QColor &color, QSize size)
{
    QGraphicsScene scene;
    auto *chart = new TRatingChart;
    scene.addItem(chart); // the scene owns it from here
    // Animated bars would grow over time and be caught unfinished in a picture taken at once.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->SetPoints(points, color);
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    // No event loop runs before the picture is taken: lay out now.
    if (chart->layout())
        chart->layout()->activate();
    scene.setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));

    QImage image(size, QImage::Format_RGB32);
    // A new QImage is uninitialised, and this format has no transparency, so the background must
    // be filled first.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), scene.sceneRect());
    painter.end();
    return image;
}

#pragma once
// The rating history chart: one bar per stored analysis, dated on the bottom
// axis, the rating (0..100) on the left one. The optimisation view shows it
// on screen; the analysis report saves it as a picture.
#include "analysis/ztReportBodies.h"

#include <QChartView>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>

class QBarSeries;
class QBarSet;
class QBarCategoryAxis;
class QValueAxis;

class TRatingChart : public QChart
{
    Q_OBJECT
public:
    explicit TRatingChart(QGraphicsItem *parent = nullptr);

    // Replaces the bars.
    void SetPoints(const QList<TRatingPoint> &points, const QColor &color);

protected:
    void resizeEvent(QGraphicsSceneResizeEvent *event) override;

private:
    void fitDateLabels();

    QBarSeries *m_series;
    QBarSet *m_set;
    QBarCategoryAxis *m_dates;
    QValueAxis *m_values;
};

// The chart as a picture of the given size, drawn off-screen (the report's
// chart; installed as TReportSources::RenderRatingChart).
QImage RenderRatingChart(const QList<TRatingPoint> &points, const QColor &color, QSize size);

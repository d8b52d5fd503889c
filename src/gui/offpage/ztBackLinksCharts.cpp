/*
 * Paints six steps of fixed proportions, one for each count. SetData() stores the texts and
 * numbers and asks for a repaint, and paintEvent() works out the whole geometry afresh from the
 * current widget size. The counts appear only as labels and do not affect the width of a step.
 */
#include "offpage/ztBackLinksCharts.h"

#include <QPainter>
#include <QPainterPath>

TBacklinkPyramid::TBacklinkPyramid(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMinimumSize(320, 200);
}

void TBacklinkPyramid::SetData(const QString &AHeading, const std::array<int, 6> &ACounts, const QStringList &ALegend)
{
    m_heading = AHeading;
    m_counts = ACounts;
    m_legend = ALegend;
    update();
}

void TBacklinkPyramid::paintEvent(QPaintEvent *)
{
    static const QColor fills[6] = {QColor(0xFF, 0xE4, 0xB5), QColor(0xFF, 0xE4, 0xE1), QColor(0xFA, 0xF0, 0xE6),
                                    QColor(0xF4, 0xA4, 0x60), QColor(0xFF, 0xD7, 0x00), QColor(0xDA, 0xA5, 0x20)};
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawText(20, 20 + fontMetrics().ascent(), m_heading);

    const int top = 20 + fontMetrics().height() + 8;
    // The local variable hides QWidget::height(), hence the this->. The lower bound of 60 keeps
    // each layer at least 10 pixels high.
    const double height = std::max(60.0, (this->height() - top - 10) * 0.8);
    const double baseWidth = width() * 0.6;
    const double left = 20;
    const double layer = height / 6.0;
    const double bottom = top + height;
    const double centre = left + baseWidth / 2;
    for (int i = 0; i < 6; ++i) {
        // Each layer narrows towards the top in steps.
        const double w = baseWidth * (6 - i) / 6.0;
        const QRectF r(centre - w / 2, bottom - (i + 1) * layer, w, layer);
        p.setPen(QPen(QColor(0xA0, 0x52, 0x2D), 1));
        p.setBrush(fills[i]);
        p.drawRect(r);
        p.setPen(Qt::black);
        // The top step is the narrowest, so it carries the bare number without the word.
        const QString label = i == 5 ? QString::number(m_counts[5]) : tr("%1 Links").arg(m_counts[std::size_t(i)]);
        p.drawText(r, Qt::AlignCenter, label);
        // A legend with fewer than six entries leaves the upper layers without text.
        if (i < m_legend.size())
            p.drawText(QRectF(left + baseWidth + 16, r.top(), width() - baseWidth - left - 20, layer),
                       Qt::AlignLeft | Qt::AlignVCenter, m_legend[i]);
    }
}

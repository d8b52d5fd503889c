/*
 * Computes and paints the progress bar and the filter funnel. The free functions hold the
 * arithmetic, and the paint code takes the bar width and the text from them. Both setters store a
 * value and repaint at once, without waiting for the event loop, but skip the repaint when nothing
 * changed.
 */
#include "shell/ztStatusPanels.h"

#include "platform/Rounding.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

int ProgressPercent(int AProgress, int AMax)
{
    if (AProgress == 0 || AMax == 0)
        return -1;
    // Doubles keep the multiplication by 100 from overflowing an int. 1 of 8 is 12.5 and gives 12,
    // 3 of 8 is 37.5 and gives 38. Nothing is clamped: 150 of 100 gives 150, though the bar stops
    // at full width.
    return int(vx::roundHalfEven(double(AProgress) * 100.0 / double(AMax)));
}

int ProgressBarWidth(int AWidth, int AProgress, int AMax)
{
    if (AProgress == 0 || AMax == 0 || AWidth <= 0)
        return 0;
    const qint64 w = vx::roundHalfEven(double(AWidth) * double(AProgress) / double(AMax));
    return int(std::clamp<qint64>(w, 0, AWidth));
}

QString ProgressText(int AProgress, int AMax)
{
    const int n = ProgressPercent(AProgress, AMax);
    return n < 0 ? QString() : QStringLiteral("%1 %").arg(n);
}

TProgressPanel::TProgressPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlProgress"));
    setFixedWidth(150);
}

void TProgressPanel::SetValues(int AProgress, int AMax)
{
    if (AProgress == m_progress && AMax == m_max)
        return;
    m_progress = AProgress;
    m_max = AMax;
    repaint(); // at once, as the value is written
}

void TProgressPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // drawRect paints one pixel past the right and bottom of its rectangle. In a 150 by 18 panel
    // the frame runs from x 0 to 149, and the inner area is 148 wide, so 1 of 2 fills 74 pixels.
    const QRect r = rect().adjusted(0, 1, -1, -2);
    if (m_progress == 0 || m_max == 0) {
        p.fillRect(rect(), palette().button());
        return;
    }
    p.setPen(palette().color(QPalette::Link));
    p.drawRect(r);
    const QRect inner = r.adjusted(1, 1, 0, 0);
    const int barWidth = ProgressBarWidth(inner.width(), m_progress, m_max);
    p.fillRect(QRect(inner.left(), inner.top(), barWidth, inner.height()), palette().highlight());
    QFont f = font();
    // A font sized in pixels reports a point size of -1 and is left as it is.
    if (f.pointSizeF() > 2)
        f.setPointSizeF(f.pointSizeF() - 1);
    p.setFont(f);
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(r.translated(0, 2), Qt::AlignCenter, ProgressText(m_progress, m_max));
}

TFilterPanel::TFilterPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlFilter"));
    setFixedWidth(26);
}

void TFilterPanel::SetFiltered(bool AValue)
{
    if (AValue == m_filtered)
        return;
    m_filtered = AValue;
    repaint();
}

void TFilterPanel::paintEvent(QPaintEvent *)
{
    // A funnel: drawn in the text colour while a filter is on, greyed otherwise.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = m_filtered ? palette().color(QPalette::WindowText)
                                : palette().color(QPalette::Disabled, QPalette::WindowText);
    // At 26 by 18 the box spans x 6 to 20 and y 3 to 15. The cone narrows to a 3 pixel stem at y
    // 9.6, and the stem's left side ends 2 pixels higher for a slanted tip.
    const QRectF box = QRectF(rect()).adjusted(6, 3, -6, -3);
    const qreal cx = box.center().x();
    QPainterPath funnel;
    funnel.moveTo(box.left(), box.top());
    funnel.lineTo(box.right(), box.top());
    funnel.lineTo(cx + 1.5, box.top() + box.height() * 0.55);
    funnel.lineTo(cx + 1.5, box.bottom());
    funnel.lineTo(cx - 1.5, box.bottom() - 2);
    funnel.lineTo(cx - 1.5, box.top() + box.height() * 0.55);
    funnel.closeSubpath();
    p.fillPath(funnel, c);
}

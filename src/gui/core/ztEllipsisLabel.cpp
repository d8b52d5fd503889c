/*
 * Keeps the whole text in m_full and gives the base label only as much of it as fits the current
 * size. Setting the text, resizing and a font change all lead to refresh(), which cuts again from
 * m_full, so text that was cut comes back when the label grows.
 */
#include "core/ztEllipsisLabel.h"

#include <QEvent>
#include <QTextLayout>

TEllipsisLabel::TEllipsisLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // With the Ignored policy a layout pays no heed to the width hint, so the text's length cannot
    // push the window wider.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
}

void TEllipsisLabel::SetFullText(const QString &AText)
{
    m_full = AText;
    refresh();
}

QSize TEllipsisLabel::minimumSizeHint() const
{
    const int lines = wordWrap() ? 2 : 1;
    const QMargins m = contentsMargins();
    return {0, fontMetrics().lineSpacing() * lines + m.top() + m.bottom()};
}

QSize TEllipsisLabel::sizeHint() const
{
    return {fontMetrics().averageCharWidth() * 40, minimumSizeHint().height()};
}

void TEllipsisLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refresh();
}

void TEllipsisLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refresh();
}

void TEllipsisLabel::refresh()
{
    const QRect area = contentsRect();
    const int width = qMax(1, area.width());
    const QFontMetrics fm = fontMetrics();
    if (!wordWrap()) {
        // The base class setter is used so that m_full stays uncut for the next refresh.
        QLabel::setText(fm.elidedText(m_full, Qt::ElideRight, width));
        return;
    }
    // As many whole lines as fit; the last one takes the rest, cut to fit.
    const int maxLines = qMax(1, area.height() / qMax(1, fm.lineSpacing()));
    QTextLayout layout(m_full, font());
    layout.beginLayout();
    QStringList lines;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line gets its length only once its width is set; textLength() and the start of the
        // next line depend on it.
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last line takes everything from its start to the end of the text, with line
            // breaks turned into spaces, so the ellipsis stands for all that is left out.
            lines << fm.elidedText(m_full.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << m_full.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    QLabel::setText(lines.join(QLatin1Char('\n')));
}

#pragma once
// A status line that shows outside text as plain text and cuts what does not
// fit with an ellipsis at its end (on its last line when it wraps), so a long
// address never widens its window.
#include <QLabel>

class TEllipsisLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TEllipsisLabel(QWidget *parent = nullptr);

    // The whole text; text() gives what is shown.
    void SetFullText(const QString &AText);
    QString FullText() const { return m_full; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    QString m_full;
};

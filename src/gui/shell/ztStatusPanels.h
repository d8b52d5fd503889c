#pragma once
// The drawn panels of the main window's status bar: the progress panel and
// the filter indicator.
#include <QString>
#include <QWidget>

// The percentage the progress panel shows: AProgress * 100 / AMax, half to
// even; -1 when either value is 0 (no bar then).
int ProgressPercent(int AProgress, int AMax);
// The bar's width inside a panel of AWidth pixels, same rounding, within 0..AWidth.
int ProgressBarWidth(int AWidth, int AProgress, int AMax);
// "n %", empty when there is no bar.
QString ProgressText(int AProgress, int AMax);

class TProgressPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TProgressPanel(QWidget *parent = nullptr);
    void SetValues(int AProgress, int AMax);
    int Progress() const { return m_progress; }
    int Max() const { return m_max; }
    QSize sizeHint() const override { return {150, 18}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_progress = 0;
    int m_max = 0;
};

class TFilterPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TFilterPanel(QWidget *parent = nullptr);
    void SetFiltered(bool AValue);
    bool Filtered() const { return m_filtered; }
    QSize sizeHint() const override { return {26, 18}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_filtered = false;
};

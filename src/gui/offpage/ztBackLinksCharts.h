#pragma once
// The stepped diagram of the backlinks summary: six classes as the layers of
// a pyramid (lowest class at the bottom), each labelled with its count, with
// a legend beside it and the analysed count above.
#include <QStringList>
#include <QWidget>

#include <array>

class TBacklinkPyramid : public QWidget
{
    Q_OBJECT
public:
    explicit TBacklinkPyramid(QWidget *parent = nullptr);
    void SetData(const QString &AHeading, const std::array<int, 6> &ACounts, const QStringList &ALegend);
    QSize sizeHint() const override { return {420, 260}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_heading;
    std::array<int, 6> m_counts{};
    QStringList m_legend;
};

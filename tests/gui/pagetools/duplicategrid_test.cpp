#include "pagetools/ztDuplicateGrid.h"

#include <QColor>
#include <gtest/gtest.h>

TEST(DuplicateGrid, CellsFollowTheMatrixRowByRow)
{
    TDuplicateGridModel grid;
    grid.Corner = QStringLiteral("Original | Similar");
    grid.SetPages({QStringLiteral("http://h/a"), QStringLiteral("http://h/b"), QStringLiteral("http://h/c")},
                  {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")});
    ASSERT_EQ(grid.rowCount(), 3);
    ASSERT_EQ(grid.columnCount(), 4);
    EXPECT_EQ(grid.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Original | Similar"));
    EXPECT_EQ(grid.headerData(2, Qt::Horizontal).toString(), QStringLiteral("/b"));
    EXPECT_EQ(grid.headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("http://h/b"));
    EXPECT_EQ(grid.index(1, 0).data().toString(), QStringLiteral("/b"));

    TSimilarityMatrix m;
    m.Resize(3);
    m.Set(0, 1, 80.0);
    m.Set(0, 2, 60.0);
    grid.TakeRow(m, 0);
    // Row 0 and its mirror; pairs of later rows not yet there.
    EXPECT_EQ(grid.index(0, 2).data().toString(), QStringLiteral("80.00 %"));
    EXPECT_EQ(grid.index(1, 1).data().toString(), QStringLiteral("80.00 %"));
    EXPECT_EQ(grid.index(2, 1).data().toString(), QStringLiteral("60.00 %"));
    EXPECT_EQ(grid.index(1, 3).data().toString(), QString());
    // Above 75 and above 50 are marked apart; the diagonal stays empty.
    EXPECT_EQ(grid.index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xE4, 0xB5));
    EXPECT_EQ(grid.index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0xE0));
    EXPECT_EQ(grid.index(1, 2).data().toString(), QString());

    // A pair the run never reached says so instead of showing 0 %.
    grid.Finish(QStringLiteral("not compared"));
    EXPECT_EQ(grid.index(1, 3).data().toString(), QStringLiteral("not compared"));

    // Only pairs can be selected: not the path column, not the diagonal.
    EXPECT_FALSE(grid.flags(grid.index(0, 0)) & Qt::ItemIsSelectable);
    EXPECT_FALSE(grid.flags(grid.index(1, 2)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(grid.flags(grid.index(1, 1)) & Qt::ItemIsSelectable);

    grid.Clear();
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.columnCount(), 0);
}

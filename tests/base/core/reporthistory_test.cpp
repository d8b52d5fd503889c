// The report history every view keeps, and the report table writer.
#include "core/ztHTMLTable.h"
#include "core/ztReportHistory.h"
#include "platform/DateTime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The listing goes by file names, so empty files are enough to stand for reports.
void touch(const QString &name)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(ReportHistory, NumbersAreWholeMinutesAndListedByPrefix)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QDateTime ten(QDate(2024, 5, 6), QTime(10, 0));
    // Two reports in the same minute share a name; the next minute gets another.
    const QString a = ReportHistoryFileName(folder, QStringLiteral("linkchecker_"), vx::toTDateTime(ten));
    // Seconds are dropped, not rounded: 10:00:59 still gives the name of 10:00, and 10:01:00 gives
    // the next one.
    EXPECT_EQ(a, ReportHistoryFileName(folder, QStringLiteral("linkchecker_"), vx::toTDateTime(ten.addSecs(59))));
    const QString b = ReportHistoryFileName(folder, QStringLiteral("linkchecker_"), vx::toTDateTime(ten.addSecs(60)));
    EXPECT_NE(a, b);
    touch(a);
    touch(b);
    touch(folder + QStringLiteral("LinkChecker_40000000.html")); // prefix in another case
    touch(folder + QStringLiteral("linkchecker_abc.html"));
    touch(folder + QStringLiteral("linkchecker_0.html"));
    touch(folder + QStringLiteral("shrinker_45000000.html"));
    // Of the six files three count: the two just named and the one with the prefix in another
    // case. "abc" is no number, 0 is not accepted as one, and "shrinker_" is another prefix. Rows
    // come in ascending order of number, so 40000000 stands before the two of 2024.
    const QList<TReportHistoryEntry> rows = LoadReportHistory(folder, QStringLiteral("linkchecker_"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).Number, 40000000);
    EXPECT_EQ(ReportNumberToDateTime(rows.at(1).Number), ten);
    EXPECT_EQ(ReportNumberToDateTime(rows.at(2).Number), ten.addSecs(60));
    // Deleting two rows deletes both files.
    EXPECT_TRUE(DeleteReportFiles({a, b}).isEmpty());
    // What remains is the 40000000 report, found again by its prefix in another case.
    EXPECT_EQ(LoadReportHistory(folder, QStringLiteral("linkchecker_")).size(), 1);
}

TEST(HTMLTableWriter, EscapesEveryCellAndLinksOnlyWebAddresses)
{
    THTMLTableWriter t(QStringLiteral("BROKEN_LINKS"), {QStringLiteral("URL"), QStringLiteral("<b>Code</b>")});
    t.BeginRow();
    // The address becomes an anchor, with its ampersand and quotes escaped so that they can't end
    // the href attribute.
    t.AddLinkCell(QStringLiteral("http://example.com/a?x=1&y=\"2\""));
    // The "<#" matters as much as the script tag: TReporter fills answers again, so a table given
    // as an answer would have a raw "<#FOOTER>" taken for a placeholder.
    t.AddCell(QStringLiteral("<script>alert(1)</script> <#FOOTER>"));
    t.EndRow();
    t.BeginRow();
    // An address with another scheme still gets its cell, but no link.
    t.AddLinkCell(QStringLiteral("javascript:alert('x')"));
    t.AddCell(qint64(404));
    t.EndRow();
    const QString html = t.HTML();
    EXPECT_TRUE(html.startsWith(QStringLiteral("<table class=\"datatbl\" id=\"BROKEN_LINKS\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;Code&lt;/b&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<#")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"http://example.com/a?x=1&amp;y=&quot;2&quot;\" target=\"_blank\">")));
    EXPECT_FALSE(html.contains(QStringLiteral("href=\"javascript")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr class=\"odd\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>404</td>")));
}

// The custom scan and URL properties dialogs driven as a user would.
#include "core/ztGlobals.h"
#include "platform/Settings.h"
#include "sitetools/ztCustomScan.h"
#include "sitetools/ztSiteMapURLEditor.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"
#include "web/ztSiteMapTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the two dialogs without showing them modally: each test builds a dialog, reaches its
// widgets by object name, changes them and calls accept(). The results are then read from where
// accept() leaves them, namely global scan settings, the stored address history, or the URL items
// handed to the dialog. Because the scan dialog both reads and writes globals, SetUp gives the
// address and the two limits known values before each test. Dialogs sit in their own blocks where
// one has to start from what the previous one left.
class SiteDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScanURL = QStringLiteral("http://site.test/");
        // With this level the depth box opens unticked, and accepting it unticked leaves the
        // number as it is.
        g_CheckerMaxLevel = 65535;
        g_CheckerMaxPagesCount = 500;
    }
    QStringList history()
    {
        auto s = vx::openSettings();
        // The history is one string with a line break between addresses. Skipping empty parts
        // turns a missing or empty value into an empty list, not a list holding one empty string.
        return s->value(QStringLiteral("Custom Scan/URLs")).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    vx::test::TestEnv env;
};

} // namespace

TEST_F(SiteDialogs, CustomScanDepthAndUrl)
{
    {
        TfrmCustomScan d;
        EXPECT_FALSE(d.findChild<QCheckBox *>(QStringLiteral("chbScanDepth"))->isChecked());
        EXPECT_EQ(d.findChild<QSpinBox *>(QStringLiteral("seScanDepth"))->value(), 1);
        EXPECT_FALSE(d.findChild<QSpinBox *>(QStringLiteral("seScanDepth"))->isEnabled());
        vx::test::saveScreenshot(&d, QStringLiteral("customscan"));
        d.accept();
        EXPECT_EQ(g_CheckerMaxLevel, 65535);
    }
    {
        TfrmCustomScan d;
        // The first dialog left the level at 65535, so the box starts unticked again and this
        // single click ticks it. Had the level changed, the click would untick it and the next
        // check would fail.
        QTest::mouseClick(d.findChild<QCheckBox *>(QStringLiteral("chbScanDepth")), Qt::LeftButton);
        EXPECT_TRUE(d.findChild<QSpinBox *>(QStringLiteral("seScanDepth"))->isEnabled());
        d.findChild<QSpinBox *>(QStringLiteral("seScanDepth"))->setValue(3);
        d.findChild<QSpinBox *>(QStringLiteral("seMaxPages"))->setValue(20000); // kept to its bound
        // Setting the edit text emits the combo box's change signal just as typing does, so the OK
        // button has to follow the text at once: off for this text, on again for the next.
        d.findChild<QComboBox *>(QStringLiteral("cbURL"))->setEditText(QStringLiteral("not an address"));
        EXPECT_FALSE(d.findChild<QPushButton *>(QStringLiteral("btnOK"))->isEnabled());
        d.findChild<QComboBox *>(QStringLiteral("cbURL"))->setEditText(QStringLiteral("https://other.test/"));
        EXPECT_TRUE(d.findChild<QPushButton *>(QStringLiteral("btnOK"))->isEnabled());
        d.findChild<QCheckBox *>(QStringLiteral("chbExternalLinks"))->setChecked(true);
        d.accept();
        EXPECT_EQ(g_CheckerMaxLevel, 3);
        // The 20000 put into the page box arrives as 10000, so neither the requested number nor
        // the 500 from SetUp survives.
        EXPECT_EQ(g_CheckerMaxPagesCount, 10000);
        EXPECT_EQ(ScanURL, QStringLiteral("https://other.test/"));
        EXPECT_TRUE(ScanExternalLinks);
    }
    {
        // A local file becomes a file address.
        const QString file = env.path(QStringLiteral("page.html"));
        QFile(file).open(QIODevice::WriteOnly);
        // The hook stands in for the file picker. It is static and outlives this block, so it
        // holds its own copy of the path; a reference would dangle.
        TfrmCustomScan::AskLocalFile = [file](QWidget *, const QString &) { return file; };
        TfrmCustomScan d;
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btnLocalFile")), Qt::LeftButton);
        // Only the two ends are compared, since the middle depends on the directory the test
        // environment uses.
        EXPECT_TRUE(d.findChild<QComboBox *>(QStringLiteral("cbURL"))->currentText().startsWith(QStringLiteral("file://")));
        EXPECT_TRUE(d.findChild<QComboBox *>(QStringLiteral("cbURL"))->currentText().endsWith(QStringLiteral("page.html")));
    }
}

TEST_F(SiteDialogs, CustomScanKeepsTwentyAddresses)
{
    // One more address than the history holds, each accepted by a dialog of its own. After 21
    // rounds the newest, site21, is first and the oldest, site1, has dropped out.
    for (int i = 1; i <= 21; ++i) {
        TfrmCustomScan d;
        d.findChild<QComboBox *>(QStringLiteral("cbURL"))->setEditText(QStringLiteral("http://site%1.test/").arg(i));
        d.accept();
    }
    QStringList h = history();
    ASSERT_EQ(h.size(), 20);
    EXPECT_EQ(h.first(), QStringLiteral("http://site21.test/"));
    EXPECT_FALSE(h.contains(QStringLiteral("http://site1.test/")));
    TfrmCustomScan d;
    d.findChild<QComboBox *>(QStringLiteral("cbURL"))->setEditText(QStringLiteral("HTTP://SITE5.TEST/"));
    d.accept();
    h = history();
    EXPECT_EQ(h.size(), 20);
    EXPECT_EQ(h.first(), QStringLiteral("HTTP://SITE5.TEST/"));
    // The size alone proves little: a second spelling of site5 would push out the oldest entry and
    // still leave 20. Counting the matches without regard to case shows that the old spelling was
    // replaced and moved to the front.
    EXPECT_EQ(h.filter(QStringLiteral("site5"), Qt::CaseInsensitive).size(), 1);
}

TEST_F(SiteDialogs, UrlPropertiesPriorityAndSeveralPages)
{
    TXMLUrlItems items;
    QList<TXMLUrlItem *> three;
    for (int i = 0; i < 3; ++i) {
        TXMLUrlItem *it = items.Add();
        it->SetLoc(QStringLiteral("http://site.test/%1.html").arg(i));
        // Priorities run 0.1, 0.2, 0.3 and frequencies 0, 1, 2, so a value copied from one page to
        // another shows up in the later checks.
        it->Priority = 0.1 * (i + 1);
        it->Changefreq = TChangeFrequency(i);
        three << it;
    }
    // Falls between two steps of the priority box. The box picks index 2, and accepting without
    // touching it writes that step back, turning 0.25 into 0.2.
    three[0]->Priority = 0.25;
    {
        TfrmURLEditor d({three[0]}, true, false);
        EXPECT_TRUE(d.findChild<QRadioButton *>(QStringLiteral("rbPriorityValue"))->isChecked());
        EXPECT_EQ(d.findChild<QComboBox *>(QStringLiteral("cbPriority"))->currentIndex(), 2);
        d.accept();
        EXPECT_DOUBLE_EQ(three[0]->Priority, 0.2);
    }
    {
        // Chosen 0.7, stored as a float elsewhere: reopens as 0.7.
        three[0]->Priority = double(0.7f);
        TfrmURLEditor d({three[0]}, true, false);
        // As a double the stored value is about 0.69999999, so cutting ten times that to a whole
        // number gives 6. Rounding half up would pass here but turn the earlier 0.25 into index 3.
        // The conversion has to satisfy both checks.
        EXPECT_EQ(d.findChild<QComboBox *>(QStringLiteral("cbPriority"))->currentIndex(), 7);
    }
    {
        // Several pages with the sitemap group hidden keep their own values.
        TfrmURLEditor d(three, false, false);
        EXPECT_EQ(d.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->count(), 1);
        EXPECT_EQ(d.findChild<QLineEdit *>(QStringLiteral("edURL"))->text(), QStringLiteral("<Multiple documents selected>"));
        // Nothing was edited, yet accept() runs over all three pages. It must not write the hidden
        // group's values, or the third page would lose its 0.3 and its frequency 2.
        d.accept();
        EXPECT_DOUBLE_EQ(three[2]->Priority, 0.1 * 3);
        EXPECT_EQ(three[2]->Changefreq, TChangeFrequency(2));
    }
    {
        // With the group shown they all receive the first page's choices.
        TfrmURLEditor d(three, true, false);
        d.accept();
        // The first page still holds the single-precision 0.7 from above. The dialog shows it as
        // step 7 and writes a plain 0.7 to the others, together with the first page's frequency 0.
        EXPECT_DOUBLE_EQ(three[2]->Priority, 0.7);
        EXPECT_EQ(three[2]->Changefreq, TChangeFrequency(0));
    }
}

TEST_F(SiteDialogs, UrlPropertiesLinkLists)
{
    TXMLUrlItems items;
    TXMLUrlItem *it = items.Add();
    it->SetLoc(QStringLiteral("http://site.test/"));
    // The counts 12 and 9 are chosen because they order differently as numbers and as text. Only
    // the first of the twelve links carries nofollow, which is enough to mark the whole row.
    QList<TLinkRefRec> twelve, nine;
    for (int i = 0; i < 12; ++i)
        twelve << TLinkRefRec{QStringLiteral("A"), QStringLiteral("x"), i == 0 ? QStringLiteral("rel=\"nofollow\"") : QString()};
    for (int i = 0; i < 9; ++i)
        nine << TLinkRefRec{QStringLiteral("A"), QStringLiteral("y"), QString()};
    // Added in the order b, a, so finding a.html in row 0 shows that the list sorts by address at
    // first and doesn't keep the order of insertion.
    it->OutLinks()->AddLink(QStringLiteral("http://site.test/b.html"), false, nine);
    it->OutLinks()->AddLink(QStringLiteral("http://site.test/a.html"), false, twelve);
    TfrmURLEditor d({it}, false, false);
    QAbstractItemModel *m = d.findChild<QTreeView *>(QStringLiteral("lvOutbound"))->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("http://site.test/a.html"));
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("<nofollow>"));
    d.findChild<QTreeView *>(QStringLiteral("lvOutbound"))->sortByColumn(2, Qt::AscendingOrder);
    EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("12")); // as text: "12" < "9"
    vx::test::saveScreenshot(&d, QStringLiteral("urlproperties"));
    // The sort is remembered for the next dialog.
    TfrmURLEditor again({it}, false, false);
    // The first dialog has been neither accepted nor destroyed by now, so the sort column must be
    // remembered without waiting for it to close.
    EXPECT_EQ(again.findChild<QTreeView *>(QStringLiteral("lvOutbound"))->header()->sortIndicatorSection(), 2);
}

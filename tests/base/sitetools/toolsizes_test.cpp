// A document's size reads the same in the site tools' lists and reports:
// bytes up to 1023, then KB, MB, GB with at most two decimals.
#include "core/ztUtilsText.h"
#include "sitetools/ztSiteMapList.h"
#include "sitetools/ztWebsiteScannerTools.h"
#include "web/ztCrawlItemModel.h"
#include "web/ztSiteMapManager.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(ToolSizes, ScannerAndSiteMapListsShowOneSizeFormat)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TLinkCheckManager manager;
    TXMLUrlItem *item = manager.NewNode(QStringLiteral("http://127.0.0.1/page.html"));
    const struct
    {
        qint64 size;
        const char *text;
    } cases[] = {
        {0, ""}, // not fetched: no size
        {1, "1 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "1.5 KB"},
        {65536, "64 KB"},
        {1234567, "1.18 MB"},
        {qint64(5) << 30, "5 GB"},
    };
    for (const auto &c : cases) {
        item->DocSize = c.size;
        TCrawlRow row;
        row.Item = item;
        const QString expected = QString::fromLatin1(c.text);
        EXPECT_EQ(WebsiteScannerCellText(row, 4), expected) << c.size;
        EXPECT_EQ(SiteMapCellText(item, smcSize), expected) << c.size;
        if (c.size > 0)
            EXPECT_EQ(FormatFileSize(QString(), c.size), expected) << c.size;
    }
    QLocale::setDefault(QLocale::c());
}

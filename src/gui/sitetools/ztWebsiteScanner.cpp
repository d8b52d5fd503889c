/*
 * Supplies what the shared scan report view leaves open for the site scanner: its texts, columns
 * and settings section, two crawl flags, and the colours, icons and link rows of the list. The
 * base class runs the crawl and calls back in here: ConfigureManager before a start, ItemUpdated
 * as items change, CellData when the list asks for a cell. The global pointer is taken by the
 * instance constructed last.
 */
#include "sitetools/ztWebsiteScanner.h"

#include "core/ztCrawlViewKit.h"
#include "core/ztGlobals.h"
#include "web/ztCrawlItemModel.h"
#include "web/ztSiteMapManager.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

TfrmWebsiteScanner *frmWebsiteScanner = nullptr;

namespace {

TScanReportView::TConfig scannerConfig()
{
    TScanReportView::TConfig c;
    c.ObjectName = QStringLiteral("frmWebsiteScanner");
    c.Section = QStringLiteral("Tools/Scanner");
    c.HistoryWidthKey = QStringLiteral("pnlHistory");
    c.Prefix = QStringLiteral("sitescanner_");
    c.Title = WebsiteScannerText(QStringLiteral("IDS_6"), QStringLiteral("Site Scanner Report"));
    c.ResultsHeading = WebsiteScannerText(QStringLiteral("IDS_26"), QStringLiteral("Site Scan Results"));
    c.ProgressCaption = WebsiteScannerText(QStringLiteral("Caption"), QStringLiteral("Site Scanner"));
    c.Columns = WebsiteScannerColumns();
    c.Pdf = TPdfOptions{false, 0.58f};
    c.BreakFirstColumn = true;
    c.Text = &WebsiteScannerText;
    return c;
}

QColor toneColor(TRowTone tone)
{
    // Fetched on each call, so a changed application palette shows at the next repaint.
    const QPalette palette = QApplication::palette();
    switch (tone) {
    case TRowTone::Normal: return palette.color(QPalette::WindowText);
    case TRowTone::Active: return palette.color(QPalette::Highlight);
    case TRowTone::Dimmed: return QColor(192, 192, 192);
    case TRowTone::Failed: return QColor(Qt::red);
    case TRowTone::GreyText: return palette.color(QPalette::Disabled, QPalette::Text);
    case TRowTone::Success: return palette.color(QPalette::Link);
    }
    return palette.color(QPalette::WindowText);
}

} // namespace

TfrmWebsiteScanner::TfrmWebsiteScanner(QWidget *parent) : TScanReportView(scannerConfig(), parent)
{
    frmWebsiteScanner = this;
    setWindowTitle(m_config.ProgressCaption);
    SetHelpContext(60);
}

TfrmWebsiteScanner::~TfrmWebsiteScanner()
{
    // A later instance may have taken over the pointer, so only its current holder clears it.
    if (frmWebsiteScanner == this)
        frmWebsiteScanner = nullptr;
}

void TfrmWebsiteScanner::ConfigureManager()
{
    // StartCrawl calls this after ApplyScanSettings, so these two values win.
    Manager->HTMLPagesOnly = true;
    Manager->SkipNoFollow = false;
}

QVariant TfrmWebsiteScanner::CellData(const TCrawlRow &ARow, int AColumn, int ARole) const
{
    switch (ARole) {
    case Qt::DisplayRole: return WebsiteScannerCellText(ARow, AColumn);
    case TCrawlItemModel::SortRole: return WebsiteScannerSortKey(ARow, AColumn);
    case Qt::ForegroundRole: return toneColor(WebsiteScannerRowTone(ARow));
    case Qt::DecorationRole:
        // Only the first column of a page row at depth 0 has an icon; its link rows get none.
        return AColumn == 0 && ARow.Depth == 0 && ARow.Item ? QVariant(CrawlItemIcon(ARow.Item)) : QVariant();
    }
    return {};
}

void TfrmWebsiteScanner::ItemUpdated(TXMLUrlItem *AItem)
{
    // Link rows are attached once the status is tsCompleted; other updates leave the children
    // alone.
    if (AItem->Status == tsCompleted)
        Model->SetChildren(AItem, WebsiteScannerChildren(AItem));
}

void TfrmWebsiteScanner::UpdateStatusLine()
{
    // The text has to be set first, because the base version passes m_statusLine on.
    m_statusLine = WebsiteScannerStatusLine(Manager);
    TScanReportView::UpdateStatusLine();
}

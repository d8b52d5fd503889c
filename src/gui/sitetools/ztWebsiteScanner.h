#pragma once
// The site scanner view: every page of a crawl with its outgoing links as
// child rows (nofollow links red), and the "sitescanner_" report.
// Settings section "Tools/Scanner".
#include "sitetools/ztWebsiteScannerBase.h"

class TfrmWebsiteScanner : public TScanReportView
{
    Q_OBJECT
public:
    static constexpr int kView = 2;

    explicit TfrmWebsiteScanner(QWidget *parent = nullptr);
    ~TfrmWebsiteScanner() override;

    void UpdateStatusLine() override;

protected:
    void ConfigureManager() override;
    QVariant CellData(const TCrawlRow &ARow, int AColumn, int ARole) const override;
    void ItemUpdated(TXMLUrlItem *AItem) override;
};

extern TfrmWebsiteScanner *frmWebsiteScanner;

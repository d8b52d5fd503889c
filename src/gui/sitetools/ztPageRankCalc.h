#pragma once
// The relative PageRank calculator: crawls the HTML pages of a site without
// following nofollow links, computes every page's PageRank when the crawl
// ends, and lists the pages with the inbound and outbound links of the
// selected one. Report "pagerank_". Settings section "Tools/PageRank".
#include "sitetools/ztWebsiteScannerBase.h"

class QStandardItemModel;

class TfrmPageRankCalc : public TScanReportView
{
    Q_OBJECT
public:
    static constexpr int kView = 4;
    static constexpr double kDamping = 0.85;

    explicit TfrmPageRankCalc(QWidget *parent = nullptr);
    ~TfrmPageRankCalc() override;

    void UpdateActions() override;
    void UpdateStatusLine() override;
    void CloseProject() override;
    // Fills both link lists for the selected page (empty without one).
    void FillLinkLists();
    void ApplyLayout();

    QSplitter *pnlLinks = nullptr;
    QTreeView *lvInbound = nullptr;
    QTreeView *lvOutbound = nullptr;
    QStandardItemModel *InboundModel = nullptr;
    QStandardItemModel *OutboundModel = nullptr;
    QAction *acInboundLinks, *acOuboundLinks, *acLinkOpen, *acLinkCopy;

protected:
    void ConfigureManager() override;
    QVariant CellData(const TCrawlRow &ARow, int AColumn, int ARole) const override;
    void ScanCompleted(bool AStopped) override;
    void SelectionChanged() override;
    void LoadOwnSettings(QSettings &ASettings) override;
    void SaveOwnSettings(QSettings &ASettings) override;

private:
    QTreeView *focusedLinkList() const;
    QString focusedLinkURL() const;
};

extern TfrmPageRankCalc *frmPageRankCalc;

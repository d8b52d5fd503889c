/*
 * Builds a modal dialog from a list of page items, lets the user change it and writes the result
 * back only on OK. EditURLPropertiesDialog rejects an empty list and runs the dialog; the
 * constructor copies item values into the widgets, and accept() copies them back through the same
 * pointers, so the items must outlive the dialog. One item fills every field and both link lists,
 * while several show placeholders and share the sitemap values that start from the first item. The
 * sort order of the link lists sits in file-level state and so carries over to the next dialog.
 */
#include "sitetools/ztSiteMapURLEditor.h"

#include "core/ztCrawlViewKit.h"
#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztUtilsText.h"
#include "platform/DateTime.h"
#include "sitetools/ztURLProperties.h"
#include "ui_ztSiteMapURLEditor.h"
#include "web/ThisAndThat.h"
#include "web/ztSiteMapTypes.h"

#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

namespace {

// Sort column and direction of the two link lists, kept for the program's run.
struct TListSort
{
    int Column = 0;
    Qt::SortOrder Order = Qt::AscendingOrder;
};
// Slot 0 belongs to the outbound list and slot 1 to the inbound list, matching the index the
// constructor passes to FillLinks. Both start on column 0, ascending.
TListSort g_sort[2];

} // namespace

TfrmURLEditor::TfrmURLEditor(const QList<TXMLUrlItem *> &AItems, bool AShowSitemap, bool AShowAdditional,
                             QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmURLEditor>()), FItems(AItems), FShowSitemap(AShowSitemap)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // FLang must exist before the first Tr() call, and FillLinks uses it too. The dialog is its
    // parent.
    FLang = new TFormLang(this, QStringLiteral("TfrmURLEditor"));
    FLang->Apply();
    // The eleven entries make the combo index equal to the priority in tenths: index 3 reads
    // "0.3", or "0,3" where the locale uses a decimal comma. TPriorityChoice::Index relies on this
    // order.
    for (int i = 0; i <= 10; ++i)
        ui->cbPriority->addItem(i == 0    ? FLang->Tr(QStringLiteral("IDS_Lowest"), QStringLiteral("0.0 (lowest)"))
                                : i == 5  ? FLang->Tr(QStringLiteral("IDS_Default"), QStringLiteral("0.5 (default)"))
                                : i == 10 ? FLang->Tr(QStringLiteral("IDS_Highest"), QStringLiteral("1.0 (highest)"))
                                          : QLocale().toString(i / 10.0, 'f', 1));
    ui->gbSitemap->setVisible(AShowSitemap);
    const bool single = AItems.size() == 1;
    ui->pnlAdditional->setVisible(AShowAdditional && single);
    const QString caption = FLang->Tr(QStringLiteral("Caption"), QStringLiteral("\"%s\" - Properties"));
    // value(0) gives a null pointer for an empty list instead of asserting, which is why the
    // blocks using first test it.
    TXMLUrlItem *first = AItems.value(0);
    if (first) {
        setWindowTitle(vx::formatMessage(caption, {single ? first->Loc : first->Loc + QStringLiteral(",...")}));
        ui->imgIcon->setPixmap(FileTypeIcon(ExtractURLFileName(first->Loc)).pixmap(32, 32));
    }
    if (single) {
        ui->edURL->setText(first->Loc);
        ui->edTitle->setText(first->Title);
        ui->edDescription->setText(first->Description);
        ui->edRobots->setText(first->Robots);
        // A Lastmod of 1 or less leaves the label empty instead of showing a date.
        ui->lblModified->setText(first->Lastmod > 1 ? vx::toQDateTime(first->Lastmod).toString(DateTimeFormat) : QString());
        ui->lblPageRank->setText(QString::number(qint64(first->PageRank)));
        ui->lblCountry->setText(DM ? DM->CountryAbbrToName(first->CountryCode) : first->CountryCode);
        ui->lblIP->setText(first->IPAddress);
        ui->lblPA->setText(vx::formatFloat(QStringLiteral("0.00"), first->PageAuthority));
        ui->lblMozRank->setText(vx::formatFloat(QStringLiteral("0.00"), first->mozRank));
        ui->lblDA->setText(vx::formatFloat(QStringLiteral("0.00"), first->DomainAuthority));
        ui->lblDomainMozRank->setText(vx::formatFloat(QStringLiteral("0.00"), first->SubDomainMozRank));
        ui->edTarget->setText(first->Target);
        ui->edAnchor->setText(first->AncorText);
        // The index follows the view order, so it selects both the link source and the sort slot:
        // 0 for OutLinks(), 1 for InLinks().
        int index = 0;
        for (QTreeView *view : {ui->lvOutbound, ui->lvInbound}) {
            auto *model = new QStandardItemModel(this);
            auto *proxy = new QSortFilterProxyModel(this);
            FillLinks(view, model, proxy, index == 0 ? first->OutLinks() : first->InLinks(), index);
            ++index;
        }
    } else {
        ui->edURL->setText(FLang->Tr(QStringLiteral("IDS_0"), QStringLiteral("<Multiple documents selected>")));
        ui->edTitle->setText(FLang->Tr(QStringLiteral("IDS_1"), QStringLiteral("<Multiple titles>")));
        ui->edDescription->setText(FLang->Tr(QStringLiteral("IDS_2"), QStringLiteral("<Multiple descriptions>")));
        ui->edRobots->setText(FLang->Tr(QStringLiteral("IDS_3"), QStringLiteral("<Multiple ROBOTS>")));
        ui->edTitle->setReadOnly(true);
        ui->edDescription->setReadOnly(true);
        // The higher index goes first. Removing tab 1 first would shift tab 2 down to 1, and the
        // second call would then miss it.
        ui->PageControl1->removeTab(2);
        ui->PageControl1->removeTab(1);
    }
    // Several items show the first item's sitemap values as a starting point; accept() then gives
    // one common set to them all.
    if (first) {
        ui->cbChangeFreq->setCurrentIndex(int(first->Changefreq));
        const TPriorityChoice p = PriorityChoiceOf(first->Priority);
        ui->rbPriorityNone->setChecked(p.Choice == TSitemapChoice::None);
        ui->rbPriorityAuto->setChecked(p.Choice == TSitemapChoice::Auto);
        ui->rbPriorityValue->setChecked(p.Choice == TSitemapChoice::Value);
        ui->cbPriority->setCurrentIndex(p.Index);
        const TSitemapChoice m = LastmodChoiceOf(first->LastmodMode);
        ui->rbLastmodNone->setChecked(m == TSitemapChoice::None);
        ui->rbLastmodServer->setChecked(m == TSitemapChoice::Auto);
        ui->rbLastmodValue->setChecked(m == TSitemapChoice::Value);
        // Without a custom date the picker starts at the current time, so choosing the value
        // button later offers a sensible date.
        ui->dtpLastmod->setDateTime(m == TSitemapChoice::Value ? vx::toQDateTime(first->LastmodCustom)
                                                               : QDateTime::currentDateTime());
    }
    // These connections come after the initial setChecked() calls, so the explicit UpdateEnabled()
    // below is what sets the first enabled state. Later, one click toggles two buttons of a group
    // and the slot simply runs twice.
    for (QRadioButton *rb : {ui->rbPriorityNone, ui->rbPriorityAuto, ui->rbPriorityValue, ui->rbLastmodNone,
                             ui->rbLastmodServer, ui->rbLastmodValue})
        connect(rb, &QRadioButton::toggled, this, &TfrmURLEditor::UpdateEnabled);
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmURLEditor::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateEnabled();
}

TfrmURLEditor::~TfrmURLEditor() = default;

void TfrmURLEditor::UpdateEnabled()
{
    ui->cbPriority->setEnabled(ui->rbPriorityValue->isChecked());
    ui->dtpLastmod->setEnabled(ui->rbLastmodValue->isChecked());
}

// Fills the model, puts the sorting proxy between it and the view, then restores the stored order.
// A null ALinks gives an empty list that still has its headings.
void TfrmURLEditor::FillLinks(QTreeView *AView, QStandardItemModel *AModel, QSortFilterProxyModel *AProxy,
                              const TLinkItems *ALinks, int ASortIndex)
{
    AModel->setHorizontalHeaderLabels({FLang->Tr(QStringLiteral("colURL"), QStringLiteral("URL")),
                                       FLang->Tr(QStringLiteral("colAttributes"), QStringLiteral("Attributes")),
                                       FLang->Tr(QStringLiteral("colReferences"), QStringLiteral("References"))});
    for (int i = 0; ALinks && i < ALinks->Count(); ++i) {
        auto *refs = new QStandardItem(QString::number(ALinks->RefCountOf(i)));
        refs->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // appendRow() hands the new items to the model, which deletes them.
        AModel->appendRow({new QStandardItem(ALinks->URLOf(i)),
                           new QStandardItem(ALinks->IsNofollowOf(i) ? QStringLiteral("<nofollow>") : QString()), refs});
    }
    for (int r = 0; r < AModel->rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            AModel->item(r, c)->setEditable(false);
    // Every column, "References" too, compares as text, locale-aware and case-sensitive.
    AProxy->setSortLocaleAware(true);
    // As text, a count of "10" sorts before "9".
    AProxy->setSortCaseSensitivity(Qt::CaseSensitive);
    AProxy->setSourceModel(AModel);
    AView->setModel(AProxy);
    AView->setRootIsDecorated(false);
    AView->setSortingEnabled(true);
    AView->header()->resizeSection(0, 400);
    AView->header()->resizeSection(1, 150);
    AView->header()->resizeSection(2, 100);
    // The stored order is applied before the signal is connected, so setting up the view does not
    // overwrite g_sort; only later header changes are recorded.
    AView->sortByColumn(g_sort[ASortIndex].Column, g_sort[ASortIndex].Order);
    connect(AView->header(), &QHeaderView::sortIndicatorChanged, this, [ASortIndex](int column, Qt::SortOrder order) {
        g_sort[ASortIndex] = {column, order};
    });
}

// Overrides the dialog's own accept, so the items are written before exec() returns. Cancel goes
// to reject() and leaves them untouched.
void TfrmURLEditor::accept()
{
    const bool single = FItems.size() == 1;
    if (single) {
        TXMLUrlItem *item = FItems.first();
        // The address is trimmed and put into canonical form before it is stored, so the item may
        // hold a slightly different text than the one typed.
        item->SetLoc(CanonicalizeURL(ui->edURL->text().trimmed(), vx::urlNoEncode));
        item->Title = ui->edTitle->text();
        item->Description = ui->edDescription->text();
    }
    // Sitemap values only from a group the user saw: several pages never
    // receive the first page's values behind the user's back.
    if (FShowSitemap) {
        TPriorityChoice p;
        p.Choice = ui->rbPriorityNone->isChecked()   ? TSitemapChoice::None
                   : ui->rbPriorityAuto->isChecked() ? TSitemapChoice::Auto
                                                     : TSitemapChoice::Value;
        p.Index = ui->cbPriority->currentIndex();
        const TSitemapChoice m = ui->rbLastmodNone->isChecked()     ? TSitemapChoice::None
                                 : ui->rbLastmodServer->isChecked() ? TSitemapChoice::Auto
                                                                    : TSitemapChoice::Value;
        for (TXMLUrlItem *item : std::as_const(FItems)) {
            // An index of -1 means that nothing is chosen in the combo; each item then keeps its
            // own frequency.
            if (ui->cbChangeFreq->currentIndex() >= 0)
                item->Changefreq = TChangeFrequency(ui->cbChangeFreq->currentIndex());
            item->Priority = PriorityOf(p);
            item->LastmodMode = LastmodModeOf(m);
            // The custom date changes only with the value choice, so an earlier one survives a
            // switch to none or server.
            if (m == TSitemapChoice::Value)
                item->LastmodCustom = vx::toTDateTime(ui->dtpLastmod->dateTime());
        }
    }
    QDialog::accept();
}

bool EditURLPropertiesDialog(const QList<TXMLUrlItem *> &AItems, bool AShowSitemap, bool AShowAdditional,
                             QWidget *AParent)
{
    // Returns before any dialog is built, so on this path the constructor sees at least one item.
    if (AItems.isEmpty())
        return false;
    TfrmURLEditor dialog(AItems, AShowSitemap, AShowAdditional, AParent);
    return dialog.exec() == QDialog::Accepted;
}

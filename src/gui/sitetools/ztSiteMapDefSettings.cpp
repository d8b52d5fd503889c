/*
 * Edits the sitemap defaults held by a TLinkCheckManager. The constructor turns the stored values
 * into radio choices, a slider and a date, UpdateControls enables what the current choice uses,
 * and accept turns the controls back into manager values. The manager is used by pointer
 * throughout, so it has to be non-null and outlive the dialog.
 */
#include "sitetools/ztSiteMapDefSettings.h"

#include "core/FormPlacement.h"
#include "core/ztFormLang.h"
#include "core/ztUtilsText.h"
#include "platform/DateTime.h"
#include "sitetools/ztURLProperties.h"
#include "ui_ztSiteMapDefSettings.h"
#include "web/ztSiteMapManager.h"

#include <QLocale>

TfrmDefSiteMapSettings::TfrmDefSiteMapSettings(TLinkCheckManager *AManager, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmDefSiteMapSettings>()), FManager(AManager)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FLang = new TFormLang(this, QStringLiteral("TfrmDefSiteMapSettings"));
    FLang->Apply();
    LoadFormPlacement(this, QStringLiteral("Tools\\Site Map\\Defaults"));

    // The list position is the enum value, so the entries must keep the order of TChangeFrequency.
    // A stored value outside the list, such as -1, selects cfNone.
    const int freq = int(FManager->DefChangeFreq);
    ui->cbChangeFreq->setCurrentIndex(freq >= 0 && freq < ui->cbChangeFreq->count() ? freq : int(cfNone));

    const TPriorityChoice priority = PriorityChoiceOf(FManager->DefPriority);
    ui->rbPriorityNone->setChecked(priority.Choice == TSitemapChoice::None);
    ui->rbPriorityAuto->setChecked(priority.Choice == TSitemapChoice::Auto);
    ui->rbPriorityValue->setChecked(priority.Choice == TSitemapChoice::Value);
    ui->tbPriority->setValue(priority.Index);

    const TSitemapChoice lastmod = LastmodChoiceOf(FManager->LastmodMode);
    ui->rbLastmodNone->setChecked(lastmod == TSitemapChoice::None);
    ui->rbLastmodServer->setChecked(lastmod == TSitemapChoice::Auto);
    ui->rbLastmodValue->setChecked(lastmod == TSitemapChoice::Value);
    // A custom date of 1 or less counts as not set, and the date field then starts at today.
    const TDateTime custom = FManager->LastmodCustom > 1 ? FManager->LastmodCustom : vx::Today();
    ui->dtLastmod->setDate(vx::toQDateTime(custom).date());

    for (QRadioButton *rb : {ui->rbPriorityNone, ui->rbPriorityAuto, ui->rbPriorityValue, ui->rbLastmodNone,
                             ui->rbLastmodServer, ui->rbLastmodValue})
        connect(rb, &QRadioButton::toggled, this, &TfrmDefSiteMapSettings::UpdateControls);
    connect(ui->tbPriority, &QSlider::valueChanged, this, &TfrmDefSiteMapSettings::UpdateControls);
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmDefSiteMapSettings::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Needed once by hand, as the signals were not yet connected during loading; it also puts the
    // first value into the caption.
    UpdateControls();
}

TfrmDefSiteMapSettings::~TfrmDefSiteMapSettings()
{
    SaveFormPlacement(this, QStringLiteral("Tools\\Site Map\\Defaults"));
}

void TfrmDefSiteMapSettings::UpdateControls()
{
    ui->dtLastmod->setEnabled(ui->rbLastmodValue->isChecked());
    // The slider counts tenths: position 7 gives 7 / 10.0 = 0.7, shown as "0.7" or "0,7" by
    // locale.
    ui->tbPriority->setEnabled(ui->rbPriorityValue->isChecked());
    // The user's own decimal separator: this is a caption, not a file.
    ui->rbPriorityValue->setText(vx::formatMessage(FLang->Tr(QStringLiteral("IDS_0"), QStringLiteral("Use &Value: %s")),
                                                   {QLocale().toString(ui->tbPriority->value() / 10.0, 'f', 1)}));
}

void TfrmDefSiteMapSettings::accept()
{
    // With nothing selected the index is -1 and the manager keeps its frequency.
    if (ui->cbChangeFreq->currentIndex() >= 0)
        FManager->DefChangeFreq = TChangeFrequency(ui->cbChangeFreq->currentIndex());
    TPriorityChoice priority;
    priority.Choice = ui->rbPriorityNone->isChecked()   ? TSitemapChoice::None
                      : ui->rbPriorityAuto->isChecked() ? TSitemapChoice::Auto
                                                        : TSitemapChoice::Value;
    // The position is passed along whatever the choice; PriorityOf turns both into the one number
    // stored.
    priority.Index = ui->tbPriority->value();
    FManager->DefPriority = float(PriorityOf(priority));
    const TSitemapChoice lastmod = ui->rbLastmodNone->isChecked()     ? TSitemapChoice::None
                                   : ui->rbLastmodValue->isChecked() ? TSitemapChoice::Value
                                                                     : TSitemapChoice::Auto;
    FManager->LastmodMode = LastmodModeOf(lastmod);
    // Written only when chosen, so picking one of the other modes keeps the earlier custom date.
    // The stored value is the start of the day, without a time.
    if (lastmod == TSitemapChoice::Value)
        FManager->LastmodCustom = vx::toTDateTime(ui->dtLastmod->date().startOfDay());
    QDialog::accept();
}

bool ShowDefSiteMapSettings(TLinkCheckManager *AManager, QWidget *AParent)
{
    // The constructor reads the manager at once, so null is turned away here with the same result
    // as Cancel.
    if (!AManager)
        return false;
    TfrmDefSiteMapSettings dialog(AManager, AParent);
    return dialog.exec() == QDialog::Accepted;
}

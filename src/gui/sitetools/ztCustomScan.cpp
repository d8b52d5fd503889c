/*
 * Fills the dialog from the global crawl values and the saved URL history, and writes them back
 * only when the user confirms; cancelling leaves the globals as they were. OK is available only
 * while the address field holds a valid URL, which UpdateOK rechecks on each edit, including the
 * one ChooseLocalFile makes. accept stores the globals first and the history last, so a failed
 * save of the history costs no scan value.
 */
#include "sitetools/ztCustomScan.h"

#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztProjectLock.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "ui_ztCustomScan.h"
#include "web/ThisAndThat.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

namespace {
const QString kCustomScanSection = QStringLiteral("Custom Scan");
}

// Gives an empty string when the user cancels, which ChooseLocalFile treats as no choice.
std::function<QString(QWidget *, const QString &)> TfrmCustomScan::AskLocalFile =
    [](QWidget *AParent, const QString &AFilter) {
        return QFileDialog::getOpenFileName(AParent, QString(), QString(), AFilter);
    };

TfrmCustomScan::TfrmCustomScan(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmCustomScan>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FLang = new TFormLang(this, QStringLiteral("TfrmCustomScan"));
    FLang->Apply();

    auto settings = vx::openSettings();
    settings->beginGroup(kCustomScanSection);
    const QStringList history = settings->value(QStringLiteral("URLs")).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ui->cbURL->addItems(history);
    // Set after the items are added, because filling an empty combo box selects its first entry
    // and puts that text in the field.
    ui->cbURL->setEditText(ScanURL);

    // A depth of 65535 or more counts as no limit: the box is cleared and the disabled spin box is
    // given 1. A depth of 3 checks the box and enables the spin box with 3.
    const bool limited = g_CheckerMaxLevel < kUnlimitedDepth;
    ui->chbScanDepth->setChecked(limited);
    ui->seScanDepth->setValue(limited ? g_CheckerMaxLevel : 1);
    ui->seScanDepth->setEnabled(limited);
    ui->seMaxPages->setValue(g_CheckerMaxPagesCount);
    ui->chbScanSubdomains->setChecked(g_CheckerScanSubdomains);
    ui->edSkipURLs->setText(g_CheckerSkipLinksText);
    ui->edSkipFolders->setText(g_CheckerFolderToSkip);
    ui->cbSessionIDs->setEditText(ScanSessionIDs);
    ui->chbExternalLinks->setChecked(ScanExternalLinks);
    ui->cbDefaultPage->setEditText(g_CheckerDefaultPage);

    // The signals are connected after the controls are filled, so the spin box's enabled state is
    // set by hand above and UpdateOK is called once below.
    connect(ui->chbScanDepth, &QCheckBox::toggled, ui->seScanDepth, &QWidget::setEnabled);
    connect(ui->cbURL, &QComboBox::editTextChanged, this, &TfrmCustomScan::UpdateOK);
    connect(ui->btnLocalFile, &QPushButton::clicked, this, &TfrmCustomScan::ChooseLocalFile);
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmCustomScan::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateOK();
}

TfrmCustomScan::~TfrmCustomScan() = default;

void TfrmCustomScan::UpdateOK()
{
    ui->btnOK->setEnabled(IsValidURL(ui->cbURL->currentText().trimmed()));
}

void TfrmCustomScan::ChooseLocalFile()
{
    const QString file = AskLocalFile(
        this, FLang->Tr(QStringLiteral("IDS_Filter"),
                        QStringLiteral("HTML Pages (*.htm *.html *.php *.asp);;All Files (*)")));
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    ui->cbURL->setEditText(CanonicalizeURL(QStringLiteral("file://") + file, vx::urlNoEncode));
}

void TfrmCustomScan::accept()
{
    // The check is repeated because accept is public and can be called without the button.
    if (!ui->btnOK->isEnabled())
        return;
    const QString url = ui->cbURL->currentText().trimmed();
    ScanURL = url;
    // A cleared box stores 65535, which the constructor reads back as no limit.
    g_CheckerMaxLevel = ui->chbScanDepth->isChecked() ? ui->seScanDepth->value() : kUnlimitedDepth;
    g_CheckerMaxPagesCount = ui->seMaxPages->value();
    g_CheckerScanSubdomains = ui->chbScanSubdomains->isChecked();
    g_CheckerSkipLinksText = ui->edSkipURLs->text();
    g_CheckerFolderToSkip = ui->edSkipFolders->text();
    ScanSessionIDs = ui->cbSessionIDs->currentText();
    ScanExternalLinks = ui->chbExternalLinks->isChecked();
    g_CheckerDefaultPage = ui->cbDefaultPage->currentText();

    // Rebuilt from the drop-down entries, which do not include text merely typed into the field;
    // the accepted URL is then added with a limit of 20.
    QStringList history;
    for (int i = 0; i < ui->cbURL->count(); ++i)
        history << ui->cbURL->itemText(i);
    AddToMRU(history, url, kMaxHistory);
    try {
        vx::updateSettings([&](QSettings &s) {
            s.beginGroup(kCustomScanSection);
            s.setValue(QStringLiteral("URLs"), history.join(QLatin1Char('\n')));
            s.endGroup();
        });
    } catch (const vx::Error &) {
        // The history is a convenience; the scan goes on without it.
    }
    QDialog::accept();
}

bool ShowCustomScanDialog(QWidget *AParent)
{
    TfrmCustomScan dialog(AParent);
    return dialog.exec() == QDialog::Accepted;
}

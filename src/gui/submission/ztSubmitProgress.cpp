/*
 * Shows how far a submission has come and passes a cancel request on through OnCancel, while the
 * window itself stays open.
 */
#include "submission/ztSubmitProgress.h"

#include "core/ztFormLang.h"

#include "ui_ztSubmitProgress.h"

TfrmSubmitProgress::TfrmSubmitProgress(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmSubmitProgress>()),
      FLang(new TFormLang(this, QStringLiteral("frmSubmission")))
{
    ui->setupUi(this);
    setWindowTitle(FLang->Tr(QStringLiteral("IDS_Submission"), windowTitle()));
    ui->lblInfo->setText(FLang->Tr(QStringLiteral("IDS_Wait"), ui->lblInfo->text()));
    ui->btnCancel->setText(FLang->Tr(QStringLiteral("btnCancel"), ui->btnCancel->text()));
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmSubmitProgress::reject);
}

TfrmSubmitProgress::~TfrmSubmitProgress() = default;

void TfrmSubmitProgress::SetStatus(const QString &AText)
{
    ui->lblStatus->setText(AText);
}

void TfrmSubmitProgress::SetMax(int AMax)
{
    // The maximum is at least 1, as a range of 0 to 0 makes Qt draw a busy bar instead of
    // progress.
    ui->ProgressBar->setRange(0, qMax(1, AMax));
    ui->ProgressBar->setValue(0);
}

void TfrmSubmitProgress::StepIt()
{
    ui->ProgressBar->setValue(qMin(ui->ProgressBar->maximum(), ui->ProgressBar->value() + 1));
}

// QDialog::reject is not called, so neither Cancel nor Escape closes the window here.
void TfrmSubmitProgress::reject()
{
    // The submission ends the window once the request under way is stopped.
    ui->btnCancel->setEnabled(false);
    if (OnCancel)
        OnCancel();
}

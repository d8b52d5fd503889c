/*
 * Moves a stacked widget from page to page and decides when the dialog may close. The buttons ask
 * the virtual GoForward and GoBack for a step, clamp the target to the existing pages and then
 * refresh the captions through UpdateButtons. Finish, Cancel and other ways of closing the dialog
 * meet in done(), which accepts only after showEvent has set FWizardReady and otherwise asks
 * ConfirmExit, except in ScheduledMode.
 */
#include "core/ztWizardTemplate.h"

#include "core/AppInfo.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztHelp.h"
#include "ui_ztWizardTemplate.h"

#include <QMessageBox>
#include <QShortcut>

TfrmWizardTemplate::TConfirmExitProc TfrmWizardTemplate::ConfirmExit =
    &TfrmWizardTemplate::DefaultConfirmExit;

bool TfrmWizardTemplate::DefaultConfirmExit(QWidget *AParent, const QString &AText)
{
    return QMessageBox::question(AParent, QString::fromLatin1(vx::kProductTitle), AText,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

TfrmWizardTemplate::TfrmWizardTemplate(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmWizardTemplate>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FLang = new TFormLang(this, QStringLiteral("TfrmWizardTemplate"));
    FLang->Apply();
    // A language change puts the form's own texts back, so Next has to be given the caption for
    // the current page again.
    connect(FLang, &TFormLang::LanguageApplied, this, &TfrmWizardTemplate::UpdateButtons);
    connect(ui->btnNext, &QPushButton::clicked, this, &TfrmWizardTemplate::btnNextClick);
    connect(ui->btnBack, &QPushButton::clicked, this, &TfrmWizardTemplate::btnBackClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { ShowHelpContext(FHelpContext); });
    UpdateButtons();
}

TfrmWizardTemplate::~TfrmWizardTemplate() = default;

QStackedWidget *TfrmWizardTemplate::PageControl() const { return ui->PageControl; }
QPushButton *TfrmWizardTemplate::BackButton() const { return ui->btnBack; }
QPushButton *TfrmWizardTemplate::NextButton() const { return ui->btnNext; }
QPushButton *TfrmWizardTemplate::CancelButton() const { return ui->btnCancel; }

int TfrmWizardTemplate::AddPage(QWidget *APage)
{
    const int index = ui->PageControl->addWidget(APage);
    if (index == 0)
        ui->PageControl->setCurrentIndex(0);
    UpdateButtons();
    return index;
}

int TfrmWizardTemplate::ActivePageIndex() const
{
    return ui->PageControl->currentIndex();
}

bool TfrmWizardTemplate::IsLastPage() const
{
    // Without pages the current index is -1 and count() - 1 is -1 too, so an empty wizard counts
    // as being on its last page and offers Finish.
    return ui->PageControl->currentIndex() >= ui->PageControl->count() - 1;
}

int TfrmWizardTemplate::GoForward()
{
    return IsLastPage() ? 0 : 1;
}

int TfrmWizardTemplate::GoBack()
{
    return ActivePageIndex() <= 0 ? 0 : 1;
}

void TfrmWizardTemplate::SetNextBlocked(const QString &AReason)
{
    // UpdateButtons leaves this enabled state alone, so a block stays until a call with an empty
    // reason lifts it.
    ui->btnNext->setEnabled(AReason.isEmpty());
    ui->lblNextHint->setText(AReason);
}

void TfrmWizardTemplate::UpdateButtons()
{
    if (IsLastPage())
        ui->btnNext->setText(FLang->Tr(QStringLiteral("strsFinish"), QStringLiteral("&Finish")));
    else
        ui->btnNext->setText(FLang->Tr(QStringLiteral("strsNext"), QStringLiteral("&Next >")));
    ui->btnBack->setEnabled(ActivePageIndex() > 0);
}

void TfrmWizardTemplate::btnNextClick()
{
    if (IsLastPage()) {
        accept();
        return;
    }
    const int step = GoForward();
    if (step <= 0)
        return;
    // A step may skip pages but stops at the last one: from index 2 of 4 pages a step of 3 gives
    // min(5, 3) = 3.
    ui->PageControl->setCurrentIndex(
        qMin(ActivePageIndex() + step, ui->PageControl->count() - 1));
    UpdateButtons();
}

void TfrmWizardTemplate::btnBackClick()
{
    const int step = GoBack();
    if (step <= 0)
        return;
    ui->PageControl->setCurrentIndex(qMax(ActivePageIndex() - step, 0));
    UpdateButtons();
}

void TfrmWizardTemplate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A descendant that overrides showEvent without calling this one leaves the flag false, and
    // done() then ignores Finish.
    FWizardReady = true;
}

void TfrmWizardTemplate::done(int r)
{
    if (r == QDialog::Accepted) {
        if (!FWizardReady)
            return;
    } else if (!ScheduledMode) {
        const QString text = FLang->Tr(QStringLiteral("strsConfirmWizardExit"),
                                       QStringLiteral("Do you want to quit the wizard?"));
        // Returning without QDialog::done keeps the wizard open on its current page. An empty
        // ConfirmExit lets it close without a question.
        if (ConfirmExit && !ConfirmExit(this, text))
            return;
    }
    QDialog::done(r);
}

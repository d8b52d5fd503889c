/*
 * Collects the details of a search engine in a paged dialog, writes them to an XML file in the
 * temp folder and mails that file to the support address. RunEngineWizard is the way in and checks
 * the address before the dialog opens. Leaving page 1 runs CreateXML, which writes the file, shows
 * its text and records its name in FFileName. Finish reaches done, which calls SendEmail, and that
 * attaches the recorded file, so CreateXML has to succeed before SendEmail can do anything.
 */
#include "ranking/ztEngineWizard.h"

#include "core/ztConnectionTest.h"
#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztServiceAddresses.h"
#include "platform/Errors.h"
#include "ranking/ztEngineReport.h"
#include "ranking/ztKeywordMessages.h"
#include "ui_ztEngineWizard.h"
#include "web/ThisAndThat.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QStackedWidget>

namespace {

void fillCombo(QComboBox *ACombo, vx::ClientDataSet *ATable)
{
    // Cleared before the checks, so a missing data module or table leaves an empty box;
    // UpdateActions then finds no selection and keeps Next disabled on page 1.
    ACombo->clear();
    if (!DM || !ATable)
        return;
    for (const auto &item : DM->ComboItemsFromTable(ATable))
        ACombo->addItem(item.first, item.second);
    // QComboBox selects the first item added to an empty box. Setting -1 undoes that, so the user
    // has to pick a value before UpdateActions lets page 1 go.
    ACombo->setCurrentIndex(-1);
}

} // namespace

TfrmEngineWizard::TfrmEngineWizard(QWidget *AParent)
    : TfrmWizardTemplate(AParent), ui(std::make_unique<Ui::TfrmEngineWizardPages>()), FPagesHost(new QWidget(this))
{
    // The designed form is built on a hidden helper widget just to obtain its pages, which move
    // into the wizard's own stack below.
    ui->setupUi(FPagesHost);
    FPagesHost->hide();
    setObjectName(QStringLiteral("TfrmEngineWizard"));
    setWindowTitle(QStringLiteral("Report Search Engine Wizard"));
    // removeWidget shrinks the stack, so index 0 is the next page each time and AddPage receives
    // the pages in their designed order.
    while (ui->stPages->count() > 0) {
        QWidget *page = ui->stPages->widget(0);
        ui->stPages->removeWidget(page);
        AddPage(page);
    }
    FLang = new TFormLang(this, QStringLiteral("TfrmEngineWizard"));
    FLang->Apply();
    // Needs FLang for the type names, and runs before the signals are connected so that filling
    // the boxes does not call UpdateActions; the call at the end sets the first state.
    FillLookupCombos();
    for (QLineEdit *e : {ui->edtName, ui->edtURL, ui->edtSubManualURL})
        connect(e, &QLineEdit::textChanged, this, &TfrmEngineWizard::UpdateActions);
    for (QComboBox *c : {ui->cbType, ui->cbCountry, ui->cbLanguage})
        connect(c, &QComboBox::currentIndexChanged, this, &TfrmEngineWizard::UpdateActions);
    connect(PageControl(), &QStackedWidget::currentChanged, this, &TfrmEngineWizard::UpdateActions);
    connect(ui->Label18, &QLabel::linkActivated, this, &TfrmEngineWizard::Label18Click);
    UpdateActions();
}

TfrmEngineWizard::~TfrmEngineWizard() = default;

void TfrmEngineWizard::FillLookupCombos()
{
    fillCombo(ui->cbCountry, DM ? DM->cdCountries : nullptr);
    fillCombo(ui->cbLanguage, DM ? DM->cdLanguages : nullptr);
    fillCombo(ui->cbType, DM ? DM->cdEngineTypes : nullptr);
    static const char *const types[][2] = {{"IDS_1", "Other"}, {"IDS_2", "Search"}, {"IDS_5", "Directory"}};
    // Replaces the shown names by position, so they rely on the table listing its types in this
    // order. The ID stored with each item stays as it was, and the count check covers an empty or
    // shorter box.
    for (int i = 0; i < 3 && i < ui->cbType->count(); ++i)
        ui->cbType->setItemText(i, FLang->Tr(QString::fromLatin1(types[i][0]), QString::fromLatin1(types[i][1])));
}

void TfrmEngineWizard::UpdateActions()
{
    bool ready = true;
    if (ActivePageIndex() == 1)
        ready = !ui->edtName->text().trimmed().isEmpty() && !ui->edtURL->text().trimmed().isEmpty()
            && !ui->edtSubManualURL->text().trimmed().isEmpty() && ui->cbType->currentIndex() >= 0
            && ui->cbCountry->currentIndex() >= 0 && ui->cbLanguage->currentIndex() >= 0;
    NextButton()->setEnabled(ready);
}

int TfrmEngineWizard::GoForward()
{
    // A failed CreateXML returns before the base class is asked to move on, so the user keeps the
    // page with its input and can try again.
    if (ActivePageIndex() == 1 && !CreateXML())
        return 0;
    return TfrmWizardTemplate::GoForward();
}

bool TfrmEngineWizard::CreateXML()
{
    TEngineReport r;
    r.Name = ui->edtName->text().trimmed();
    r.URL = ui->edtURL->text().trimmed();
    r.EngineType_ID = ui->cbType->currentData().toInt();
    r.Country_ID = ui->cbCountry->currentData().toInt();
    r.Language_ID = ui->cbLanguage->currentData().toInt();
    r.Comments = ui->memComments->toPlainText();
    r.SubURL = ui->edtSubURL->text().trimmed();
    r.SubManualURL = ui->edtSubManualURL->text().trimmed();
    r.RanStartURL = ui->edtRanStartURL->text().trimmed();
    r.RanNextURL = ui->edtRanNextURL->text().trimmed();
    try {
        if (!DM)
            throw vx::Error(FLang->Tr(QStringLiteral("IDS_NoDatabase"), QStringLiteral("The engine database is not loaded.")));
        const QString fileName = EngineReportFileName(GetTempFolder(), r.Name);
        WriteEngineReport(r, *DM->cdSearchEngine, fileName);
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw vx::Error(file.errorString());
        // The text is read back from the file, so the page shows what was really written and not
        // what was meant to be.
        ui->memXML->setPlainText(QString::fromUtf8(file.readAll()));
        FFileName = fileName;
        return true;
    } catch (const vx::Error &e) {
        KeywordWarning(this, e.message());
        return false;
    }
}

bool TfrmEngineWizard::SendEmail()
{
    // Empty until CreateXML has succeeded once; without a file there is nothing to attach.
    if (FFileName.isEmpty())
        return false;
    const QString subject = FLang->Tr(QStringLiteral("IDS_3"), QStringLiteral("Report new Search Engine"));
    const QString body = FLang->Tr(QStringLiteral("IDS_4"),
                                   QStringLiteral("Please consider a new search engine for database submission. "
                                                  "The XML data file is attached."));
    switch (vx::sendMailWithDesktop(g_SupportEmail, subject, body, FFileName)) {
    case vx::MailResult::Sent:
        return true;
    case vx::MailResult::NoMailClient:
        KeywordWarning(this, FLang->Tr(QStringLiteral("STR_28"),
                                       QStringLiteral("Your default E-Mail client is not a MAPI-compliant or not configured.")));
        return false;
    case vx::MailResult::BadAddress:
        KeywordWarning(this, FLang->Tr(QStringLiteral("IDS_NoSupportAddress"),
                                       QStringLiteral("No support address is set. Please check the program's settings.")));
        return false;
    // Leaves the switch for the general message below. With no default label, the compiler can
    // warn when a new MailResult is not handled.
    case vx::MailResult::Failed:
        break;
    }
    KeywordWarning(this, FLang->Tr(QStringLiteral("STR_17"), QStringLiteral("Error sending mail")));
    return false;
}

void TfrmEngineWizard::done(int r)
{
    // Finish mails the report; the wizard stays open when that fails.
    if (r == QDialog::Accepted && IsLastPage() && !FSending) {
        // A nested done(Accepted) that arrives while SendEmail is still running skips this block
        // and so does not mail the report a second time.
        FSending = true;
        const bool sent = SendEmail();
        FSending = false;
        if (!sent)
            return;
    }
    TfrmWizardTemplate::done(r);
}

void TfrmEngineWizard::Label18Click()
{
    QGuiApplication::clipboard()->setText(ui->memXML->toPlainText());
}

bool RunEngineWizard(QWidget *AParent)
{
    // The report goes to the support address: without one the user would
    // fill the wizard in for nothing.
    if (const QStringList missing = MissingServiceAddresses({&g_SupportEmail}); !missing.isEmpty()) {
        KeywordWarning(AParent, MissingAddressText(missing));
        return false;
    }
    TfrmEngineWizard wizard(AParent);
    // Accepted from the last page means that SendEmail returned true, because done returns without
    // closing when sending fails.
    return wizard.exec() == QDialog::Accepted;
}

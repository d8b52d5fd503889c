/*
 * Turns a typed or loaded list of website addresses into one project file per site. Next on the
 * first page cleans the list, creates a project for each accepted line and runs ImportData on
 * them. The settings in the controls are applied only in SaveProjects, which
 * ShowBulkProjectsWizard calls once the dialog is accepted. FProjects owns the projects and
 * carries them between the two steps, so BuildProjects has to come before SaveProjects. Changes of
 * the address text, the engine or the page go through UpdateNext, which asks NextBlockedBy whether
 * Next may be used.
 */
#include "shell/ztBulkProjectsWizard.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztProjectSetup.h"
#include "core/ztTemplates.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "core/ShellPrompts.h"
#include "core/ztEditorHelpers.h"
#include "shell/ztProjectPages.h"
#include "ui_ztBulkProjectsWizard.h"
#include "web/ztFetchURL.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>

namespace {
// In bytes, so 100 KB; LoadFromFile asks only above this, and a file of exactly 102400 bytes loads
// without a question.
constexpr qint64 kLargeListFile = 102400;
// This scan level stands for no limit: the constructor unticks the limit box at or above it, and
// SaveProjects writes it back when the box is unticked.
constexpr int kBulkNoScanLimit = 65535;
constexpr int kBulkWizardHelpContext = 2450;
} // namespace

decltype(TfrmBulkProjectsWizard::ImportData) TfrmBulkProjectsWizard::ImportData = &ImportProjectsData;

TfrmBulkProjectsWizard::TfrmBulkProjectsWizard(const QString &AFolder, QWidget *parent)
    : TfrmWizardTemplate(parent), ui(std::make_unique<Ui::TfrmBulkProjectsWizardPages>()),
      FPagesHost(new QWidget(this)), FFolder(AFolder.isEmpty() ? g_DocumentsPath : AFolder)
{
    ui->setupUi(FPagesHost);
    FPagesHost->hide();
    setObjectName(QStringLiteral("TfrmBulkProjectsWizard"));
    setWindowTitle(QStringLiteral("Multiple Projects Wizard"));
    SetHelpContext(kBulkWizardHelpContext);
    // Taking page 0 until none is left keeps the designed order, which the page enum relies on.
    // removeWidget does not delete the page, so it can be handed on to the wizard's own stack; the
    // emptied host stays hidden.
    while (ui->stPages->count() > 0) {
        QWidget *page = ui->stPages->widget(0);
        ui->stPages->removeWidget(page);
        AddPage(page);
    }
    FLang = new TFormLang(this, QStringLiteral("TfrmBulkProjectsWizard"));
    FLang->Apply();

    ui->chkLogActive->setChecked(false);
    ui->chkLogActive->hide();
    // The crawl settings start as the New Project wizard's projects do.
    TZTProject defaults;
    ApplyNewProjectDefaults(defaults);
    // With a default level of 5, for example, the box is ticked and the spin box shows 5. With
    // 65535 the box is clear and the spin box is disabled and keeps its designed value.
    const bool limited = defaults.MaxScanLevel() < kBulkNoScanLimit;
    ui->chkLimitMaxScan->setChecked(limited);
    ui->seMaxScanLevel->setEnabled(limited);
    if (limited)
        ui->seMaxScanLevel->setValue(defaults.MaxScanLevel());
    ui->seMaxScanPages->setValue(defaults.MaxScanPages());
    ui->seMaxRankPages->setValue(defaults.MaxRankPages());
    ui->chkScanSubdomains->setChecked(defaults.ScanSubdomains);
    ui->chkExternalLinks->setChecked(defaults.ExternalLinks);
    ui->cbSessionIDs->setEditText(defaults.CleanSessionID);
    vx::gui::FillTemplateCombo(ui->cbSubmissionTemplates, SubmissionTemplates ? SubmissionTemplates->Templates() : nullptr, true);
    vx::gui::FillTemplateCombo(ui->cbCustomerTemplates, CustomerTemplates ? CustomerTemplates->Templates() : nullptr, true);
    vx::gui::FillTemplateCombo(ui->cbReportTemplates, ReportTemplates ? ReportTemplates->Templates() : nullptr, true);
    vx::gui::FillEngineCombo(ui->cbPreferredEngine);
    vx::gui::SelectComboByText(ui->cbPreferredEngine, vx::LanguageEngineName(g_Language));

    connect(ui->chkLimitMaxScan, &QCheckBox::toggled, ui->seMaxScanLevel, &QWidget::setEnabled);
    connect(ui->btnLoadFromFile, &QPushButton::clicked, this, [this] {
        const QStringList files = vx::gui::pickOpenFiles(
            this, QString(), QString(),
            FLang->Tr(QStringLiteral("IDS_Filter"), QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*")), false);
        if (!files.isEmpty())
            LoadFromFile(files.first());
    });
    connect(ui->btnNewSubmissionTemplates, &QPushButton::clicked, this,
            [this] { NewTemplateFor(SubmissionTemplates, ui->cbSubmissionTemplates); });
    connect(ui->btnNewCustomerTemplates, &QPushButton::clicked, this,
            [this] { NewTemplateFor(CustomerTemplates, ui->cbCustomerTemplates); });
    connect(ui->btnNewReportTemplates, &QPushButton::clicked, this,
            [this] { NewTemplateFor(ReportTemplates, ui->cbReportTemplates); });
    connect(ui->synURLs, &QPlainTextEdit::textChanged, this, &TfrmBulkProjectsWizard::UpdateNext);
    connect(ui->cbPreferredEngine, &QComboBox::currentIndexChanged, this, &TfrmBulkProjectsWizard::UpdateNext);
    connect(PageControl(), &QStackedWidget::currentChanged, this, &TfrmBulkProjectsWizard::UpdateNext);
    ui->synURLs->setFocus();
    UpdateNext();
}

// Defined here because the unique_ptr member needs the full Ui class, which the header only
// forward-declares. The projects are held by plain pointers and have to be deleted by hand.
TfrmBulkProjectsWizard::~TfrmBulkProjectsWizard()
{
    FreeProjects();
}

QString TfrmBulkProjectsWizard::Tr(const QString &AKey, const QString &AFallback) const
{
    return FLang->Tr(AKey, AFallback);
}

void TfrmBulkProjectsWizard::FreeProjects()
{
    qDeleteAll(FProjects);
    FProjects.clear();
}

// The checks run in order, so only the first missing thing is reported. Pages after the first do
// not block, and text made of blanks or line breaks counts as empty.
QString TfrmBulkProjectsWizard::NextBlockedBy() const
{
    if (ActivePageIndex() != pgWelcome)
        return {};
    if (ui->synURLs->toPlainText().trimmed().isEmpty())
        return Tr(QStringLiteral("IDS_NeedURLs"), QStringLiteral("Enter the addresses of the web sites, one a line."));
    if (ui->cbPreferredEngine->currentIndex() < 0)
        return Tr(QStringLiteral("IDS_NeedEngine"), QStringLiteral("Choose a search engine."));
    return {};
}

void TfrmBulkProjectsWizard::UpdateNext()
{
    UpdateButtons();
    SetNextBlocked(NextBlockedBy());
}

// Leaving the first page depends on BuildProjects: 1 goes on, 0 stays. The test is repeated here
// so that a call that did not come through the enabled button cannot build from an empty list.
int TfrmBulkProjectsWizard::GoForward()
{
    if (!CanGoNext())
        return 0;
    if (ActivePageIndex() == pgWelcome)
        return BuildProjects() ? 1 : 0;
    return TfrmWizardTemplate::GoForward();
}

void TfrmBulkProjectsWizard::NewTemplateFor(TBaseTemplatesStorage *AStore, QComboBox *ABox)
{
    NewTemplateIntoBox(AStore, ABox, this);
}

// ---------------------------------------------------------------- projects

bool TfrmBulkProjectsWizard::BuildProjects()
{
    ui->memLog->clear();
    QStringList lines = ui->synURLs->toPlainText().split(QLatin1Char('\n'));
    // Going from the last line to the first keeps the remaining indexes valid after a removal.
    // With three lines and the middle one rejected, i runs 2, 1, 0 and the first line is still
    // found at 0.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        QString line = vx::CleanBulkURLLine(lines.at(i));
        if (line.isEmpty() || !ValidateURL(line, false))
            lines.removeAt(i);
        else
            lines[i] = line;
    }
    // The cleaned list goes back into the editor, so the user sees exactly the addresses used. If
    // none is left, the projects of an earlier build stay as they are, since FreeProjects comes
    // after the check.
    ui->synURLs->setPlainText(lines.join(QLatin1Char('\n')));
    if (lines.isEmpty())
        return false;
    // Pressing Next again after going back starts over, so sites since taken off the list are not
    // saved.
    FreeProjects();
    for (const QString &url : std::as_const(lines)) {
        auto *project = new TZTProject;
        ApplyNewProjectDefaults(*project);
        project->URL = url;
        FProjects << project;
    }
    QStringList log;
    bool ok = false;
    try {
        // Both kinds of exception end in a failed import, but a SilentAbort adds nothing to the
        // log, so it has to be caught before the general handler.
        ok = ImportData && ImportData(this, FProjects, log);
    } catch (const vx::SilentAbort &) {
        ok = false;
    } catch (const std::exception &e) {
        log << QString::fromLocal8Bit(e.what());
        ok = false;
    }
    ui->memLog->setPlainText(log.join(QLatin1Char('\n')));
    return ok;
}

QStringList TfrmBulkProjectsWizard::SaveProjects()
{
    QStringList failures;
    const QString engine = ui->cbPreferredEngine->currentIndex() >= 0 ? ui->cbPreferredEngine->currentText() : QString();
    for (TZTProject *p : std::as_const(FProjects)) {
        if (!engine.isEmpty()) {
            p->PrimaryEngines = engine;
            p->SelectedEngines()->SetText(p->PrimaryEngines);
            p->SelectedPowerEngines()->SetText(p->PrimaryEngines);
        }
        // An empty template box leaves the project's own template in place, while the skip texts
        // and the session ID further down overwrite the project's values even when blank.
        if (!ui->cbSubmissionTemplates->currentText().isEmpty())
            p->SubmissionTemplate = ui->cbSubmissionTemplates->currentText();
        if (!ui->cbCustomerTemplates->currentText().isEmpty())
            p->CustomerTemplate = ui->cbCustomerTemplates->currentText();
        if (!ui->cbReportTemplates->currentText().isEmpty())
            p->SetReportTemplate(ui->cbReportTemplates->currentText());
        p->LogActive = ui->chkLogActive->isChecked();
        p->SetMaxScanLevel(ui->chkLimitMaxScan->isChecked() ? ui->seMaxScanLevel->value() : kBulkNoScanLimit);
        p->SetMaxScanPages(ui->seMaxScanPages->value());
        p->SetMaxRankPages(ui->seMaxRankPages->value());
        p->ScanSubdomains = ui->chkScanSubdomains->isChecked();
        p->TextToSkip = ui->cbSkipURL->currentText();
        p->FolderToSkip = ui->cbSkipFolders->currentText();
        p->CleanSessionID = ui->cbSessionIDs->currentText();
        p->ExternalLinks = ui->chkExternalLinks->isChecked();
        if (p->Title.isEmpty())
            p->Title = p->URL;
        // One site failing does not keep the others from being saved.
        try {
            // Choosing the file name happens inside the try as well, so an error there is also
            // reported for this site alone.
            p->SaveToFile(vx::FreeProjectFile(FFolder, vx::ProjectBaseName(p->URL)));
        } catch (const std::exception &e) {
            const QString reason = dynamic_cast<const vx::Error *>(&e) ? static_cast<const vx::Error &>(e).message()
                                                                       : QString::fromLocal8Bit(e.what());
            failures << QStringLiteral("%1 - %2 %3").arg(p->URL, FLang->Tr(QStringLiteral("IDS_13"), QStringLiteral("Error:")), reason);
        }
    }
    return failures;
}

// ---------------------------------------------------------------- list files

void TfrmBulkProjectsWizard::LoadFromFile(const QString &AFileName)
{
    const QString title = FLang->Tr(QStringLiteral("IDS_21"), QStringLiteral("Import Error"));
    const auto fail = [&](const QString &text) { vx::gui::showWarning(this, text, title); };
    if (!IsTextFile(AFileName)) {
        fail(FLang->Tr(QStringLiteral("IDS_17"), QStringLiteral("Could not import data. File is invalid.")));
        return;
    }
    const qint64 size = GetFileSizeByName(AFileName);
    if (size > kLargeListFile) {
        QString question = FLang->Tr(QStringLiteral("IDS_18"), QStringLiteral("The file size is %f KBytes. Are you sure you want to load it?"));
        // The number is formatted by the user's locale, so it is put in by replacing %f. A file of
        // 153600 bytes shows as 150.00 in an English locale.
        question.replace(QStringLiteral("%f"), QLocale().toString(double(size) / 1024.0, 'f', 2));
        if (vx::gui::askUser(this, QString(), question) != QMessageBox::Yes)
            return;
    }
    QStringList fileLines;
    try {
        fileLines = vx::gui::ReadTextLines(AFileName);
    } catch (const vx::Error &e) {
        fail(e.message());
        return;
    }
    if (fileLines.isEmpty()) {
        fail(FLang->Tr(QStringLiteral("IDS_19"), QStringLiteral("File is empty.")));
        return;
    }
    const QStringList editor = vx::gui::TrimmedLines(ui->synURLs->toPlainText());
    const QStringList added = vx::BulkURLsFromFile(fileLines, editor);
    if (added.isEmpty()) {
        fail(FLang->Tr(QStringLiteral("IDS_20"), QStringLiteral("No URLs were added.")));
        return;
    }
    QString text = ui->synURLs->toPlainText();
    // Without this line break the first added address would be glued to the last line already
    // there, and the two would be read as one.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    ui->synURLs->setPlainText(text + added.join(QLatin1Char('\n')));
}

// ---------------------------------------------------------------- routine

bool ShowBulkProjectsWizard(const QString &AFolder, QWidget *AParent)
{
    // The active window serves as parent when the caller gives none. The wizard object lives until
    // the function returns, because SaveProjects and Tr are still needed after exec has closed it.
    TfrmBulkProjectsWizard wizard(AFolder, AParent ? AParent : QApplication::activeWindow());
    if (wizard.exec() != QDialog::Accepted)
        return false;
    const QStringList failures = wizard.SaveProjects();
    if (!failures.isEmpty())
        vx::gui::showWarning(AParent, wizard.Tr(QStringLiteral("IDS_22"), QStringLiteral("These projects could not be saved:"))
                                          + QLatin1Char('\n') + failures.join(QLatin1Char('\n')));
    // Also true when some or even all sites failed: it says that the user finished the wizard, and
    // the warning has named the failures.
    return true;
}

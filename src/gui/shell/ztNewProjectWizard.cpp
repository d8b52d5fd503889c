/*
 * Runs the dialog that fills a new project from a site's address. ShowNewProjectWizard sets the
 * project's defaults, loads the pages from it, runs the dialog and writes the pages back on OK.
 * Next on the first page goes through ImportFromURL, which changes the project while the dialog is
 * still open, so a cancelled project may already hold fetched data. Every step forward is gated by
 * NextBlockedBy, which reads the widgets directly and is asked again after edits and page changes.
 * The pages belong to TProjectPages; this class places them, decides their order and adds the
 * address, the project name and the start option.
 */
#include "shell/ztNewProjectWizard.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztProjectFiles.h"
#include "core/ztProjectLock.h"
#include "core/ztProjectSetup.h"
#include "core/ztUtilsText.h"
#include "core/ShellPrompts.h"
#include "core/ztEditorHelpers.h"
#include "shell/ztProjectPages.h"
#include "shell/ztProjectProperties.h"
#include "ui_ztNewProjectWizard.h"
#include "ui_ztPageAccess.h"
#include "ui_ztPageKeywords.h"
#include "ui_ztPageWebsite.h"
#include "web/ztFetchURL.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>

namespace {
// LoadMRU and SaveMRU both get this key, so the addresses saved by one run are found by the next.
const QString kURLHistory = QStringLiteral("TfrmNewProjectWizard.edtURL");
constexpr int kNewProjectWizardHelpContext = 2400;
} // namespace

// An empty function in either of these two counts as a failed check or fetch in ImportFromURL, so
// a replacement has to be callable for the wizard to leave its first page.
decltype(TfrmNewProjectWizard::CheckReachable) TfrmNewProjectWizard::CheckReachable = &CheckURLReachable;
decltype(TfrmNewProjectWizard::ImportData) TfrmNewProjectWizard::ImportData = &ImportNewProjectData;

// The form's widgets are built on a hidden host, and its pages are then handed to the wizard one
// by one. The members in ui stay usable after the move because the widgets themselves are kept,
// only their place changes.
TfrmNewProjectWizard::TfrmNewProjectWizard(TZTProject *AProject, const QString &AFolder, QWidget *parent)
    : TfrmWizardTemplate(parent), ui(std::make_unique<Ui::TfrmNewProjectWizardPages>()),
      FPagesHost(new QWidget(this)), FProject(AProject),
      FFolder(AFolder.isEmpty() ? g_DocumentsPath : AFolder)
{
    ui->setupUi(FPagesHost);
    FPagesHost->hide();
    setObjectName(QStringLiteral("TfrmNewProjectWizard"));
    SetHelpContext(kNewProjectWizardHelpContext);
    FPages = new TProjectPages(true, this);
    // Read at the time of each call, so the pages get the address as it stands then, not the one
    // from construction.
    FPages->CurrentURL = [this] { return ui->edtURL->currentText(); };
    FPages->OnLocationVerified = [this](int state) { FProject->LocationVerified = state; };
    ui->pnlWebsite->layout()->addWidget(FPages->Website);
    ui->pnlKeywords->layout()->addWidget(FPages->Keywords);
    ui->pnlSubmission->layout()->addWidget(FPages->Submission);
    ui->pnlAccess->layout()->addWidget(FPages->Access);
    ui->pnlAdvanced->layout()->addWidget(FPages->Advanced);
    ui->pnlCompetitors->layout()->addWidget(FPages->Competitors);
    // Page 0 is taken each time because removing it moves the rest down by one. removeWidget does
    // not delete the page. The pages must stand in the form in the order of the enum (pgWelcome 0
    // to pgCompleted 7), since ActivePageIndex is compared with those values.
    while (ui->stPages->count() > 0) {
        QWidget *page = ui->stPages->widget(0);
        ui->stPages->removeWidget(page);
        AddPage(page);
    }
    // The wizard's own texts on top of the base's.
    FLang = new TFormLang(this, QStringLiteral("TfrmNewProjectWizard"));
    FLang->Apply();

    FPages->Keywords->ui->memKeywords->setPlaceholderText(
        FLang->Tr(QStringLiteral("memKeywords"), QStringLiteral("Type one keyword a line; a comma or a semicolon starts a new line.")));
    // Sends the key presses of the keyword list through eventFilter, which keeps the list at one
    // keyword a line.
    FPages->Keywords->ui->memKeywords->installEventFilter(this);

    LoadMRU(FURLHistory, kURLHistory);
    ui->edtURL->addItems(FURLHistory);
    // Filling an empty combo box selects its first item; without this line the last used address
    // would appear as if it had been typed for the new project.
    ui->edtURL->setCurrentIndex(-1);

    connect(ui->btnLocalFile, &QPushButton::clicked, this, &TfrmNewProjectWizard::PickLocalFile);
    const QString overwrite = FLang->Tr(QStringLiteral("IDS_9"), QStringLiteral("This will overwrite the actual values. Continue?"));
    const QString notFilled = FLang->Tr(QStringLiteral("IDS_16"), QStringLiteral("The form is not filled in completely. Do you want to save it anyway?"));
    // One row for each page with template buttons, so that both buttons of a page work on the same
    // kind.
    const struct
    {
        QPushButton *load, *save;
        TProjectPages::TTemplateKind kind;
    } templateButtons[] = {{ui->btnLoadTemplate1, ui->btnSaveTemplate1, TProjectPages::tkWebsite},
                           {ui->btnLoadTemplate2, ui->btnSaveTemplate2, TProjectPages::tkKeywords},
                           {ui->btnLoadTemplate4, ui->btnSaveTemplate4, TProjectPages::tkAccess}};
    for (const auto &b : templateButtons) {
        // A copy for the lambdas, which run long after b and the array are gone.
        const TProjectPages::TTemplateKind kind = b.kind;
        connect(b.load, &QPushButton::clicked, this, [this, kind, overwrite] { FPages->LoadTemplate(kind, false, overwrite); });
        connect(b.save, &QPushButton::clicked, this, [this, kind, notFilled] { FPages->SaveTemplate(kind, notFilled, true); });
    }

    // Next follows what the user types on every page.
    const auto update = [this] { UpdateNext(); };
    Ui::TfraWebsitePage &w = *FPages->Website->ui;
    Ui::TfraKeywordsPage &k = *FPages->Keywords->ui;
    Ui::TfraAccessPage &a = *FPages->Access->ui;
    connect(ui->edtURL, &QComboBox::editTextChanged, this, update);
    connect(ui->edtProjectName, &QLineEdit::textChanged, this, update);
    connect(w.edtTitle, &QLineEdit::textChanged, this, update);
    connect(w.edtDescriptionShort, &QTextEdit::textChanged, this, update);
    connect(w.cbLanguage, &QComboBox::currentIndexChanged, this, update);
    connect(w.cbCountry, &QComboBox::currentIndexChanged, this, update);
    connect(k.cbPrimaryKeyword, &QComboBox::editTextChanged, this, update);
    connect(k.memKeywords, &QPlainTextEdit::textChanged, this, update);
    connect(k.cbPreferredEngine, &QComboBox::currentIndexChanged, this, update);
    connect(a.cbLocationType, &QComboBox::currentIndexChanged, this, update);
    connect(a.edtLocalFolder, &QLineEdit::textChanged, this, update);
    connect(a.edtHost, &QLineEdit::textChanged, this, update);
    connect(a.edtPath, &QLineEdit::textChanged, this, update);
    connect(a.chkNoAccess, &QCheckBox::toggled, this, update);
    // What is required depends on the page shown, so a page change needs a new check even when
    // nothing was typed.
    connect(PageControl(), &QStackedWidget::currentChanged, this, update);
    UpdateNext();
}

TfrmNewProjectWizard::~TfrmNewProjectWizard() = default;

void TfrmNewProjectWizard::showEvent(QShowEvent *event)
{
    // The base handles the event first; the focus then goes to the address, so the user can type
    // at once.
    TfrmWizardTemplate::showEvent(event);
    if (ActivePageIndex() == pgWelcome)
        ui->edtURL->setFocus();
}

bool TfrmNewProjectWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FPages->Keywords->ui->memKeywords && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        QPlainTextEdit *edit = FPages->Keywords->ui->memKeywords;
        if (key->text() == QLatin1String(",") || key->text() == QLatin1String(";")) {
            // Typing "a,b" gives two lines, "a" and "b": the separator is swallowed and a line
            // break goes in its place, replacing any selected text.
            edit->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        // "a, b" typed as in a sentence: the blank after the separator would
        // start the new keyword.
        if (key->text() == QLatin1String(" ") && edit->textCursor().atBlockStart() && !edit->textCursor().hasSelection())
            return true;
    }
    return TfrmWizardTemplate::eventFilter(watched, event);
}

// ---------------------------------------------------------------- filling and writing back

void TfrmNewProjectWizard::LoadFromProject()
{
    // An empty project address leaves the box as it is, so text already in it survives.
    if (!FProject->URL.isEmpty())
        ui->edtURL->setEditText(FProject->URL);
    FPages->LoadFromProject(*FProject);
    ShowScreenshot();
    UpdateNext();
}

void TfrmNewProjectWizard::SaveToProject()
{
    // Comes first: the lines below copy the keywords and the engine out of the project, so the
    // pages must have been written to it by then.
    FPages->SaveToProject(*FProject);
    LoadProjectScreenshot(FProject, ScreenshotFile());
    FProject->SelectedKeywords()->Assign(FProject->Keywords());
    AddToMRU(FURLHistory, ui->edtURL->currentText().trimmed(), vx::kURLHistoryMax);
    SaveMRU(FURLHistory, kURLHistory);
    const QString engine = FPages->Keywords->ui->cbPreferredEngine->currentText();
    // No engine gives an empty list, not a list with one empty name in it.
    FProject->SelectedEngines()->SetList(engine.isEmpty() ? QStringList() : QStringList{engine});
    FProject->SelectedPowerEngines()->SetList(engine.isEmpty() ? QStringList() : QStringList{engine});
    // Kept for the next new project, where SelectPreferredEngine tries it first.
    g_LastUsedEngine = FProject->PrimaryEngines;
    // ProjectName returns this value, so it is empty until SaveToProject has run.
    FFileName = ui->edtProjectName->text().trimmed();
}

bool TfrmNewProjectWizard::StartAnalysis() const
{
    // The tick alone is not enough: ImportFromURL disables the box for local files, and a disabled
    // box counts as no.
    return ui->chkStartAnalysis->isEnabled() && ui->chkStartAnalysis->isChecked();
}

QString TfrmNewProjectWizard::ScreenshotFile() const
{
    // Derived from the address box at each call, so the path changes as soon as the address does.
    // ImportFromURL therefore writes the checked address into the box before it asks for the file.
    return TempFolder + URLToJPGFileName(ui->edtURL->currentText().trimmed());
}

void TfrmNewProjectWizard::ShowScreenshot()
{
    ShowProjectScreenshot(ui->imgScreenshot, ScreenshotFile(), FProject,
                          FLang->Tr(QStringLiteral("IDS_1"), QStringLiteral("No screenshot available")), false);
}

// Tries the engine of the last finished wizard first; if that leaves the box without a selection,
// the engine belonging to the program's language is tried. When neither is in the box,
// NextBlockedBy holds the user on the keyword page.
void TfrmNewProjectWizard::SelectPreferredEngine()
{
    QComboBox *engines = FPages->Keywords->ui->cbPreferredEngine;
    vx::gui::SelectComboByText(engines, g_LastUsedEngine);
    if (engines->currentIndex() < 0)
        vx::gui::SelectComboByText(engines, vx::LanguageEngineName(g_Language));
}

void TfrmNewProjectWizard::PickLocalFile()
{
    // Only puts a file address into the box; the data are fetched by Next like those of a web
    // address. Cancelling returns no files and leaves the box alone.
    const QStringList files = vx::gui::pickOpenFiles(
        this, QString(), QString(),
        FPages->Tr(QStringLiteral("IDS_FilterPages"),
                   QStringLiteral("HTML Files (*.htm;*.html;*.php;*.asp)|*.htm;*.html;*.php;*.asp|All Files (*.*)|*.*")),
        false);
    if (!files.isEmpty())
        ui->edtURL->setEditText(QUrl::fromLocalFile(QFileInfo(files.first()).absoluteFilePath()).toString());
}

// ---------------------------------------------------------------- import

bool TfrmNewProjectWizard::ImportFromURL()
{
    // Kept apart from url, which CheckReachable takes by reference and may change; the warning
    // must show what the user entered.
    const QString typed = ui->edtURL->currentText().trimmed();
    QString url = typed;
    if (!CheckReachable || !CheckReachable(this, url)) {
        vx::gui::showWarning(this, vx::formatMessage(FLang->Tr(QStringLiteral("IDS_WrongURL2"),
                                                               QStringLiteral("The application cannot validate the given URL \"%s\". Please check whether you have entered a correct URL in the project properties.")),
                                                     {typed}));
        return false;
    }
    // Shows the address as the check left it. ScreenshotFile reads this box, so the fetch and the
    // later display agree on one file name.
    ui->edtURL->setEditText(url);
    // Back on the first page with the same address: the data are there.
    if (url.compare(FImportedURL, Qt::CaseInsensitive) == 0)
        return true;

    ui->edtProjectName->setText(vx::ProposeProjectName(FFolder, vx::ProjectBaseName(url)));
    QString error;
    if (!ImportData || !ImportData(this, FProject, url, ScreenshotFile(), error)) {
        vx::gui::showWarning(this, FLang->Tr(QStringLiteral("IDS_0"), QStringLiteral("Could not retrieve the web site information."))
                                       + QLatin1Char('\n') + error);
        return false;
    }
    // Set only after a successful fetch, so that Next tries again after a failure instead of
    // taking the shortcut above.
    FImportedURL = url;
    // Has to precede LoadFromProject, which copies the project's address into the box.
    FProject->URL = url;
    LoadFromProject();
    // Follows LoadFromProject, so the proposed engine has the last word over the one the pages
    // loaded.
    SelectPreferredEngine();

    // Local files turn several defaults round: no analysis start, and source access through the
    // folder. For a web address the analysis is ticked and "no access" is set, which lets the
    // access page pass without server details.
    const bool local = url.contains(QLatin1String("file://"), Qt::CaseInsensitive);
    ui->chkStartAnalysis->setEnabled(!local);
    ui->chkStartAnalysis->setChecked(!local);
    Ui::TfraAccessPage &a = *FPages->Access->ui;
    a.chkNoAccess->setChecked(!local);
    a.Panel7->setVisible(!local);
    if (local) {
        a.cbLocationType->setCurrentIndex(int(tlLocal));
        // Called directly because setCurrentIndex sends no signal when the box already stands on
        // tlLocal.
        FPages->LocationTypeChanged();
        a.edtLocalFolder->setText(vx::LocalFolderOfURL(url));
    }
    UpdateNext();
    return true;
}

// ---------------------------------------------------------------- page flow

int TfrmNewProjectWizard::GoForward()
{
    // The result is the number of pages to move, with 0 for staying. The check is repeated here so
    // that a step does not depend on the state of the Next button alone.
    if (!CanGoNext())
        return 0;
    switch (ActivePageIndex()) {
    case pgWelcome:
        return ImportFromURL() ? 1 : 0;
    case pgKeywords:
        // pgKeywords is 2, so two pages on is pgAccess (4), past pgSubmission (3).
        return 2; // the submission data are not asked for
    case pgCompetitors:
        // The competitors are checked on leaving their page; a failed check keeps the user there.
        return FPages->CheckCompetitors(true, false) ? 1 : 0;
    default:
        return TfrmWizardTemplate::GoForward();
    }
}

int TfrmNewProjectWizard::GoBack()
{
    // The counterpart of the skip in GoForward: from pgAccess (4) two pages back is pgKeywords
    // (2).
    return ActivePageIndex() == pgAccess ? 2 : TfrmWizardTemplate::GoBack();
}

QString TfrmNewProjectWizard::NextBlockedBy() const
{
    // Returns the first thing missing on the active page, in the order of the tests below, as a
    // text for the user. Pages without a case, such as pgAdvanced, never block.
    const Ui::TfraWebsitePage &w = *FPages->Website->ui;
    const Ui::TfraKeywordsPage &k = *FPages->Keywords->ui;
    const Ui::TfraAccessPage &a = *FPages->Access->ui;
    const auto need = [this](const char *key, const char *english) {
        return FLang->Tr(QString::fromLatin1(key), QString::fromLatin1(english));
    };
    // A site without a meta description is a site to optimise, not one to refuse:
    // the description may stay empty.
    switch (ActivePageIndex()) {
    case pgWelcome:
        if (ui->edtURL->currentText().trimmed().isEmpty())
            return need("IDS_NeedURL", "Enter the address of the web site.");
        break;
    case pgWebsite:
        if (w.edtTitle->text().trimmed().isEmpty())
            return need("IDS_NeedTitle", "Enter the title of the web site.");
        if (w.cbLanguage->currentIndex() < 0)
            return need("IDS_NeedLanguage", "Choose the language of the web site.");
        if (w.cbCountry->currentIndex() < 0)
            return need("IDS_NeedCountry", "Choose the country of the web site.");
        break;
    case pgKeywords:
        if (k.cbPrimaryKeyword->currentText().trimmed().isEmpty())
            return need("IDS_NeedPrimaryKeyword", "Enter the main keyword.");
        if (k.memKeywords->toPlainText().trimmed().isEmpty())
            return need("IDS_NeedKeywords", "Enter at least one keyword in the list.");
        if (k.cbPreferredEngine->currentIndex() < 0)
            return need("IDS_NeedEngine", "Choose a search engine.");
        break;
    case pgAccess:
        // Without source access the location fields do not matter and may stay empty.
        if (a.chkNoAccess->isChecked())
            break;
        // A local site needs a folder that exists at this moment; any other location type needs
        // both server and path, which are only tested for being filled in.
        if (a.cbLocationType->currentIndex() == int(tlLocal)) {
            if (!QFileInfo(a.edtLocalFolder->text().trimmed()).isDir())
                return need("IDS_NeedFolder", "Choose the folder that holds the site's files.");
        } else if (a.edtHost->text().trimmed().isEmpty() || a.edtPath->text().trimmed().isEmpty()) {
            return need("IDS_NeedHost", "Enter the server and the folder of the site, or tick \"No access to source files\".");
        }
        break;
    case pgCompleted:
        // The project file is named after it.
        if (!vx::isPlainName(ui->edtProjectName->text().trimmed()))
            return need("IDS_NeedName", "Enter a project name without \"/\".");
        break;
    default:
        break;
    }
    return {};
}

void TfrmNewProjectWizard::UpdateNext()
{
    // Takes no arguments and rereads the whole page, which is why signals of quite different
    // widgets can share it.
    UpdateButtons();
    SetNextBlocked(NextBlockedBy());
}

// ---------------------------------------------------------------- routine

bool ShowNewProjectWizard(TZTProject *AProject, bool &AStartAnalysis, QString &AProjectName, const QString &AFolder,
                          QWidget *AParent)
{
    // Both results are reset before anything can fail, so the caller finds defined values after a
    // false return as well.
    AProjectName.clear();
    AStartAnalysis = false;
    if (!AProject)
        return false;
    // Must run before the wizard loads the project, or the pages would show the values from before
    // the defaults.
    ApplyNewProjectDefaults(*AProject);
    TfrmNewProjectWizard wizard(AProject, AFolder, AParent ? AParent : QApplication::activeWindow());
    wizard.LoadFromProject();
    if (wizard.exec() != QDialog::Accepted)
        return false;
    // StartAnalysis reads the widgets, but ProjectName needs this call first.
    wizard.SaveToProject();
    AStartAnalysis = wizard.StartAnalysis();
    AProjectName = wizard.ProjectName();
    return true;
}

/*
 * Runs the modal dialog that edits one project and its two scheduled jobs. The constructor fills
 * the shared pages, the side panel and the job labels from the project, and the page edits stay in
 * the widgets until OK. ShowProjectProperties then calls SaveToProject followed by SaveTasks, an
 * order that matters because the first may create the ID under which the second files the jobs.
 * The screenshot travels through a file in the temp folder named after the address on the website
 * page: the fetcher writes it, the panel shows it and SaveToProject reads it back into the
 * project. Tab indexes double as TProjectPages page numbers throughout.
 */
#include "shell/ztProjectProperties.h"

#include "core/ztClasses.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztHelp.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "core/ShellPrompts.h"
#include "core/ztEditorHelpers.h"
#include "shell/ztProjectPages.h"
#include "shell/ztTaskTrigger.h"
#include "ui_ztPageAdvanced.h"
#include "ui_ztPageKeywords.h"
#include "ui_ztPageWebsite.h"
#include "ui_ztProjectProperties.h"
#include "web/ztFetchURL.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QPainter>

namespace {

constexpr int kProjectPropertiesHelpContext = 2300;

} // namespace

// The three functions can be replaced or left empty. The callers test them before use and treat an
// empty one as a failed call without a reason.
decltype(TfrmProjectProperties::TakeScreenshot) TfrmProjectProperties::TakeScreenshot = &TakeURLScreenshot;
decltype(TfrmProjectProperties::ImportMetrics) TfrmProjectProperties::ImportMetrics = &ImportSiteMetrics;
decltype(TfrmProjectProperties::ImportPage) TfrmProjectProperties::ImportPage = &ImportPageData;

// ---------------------------------------------------------------- screenshots

void ShowProjectScreenshot(QLabel *AImage, const QString &AFile, const TZTProject *AProject,
                           const QString &ANoPicture, bool AWriteFromProject)
{
    // An existing file wins over the picture kept in the project, so a screenshot just taken is
    // not overwritten by the older stored one.
    if (AWriteFromProject && !QFileInfo::exists(AFile) && AProject && !AProject->Screenshot()->IsEmpty()) {
        try {
            const QByteArray data = AProject->Screenshot()->GraphicData;
            vx::saveFileSafely(AFile, [&data](QIODevice &device) {
                // A short write raises an error, so a truncated picture is not taken for a
                // successful save.
                if (device.write(data) != data.size())
                    throw vx::Error(device.errorString());
            });
        } catch (const vx::Error &) {
            // Shown as missing below.
        }
    }
    // A missing file and one that cannot be decoded both give a null image, and both end at the
    // blank picture below.
    const QImage image = QFileInfo::exists(AFile) ? QImageReader(AFile).read() : QImage();
    if (!image.isNull()) {
        // The picture is fitted inside the label without distortion: 1024 x 768 in a label of 200
        // x 100 becomes 133 x 100.
        AImage->setPixmap(QPixmap::fromImage(image.scaled(AImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        return;
    }
    QPixmap blank(AImage->size());
    blank.fill(AImage->palette().color(QPalette::Base));
    QPainter painter(&blank);
    painter.setPen(AImage->palette().color(QPalette::Text));
    // The text keeps 4 pixels clear on each side, so a label of 200 x 100 leaves 192 x 92 for the
    // wrapped lines.
    painter.drawText(blank.rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, ANoPicture);
    // Painting has to end before the label takes its copy, since a pixmap should not be copied
    // while a painter is active on it.
    painter.end();
    AImage->setPixmap(blank);
}

void LoadProjectScreenshot(TZTProject *AProject, const QString &AFile)
{
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The project is touched only after a complete, non-empty read. In every other case it keeps
    // the screenshot it already had. The bytes are stored as read, without being decoded.
    const QByteArray data = file.readAll();
    if (data.isEmpty() || file.error() != QFileDevice::NoError)
        return;
    AProject->Screenshot()->GraphicClass = QStringLiteral("TJPEGImage");
    AProject->Screenshot()->GraphicData = data;
}

// ---------------------------------------------------------------- dialog

TfrmProjectProperties::TfrmProjectProperties(TZTProject *AProject, const QString &AFileName, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmProjectProperties>()), FProject(AProject), FFileName(AFileName)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FLang = new TFormLang(this, QStringLiteral("TfrmProjectProperties"));
    FLang->Apply();
    FPages = new TProjectPages(false, this);
    // The order must match TProjectPages::TPage, and there must be one tab for each page up to
    // PageCount, because the loop pairs them by index and the other methods compare the current
    // tab index with the enum.
    QWidget *tabs[] = {ui->tsWebsite, ui->tsKeywords, ui->tsSubmission, ui->tsAccess, ui->tsAdvanced, ui->tsCompetitors};
    for (int p = 0; p < TProjectPages::PageCount; ++p)
        tabs[p]->layout()->addWidget(FPages->Page(p));
    // Chosen before currentChanged is connected, so PageChanged does not run from here; the
    // constructor calls it once at its end to set the buttons.
    ui->PageControl->setCurrentIndex(0);
    // The caption carries the file name without its folder, and the form's own title is the
    // fallback text.
    setWindowTitle(vx::formatMessage(FLang->Tr(QStringLiteral("IDS_Caption"), windowTitle()), {QFileInfo(AFileName).fileName()}));

    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmProjectProperties::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kProjectPropertiesHelpContext); });
    connect(ui->btnUpdateScreenshot, &QPushButton::clicked, this, &TfrmProjectProperties::UpdateScreenshot);
    connect(ui->btnUpdateSiteAge, &QPushButton::clicked, this, &TfrmProjectProperties::UpdateSiteAge);
    connect(ui->btnImportFromWebsite, &QPushButton::clicked, this, &TfrmProjectProperties::ImportFromWebsite);
    connect(ui->btnSaveAsTemplate, &QPushButton::clicked, this, &TfrmProjectProperties::SaveAsTemplate);
    connect(ui->btnLoadFromTemplate, &QPushButton::clicked, this, &TfrmProjectProperties::LoadFromTemplate);
    connect(ui->PageControl, &QTabWidget::currentChanged, this, &TfrmProjectProperties::PageChanged);
    // The advanced page is shared with the wizard, but the jobs belong to this dialog, so their
    // buttons are wired here, each with its own job kind.
    connect(FPages->Advanced->ui->btnRankingSettings, &QPushButton::clicked, this,
            [this] { EditSchedule(vx::cron::JobKind::Ranking); });
    connect(FPages->Advanced->ui->btnSubmissionSettings, &QPushButton::clicked, this,
            [this] { EditSchedule(vx::cron::JobKind::Submit); });
    LoadFromProject();
    PageChanged();
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
TfrmProjectProperties::~TfrmProjectProperties() = default;

QString TfrmProjectProperties::Tr(const QString &AKey, const QString &AFallback) const
{
    return FLang->Tr(AKey, AFallback);
}

void TfrmProjectProperties::LoadFromProject()
{
    // The pages come first: ShowScreenshot derives its file name from the address they hold.
    FPages->LoadFromProject(*FProject);
    ShowScreenshot();
    ShowSiteAge();
    // Cleared before each load, as ShowSchedules shows this text in place of the schedules when
    // the jobs are not active.
    FJobsError.clear();
    FJobs.Load(FProject->ProjectID(), FJobsError);
    ShowSchedules();
}

void TfrmProjectProperties::SaveToProject()
{
    FPages->SaveToProject(*FProject);
    // The file is looked up by the address now on the page. When there is none for it, the
    // project's present screenshot stays.
    LoadProjectScreenshot(FProject, ScreenshotFile());
    g_LastUsedEngine = FProject->PrimaryEngines;
    // The jobs find their project by its ID.
    if (FProject->ProjectID().isEmpty() && FJobs.Active() && FJobs.HasTriggers())
        FProject->SetProjectID(CreateProjectID());
    // Set on every save, without comparing old and new values.
    FProject->Modified = true;
}

void TfrmProjectProperties::SaveTasks()
{
    // Needs SaveToProject to have run, which supplies a missing project ID. The project path is
    // made absolute because the jobs start outside this process, where a relative one would be
    // resolved against another folder. A vx::Error passes on to the caller.
    FJobs.Save(FProject->ProjectID(), QFileInfo(FFileName).absoluteFilePath(),
               QCoreApplication::applicationFilePath());
}

void TfrmProjectProperties::accept()
{
    // The message names the box by its tooltip, so each required box needs one that reads well
    // after "Please enter". The dialog stays open.
    if (QWidget *empty = FPages->FirstEmptyRequired()) {
        vx::gui::showInformation(this, vx::formatMessage(FLang->Tr(QStringLiteral("IDS_CHECK"), QStringLiteral("Please enter %s.")),
                                                         {empty->toolTip()}));
        // The tab is switched first, so that the box is visible when it takes the focus.
        ui->PageControl->setCurrentIndex(FPages->PageOf(empty));
        empty->setFocus();
        return;
    }
    // The result can be ignored: with ARemoveDeclined set, a declined line is removed and does not
    // end the check. AOnline is false, so pressing OK does not ask the competitors' sites.
    FPages->CheckCompetitors(false, true);
    QDialog::accept();
}

void TfrmProjectProperties::PageChanged()
{
    const int page = ui->PageControl->currentIndex();
    ui->btnImportFromWebsite->setEnabled(page == TProjectPages::pgWebsite || page == TProjectPages::pgKeywords);
    // The side panel offers templates for the first three pages only, although the access page has
    // a template kind too. Without a current tab the index is -1 and all three buttons are
    // disabled.
    const bool templates = page >= TProjectPages::pgWebsite && page <= TProjectPages::pgSubmission;
    ui->btnSaveAsTemplate->setEnabled(templates);
    ui->btnLoadFromTemplate->setEnabled(templates);
}

// ---------------------------------------------------------------- jobs

void TfrmProjectProperties::ShowSchedules()
{
    const auto show = [this](vx::cron::JobKind kind, QLabel *label, QPushButton *button) {
        button->setEnabled(FJobs.Active());
        // Without active jobs the button is disabled and the label gives the reason left by the
        // load.
        if (!FJobs.Active()) {
            label->setText(FJobsError);
            return;
        }
        const auto &triggers = FJobs.Of(kind).Triggers;
        label->setText(triggers.isEmpty() ? FLang->Tr(QStringLiteral("IDS_21"), QStringLiteral("Task not scheduled"))
                                          : vx::cron::DescribeTriggers(triggers));
    };
    show(vx::cron::JobKind::Ranking, FPages->Advanced->ui->lblRankingSchedule, FPages->Advanced->ui->btnRankingSettings);
    show(vx::cron::JobKind::Submit, FPages->Advanced->ui->lblSubmissionSchedule,
         FPages->Advanced->ui->btnSubmissionSettings);
}

void TfrmProjectProperties::EditSchedule(vx::cron::JobKind AKind)
{
    if (!FJobs.Active())
        return;
    // A reference into FJobs, so the edited triggers stay in the dialog until SaveTasks writes
    // them; cancelling the dialog drops them.
    vx::cron::Job &job = FJobs.Of(AKind);
    EditJobSchedule(job.Name, job.Triggers, this);
    ShowSchedules();
}

// ---------------------------------------------------------------- side panel

QString TfrmProjectProperties::ScreenshotFile() const
{
    // The name follows the address as it is typed, so a changed address points to a different file
    // at once. No separator is added, so TempFolder has to end with one.
    return TempFolder + URLToJPGFileName(FPages->CurrentURL().trimmed());
}

void TfrmProjectProperties::ShowScreenshot()
{
    ShowProjectScreenshot(ui->imgScreenshot, ScreenshotFile(), FProject,
                          FLang->Tr(QStringLiteral("IDS_2"), QStringLiteral("No screenshot available")), true);
}

void TfrmProjectProperties::ShowSiteAge()
{
    // The value counts days, so an unset 0 reads as unknown, while 36526.0 stands for 1 January
    // 2000.
    const TDateTime age = FProject->Summary()->SiteAge;
    if (age > 1.0) // after 31 December 1899
        ui->lblSiteAge->setText(vx::formatMessage(FLang->Tr(QStringLiteral("IDS_23"), QStringLiteral("Online since %s")),
                                                  {QLocale().toString(vx::toQDateTime(age).date(), QLocale::ShortFormat)}));
    else
        ui->lblSiteAge->setText(FLang->Tr(QStringLiteral("IDS_24"), QStringLiteral("Site age: Unknown")));
}

void TfrmProjectProperties::UpdateScreenshot()
{
    QString error;
    if (!TakeScreenshot || !TakeScreenshot(this, FPages->CurrentURL().trimmed(), ScreenshotFile(), error))
        warnFailed(FLang->Tr(QStringLiteral("IDS_0"), QStringLiteral("Could not update the screenshot")), error);
    // Runs after a failure too, and then shows whatever picture is still available. A new one
    // enters the project only through SaveToProject.
    ShowScreenshot();
}

void TfrmProjectProperties::warnFailed(const QString &AWhat, const QString &AWhy)
{
    // What failed heads the message, why follows; the title stays the program's.
    vx::gui::showWarning(this, AWhy.trimmed().isEmpty() ? AWhat : AWhat + QLatin1Char('\n') + AWhy);
}

void TfrmProjectProperties::UpdateSiteAge()
{
    QString error;
    if (!ImportMetrics || !ImportMetrics(this, FProject, FProject->URL, error))
        warnFailed(FLang->Tr(QStringLiteral("IDS_1"), QStringLiteral("Could not retrieve the web site information.")), error);
    ShowSiteAge();
}

void TfrmProjectProperties::ImportFromWebsite()
{
    const int page = ui->PageControl->currentIndex();
    if (page != TProjectPages::pgWebsite && page != TProjectPages::pgKeywords)
        return;
    // The question is skipped when the check finds nothing on the page that would be overwritten.
    if (vx::gui::AnyControl(FPages->PageControls(page), false)
        && vx::gui::askUser(this, QString(), FLang->Tr(QStringLiteral("IDS_17"), QStringLiteral("This will overwrite the actual values. Continue?")))
               != QMessageBox::Yes)
        return;
    // The import goes into a temporary project, so a failed fetch leaves the boxes as they were,
    // and a successful one changes only the current page's boxes.
    TZTProject site;
    QString error;
    if (!ImportPage || !ImportPage(this, &site, FPages->CurrentURL().trimmed(), error)) {
        warnFailed(FLang->Tr(QStringLiteral("IDS_1"), QStringLiteral("Could not retrieve the web site information.")), error);
        return;
    }
    if (page == TProjectPages::pgWebsite) {
        Ui::TfraWebsitePage &w = *FPages->Website->ui;
        w.edtTitle->setText(site.Title);
        w.edtDescriptionShort->setPlainText(site.DescriptionShort);
        // Zero means that the import gave no language; the user's selection is then kept. The
        // country is handled the same way.
        if (site.Language)
            vx::gui::SelectComboByID(w.cbLanguage, site.Language);
        if (site.Country)
            vx::gui::SelectComboByID(w.cbCountry, site.Country);
    } else {
        FPages->Keywords->ui->memKeywords->setPlainText(vx::gui::TrimmedLines(site.Keywords()->Text()).join(QLatin1Char('\n')));
    }
}

void TfrmProjectProperties::SaveAsTemplate()
{
    const int page = ui->PageControl->currentIndex();
    if (page > TProjectPages::pgSubmission)
        return;
    // The cast works because TPage and TTemplateKind start alike: website 0, keywords 1,
    // submission 2. The test above keeps later pages out. The final false makes an empty comments
    // box count as not filled in.
    FPages->SaveTemplate(TProjectPages::TTemplateKind(page),
                         FLang->Tr(QStringLiteral("IDS_10"), QStringLiteral("The form is not filled in. Do you want to save it anyway?")),
                         false);
}

void TfrmProjectProperties::LoadFromTemplate()
{
    const int page = ui->PageControl->currentIndex();
    if (page > TProjectPages::pgSubmission)
        return;
    // With true, a website template also replaces the address.
    FPages->LoadTemplate(TProjectPages::TTemplateKind(page), true,
                         FLang->Tr(QStringLiteral("IDS_17"), QStringLiteral("This will overwrite the actual values. Continue?")));
}

// ---------------------------------------------------------------- routine

bool ShowProjectProperties(TZTProject *AProject, const QString &AFileName, QWidget *AParent)
{
    if (!AProject)
        return false;
    TfrmProjectProperties dialog(AProject, AFileName, AParent ? AParent : QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false; // the jobs read into the dialog go with it, unsaved
    dialog.SaveToProject();
    // The edits stay with the project whatever becomes of the jobs.
    try {
        // A failure here is only reported: the project already holds the edits, so the result is
        // still true and the caller sees an accepted dialog.
        dialog.SaveTasks();
    } catch (const vx::Error &e) {
        vx::gui::showError(AParent ? AParent : QApplication::activeWindow(),
                           dialog.Tr(QStringLiteral("IDS_JobsFailed"), QStringLiteral("The scheduled jobs could not be saved."))
                               + QLatin1Char('\n') + e.message());
    }
    return true;
}

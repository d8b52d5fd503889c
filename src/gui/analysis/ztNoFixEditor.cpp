/*
 * Runs the dialog for one analysis item and turns the way it is closed into a new optimization
 * status. ShowNoFixEditor creates the dialog for the current project, gives it the item through
 * SetItem and runs it modally; the status is written after it has closed. The fix button calls
 * RunFixAction with the dialog as host, so downloads, browser calls and an early end come back
 * through the host methods, and showResult then tells the outcome. The item and the project are
 * plain pointers the dialog does not own, so both must outlive it.
 */
#include "analysis/ztNoFixEditor.h"
#include "ui_ztNoFixEditor.h"

#include "analysis/ztOptimizationData.h"
#include "analysis/ztOptimizationModels.h"
#include "core/AppInfo.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztToolRegistry.h"
#include "core/ztUtilsExt.h"
#include "platform/Errors.h"
#include "web/ztInternetProgress.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QScreen>
#include <QUrl>

using vx::optimization::ShowWarning;

// btFixClick calls this at each click, so the table is read afresh and a tool registered while the
// dialog is open is found too.
TFixTools RegisteredFixTools()
{
    const TToolProviders &p = ToolProviders();
    TFixTools tools;
    tools.ShowHTMLEditor = p.ShowHTMLEditor;
    tools.ShowRobotsEditor = p.ShowRobotsEditor;
    tools.ShowSiteMapGenerator = p.ShowSiteMapGenerator;
    tools.SubmitRecommended = p.SelectRecommended;
    tools.SubmitEngine = p.SelectEngineForSubmission;
    return tools;
}

TfrmNoFixEditor::TfrmNoFixEditor(TZTProject *AProject, QWidget *AParent)
    : QDialog(AParent), ui(std::make_unique<Ui::TfrmNoFixEditor>()), FProject(AProject)
{
    ui->setupUi(this);
    m_lang = new TFormLang(this, QStringLiteral("frmNoFixEditor"));
    m_lang->Apply();
    // The caption and button texts are composed in SetItem, so a language change has to fill the
    // dialog again; before the first item this call returns early.
    connect(m_lang, &TFormLang::LanguageApplied, this, [this] { SetItem(FItem); });
    connect(ui->btFix, &QCommandLinkButton::clicked, this, &TfrmNoFixEditor::btFixClick);
    connect(ui->btOptimized, &QCommandLinkButton::clicked, this, &QDialog::accept);
    connect(ui->btExclude, &QCommandLinkButton::clicked, this, [this] { done(ResultIgnore); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter closes the dialog without a decision unless another button has the focus, so no status
    // changes by accident.
    ui->btnCancel->setDefault(true);
}

// Defined here because the unique_ptr member needs the complete Ui class to delete it; the header
// only declares that class.
TfrmNoFixEditor::~TfrmNoFixEditor() = default;

QCommandLinkButton *TfrmNoFixEditor::FixButton() const
{
    return ui->btFix;
}

QCheckBox *TfrmNoFixEditor::ViewModeBox() const
{
    return ui->chkViewMode;
}

void TfrmNoFixEditor::SetItem(TsviValueItem *AItem)
{
    FItem = AItem;
    if (!FItem)
        return;
    const QString caption =
        m_lang->Tr(QStringLiteral("IDS_0"), QStringLiteral("Optimization Item: %s")).replace(QLatin1String("%s"), FItem->Title);
    setWindowTitle(caption);
    // Long addresses are shortened: a local path in its middle, a web address at its end.
    const Qt::TextElideMode mode = FItem->Title.contains(QLatin1String("file://"), Qt::CaseInsensitive)
                                       ? Qt::ElideMiddle
                                       : Qt::ElideRight;
    QFont heading = ui->lblCaption->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    ui->lblCaption->setFont(heading);
    // The label gets at most 560 pixels of text; the tool tip set next keeps the full caption.
    ui->lblCaption->setText(QFontMetrics(heading).elidedText(caption, mode, 560));
    ui->lblCaption->setToolTip(caption);
    ui->reData->setPlainText(ItemDataWithFindings(FItem));
    ui->reRecommendation->setPlainText(FItem->Recommendation);
    showStatusImage();

    const bool noAccess = FProject && FProject->NoAccess;
    // FixAction 0 means that the item has no tool, so the button is not offered.
    ui->btFix->setVisible(FItem->FixAction != 0);
    if (noAccess) {
        ui->btFix->setText(m_lang->Tr(QStringLiteral("IDS_8"), QStringLiteral("View the element details")));
        ui->btFix->setDescription(m_lang->Tr(QStringLiteral("IDS_9"),
                                             QStringLiteral("View data in appropriate embedded tool in read-only mode.")));
    } else {
        ui->btFix->setText(FItem->OptimizationStatus == osNotoptimized
                               ? m_lang->Tr(QStringLiteral("IDS_6"), QStringLiteral("Fix the problem"))
                               : m_lang->Tr(QStringLiteral("IDS_7"), QStringLiteral("View/Edit the element")));
        ui->btFix->setDescription(m_lang->Tr(QStringLiteral("btFix.Note"),
                                             QStringLiteral("Edit/View data with an appropriate embedded tool.")));
    }
    ui->btOptimized->setVisible(FItem->OptimizationStatus != osOptimized);
    const int code = FItem->FixAction;
    // The box shows for these codes alone, and only with write access: code 9 shows it, code 7
    // does not. Its state reaches RunFixAction as the view mode.
    const bool pageCode = (code >= 1 && code <= 5) || code == 9 || code == 16 || code == 19 || code == 20;
    ui->chkViewMode->setVisible(!noAccess && pageCode);
}

void TfrmNoFixEditor::showStatusImage()
{
    // Falls back to the built-in status icon when there is no data module or it has no picture for
    // the status.
    const QImage image = DM ? DM->GetPNGStatus(FItem->OptimizationStatus) : QImage();
    ui->Image1->setPixmap(image.isNull() ? vx::optimization::StatusIcon(FItem->OptimizationStatus).pixmap(24, 24)
                                         : QPixmap::fromImage(image));
}

void TfrmNoFixEditor::btFixClick()
{
    if (!FItem || !FProject)
        return;
    if (FItem->FixAction == 0) {
        ui->btFix->hide();
        return;
    }
    TFixResult result;
    try {
        // Both exceptions leave the dialog open: a silent abort says nothing, an error shows its
        // message.
        result = RunFixAction(FProject, FItem, ui->chkViewMode->isChecked(), *this, RegisteredFixTools());
    } catch (const vx::SilentAbort &) {
        return;
    } catch (const vx::Error &e) {
        ShowWarning(this, e.message());
        return;
    }
    showResult(result);
}

void TfrmNoFixEditor::showResult(const TFixResult &AResult)
{
    switch (AResult.Outcome) {
    case TFixOutcome::Changed:
        showStatusImage();
        break;
    case TFixOutcome::NotAvailable:
        ShowWarning(this, m_lang->Tr(QStringLiteral("IDS_11"), QStringLiteral("The tool for this item is not available yet.")));
        break;
    case TFixOutcome::Refused:
        ShowWarning(this, m_lang->Tr(QStringLiteral("IDS_12"),
                              QStringLiteral("\"%s\" lies outside the project's site and folders and is not opened."))
                       .replace(QLatin1String("%s"), AResult.RemoteFile));
        break;
    case TFixOutcome::FetchFailed: {
        QString text = m_lang->Tr(QStringLiteral("IDS_4a"), QStringLiteral("Could not open remote file \"%s\"."))
                           .replace(QLatin1String("%s"), AResult.RemoteFile);
        if (!AResult.Error.isEmpty())
            text += QLatin1Char('\n') + AResult.Error;
        text += QStringLiteral("\n\n") + m_lang->Tr(QStringLiteral("IDS_10"));
        // Trimming drops the blank lines left at the end when IDS_10 has no text.
        ShowWarning(this, text.trimmed());
        break;
    }
    case TFixOutcome::Nothing:
    case TFixOutcome::Unchanged:
        break;
    }
}

bool TfrmNoFixEditor::DownloadURL(const QString &URL, const QString &LocalFile, bool Quiet, QString &Error)
{
    return DownloadURLToFile(this, FProject, URL, LocalFile, Error, Quiet);
}

bool TfrmNoFixEditor::DownloadProjectFile(const QString &RemoteFile, const QString &LocalFile, bool Quiet,
                                          QString &Error)
{
    // The leading :: picks the free function; without it the name would resolve to this member,
    // which takes other arguments.
    return ::DownloadProjectFile(this, FProject, RemoteFile, LocalFile, Error, Quiet);
}

bool TfrmNoFixEditor::OpenURL(const QString &URL)
{
    const QString target = IsWebAddress(URL) || URL.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                               ? URL
                               : QUrl::fromLocalFile(URL).toString();
    return OpenInHTMLBrowser(target);
}

void TfrmNoFixEditor::EndDialog()
{
    // Ends as Rejected, so ShowNoFixEditor returns false and sets no status.
    done(QDialog::Rejected);
}

bool ShowNoFixEditor(TsviValueItem *AItem, QWidget *AParent)
{
    if (!AItem)
        return false;
    TfrmNoFixEditor dialog(CurrentProject, AParent);
    dialog.SetItem(AItem);
    // Centres the dialog on its screen: an available area of 1920 by 1080 has its centre at (959,
    // 539), a 600 by 400 dialog at (299, 199), so it moves to (660, 340).
    if (const QScreen *screen = dialog.screen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    // EndDialog and Close both arrive in the default branch.
    switch (dialog.exec()) {
    case QDialog::Accepted:
        SetOptimizationStatus(CurrentProject, AItem, osOptimized);
        return true;
    case TfrmNoFixEditor::ResultIgnore:
        SetOptimizationStatus(CurrentProject, AItem, osExcluded);
        return true;
    default:
        return false;
    }
}

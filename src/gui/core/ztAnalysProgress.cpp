/*
 * Shows how far a long job has come and carries Pause and Cancel back to the view running it.
 * Showing the window stores that view and disables the main window; each update then runs the
 * event loop so that clicks are handled, and hiding enables the main window again. Clicks reach
 * the view as posted messages, so the job reacts when it gets to them. Every show needs its hide,
 * or the main window stays disabled.
 */
#include "core/ztAnalysProgress.h"

#include "core/ztBaseForm.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztProgressSupport.h"
#include "ui_ztAnalysProgress.h"

#include <QCloseEvent>
#include <QCoreApplication>

TfrmAnalysProgress *frmAnalysProgress = nullptr;

TfrmAnalysProgress::TfrmAnalysProgress(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmAnalysProgress>())
{
    ui->setupUi(this);
    // A title but no title-bar buttons: only the job ends the window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    FLang = new TFormLang(this, QStringLiteral("TfrmAnalysProgress"));
    FLang->Apply();
    // The pause button has two captions, so after a language change the one that fits the present
    // state is set again.
    connect(FLang, &TFormLang::LanguageApplied, this, [this] {
        ui->btnPause->setText(FPaused ? FLang->Tr(QStringLiteral("IDS_0"), QStringLiteral("Continue"))
                                      : FLang->Tr(QStringLiteral("IDS_1"), QStringLiteral("Pause")));
    });
    connect(ui->btnPause, &QPushButton::clicked, this, &TfrmAnalysProgress::btnPauseClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmAnalysProgress::btnCancelClick);
    setFixedSize(sizeHint().expandedTo(size()));
}

TfrmAnalysProgress::~TfrmAnalysProgress()
{
    // Hiding clears the global before the deferred deletion runs, and a new window may have taken
    // its place by then; that one must not be cleared.
    if (frmAnalysProgress == this)
        frmAnalysProgress = nullptr;
}

// Posts 1 to pause and 0 to continue. FPaused follows the clicks, not an answer from the job, and
// the caption names what the next click will do.
void TfrmAnalysProgress::btnPauseClick()
{
    if (!FPaused) {
        PostWindowMessage(FParent, WM_ANALYSISCONTROL, 1);
        ui->btnPause->setText(FLang->Tr(QStringLiteral("IDS_0"), QStringLiteral("Continue")));
        FPaused = true;
    } else {
        PostWindowMessage(FParent, WM_ANALYSISCONTROL, 0);
        ui->btnPause->setText(FLang->Tr(QStringLiteral("IDS_1"), QStringLiteral("Pause")));
        FPaused = false;
    }
    repaint();
}

void TfrmAnalysProgress::btnCancelClick()
{
    PostWindowMessage(FParent, WM_CANCELTASK, 0);
}

// The base class is not called, because it would hide the window while the job is still running.
void TfrmAnalysProgress::reject()
{
    btnCancelClick();
}

void TfrmAnalysProgress::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

void ShowAnalysisProgress(TZTCustomForm *AOwner, const QString &AStatus, const QString &AStatus2)
{
    if (ScheduledMode)
        return;
    try {
        if (!frmAnalysProgress)
            frmAnalysProgress = new TfrmAnalysProgress();
        // The window has no Qt parent. The view is held only by this guarded pointer, which turns
        // null if the view is destroyed first.
        frmAnalysProgress->FParent = AOwner;
        frmAnalysProgress->Form()->lblStatus->SetFullText(AStatus);
        frmAnalysProgress->Form()->lblStatus2->SetFullText(AStatus2);
        vx::gui::showOverMainWindow(frmAnalysProgress);
        vx::gui::enableMainWindow(false);
        if (frmMain)
            frmMain->SetTaskbarProgress(0, 100);
    } catch (...) {
    }
}

void UpdateAnalysisProgress(const QString &AStatus, const QString &AStatus2, int APos1, int AMax1,
                            int APos2, int AMax2, bool AExact)
{
    if (ScheduledMode || !frmAnalysProgress)
        return;
    try {
        Ui::TfrmAnalysProgress *f = frmAnalysProgress->Form();
        if (!AStatus.isEmpty())
            f->lblStatus->SetFullText(AStatus);
        // Plain text: an "&" shows as it stands, never as a shortcut mark.
        if (!AStatus2.isEmpty())
            f->lblStatus2->SetFullText(AStatus2);
        // A position of -1 leaves its bar alone, as does a progressPercent without a value. AExact
        // sets the first bar directly instead of going through advanceBar.
        if (APos1 != -1) {
            if (const auto p = vx::gui::progressPercent(APos1, AMax1)) {
                if (AExact)
                    f->ProgressBar1->setValue(*p);
                else
                    vx::gui::advanceBar(f->ProgressBar1, *p);
            }
        }
        if (APos2 != -1) {
            if (const auto p = vx::gui::progressPercent(APos2, AMax2))
                vx::gui::advanceBar(f->ProgressBar2, *p);
        }
        // Read back from the second bar after it was moved, so the taskbar shows what the window
        // shows.
        if (frmMain)
            frmMain->SetTaskbarProgress(f->ProgressBar2->value(), 100);
        frmAnalysProgress->repaint();
        // Lets Pause and Cancel work while the caller's loop runs; the window
        // may be gone afterwards.
        QCoreApplication::processEvents();
    } catch (...) {
    }
}

void HideAnalysisProgress()
{
    if (ScheduledMode)
        return;
    try {
        vx::gui::enableMainWindow(true);
        if (frmMain)
            frmMain->SetTaskbarProgress(0, 0);
        // The global goes null first, so later updates return early and the next show makes a
        // fresh window. Deletion is deferred because this call may come from inside one of the
        // window's own events.
        if (TfrmAnalysProgress *w = frmAnalysProgress) {
            frmAnalysProgress = nullptr;
            w->hide();
            w->deleteLater();
        }
    } catch (...) {
    }
}

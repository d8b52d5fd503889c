#pragma once
// The analysis progress window of long view jobs (analysis, duplicate finder):
// two status lines, two bars, Pause/Continue and Cancel, which post
// WM_ANALYSISCONTROL and WM_CANCELTASK to the view that opened it. All three do
// nothing in an unattended run; they never raise.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>

class TFormLang;
class TZTCustomForm;
namespace Ui {
class TfrmAnalysProgress;
}

void ShowAnalysisProgress(TZTCustomForm *AOwner, const QString &AStatus, const QString &AStatus2);
void UpdateAnalysisProgress(const QString &AStatus, const QString &AStatus2, int APos1, int AMax1,
                            int APos2, int AMax2, bool AExact = false);
void HideAnalysisProgress();

class TfrmAnalysProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAnalysProgress(QWidget *parent = nullptr);
    ~TfrmAnalysProgress() override;

    Ui::TfrmAnalysProgress *Form() const { return ui.get(); }
    // The view that receives Pause/Continue and Cancel; may be gone.
    QPointer<TZTCustomForm> FParent;
    bool Paused() const { return FPaused; }

    void btnPauseClick();
    void btnCancelClick();

    // Escape acts as Cancel: the job decides when the window goes.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmAnalysProgress> ui;
    TFormLang *FLang;
    bool FPaused = false;
};

// The window while it is up; null otherwise.
extern TfrmAnalysProgress *frmAnalysProgress;

#pragma once
// The progress window of the automatic submission: a status line, a bar and
// Cancel, which tells the submission to stop (Escape and closing do the same).
#include <QDialog>

#include <functional>
#include <memory>

class TFormLang;
namespace Ui {
class TfrmSubmitProgress;
}

class TfrmSubmitProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSubmitProgress(QWidget *parent = nullptr);
    ~TfrmSubmitProgress() override;

    Ui::TfrmSubmitProgress *Form() const { return ui.get(); }
    void SetStatus(const QString &AText);
    void SetMax(int AMax);
    void StepIt();

    // Called once when the user cancels.
    std::function<void()> OnCancel;

    void reject() override;

private:
    std::unique_ptr<Ui::TfrmSubmitProgress> ui;
    TFormLang *FLang;
};

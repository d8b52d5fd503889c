#pragma once
// The custom scan dialog: edits the process-wide crawl values the crawling
// tools read when they start (an address other than the project's, or its
// own with other limits). Settings section "Custom Scan".
#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TfrmCustomScan;
}
class TFormLang;

class TfrmCustomScan : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxHistory = 20;
    static constexpr int kUnlimitedDepth = 65535;

    explicit TfrmCustomScan(QWidget *parent = nullptr);
    ~TfrmCustomScan() override;

    Ui::TfrmCustomScan *Form() const { return ui.get(); }
    // Writes the controls back into the crawl values and the URL history.
    void accept() override;

    // The local file chooser (tests answer it).
    static std::function<QString(QWidget *AParent, const QString &AFilter)> AskLocalFile;

private:
    void UpdateOK();
    void ChooseLocalFile();

    std::unique_ptr<Ui::TfrmCustomScan> ui;
    TFormLang *FLang;
};

// Shows the dialog modally; true on OK after the values were written.
bool ShowCustomScanDialog(QWidget *AParent = nullptr);

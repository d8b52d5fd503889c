#pragma once
// The base of the multi-page wizards: pages in a stacked widget without tabs,
// Back and Next (which turns into Finish on the last page) and Cancel.
// Leaving without finishing (Cancel, Escape, the title-bar close) asks first;
// Finish closes without a question. Descendants add their pages, override
// GoForward/GoBack to decide how far the buttons move (0 keeps the page), and
// call the base's showEvent from theirs.
#include <QDialog>
#include <functional>
#include <memory>

class QPushButton;
class QStackedWidget;
class TFormLang;
namespace Ui {
class TfrmWizardTemplate;
}

class TfrmWizardTemplate : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmWizardTemplate(QWidget *parent = nullptr);
    ~TfrmWizardTemplate() override;

    QStackedWidget *PageControl() const;
    QPushButton *BackButton() const;
    QPushButton *NextButton() const;
    QPushButton *CancelButton() const;
    // Appends a page; the first page added becomes the active one.
    int AddPage(QWidget *APage);
    int ActivePageIndex() const;
    bool IsLastPage() const;

    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int AContext) { FHelpContext = AContext; }

    // The question before leaving without finishing: true to leave. Shows a
    // Yes/No box; tests replace it and put the default back afterwards.
    using TConfirmExitProc = std::function<bool(QWidget *AParent, const QString &AText)>;
    static TConfirmExitProc ConfirmExit;
    static bool DefaultConfirmExit(QWidget *AParent, const QString &AText);

    // OK is refused until the wizard has been shown; any other result asks.
    void done(int r) override;

protected:
    // How many pages Next moves forward (base: 1, on the last page 0).
    virtual int GoForward();
    // How many pages Back moves back (base: 1, on the first page 0).
    virtual int GoBack();
    // Next's text (Finish on the last page) and Back's state for the active page.
    void UpdateButtons();
    // Enables Next when AReason is empty; else Next is disabled and AReason,
    // what the page still needs, stands beside it.
    void SetNextBlocked(const QString &AReason);

    void showEvent(QShowEvent *event) override;

    bool FWizardReady = false;
    TFormLang *FLang = nullptr;

private:
    void btnNextClick();
    void btnBackClick();

    std::unique_ptr<Ui::TfrmWizardTemplate> ui;
    int FHelpContext = 0;
};

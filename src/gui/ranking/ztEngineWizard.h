#pragma once
// The wizard that describes a search engine missing from the database and
// mails it, as a one-record engine table in XML, to the support address.
#include "core/ztWizardTemplate.h"

#include <memory>

namespace Ui {
class TfrmEngineWizardPages;
}
class QWidget;

class TfrmEngineWizard : public TfrmWizardTemplate
{
    Q_OBJECT
public:
    explicit TfrmEngineWizard(QWidget *AParent = nullptr);
    ~TfrmEngineWizard() override;
    Ui::TfrmEngineWizardPages *Form() const { return ui.get(); }
    // The report file written by CreateXML; empty before.
    QString XMLFileName() const { return FFileName; }

    bool CreateXML();
    bool SendEmail();
    void done(int r) override;

protected:
    int GoForward() override;

private:
    void FillLookupCombos();
    void UpdateActions();
    void Label18Click();

    std::unique_ptr<Ui::TfrmEngineWizardPages> ui;
    QWidget *FPagesHost;
    QString FFileName;
    bool FSending = false;
};

// True when the report was handed to the mail program.
bool RunEngineWizard(QWidget *AParent);

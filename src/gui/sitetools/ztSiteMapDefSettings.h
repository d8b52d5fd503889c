#pragma once
// "Default Sitemap XML Index Settings": the change frequency, last-modified
// mode and priority that new URLs of the list receive; stored in the list's
// crawler and saved with the list.
#include <QDialog>

#include <memory>

namespace Ui {
class TfrmDefSiteMapSettings;
}
class TFormLang;
class TLinkCheckManager;

class TfrmDefSiteMapSettings : public QDialog
{
    Q_OBJECT
public:
    TfrmDefSiteMapSettings(TLinkCheckManager *AManager, QWidget *parent = nullptr);
    ~TfrmDefSiteMapSettings() override;

    Ui::TfrmDefSiteMapSettings *Form() const { return ui.get(); }
    // Stores the defaults in the manager.
    void accept() override;

private:
    void UpdateControls();

    std::unique_ptr<Ui::TfrmDefSiteMapSettings> ui;
    TFormLang *FLang;
    TLinkCheckManager *FManager;
};

// Modal; true on OK after the defaults were stored in AManager.
bool ShowDefSiteMapSettings(TLinkCheckManager *AManager, QWidget *AParent = nullptr);

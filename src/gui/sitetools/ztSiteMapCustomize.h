#pragma once
// "Customize HTML Site Map": the options of the HTML site map for the rest
// of the program's run (template, style sheet, relative links, the parts
// each line shows and links).
#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TfrmSiteMapSettings;
}
class TFormLang;

class TfrmSiteMapSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSiteMapSettings(QWidget *parent = nullptr);
    ~TfrmSiteMapSettings() override;

    Ui::TfrmSiteMapSettings *Form() const { return ui.get(); }
    // Stores every field into the options.
    void accept() override;

    // The file choosers (tests answer them): the file chosen or empty.
    static std::function<QString(QWidget *AParent, const QString &AStart, const QString &AFilter)> AskOpenFile;

private:
    // A display element cleared clears its link; the length goes with the sample.
    void UpdateControls();
    void Choose(bool ATemplate);

    std::unique_ptr<Ui::TfrmSiteMapSettings> ui;
    TFormLang *FLang;
};

// Modal; true on OK after the options were stored.
bool ShowSiteMapSettings(QWidget *AParent = nullptr);

#pragma once
// The new-project wizard: the site's address first (checked, its data and a
// screenshot fetched into the new project), then the project's pages as
// the properties dialog has them, and at last the project's name. Saving
// the project file is the caller's work.
#include "core/ztWizardTemplate.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class TfrmNewProjectWizardPages;
}
class TProjectPages;
class TZTProject;

class TfrmNewProjectWizard : public TfrmWizardTemplate
{
    Q_OBJECT
public:
    enum { pgWelcome, pgWebsite, pgKeywords, pgSubmission, pgAccess, pgAdvanced, pgCompetitors, pgCompleted };

    // AFolder: where the project file will be saved (its name is proposed
    // free there); empty: the documents folder.
    TfrmNewProjectWizard(TZTProject *AProject, const QString &AFolder, QWidget *parent = nullptr);
    ~TfrmNewProjectWizard() override;

    Ui::TfrmNewProjectWizardPages *Form() const { return ui.get(); }
    TProjectPages *Pages() const { return FPages; }

    void LoadFromProject();
    void SaveToProject();
    // The import step of the first page's Next; true when the wizard may go on.
    bool ImportFromURL();
    QString ProjectName() const { return FFileName; }
    bool StartAnalysis() const;
    QString ScreenshotFile() const;
    // What the current page still needs before Next; empty when Next is enabled.
    QString NextBlockedBy() const;
    bool CanGoNext() const { return NextBlockedBy().isEmpty(); }

    // The checks and the fetch the import step runs; tests put their own in place.
    static std::function<bool(QObject *AForm, QString &AURL)> CheckReachable;
    static std::function<bool(QWidget *, TZTProject *, const QString &AURL, const QString &AJPEGFile,
                              QString &AError)>
        ImportData;

protected:
    int GoForward() override;
    int GoBack() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateNext();
    void PickLocalFile();
    void ShowScreenshot();
    void SelectPreferredEngine();

    std::unique_ptr<Ui::TfrmNewProjectWizardPages> ui;
    QWidget *FPagesHost;
    TProjectPages *FPages;
    TZTProject *FProject;
    QString FFolder;
    QString FFileName;
    QString FImportedURL; // the address whose data is in the project
    QStringList FURLHistory;
};

// Runs the wizard on a new project (it gets a new ID, no source access,
// "index.htm" as home page and external links checked). True on OK:
// AStartAnalysis and AProjectName tell the user's choice. On Cancel the
// project is left to the caller to free.
bool ShowNewProjectWizard(TZTProject *AProject, bool &AStartAnalysis, QString &AProjectName,
                          const QString &AFolder = QString(), QWidget *AParent = nullptr);

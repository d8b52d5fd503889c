#pragma once
// The project properties dialog: every setting of one project on six pages
// (shared with the new-project wizard), a side panel with the site's
// screenshot and age and the template and import buttons, and the project's
// two scheduled jobs in the user's crontab and autostart folder.
#include "core/ztCronJobs.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TfrmProjectProperties;
}
class QLabel;
class TFormLang;
class TProjectPages;
class TZTProject;

class TfrmProjectProperties : public QDialog
{
    Q_OBJECT
public:
    TfrmProjectProperties(TZTProject *AProject, const QString &AFileName, QWidget *parent = nullptr);
    ~TfrmProjectProperties() override;

    Ui::TfrmProjectProperties *Form() const { return ui.get(); }
    TProjectPages *Pages() const { return FPages; }
    vx::cron::ProjectJobs &Jobs() { return FJobs; }
    QString Tr(const QString &AKey, const QString &AFallback) const;

    void LoadFromProject();
    // The pages into the project (marked modified); the jobs are not written.
    void SaveToProject();
    // Writes the two jobs; vx::Error when that fails.
    void SaveTasks();

    // The side panel's buttons.
    void UpdateScreenshot();
    void UpdateSiteAge();
    void ImportFromWebsite();
    void SaveAsTemplate();
    void LoadFromTemplate();
    // "Settings" of a job group.
    void EditSchedule(vx::cron::JobKind AKind);

    // The fetcher's calls; tests put their own in place.
    static std::function<bool(QWidget *, const QString &AURL, const QString &AFile, QString &AError)> TakeScreenshot;
    static std::function<bool(QWidget *, TZTProject *, const QString &AURL, QString &AError)> ImportMetrics;
    static std::function<bool(QWidget *, TZTProject *, const QString &AURL, QString &AError)> ImportPage;

    void accept() override;

private:
    QString ScreenshotFile() const;
    void ShowScreenshot();
    void ShowSiteAge();
    void ShowSchedules();
    void warnFailed(const QString &AWhat, const QString &AWhy);
    void PageChanged();

    std::unique_ptr<Ui::TfrmProjectProperties> ui;
    TFormLang *FLang;
    TProjectPages *FPages;
    TZTProject *FProject;
    QString FFileName;
    vx::cron::ProjectJobs FJobs;
    QString FJobsError;
};

// Shows the screenshot file in AImage; when it is missing and the project
// has a screenshot, that picture is written there first. On failure the
// image shows ANoPicture centred on a blank picture of its size.
void ShowProjectScreenshot(QLabel *AImage, const QString &AFile, const TZTProject *AProject,
                           const QString &ANoPicture, bool AWriteFromProject);
// The project's screenshot from the file (nothing when it cannot be read).
void LoadProjectScreenshot(TZTProject *AProject, const QString &AFile);

// Edits AProject (its file AFileName names the jobs' project and the
// caption). True on OK: the project holds the edits and is marked modified;
// a job that could not be written is reported, the edits are kept.
bool ShowProjectProperties(TZTProject *AProject, const QString &AFileName, QWidget *AParent = nullptr);

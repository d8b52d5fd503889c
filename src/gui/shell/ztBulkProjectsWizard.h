#pragma once
// The multiple-projects wizard: one project file per listed website
// address, with common settings, none of them opened.
#include "core/ztWizardTemplate.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class TfrmBulkProjectsWizardPages;
}
class QComboBox;
class TBaseTemplatesStorage;
class TZTProject;

class TfrmBulkProjectsWizard : public TfrmWizardTemplate
{
    Q_OBJECT
public:
    enum { pgWelcome, pgAdvanced, pgCompleted };

    // AFolder: where the project files go; empty: the documents folder.
    explicit TfrmBulkProjectsWizard(const QString &AFolder = QString(), QWidget *parent = nullptr);
    ~TfrmBulkProjectsWizard() override;

    Ui::TfrmBulkProjectsWizardPages *Form() const { return ui.get(); }
    const QList<TZTProject *> &Projects() const { return FProjects; }
    // What the current page still needs before Next; empty when Next is enabled.
    QString NextBlockedBy() const;
    bool CanGoNext() const { return NextBlockedBy().isEmpty(); }
    QString Tr(const QString &AKey, const QString &AFallback) const;

    // Next on the first page: the projects made from the address lines and
    // their data imported; false keeps the wizard there.
    bool BuildProjects();
    // Adds the addresses of a list file to the editor (the file dialog's pick).
    void LoadFromFile(const QString &AFileName);
    // Applies the common settings and saves each project; one log line per
    // site that failed (the others are saved all the same). Returns the
    // failures' lines.
    QStringList SaveProjects();

    // The fetch of the sites' data; tests put their own in place.
    static std::function<bool(QWidget *, const QList<TZTProject *> &, QStringList &ALog)> ImportData;

protected:
    int GoForward() override;

private:
    void UpdateNext();
    void FreeProjects();
    void NewTemplateFor(TBaseTemplatesStorage *AStore, QComboBox *ABox);

    std::unique_ptr<Ui::TfrmBulkProjectsWizardPages> ui;
    QWidget *FPagesHost;
    QString FFolder;
    QList<TZTProject *> FProjects;
};

// Runs the wizard; true on OK (the project files were written, failures
// reported per site).
bool ShowBulkProjectsWizard(const QString &AFolder = QString(), QWidget *AParent = nullptr);

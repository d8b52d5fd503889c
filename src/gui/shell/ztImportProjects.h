#pragma once
// Import of project files of an older program version: the dialog that
// collects the files and the conversion of each through the converter
// library (base core/ztConvertProject.h) into the projects folder.
#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class TfrmImportProjects;
}
class QStringListModel;
class TFormLang;

class TfrmImportProjects : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImportProjects(QWidget *parent = nullptr);
    ~TfrmImportProjects() override;
    void done(int result) override;

    // The chosen files, one full path a line in AFiles (emptied first); true on OK.
    bool Execute(QStringList &AFiles);

    QStringList Files() const;
    QAction *Action(const QString &name) const;
    TFormLang *Lang() const { return FLang; }

    void AddProjects();
    void EditProject();
    void DeleteProject();

private:
    void UpdateActions();
    QString Filter() const;

    std::unique_ptr<Ui::TfrmImportProjects> ui;
    TFormLang *FLang;
    QStringListModel *FModel;
};

// The main window's Import command: runs the dialog and converts every
// listed file in order, opening each converted project.
void ImportOldProjects(QWidget *AParent);
// The conversion of one file (used by ImportOldProjects).
void ConvertOldProjectFile(QWidget *AParent, const QString &AFileName);

#pragma once
// "Default Analysis Settings": which groups and checks take part in the
// analysis of every project (the exclusion list), with import and export of
// the selection as a file of item IDs.
#include "analysis/ztAnalysisSelection.h"

#include <QDialog>

namespace Ui {
class frmAnalysisSettings;
}
class QMenu;
class TAnalysisTreeModel;
class TFormLang;

class TfrmAnalysisSettings : public QDialog
{
    Q_OBJECT
public:
    // ALocalProject: the current project's site lies on the local disk.
    TfrmAnalysisSettings(QWidget *AParent, bool ALocalProject);
    ~TfrmAnalysisSettings() override;

    TAnalysisSelection &Selection() { return m_selection; }
    TAnalysisTreeModel *Model() const { return m_model; }
    // What the Import and Export buttons do once a file is chosen; a
    // failure is shown in a warning box. True on success.
    bool ImportFrom(const QString &AFileName);
    bool ExportTo(const QString &AFileName);
    // OK: the choice goes into the exclusion list.
    void accept() override;

private:
    void checkAll(bool AChecked);
    void warn(const QString &AText);

    Ui::frmAnalysisSettings *ui;
    TFormLang *m_lang;
    TAnalysisSelection m_selection;
    TAnalysisTreeModel *m_model;
    QMenu *m_popup;
};

// Shows the dialog; True after OK, with the choice in the exclusion list.
// Saving the list and re-initialising the view is the caller's.
bool ShowAnalysisSettings(QWidget *AParent, bool ALocalProject);

#pragma once
// Writes the database's engines, filtered by submission kind, country and
// language, to a ";"-separated file.
#include <QDialog>

namespace Ui {
class frmExportEngines;
}
class QListWidget;
class TFormLang;

class TfrmExportEngines : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmExportEngines(QWidget *AParent);
    ~TfrmExportEngines() override;
    Ui::frmExportEngines *Form() const { return ui; }

    // Writes the file; false (a warning shown) when it could not.
    bool Export();
    void accept() override;

private:
    void FormShow();
    void btnBrowseClick();
    void setChecks(QListWidget *AList, bool AChecked);
    void showListMenu(QListWidget *AList, const QPoint &APos);
    void UpdateActions();

    Ui::frmExportEngines *ui;
    TFormLang *m_lang;
};

// True when the export was written.
bool ShowExportEngines(QWidget *AParent);

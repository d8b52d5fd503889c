#pragma once
// The record dialog of the robots.txt editors: one User-agent or Disallow
// line of an exclusion group. The robot choice lists the known robots of
// robots.dat, read again each time the dialog opens.
#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class frmRobotsItemEditor;
}
class TFormLang;
class TZTRobotsRecord;

class TfrmRobotsItemEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRobotsItemEditor(QWidget *AParent = nullptr);
    ~TfrmRobotsItemEditor() override;

    void Fill(const TZTRobotsRecord &ARecord, bool AIsNew);
    // Name and Comments as typed.
    void WriteTo(TZTRobotsRecord &ARecord) const;

    Ui::frmRobotsItemEditor *Form() const { return ui; }

private:
    void robotChosen(int AIndex);
    void updateOK();

    Ui::frmRobotsItemEditor *ui;
    std::unique_ptr<TFormLang> m_lang;
    bool FIsNewRecord = false;
};

// Edits ARecord in the dialog; true on OK (the record was written).
bool EditRobotsRecord(TZTRobotsRecord *ARecord, bool AIsNew, QWidget *AParent = nullptr);

#pragma once
// The element dialog of the robots.txt editors: one element of any type. It
// edits a working copy, so records added, changed or deleted here reach the
// element only on OK.
#include "web/ztRobotsFile.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmRobotsElement;
}
class QAction;
class TFormLang;
class TRobotsRecordsModel;

class TfrmRobotsElement : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRobotsElement(QWidget *AParent = nullptr);
    ~TfrmRobotsElement() override;

    void Fill(const TZTRobotsElement &AElement, bool AIsNew);
    // The fields into the working copy, then the copy into AElement.
    void WriteTo(TZTRobotsElement &AElement);

    const TZTRobotsElement &WorkingCopy() const { return FWork; }
    Ui::frmRobotsElement *Form() const { return ui; }
    // The "..." button inside the URL field.
    QAction *BrowseAction() const { return m_browse; }

    // The record buttons.
    void AddRobot();
    void AddPath();
    void EditRecord();
    void DeleteRecords();

private:
    void editNewRecord(TZTRobotsRecord *ARecord);
    void typeChosen(int AIndex);
    void updateOK();
    void applyTexts();

    Ui::frmRobotsElement *ui;
    std::unique_ptr<TFormLang> m_lang;
    TZTRobotsElement FWork;
    TRobotsRecordsModel *m_records;
    QAction *m_browse;
    bool FIsNewElement = false;
};

// Edits AElement in the dialog; true on OK (the element was written).
bool EditRobotsElement(TZTRobotsElement *AElement, bool AIsNew, QWidget *AParent = nullptr);

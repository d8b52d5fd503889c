/*
 * Edits one record of an exclusion group on one of two dialog pages, for a robot or for a path.
 * EditRobotsRecord fills the dialog, runs it and writes back only on acceptance, so a cancelled
 * edit leaves the record as it was. Fill picks the page from the record's type, and from then on
 * WriteTo and updateOK go by the page showing to know which fields count.
 */
#include "sitetools/ztRobotsItemEdit.h"

#include "core/FormPlacement.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "sitetools/ztKnownRobots.h"
#include "sitetools/ztRobotsPrompts.h"
#include "ui_ztRobotsItemEdit.h"
#include "web/ztRobotsFile.h"

#include <QApplication>

#include <algorithm>

TfrmRobotsItemEditor::TfrmRobotsItemEditor(QWidget *AParent)
    : QDialog(AParent), ui(new Ui::frmRobotsItemEditor)
{
    ui->setupUi(this);
    m_lang = std::make_unique<TFormLang>(this, QStringLiteral("frmRobotsItemEditor"));
    m_lang->Apply();
    LoadRobotsDialogSize(this, QStringLiteral("Tools\\Robots Editor\\Record"));
    // The description is stored as item data, where robotChosen finds it.
    for (const TKnownRobot &robot : LoadKnownRobots(RobotsFile))
        ui->cbRobots->addItem(robot.Robot, robot.Description);
    // The first item added to an empty list becomes the current one, so the choice is taken back.
    // The signals are connected only afterwards, so filling the list does not reach robotChosen.
    ui->cbRobots->setCurrentIndex(-1);
    connect(ui->cbRobots, &QComboBox::currentIndexChanged, this, &TfrmRobotsItemEditor::robotChosen);
    connect(ui->cbRobots, &QComboBox::editTextChanged, this, &TfrmRobotsItemEditor::updateOK);
    for (QLineEdit *edit : {ui->edAgentComments, ui->edPath, ui->edPathComments})
        connect(edit, &QLineEdit::textChanged, this, &TfrmRobotsItemEditor::updateOK);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateOK();
}

TfrmRobotsItemEditor::~TfrmRobotsItemEditor()
{
    SaveFormPlacement(this, QStringLiteral("Tools\\Robots Editor\\Record"));
    delete ui;
}

void TfrmRobotsItemEditor::Fill(const TZTRobotsRecord &ARecord, bool AIsNew)
{
    FIsNewRecord = AIsNew;
    const bool disallow = IsRobotsItemType(ARecord, RobotsDisallow);
    ui->pcRecord->setCurrentWidget(disallow ? ui->tsDisallow : ui->tsUserAgent);
    if (disallow) {
        ui->edPath->setText(ARecord.Name);
        ui->edPathComments->setText(ARecord.Comments);
        ui->edPath->setFocus();
    } else if (AIsNew) {
        // Going through -1 makes the step to 0 a real change, so robotChosen runs and fills in the
        // comment even if 0 was current already.
        ui->cbRobots->setCurrentIndex(-1);
        ui->cbRobots->setCurrentIndex(0); // "*" with its description
        ui->cbRobots->setFocus();
    } else {
        // The stored name goes in as free text with no list entry chosen, so a robot missing from
        // the list can be edited too. The block keeps both steps from calling the combo box's
        // slots.
        const QSignalBlocker block(ui->cbRobots);
        ui->cbRobots->setCurrentIndex(-1);
        ui->cbRobots->setEditText(ARecord.Name);
        ui->edAgentComments->setText(ARecord.Comments);
        ui->cbRobots->setFocus();
    }
    updateOK();
}

// Leaves ItemType alone: the dialog cannot turn one kind of record into the other.
void TfrmRobotsItemEditor::WriteTo(TZTRobotsRecord &ARecord) const
{
    if (ui->pcRecord->currentWidget() == ui->tsDisallow) {
        ARecord.Name = ui->edPath->text();
        ARecord.Comments = ui->edPathComments->text();
    } else {
        ARecord.Name = ui->cbRobots->currentText();
        ARecord.Comments = ui->edAgentComments->text();
    }
}

// Picking a robot replaces the comment, even one already typed. Index -1 means no list entry and
// leaves the comment as it is.
void TfrmRobotsItemEditor::robotChosen(int AIndex)
{
    if (AIndex >= 0)
        ui->edAgentComments->setText(ui->cbRobots->itemData(AIndex).toString());
}

void TfrmRobotsItemEditor::updateOK()
{
    // A path may be empty (it allows every path); a robot may not. No field
    // may break its line.
    const bool agent = ui->pcRecord->currentWidget() == ui->tsUserAgent;
    const QStringList texts = agent ? QStringList{ui->cbRobots->currentText(), ui->edAgentComments->text()}
                                    : QStringList{ui->edPath->text(), ui->edPathComments->text()};
    ui->btnOK->setEnabled((!agent || !texts.first().isEmpty())
                          && std::all_of(texts.begin(), texts.end(), IsValidRobotsFieldText));
}

bool EditRobotsRecord(TZTRobotsRecord *ARecord, bool AIsNew, QWidget *AParent)
{
    if (!ARecord)
        return false;
    TfrmRobotsItemEditor dialog(AParent ? AParent : QApplication::activeWindow());
    dialog.Fill(*ARecord, AIsNew);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.WriteTo(*ARecord);
    return true;
}

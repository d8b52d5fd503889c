/*
 * Fills the dialog from two global settings when it is built and writes them back only after OK,
 * so Cancel leaves both globals as they were.
 */
#include "updater/kdUpdateSettings.h"
#include "ui_kdUpdateSettings.h"

#include "core/ztFormLang.h"
#include "core/ztGlobals.h"

#include <QPushButton>

TfrmUpdateSettings::TfrmUpdateSettings(QWidget *parent, TsiLangDispatcher *Dispatcher)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmUpdateSettings>())
{
    ui->setupUi(this);
    m_lang = new TFormLang(this, QStringLiteral("kdUpdateSettings"));
    if (Dispatcher)
        m_lang->SetDispatcher(Dispatcher);
    m_lang->Apply();
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The toggled signal comes when the button goes off as well as on, so this one connection also
    // covers a switch from no checking to another mode.
    connect(ui->rbNoCheck, &QRadioButton::toggled, this, &TfrmUpdateSettings::updateControls);
    LoadValues();
}

TfrmUpdateSettings::~TfrmUpdateSettings() = default;

void TfrmUpdateSettings::LoadValues()
{
    switch (g_UpdateMode) {
    case 1: ui->rbNotify->setChecked(true); break;
    case 2: ui->rbNoCheck->setChecked(true); break;
    // A stored mode other than 1 or 2 shows as automatic download, and OK then stores it as 0.
    default: ui->rbAutoDownload->setChecked(true); break;
    }
    // An interval of 0 shows as 1 and one of 45 as 30; OK writes the limited number back.
    ui->seInterval->setValue(qBound(1, g_UpdateInterval, 30));
    updateControls();
}

void TfrmUpdateSettings::StoreValues() const
{
    g_UpdateMode = ui->rbNotify->isChecked() ? 1 : ui->rbNoCheck->isChecked() ? 2 : 0;
    g_UpdateInterval = ui->seInterval->value();
}

void TfrmUpdateSettings::updateControls()
{
    const bool automatic = !ui->rbNoCheck->isChecked();
    ui->lblInterval->setEnabled(automatic);
    ui->seInterval->setEnabled(automatic);
}

bool ShowUpdateSettings(QWidget *Parent, TsiLangDispatcher *Dispatcher)
{
    TfrmUpdateSettings dialog(Parent, Dispatcher);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.StoreValues();
    return true;
}

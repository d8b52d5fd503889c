/*
 * Lets the user pick a template by name and turns the name into an item of the store. The dialog
 * deals only in names: the combo box is filled once from the store, and accept settles the
 * question of replacing before the dialog closes. The two free functions run the dialog and look
 * the name up afterwards, so the pointer they return comes from the store as it is then.
 */
#include "core/ztSelectTemplate.h"

#include "core/ztFormLang.h"
#include "core/ztTemplates.h"
#include "core/ztUtilsText.h"
#include "core/ShellPrompts.h"
#include "ui_ztSelectTemplate.h"

#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>

TfrmSelectTemplate::TfrmSelectTemplate(TBaseTemplates *ATemplates, bool AForSave, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmSelectTemplate>()), FTemplates(ATemplates),
      FForSave(AForSave)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FLang = new TFormLang(this, QStringLiteral("TfrmSelectTemplate"));
    FLang->Apply();
    ui->cbTemplates->setEditable(AForSave);
    if (AForSave) {
        // Pressing Enter in the edit field must not add the typed text to the list of existing
        // templates.
        ui->cbTemplates->setInsertPolicy(QComboBox::NoInsert);
        ui->cbTemplates->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    }
    for (int i = 0; ATemplates && i < ATemplates->Count(); ++i)
        ui->cbTemplates->addItem(ATemplates->Items(i)->Name);
    // A combo box selects the first item added to it; clearing that makes the user choose. The
    // signals are connected only later, which is why UpdateOK is called once by hand below.
    ui->cbTemplates->setCurrentIndex(-1);
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmSelectTemplate::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cbTemplates, &QComboBox::currentIndexChanged, this, &TfrmSelectTemplate::UpdateOK);
    connect(ui->cbTemplates, &QComboBox::editTextChanged, this, &TfrmSelectTemplate::UpdateOK);
    UpdateOK();
}

TfrmSelectTemplate::~TfrmSelectTemplate() = default;

QString TfrmSelectTemplate::TemplateName() const
{
    return FForSave ? ui->cbTemplates->currentText().trimmed() : ui->cbTemplates->currentText();
}

void TfrmSelectTemplate::UpdateOK()
{
    // Saving needs some text, picking needs a selected row. The text is not trimmed here, so
    // blanks alone enable the button; accept then refuses them.
    ui->btnOK->setEnabled(FForSave ? !ui->cbTemplates->currentText().isEmpty()
                                   : ui->cbTemplates->currentIndex() >= 0);
}

void TfrmSelectTemplate::accept()
{
    // accept can also be called without a click on the button, so its state is checked again.
    if (!ui->btnOK->isEnabled())
        return;
    if (FForSave) {
        const QString name = TemplateName();
        if (name.isEmpty())
            return;
        // The question shows the name as stored, which may differ from what was typed. Any answer
        // but Yes returns with the dialog still open, so another name can be entered.
        if (TBaseTemplateItem *existing = FTemplates ? FTemplates->FindByName(name) : nullptr) {
            const QString text = vx::formatMessage(
                FLang->Tr(QStringLiteral("IDS_0"), QStringLiteral("Template \"%s\" already exists. Do you want to replace it?")),
                {existing->Name});
            if (vx::gui::askUser(this, QString(), text) != QMessageBox::Yes)
                return;
        }
    }
    QDialog::accept();
}

namespace {

QWidget *parentOr(QWidget *AParent)
{
    // Without a parent given, the active window serves, so that the dialog belongs to the window
    // in use.
    return AParent ? AParent : QApplication::activeWindow();
}

} // namespace

TBaseTemplateItem *SelectTemplate(TBaseTemplates *ATemplates, const QString &AName, QWidget *AParent)
{
    TfrmSelectTemplate dialog(ATemplates, false, parentOr(AParent));
    // The item's index can be used as the row because the constructor added the names in store
    // order. An unknown name leaves nothing selected and OK disabled.
    if (!AName.isEmpty())
        if (TBaseTemplateItem *item = ATemplates ? ATemplates->FindByName(AName) : nullptr)
            dialog.Form()->cbTemplates->setCurrentIndex(item->Index());
    if (dialog.exec() != QDialog::Accepted || !ATemplates)
        return nullptr;
    // By name: the store may have been reloaded while the picker was open.
    return ATemplates->FindByName(dialog.TemplateName());
}

TBaseTemplateItem *SelectTemplateForSave(TBaseTemplates *ATemplates, const QString &AName, QWidget *AParent)
{
    TfrmSelectTemplate dialog(ATemplates, true, parentOr(AParent));
    // Setting the text also triggers UpdateOK, so a proposed name enables OK at once.
    dialog.Form()->cbTemplates->setEditText(AName);
    if (dialog.exec() != QDialog::Accepted || !ATemplates)
        return nullptr;
    const QString name = dialog.TemplateName();
    if (name.isEmpty())
        return nullptr;
    // Replacement was already confirmed in accept, so an existing item is returned without asking
    // again. Only a name not found adds an item, and that happens after the dialog closed, so
    // Cancel leaves the store unchanged.
    if (TBaseTemplateItem *existing = ATemplates->FindByName(name))
        return existing;
    TBaseTemplateItem *item = ATemplates->Add();
    item->Name = name;
    return item;
}

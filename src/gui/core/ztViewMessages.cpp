/*
 * Gives report views a message, a question and printing, with dialogs placed over the main window
 * when it has one and over the caller's fallback widget otherwise. Both prompts test ScheduledMode
 * first, then a vx::DMUserPrompts hook, and open a box last.
 */
#include "core/ztViewMessages.h"

#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

namespace {

QWidget *dialogParent(QWidget *AFallback)
{
    return frmMain && frmMain->Window() ? frmMain->Window() : AFallback;
}

} // namespace

void ShowViewMessage(const QString &AText, QMessageBox::Icon AIcon, QWidget *AFallback)
{
    if (ScheduledMode)
        return;
    if (vx::DMUserPrompts::Warning) {
        vx::DMUserPrompts::Warning(AText);
        return;
    }
    QMessageBox box(AIcon, QApplication::applicationDisplayName(), AText, QMessageBox::Ok, dialogParent(AFallback));
    box.exec();
}

bool ConfirmViewMessage(const QString &AText, QWidget *AFallback)
{
    // Tested before the hook, so an unattended run gets No even when a Confirm hook is set.
    if (ScheduledMode)
        return false;
    if (vx::DMUserPrompts::Confirm)
        return vx::DMUserPrompts::Confirm(AText);
    return QMessageBox::question(dialogParent(AFallback), QApplication::applicationDisplayName(), AText,
                                 QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void PrintTextDocument(QTextDocument *ADocument, bool APreview, QWidget *AFallback)
{
    if (!ADocument)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (APreview) {
        QPrintPreviewDialog preview(&printer, dialogParent(AFallback));
        // The preview asks for the pages through this signal and may do so again when its settings
        // change, so the document must outlive exec().
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [ADocument](QPrinter *p) { ADocument->print(p); });
        preview.exec();
    } else {
        // The dialog writes the user's choices into the same printer object that print() then
        // uses; a cancelled dialog prints nothing.
        QPrintDialog dialog(&printer, dialogParent(AFallback));
        if (dialog.exec() == QDialog::Accepted)
            ADocument->print(&printer);
    }
}

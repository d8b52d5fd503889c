#pragma once
// What report views share beyond the view base: a message box over the main
// window that tests answer and unattended runs never show, and printing a
// laid-out report with the print or preview dialog.
#include <QMessageBox>
#include <QString>

class QTextDocument;
class QWidget;

// Nothing in ScheduledMode; vx::DMUserPrompts::Warning when set; else a box
// with the application's title over the main window (AFallback without one).
void ShowViewMessage(const QString &AText, QMessageBox::Icon AIcon, QWidget *AFallback);

// A Yes/No question the same way (vx::DMUserPrompts::Confirm when set); true
// for Yes, false in ScheduledMode.
bool ConfirmViewMessage(const QString &AText, QWidget *AFallback);

// The print dialog and then the document printed, or the preview dialog.
void PrintTextDocument(QTextDocument *ADocument, bool APreview, QWidget *AFallback);

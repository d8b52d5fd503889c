#pragma once
// The message boxes and file pickers of the shell's windows, each going
// through a replaceable function so tests can answer them. In an unattended
// run nothing is shown: questions get their default answer and messages are
// written to standard error.
#include <QMap>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace vx::gui {

struct ShellPrompts
{
    // A question; returns the button chosen (one of buttons).
    static std::function<QMessageBox::StandardButton(QWidget *parent, const QString &title, const QString &text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton,
                                                     QMessageBox::Icon icon)>
        Ask;
    // A message with an OK button.
    static std::function<void(QWidget *parent, const QString &title, const QString &text, QMessageBox::Icon icon)>
        Show;
    // File pickers; an empty result means cancelled.
    static std::function<QStringList(QWidget *parent, const QString &caption, const QString &dir,
                                     const QString &filter, bool multiple)>
        OpenFiles;
    static std::function<QString(QWidget *parent, const QString &caption, const QString &file,
                                 const QString &filter)>
        SaveFile;
    // A folder picker; an empty result means cancelled.
    static std::function<QString(QWidget *parent, const QString &caption, const QString &dir)> PickFolder;
};

// Puts text into box: failures in words as its text, their raw forms and
// codes (see vx::DescribeFailure) under "Show Details...".
void setMessageText(QMessageBox &box, const QString &text);

// buttonTexts gives buttons texts of the window's own (the save question's
// "Do not save"); the answer is still the standard button.
QMessageBox::StandardButton askUser(QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::No,
                                    QMessageBox::Icon icon = QMessageBox::Question,
                                    const QMap<QMessageBox::StandardButton, QString> &buttonTexts = {});
void showWarning(QWidget *parent, const QString &text, const QString &title = QString());
void showError(QWidget *parent, const QString &text, const QString &title = QString());
void showInformation(QWidget *parent, const QString &text, const QString &title = QString());
QStringList pickOpenFiles(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                          bool multiple);
QString pickSaveFile(QWidget *parent, const QString &caption, const QString &file, const QString &filter);
QString pickFolder(QWidget *parent, const QString &caption, const QString &dir);

// A filter of the key tables ("Text (*.x)|*.x|All Files (*.*)|*.*") as a
// file dialog takes it ("Text (*.x);;All Files (*)").
QString dialogFilter(const QString &pipeFilter);

} // namespace vx::gui

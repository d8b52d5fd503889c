/*
 * Asks questions, shows messages and picks files by one fixed order of choices. An installed
 * ShellPrompts function answers first; failing that, an unattended run (ScheduledMode) gets its
 * result without a window; otherwise a real dialog opens and blocks until it is closed. Questions
 * and messages share the title fallback and the splitting of failure texts, and the file dialogs
 * share the filter conversion.
 */
#include "core/ShellPrompts.h"

#include "core/AppInfo.h"
#include "core/ztGlobals.h"
#include "web/ztFailureText.h"

#include <QAbstractButton>
#include <QFileDialog>

#include <cstdio>

namespace vx::gui {

namespace {

QString titleOr(const QString &title)
{
    return title.isEmpty() ? QString::fromLatin1(kProductTitle) : title;
}

// The text goes in as an argument, not as the format, so a percent sign in it is printed as it
// stands.
void toStandardError(const QString &title, const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(titleOr(title)), qPrintable(text));
}

} // namespace

// These start empty, and an empty function tests false, which is what sends the callers below on
// to the next choice.
decltype(ShellPrompts::Ask) ShellPrompts::Ask;
decltype(ShellPrompts::Show) ShellPrompts::Show;
decltype(ShellPrompts::OpenFiles) ShellPrompts::OpenFiles;
decltype(ShellPrompts::SaveFile) ShellPrompts::SaveFile;
decltype(ShellPrompts::PickFolder) ShellPrompts::PickFolder;

void setMessageText(QMessageBox &box, const QString &text)
{
    const vx::TFailureText failure = vx::DescribeFailure(text);
    box.setText(failure.Text);
    box.setDetailedText(failure.Details);
}

QMessageBox::StandardButton askUser(QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton, QMessageBox::Icon icon,
                                    const QMap<QMessageBox::StandardButton, QString> &buttonTexts)
{
    // The replacement gets the title with its fallback applied and the text unsplit; buttonTexts
    // is not passed on.
    if (ShellPrompts::Ask)
        return ShellPrompts::Ask(parent, titleOr(title), text, buttons, defaultButton, icon);
    if (ScheduledMode) {
        toStandardError(title, text);
        // Nobody is there to answer, so defaultButton must be a choice the caller can accept
        // unattended; when left out it is No.
        return defaultButton;
    }
    QMessageBox box(icon, titleOr(title), QString(), buttons, parent);
    setMessageText(box, text);
    box.setDefaultButton(defaultButton);
    // button() gives null for a standard button the box does not have, so map entries outside
    // buttons are skipped.
    for (auto it = buttonTexts.cbegin(); it != buttonTexts.cend(); ++it)
        if (QAbstractButton *button = box.button(it.key()))
            button->setText(it.value());
    return QMessageBox::StandardButton(box.exec());
}

static void show(QWidget *parent, const QString &text, const QString &title, QMessageBox::Icon icon)
{
    if (ShellPrompts::Show) {
        ShellPrompts::Show(parent, titleOr(title), text, icon);
        return;
    }
    if (ScheduledMode) {
        toStandardError(title, text);
        return;
    }
    QMessageBox box(icon, titleOr(title), QString(), QMessageBox::Ok, parent);
    setMessageText(box, text);
    box.exec();
}

void showWarning(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, text, title, QMessageBox::Warning);
}

void showError(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, text, title, QMessageBox::Critical);
}

void showInformation(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, text, title, QMessageBox::Information);
}

QStringList pickOpenFiles(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                          bool multiple)
{
    if (ShellPrompts::OpenFiles)
        return ShellPrompts::OpenFiles(parent, caption, dir, filter, multiple);
    if (ScheduledMode)
        return {};
    if (multiple)
        return QFileDialog::getOpenFileNames(parent, caption, dir, dialogFilter(filter));
    // A cancelled dialog gives an empty name, which becomes an empty list rather than a list
    // holding one empty string.
    const QString file = QFileDialog::getOpenFileName(parent, caption, dir, dialogFilter(filter));
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QString pickSaveFile(QWidget *parent, const QString &caption, const QString &file, const QString &filter)
{
    // The replacement receives the filter in its pipe form; only the real dialog gets the
    // converted one.
    if (ShellPrompts::SaveFile)
        return ShellPrompts::SaveFile(parent, caption, file, filter);
    if (ScheduledMode)
        return {};
    return QFileDialog::getSaveFileName(parent, caption, file, dialogFilter(filter));
}

QString pickFolder(QWidget *parent, const QString &caption, const QString &dir)
{
    if (ShellPrompts::PickFolder)
        return ShellPrompts::PickFolder(parent, caption, dir);
    if (ScheduledMode)
        return {};
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

QString dialogFilter(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Labels and patterns come in pairs, and a last label without patterns is dropped.
    // "Data|*.a;*.b" becomes "Data (*.a *.b)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts.at(i);
        QString patterns = parts.at(i + 1);
        // Qt separates the patterns inside the parentheses by spaces, not semicolons.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A plain "*" also matches names without a dot.
        patterns.replace(QLatin1String("*.*"), QLatin1String("*"));
        label.replace(QLatin1String("(*.*)"), QLatin1String("(*)"));
        // The label already names its patterns; a file dialog reads them from there.
        filters << (label.contains(QLatin1Char('(')) ? label : label + QStringLiteral(" (%1)").arg(patterns));
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace vx::gui

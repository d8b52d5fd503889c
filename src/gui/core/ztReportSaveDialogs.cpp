/*
 * Asks for the name of an export file, through the Qt dialog or through Prompt when that is set,
 * and brings both answers to the same form. An empty answer means Cancel and leaves FileName as it
 * was, so the earlier proposal survives.
 */
#include "core/ztReportSaveDialogs.h"

#include "core/ztLocalization.h"
#include "core/ztReportShared.h"

#include <QFileDialog>
#include <QFileInfo>

std::function<QString(const TSaveDialog &)> TSaveDialog::Prompt;

QString TSaveDialog::Title() const
{
    return FormKeyText(QStringLiteral("frmReports"), TitleKey);
}

QString TSaveDialog::Filter() const
{
    return FormKeyText(QStringLiteral("frmReports"), FilterKey);
}

bool TSaveDialog::Execute(QWidget *parent)
{
    QString chosen;
    if (Prompt) {
        chosen = Prompt(*this);
    } else {
        QFileDialog dialog(parent, Title(), FileName, Filter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(DefaultExt);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen.isEmpty())
        return false;
    // Covers names from Prompt too: with the extension "rtf", "report" becomes "report.rtf", while
    // "report.doc" is kept.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + DefaultExt;
    FileName = chosen;
    return true;
}

TReportSaveDialogs &ReportSaveDialogs()
{
    // Created at the first call and then shared by all callers.
    static TReportSaveDialogs dialogs;
    return dialogs;
}

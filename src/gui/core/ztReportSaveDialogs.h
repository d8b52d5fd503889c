#pragma once
// The export save dialogs every report view shares (HTML, PDF, CSV, Word,
// Excel and text), each with its title, file-type filter and default
// extension from the report form's key table.
#include <QString>

#include <functional>

class QWidget;

// A save dialog with its title, filter and default extension; asks before
// an existing file is replaced.
class TSaveDialog
{
public:
    TSaveDialog(QString titleKey, QString filterKey, QString defaultExt)
        : TitleKey(std::move(titleKey)), FilterKey(std::move(filterKey)), DefaultExt(std::move(defaultExt)) {}

    const QString TitleKey;  // key of the title in the report form's table
    const QString FilterKey; // key of the file-type filter ("Name (*.x);;...")
    const QString DefaultExt;
    QString FileName;        // proposed before, chosen after Execute

    QString Title() const;
    QString Filter() const;
    // Shows the dialog; true with FileName set when the user chose a file.
    bool Execute(QWidget *parent);

    // Replaces the dialog (tests): gets the dialog, returns the chosen file
    // or an empty text for Cancel.
    static std::function<QString(const TSaveDialog &)> Prompt;
};

struct TReportSaveDialogs
{
    TSaveDialog SaveHTML{QStringLiteral("SaveHTML.Title"), QStringLiteral("SaveHTML.Filter"), QStringLiteral("html")};
    TSaveDialog SavePDF{QStringLiteral("SavePDF.Title"), QStringLiteral("SavePDF.Filter"), QStringLiteral("pdf")};
    TSaveDialog SaveCSV{QStringLiteral("SaveCSV.Title"), QStringLiteral("SaveCSV.Filter"), QStringLiteral("csv")};
    TSaveDialog SaveDOC{QStringLiteral("SaveDOC.Title"), QStringLiteral("SaveDOC.Filter"), QStringLiteral("rtf")};
    TSaveDialog SaveXLS{QStringLiteral("SaveXLS.Title"), QStringLiteral("SaveXLS.Filter"), QStringLiteral("xlsx")};
    TSaveDialog SaveTXT{QStringLiteral("SaveTXT.Title"), QStringLiteral("SaveTXT.Filter"), QStringLiteral("txt")};
};

// The one set; each dialog remembers the file it chose last.
TReportSaveDialogs &ReportSaveDialogs();

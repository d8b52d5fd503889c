#pragma once
// Exports of what a result view shows: an Excel workbook (".xlsx"), a rich
// text document (".rtf", for word processors), a CSV file and a plain text
// file. They read the view's model, never the widget: the column captions
// from the horizontal header and each cell's display text, so the file holds
// the columns the view shows (a view that hides columns passes a proxy).
//
// Rows are visited depth first in model order. Level -1 takes every row,
// another value only the rows of that depth (0 = top level). A row whose
// every column has no display data at all (an invalid QVariant, not an empty
// text) is left out of the workbook, document and CSV file.
//
// Every export writes a temporary file beside the target and renames it over
// the target, so a failed export never touches an existing file. Failures
// throw vx::Error; opening the file afterwards is the caller's business.
#include <QString>

#include <functional>

class QAbstractItemModel;
class QModelIndex;

// What the workbook and the document show around the table.
struct TExportDecoration {
    QString LogoFile;   // picture at the top left; empty: none
    QString HeaderHTML; // its character data, right-aligned beside the logo
    QString FooterHTML; // its visible text, below the table
};

// One worksheet named after the title: logo and header in row 1, the title
// in row 3, captions in row 5, the rows from row 6, the footer two rows below
// them; the table starts in column B. Every cell is a text cell, so a text
// that looks like a formula is never run.
void ExportTreeToExcel(const QAbstractItemModel &Tree, const QString &FileName,
                       const QString &Title, int Level,
                       const TExportDecoration &Decoration = {});

// The same content as a document: logo and header, title, a table with the
// captions repeated on every page, footer. Landscape for more than six columns.
void ExportTreeToWord(const QAbstractItemModel &Tree, const QString &FileName,
                      const QString &Title, int Level,
                      const TExportDecoration &Decoration = {});

// Called for each exported master row before the detail model is read, so the
// view can fill the detail model with that row's details.
using TExportMasterRowEvent = std::function<void(const QModelIndex &MasterRow)>;

// The workbook of ExportTreeToExcel; below each master row that has details,
// one row of detail captions and the detail rows (italic, light background),
// grouped as an outline level under the master row.
void ExportTreeToExcelDual(const QAbstractItemModel &Tree, const QAbstractItemModel &DetailTree,
                           const TExportMasterRowEvent &OnMasterRow, const QString &FileName,
                           int Level, const QString &Title,
                           const TExportDecoration &Decoration = {});

// UTF-8 with a byte order mark; fields separated by ';', lines ended by CR LF;
// the captions first. A field holding a character up to the blank, a ';' or
// a '"' is enclosed in double quotes with inner quotes doubled. A field that
// begins with '=', '+', '-' or '@' and is not a plain number (such as "-3",
// "+1.5" or "-2%") or a lone sign gets a leading apostrophe, so that a
// spreadsheet shows it as text instead of running it as a formula.
void ExportTreeToCSV(const QAbstractItemModel &Tree, const QString &FileName, int Level);

// UTF-8, one line (CR LF) per row with the text of its first column; rows
// without data give empty lines.
void ExportTreeToText(const QAbstractItemModel &Tree, const QString &FileName, int Level);

namespace vx {

// The CSV form of one field as ExportTreeToCSV writes it.
QString csvExportField(const QString &text);

} // namespace vx

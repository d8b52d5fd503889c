/*
 * Flattens an item model into rows of display text and writes them as a workbook, a rich text
 * document, CSV or plain text. collectRows takes the snapshot the writers work from. For
 * workbooks, writeWorkbook owns the library's workbook and its temporary file while SheetBuilder
 * fills the one sheet; RtfDocument and the two text exports build their output in memory. The
 * finished bytes of every format go to the target through saveBytes. Model data and the logo are
 * read before a workbook is begun, except the details of the dual export, which are collected
 * again for each master row as the sheet is written.
 */
#include "core/ztUtilsExport.h"

#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/TempFiles.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QIODevice>
#include <QList>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// ---- Reading the model --------------------------------------------------------

struct ExportRow {
    // Not a persistent index: the master model must keep its structure until the dual export has
    // handed this to OnMasterRow.
    QModelIndex index; // column 0
    int level = 0;
    // Set by a valid value in any column of the row, even one beyond the captions that is not
    // exported.
    bool hasData = false;
    // Holds exactly one text per caption, so the writers can pair cells and captions by position.
    QStringList cells;
};

struct ExportTable {
    QStringList captions;
    QList<ExportRow> rows;
};

// A negative level takes every depth. Otherwise the walk still descends through rows of other
// depths, since the wanted ones may lie below them. It does not call fetchMore, so rows that
// rowCount does not report are not visited.
ExportTable collectRows(const QAbstractItemModel &model, int level, bool skipRowsWithoutData)
{
    ExportTable table;
    const int columns = model.columnCount(QModelIndex());
    for (int c = 0; c < columns; ++c)
        table.captions << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();

    // Depth first without recursion: deep trees cannot exhaust the stack.
    struct Frame {
        QModelIndex parent;
        // The row of parent to visit when this frame is on top again; it lets the walk resume
        // after a subtree is done.
        int next;
    };
    QList<Frame> stack{{QModelIndex(), 0}};
    while (!stack.isEmpty()) {
        Frame &top = stack.last();
        // Copied, because the append at the end of the loop may move the list's storage and leave
        // top dangling. For the same reason top is not used after that append.
        const QModelIndex parent = top.parent;
        if (top.next >= model.rowCount(parent)) {
            stack.removeLast();
            continue;
        }
        const int row = top.next++;
        // The root frame alone gives depth 0 and each open parent adds one: with the root and one
        // parent on the stack, size 2 gives depth 1.
        const int depth = int(stack.size()) - 1;
        const QModelIndex index = model.index(row, 0, parent);
        if (level < 0 || depth == level) {
            ExportRow out;
            out.index = index;
            out.level = depth;
            const int cellColumns = model.columnCount(parent);
            // A branch may have more columns than the root. The extra ones only count towards
            // hasData, while cells stops at the number of captions.
            for (int c = 0; c < std::max(columns, cellColumns); ++c) {
                const QVariant v = model.data(model.index(row, c, parent), Qt::DisplayRole);
                out.hasData = out.hasData || v.isValid();
                if (c < columns)
                    out.cells << v.toString();
            }
            if (out.hasData || !skipRowsWithoutData)
                table.rows << std::move(out);
        }
        // Asked for rows that were left out too, so an empty or unselected parent does not hide
        // its descendants. The children come before the next sibling because their frame is now on
        // top.
        if (model.hasChildren(index))
            stack.append({index, 0});
    }
    return table;
}

// ---- Files ----------------------------------------------------------------------

void saveBytes(const QString &fileName, const QByteArray &bytes)
{
    // Refused before the save starts, so the user gets this message and not one about opening a
    // file without a name.
    if (fileName.isEmpty())
        throw vx::Error(QStringLiteral("No file name was given for the export."));
    // A short write counts as a failure: throwing out of the callback reports it instead of
    // accepting a truncated file.
    vx::saveFileSafely(fileName, [&](QIODevice &device) {
        if (device.write(bytes) != bytes.size())
            throw vx::Error(QStringLiteral("Cannot write file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(fileName), device.errorString()));
    });
}

// The logo as the workbook and the document embed it: PNG or JPEG as they
// are, any other readable picture converted to PNG.
struct Picture {
    QByteArray bytes;
    // Chooses between the PNG and JPEG tags in the rich text document, so it must match the format
    // of bytes.
    bool png = true;
    // In pixels; the writers convert it to points or twips.
    QSize size;
};

// Decodes the picture even when its bytes are kept unchanged, because that proves it readable and
// gives its size. Throws vx::Error on failure.
Picture loadPicture(const QString &fileName)
{
    const auto fail = [&](const QString &reason) {
        return vx::Error(QStringLiteral("Cannot load the picture \"%1\". %2")
                             .arg(QDir::toNativeSeparators(fileName), reason));
    };
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw fail(f.errorString());
    Picture picture;
    picture.bytes = f.readAll();
    // The buffer reads picture.bytes in place, so those bytes may be replaced only after the
    // reader has finished.
    QBuffer buffer(&picture.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Found from the content, as a reader on a buffer has no file name: a PNG named "logo.jpg" is
    // still treated as PNG.
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull())
        throw fail(reader.errorString());
    picture.size = image.size();
    if (format == "png" || format == "jpeg" || format == "jpg") {
        picture.png = format == "png";
        return picture;
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        throw fail(QStringLiteral("The picture cannot be converted."));
    picture.bytes = png;
    picture.png = true;
    return picture;
}

// An empty name means no logo. A name that is given but cannot be loaded throws, so the whole
// export fails instead of going on without the picture.
std::optional<Picture> optionalPicture(const QString &fileName)
{
    if (fileName.isEmpty())
        return std::nullopt;
    return loadPicture(fileName);
}

// Counts UTF-16 units: "ab\nabcd" gives 4 and an empty text 0. Column widths follow the longest
// line, not the whole length of a text with line breaks.
int longestLine(const QString &text)
{
    int longest = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
        longest = std::max(longest, int(line.size()));
    return longest;
}

// ---- Workbook ---------------------------------------------------------------------

constexpr int kFirstColumn = 1; // the table starts in column B
constexpr int kCaptionRow = 4;  // row 5
constexpr double kMaxColumnWidth = 20.0;
constexpr int kMaxCellText = 32767; // the most a spreadsheet cell holds
constexpr uint32_t kDetailBackground = 0xFFFFCC;

// The library reports errors by return code only. This turns them into exceptions, which make
// writeWorkbook close and discard the workbook; what names the failed step in the message.
void check(lxw_error error, const char *what)
{
    if (error != LXW_NO_ERROR)
        throw vx::Error(QStringLiteral("Cannot build the workbook (%1): %2")
                            .arg(QLatin1String(what), QString::fromUtf8(lxw_strerror(error))));
}

// The library refuses longer strings with an error, which check would turn into a failed export,
// so the text is cut first. The limit is in characters, hence the cut before the conversion to
// UTF-8.
QByteArray cellText(const QString &text)
{
    return text.left(kMaxCellText).toUtf8();
}

// A worksheet name from the title: at most 31 characters, none of []:*?/\,
// no apostrophe at either end.
QString sheetName(const QString &title)
{
    // The order matters: cutting to 31 characters can leave an apostrophe at the end, so
    // apostrophes are stripped after the cut. "Q1/Q2: 'net'" becomes "Q1_Q2_ 'net". A title with
    // nothing left gives "Sheet1".
    QString name = title.simplified();
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\\\x00-\\x1F]"));
    name.replace(bad, QStringLiteral("_"));
    name = name.left(31);
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

// Lays out the single worksheet. Call writeTop first, then writeRow for the table, then
// writeFooter and finally finish: the footer text is kept by writeTop, its width depends on the
// rows written, and finish needs the widths of all cells.
class SheetBuilder
{
public:
    SheetBuilder(lxw_workbook *workbook, const QString &title, int columns)
        : m_workbook(workbook), m_columns(std::max(columns, 1))
    {
        m_name = sheetName(title).toUtf8();
        // A last check by the library itself; a name it still refuses must not stop the export.
        if (workbook_validate_sheet_name(workbook, m_name.constData()) != LXW_NO_ERROR)
            m_name = "Sheet1";
        m_sheet = workbook_add_worksheet(workbook, m_name.constData());
        if (!m_sheet)
            throw vx::Error(QStringLiteral("Cannot build the workbook: no worksheet."));
        // The arguments are points, bold, italic, border and shading. The workbook owns the
        // formats and frees them when it is closed.
        m_title = format(10, true, false, false, false);
        m_block = format(8, false, false, false, false);
        m_header = format(8, false, false, false, false);
        // Replaces the left alignment that format() gives every format.
        format_set_align(m_header, LXW_ALIGN_RIGHT);
        format_set_align(m_header, LXW_ALIGN_VERTICAL_CENTER);
        m_caption = format(8, true, false, true, false);
        m_cell = format(8, false, false, true, false);
        m_detailCaption = format(8, true, true, true, true);
        m_detailCell = format(8, false, true, true, true);
        m_footer = format(8, false, false, false, false);
        // Printed: one page wide, the captions on every page.
        worksheet_fit_to_pages(m_sheet, 1, 0);
        // The same limit as in ExportTreeToWord, so both outputs of one view have the same
        // orientation.
        if (columns > 6)
            worksheet_set_landscape(m_sheet);
        check(worksheet_repeat_rows(m_sheet, kCaptionRow, kCaptionRow), "print titles");
    }

    // Rows 1 to 3: logo, header and title.
    // logo must live until the workbook is closed.
    void writeTop(const QString &title, const TExportDecoration &decoration, const Picture *logo)
    {
        // Splits row 1 into two ranges that must not overlap. Seven columns give 1 to 3 for the
        // logo and 4 to 7 for the header; a single column gives 1 and 2, so the header then stands
        // one column right of the table.
        const int logoEnd = std::max(kFirstColumn, m_columns / 2);
        const int headerStart = std::max(m_columns / 2 + 1, logoEnd + 1);
        const int headerEnd = std::max(m_columns, headerStart);
        double logoHeight = 0;
        if (logo) {
            check(worksheet_insert_image_buffer(
                      m_sheet, 0, kFirstColumn,
                      reinterpret_cast<const unsigned char *>(logo->bytes.constData()),
                      size_t(logo->bytes.size())),
                  "logo");
            logoHeight = logo->size.height() * 0.75; // pixels at 96 dpi to points
        }
        // Both ranges lie in row 1. Only the header carries the logo's height, so finish takes the
        // row's height from that one entry.
        mergeText(0, kFirstColumn, logoEnd, QString(), m_block, 8, 0);
        mergeText(0, headerStart, headerEnd, HTMLToPCData(decoration.HeaderHTML).simplified(),
                  m_header, 8, logoHeight);
        // The table starts at index 1, so m_columns is also the index of its last column and the
        // title spans exactly the table.
        mergeText(2, kFirstColumn, m_columns, title, m_title, 10, 0);
        worksheet_set_selection(m_sheet, 0, kFirstColumn, 0, kFirstColumn);
        // Kept until writeFooter, when the row below the table is known.
        m_footerText = HTMLToInnerText(decoration.FooterHTML);
    }

    // Writes the cells from column B on and records their lengths for finish. row is zero-based;
    // an outline level of 0 leaves the row ungrouped.
    void writeRow(int row, const QStringList &cells, lxw_format *fmt, int outlineLevel = 0)
    {
        for (int c = 0; c < cells.size(); ++c) {
            // Text cells only: nothing a row holds is ever run as a formula.
            check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(kFirstColumn + c),
                                         cellText(cells.at(c)).constData(), fmt),
                  "cell");
            measure(c, cells.at(c));
        }
        if (outlineLevel > 0) {
            // Zeroed, so only the level is set and the row is neither hidden nor collapsed.
            lxw_row_col_options options{};
            options.level = uint8_t(outlineLevel);
            check(worksheet_set_row_opt(m_sheet, lxw_row_t(row), LXW_DEF_ROW_HEIGHT, nullptr,
                                        &options),
                  "outline");
        }
    }

    // lastRow is the zero-based index of the last row in use, so one row stays blank. Detail rows
    // may be wider than the master table; the footer spans the wider of the two.
    void writeFooter(int lastRow)
    {
        mergeText(lastRow + 2, kFirstColumn, std::max(m_columns, m_widestRow), m_footerText,
                  m_footer, 8, 0);
    }

    void useOutlines()
    {
        // The button sits on the master row above its details.
        worksheet_outline_settings(m_sheet, LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE);
    }

    // Column widths fitted to the table, then the heights of the merged texts.
    void finish()
    {
        // Covers every column a row was written to, including detail columns beyond the master
        // table.
        for (int c = 0; c < m_widths.size(); ++c)
            check(worksheet_set_column(m_sheet, lxw_col_t(kFirstColumn + c),
                                       lxw_col_t(kFirstColumn + c), width(c), nullptr),
                  "column");
        for (const Merged &m : std::as_const(m_merged)) {
            // Merged holds sheet columns but width() expects table columns, hence the subtraction.
            // A column without measured cells counts as the minimum of 4 units.
            double available = 0;
            for (int c = m.first; c <= m.last; ++c)
                available += width(c - kFirstColumn);
            // Characters per width unit of a narrower font, counted generously.
            const double perLine = std::max(1.0, available * 11.0 / m.fontPoints * 0.9);
            // Spreadsheets do not fit the height of merged cells themselves, so it is estimated. A
            // 200-character footer in 8 points over 60 units has 74.25 characters a line, thus 3
            // lines and a height of 35.6 points.
            const int lines = std::max(1, int(std::ceil(m.textLength / perLine)));
            const double height = std::max(m.minHeight, lines * m.fontPoints * 1.4 + 2);
            // A single line without a logo keeps the default row height.
            if (lines > 1 || m.minHeight > 0)
                check(worksheet_set_row(m_sheet, lxw_row_t(m.row), height, nullptr), "row height");
        }
    }

    lxw_format *caption() const { return m_caption; }
    lxw_format *cell() const { return m_cell; }
    lxw_format *detailCaption() const { return m_detailCaption; }
    lxw_format *detailCell() const { return m_detailCell; }

private:
    // A text written by mergeText, remembered until the column widths are final. first and last
    // are zero-based sheet columns, both included; a minHeight of 0 sets no minimum.
    struct Merged {
        int row, first, last;
        int textLength;
        double fontPoints;
        double minHeight;
    };

    lxw_format *format(double points, bool bold, bool italic, bool border, bool shaded)
    {
        lxw_format *f = workbook_add_format(m_workbook);
        format_set_font_size(f, points);
        format_set_align(f, LXW_ALIGN_LEFT);
        if (bold)
            format_set_bold(f);
        if (italic)
            format_set_italic(f);
        if (border)
            format_set_border(f, LXW_BORDER_THIN); // automatic colour
        if (shaded) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, kDetailBackground);
        }
        // Table cells do not wrap, so a long text does not make its row taller.
        if (!border)
            format_set_text_wrap(f); // merged texts above and below the table
        return f;
    }

    void mergeText(int row, int first, int last, const QString &text, lxw_format *fmt,
                   double fontPoints, double minHeight)
    {
        const QByteArray utf8 = cellText(text);
        // The library rejects a merge of one cell, which a table with a single column would ask
        // for, so that case is a plain write.
        if (last > first)
            check(worksheet_merge_range(m_sheet, lxw_row_t(row), lxw_col_t(first), lxw_row_t(row),
                                        lxw_col_t(last), utf8.constData(), fmt),
                  "merge");
        else
            check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(first),
                                         utf8.constData(), fmt),
                  "cell");
        m_merged.append({row, first, last, int(text.size()), fontPoints, minHeight});
    }

    // An empty cell also counts towards m_widestRow, so that member follows the number of cells
    // and not their contents.
    void measure(int column, const QString &text)
    {
        if (column >= m_widths.size())
            m_widths.resize(column + 1, 0);
        m_widths[column] = std::max(m_widths[column], longestLine(text));
        m_widestRow = std::max(m_widestRow, column + 1);
    }

    // In the sheet's width units: 10 characters give 9.5, 2 characters are raised to 4 and 30
    // characters are held at 20.
    double width(int column) const
    {
        const int chars = column < m_widths.size() ? m_widths[column] : 0;
        // 8-point text: about 0.8 width units a character, plus the padding.
        return std::min(kMaxColumnWidth, std::max(4.0, chars * 0.8 + 1.5));
    }

    // Owned by writeWorkbook, which closes it; this class must not be used after that.
    lxw_workbook *m_workbook;
    lxw_worksheet *m_sheet = nullptr;
    QByteArray m_name;
    // Master columns, at least 1, so that the merged ranges exist even for a model without
    // columns.
    int m_columns;
    // A count, not an index.
    int m_widestRow = 0;
    // Longest line per table column in characters; entry 0 belongs to column B.
    QList<int> m_widths;
    QList<Merged> m_merged;
    QString m_footerText;
    lxw_format *m_title = nullptr, *m_block = nullptr, *m_header = nullptr,
               *m_caption = nullptr, *m_cell = nullptr, *m_detailCaption = nullptr,
               *m_detailCell = nullptr, *m_footer = nullptr;
};

// Builds the workbook in the private temp folder, then saves it over FileName.
void writeWorkbook(const QString &fileName, const std::function<void(lxw_workbook *)> &fill)
{
    // saveBytes tests this too, but only after the whole workbook has been built.
    if (fileName.isEmpty())
        throw vx::Error(QStringLiteral("No file name was given for the export."));
    // The options take a bare pointer into this array, so it has to outlive the workbook.
    QByteArray tempFolder = QFile::encodeName(vx::privateTempFolder());
    const QString work = vx::createTempFile(QStringLiteral("export"), QStringLiteral(".xlsx"));
    // Runs on every way out. built is declared later and therefore closed first, so the file is no
    // longer open when it is removed.
    const auto removeWork = qScopeGuard([&] { QFile::remove(work); });
    lxw_workbook_options options{};
    options.tmpdir = tempFolder.data();
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(work).constData(), &options);
    if (!workbook)
        throw vx::Error(QStringLiteral("Cannot build the workbook: out of memory."));
    // A C library frees nothing when an exception passes, so the workbook is closed by hand before
    // the error goes on. The result of that close is ignored because the first error is the one to
    // report.
    try {
        fill(workbook);
    } catch (...) {
        workbook_close(workbook); // frees it; the file is thrown away
        throw;
    }
    // The library writes the file only now, so a full disk or an unwritable folder shows up here.
    // The message names the user's target, not the temporary file.
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
        throw vx::Error(QStringLiteral("Cannot write the workbook \"%1\": %2")
                            .arg(QDir::toNativeSeparators(fileName),
                                 QString::fromUtf8(lxw_strerror(closed))));
    QFile built(work);
    if (!built.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot read file \"%1\". %2").arg(work, built.errorString()));
    saveBytes(fileName, built.readAll());
}

// ---- Rich text document ---------------------------------------------------------------

QByteArray rtfText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            // The blank ends the control word and is not shown. Without it, a letter that follows
            // would be read as part of the word.
            out += "\\line ";
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c < 32) {
            // Also drops the carriage return, so CR LF gives a single line break.
            continue;
        } else if (c < 127) {
            out += char(c);
        } else {
            // Signed 16-bit code with a '?' for readers without Unicode.
            out += "\\u" + QByteArray::number(int(int16_t(c))) + '?';
        }
    }
    return out;
}

// Appends to one byte array in page order. The constructor opens the outer group and finish closes
// it, so finish must come last and only once.
class RtfDocument
{
public:
    explicit RtfDocument(bool landscape) : m_landscape(landscape)
    {
        m_out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
                 "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n"
                 "{\\colortbl;\\red0\\green0\\blue0;}\n";
        // Landscape needs the paper sizes swapped as well as the keyword written below.
        const int width = landscape ? kA4Height : kA4Width;
        const int height = landscape ? kA4Width : kA4Height;
        m_out += "\\paperw" + QByteArray::number(width) + "\\paperh" + QByteArray::number(height)
                 + "\\margl" + QByteArray::number(kMargin) + "\\margr" + QByteArray::number(kMargin)
                 + "\\margt" + QByteArray::number(kMargin) + "\\margb" + QByteArray::number(kMargin);
        if (landscape)
            m_out += "\\landscape";
        m_out += "\\viewkind1\n";
    }

    // In twips: 11906 - 1700 = 10206 upright and 16838 - 1700 = 15138 in landscape.
    int textWidth() const { return (m_landscape ? kA4Height : kA4Width) - 2 * kMargin; }

    void paragraph(const QString &text, int halfPoints, bool bold, const char *align = "\\ql")
    {
        // Resets paragraph and character formatting, so nothing carries over from the text before.
        // Sizes are in half points: 20 means 10 points.
        m_out += "\\pard\\plain";
        m_out += align;
        m_out += "\\f0\\fs" + QByteArray::number(halfPoints);
        if (bold)
            m_out += "\\b";
        m_out += ' ' + rtfText(text) + "\\par\n";
    }

    // Logo on the left, header text on the right, no borders.
    void top(const Picture *logo, const QString &header)
    {
        const int half = textWidth() / 2;
        m_out += "\\trowd\\trgaph57\\trleft0\\cellx" + QByteArray::number(half) + "\\cellx"
                 + QByteArray::number(textWidth()) + '\n';
        m_out += "\\pard\\plain\\intbl\\ql\\f0\\fs16 ";
        // The cell has a gap of 57 twips on each side, so the picture gets 114 less than half the
        // text width.
        if (logo)
            m_out += picture(*logo, half - 114);
        m_out += "\\cell\\pard\\plain\\intbl\\qr\\f0\\fs16 " + rtfText(header) + "\\cell\\row\n";
        // An ordinary paragraph ends the table here, so a following table does not join this one.
        m_out += "\\pard\\plain\\par\n";
    }

    // Each row carries its own full definition, as the format requires. rightEdges are distances
    // from the left edge of the row, not widths.
    void tableRow(const QList<int> &rightEdges, const QStringList &cells, bool captions)
    {
        m_out += "\\trowd\\trgaph57\\trleft0";
        if (captions)
            m_out += "\\trhdr"; // repeated on every page
        m_out += '\n';
        for (const int edge : rightEdges)
            m_out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                     "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx"
                     + QByteArray::number(edge);
        m_out += '\n';
        for (int c = 0; c < rightEdges.size(); ++c) {
            m_out += "\\pard\\plain\\intbl\\ql\\f0\\fs16";
            if (captions)
                m_out += "\\b";
            // The number of cells must match the edges declared above, so a short row is filled up
            // with empty cells.
            m_out += ' ' + rtfText(c < cells.size() ? cells.at(c) : QString()) + "\\cell\n";
        }
        m_out += "\\row\n";
    }

    QByteArray finish()
    {
        m_out += "\\pard\\plain\\par}\n";
        return m_out;
    }

private:
    static constexpr int kA4Width = 11906; // twips
    static constexpr int kA4Height = 16838;
    static constexpr int kMargin = 850;    // 1.5 cm

    static QByteArray picture(const Picture &logo, int maxWidthTwips)
    {
        // 15 twips a pixel at 96 dpi; wide logos shrink to the cell.
        double width = logo.size.width() * 15.0, height = logo.size.height() * 15.0;
        if (width > maxWidthTwips && width > 0) {
            // The height is scaled before width is overwritten. An 800 x 200 logo is 12000 x 3000
            // twips; in an upright page's cell of 4989 it becomes 4989 x 1247.
            height = height * maxWidthTwips / width;
            width = maxWidthTwips;
        }
        QByteArray out = "{\\pict";
        out += logo.png ? "\\pngblip" : "\\jpegblip";
        out += "\\picw" + QByteArray::number(logo.size.width()) + "\\pich"
               + QByteArray::number(logo.size.height()) + "\\picwgoal"
               + QByteArray::number(qRound(width)) + "\\pichgoal" + QByteArray::number(qRound(height))
               + '\n';
        const QByteArray hex = logo.bytes.toHex();
        // Broken into lines of 128 digits, 64 bytes each; readers skip line breaks inside the
        // picture data.
        for (qsizetype i = 0; i < hex.size(); i += 128)
            out += hex.mid(i, 128) + '\n';
        out += '}';
        return out;
    }

    bool m_landscape;
    QByteArray m_out;
};

// Right cell edges that share the text width by the columns' contents.
QList<int> rtfColumnEdges(const ExportTable &table, int textWidth)
{
    const int columns = int(table.captions.size());
    QList<double> weights(columns, 0);
    for (int c = 0; c < columns; ++c) {
        int chars = longestLine(table.captions.at(c));
        for (const ExportRow &row : table.rows)
            chars = std::max(chars, longestLine(row.cells.value(c)));
        // The limits keep one long text from squeezing the other columns and a short one from
        // vanishing. Longest texts of 10 and 100 characters weigh 12 and 42, which puts the edges
        // at 2268 and 10206 of 10206 twips.
        weights[c] = std::clamp(chars, 4, 40) + 2;
    }
    double total = 0;
    for (const double w : std::as_const(weights))
        total += w;
    QList<int> edges;
    double edge = 0;
    for (int c = 0; c < columns; ++c) {
        // The sum stays unrounded and only each edge is rounded, so errors do not add up and the
        // last edge meets the text width. With a column present total is at least 6, so the
        // division is defined.
        edge += textWidth * weights[c] / total;
        edges << int(std::lround(edge));
    }
    return edges;
}

// ---- Common workbook content -------------------------------------------------------------

// Writes the master table; afterRow may add rows below each master row and
// returns the next free row.
int writeMasterTable(SheetBuilder &sheet, const ExportTable &table,
                     const std::function<int(const ExportRow &, int)> &afterRow)
{
    sheet.writeRow(kCaptionRow, table.captions, sheet.caption());
    int row = kCaptionRow + 1;
    for (const ExportRow &r : table.rows) {
        sheet.writeRow(row, r.cells, sheet.cell());
        ++row;
        // Returns the row it was given when it adds nothing.
        if (afterRow)
            row = afterRow(r, row);
    }
    // The last row used, for writeFooter: three plain rows occupy indexes 5 to 7 and give 7.
    // Without rows it is the caption row, 4.
    return row - 1;
}

} // namespace

namespace vx {

QString csvExportField(const QString &text)
{
    QString field = text;
    // Must match the whole field: "-3", "+1,5" and "-.5%" stay as they are, while "-1+2" gets the
    // apostrophe.
    static const QRegularExpression plainNumber(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?([0-9]+([.,][0-9]+)?|[.,][0-9]+)%?|[+-]")));
    // Done before the test for quoting, so the apostrophe ends up inside the quotes: =A1;B1
    // becomes "'=A1;B1".
    if (!field.isEmpty()
        && (field.front() == QLatin1Char('=') || field.front() == QLatin1Char('+')
            || field.front() == QLatin1Char('-') || field.front() == QLatin1Char('@'))
        && !plainNumber.match(field).hasMatch())
        field.prepend(QLatin1Char('\''));
    bool quote = false;
    for (const QChar c : std::as_const(field)) {
        // The separator, a comma (many spreadsheets split at it), a quote,
        // blanks and line breaks.
        if (c.unicode() <= 32 || c == QLatin1Char(';') || c == QLatin1Char(',')
            || c == QLatin1Char('"')) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return field;
    // Inner quotes are doubled before the outer pair is added, or the outer ones would be doubled
    // too: a"b becomes "a""b".
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

} // namespace vx

void ExportTreeToExcel(const QAbstractItemModel &Tree, const QString &FileName,
                       const QString &Title, int Level, const TExportDecoration &Decoration)
{
    const ExportTable table = collectRows(Tree, Level, true);
    const std::optional<Picture> logo = optionalPicture(Decoration.LogoFile);
    writeWorkbook(FileName, [&](lxw_workbook *workbook) {
        SheetBuilder sheet(workbook, Title, int(table.captions.size()));
        sheet.writeTop(Title, Decoration, logo ? &*logo : nullptr);
        // The inner call runs first: it writes the table, and its result places the footer.
        sheet.writeFooter(writeMasterTable(sheet, table, {}));
        sheet.finish();
    });
}

void ExportTreeToExcelDual(const QAbstractItemModel &Tree, const QAbstractItemModel &DetailTree,
                           const TExportMasterRowEvent &OnMasterRow, const QString &FileName,
                           int Level, const QString &Title, const TExportDecoration &Decoration)
{
    const ExportTable table = collectRows(Tree, Level, true);
    const std::optional<Picture> logo = optionalPicture(Decoration.LogoFile);
    writeWorkbook(FileName, [&](lxw_workbook *workbook) {
        SheetBuilder sheet(workbook, Title, int(table.captions.size()));
        sheet.useOutlines();
        sheet.writeTop(Title, Decoration, logo ? &*logo : nullptr);
        // Only the master's column count was given to the sheet; wider details are taken into
        // account by writeFooter and finish. The lambda refers to locals of this function and is
        // used only during this call.
        const int last = writeMasterTable(sheet, table, [&](const ExportRow &master, int row) {
            // Must come before the details are collected, since it is what changes DetailTree for
            // this row. Without a callback the same details are repeated under every master row.
            if (OnMasterRow)
                OnMasterRow(master.index);
            // Details of every depth are taken but written at one outline level. A master at index
            // 5 with two details has captions at 6 and details at 7 and 8, so the next master goes
            // to 9.
            const ExportTable details = collectRows(DetailTree, -1, true);
            if (details.rows.isEmpty())
                return row;
            sheet.writeRow(row++, details.captions, sheet.detailCaption(), 1);
            for (const ExportRow &d : details.rows)
                sheet.writeRow(row++, d.cells, sheet.detailCell(), 1);
            return row;
        });
        sheet.writeFooter(last);
        sheet.finish();
    });
}

void ExportTreeToWord(const QAbstractItemModel &Tree, const QString &FileName,
                      const QString &Title, int Level, const TExportDecoration &Decoration)
{
    const ExportTable table = collectRows(Tree, Level, true);
    RtfDocument doc(table.captions.size() > 6);
    const QString header = HTMLToPCData(Decoration.HeaderHTML).simplified();
    const std::optional<Picture> logo = optionalPicture(Decoration.LogoFile);
    // Without a logo or header text the top table is left out, so the title starts the page.
    if (logo || !header.isEmpty())
        doc.top(logo ? &*logo : nullptr, header);
    doc.paragraph(Title, 20, true);
    doc.paragraph(QString(), 16, false);
    // Without columns there are no cell edges, and a table row without cells would not be valid.
    if (!table.captions.isEmpty()) {
        const QList<int> edges = rtfColumnEdges(table, doc.textWidth());
        doc.tableRow(edges, table.captions, true);
        for (const ExportRow &row : table.rows)
            doc.tableRow(edges, row.cells, false);
    }
    const QString footer = HTMLToInnerText(Decoration.FooterHTML);
    if (!footer.isEmpty()) {
        doc.paragraph(QString(), 16, false);
        doc.paragraph(footer, 16, false);
    }
    saveBytes(FileName, doc.finish());
}

void ExportTreeToCSV(const QAbstractItemModel &Tree, const QString &FileName, int Level)
{
    const ExportTable table = collectRows(Tree, Level, true);
    const auto line = [](const QStringList &fields) {
        QStringList out;
        out.reserve(fields.size());
        for (const QString &f : fields)
            out << vx::csvExportField(f);
        return out.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    };
    // Captions pass through csvExportField like the data, so a caption that begins with '=' also
    // gets the apostrophe.
    QString text = line(table.captions);
    for (const ExportRow &row : table.rows)
        text += line(row.cells);
    saveBytes(FileName, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

void ExportTreeToText(const QAbstractItemModel &Tree, const QString &FileName, int Level)
{
    // Unlike the other exports this keeps rows without data, so each visited row still has its
    // entry in the output.
    const ExportTable table = collectRows(Tree, Level, false);
    QString text;
    for (const ExportRow &row : table.rows)
        text += row.cells.value(0) + QStringLiteral("\r\n");
    saveBytes(FileName, text.toUtf8());
}

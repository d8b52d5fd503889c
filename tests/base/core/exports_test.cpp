/*
 * Runs the tree exports to text, CSV, Excel and Word on small item models and checks the bytes
 * that reach the disk. Text and CSV are compared exactly, workbooks are also opened as zip
 * archives, and where LibreOffice is installed the workbook and RTF files are converted back and
 * compared with the source cells. The fill helpers build the models, and the expected cell
 * positions and row counts in the tests depend on their exact content. A last test fills the disk
 * or supplies an unusable logo and expects an exception with the previous file left intact.
 */
#include "core/ztUtilsExport.h"

#include "platform/Errors.h"
#include "support/QtPrinters.h"
#include "support/NearlyFullDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <zip.h>

#include <functional>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// Failure messages name the case.
static std::ostream &operator<<(std::ostream &os, const QString &s)
{
    // QString is a global type, so gtest's templates find this operator by argument-dependent
    // lookup only while it stays in the global namespace, outside the anonymous one below.
    return os << s.toStdString();
}

namespace {

// One entry of a zip file (an .xlsx is one).
QByteArray zipEntry(const QString &archive, const char *entry)
{
    // An archive that doesn't open and an entry that doesn't exist both give an empty array, so
    // callers assert on content or on non-emptiness to notice either.
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!z)
        return QByteArray();
    QByteArray out;
    zip_stat_t st;
    // The uncompressed size from the directory entry is needed first, because the buffer must have
    // its full length before zip_fread writes into it.
    if (zip_stat(z, entry, 0, &st) == 0) {
        if (zip_file_t *f = zip_fopen(z, entry, 0)) {
            out.resize(qsizetype(st.size));
            zip_fread(f, out.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    return out;
}

// Parents "P1", "P2" with children "P1.a", "P1.b", "P2.a"; a parent row
// without any data between them.
void fillTwoLevels(QStandardItemModel &model)
{
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    // Returns the item in the first column, since child rows hang below that one. The model takes
    // ownership of the items once their row is appended.
    const auto add = [](QStandardItem *parent, const QString &name, const QString &value) {
        QList<QStandardItem *> row{new QStandardItem(name), new QStandardItem(value)};
        parent->appendRow(row);
        return row.first();
    };
    QStandardItem *root = model.invisibleRootItem();
    QStandardItem *p1 = add(root, QStringLiteral("P1"), QStringLiteral("10"));
    add(p1, QStringLiteral("P1.a"), QStringLiteral("11"));
    add(p1, QStringLiteral("P1.b"), QStringLiteral("12"));
    // The row exists and has both columns, but its items hold no value. Text export writes it as a
    // blank line, while CSV export and the dual workbook leave it out.
    root->appendRow(QList<QStandardItem *>{new QStandardItem, new QStandardItem}); // no data
    QStandardItem *p2 = add(root, QStringLiteral("P2"), QStringLiteral("20"));
    add(p2, QStringLiteral("P2.a"), QStringLiteral("21"));
}

// The awkward cells a report may hold.
const QStringList &trickyCells()
{
    // Order matters: the text at index i becomes caption H(i+1) and lands in workbook column i+2.
    // Between them the cells cover formula starts, a phone number with a plus sign, a real
    // negative number, the CSV separator and quote, non-Latin letters, and the braces and
    // backslash that are control characters in RTF.
    static const QStringList cells{
        QStringLiteral("=1+1"),          QStringLiteral("@SUM(A1)"),
        QStringLiteral("+49 30 1234"),   QStringLiteral("-3"),
        QStringLiteral("a;b"),           QStringLiteral("say \"hi\""),
        QStringLiteral("Grüße Ω 中文"),  QStringLiteral("{a}\\b"),
    };
    return cells;
}

// Cell texts carry their own position counted from 1, so 30 columns and 3 rows end with "r3c30"
// below the caption "Col30".
void fillWide(QStandardItemModel &model, int columns, int rows)
{
    QStringList captions;
    for (int c = 0; c < columns; ++c)
        captions << QStringLiteral("Col%1").arg(c + 1);
    model.setHorizontalHeaderLabels(captions);
    for (int r = 0; r < rows; ++r) {
        QList<QStandardItem *> row;
        for (int c = 0; c < columns; ++c)
            row << new QStandardItem(QStringLiteral("r%1c%2").arg(r + 1).arg(c + 1));
        model.appendRow(row);
    }
}

// One data row with a caption for each cell; tests that need more columns or rows extend the model
// afterwards.
void fillTricky(QStandardItemModel &model)
{
    QStringList captions;
    for (int c = 0; c < trickyCells().size(); ++c)
        captions << QStringLiteral("H%1").arg(c + 1);
    model.setHorizontalHeaderLabels(captions);
    QList<QStandardItem *> row;
    for (const QString &text : trickyCells())
        row << new QStandardItem(text);
    model.appendRow(row);
}

QString makeLogo(const QString &folder)
{
    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString path = folder + QStringLiteral("/logo.png");
    logo.save(path);
    return path;
}

// A minimal CSV reader for LibreOffice's output (',' and '"').
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // quoted is true between an opening quote and its closing one; any records that some text or a
    // quote has been seen, which the flush after the loop requires.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Two quotes inside a quoted field stand for one character, so the second is
                // skipped. The input "say ""hi""" with its outer quotes is read as say "hi", and
                // the last quote, having no partner, closes the field.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Inside quotes a comma or a line break is plain data and ends neither field nor
                // row.
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF counts as one break; otherwise each line would be followed by an extra row and
            // the row numbers used by the tests would shift. A blank line still gives a row with
            // one empty field, which keeps those numbers aligned with the sheet.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else {
            field += c;
            any = true;
        }
    }
    // Handles a last line without a line break: for "a,b" the row holds a and the field holds b at
    // this point. After a final break both are empty and no extra row is added.
    if (any && (!field.isEmpty() || !row.isEmpty())) {
        row << field;
        rows << row;
    }
    return rows;
}

// Drives LibreOffice as an external converter. Converted files lie in a temporary folder that is
// removed with the object, so a returned path can be read only while the Office instance lives.
class Office
{
public:
    // Searches the PATH; tests ask this first and skip their office part when the program isn't
    // found.
    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(); }

    // Converts file into outDir with the filter; returns the converted file
    // or an empty text, with the process output in log.
    QString convert(const QString &file, const QString &filter, const QString &extension,
                    QString &log)
    {
        // Merged channels put errors and normal output into the single log that a failed assertion
        // prints.
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // Its own process group: the launcher starts the office as a child,
        // and a hung conversion must end with it.
        p.setChildProcessModifier([] { ::setpgid(0, 0); });
        // A separate user profile keeps the conversion independent of the user's settings and of
        // an office that is already running, which could otherwise take over the request.
        p.start(QStringLiteral("soffice"),
                {QStringLiteral("-env:UserInstallation=")
                     + QUrl::fromLocalFile(m_profile.path()).toString(QUrl::FullyEncoded),
                 QStringLiteral("--headless"), QStringLiteral("--norestore"),
                 QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), m_out.path(),
                 file});
        if (!p.waitForFinished(180000)) {
            ::kill(-pid_t(p.processId()), SIGKILL);
            // Waits for the killed process to end, so that the QProcess isn't destroyed while it
            // is still running.
            p.waitForFinished();
            log = QStringLiteral("timed out");
            return QString();
        }
        log = QString::fromLocal8Bit(p.readAll());
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QString();
        // The office names its output after the input with the suffix replaced: report.xlsx
        // becomes report.csv. An exit code of 0 doesn't prove that a file was written, hence the
        // existence check.
        const QString converted =
            m_out.path() + QLatin1Char('/') + QFileInfo(file).completeBaseName() + extension;
        return QFile::exists(converted) ? converted : QString();
    }

    // The cells of a workbook's sheet as the office reads them; empty on failure.
    QList<QStringList> sheetRows(const QString &xlsx, QString &log)
    {
        // 44 and 34 are the character codes of the comma and the double quote, the two characters
        // parseCsv understands. Changing them here means changing the parser too.
        const QString csv =
            convert(xlsx, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                    QStringLiteral(".csv"), log);
        return csv.isEmpty() ? QList<QStringList>() : parseCsv(QString::fromUtf8(vx::test::readFile(csv)));
    }

private:
    // QTemporaryDir replaces the X characters with a unique ending, so the profile and the output
    // folder can share one template.
    static QString tempTemplate() { return QDir::tempPath() + QStringLiteral("/vxoffice-XXXXXX"); }
    QTemporaryDir m_profile{tempTemplate()};
    QTemporaryDir m_out{tempTemplate()};
};

// Cell text of the converted sheet; rows and columns from 1 as a user counts.
QString cell(const QList<QStringList> &rows, int row, int column)
{
    // value() gives an empty list or string when the index is out of range, so a missing row or
    // column compares as an empty cell and fails the expectation instead of crashing.
    return rows.value(row - 1).value(column - 1);
}

// gtest creates a new fixture for each test, so each one gets its own TestEnv and file names may
// repeat between tests.
class ExportTest : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return env.path(name); }
    // A logo, the header and a footer "\u00A9 Orvanta".
    TExportDecoration decorated(const QString &headerHtml) const
    {
        // The logo is written to disk here, because the decoration carries only its path and the
        // file must exist by the time the export runs.
        TExportDecoration decoration;
        decoration.LogoFile = makeLogo(env.home());
        decoration.HeaderHTML = headerHtml;
        decoration.FooterHTML = QStringLiteral("<p>&copy; Orvanta</p>");
        return decoration;
    }
    vx::test::TestEnv env;
};

} // namespace

// Level -1 exports the whole tree, and 0 or 1 only the rows at that depth, without their parents.
// Text output has just the first column, so P1 appears without its value 10.
TEST_F(ExportTest, LevelSelectsRowsInDisplayOrder)
{
    QStandardItemModel model;
    fillTwoLevels(model);
    const struct {
        int level;
        QByteArray text;
    } cases[] = {
        {-1, "P1\r\nP1.a\r\nP1.b\r\n\r\nP2\r\nP2.a\r\n"}, // the text keeps rows without data
        {0, "P1\r\n\r\nP2\r\n"},
        {1, "P1.a\r\nP1.b\r\nP2.a\r\n"},
        {2, ""},
    };
    // All cases write to the same file, so a shorter result also shows that nothing of the longer
    // one before it remains. Level 2 is deeper than the tree and must give an empty text.
    for (const auto &c : cases) {
        ExportTreeToText(model, file(QStringLiteral("out.txt")), c.level);
        EXPECT_EQ(vx::test::readFile(file(QStringLiteral("out.txt"))), c.text) << c.level;
    }
    // CSV starts with a UTF-8 byte order mark and the captions, whichever level is chosen, and
    // separates the columns with semicolons.
    ExportTreeToCSV(model, file(QStringLiteral("out.csv")), -1);
    EXPECT_EQ(vx::test::readFile(file(QStringLiteral("out.csv"))),
              QByteArray("\xEF\xBB\xBFName;Value\r\nP1;10\r\nP1.a;11\r\nP1.b;12\r\nP2;20\r\nP2.a;21\r\n"));
    ExportTreeToCSV(model, file(QStringLiteral("out.csv")), 1);
    EXPECT_EQ(vx::test::readFile(file(QStringLiteral("out.csv"))),
              QByteArray("\xEF\xBB\xBFName;Value\r\nP1.a;11\r\nP1.b;12\r\nP2.a;21\r\n"));
}

// Two rules combine here. A text that looks like a formula gets a leading apostrophe, and a field
// with a space, separator, quote, tab or line break is wrapped in quotes with inner quotes
// doubled. "+49 30 1234" needs both, because its spaces stop it from being a number; "-2,5%"
// counts as a number and is quoted only for its comma. An equals sign further inside, as in a=b,
// changes nothing.
TEST(ExportCsv, FieldTable)
{
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QString(), QString()},
        {QStringLiteral("a b"), QStringLiteral("\"a b\"")},
        {QStringLiteral("a;b"), QStringLiteral("\"a;b\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("two\r\nlines"), QStringLiteral("\"two\r\nlines\"")},
        // A comma is the separator of many spreadsheets: quoted as well.
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {QStringLiteral("tab\there"), QStringLiteral("\"tab\there\"")},
        {QStringLiteral("line\nbreak"), QStringLiteral("\"line\nbreak\"")},
        {QStringLiteral("Grüße中文"), QStringLiteral("Grüße中文")},
        // Formula-looking texts are shown as text; numbers and lone signs stay.
        {QStringLiteral("=1+1"), QStringLiteral("'=1+1")},
        {QStringLiteral("@SUM(A1)"), QStringLiteral("'@SUM(A1)")},
        {QStringLiteral("+cmd"), QStringLiteral("'+cmd")},
        {QStringLiteral("-2+3"), QStringLiteral("'-2+3")},
        {QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\"")},
        {QStringLiteral("+49 30 1234"), QStringLiteral("\"'+49 30 1234\"")},
        {QStringLiteral("-3"), QStringLiteral("-3")},
        {QStringLiteral("+1.5"), QStringLiteral("+1.5")},
        {QStringLiteral("-2,5%"), QStringLiteral("\"-2,5%\"")},
        {QStringLiteral("-"), QStringLiteral("-")},
        {QStringLiteral("a=b"), QStringLiteral("a=b")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vx::csvExportField(c.in), c.out) << c.in;
}

// Checks the field rules through a whole file, including encoding and line ends.
TEST_F(ExportTest, CsvFileHoldsEveryCharacter)
{
    QStandardItemModel model;
    fillTricky(model);
    ExportTreeToCSV(model, file(QStringLiteral("t.csv")), -1);
    const QByteArray bytes = vx::test::readFile(file(QStringLiteral("t.csv")));
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The byte order mark takes three bytes. Splitting gives the captions, the data row and an
    // empty remainder after the final line break, hence three parts.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(1), QStringLiteral("'=1+1;'@SUM(A1);\"'+49 30 1234\";-3;\"a;b\";"
                                          "\"say \"\"hi\"\"\";\"Grüße Ω 中文\";{a}\\b"));
    EXPECT_EQ(lines.at(2), QString());
}

// Reads the workbook's XML directly, so these checks run without an office.
TEST_F(ExportTest, WorkbookKeepsTextCellsAndWideTables)
{
    QStandardItemModel wide;
    fillWide(wide, 30, 3);
    const QString xlsx = file(QStringLiteral("wide.xlsx"));
    // The colon and both brackets aren't allowed in Excel sheet names; each is expected to become
    // an underscore, which makes it "Wide_ report _1_".
    ExportTreeToExcel(wide, xlsx, QStringLiteral("Wide: report [1]"), -1);
    const QByteArray sheet = zipEntry(xlsx, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.isEmpty());
    // The 30th caption sits in column AE of row 5, the last cell in AE8.
    EXPECT_TRUE(sheet.contains("r=\"AE5\"")) << sheet.left(400).constData();
    EXPECT_TRUE(sheet.contains("r=\"AE8\""));
    EXPECT_TRUE(zipEntry(xlsx, "xl/sharedStrings.xml").contains("Col30"));
    EXPECT_TRUE(zipEntry(xlsx, "xl/workbook.xml").contains("name=\"Wide_ report _1_\""));

    QStandardItemModel tricky;
    fillTricky(tricky);
    // Exports over the workbook just written, so the same path now has to yield the new content.
    ExportTreeToExcel(tricky, xlsx, QStringLiteral("Tricky"), -1);
    const QByteArray trickySheet = zipEntry(xlsx, "xl/worksheets/sheet1.xml");
    EXPECT_FALSE(trickySheet.contains("<f>")) << "no cell is a formula";
    EXPECT_TRUE(zipEntry(xlsx, "xl/sharedStrings.xml").contains("=1+1"));
}

// The exporter calls back for each master row to refill one shared detail model, then writes those
// details below that row as an outline group.
TEST_F(ExportTest, DualWorkbookGroupsDetailsUnderTheirMaster)
{
    QStandardItemModel master;
    fillTwoLevels(master);
    QStandardItemModel detail;
    QStringList asked;
    const auto fillDetail = [&](const QModelIndex &row) {
        const QString name = row.data().toString();
        asked << name;
        // clear() drops the captions along with the rows of the previous master, so they must be
        // set again each time.
        detail.clear();
        detail.setHorizontalHeaderLabels({QStringLiteral("Detail"), QStringLiteral("Of")});
        if (name == QLatin1String("P2"))
            return; // no details: no caption row either
        for (int i = 1; i <= 2; ++i)
            detail.appendRow({new QStandardItem(QStringLiteral("d%1").arg(i)), new QStandardItem(name)});
    };
    const QString xlsx = file(QStringLiteral("dual.xlsx"));
    ExportTreeToExcelDual(master, detail, fillDetail, xlsx, 0, QStringLiteral("Dual"));
    // The data-less row between the parents isn't asked for, and at level 0 neither are the
    // children.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("P1"), QStringLiteral("P2")}));
    const QByteArray sheet = zipEntry(xlsx, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(sheet.count("outlineLevel=\"1\""), 3) << "caption row and two detail rows of P1";
    // Tells Excel that the summary row stands above its group, matching a master row written
    // before its details.
    EXPECT_TRUE(sheet.contains("summaryBelow=\"0\""));

    // The checks on the XML have already run; the skip leaves out only what needs the office.
    if (!Office::available())
        GTEST_SKIP() << "soffice is not installed";
    Office office;
    QString log;
    const QList<QStringList> rows = office.sheetRows(xlsx, log);
    ASSERT_FALSE(rows.isEmpty()) << log;
    // With captions in row 5, P1 is in row 6, its detail captions in 7, and d1 and d2 in 8 and 9.
    // P2 follows directly in 10, which shows that the empty row took no line. Column 3 of row 9
    // holds the "Of" value of d2.
    EXPECT_EQ(cell(rows, 6, 2), QStringLiteral("P1"));
    EXPECT_EQ(cell(rows, 7, 2), QStringLiteral("Detail"));
    EXPECT_EQ(cell(rows, 8, 2), QStringLiteral("d1"));
    EXPECT_EQ(cell(rows, 9, 3), QStringLiteral("P1"));
    EXPECT_EQ(cell(rows, 10, 2), QStringLiteral("P2"));
}

// Round trip through a real reader: positions and texts must match the model after LibreOffice has
// loaded the decorated workbook.
TEST_F(ExportTest, WorkbookOpensInOfficeWithTheRightCells)
{
    if (!Office::available())
        GTEST_SKIP() << "soffice is not installed";
    QStandardItemModel model;
    fillTricky(model);
    QStringList captions;
    for (int c = 0; c < 30; ++c)
        captions << QStringLiteral("H%1").arg(c + 1);
    // Setting 30 captions widens the model from 8 columns to 30. The data row then has a gap up to
    // "last" at index 29, which tests that empty cells don't shift later ones.
    model.setHorizontalHeaderLabels(captions);
    model.setItem(0, 29, new QStandardItem(QStringLiteral("last")));
    model.appendRow(new QStandardItem(QStringLiteral("second")));

    const TExportDecoration decoration = decorated(QStringLiteral("Made with <b>Vantrix&nbsp;11</b>"));
    const QString xlsx = file(QStringLiteral("report.xlsx"));
    ExportTreeToExcel(model, xlsx, QStringLiteral("Site report"), -1, decoration);

    Office office;
    QString log;
    const QList<QStringList> rows = office.sheetRows(xlsx, log);
    ASSERT_FALSE(rows.isEmpty()) << log;
    EXPECT_EQ(cell(rows, 1, 17), QStringLiteral("Made with Vantrix 11")); // column 30/2 + 2
    EXPECT_EQ(cell(rows, 3, 2), QStringLiteral("Site report"));
    EXPECT_EQ(cell(rows, 5, 2), QStringLiteral("H1"));
    EXPECT_EQ(cell(rows, 5, 31), QStringLiteral("H30"));
    // Unlike CSV, the workbook must return the cells exactly as they were, so "=1+1" is expected
    // without an apostrophe.
    for (int c = 0; c < trickyCells().size(); ++c)
        EXPECT_EQ(cell(rows, 6, 2 + c), trickyCells().at(c)) << "column " << c;
    EXPECT_EQ(cell(rows, 6, 31), QStringLiteral("last"));
    EXPECT_EQ(cell(rows, 7, 2), QStringLiteral("second"));
    EXPECT_EQ(cell(rows, 9, 2), QStringLiteral("\u00A9 Orvanta"));
}

// The braces in the title and the backslash in the last tricky cell must be escaped by the
// exporter, or RTF would read them as groups and control words.
TEST_F(ExportTest, DocumentOpensInOfficeWithTheRightText)
{
    QStandardItemModel model;
    fillTricky(model);
    const TExportDecoration decoration = decorated(QStringLiteral("Made with Vantrix 11"));
    const QString rtf = file(QStringLiteral("report.rtf"));
    ExportTreeToWord(model, rtf, QStringLiteral("Report {title}"), -1, decoration);
    const QByteArray bytes = vx::test::readFile(rtf);
    ASSERT_TRUE(bytes.startsWith("{\\rtf1"));
    // The logo must be embedded in the document as PNG data; the text conversion below couldn't
    // show that.
    EXPECT_TRUE(bytes.contains("\\pngblip"));

    if (!Office::available())
        GTEST_SKIP() << "soffice is not installed";
    Office office;
    QString log;
    const QString txt = office.convert(rtf, QStringLiteral("txt:Text (encoded):UTF8"),
                                       QStringLiteral(".txt"), log);
    ASSERT_FALSE(txt.isEmpty()) << log;
    QString text = QString::fromUtf8(vx::test::readFile(txt));
    // A leading byte order mark would stick to the first line and make its exact comparison fail.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Splitting at runs of tabs and line breaks isolates each table cell however the converter
    // separates them. None of the expected texts contains such a character, so whole entries can
    // be compared.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n\t]+")),
                                         Qt::SkipEmptyParts);
    for (const QString &expected : QStringList{QStringLiteral("Made with Vantrix 11"),
                                               QStringLiteral("Report {title}"),
                                               QStringLiteral("H1"), QStringLiteral("H8"),
                                               QStringLiteral("\u00A9 Orvanta")}
                                       + trickyCells())
        EXPECT_TRUE(lines.contains(expected)) << expected << "\n" << text;
}

// Each format must either replace the target completely or throw and leave it as it was.
TEST_F(ExportTest, FailedExportKeepsTheOldFile)
{
    QStandardItemModel model;
    fillTwoLevels(model);
    TExportDecoration badLogo;
    // The file exists but holds no image data, so loading the picture fails rather than finding
    // the path.
    badLogo.LogoFile = env.writeFile(QStringLiteral("logo.png"), "not a picture");
    using Export = std::function<void(const QString &)>;
    // The lambdas give the four exports one signature so that a single loop can test them; they
    // refer to the model, which has to outlive the table.
    const struct {
        const char *name;
        Export run;
    } exports[] = {
        {"old.xlsx", [&](const QString &f) { ExportTreeToExcel(model, f, QStringLiteral("T"), -1); }},
        {"old.rtf", [&](const QString &f) { ExportTreeToWord(model, f, QStringLiteral("T"), -1); }},
        {"old.csv", [&](const QString &f) { ExportTreeToCSV(model, f, -1); }},
        {"old.txt", [&](const QString &f) { ExportTreeToText(model, f, -1); }},
    };
    vx::test::NearlyFullDisk disk(env.path(QStringLiteral("disk")));
    for (const auto &e : exports) {
        const QString target = disk.folder() + QLatin1Char('/') + QString::fromLatin1(e.name);
        // The old content must be on disk before the space is taken away, otherwise there would be
        // nothing to preserve.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
        old.close();
        // The disk is full: the new file cannot be written.
        disk.leaveRoom(0);
        EXPECT_THROW(e.run(target), vx::Error) << e.name;
        disk.release();
        EXPECT_EQ(vx::test::readFile(target), QByteArray("old content")) << e.name;
        // Repeating the same export with space available shows that the full disk caused the
        // exception and that the failed attempt doesn't block a later one.
        e.run(target);
        EXPECT_NE(vx::test::readFile(target), QByteArray("old content")) << e.name;
        // Checked after both runs, so neither the failed nor the successful export may leave a
        // temporary file behind, hidden ones included.
        EXPECT_TRUE(QDir(disk.folder()).entryList({QStringLiteral("*.temp")}, QDir::Files | QDir::Hidden).isEmpty());
    }
    // A logo that cannot be loaded stops the export before anything is written.
    const QString xlsx = env.writeFile(QStringLiteral("logo-old.xlsx"), "old content");
    EXPECT_THROW(ExportTreeToExcel(model, xlsx, QStringLiteral("T"), -1, badLogo), vx::Error);
    EXPECT_EQ(vx::test::readFile(xlsx), QByteArray("old content"));
    const QString rtf = env.writeFile(QStringLiteral("logo-old.rtf"), "old content");
    EXPECT_THROW(ExportTreeToWord(model, rtf, QStringLiteral("T"), -1, badLogo), vx::Error);
    EXPECT_EQ(vx::test::readFile(rtf), QByteArray("old content"));
}

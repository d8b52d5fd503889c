// The PDFs are read back with poppler's command-line tools, so the checks see
// what a reader sees: page count and size, text, word positions and images.
#include "core/Html2Pdf.h"
#include "core/ztDataModuleReports.h"
#include "core/ztPDFWriter.h"

#include "platform/Errors.h"
#include "support/NearlyFullDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QScopeGuard>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A4 with the converter's margins: 1.5 cm left, 0.5 cm right and top, 0.75 cm bottom.
constexpr double kLeftPt = 1.5 / 2.54 * 72;
// Centimetres become points through inches: 0.5 / 2.54 * 72 is about 14.17. With the left margin's
// 42.52 that leaves 538.3 of the 595 points, which at 96 to the inch rounds to 718 layout pixels.
constexpr double kRightPt = 0.5 / 2.54 * 72;
constexpr double kBottomPt = 0.75 / 2.54 * 72;
// The printable width of a portrait page in layout pixels (96 to the inch).
const int kFormatWidthPx = qRound((595 - kLeftPt - kRightPt) / 72 * 96);

// One word as pdftotext reports it. The box is in points measured from the top left corner of the
// page, so a larger y is lower down, and pages count from 1.
struct Word
{
    QString text;
    double xMin, yMin, xMax, yMax;
    int page;
};

class Html2PdfTest : public ::testing::Test
{
protected:
    // A skip or a fatal failure here keeps the test body from running, so a machine without the
    // tools reports skipped tests instead of failed ones.
    void SetUp() override
    {
        for (const char *tool : {"pdfinfo", "pdftotext", "pdfimages"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " (poppler-utils) is not installed";
        }
        ASSERT_TRUE(dir.isValid());
    }

    // The checks are EXPECT and not ASSERT because a fatal assertion can only stand in a function
    // that returns void. After a failure the caller goes on with whatever output there was.
    QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The file is closed and flushed when f goes out of scope on return, so the converter reads it
    // whole. The head declares UTF-8 because the text is written as UTF-8.
    QString writeHtml(const QString &name, const QString &body)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"
                 "</head><body>" + body + "</body></html>").toUtf8());
        return path;
    }

    // Converts the HTML file and returns the PDF's path.
    QString convert(const QString &html, bool landscape = false, float scale = -1)
    {
        const QString pdf = html + ".pdf";
        TfrmPDFWriter writer;
        // A scale of -1 forces nothing and lets the scale follow the width of the content.
        EXPECT_TRUE(writer.Convert2PDF(html, pdf, {.Landscape = landscape, .Scale = scale}));
        return pdf;
    }

    QString info(const QString &pdf, const QString &key)
    {
        // MultilineOption lets ^ and $ match at each line of pdfinfo's output. The key goes into
        // the pattern unescaped, so it must be plain text.
        const auto m = QRegularExpression("^" + key + ":\\s*(.*)$", QRegularExpression::MultilineOption)
                           .match(run("pdfinfo", {pdf}));
        return m.hasMatch() ? m.captured(1).trimmed() : QString();
    }

    // Without a "Pages" line the text is empty and the result is 0, which no expected count
    // equals.
    int pages(const QString &pdf) { return info(pdf, "Pages").toInt(); }

    QSizeF pageSize(const QString &pdf)
    {
        // Picks the two numbers out of a text like "595 x 842 pts (A4)". No match gives an invalid
        // size of -1 by -1, which fails the comparisons in the tests.
        const auto m = QRegularExpression("([\\d.]+) x ([\\d.]+) pts").match(info(pdf, "Page size"));
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    }

    QString pageText(const QString &pdf, int page)
    {
        const QString n = QString::number(page);
        // The same number as first and last page limits the output to that page, -layout keeps the
        // lines in their visual order, and "-" sends the text to standard output.
        return run("pdftotext", {"-f", n, "-l", n, "-layout", pdf, "-"});
    }

    // With -bbox, pdftotext writes XHTML in which each page element encloses its word elements, so
    // counting the page start tags tells which page a word is on.
    QList<Word> words(const QString &pdf)
    {
        QList<Word> out;
        QXmlStreamReader xml(run("pdftotext", {"-bbox", pdf, "-"}));
        int page = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("page"))
                ++page;
            if (xml.name() != QLatin1String("word"))
                continue;
            const auto a = xml.attributes();
            Word w{QString(), a.value("xMin").toDouble(), a.value("yMin").toDouble(),
                   a.value("xMax").toDouble(), a.value("yMax").toDouble(), page};
            // This moves the reader on to the word's end tag, so the attributes have to be taken
            // before it.
            w.text = xml.readElementText();
            out.append(w);
        }
        return out;
    }

    // Returns the first whole word that matches, in page order. A text with a space in it is never
    // found, since pdftotext splits there. A miss is recorded as a failure and gives a word on
    // page 0 with an empty box.
    Word find(const QString &pdf, const QString &text)
    {
        for (const Word &w : words(pdf))
            if (w.text == text)
                return w;
        ADD_FAILURE() << "no word " << text.toStdString();
        return {};
    }

    // Image sizes as the PDF holds them, one "WxH" per image.
    QStringList images(const QString &pdf)
    {
        QStringList out;
        const QStringList lines = run("pdfimages", {"-list", pdf}).split('\n');
        // The first two lines of the list are the column heads and a rule. The third column is the
        // type, and asking for "image" leaves out the masks that hold a picture's transparency.
        for (const QString &line : lines.mid(2)) {
            const QStringList f = line.simplified().split(' ');
            if (f.size() > 4 && f[2] == "image")
                out << f[3] + "x" + f[4];
        }
        return out;
    }

    // Gives back the name and not the full path, so it can stand in a src attribute relative to
    // the HTML file in the same folder. The format follows the suffix, and a subfolder in the name
    // must exist already.
    QString image(const QString &name, int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        EXPECT_TRUE(img.save(dir.filePath(name)));
        return name;
    }

    // Each test has its own fixture and so its own folder, which is removed with its contents at
    // the end.
    QTemporaryDir dir;
};

} // namespace

TEST_F(Html2PdfTest, PageSizeInBothOrientations)
{
    const QString html = writeHtml("o.html", "<p>Orientation</p>");
    const QSizeF portrait = pageSize(convert(html, false));
    EXPECT_NEAR(portrait.width(), 595, 1);
    EXPECT_NEAR(portrait.height(), 842, 1);
    const QSizeF landscape = pageSize(convert(html, true));
    EXPECT_NEAR(landscape.width(), 842, 1);
    EXPECT_NEAR(landscape.height(), 595, 1);

    THtml2Pdf pdf;
    EXPECT_EQ(pdf.Orientation(), poPortrait);
    pdf.SetOrientation(poLandscape);
    EXPECT_EQ(pdf.PageSize(), QSizeF(842, 595));
    // A new paper size must keep the orientation that was set before it.
    pdf.SetPaperSize(QPageSize::A5);
    EXPECT_EQ(pdf.Orientation(), poLandscape);
}

TEST_F(Html2PdfTest, NumbersEveryPageUnderTheContent)
{
    // The paragraph is left open here; the text that follows closes it.
    const QString brk = "<p style=\"page-break-before: always\">";
    const QString pdf = convert(writeHtml("n.html", "<p>One</p>" + brk + "Two</p>" + brk + "Three</p>"));
    ASSERT_EQ(pages(pdf), 3);
    for (int page = 1; page <= 3; ++page) {
        const QString number = QStringLiteral("%1/3").arg(page);
        EXPECT_EQ(pageText(pdf, page).trimmed().split('\n').last().trimmed(), number);
        const Word w = find(pdf, number);
        // find() gives the first match in the document, so this also shows that the number is on
        // no earlier page.
        EXPECT_EQ(w.page, page);
        // Centred under the printable width, inside the bottom margin, 7 pt high.
        EXPECT_NEAR((w.xMin + w.xMax) / 2, kLeftPt + (595 - kLeftPt - kRightPt) / 2, 1.0);
        // The y axis runs downwards, so inside the bottom margin means below 842 - 21.3, or about
        // 820.7 points.
        EXPECT_GT(w.yMin, 842 - kBottomPt);
        EXPECT_LT(w.yMax, 842);
        EXPECT_LT(w.yMax - w.yMin, 10);
    }
}

TEST(Html2PdfFormat, PageNumberText)
{
    // An empty format falls back to page, slash, total.
    EXPECT_EQ(THtml2Pdf::FormatPageNumber(QString(), 2, 7), "2/7");
    EXPECT_EQ(THtml2Pdf::FormatPageNumber("Page %d of %d", 2, 7), "Page 2 of 7");
    // Only numbers are filled in; anything else stands as written.
    EXPECT_EQ(THtml2Pdf::FormatPageNumber("%s %d%% %d %d", 1, 2), "%s 1% 2 %d");
}

// The scale follows the content's width: exactly the printable width stays at
// 1, twice as wide is halved, narrower is never enlarged, and a forced scale
// holds unless the content would be cut off at it.
TEST_F(Html2PdfTest, ScaleFollowsContentWidth)
{
    // The table sets the content's width while the marker's font size stays the same, so the
    // marker's height in the PDF shows the scale that was really applied.
    const auto body = [](int width) {
        return QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>"
                              "<span style=\"font-size: 24px\">Marker</span></td></tr></table>")
            .arg(width);
    };
    // With 718 pixels to fill, content 1077 wide takes 625 at the forced 0.58 and fits. Content
    // 1436 wide would take 833 and be cut off, so the scale drops to 718 / 1436 = 0.5.
    const struct
    {
        const char *name;
        int width;
        float force;
        double scale;
    } cases[] = {
        {"exact", kFormatWidthPx, -1, 1.0},
        {"twice", 2 * kFormatWidthPx, -1, 0.5},
        {"narrow", kFormatWidthPx / 3, -1, 1.0},
        {"forced on narrow", kFormatWidthPx / 3, 0.58f, 0.58},
        {"forced, fits at that scale", kFormatWidthPx * 3 / 2, 0.58f, 0.58},
        {"forced, too wide for it", 2 * kFormatWidthPx, 0.58f, 0.5},
    };
    double unscaledHeight = 0;
    for (const auto &c : cases) {
        vx::ReportTextDocument doc;
        doc.loadHtmlFile(writeHtml(QString::fromLatin1(c.name) + ".html", body(c.width)));
        THtml2Pdf pdf;
        // The converter works on the document through this pointer, so doc is declared first and
        // outlives pdf. Scale() is read only after Execute().
        pdf.Viewer = &doc;
        pdf.ForceLScale = c.force;
        pdf.Execute();
        EXPECT_NEAR(pdf.Scale(), c.scale, 0.001) << c.name;

        const QString file = dir.filePath(QString::fromLatin1(c.name) + ".pdf");
        pdf.SaveToFile(file);
        const Word w = find(file, "Marker");
        const double height = w.yMax - w.yMin;
        // The first row sets the height that all the others are measured against, so a row with
        // scale 1 has to stay at the top of the table.
        if (unscaledHeight == 0)
            unscaledHeight = height;
        EXPECT_NEAR(height / unscaledHeight, c.scale, 0.03) << c.name;
        // The left margin belongs to the page and must not shrink with the content.
        EXPECT_NEAR(w.xMin, kLeftPt, 2) << c.name;
    }
}

// At half scale a page holds twice the layout height: a picture that needs two
// pages at full size fits on one when it is twice as wide.
TEST_F(Html2PdfTest, HalfScalePagesHoldTwiceTheHeight)
{
    // A page holds about 1075 layout pixels of height at full size, so 1800 need two pages; at
    // half scale it holds about 2150 and one is enough. The 20 pixels less in width keep this
    // picture from being scaled down by itself.
    const QString tall = image("tall.png", kFormatWidthPx - 20, 1800);
    const QString wide = image("wide.png", 2 * kFormatWidthPx, 1800);
    EXPECT_EQ(pages(convert(writeHtml("tall.html", "<img src=\"" + tall + "\" />"))), 2);
    EXPECT_EQ(pages(convert(writeHtml("wide.html", "<img src=\"" + wide + "\" />"))), 1);
    EXPECT_EQ(pages(convert(writeHtml("forced.html", "<img src=\"" + tall + "\" />"), false, 0.5f)), 1);
}

// Pictures beside the report are embedded; remote ones are never fetched, and
// scripts are not run or shown.
TEST_F(Html2PdfTest, LocalImagesOnlyAndNoScripts)
{
    QDir(dir.path()).mkdir("img");
    const QString logo = image("img/logo.png", 120, 40);
    const QString chart = image("chart.png", 300, 200);
    // One picture is named relative to the report and one by its full path; both must be found.
    const QString html = writeHtml("r.html", "<p><img src=\"" + logo + "\" /></p>"
                                   "<p><img src=\"" + dir.filePath(chart) + "\" /></p>"
                                   "<p><img src=\"http://127.0.0.1:9/remote.png\" /></p>"
                                   "<script>document.write('Scripted')</script><p>Body text</p>");
    const QString pdf = convert(html);
    QStringList sizes = images(pdf);
    // Sorting makes the comparison independent of the order in which the PDF lists its images.
    sizes.sort();
    sizes.removeAll("1x1"); // the gap left for the remote picture
    EXPECT_EQ(sizes.join(' ').toStdString(), "120x40 300x200");
    const QString text = pageText(pdf, 1);
    EXPECT_TRUE(text.contains("Body text"));
    EXPECT_FALSE(text.contains("Scripted"));
}

// Reports are UTF-8, but a user's template may declare another charset.
TEST_F(Html2PdfTest, ReadsTheDeclaredCharset)
{
    // These letters have the same bytes in Latin-1 and windows-1252, so toLatin1() below fits the
    // declared charset. The first two rows declare none and must be read as UTF-8, with or without
    // a byte order mark.
    const QString text = QString::fromUtf16(u"Größe café");
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"utf8.html", "<html><body><p>" + text.toUtf8() + "</p></body></html>"},
        {"bom.html", "\xEF\xBB\xBF<html><body><p>" + text.toUtf8() + "</p></body></html>"},
        {"latin.html", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\" />"
                       "</head><body><p>" + text.toLatin1() + "</p></body></html>"},
    };
    for (const auto &c : cases) {
        const QString html = dir.filePath(c.name);
        QFile f(html);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closed before the conversion so that the bytes are on disk when the converter opens the
        // file.
        f.close();
        EXPECT_EQ(pageText(convert(html), 1).split('\n').first().trimmed(), text) << c.name;
    }
}

TEST_F(Html2PdfTest, FailuresRaiseAndWriteNothing)
{
    TfrmPDFWriter writer;
    EXPECT_THROW(writer.Convert2PDF(dir.filePath("missing.html"), dir.filePath("a.pdf")), vx::Error);
    EXPECT_FALSE(QFile::exists(dir.filePath("a.pdf")));

    const QString html = writeHtml("ok.html", "<p>Text</p>");
    // The source is fine here, but the target's folder does not exist, and the converter must
    // raise instead of returning.
    EXPECT_THROW(writer.Convert2PDF(html, dir.filePath("no/such/dir/a.pdf")), vx::Error);

    // A failed conversion leaves an earlier PDF of that name alone.
    const QString pdf = dir.filePath("kept.pdf");
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("earlier");
    f.close();
    // The source is missing, so the conversion has to fail before it touches the target.
    EXPECT_THROW(writer.Convert2PDF(dir.filePath("missing.html"), pdf), vx::Error);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "earlier");
}

// A PDF that cannot be written (a full disk, a folder in the file's place)
// is an error in words with its cause, by either way to the converter, and
// an earlier PDF of that name stays as it was.
TEST_F(Html2PdfTest, AWriteThatFailsIsToldAndTheOldPdfStays)
{
    // This is 20,000 characters of text, so that the PDF outgrows the 4096 bytes left on the disk
    // below.
    const QString html = writeHtml("report.html", QString("<p>%1</p>").arg(QString("Line ").repeated(4000)));
    QStringList warnings;
    vx::DMUserPrompts::Warning = [&warnings](const QString &t) { warnings << t; };
    bool opened = false;
    vx::DMUserPrompts::OpenDocument = [&opened](const QString &) { return opened = true; };
    // The hooks are shared by the whole program and capture locals of this test by reference. The
    // guard is declared after those locals, so it clears the hooks before they are gone.
    const auto restore = qScopeGuard([] {
        vx::DMUserPrompts::Warning = nullptr;
        vx::DMUserPrompts::OpenDocument = nullptr;
    });
    using Convert = std::function<QString(const QString &pdf)>; // what the user is told
    const struct
    {
        const char *name;
        Convert convert;
    } ways[] = {
        {"the converter",
         [&](const QString &pdf) { return vx::test::errorOf([&] { TfrmPDFWriter().Convert2PDF(html, pdf); }); }},
        {"the report command",
         [&](const QString &pdf) {
             // Each way is called twice, so warnings from the call before must not count as this
             // one's message.
             warnings.clear();
             EXPECT_FALSE(HTML2PDF(html, pdf));
             return warnings.join('\n');
         }},
    };
    vx::test::NearlyFullDisk disk(dir.filePath("disk"));
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        opened = false;
        const QString pdf = disk.folder() + "/report.pdf";
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier");
        // The old PDF must be complete before the room is measured out, or its own bytes might not
        // fit.
        old.close();
        disk.leaveRoom(4096);
        const QString told = way.convert(pdf);
        // The space is given back before the results are checked, so that the checks do not run on
        // a full disk.
        disk.release();
        EXPECT_TRUE(told.contains(disk.errorText())) << told.toStdString();
        EXPECT_EQ(vx::test::readFile(pdf), "earlier");
        EXPECT_FALSE(opened);
        // Hidden files are listed too, so that a half-written temporary file would show up. The
        // .filler is left out of the comparison; nothing but the old PDF may remain.
        QStringList left = QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(".filler");
        EXPECT_EQ(left, QStringList{"report.pdf"});

        opened = false;
        const QString folder = dir.filePath("folder.pdf");
        // The subfolder keeps the folder from being empty, so it cannot simply be removed to make
        // place for the PDF. On the second round the path exists already, which mkpath() accepts.
        ASSERT_TRUE(QDir().mkpath(folder + "/keep"));
        EXPECT_TRUE(way.convert(folder).contains(QDir::toNativeSeparators(folder)));
        EXPECT_TRUE(QFileInfo::exists(folder + "/keep"));
        EXPECT_FALSE(opened);
    }
}

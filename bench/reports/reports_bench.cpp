// Report speed on a large analysis. The analysis is the one of a site given
// as a folder of HTML pages (Python's documentation): every check of the
// analysis tree with a result, and the page checks with one sub-item per page
// (validation findings, load times, titles). Measured, best of three:
//   html     the analysis report (GenerateAnalysisReport: report files, the
//            rating chart, the body, the page)
//   pdf      that report converted to PDF
//   general  a general report of twelve stored reports, one of each kind
// and, for information, the general report's PDF. A second argument, a
// folder, keeps the reports and PDFs written.
#include "analysis/ztAnalysisReport.h"
#include "analysis/ztGeneralReportBuilder.h"
#include "analysis/ztRatingChart.h"
#include "analysis/ztReportBodies.h"
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztProjectLock.h"
#include "core/ztUtilsText.h"
#include "platform/DateTime.h"
#include "shell/GuiStartup.h"
#include "web/ThisAndThat.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// One page of the site, cut down to what the generated findings and the stored reports print: its
// address, its decoded title and the size of the whole file in bytes.
struct Page
{
    QString url;
    QString title;
    qint64 size;
};

// Walks the folder with its subfolders and skips a file that can't be opened. A missing folder
// gives an empty list, on which main stops with exit code 1.
QList<Page> readSite(const QString &folder)
{
    QList<Page> pages;
    // The dot has to match line breaks because a title may span several lines, and the lazy group
    // stops at the first closing tag.
    const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                   QRegularExpression::DotMatchesEverythingOption);
    QDirIterator it(folder, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Only the first 4096 bytes are searched. If the title doesn't close within them the match
        // fails, captured(1) is empty and the page keeps an empty title.
        const QString text = QString::fromUtf8(f.read(4096));
        const QString rel = QDir(folder).relativeFilePath(file);
        // The path below the folder becomes the path below a fixed address, so "library/os.html"
        // ends in "/damaged/library/os.html". Line breaks in the title are collapsed before its
        // entities are decoded.
        pages << Page{QStringLiteral("http://127.0.0.1:8080/damaged/") + rel,
                      DecodeHTMLEntities(title.match(text).captured(1).simplified(), true), QFileInfo(file).size()};
    }
    // The iterator promises no order. Sorting by address gives the same page the same index, and
    // with it the same made-up result, in each run over the same folder.
    std::sort(pages.begin(), pages.end(), [](const Page &a, const Page &b) { return a.url < b.url; });
    return pages;
}

// An item's text as the analysis view writes it: a table of description,
// importance, result, value and recommendation.
QString itemAnalysis(const TsviValueItem *item, const TZTProject *)
{
    // The arguments go in with one multi-argument call, which replaces the markers in a single
    // pass, so a "%1" inside an item's own text stays as it is. The "%" after "%4" has no digit
    // behind it and is printed literally. Values from 75 up get the "ok" picture.
    return QStringLiteral("<table class=\"datatbl\"><tbody>\r\n"
                          "<tr><td class=\"spalteName\">Description:</td><td>%1</td><td width=\"48\" rowspan=\"5\" "
                          "align=\"center\" valign=\"middle\"><img src=\"%2\"></td></tr>\r\n"
                          "<tr><td class=\"spalteName\">Importance:</td><td>Important</td></tr>\r\n"
                          "<tr><td class=\"spalteName\">Analysis Result:</td><td>%3</td></tr>\r\n"
                          "<tr><td class=\"spalteName\">Value:</td><td>%4 %</td></tr>\r\n"
                          "<tr><td class=\"spalteName\">Recommendation:</td><td>%5</td></tr>\r\n"
                          "</tbody></table>")
        .arg(EscapeHTML(item->Description), item->Value() >= 75 ? QStringLiteral("ok.png") : QStringLiteral("error.png"),
             EscapeHTML(item->Data), QString::number(item->Value()), EscapeHTML(item->Recommendation));
}

// Gives the items already in the project's analysis tree made-up texts and values, then adds the
// page findings, the competitors and the rating history. The project's URL must be set before,
// because it is copied into the top ten list.
void fillAnalysis(TZTProject &project, const QList<Page> &pages)
{
    TSiteAnalysisItem *a = project.AnalysisItem();
    a->Status = visCompleted;
    a->Rating = 71.25;
    a->Date = vx::Now() - 1;
    int n = 0;
    // A std::function, since the lambda calls itself for the sub-items. It captures n by
    // reference, so one counter runs through the whole tree, a parent being numbered before its
    // children.
    std::function<void(TsviValueItem *)> fill = [&](TsviValueItem *item) {
        item->Title = QStringLiteral("Check %1 of the website analysis").arg(item->ID);
        item->Description = QStringLiteral("What check %1 looks at on the site and why it matters for the ranking.").arg(item->ID);
        item->Data = QStringLiteral("Result of check %1: %2 findings on the pages of the site.").arg(item->ID).arg(n % 17);
        item->Recommendation = QStringLiteral("Recommendation for check %1.").arg(item->ID);
        // Spreads the values over 0 to 100 in a repeatable way: n = 0, 1, 2, 3 gives 0, 37, 74,
        // 10. As 101 is prime, all 101 values occur before one repeats.
        item->SetValue((n * 37) % 101);
        // Uses the same limit of 75 as the picture in itemAnalysis, so status and picture agree.
        item->OptimizationStatus = item->Value() >= 75 ? osOptimized : osNotoptimized;
        item->Ready = true;
        ++n;
        for (int i = 0; i < item->SubItems()->Count(); ++i)
            fill(item->SubItems()->Items(i));
    };
    // This has to run before the page findings are added below, or the recursion would overwrite
    // their titles, data and values with the general texts.
    for (int g = 0; g < a->Items()->Count(); ++g)
        fill(a->Items()->Items(g));
    // The page checks: one sub-item per page.
    for (int id : {257, 258, 259, 260, 261}) {
        // The tree must already hold a check for each of these IDs, as the result is used
        // directly.
        TsviValueItem *check = a->FindItem(id);
        for (int i = 0; i < pages.size(); ++i) {
            TsviValueItem *sub = check->SubItems()->Add();
            // Gives each check its own block of 65536 IDs, so findings of different checks don't
            // collide: check 257 starts at 16842752 and check 258 at 16908288.
            sub->ID = id * 65536 + i;
            sub->Title = pages[i].url;
            sub->Data = QStringLiteral("%1: %2 warnings, %3 bytes").arg(pages[i].title).arg(i % 9).arg(pages[i].size);
            // Pages 0, 3, 6 and so on score 40 and count as not optimized, the others score 100.
            // The status below follows the same test.
            sub->SetValue(i % 3 ? 100 : 40);
            sub->OptimizationStatus = i % 3 ? osOptimized : osNotoptimized;
            sub->Ready = true;
        }
    }
    // Entry 0 is the project's own site and entries 1 to 10 are the competitors. The thumbnail
    // loop in main relies on this order and starts at 1.
    TTop10Items *top = project.Top10Items();
    top->Clear();
    top->Add()->URL = project.URL;
    for (int i = 1; i <= 10; ++i) {
        TTop10Item *c = top->Add();
        c->URL = QStringLiteral("https://competitor%1.example/python/").arg(i);
        c->Title = QStringLiteral("Competitor %1 - Python documentation mirror").arg(i);
        c->Description = QStringLiteral("Tutorials and references for Python, mirror number %1.").arg(i);
    }
    // Thirty "time=rating" lines, three days apart, from 90 days ago (rating 40) to 3 days ago
    // (rating 69).
    QStringList history;
    for (int i = 0; i < 30; ++i)
        history << QStringLiteral("%1=%2")
                       .arg(vx::toQDateTime(vx::Now() - 90 + i * 3).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                       .arg(40 + i);
    project.RatingHistory()->SetList(history);
}

// A stored report of another tool: a table with a row per page.
QByteArray storedReport(const QString &kind, const QList<Page> &pages)
{
    QString rows;
    // Rows with an odd index carry the "odd" class, so the first row is plain. The number shown is
    // the index plus one.
    for (int i = 0; i < pages.size(); ++i)
        rows += QStringLiteral("<tr%1><td>%2</td><td><a href=\"%3\">%4</a></td><td class=\"zahlen\">%5</td></tr>\r\n")
                    .arg(i % 2 ? QStringLiteral(" class=\"odd\"") : QString(), QString::number(i + 1), pages[i].url,
                         EscapeHTML(pages[i].title), QString::number(pages[i].size));
    // The kind fills both places of "%1", the title and the heading. Passing the rows in the same
    // call keeps percent sequences in their addresses from being taken for markers.
    return QStringLiteral("<html><head><title>%1</title><link rel=\"stylesheet\" href=\"template_blue.css\"></head><body>"
                          "<div id=\"id_content\"><h1>%1</h1><div id=\"report_content\"><table class=\"datatbl\">"
                          "<thead><tr><td>No</td><td>URL</td><td>Size</td></tr></thead><tbody>\r\n%2</tbody></table>"
                          "</div></div></body></html>")
        .arg(kind, rows)
        .toUtf8();
}

// Returns the shortest of three wall-clock times in seconds. The work is really done three times,
// so it must be repeatable, and what the caller sees afterwards is the result of the last run.
double bestOf3(const std::function<void()> &run)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

void writeThumbnail(const QString &file, const QString &caption)
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(0xf3, 0xf6, 0xfb));
    QPainter p(&image);
    p.fillRect(0, 0, 160, 18, QColor(0x30, 0x5a, 0x9c));
    p.setPen(Qt::darkGray);
    p.drawText(QRect(8, 26, 144, 86), Qt::TextWordWrap, caption);
    // Painting must be finished before the image is saved.
    p.end();
    QDir().mkpath(QFileInfo(file).path());
    image.save(file, "JPG");
}

} // namespace

// Returns 1 if the site has no pages or a stored report can't be opened for writing. A failed PDF
// is only marked FAILED in the table and leaves the exit code at 0.
int main(int argc, char **argv)
{
    vx::gui::prepareGuiApplication();
    QApplication app(argc, argv);
    const QString site = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/doc/python3.11/html");
    const QList<Page> pages = readSite(site);
    if (pages.isEmpty()) {
        std::fprintf(stderr, "no pages in %s\n", qPrintable(site));
        return 1;
    }
    // A second argument keeps everything written in that folder, to be looked at.
    QTemporaryDir temp;
    // Without a second argument everything goes to the temporary folder, which is deleted when
    // main ends.
    const QString home = argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).absolutePath() : temp.path();
    // Both folder names end in a slash, because file names are appended to them directly.
    AppDataFolder = home + QStringLiteral("/AppData/");
    TempFolder = home + QStringLiteral("/tmp/");
    QDir().mkpath(AppDataFolder + QStringLiteral("Projects"));
    QDir().mkpath(TempFolder);
    // Keeps the reports from opening a document on the desktop and sends warnings to stderr, so
    // that the run needs nobody at the screen.
    vx::DMUserPrompts::OpenDocument = [](const QString &) { return true; };
    vx::DMUserPrompts::Warning = [](const QString &t) { std::fprintf(stderr, "warning: %s\n", qPrintable(t)); };
    TReportSources::ItemAnalysis = itemAnalysis;
    // The home-page categories as the check catalogue names them.
    TReportSources::CategoryCaption = [](int i) {
        // The categories count from 1, so 1 gives "Title Tag". A number outside the list gives an
        // empty caption.
        static const QStringList captions{QStringLiteral("Title Tag"), QStringLiteral("Domain/URL"),
                                          QStringLiteral("Meta Tags"), QStringLiteral("Page Text"),
                                          QStringLiteral("Links")};
        return captions.value(i - 1);
    };
    TReportSources::RenderRatingChart = RenderRatingChart;

    TZTProject project;
    project.SetProjectID(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
    project.URL = QStringLiteral("http://127.0.0.1:8080/damaged/index.html");
    project.Title = QStringLiteral("Python 3.11 documentation");
    project.DescriptionLong = QStringLiteral("The official documentation of Python 3.11.");
    project.SetPrimaryKeyword(QStringLiteral("python documentation"));
    project.IncludeCompetitorsDetails = true;
    fillAnalysis(project, pages);
    // The screenshots the page fetcher takes of the site and its competitors.
    writeThumbnail(TempFolder + URLToJPGFileName(project.URL), project.Title);
    for (int i = 1; i < project.Top10Items()->Count(); ++i)
        writeThumbnail(GetProjectFolder(&project) + QStringLiteral("Analysis/top_%1.jpg").arg(i),
                       project.Top10Items()->Items(i)->Title);
    project.Modified = false;
    CurrentProject = &project;

    QString report;
    const double html = bestOf3([&] { report = GenerateAnalysisReport(&project); });
    const QString pdfFile = home + QStringLiteral("/analysis.pdf");
    bool pdfOk = true;
    // HTML2PDF stands before the "&&" so that it runs, and is timed, even after a failure. One
    // failed run of the three is enough to leave pdfOk false.
    const double pdf = bestOf3([&] { pdfOk = HTML2PDF(report, pdfFile, TPdfOptions{}) && pdfOk; });

    const QString folder = ReportFolder(&project);
    const qint64 n = vx::reportMinuteNumber(project.AnalysisItem()->Date);
    // Kind 1 enters the list without a file being written for it here. The loop writes a file for
    // each further kind, all under the minute number of the analysis.
    QList<TGeneralReportEntry> entries{{1, n}};
    for (int kind = 2; kind <= kGeneralReportKinds; ++kind) {
        // The file object is destroyed at the end of each pass, which flushes and closes the
        // report before the general report is built.
        QFile f(GeneralReportEntryFile(folder, {kind, n}));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(storedReport(GeneralReportKindName(kind), pages));
        entries << TGeneralReportEntry{kind, n};
    }
    QString general;
    const double generalTime = bestOf3([&] { general = GenerateGeneralReport(&project, entries); });
    const QString generalPdf = home + QStringLiteral("/general.pdf");
    bool generalPdfOk = true;
    QElapsedTimer t;
    // Timed once, not as the best of three, since this figure is only for information.
    t.start();
    generalPdfOk = GenerateGeneralPDF(&project, entries, generalPdf);
    const double generalPdfTime = t.nsecsElapsed() / 1e9;

    int subItems = 0;
    // Counts the third level of the tree, below groups and checks, which is where a check's page
    // findings hang.
    for (int g = 0; g < project.AnalysisItem()->Items()->Count(); ++g)
        for (int e = 0; e < project.AnalysisItem()->Items()->Items(g)->SubItems()->Count(); ++e)
            subItems += project.AnalysisItem()->Items()->Items(g)->SubItems()->Items(e)->SubItems()->Count();
    std::printf("site: %lld pages; analysis: %d groups, %d page findings\n", qlonglong(pages.size()),
                int(project.AnalysisItem()->Items()->Count()), subItems);
    std::printf("%-28s %10s %12s %10s\n", "", "seconds", "size KB", "target s");
    // The sizes are whole kilobytes rounded down, so a file under 1024 bytes shows as 0.
    std::printf("%-28s %10.3f %12lld %10s\n", "analysis report (HTML)", html, QFileInfo(report).size() / 1024, "< 1");
    std::printf("%-28s %10.3f %12lld %10s%s\n", "analysis report (PDF)", pdf, QFileInfo(pdfFile).size() / 1024, "< 5",
                pdfOk ? "" : "  FAILED");
    std::printf("%-28s %10.3f %12lld %10s\n", "general report, 12 reports", generalTime,
                QFileInfo(general).size() / 1024, "< 2");
    std::printf("%-28s %10.3f %12lld %10s%s\n", "general report (PDF)", generalPdfTime,
                QFileInfo(generalPdf).size() / 1024, "-", generalPdfOk ? "" : "  FAILED");
    // The global pointer is cleared before the local project it points to is destroyed.
    CurrentProject = nullptr;
    return 0;
}

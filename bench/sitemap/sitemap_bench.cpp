// The site map generator on a large list: the XML index, the HTML site map
// and the list file "sitemap.dat" (save and load).
//   sitemap_bench [site folder] [copies]
// The list holds one URL per HTML file of the folder (default: the Python
// documentation, /usr/share/doc/python3.11/html) for each of the copies
// (default 20), as a crawl of that site would give it: titles, descriptions,
// sizes, dates and the cached page for content samples. Without the folder a
// generated site of 550 pages stands in. Prints one line of figures.
#include "core/ztGlobals.h"
#include "platform/DateTime.h"
#include "platform/TempFiles.h"
#include "sitetools/ztSiteMapOutput.h"
#include "web/ztSiteMapManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Lists the HTML files of the folder and its subfolders, sorted because the iterator promises no
// order. A missing folder gives an empty list, which makes main generate a site instead.
QStringList htmlFiles(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// Writes small pages spread over 23 section folders, for example page 25 to
// "section2/page25.html". A page that can't be written is left out of the returned list.
QStringList generatedSite(const QString &folder, int pages)
{
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < pages; ++i) {
        const QString file = folder + QStringLiteral("/section%1/page%2.html").arg(i % 23).arg(i);
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            continue;
        QByteArray body = "<html><head><title>Page " + QByteArray::number(i) + "</title></head><body>";
        for (int p = 0; p < 20; ++p)
            body += "<p>Paragraph " + QByteArray::number(p) + " of page " + QByteArray::number(i)
                    + " with some words to read &amp; count.</p>\n";
        f.write(body + "</body></html>");
        files << file;
    }
    return files;
}

// Reads the timer without resetting it, so the caller restarts it before each step.
double seconds(QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/doc/python3.11/html");
    // An argument that is zero, negative or not a number counts as one copy.
    const int copies = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
    const QString work = vx::privateTempFolder() + QStringLiteral("sitemap_bench/");
    // Clears what an interrupted earlier run may have left behind.
    QDir(work).removeRecursively();
    QDir().mkpath(work);

    QStringList files = htmlFiles(folder);
    QString root = folder;
    if (files.isEmpty()) {
        // The root has to change together with the file list, since the addresses are built from
        // paths relative to it.
        root = work + QStringLiteral("site");
        files = generatedSite(root, 550);
    }
    TLinkCheckManager m;
    m.SetBaseURL(QStringLiteral("http://127.0.0.1/"));
    const TDateTime now = vx::Now();
    for (int c = 0; c < copies; ++c) {
        for (const QString &file : std::as_const(files)) {
            const QString rel = QDir(root).relativeFilePath(file);
            // The copy number makes the addresses differ, so 550 files in 20 copies give 11000
            // distinct URLs.
            TXMLUrlItem *item = m.NewNode(QStringLiteral("http://127.0.0.1/copy%1/%2").arg(c).arg(rel));
            item->Title = QFileInfo(file).completeBaseName();
            item->Description = QStringLiteral("About ") + rel;
            item->Status = tsCompleted;
            item->StatusCode = 200;
            item->ContentType = QStringLiteral("text/html");
            item->DocSize = QFileInfo(file).size();
            item->Lastmod = now;
            // One more than the number of slashes: "index.html" is on level 1, "library/os.html"
            // on level 2.
            item->Level = rel.count(QLatin1Char('/')) + 1;
            // The copies of a page share one file on disk.
            item->CachedFile = file;
        }
    }
    // The list only borrows the items, which stay with the manager, so m must outlive it.
    QList<TXMLUrlItem *> items;
    for (int i = 0; i < m.XMLUrlItems()->Count(); ++i)
        items << m.XMLUrlItems()->Items(i);
    m.DefPriority = 2;
    for (TXMLUrlItem *item : items)
        item->Priority = 2;

    QElapsedTimer t;
    t.start();
    WriteXMLSiteMap(work + QStringLiteral("sitemap.xml"), items);
    const double xml = seconds(t);

    t.restart();
    // The body is built inside the call, so the measured time covers both building and writing.
    WriteHTMLSiteMap(work + QStringLiteral("sitemap.html"), BuildSiteMapBody(items, m.BaseURL(), QStringLiteral("index.html")),
                     QStringLiteral("Site"));
    const double html = seconds(t);

    // Switched on only after the plain map has been timed. The same list is then written again,
    // and the difference between the two figures is the cost of the content samples.
    SiteMapShowContent = true;
    t.restart();
    WriteHTMLSiteMap(work + QStringLiteral("sitemap_samples.html"),
                     BuildSiteMapBody(items, m.BaseURL(), QStringLiteral("index.html")), QStringLiteral("Site"));
    const double samples = seconds(t);

    t.restart();
    m.SaveToFile(work + QStringLiteral("sitemap.dat"));
    const double save = seconds(t);
    t.restart();
    // Loading goes into a second, empty manager, so its count shows what really came back from the
    // file. Creating that manager is part of the load time.
    TLinkCheckManager back;
    back.LoadFromFile(work + QStringLiteral("sitemap.dat"));
    const double load = seconds(t);

    std::printf("urls=%d xml=%.3fs html=%.3fs html_with_samples=%.3fs dat_save=%.3fs dat_load=%.3fs dat_bytes=%lld "
                "loaded=%d\n",
                int(items.size()), xml, html, samples, save, load,
                (long long)QFileInfo(work + QStringLiteral("sitemap.dat")).size(), back.XMLUrlItems()->Count());
    QDir(work).removeRecursively();
    // The run also serves as a check: the exit code is 1 if the loaded list doesn't have as many
    // entries as the saved one.
    return back.XMLUrlItems()->Count() == items.size() ? 0 : 1;
}

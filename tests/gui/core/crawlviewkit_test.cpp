// The crawl-view kit over a hand-made crawl list: sorting of top rows with
// child rows kept in order, Find, remembered widths, icons, exports.
#include "core/ztCrawlViewKit.h"
#include "core/ztDataModuleReports.h"
#include "gui/taskplanner/ModalHelpers.h"
#include "support/NearlyFullDisk.h"
#include "support/TestEnv.h"
#include "web/ztSiteMapManager.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QHeaderView>
#include <QSettings>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Three pages of known size are put into a crawl list, the model turns them into rows, and a tree
// made by the kit shows them. The tests sort, search and export through the tree's own model, so
// they see rows in the order a user does. Child rows are added only where a test needs them. The
// manager feeds the model and the model feeds the tree, so the tree is deleted first.
class CrawlKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.SetColumns({QStringLiteral("URL"), QStringLiteral("Size")});
        // Column 1 answers with a number for sorting and with text for display. As texts, "1000"
        // would come before "20". Rows without an item and the other column get an empty value.
        model.CellData = [](const TCrawlRow &row, int column, int role) -> QVariant {
            if (!row.Item || column != 1)
                return {};
            if (role == TCrawlItemModel::SortRole)
                return QVariant::fromValue<qint64>(row.Item->DocSize);
            if (role == Qt::DisplayRole)
                return QString::number(row.Item->DocSize);
            return {};
        };
        model.SetManager(&m);
        add(QStringLiteral("http://site.test/b.html"), 300);
        add(QStringLiteral("http://site.test/a.html"), 20);
        add(QStringLiteral("http://site.test/C.html"), 1000);
        model.FlushPending(); // found items become rows in batches
        view = NewCrawlTree(nullptr, QStringLiteral("vtLinks"), &model);
    }
    void TearDown() override { delete view; }
    TXMLUrlItem *add(const QString &url, qint64 size)
    {
        TXMLUrlItem *item = m.NewNode(url);
        // Set after the node is made; CellData reads the size from the item each time it is asked,
        // so the row shows the current value.
        item->DocSize = size;
        return item;
    }
    QStringList urls() const
    {
        QStringList out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out << CrawlRowAt(view, view->model()->index(r, 0)).Item->Loc.section(QLatin1Char('/'), -1);
        return out;
    }

    vx::test::TestEnv env;
    TLinkCheckManager m;
    TCrawlItemModel model;
    QTreeView *view = nullptr;
};

} // namespace

TEST_F(CrawlKit, SortsTopRowsByTheirKeysAndKeepsChildren)
{
    EXPECT_EQ(urls(), (QStringList{"b.html", "a.html", "C.html"})); // nothing sorted at first
    TXMLUrlItem *b = m.XMLUrlItems()->Items(0);
    // Gives b.html two child rows, C.html with tag 1 and then a.html with tag 0. The tag tells
    // later which child came first.
    model.SetChildren(b, {{m.XMLUrlItems()->Items(2), 1}, {m.XMLUrlItems()->Items(1), 0}});
    view->sortByColumn(1, Qt::AscendingOrder); // numbers, not texts: 20 < 300 < 1000
    EXPECT_EQ(urls(), (QStringList{"a.html", "b.html", "C.html"}));
    view->sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(urls(), (QStringList{"C.html", "b.html", "a.html"}));
    // In descending order of size b.html (300) lies between 1000 and 20, hence row 1.
    const QModelIndex bRow = view->model()->index(1, 0);
    EXPECT_EQ(CrawlRowAt(view, view->model()->index(0, 0, bRow)).Tag, 1); // children as the view gave them
    view->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(urls().size(), 3);
}

TEST_F(CrawlKit, FindWalksFromTheSelectionAndSaysWhenNothingElseMatches)
{
    // The first flag searches downwards and the second matches case. A hit becomes the selection,
    // from which the next search starts.
    EXPECT_TRUE(FindCrawlRow(view, QStringLiteral("A.HTML"), true, false));
    EXPECT_EQ(SelectedCrawlRows(view).value(0).Item, m.XMLUrlItems()->Items(1));
    EXPECT_FALSE(FindCrawlRow(view, QStringLiteral("A.HTML"), true, true)); // match case
    // The selected row itself is no new match; nothing further down.
    EXPECT_FALSE(FindCrawlRow(view, QStringLiteral("a.html"), true, false));
    // a.html is still selected after the failed searches, so going up from it reaches b.html in
    // the row above.
    EXPECT_TRUE(FindCrawlRow(view, QStringLiteral("b.html"), false, false)); // upwards
    EXPECT_EQ(SelectedCrawlRows(view).value(0).Item, m.XMLUrlItems()->Items(0));
}

TEST_F(CrawlKit, ColumnWidthsOutsideTheRangeBecome200)
{
    QSettings s(env.path(QStringLiteral("kit.ini")), QSettings::IniFormat);
    struct Case
    {
        int stored, shown;
    } cases[] = {{15, 200}, {1500, 200}, {20, 20}, {1000, 1000}, {333, 333}};
    for (const Case &c : cases) {
        // The %d of the key pattern is the column index. Widths from 20 to 1000 are accepted,
        // limits included; 15 and 1500 give 200, not the 300 passed as the designed width.
        s.setValue(QStringLiteral("Col_1_0"), c.stored);
        // With no stored value, column 1 has to fall back to its designed width of 100.
        s.remove(QStringLiteral("Col_1_1"));
        LoadColumnWidths(view->header(), s, QStringLiteral("Col_1_%d"), {300, 100});
        EXPECT_EQ(view->header()->sectionSize(0), c.shown) << c.stored;
        EXPECT_EQ(view->header()->sectionSize(1), 100); // the designed width
    }
    view->header()->resizeSection(1, 123);
    SaveColumnWidths(view->header(), s, QStringLiteral("Col_1_%d"));
    EXPECT_EQ(s.value(QStringLiteral("Col_1_1")).toInt(), 123);
}

TEST_F(CrawlKit, ExportsTopRowsAndRefuseAMissingReport)
{
    const QString csv = env.path(QStringLiteral("out.csv"));
    // Replaces the file prompt, so the export gets its target without a dialog.
    vx::crawlkit::AskSaveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return csv; };
    TXMLUrlItem *b = m.XMLUrlItems()->Items(0);
    // The child is there to show that an export leaves it out: one caption line and three top rows
    // make 4 lines.
    model.SetChildren(b, {{m.XMLUrlItems()->Items(2), 1}});
    EXPECT_TRUE(vx::crawlkit::ExportReport(nullptr, vx::crawlkit::TExportKind::CSV, QStringLiteral("Links"), {},
                                           view->model()));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Lines end with CR LF. Skipping empty parts drops the piece after the last line end, which
    // would otherwise be counted.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 4); // captions and the three top rows, no child row
    // A report that is not there is never exported.
    EXPECT_FALSE(vx::crawlkit::ExportReport(nullptr, vx::crawlkit::TExportKind::PDF, QStringLiteral("Links"),
                                            env.path(QStringLiteral("none.html")), view->model()));
}

// Every kind of export whose file cannot be written (a full disk, a folder in
// its place) is told in a box over the view, in the program as it runs (no
// test prompts), and leaves a file of that name as it was.
TEST_F(CrawlKit, AnExportThatCannotBeWrittenIsToldAndTheOldFileStays)
{
    using vx::crawlkit::TExportKind;
    // A report larger than the room left, whose style sheets and pictures fit.
    const QString report = env.writeFile(QStringLiteral("report/links.html"),
                                         "<html><body>" + QByteArray("<p>A line of the report.</p>\n").repeated(4000)
                                             + "</body></html>");
    // A folder whose free room the test sets: release() gives room back, and leaveRoom() leaves
    // only the bytes named.
    vx::test::NearlyFullDisk disk(env.path(QStringLiteral("disk")));
    // Keeps an export from opening its result in another program during the test.
    vx::DMUserPrompts::OpenDocument = [](const QString &) { return true; };
    // The current file prompt is copied here, before the loop replaces it. The guard also restores
    // it when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([ask = vx::crawlkit::AskSaveFileName] {
        vx::DMUserPrompts::OpenDocument = nullptr;
        vx::crawlkit::AskSaveFileName = ask;
    });
    const struct
    {
        TExportKind kind;
        const char *name;
    } kinds[] = {{TExportKind::HTML, "links.html"},
                 {TExportKind::PDF, "links.pdf"},
                 {TExportKind::CSV, "links.csv"},
                 {TExportKind::Excel, "links.xlsx"},
                 {TExportKind::Word, "links.rtf"}};
    for (const auto &k : kinds) {
        const QString target = disk.folder() + QLatin1Char('/') + QString::fromLatin1(k.name);
        const QString folder = env.path(QStringLiteral("folders/") + QString::fromLatin1(k.name));
        // Each kind is tried twice: once on the full disk over an existing file, and once where a
        // folder already has the file's name.
        for (const bool full : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (full ? ": full disk" : ": a folder in its place"));
            const QString file = full ? target : folder;
            if (full) {
                // Room is needed first, to write the old file and the report's side files; only
                // then is the disk filled.
                disk.release();
                env.writeFile(QStringLiteral("disk/") + QString::fromLatin1(k.name), "old");
                // The report's style sheets and pictures are there already
                // and fit again; the report does not.
                if (k.kind == TExportKind::HTML)
                    PrepareReportFiles(disk.folder(), nullptr);
                // HTML and PDF are made from the report, which has 4000 lines of 29 bytes, about
                // 116000 bytes. With 16384 bytes left the side files fit and the report does not.
                // The other kinds get no room at all.
                const bool fromReport = k.kind == TExportKind::HTML || k.kind == TExportKind::PDF;
                disk.leaveRoom(fromReport ? 16384 : 0);
            } else {
                // The entry inside keeps the folder from being empty, so it cannot be removed as
                // an empty folder to make way for the file.
                ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/keep")));
            }
            // The path is captured by value because the prompt stays installed after this round's
            // variables are gone.
            vx::crawlkit::AskSaveFileName = [file](QWidget *, const QString &, const QString &, const QString &) {
                return file;
            };
            // Must exist before the export, since the message box waits for an answer. One answer
            // is prepared and exactly one box is expected.
            vx::test::MessageBoxAnswerer boxes({QMessageBox::Ok});
            EXPECT_FALSE(vx::crawlkit::ExportReport(nullptr, k.kind, QStringLiteral("Links"), report, view->model(),
                                                    TPdfOptions{}, -1));
            EXPECT_EQ(boxes.texts.size(), 1);
            const QString told = boxes.texts.value(0);
            if (full) {
                EXPECT_TRUE(told.contains(disk.errorText())) << told.toStdString();
                disk.release();
                // The failed export must leave the earlier content whole, neither shortened nor
                // replaced.
                EXPECT_EQ(vx::test::readFile(target), "old");
            } else {
                // The message names the path with the platform's own separators, so the expected
                // text is converted as well.
                EXPECT_TRUE(told.contains(QDir::toNativeSeparators(folder))) << told.toStdString();
                EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/keep")));
            }
        }
    }
}

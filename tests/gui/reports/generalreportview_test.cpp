// The general report view, driven as a user drives it: the available
// reports by kind, picking and ordering them, generating, deleting.
#include "ReportViewTest.h"

#include "analysis/ztGeneralReport.h"
#include "core/ztReportBrowser.h"
#include "analysis/ztReports.h"
#include "core/ztUtilsBrowser.h"

#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztProjectLock.h"
#include "platform/DateTime.h"
#include "platform/Wait.h"
#include "support/FakeMainForm.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QMimeData>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Works the general report view with real mouse and key events as well as direct model calls, over
// a small set of stored report files. SetUp writes those files before the view exists, then
// replaces warnings and confirmations with recorders. Reports go from the tree of available ones
// into an ordered selection, and generation combines the selection into one page that can be shown
// and exported. Tests identify a selected report by its kind and number, and compare the whole
// list after a change so that order counts too.
class GeneralReportView : public vx::test::ReportViewTest
{
protected:
    void SetUp() override
    {
        ReportViewTest::SetUp();
        // Five files, but three usable reports: two of kind 4 and one of kind 5. The names ending
        // in 0 and x must be left out, which the totals of 3 in the tests rely on.
        for (const char *name : {"seo_1000.html", "seo_2000.html", "linkchecker_1000.html", "seo_0.html", "seo_x.html"})
            write(QLatin1String(name), QStringLiteral("<div id=\"report_content\"><p>Content of %1</p></div>").arg(QLatin1String(name)));
        // Claims success without starting a viewer; tests that care about the opened path install
        // their own hook.
        vx::DMUserPrompts::OpenDocument = [](const QString &) { return true; };

        view = std::make_unique<TfrmGeneralReport>();
        view->Warning = [this](const QString &t) { warnings << t; };
        view->Confirm = [this](const QString &q) {
            questions << q;
            return true;
        };
        view->resize(1200, 700);
        view->show();
        // Lets the show and layout events run, since the click helpers take their positions from
        // the laid-out items.
        vx::pumpFor(50);
    }
    void TearDown() override
    {
        // Destroys the view before the base clears CurrentProject and puts the folders back.
        view.reset();
        ReportViewTest::TearDown();
    }

    void write(const QString &name, const QString &content)
    {
        QFile f(folder + name);
        // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper,
        // not the SetUp that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<html><body><h1>Stored</h1>%1</body></html>").arg(content).toUtf8());
    }

    // Kinds count from 1 and rows from 0, so kind(4) is top-level row 3. The row given to report()
    // counts from 0 within that kind: report(4, 1) is seo_2000.
    QModelIndex kind(int k) const { return view->Available->index(k - 1, 0); }
    QModelIndex report(int k, int row) const { return view->Available->index(row, 0, kind(k)); }

    // Double-click on a tree line, as a user adds a report.
    void doubleClick(const QModelIndex &index)
    {
        QTreeView *tree = view->tvHistory;
        // A line outside the visible area has a rectangle outside the viewport, and the click
        // would miss it.
        tree->scrollTo(index);
        const QRect r = tree->visualRect(index);
        // The item view reports a double-click only for the item it last saw pressed, so a plain
        // click comes first.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    }
    void clickList(int row)
    {
        QTreeView *list = view->lvReport;
        // visualRect is in viewport coordinates, so the event goes to the viewport and not to the
        // list widget itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(Selected()->index(row, 0)).center());
    }
    TSelectedReportsModel *Selected() const { return view->Selected; }
    QList<TGeneralReportEntry> entries() const { return Selected()->Entries(); }

    std::unique_ptr<TfrmGeneralReport> view;
};

} // namespace

TEST_F(GeneralReportView, GuideWhileNothingIsShown)
{
    // The guide loads asynchronously, so its HTML is read again until the text turns up or 30
    // seconds pass.
    EXPECT_TRUE(vx::waitUntil([this] {
        QString html;
        GetBrowserHTML(view->wbReport, html);
        return html.contains(QStringLiteral("Create a report as follows"));
    }, 30000));
    EXPECT_FALSE(view->acPrint->isEnabled());
    EXPECT_FALSE(view->findChild<QToolButton *>(QStringLiteral("btnExport"))->isEnabled());
}

TEST_F(GeneralReportView, KindsWithTheirReportsOrAPlaceholder)
{
    TAvailableReportsModel *m = view->Available;
    ASSERT_EQ(m->rowCount(), 12);
    EXPECT_EQ(m->data(kind(4), Qt::DisplayRole).toString(), QStringLiteral("SEO Analysis"));
    EXPECT_EQ(m->rowCount(kind(4)), 2) << "seo_0 and seo_x are not reports";
    // The number comes from the file name, and the reports stand in rising order: 1000 in row 0,
    // 2000 in row 1.
    EXPECT_EQ(m->Entry(report(4, 1))->N, 2000);
    EXPECT_TRUE(view->tvHistory->isExpanded(kind(4)));
    // A kind without reports: one placeholder line, collapsed; adding it does nothing.
    EXPECT_EQ(m->rowCount(kind(1)), 1);
    EXPECT_TRUE(m->IsPlaceholder(report(1, 0)));
    EXPECT_EQ(m->data(report(1, 0), Qt::DisplayRole).toString(), QStringLiteral("<No reports were generated>"));
    EXPECT_FALSE(view->tvHistory->isExpanded(kind(1)));
    // The placeholder has no place on screen while its kind is collapsed, so the kind is opened
    // before the double-click.
    view->tvHistory->expand(kind(1));
    doubleClick(report(1, 0));
    EXPECT_TRUE(entries().isEmpty());
    // Two reports of kind 4 and one of kind 5 make 3; placeholder lines are not counted.
    EXPECT_EQ(mainForm.status.value(1), QStringLiteral("Total available reports: 3; Selected reports: 0"));
    EXPECT_FALSE(view->acNewReport->isEnabled());
}

TEST_F(GeneralReportView, AddingPickingAndOrdering)
{
    // The tree's side: each addition goes to the end; the same report once.
    doubleClick(report(4, 1));
    doubleClick(report(5, 0));
    doubleClick(report(4, 1));
    // Three double-clicks leave two entries, because the second {4, 2000} is ignored and does not
    // move the first.
    EXPECT_EQ(entries(), (QList<TGeneralReportEntry>{{4, 2000}, {5, 1000}}));
    view->tvHistory->setCurrentIndex(report(4, 0));
    // The one button works both ways: ">" adds the current tree line, and "<" removes the current
    // list entry once the list is in use.
    EXPECT_EQ(view->Button1->text(), QStringLiteral(">"));
    QTest::mouseClick(view->Button1, Qt::LeftButton);
    EXPECT_EQ(entries(), (QList<TGeneralReportEntry>{{4, 2000}, {5, 1000}, {4, 1000}}));
    EXPECT_EQ(mainForm.status.value(1), QStringLiteral("Total available reports: 3; Selected reports: 3"));
    EXPECT_TRUE(view->acNewReport->isEnabled());

    // The list's side: the middle button removes; moves keep the selection.
    view->lvReport->setFocus();
    clickList(2);
    EXPECT_EQ(view->Button1->text(), QStringLiteral("<"));
    EXPECT_FALSE(view->acMoveDown->isEnabled());
    view->acMoveUp->trigger();
    view->acMoveUp->trigger();
    // {4, 1000} climbs from row 2 to row 0, one row per trigger, and stays current, so the second
    // trigger moves the same entry.
    EXPECT_EQ(entries(), (QList<TGeneralReportEntry>{{4, 1000}, {4, 2000}, {5, 1000}}));
    EXPECT_EQ(view->lvReport->currentIndex().row(), 0);
    EXPECT_FALSE(view->acMoveUp->isEnabled());
    view->acMoveDown->trigger();
    EXPECT_EQ(entries(), (QList<TGeneralReportEntry>{{4, 2000}, {4, 1000}, {5, 1000}}));
    // The selection followed the move down to row 1, so this removes {4, 1000} and not the entry
    // now at row 0.
    QTest::mouseClick(view->Button1, Qt::LeftButton);
    EXPECT_EQ(entries(), (QList<TGeneralReportEntry>{{4, 2000}, {5, 1000}}));

    // With a list entry selected, an addition goes before it.
    clickList(1);
    // Row 1 of the list, {5, 1000}, stays the insertion point although the tree's current line
    // changes afterwards.
    view->tvHistory->setCurrentIndex(report(4, 0));
    view->acAddNode->trigger();
    EXPECT_EQ(entries(), (QList<TGeneralReportEntry>{{4, 2000}, {4, 1000}, {5, 1000}}));
}

TEST_F(GeneralReportView, DragAndDrop)
{
    TSelectedReportsModel *list = Selected();
    list->Add({4, 2000});
    list->Add({5, 1000});
    // A tree node dropped onto an entry goes before it; the same report again is refused.
    std::unique_ptr<QMimeData> fromTree(view->Available->mimeData({report(4, 0)}));
    // Row and column -1 with a valid parent mean a drop on that item; an invalid parent means the
    // empty area below the entries. mimeData hands its object to the caller, hence the unique_ptr.
    EXPECT_TRUE(list->canDropMimeData(fromTree.get(), Qt::CopyAction, -1, -1, list->index(1, 0)));
    list->dropMimeData(fromTree.get(), Qt::CopyAction, -1, -1, list->index(1, 0));
    EXPECT_EQ(entries(), (QList<TGeneralReportEntry>{{4, 2000}, {4, 1000}, {5, 1000}}));
    // {4, 1000} is in the list by now, so the same data that was accepted a moment ago is refused.
    EXPECT_FALSE(list->canDropMimeData(fromTree.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    // A placeholder or a kind cannot be dragged.
    EXPECT_EQ(view->Available->mimeData({report(1, 0), kind(4)}), nullptr);
    // Within the list: before the entry under the mouse, or to the end below the last.
    std::unique_ptr<QMimeData> first(list->mimeData({list->index(0, 0)}));
    // No view takes part to remove the source row, so dropMimeData itself must move the entry: {4,
    // 2000} goes from row 0 to the end and the count stays at three.
    list->dropMimeData(first.get(), Qt::MoveAction, -1, -1, QModelIndex());
    EXPECT_EQ(entries(), (QList<TGeneralReportEntry>{{4, 1000}, {5, 1000}, {4, 2000}}));
    std::unique_ptr<QMimeData> last(list->mimeData({list->index(2, 0)}));
    list->dropMimeData(last.get(), Qt::MoveAction, -1, -1, list->index(0, 0));
    EXPECT_EQ(entries(), (QList<TGeneralReportEntry>{{4, 2000}, {4, 1000}, {5, 1000}}));
    std::unique_ptr<QMimeData> self(list->mimeData({list->index(1, 0)}));
    // Dropping an entry on itself must neither lose it nor double it.
    list->dropMimeData(self.get(), Qt::MoveAction, -1, -1, list->index(1, 0));
    EXPECT_EQ(entries(), (QList<TGeneralReportEntry>{{4, 2000}, {4, 1000}, {5, 1000}}));
    // An entry dragged onto the tree leaves the list; a tree node dropped on the tree does nothing.
    std::unique_ptr<QMimeData> out(list->mimeData({list->index(1, 0)}));
    EXPECT_FALSE(view->Available->canDropMimeData(fromTree.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    // The tree's model takes the entry out of the other model, the selection: {4, 1000} goes and
    // its neighbours keep their order.
    view->Available->dropMimeData(out.get(), Qt::MoveAction, -1, -1, QModelIndex());
    EXPECT_EQ(entries(), (QList<TGeneralReportEntry>{{4, 2000}, {5, 1000}}));
}

TEST_F(GeneralReportView, GenerateShowsTheCombinedReport)
{
    doubleClick(report(4, 1));
    doubleClick(report(5, 0));
    // The key event is meant for the tree, so the window is activated and the tree focused first,
    // as for a user pressing F5.
    view->activateWindow();
    view->tvHistory->setFocus();
    QTest::keyClick(view->tvHistory, Qt::Key_F5);
    // The clock stands still, so the test gets the same minute number as the view and can work out
    // the file name itself.
    const QString file = folder + QStringLiteral("general_%1.html").arg(vx::reportMinuteNumber(vx::Now()));
    ASSERT_TRUE(QFile::exists(file)) << warnings.join('\n').toStdString();
    EXPECT_TRUE(vx::waitUntil([&] { return view->wbReport->CurrentFile() == file; }, 30000));
    const QString html = QString::fromUtf8(vx::test::readFile(file));
    // The order of selection, not of kind or number, sets the order in the page: seo_2000 was
    // added first.
    EXPECT_LT(html.indexOf(QStringLiteral("Content of seo_2000")), html.indexOf(QStringLiteral("Content of linkchecker_1000")));
    EXPECT_TRUE(view->acPrint->isEnabled());
    EXPECT_TRUE(view->acExportPDF->isEnabled());
    vx::pumpFor(500);
    vx::test::saveScreenshot(view.get(), QStringLiteral("general_report_view"));
}

TEST_F(GeneralReportView, PdfExportWithThePdfStyle)
{
    doubleClick(report(4, 1));
    QStringList opened;
    vx::DMUserPrompts::OpenDocument = [&opened](const QString &f) {
        opened << f;
        return true;
    };
    const QString pdf = vx::test::reportViewHome().path(QStringLiteral("export/Report.pdf"));
    QDir().mkpath(QFileInfo(pdf).path());
    TSaveDialog::Prompt = [&pdf](const TSaveDialog &d) {
        EXPECT_EQ(d.FileName, QStringLiteral("Report.pdf"));
        return pdf;
    };
    view->GenerateReport();
    // The export command opens only with a report in the browser, and loading takes time; the
    // assertion below catches a wait that ran out.
    vx::waitUntil([this] { return view->wbReport->HasReport(); }, 30000);
    ASSERT_TRUE(view->acExportPDF->isEnabled());
    view->acExportPDF->trigger();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(opened, QStringList{pdf});
    EXPECT_TRUE(vx::test::readFile(pdf).startsWith("%PDF"));
    EXPECT_TRUE(view->isEnabled());
    const QString page = QString::fromUtf8(
        vx::test::readFile(folder + QStringLiteral("general_%1.html").arg(vx::reportMinuteNumber(vx::Now()))));
    EXPECT_TRUE(page.contains(QStringLiteral("template_blue_custom1.css")));

    // A PDF that cannot be written: a warning, nothing opened.
    opened.clear();
    QDir().mkpath(pdf + QStringLiteral(".dir"));
    // The folder ending in ".dir" exists but its subfolder "x" does not, so no file can be created
    // at this path.
    TSaveDialog::Prompt = [&pdf](const TSaveDialog &) { return pdf + QStringLiteral(".dir/x/none.pdf"); };
    view->acExportPDF->trigger();
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(GeneralReportView, PdfIsLaidOutWhileTheWindowGoesOn)
{
    doubleClick(report(4, 1));
    const QString pdf = vx::test::reportViewHome().path(QStringLiteral("export/Threaded.pdf"));
    QDir().mkpath(QFileInfo(pdf).path());
    // The home folder is shared by the whole program, so a PDF left from before could otherwise
    // satisfy the check at the end.
    QFile::remove(pdf);
    // Events the window handles while the PDF is laid out, and whether the
    // view's commands were open meanwhile.
    int handled = 0;
    bool enabledMeanwhile = false;
    QTimer timer;
    // An interval of 0 fires whenever the event loop is free, so ticks are counted only if
    // GeneratePDF lets this thread handle events.
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++handled;
        // Once true it stays true, so a single tick that finds the view enabled is enough to fail
        // the test.
        enabledMeanwhile |= view->isEnabled();
    });
    timer.start();
    EXPECT_TRUE(view->GeneratePDF(pdf)) << warnings.join('\n').toStdString();
    timer.stop();
    EXPECT_GT(handled, 0) << "the GUI thread waited without handling events";
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_TRUE(view->isEnabled());
    // A null pointer means no override cursor is left over, so a busy cursor set during the work
    // has to be taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(vx::test::readFile(pdf).startsWith("%PDF"));
}

TEST_F(GeneralReportView, DeletedReportStaysSelectedAndReportsItsError)
{
    doubleClick(report(4, 0));
    view->tvHistory->setCurrentIndex(report(4, 0));
    view->acDeleteHistory->trigger();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("seo_1000.html")));
    EXPECT_EQ(view->Available->rowCount(kind(4)), 1);
    EXPECT_EQ(mainForm.status.value(1), QStringLiteral("Total available reports: 3; Selected reports: 1"))
        << "the total stays as it was";
    // The selection holds kind and number, not the file, so the entry outlives the deletion.
    EXPECT_EQ(entries(), (QList<TGeneralReportEntry>{{4, 1000}}));
    const QString file = view->GenerateReport();
    // A missing file does not stop generation; the page carries a "Cannot read" paragraph for it.
    EXPECT_TRUE(QString::fromUtf8(vx::test::readFile(file)).contains(QStringLiteral("<p>Cannot read")));

    // A file that cannot be deleted: a warning, the node stays.
    view->tvHistory->setCurrentIndex(report(4, 0));
    // With seo_1000 gone, row 0 of kind 4 is seo_2000. A folder that is not empty takes its name,
    // so deleting it as a file fails.
    QFile::remove(folder + QStringLiteral("seo_2000.html"));
    QDir().mkpath(folder + QStringLiteral("seo_2000.html/inside"));
    view->acDeleteHistory->trigger();
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(view->Available->rowCount(kind(4)), 1);
    // A count of 1 would also fit an emptied kind, which shows one placeholder line, so the line
    // itself is checked.
    EXPECT_FALSE(view->Available->IsPlaceholder(report(4, 0)));
}

TEST_F(GeneralReportView, WithoutProjectTheViewIsNotAttached)
{
    EXPECT_TRUE(view->Attach(0));
    // The fixture still owns the project; only the global pointer is cleared, which is what Attach
    // goes by.
    CurrentProject = nullptr;
    EXPECT_FALSE(view->Attach(0));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("No project loaded. Please open an existing or create a new project.")});
    // Puts an entry in directly, so that the empty list after CloseProject proves it was cleared.
    Selected()->Add({4, 1000});
    view->CloseProject();
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(GeneralReportView, BuilderPaneSettingsAreKept)
{
    // 350 and 850 add up to the window's width of 1200, and the second view gets the same width,
    // so the 350 can be compared without scaling.
    view->Splitter1->setSizes({350, 850});
    view->acViewReportBuilder->trigger();
    EXPECT_FALSE(view->dockBuilder->isVisible());
    view->acViewReportBuilder->trigger();
    view->SaveSettings();
    // Hides the pane again after saving, so a checked action in the other view can only come from
    // the stored settings, not from this view's present state.
    view->acViewReportBuilder->trigger();
    TfrmGeneralReport other;
    other.resize(1200, 700);
    other.LoadSettings();
    other.show();
    EXPECT_TRUE(other.acViewReportBuilder->isChecked());
    EXPECT_EQ(other.Splitter1->sizes().value(0), 350);
    // The pane is hidden at this save, so loading again must also switch a visible pane off.
    view->SaveSettings();
    other.LoadSettings();
    EXPECT_FALSE(other.acViewReportBuilder->isChecked());
}

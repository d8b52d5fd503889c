// The optimisation view driven as a user drives it: the three lists, the
// status commands with the project's excluded-items list, the page tree's
// focus rule, sorting, the filter strip, exports and the stored layout.
#include "gui/optimization/OptimizationViewFixture.h"

#include "analysis/ztFilterBlock.h"
#include "analysis/ztOptimizationModels.h"
#include "platform/Settings.h"
#include "web/ztSiteMapManager.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>

namespace {

using vx::test::onModal;

// Drives the view with real mouse and key events and reads the outcome from its models, the items,
// the project's excluded list and the status text of the fake main window. A test first calls
// open, which creates and attaches the view; the helpers here read through it and would fail
// without it. Commands act on the selected row, so a clickCell comes before a click on a tool
// button. Where a command opens a dialog, its handler is queued with onModal beforehand.
// PageTreeView adds crawl results for the page tree.
class OptimizationView : public vx::test::OptimizationViewTest
{
protected:
    QStringList problemTitles() const
    {
        QStringList titles;
        // Model rows come in the order shown, so the same helper serves the sorting and the filter
        // tests.
        for (int r = 0; r < view->ProblemModel()->rowCount(); ++r)
            titles << view->ProblemModel()->ItemOf(view->ProblemModel()->index(r, 0))->Title;
        return titles;
    }
    QModelIndex overallIndex(int id, int sub = -1) const
    {
        TsviValueItem *item = fx->find(id);
        if (sub >= 0)
            item = item->SubItems()->Items(sub);
        return view->AnalysisModel()->IndexOfItem(item);
    }
};

TEST_F(OptimizationView, ListsOfTheAnalysis)
{
    open();
    // The list mixes sub-items and elements: Engine A belongs to 1025, garden chairs to 1537, and
    // Title tag is element 1793 itself. It has three rows although the status line counts six
    // elements as not optimised.
    EXPECT_EQ(problemTitles(), (QStringList{QStringLiteral("Engine A"), QStringLiteral("garden chairs"),
                                            QStringLiteral("Title tag")}));
    EXPECT_EQ(view->AnalysisModel()->rowCount(), 4);
    EXPECT_TRUE(view->vtAnalysis->isExpanded(overallIndex(1792)));
    EXPECT_EQ(mainForm.status.value(1),
              QStringLiteral("Optimized: 1 elements; Not optimized: 6 elements; Excluded: 0 elements; "
                             "Not analysed: 0 elements"));
    // The first node is selected and its details are shown.
    EXPECT_EQ(view->lblElement->text(), QStringLiteral("Technical"));
    EXPECT_EQ(view->lblDetails->text(), QStringLiteral("Select a sub-element to see its analysis data."));

    // Leaving the view drops every pointer into the analysis.
    EXPECT_TRUE(view->Deattach());
    EXPECT_EQ(view->AnalysisModel()->rowCount(), 0);
    EXPECT_EQ(view->ProblemModel()->rowCount(), 0);
    EXPECT_EQ(view->PageModel()->rowCount(), 0);
}

TEST_F(OptimizationView, DetailsShowWhatTheCheckFound)
{
    TsviValueItem *item = fx->find(1793);
    item->Data = QStringLiteral("2 broken links found.");
    // The Windows line break comes out as a plain one, and the tags in the second address have to
    // survive as typed.
    item->ExtraData = QStringLiteral("https://www.example.com/gone.html\r\nhttps://www.example.com/<b>old</b>.html");
    open(1);
    clickCell(view->vtAnalysis, overallIndex(1793));
    EXPECT_EQ(view->lblDetails->text(), QStringLiteral("2 broken links found.\n\nhttps://www.example.com/gone.html\n"
                                                       "https://www.example.com/<b>old</b>.html"));
    // A QLabel guesses its format by default and could take the b tags of a page address for
    // markup.
    EXPECT_EQ(view->lblDetails->textFormat(), Qt::PlainText) << "addresses from the site stay text";
}

TEST_F(OptimizationView, WithoutAProjectAttachRefuses)
{
    // SetUp has made a project current. The view is created by hand below because open expects
    // Attach to succeed.
    CurrentProject = nullptr;
    view = TZTCustomForm::CreateView<TfrmOptimization>();
    QString text;
    // Attach does not return until the message box is closed, so the handler must be waiting
    // already.
    onModal([&text](QWidget *w) {
        text = static_cast<QMessageBox *>(w)->text();
        static_cast<QDialog *>(w)->reject();
    });
    EXPECT_FALSE(view->Attach(1));
    EXPECT_EQ(text, QStringLiteral("No project loaded. Please open an existing or create a new project."));
}

TEST_F(OptimizationView, ExcludingAGroupExcludesEachOfItsElements)
{
    open(1);
    clickCell(view->vtAnalysis, overallIndex(1792));
    click(view->tbCommands, view->acExclude);
    for (int id : {1793, 1794, 1795})
        EXPECT_EQ(fx->find(id)->OptimizationStatus, osExcluded) << id;
    // The command passes through the group to its elements; the group's own status does not
    // change, and its ID 1792 is missing from the list below.
    EXPECT_EQ(fx->find(1792)->OptimizationStatus, osUnknown);
    EXPECT_EQ(fx->project->ExcludedItems()->List(),
              (QStringList{QStringLiteral("1793"), QStringLiteral("1794"), QStringLiteral("1795")}));
    EXPECT_TRUE(fx->project->Modified);
    // The excluded element left the problem list at once but stays in the tree.
    EXPECT_FALSE(problemTitles().contains(QStringLiteral("Title tag")));
    EXPECT_EQ(view->AnalysisModel()->data(overallIndex(1793).siblingAtColumn(acStatus)).toString(),
              QStringLiteral("Excluded"));
    // Three and not four, as the group is not counted as an element.
    EXPECT_TRUE(mainForm.status.value(1).contains(QStringLiteral("Excluded: 3 elements")));

    // Reset of an element never excluded is no error; the list loses only its own ID.
    clickCell(view->vtAnalysis, overallIndex(257));
    // Element 257 is not on the list. Reset still sets it to osUnknown and leaves the three
    // entries in place.
    click(view->tbCommands, view->acReset);
    EXPECT_EQ(fx->find(257)->OptimizationStatus, osUnknown);
    clickCell(view->vtAnalysis, overallIndex(1793));
    click(view->tbCommands, view->acReset);
    // Resetting 1793 removes that one entry; its neighbours from the same group stay excluded.
    EXPECT_EQ(fx->project->ExcludedItems()->List(), (QStringList{QStringLiteral("1794"), QStringLiteral("1795")}));
}

TEST_F(OptimizationView, ProblemListCommandsAndReopenedProject)
{
    open(0);
    clickCell(view->vtAnalysisSimple, view->ProblemModel()->IndexOfItem(fx->find(1793)));
    // Reset is not offered for this item, which is still osNotoptimized.
    EXPECT_FALSE(view->acReset->isEnabled());
    click(view->tbCommands, view->acSetOptimized);
    EXPECT_EQ(fx->find(1793)->OptimizationStatus, osOptimized);
    // Setting the status drops the row from the list at once, without a refresh by the test.
    EXPECT_EQ(problemTitles(), (QStringList{QStringLiteral("Engine A"), QStringLiteral("garden chairs")}));

    // Row 0 is now Engine A, the first sub-item of element 1025.
    clickCell(view->vtAnalysisSimple, view->ProblemModel()->index(0, 0));
    click(view->tbCommands, view->acExclude);
    EXPECT_EQ(problemTitles(), QStringList{QStringLiteral("garden chairs")});

    // What the user decided is in the project file.
    const QString file = fx->env.path(QStringLiteral("shop.sit"));
    fx->project->SaveToFile(file);
    // A second project object is used so that the checks see what went through the file, not what
    // is still in memory.
    TZTProject again;
    again.LoadFromFile(file);
    EXPECT_EQ(again.AnalysisItem()->FindItem(1793)->OptimizationStatus, osOptimized);
    EXPECT_EQ(again.AnalysisItem()->FindItem(1025)->SubItems()->Items(0)->OptimizationStatus, osExcluded);
    // The excluded sub-item is listed as 1025, the number its parent element is found by. The
    // exclusion itself is checked on the sub-item, one line up.
    EXPECT_EQ(again.ExcludedItems()->List(), QStringList{QStringLiteral("1025")});
}

TEST_F(OptimizationView, ProblemListSortsThroughTheModel)
{
    // The C locale of a test run compares code points; users have a language.
    const QLocale saved;
    // The object above, made without arguments, is a copy of the default locale in force, and the
    // last line of the test puts it back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    open(0);
    QHeaderView *header = view->vtAnalysisSimple->header();
    const auto clickHeader = [&](int section) {
        // The section position already takes scrolling into account, so five pixels to its right
        // at half height lands inside the wanted header section.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    clickHeader(pcImportance);
    EXPECT_EQ(problemTitles().first(), QStringLiteral("garden chairs")); // importance 1 before 2
    clickHeader(pcImportance);
    // A second click on the same header turns the order round: garden chairs, first a moment ago,
    // is now last.
    EXPECT_EQ(problemTitles(), (QStringList{QStringLiteral("Engine A"), QStringLiteral("Title tag"),
                                            QStringLiteral("garden chairs")}));
    clickHeader(pcProblem);
    // With English rules case does not decide, so garden chairs stands between Engine A and Title
    // tag. By code points the small g (103) would come after the capital T (84) and the row would
    // be last.
    EXPECT_EQ(problemTitles(), (QStringList{QStringLiteral("Engine A"), QStringLiteral("garden chairs"),
                                            QStringLiteral("Title tag")}));
    // Clicking a different header starts ascending again, although the previous column was left
    // descending.
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QLocale::setDefault(saved);
}

TEST_F(OptimizationView, FixOnAnItemWithoutDataWarns)
{
    // The check itself failed here, which is separate from OptimizationStatus: the item stays in
    // the problem list but has nothing to work on.
    fx->find(1793)->Status = visFailed;
    open(0);
    clickCell(view->vtAnalysisSimple, view->ProblemModel()->IndexOfItem(fx->find(1793)));
    QString text;
    onModal([&text](QWidget *w) {
        text = static_cast<QMessageBox *>(w)->text();
        static_cast<QDialog *>(w)->reject();
    });
    // Return on the selected row starts the fix, as a double click does. The key event returns
    // after the warning has been closed.
    QTest::keyClick(view->vtAnalysisSimple, Qt::Key_Return);
    EXPECT_TRUE(text.startsWith(QStringLiteral("There is no data available for optimization.")));
    EXPECT_EQ(fx->find(1793)->OptimizationStatus, osNotoptimized);
}

TEST_F(OptimizationView, FixFromTheProblemListThroughTheDialog)
{
    fx->project->LocationType = tlLocal;
    fx->project->LocalFolder = fx->env.path(QStringLiteral("site"));
    fx->project->DefaultPage = QStringLiteral("index.html");
    fx->env.writeFile(QStringLiteral("site/index.html"), "<html></html>");
    // Code 1 opens the project's DefaultPage, so the edited file is site/index.html whatever the
    // item's title says.
    fx->find(1793)->FixAction = 1;
    QStringList edited;
    ToolProviders().ShowHTMLEditor = [&edited](const THTMLEditorRequest &r) {
        edited << r.RemoteFile;
        return true;
    };
    open(0);
    const QModelIndex row = view->ProblemModel()->IndexOfItem(fx->find(1793));
    onModal([](QWidget *w) {
        auto *dialog = static_cast<QDialog *>(w);
        // Both presses fit into one handler because the dialog stays open when the editor returns.
        QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("btFix")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    clickCell(view->vtAnalysisSimple, row); // the first click of the double click
    QTest::mouseDClick(view->vtAnalysisSimple->viewport(), Qt::LeftButton, {},
                       view->vtAnalysisSimple->visualRect(row).center());
    // Exactly one entry, so the click followed by the double click opened the dialog a single
    // time.
    EXPECT_EQ(edited, QStringList{fx->env.path(QStringLiteral("site/index.html"))});
    // The edit made the item unknown; Close left it so and took it off the to-do list.
    EXPECT_EQ(fx->find(1793)->OptimizationStatus, osUnknown);
    EXPECT_FALSE(problemTitles().contains(QStringLiteral("Title tag")));
    EXPECT_TRUE(fx->project->Modified);
}

// ---- the page tree ---------------------------------------------------------------------------------

class PageTreeView : public OptimizationView
{
protected:
    // The crawl is filled and its hook set before a test calls open, so the page tree has its
    // pages when the view is attached. Just a.html has errors, two broken links; the home page and
    // b.html have none.
    void SetUp() override
    {
        OptimizationView::SetUp();
        crawl.SetBaseURL(QStringLiteral("https://www.example.com/"));
        addPage(QStringLiteral("https://www.example.com/"), 0, 0);
        addPage(QStringLiteral("https://www.example.com/a.html"), 0, 2);
        addPage(QStringLiteral("https://www.example.com/b.html"), 0, 0);
        // Hands out a pointer to a member of the fixture. TearDown frees the view and clears the
        // hook before crawl is destroyed, so neither can reach it afterwards.
        OptimizationHooks().CrawlSource = [this] { return &crawl; };
    }
    void addPage(const QString &url, int htmlErrors, int linkErrors)
    {
        // The node is created inside crawl and filled in place; the text/html type marks it as a
        // page.
        TXMLUrlItem *p = crawl.NewNode(url);
        p->ContentType = QStringLiteral("text/html");
        p->HTMLErrors = htmlErrors;
        p->LinkErrors = linkErrors;
    }
    // Pages are children of the single row for the site, captioned by the part after its address,
    // such as a.html. An unknown caption gives an invalid index, which callers have to check.
    QModelIndex pageRow(const QString &caption) const
    {
        const QModelIndex root = view->PageModel()->index(0, 0);
        for (int r = 0; r < view->PageModel()->rowCount(root); ++r) {
            const QModelIndex i = view->PageModel()->index(r, 0, root);
            if (i.data().toString() == caption)
                return i;
        }
        return {};
    }
    TLinkCheckManager crawl;
};

TEST_F(PageTreeView, FocusOnTheAddressMovesToTheFirstFinding)
{
    open(0);
    ASSERT_TRUE(view->vtProblems->isExpanded(view->PageModel()->index(0, 0)));
    const QModelIndex a = pageRow(QStringLiteral("a.html"));
    ASSERT_TRUE(a.isValid());
    EXPECT_EQ(a.siblingAtColumn(pgLinkValidator).data().toString(), QStringLiteral("2 broken links"));
    clickCell(view->vtProblems, a);
    // The current cell is read after posted messages have run, so the test sees where the focus
    // comes to rest and not just where the click landed.
    settle();
    const QModelIndex current = view->vtProblems->currentIndex();
    EXPECT_EQ(current.row(), a.row());
    EXPECT_EQ(current.column(), int(pgLinkValidator));
    // The cell's item is the links sub-item of that page: the commands work on it.
    ASSERT_TRUE(view->acSetOptimized->isEnabled());
    click(view->tbCommands, view->acSetOptimized);
    // Sub-item 0 of element 258 stands for a.html. The status lands there because the focus had
    // moved to the links cell of that page.
    EXPECT_EQ(fx->find(258)->SubItems()->Items(0)->OptimizationStatus, osOptimized);
    EXPECT_EQ(view->lblElement->text(), QStringLiteral("https://www.example.com/a.html"));

    // A "-" cell of another row is not a place to rest on either.
    const QModelIndex b = pageRow(QStringLiteral("b.html"));
    // This cell is in the same row as before: a.html has 0 HTML errors, so the focus goes back to
    // its 2 broken links.
    clickCell(view->vtProblems, a.siblingAtColumn(pgHTMLValidator));
    settle();
    EXPECT_EQ(view->vtProblems->currentIndex().column(), int(pgLinkValidator));

    // Without a count the first cell that is not "-" is the empty size.
    clickCell(view->vtProblems, b);
    settle();
    EXPECT_EQ(view->vtProblems->currentIndex().row(), b.row());
    EXPECT_EQ(view->vtProblems->currentIndex().column(), int(pgTotalSize));
    EXPECT_FALSE(view->acFix->isEnabled()); // no load-time result for that page
    EXPECT_TRUE(view->acLinkCopy->isEnabled());
    // Copying takes the address of the page in the current row, although the focus is on the size
    // cell and not on the address.
    QTest::keyClick(view->vtProblems, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https://www.example.com/b.html"));
}

// ---- filter ---------------------------------------------------------------------------------------

TEST_F(OptimizationView, FilterGroupFromTheDialogAndItsRemoval)
{
    open(1);
    // Fills in the dialog by keyboard and confirms it. The click on New Filter further down
    // returns once this has run and the dialog is closed.
    onModal([](QWidget *w) {
        auto *dialog = static_cast<TfrmFilterBlock *>(w);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Filter Group"));
        // A new group starts with one condition row, so the test need not add one.
        ASSERT_EQ(dialog->Rows().size(), 1);
        TFilterCondition *row = dialog->Rows().first();
        // Two steps down from the first entry reach index 2, the ColumnIndex checked below. An
        // added or moved column would shift this.
        QTest::keyClick(row->ColumnBox(), Qt::Key_Down);
        QTest::keyClick(row->ColumnBox(), Qt::Key_Down); // Importance
        QTest::keyClick(row->ConditionBox(), Qt::Key_Down);
        QTest::keyClick(row->ConditionBox(), Qt::Key_Down); // Equal
        QTest::keyClicks(row->findChild<QLineEdit *>(QStringLiteral("edValue")), QStringLiteral("very important"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    click(view->tbFilter, view->acNewFilter);
    ASSERT_EQ(view->FilterBlocks()->Count(), 1);
    const TFilterElement *e = view->FilterBlocks()->Items(0)->Elements()->Items(0);
    EXPECT_EQ(e->ColumnIndex, 2);
    EXPECT_EQ(e->ColumnTitle, QStringLiteral("Importance"));
    EXPECT_EQ(e->FilterOperator, foEqual);
    ASSERT_EQ(view->FilterStrip->Views().size(), 1);
    // The strip shows the value as typed, in small letters. The match ignores case, as the item's
    // own text is Very Important.
    EXPECT_TRUE(view->FilterStrip->Views().first()->TitleHtml().contains(QStringLiteral("very important")));
    EXPECT_EQ(view->AnalysisModel()->rowCount(), 4); // not applied yet

    click(view->tbFilter, view->acApplyFilter);
    EXPECT_TRUE(view->Filtered());
    EXPECT_TRUE(mainForm.filtered);
    // Groups without a matching element disappear as well: of four top rows one is left, holding
    // the title tag.
    ASSERT_EQ(view->AnalysisModel()->rowCount(), 1);
    EXPECT_EQ(view->AnalysisModel()->rowCount(view->AnalysisModel()->index(0, 0)), 1); // the title tag
    EXPECT_EQ(problemTitles(), QStringList{QStringLiteral("Title tag")});
    // The counts follow the filter: 0 and 1 here, against 1 and 6 for the whole analysis.
    EXPECT_TRUE(mainForm.status.value(1).startsWith(QStringLiteral("Optimized: 0 elements; Not optimized: 1 elements")));

    // Deleting the last group shows the whole lists again.
    QTest::mouseClick(view->FilterStrip->Views().first()->RemoveButton(), Qt::LeftButton);
    // Gives posted messages and deferred deletes their turn, so that the strip and both lists are
    // up to date for the checks.
    settle();
    EXPECT_FALSE(view->Filtered());
    // The filter button springs back on its own; an applied filter without groups is not kept.
    EXPECT_FALSE(view->acApplyFilter->isChecked());
    EXPECT_EQ(view->AnalysisModel()->rowCount(), 4);
    EXPECT_EQ(problemTitles().size(), 3);
    EXPECT_TRUE(view->FilterStrip->EmptyLabel()->isVisible());
}

TEST_F(OptimizationView, FilterFilesLoadSaveAndReportErrors)
{
    open(1);
    // The group is built directly in the view's list; this test is about the file, not about the
    // dialog.
    TFilterBlock *g = view->FilterBlocks()->Add();
    TFilterElement *e = g->Elements()->Add();
    e->ColumnIndex = 4;
    e->FilterOperator = foLessThan;
    e->Value = QStringLiteral("25");
    // The space, comma, equals sign and non-ASCII letter in the name must all reach the file
    // system unchanged.
    const QString file = fx->env.path(QStringLiteral("low, values = ä.filter"));
    // Answers in place of the file dialog, so nothing blocks. TearDown restores the saved
    // function, which matters because the hook is static and this one refers to locals of the
    // test.
    TfrmOptimization::SaveFileDialog = [&](QWidget *, const QString &, const QString &, const QString &) { return file; };
    click(view->tbFilter, view->acSaveFilter);
    ASSERT_TRUE(QFile::exists(file));

    // Emptied so that the group found after loading can have come from nowhere but the file.
    view->FilterBlocks()->Clear();
    TfrmOptimization::OpenFileDialog = [&](QWidget *, const QString &, const QString &, const QString &) { return file; };
    click(view->tbFilter, view->acLoadFilter);
    ASSERT_EQ(view->FilterStrip->Views().size(), 1);
    // Loading brings the group into the strip; the lists change when it is applied.
    click(view->tbFilter, view->acApplyFilter);
    QStringList shown;
    const auto &tree = view->AnalysisModel()->Tree();
    // The loop variable has to be a reference: the distance of its address from the start of Nodes
    // gives the node's index, and a copy would have an unrelated address. IsElement then keeps
    // group rows out of the result.
    for (const auto &node : tree.Nodes)
        if (tree.IsElement(int(&node - tree.Nodes.data())))
            shown << node.Item->Title;
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Title tag"), QStringLiteral("Meta description")}));

    TfrmOptimization::OpenFileDialog = [&](QWidget *, const QString &, const QString &, const QString &) {
        return fx->env.path(QStringLiteral("missing.filter"));
    };
    QString caption;
    onModal([&caption](QWidget *w) {
        caption = w->windowTitle();
        static_cast<QDialog *>(w)->reject();
    });
    click(view->tbFilter, view->acLoadFilter);
    EXPECT_EQ(caption, QStringLiteral("Error loading filter"));
    // A failed load does not bring back the earlier group: the list ends up empty and the filter
    // is switched off.
    EXPECT_EQ(view->FilterBlocks()->Count(), 0);
    EXPECT_FALSE(view->Filtered());
}

// ---- exports and layout ---------------------------------------------------------------------------------

TEST_F(OptimizationView, ExportsTheActiveList)
{
    open(0);
    const QString file = fx->env.path(QStringLiteral("problems.csv"));
    QString proposed;
    // Records the proposed name but returns another path, so the test can check the proposal and
    // still write into its own folder.
    TfrmOptimization::SaveFileDialog = [&](QWidget *, const QString &, const QString &p, const QString &) {
        proposed = p;
        return file;
    };
    auto *exportButton = view->tbCommands->findChild<QToolButton *>(QStringLiteral("btnExport"));
    ASSERT_NE(exportButton, nullptr);
    ASSERT_TRUE(view->acExportCSV->isEnabled());
    view->acExportCSV->trigger();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("Problems found.csv")));
    // The exported file is passed to OpenDocument, which the fixture replaced with a recorder, so
    // no outside program starts.
    EXPECT_EQ(opened, QStringList{file});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(f.readAll());
    // Fields are parted by semicolons, and those containing a space are quoted, as the two-word
    // title next to the bare Category shows.
    EXPECT_TRUE(csv.contains(QStringLiteral("\"Problem Description\";Category;Document;Importance")));
    EXPECT_TRUE(csv.contains(QStringLiteral("\"Title tag data\";\"Title tag\";https://www.example.com/;\"Very Important\"")));

    // With an empty problem list there is nothing to export on this page.
    for (TsviValueItem *i : {fx->find(1793), fx->find(1025)->SubItems()->Items(0), fx->find(1537)->SubItems()->Items(0)})
        i->OptimizationStatus = osOptimized;
    // The statuses were written straight into the items, past the view's commands, so the view has
    // to be told to read them again.
    view->Refresh();
    EXPECT_FALSE(view->acExportCSV->isEnabled());
}

TEST_F(OptimizationView, StoredLayoutWithOutOfRangeWidths)
{
    {
        // The block lets go of the settings object before the view is opened and reads the stored
        // values.
        const auto settings = vx::openSettings();
        settings->beginGroup(QStringLiteral("Optimization"));
        // Widths 10 and 1500 are out of range and both give way to 200, while 333 is accepted as
        // stored. Column 3 has no entry at all.
        settings->setValue(QStringLiteral("ColA_0"), 10);
        settings->setValue(QStringLiteral("ColA_1"), 1500);
        settings->setValue(QStringLiteral("ColA_2"), 333);
        settings->setValue(QStringLiteral("acViewFilter"), false);
        settings->setValue(QStringLiteral("acViewHistory"), true);
    }
    open(1);
    QHeaderView *h = view->vtAnalysis->header();
    EXPECT_EQ(h->sectionSize(0), 200);
    EXPECT_EQ(h->sectionSize(1), 200);
    EXPECT_EQ(h->sectionSize(2), 333);
    EXPECT_EQ(h->sectionSize(3), 200); // design width
    EXPECT_FALSE(view->dockFilter->isVisible());
    EXPECT_TRUE(view->acViewHistory->isChecked());
    EXPECT_TRUE(view->dockDetails->isVisible());

    h->resizeSection(2, 260);
    // The stored false had switched the filter strip off, so this click turns it on and a true
    // must be written.
    click(view->tbCommands, view->acViewFilter);
    // Freeing the view writes the layout. The pointer is cleared next so that TearDown does not
    // free the same view again.
    TZTCustomForm::FreeView(view);
    view = nullptr;
    // Opened afresh after the view is gone, so the values read are those it left behind.
    const auto settings = vx::openSettings();
    settings->beginGroup(QStringLiteral("Optimization"));
    EXPECT_EQ(settings->value(QStringLiteral("ColA_2")).toInt(), 260);
    EXPECT_TRUE(settings->value(QStringLiteral("acViewFilter")).toBool());
}

TEST_F(OptimizationView, DetailsFollowThePagesAndTheReportPageWaitsForItsBuilder)
{
    open(1);
    // There is one details panel, moved into the splitter of whichever list page is current.
    EXPECT_EQ(view->dockDetails->parentWidget()->objectName(), QStringLiteral("splitOverall"));
    view->PageControl->setCurrentIndex(0);
    EXPECT_EQ(view->dockDetails->parentWidget()->objectName(), QStringLiteral("splitProblemsPage"));
    EXPECT_TRUE(view->tbCommands->isVisible());
    view->PageControl->setCurrentIndex(2);
    EXPECT_FALSE(view->tbCommands->isVisible());
    EXPECT_TRUE(view->tbReport->isVisible());
    EXPECT_TRUE(view->lblNoReport->isVisible());
    EXPECT_FALSE(view->acFix->isEnabled());
    // Without a builder no report can be started, although the CSV export remains on offer.
    EXPECT_FALSE(view->acNewReport->isEnabled());
    EXPECT_TRUE(view->acExportCSV->isEnabled());

    int built = 0;
    TfrmOptimization::ReportBuilder = [&](TfrmOptimization &v) {
        ++built;
        EXPECT_EQ(&v, view);
        return QString(); // no file: the page keeps its note
    };
    // Page 2 is still current from above, and setting the same index again changes nothing. Going
    // to page 1 and back makes the view enter the report page anew, now with a builder.
    view->PageControl->setCurrentIndex(1);
    view->PageControl->setCurrentIndex(2);
    EXPECT_EQ(built, 1);
    // The fixture's TearDown does not reset this hook, and the function refers to locals of the
    // test, so it has to be cleared here.
    TfrmOptimization::ReportBuilder = nullptr;
}

} // namespace

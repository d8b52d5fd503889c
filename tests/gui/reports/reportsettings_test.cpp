// The report settings dialog: filling the content tree, the boxes, moving,
// and what OK and Cancel leave in the project.
#include "analysis/ztReportBodies.h"
#include "analysis/ztReportSettings.h"

#include "core/ztClasses.h"
#include "core/ztHelp.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

using vx::test::TestEnv;

// Returns the new item so that a call can go on to set a flag or fill the item's SubItems.
TsviValueItem *add(TsviValueItems *items, int id, const char *title)
{
    TsviValueItem *i = items->Add();
    i->ID = id;
    i->Title = QLatin1String(title);
    return i;
}

// Groups A (256: a1 a2 a3), X (512, excluded), B (768: b1, b2 disabled,
// b3 excluded), C (1024: c1 and c2 both disabled); a1 has two sub-items.
class ReportSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project = std::make_unique<TZTProject>();
        TsviValueItems *groups = project->AnalysisItem()->Items();
        // Drops whatever items a new project brings, so that rows and orders in the tests depend
        // only on the groups added below.
        groups->Clear();
        TsviValueItem *a = add(groups, 256, "A");
        TsviValueItem *a1 = add(a->SubItems(), 257, "a1");
        add(a1->SubItems(), 1, "page 1");
        add(a1->SubItems(), 2, "page 2");
        // One unticked element among ticked ones makes group A open as partially checked.
        add(a->SubItems(), 258, "a2")->IncludeInReport = false;
        add(a->SubItems(), 259, "a3");
        add(groups, 512, "X");
        TsviValueItem *b = add(groups, 768, "B");
        add(b->SubItems(), 769, "b1");
        add(b->SubItems(), 770, "b2")->Disabled = true;
        add(b->SubItems(), 771, "b3");
        TsviValueItem *c = add(groups, 1024, "C");
        add(c->SubItems(), 1025, "c1")->Disabled = true;
        add(c->SubItems(), 1026, "c2")->Disabled = true;
        project->EngineSubmissionItems()->Loaded = true;
        project->IncludeTOC = false;
        project->ChartColor = 0x00FF00; // green
        // CurrentProject is a plain pointer; the fixture keeps ownership, and TearDown clears it
        // before the project is destroyed.
        CurrentProject = project.get();
        // Group X and element b3 stay in the project but are left out of the dialog's tree. Tree
        // rows and project positions therefore differ: B is row 1 in the tree but item 2 in the
        // project.
        TReportSources::IsExcludedForAllProjects = [](int id) { return id == 512 || id == 771; };
    }
    void TearDown() override
    {
        CurrentProject = nullptr;
        // The hooks in TReportSources are static and outlive the fixture, so each test hands them
        // back here.
        TReportSources::Reset();
    }

    // Gives the order of one level only, without sub-items, for comparison with a plain list.
    QStringList titles(const TsviValueItems *items) const
    {
        QStringList out;
        for (int i = 0; i < items->Count(); ++i)
            out << items->Items(i)->Title;
        return out;
    }

    // Runs EditReportSettings, letting act work on the open dialog first.
    bool edit(const std::function<void(TfrmReportSettings &)> &act)
    {
        // EditReportSettings does not return while its dialog is open, so act is queued first and
        // runs inside the dialog's event loop. It must end by clicking OK or Cancel, or the call
        // never comes back.
        QTimer::singleShot(0, [act] {
            auto *dialog = qobject_cast<TfrmReportSettings *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
        return EditReportSettings();
    }

    TestEnv env;
    std::unique_ptr<TZTProject> project;
};

// Searches at any depth by type and object name; a missing widget is reported with its name.
template <class T>
T *child(QWidget *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// A check box reacts on its box and text, not on the empty rest of its row.
void clickBox(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// An item without a box gives an invalid value, which also reads as Unchecked here. To tell the
// two apart, check the CheckStateRole value with isValid.
Qt::CheckState state(const QAbstractItemModel *m, const QModelIndex &i)
{
    return Qt::CheckState(m->data(i, Qt::CheckStateRole).toInt());
}

} // namespace

TEST_F(ReportSettings, TreeOpensWithTheProjectsChoices)
{
    TfrmReportSettings dialog;
    dialog.LoadSettings(project.get());
    const TReportContentModel *m = dialog.Content();
    // Four groups less X leave three rows: A is 0, B is 1 and C is 2.
    ASSERT_EQ(m->rowCount(), 3) << "the excluded group is left out";
    const QModelIndex a = m->index(0, 0), b = m->index(1, 0), c = m->index(2, 0);
    EXPECT_EQ(m->data(b, Qt::DisplayRole).toString(), QStringLiteral("B"));
    EXPECT_EQ(m->rowCount(b), 2) << "the excluded element is left out";
    // a1 and a3 are ticked and a2 is not, so the group is mixed.
    EXPECT_EQ(state(m, a), Qt::PartiallyChecked);
    EXPECT_EQ(state(m, m->index(1, 0, a)), Qt::Unchecked);
    // A disabled element: unchecked, and the user cannot tick it.
    const QModelIndex b2 = m->index(1, 0, b);
    EXPECT_EQ(state(m, b2), Qt::Unchecked);
    // The missing flag is what keeps a view from letting the user change the box.
    EXPECT_FALSE(m->flags(b2) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(state(m, b), Qt::PartiallyChecked) << "a disabled element counts as not ticked";
    EXPECT_EQ(state(m, c), Qt::Unchecked) << "all disabled";
    // Sub-items have no box.
    const QModelIndex page = m->index(0, 0, m->index(0, 0, a));
    EXPECT_EQ(m->data(page, Qt::DisplayRole).toString(), QStringLiteral("page 1"));
    EXPECT_FALSE(m->data(page, Qt::CheckStateRole).isValid());

    EXPECT_FALSE(child<QCheckBox>(&dialog, "chkIncludeTOC")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&dialog, "chkIncludeRatingHistory")->isChecked());
    EXPECT_EQ(dialog.ChartColor(), QColor(Qt::green));
    EXPECT_TRUE(child<QTreeView>(&dialog, "vtAnalysis")->isExpanded(a));
    dialog.show();
    vx::test::saveScreenshot(&dialog, QStringLiteral("report_settings_general"));
    // The second tab holds the content tree, so it is brought forward for the second screenshot.
    if (auto *pages = dialog.findChild<QTabWidget *>())
        pages->setCurrentIndex(1);
    vx::test::saveScreenshot(&dialog, QStringLiteral("report_settings_content"));
}

TEST_F(ReportSettings, CheckAllLeavesDisabledBoxesAndSetsGroupsDirectly)
{
    TfrmReportSettings dialog;
    // The tree is already filled without a call to LoadSettings, as the constructor takes the
    // items from CurrentProject.
    TReportContentModel *m = dialog.Content();
    m->SetAllChecked(true);
    const QModelIndex b = m->index(1, 0);
    // The group shows a full tick although b2 below it stays unticked; SetAllChecked does not work
    // the state out from the elements.
    EXPECT_EQ(state(m, b), Qt::Checked) << "set directly, not mixed";
    EXPECT_EQ(state(m, m->index(1, 0, b)), Qt::Unchecked);
    // A click on a group box follows its elements again.
    EXPECT_TRUE(m->setData(b, Qt::Checked, Qt::CheckStateRole));
    // Setting the group through setData works its state out again: b1 is ticked and b2 cannot be,
    // so the result is mixed.
    EXPECT_EQ(state(m, b), Qt::PartiallyChecked);
    m->SetAllChecked(false);
    for (int r = 0; r < m->rowCount(); ++r)
        EXPECT_EQ(state(m, m->index(r, 0)), Qt::Unchecked);
}

TEST_F(ReportSettings, OkStoresSwitchesInclusionAndOrder)
{
    const bool ok = edit([](TfrmReportSettings &d) {
        clickBox(child<QCheckBox>(&d, "chkIncludeTOC"));
        clickBox(child<QCheckBox>(&d, "chkIncludeCompetitorsDetails"));
        auto *colors = child<QComboBox>(&d, "cbChartColor");
        colors->setCurrentIndex(colors->findText(QStringLiteral("Navy")));
        // Changing the index in code does not emit activated, which stands for a choice by the
        // user, so the signal is sent by hand.
        emit colors->activated(colors->currentIndex());
        TReportContentModel *m = d.Content();
        auto *tree = child<QTreeView>(&d, "vtAnalysis");
        auto *up = child<QPushButton>(&d, "btnMoveUp");
        // B before A; inside A, a3 first; a page moved (stays the project's).
        child<QTabWidget>(&d, "pcSettings")->setCurrentIndex(1);
        // Row 1 is B, and the move swaps it with A. The rows are then B, A, C, which is why A is
        // looked up at row 1 below.
        tree->setCurrentIndex(m->index(1, 0));
        QTest::mouseClick(up, Qt::LeftButton);
        const QModelIndex a = m->index(1, 0);
        // a3 starts at row 2 and needs two moves: a1 a2 a3 becomes a1 a3 a2, then a3 a1 a2. The
        // selection follows the moved row, so the second click moves a3 again.
        tree->setCurrentIndex(m->index(2, 0, a));
        QTest::mouseClick(up, Qt::LeftButton);
        QTest::mouseClick(up, Qt::LeftButton);
        EXPECT_FALSE(up->isEnabled()) << "first of its parent";
        // a1 has slipped to row 1, behind a3, so its index is fetched again after the moves.
        const QModelIndex a1 = m->index(1, 0, a);
        // Moves page 2 above page 1 in the tree only; the project must still have the pages in
        // their old order after OK.
        tree->setCurrentIndex(m->index(1, 0, a1));
        QTest::mouseClick(up, Qt::LeftButton);
        // a2 ticked; C stays unchecked.
        m->setData(m->index(2, 0, a), Qt::Checked, Qt::CheckStateRole);
        QTest::mouseClick(child<QPushButton>(&d, "btnOK"), Qt::LeftButton);
    });
    ASSERT_TRUE(ok);
    EXPECT_TRUE(project->IncludeTOC);
    EXPECT_TRUE(project->IncludeCompetitorsDetails);
    // Navy has red 0, green 0 and blue 0x80. With blue in the highest byte that gives 0x800000.
    EXPECT_EQ(project->ChartColor, 0x800000) << "navy, stored blue-green-red";
    // Shown groups take the first places in tree order; the excluded one follows.
    const TsviValueItems *groups = project->AnalysisItem()->Items();
    // X stood second before. The three shown groups fill the places from the front, so X ends up
    // last and is not lost.
    EXPECT_EQ(titles(groups), (QStringList{"B", "A", "C", "X"}));
    const TsviValueItem *a = groups->Items(1);
    EXPECT_EQ(titles(a->SubItems()), (QStringList{"a3", "a1", "a2"}));
    EXPECT_EQ(titles(a->SubItems()->Items(1)->SubItems()), (QStringList{"page 1", "page 2"}));
    // b3 was not in the tree, yet it must survive storing and keep its place behind the shown
    // elements.
    EXPECT_EQ(titles(groups->Items(0)->SubItems()), (QStringList{"b1", "b2", "b3"}));
    EXPECT_TRUE(a->SubItems()->Items(2)->IncludeInReport);
    // Mixed counts as included; a disabled element is out; all disabled: the group is out.
    EXPECT_TRUE(groups->Items(0)->IncludeInReport);
    // b2 began with its default inclusion, so OK writes the unticked state of a disabled element
    // back to the project.
    EXPECT_FALSE(groups->Items(0)->SubItems()->Items(1)->IncludeInReport);
    EXPECT_FALSE(groups->Items(2)->IncludeInReport);
}

TEST_F(ReportSettings, CancelStoresNothing)
{
    // Changes a switch, the ticks and the order before cancelling, so that each kind of change is
    // shown to stay in the dialog.
    const bool ok = edit([](TfrmReportSettings &d) {
        clickBox(child<QCheckBox>(&d, "chkIncludeTOC"));
        d.Content()->SetAllChecked(false);
        child<QTreeView>(&d, "vtAnalysis")->setCurrentIndex(d.Content()->index(1, 0));
        QTest::mouseClick(child<QPushButton>(&d, "btnMoveUp"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&d, "btnCancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(project->IncludeTOC);
    EXPECT_EQ(titles(project->AnalysisItem()->Items()), (QStringList{"A", "X", "B", "C"}));
    EXPECT_TRUE(project->AnalysisItem()->Items()->Items(0)->IncludeInReport);
}

TEST_F(ReportSettings, WithoutProjectNothingIsStored)
{
    // Replaces the project set by SetUp. The dialog still opens, with an empty tree, and even OK
    // must make the call return false.
    CurrentProject = nullptr;
    const bool ok = edit([](TfrmReportSettings &d) {
        EXPECT_EQ(d.Content()->rowCount(), 0);
        QTest::mouseClick(child<QPushButton>(&d, "btnOK"), Qt::LeftButton);
    });
    EXPECT_FALSE(ok);
}

TEST_F(ReportSettings, HelpOpensTheDialogsTopic)
{
    QList<int> topics;
    // The handler takes the topic number in place of the real help and refers to a local list, so
    // it is removed at the end.
    SetHelpHandler([&topics](int topic) { topics << topic; });
    TfrmReportSettings dialog;
    dialog.show();
    QTest::mouseClick(child<QPushButton>(&dialog, "btnHelp"), Qt::LeftButton);
    // Comparing the whole list also shows that one click asks for help just once.
    EXPECT_EQ(topics, QList<int>{19});
    SetHelpHandler(nullptr);
}

TEST_F(ReportSettings, CatalogueIsAppliedBeforeTheTreeIsFilled)
{
    QList<int> applied;
    // The hook notes each item it is given and renames a2. The new title can only appear in the
    // tree if the hook ran before the tree was filled.
    TReportSources::InitializeItem = [&applied](TsviValueItem *item) {
        applied << item->ID;
        if (item->ID == 258)
            item->Title = QStringLiteral("a2 from the catalogue");
    };
    TfrmReportSettings dialog;
    // Each group comes before its elements, in project order. The excluded 512 and 771 are
    // included, while the pages under a1, with IDs 1 and 2, are not passed to the hook.
    EXPECT_EQ(applied, (QList<int>{256, 257, 258, 259, 512, 768, 769, 770, 771, 1024, 1025, 1026}));
    EXPECT_EQ(dialog.Content()->data(dialog.Content()->index(1, 0, dialog.Content()->index(0, 0)), Qt::DisplayRole),
              QStringLiteral("a2 from the catalogue"));
}

// The optimisation item dialog: which buttons it offers, how its endings set
// the item and the project's excluded-items list, and fixes through it.
#include "gui/optimization/OptimizationViewFixture.h"

#include "analysis/ztNoFixEditor.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using vx::test::onModal;

// Checks the item dialog in two ways: built directly and filled by SetItem to read its widgets, or
// run modally through show, which queues the button presses and passes on the result of
// ShowNoFixEditor. In the endings tested, Exclude and Set Optimized return true, while Close and a
// tool that takes over return false. SetUp points a local project at a folder with one page, so
// fixes find or miss their file without a server.
class NoFixEditor : public vx::test::OptimizationViewTest
{
protected:
    void SetUp() override
    {
        OptimizationViewTest::SetUp();
        item = fx->find(1793);
        item->Title = QStringLiteral("https://www.example.com/index.html");
        item->Recommendation = QStringLiteral("Shorten the title.");
        item->FixAction = 9;
        fx->project->LocationType = tlLocal;
        fx->project->LocalFolder = fx->env.path(QStringLiteral("site"));
        fx->env.writeFile(QStringLiteral("site/index.html"), "<html></html>");
    }

    // Shows the dialog for the item and lets `act` press its buttons.
    bool show(const std::function<void(TfrmNoFixEditor *)> &act)
    {
        onModal([act](QWidget *w) {
            auto *dialog = qobject_cast<TfrmNoFixEditor *>(w);
            ASSERT_NE(dialog, nullptr);
            act(dialog);
        });
        return ShowNoFixEditor(item, nullptr);
    }
    // A failed ASSERT leaves press alone, not the calling test, so the name is printed to tell
    // which button was meant.
    static void press(QWidget *dialog, const char *name)
    {
        QWidget *button = dialog->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    TsviValueItem *item = nullptr;
};

TEST_F(NoFixEditor, ShowsTheBrokenLinksBelowTheResult)
{
    // Uses the links element when the fixture has one, else the title item; the text is put
    // together the same way for both.
    TsviValueItem *links = fx->find(258) ? fx->find(258) : item;
    links->Data = QStringLiteral("2 broken links found.");
    // The line break at the end must not show up as an empty last line; the result and the
    // addresses are parted by one blank line.
    links->ExtraData = QStringLiteral("https://www.example.com/gone.html\nhttps://www.example.com/old.html\n");
    TfrmNoFixEditor dialog(fx->project.get());
    dialog.SetItem(links);
    EXPECT_EQ(dialog.findChild<QPlainTextEdit *>(QStringLiteral("reData"))->toPlainText(),
              QStringLiteral("2 broken links found.\n\nhttps://www.example.com/gone.html\nhttps://www.example.com/old.html"));
}

TEST_F(NoFixEditor, ShowsTheItem)
{
    TfrmNoFixEditor dialog(fx->project.get());
    dialog.SetItem(item);
    // Children of a hidden window report isVisible() as false, so the dialog is shown before the
    // visibility checks.
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Optimization Item: https://www.example.com/index.html"));
    EXPECT_EQ(dialog.findChild<QPlainTextEdit *>(QStringLiteral("reRecommendation"))->toPlainText(),
              QStringLiteral("Shorten the title."));
    EXPECT_EQ(dialog.FixButton()->text(), QStringLiteral("Fix the problem"));
    EXPECT_TRUE(dialog.ViewModeBox()->isVisible());
    EXPECT_FALSE(dialog.ViewModeBox()->isChecked());

    // Without access to the site's files: details only, no read-only box.
    fx->project->NoAccess = true;
    // Set again so that the dialog picks up the changed project flag; the caption of Fix and the
    // box follow from it.
    dialog.SetItem(item);
    EXPECT_EQ(dialog.FixButton()->text(), QStringLiteral("View the element details"));
    EXPECT_FALSE(dialog.ViewModeBox()->isVisible());

    // Codes that open no page have no read-only box; an optimised item no "Set Optimized".
    fx->project->NoAccess = false;
    item->FixAction = 7;
    item->OptimizationStatus = osOptimized;
    dialog.SetItem(item);
    EXPECT_EQ(dialog.FixButton()->text(), QStringLiteral("View/Edit the element"));
    EXPECT_FALSE(dialog.ViewModeBox()->isVisible());
    EXPECT_FALSE(dialog.findChild<QWidget *>(QStringLiteral("btOptimized"))->isVisible());
}

TEST_F(NoFixEditor, EndingsSetTheStatusAndTheExcludedList)
{
    // Excluding writes two places, the item's status and the project's list, where the item stands
    // as its ID in text form.
    EXPECT_TRUE(show([](TfrmNoFixEditor *d) { press(d, "btExclude"); }));
    EXPECT_EQ(item->OptimizationStatus, osExcluded);
    EXPECT_EQ(fx->project->ExcludedItems()->List(), QStringList{QStringLiteral("1793")});

    // Starts from the excluded item of the step above: marking it optimised also takes 1793 off
    // the list.
    EXPECT_TRUE(show([](TfrmNoFixEditor *d) { press(d, "btOptimized"); }));
    EXPECT_EQ(item->OptimizationStatus, osOptimized);
    EXPECT_EQ(fx->project->ExcludedItems()->Count(), 0);

    // Code 0 offers no fix, so the button is hidden and Close leaves the status as it was.
    item->FixAction = 0;
    item->OptimizationStatus = osNotoptimized;
    EXPECT_FALSE(show([](TfrmNoFixEditor *d) {
        EXPECT_FALSE(d->FixButton()->isVisible());
        press(d, "btnCancel");
    }));
    EXPECT_EQ(item->OptimizationStatus, osNotoptimized);
}

TEST_F(NoFixEditor, CloseAfterAnEditReturnsFalse)
{
    QStringList edits;
    ToolProviders().ShowHTMLEditor = [&edits](const THTMLEditorRequest &r) {
        edits << QStringLiteral("%1 %2").arg(r.RemoteFile).arg(r.FixAction);
        return true;
    };
    QString image;
    EXPECT_FALSE(show([&image](TfrmNoFixEditor *d) {
        press(d, "btFix");
        EXPECT_TRUE(d->isVisible()); // the dialog stays open after the tool
        press(d, "btnCancel");
    }));
    EXPECT_EQ(edits, QStringList{fx->env.path(QStringLiteral("site/index.html")) + QStringLiteral(" 9")});
    // The result is false although the item was edited, so a caller has to look at the status to
    // notice the edit.
    EXPECT_EQ(item->OptimizationStatus, osUnknown);
    EXPECT_TRUE(fx->project->Modified);
    // The editor works on a copy in the analysis work folder, which keeps the page's file name.
    EXPECT_TRUE(QFile::exists(AnalysisWorkFolder(fx->project.get()) + QStringLiteral("index.html")));
}

TEST_F(NoFixEditor, MissingToolsAndFailedFetchesAreReported)
{
    QStringList messages;
    const auto closeBox = [&messages](QWidget *box) {
        messages << static_cast<QMessageBox *>(box)->text();
        static_cast<QDialog *>(box)->reject();
    };
    EXPECT_FALSE(show([&](TfrmNoFixEditor *d) {
        // Armed right before the press: the item dialog is modal too, so the timer has to fire
        // while the box is on top, and that happens inside the click.
        onModal(closeBox);
        press(d, "btFix"); // no HTML editor in the program yet
        press(d, "btnCancel");
    }));
    ToolProviders().ShowHTMLEditor = [](const THTMLEditorRequest &) { return true; };
    // No such file exists in the site folder, so the editor now offered is not reached and the
    // fetch fails instead.
    item->Title = QStringLiteral("https://www.example.com/gone.html");
    EXPECT_FALSE(show([&](TfrmNoFixEditor *d) {
        onModal(closeBox);
        press(d, "btFix");
        press(d, "btnCancel");
    }));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("The tool for this item is not available yet."));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Could not open remote file \"") + fx->env.path(QStringLiteral("site/gone.html"))))
        << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("Possible reasons:")));
    // Neither failure counts as an edit: the item stays on the to-do list and the project keeps
    // its access.
    EXPECT_EQ(item->OptimizationStatus, osNotoptimized);
    EXPECT_FALSE(fx->project->NoAccess);
}

TEST_F(NoFixEditor, ToolThatTakesOverClosesTheDialog)
{
    item->FixAction = 6;
    int shown = 0;
    ToolProviders().ShowSiteMapGenerator = [&shown] {
        ++shown;
        // The dialog is gone before the tool starts, so no modal window blocks the generator.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    };
    // No press of Close is needed: show returns because Fix itself ends the dialog.
    EXPECT_FALSE(show([](TfrmNoFixEditor *d) { press(d, "btFix"); }));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(item->OptimizationStatus, osUnknown);
}

} // namespace

// The element and record dialogs of the robots.txt editors, driven as a user
// would: the known-robots list, working copies that Cancel throws away,
// record placement, and what keeps OK off.
#include "RobotsTestSupport.h"

#include "sitetools/ztRobotsElement.h"
#include "sitetools/ztRobotsItemEdit.h"
#include "support/Screenshots.h"
#include "web/ztRobotsFile.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QFile>
#include <QTest>

namespace {

using vx::test::onNextModal;

// Runs the record and element dialogs on the prompts and test home of the shared fixture. A dialog
// that a test builds itself is filled and read through its named controls. One that opens from a
// click or from EditRobotsElement is modal, so its handler has to be queued with onNextModal
// before the call that opens it. The confirm flag decides the answer to a deletion question, and
// the questions list keeps each text asked.
class RobotsDialogs : public vx::test::RobotsFixture
{
protected:
    // Opening with WriteOnly truncates, so the text replaces whatever list was there. A failed
    // ASSERT_TRUE returns from this helper alone: the failure is recorded, but the calling test
    // goes on.
    void writeKnownRobots(const QByteArray &AText)
    {
        QFile f(RobotsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AText);
    }
    // The exclusion element (User-agent *, Disallow /x).
    static void fillGroup(TZTRobotsElement &AElement)
    {
        // The agent is added before the path, and the tests count on that order: row 0 is the
        // robot, row 1 the path.
        AElement.Records.AddAgent()->Name = QStringLiteral("*");
        AElement.Records.AddDisallow()->Name = QStringLiteral("/x");
    }
    // Copies the element into a fresh file object and returns the first generated line alone. For
    // a group that is its User-agent line, so the Disallow line has to be checked some other way,
    // such as by the record count. When nothing is generated, value(0) gives an empty string
    // instead of reading past the end.
    static QString lineOf(const TZTRobotsElement &AElement)
    {
        TZTRobotsFile file;
        AElement.AssignTo(*file.Add());
        return file.Generate().value(0);
    }
};

TEST_F(RobotsDialogs, KnownRobotsAndTheirComments)
{
    // Without robots.dat only "*" is offered; confirmed at once it is all robots.
    QFile::remove(RobotsFile);
    {
        TfrmRobotsItemEditor dialog;
        TZTRobotsRecord record;
        record.ItemType = RobotsUserAgent;
        // True stands for a new record; the existing records further down are filled with false.
        dialog.Fill(record, true);
        EXPECT_EQ(vx::test::child<QComboBox>(&dialog, "cbRobots")->count(), 1);
        EXPECT_EQ(vx::test::child<QComboBox>(&dialog, "cbRobots")->itemText(0), QStringLiteral("*"));
        EXPECT_TRUE(vx::test::child<QPushButton>(&dialog, "btnOK")->isEnabled());
        dialog.WriteTo(record);
        TZTRobotsElement element;
        // lineOf takes a whole element, so the record is wrapped in one. Nobody typed a comment:
        // the text after the hash has to come from the dialog itself.
        record.AssignTo(*element.Records.Add());
        EXPECT_EQ(lineOf(element), QStringLiteral("User-agent: * # All robots"));
    }

    // The sample mixes a bare name, a blank line, and a name with a comment and a CRLF ending. The
    // three entries expected below are the star and the two names; the blank line adds none, and
    // neither does mybot, which shows as the current text without being in the file.
    writeKnownRobots("examplebot\n\nexamplebot2 # Example crawler\r\n");
    TfrmRobotsItemEditor dialog;
    TZTRobotsRecord existing{RobotsUserAgent, QStringLiteral("mybot"), QStringLiteral("mine")};
    dialog.Fill(existing, false);
    QComboBox *robots = vx::test::child<QComboBox>(&dialog, "cbRobots");
    EXPECT_EQ(robots->count(), 3);
    EXPECT_EQ(robots->currentText(), QStringLiteral("mybot"));
    EXPECT_EQ(vx::test::child<QLineEdit>(&dialog, "edAgentComments")->text(), QStringLiteral("mine"));
    struct Case
    {
        int index;
        const char *robot, *comment;
    };
    // Choosing an entry replaces the comment, so "mine" is gone after the first step. A robot
    // listed without a comment gets its own name as the comment, as examplebot does.
    for (const Case &c : {Case{1, "examplebot", "examplebot"}, Case{2, "examplebot2", "Example crawler"}}) {
        robots->setCurrentIndex(c.index);
        EXPECT_EQ(robots->currentText(), QLatin1String(c.robot));
        EXPECT_EQ(vx::test::child<QLineEdit>(&dialog, "edAgentComments")->text(), QLatin1String(c.comment));
    }
    // Typing changes only the robot.
    robots->setEditText(QString());
    // A record needs a robot name, so clearing the field turns OK off until something is typed.
    EXPECT_FALSE(vx::test::child<QPushButton>(&dialog, "btnOK")->isEnabled());
    // Index 2 was chosen last, so its comment is the one that has to survive the typing.
    QTest::keyClicks(robots, QStringLiteral("otherbot"));
    EXPECT_EQ(vx::test::child<QLineEdit>(&dialog, "edAgentComments")->text(), QStringLiteral("Example crawler"));
    EXPECT_TRUE(vx::test::child<QPushButton>(&dialog, "btnOK")->isEnabled());
    dialog.WriteTo(existing);
    EXPECT_EQ(existing.Name, QStringLiteral("otherbot"));
    vx::test::saveScreenshot(&dialog, QStringLiteral("robots_record_dialog"));
}

TEST_F(RobotsDialogs, DisallowPageAndLineBreaks)
{
    TfrmRobotsItemEditor dialog;
    // The type is given in capitals: the path page must still be chosen, so the comparison may not
    // depend on case.
    TZTRobotsRecord record{QStringLiteral("DISALLOW"), QString(), QString()};
    dialog.Fill(record, true);
    EXPECT_EQ(vx::test::child<QStackedWidget>(&dialog, "pcRecord")->currentWidget(), vx::test::child<QWidget>(&dialog, "tsDisallow"));
    // An empty path allows every path.
    EXPECT_TRUE(vx::test::child<QPushButton>(&dialog, "btnOK")->isEnabled());
    // A line break would end the comment and turn the rest into a directive of its own in
    // robots.txt. The dialog has to refuse it, and to accept the field again once the break is
    // gone.
    vx::test::child<QLineEdit>(&dialog, "edPathComments")->setText(QStringLiteral("a\nUser-agent: evil"));
    EXPECT_FALSE(vx::test::child<QPushButton>(&dialog, "btnOK")->isEnabled());
    vx::test::child<QLineEdit>(&dialog, "edPathComments")->setText(QStringLiteral("ok"));
    EXPECT_TRUE(vx::test::child<QPushButton>(&dialog, "btnOK")->isEnabled());

    // Any other type shows the robot page.
    TZTRobotsRecord other{QStringLiteral("Allow"), QStringLiteral("x"), QString()};
    TfrmRobotsItemEditor second;
    second.Fill(other, false);
    EXPECT_EQ(vx::test::child<QStackedWidget>(&second, "pcRecord")->currentWidget(), vx::test::child<QWidget>(&second, "tsUserAgent"));
}

TEST_F(RobotsDialogs, CancelledRecordLeavesNothing)
{
    QFile::remove(RobotsFile);
    TfrmRobotsElement dialog;
    TZTRobotsElement element;
    fillGroup(element);
    dialog.Fill(element, false);
    for (QPushButton *button : {vx::test::child<QPushButton>(&dialog, "btnAddRobot"), vx::test::child<QPushButton>(&dialog, "btnAddPath")}) {
        // The click returns after the modal dialog has closed, so the handler must be waiting
        // before it.
        onNextModal<TfrmRobotsItemEditor>([](TfrmRobotsItemEditor *d) { d->reject(); });
        button->click();
        // Both rounds start from the same two records. A record left behind by the first cancelled
        // dialog would raise the count to 3 here or in the second round.
        EXPECT_EQ(dialog.WorkingCopy().Records.Count(), 2);
        EXPECT_EQ(vx::test::child<QTreeView>(&dialog, "lvRecords")->model()->rowCount(), 2);
    }
}

TEST_F(RobotsDialogs, AddedRobotStandsBetweenAgentsAndPaths)
{
    QFile::remove(RobotsFile);
    TfrmRobotsElement dialog;
    TZTRobotsElement element;
    fillGroup(element);
    dialog.Fill(element, false);
    onNextModal<TfrmRobotsItemEditor>([](TfrmRobotsItemEditor *d) {
        // Just the robot is changed. The comment stays as the dialog prefilled it, which is why
        // the new row reads "All robots" beside newbot.
        vx::test::child<QComboBox>(d, "cbRobots")->setEditText(QStringLiteral("newbot"));
        vx::test::child<QPushButton>(d, "btnOK")->click();
    });
    vx::test::child<QPushButton>(&dialog, "btnAddRobot")->click();
    QAbstractItemModel *rows = vx::test::child<QTreeView>(&dialog, "lvRecords")->model();
    // Stops the test here if the row is missing, since the checks below read rows by fixed index.
    ASSERT_EQ(rows->rowCount(), 3);
    // The columns are type, name and comment. The new robot goes in at row 1, after the star at 0,
    // and pushes /x to row 2: the User-agent lines of a group stand ahead of its paths.
    EXPECT_EQ(rows->index(1, 0).data().toString(), QStringLiteral("User-agent"));
    EXPECT_EQ(rows->index(1, 1).data().toString(), QStringLiteral("newbot"));
    EXPECT_EQ(rows->index(1, 2).data().toString(), QStringLiteral("All robots"));
    EXPECT_EQ(rows->index(2, 1).data().toString(), QStringLiteral("/x"));
    // The element itself waits for OK.
    EXPECT_EQ(element.Records.Count(), 2);
    // Until this call the dialog works on its own copy; WriteTo is what carries the third record
    // into the element.
    dialog.WriteTo(element);
    EXPECT_EQ(element.Records.Count(), 3);
    EXPECT_EQ(element.Records.Items(1)->Name, QStringLiteral("newbot"));
    vx::test::saveScreenshot(&dialog, QStringLiteral("robots_element_dialog"));
}

TEST_F(RobotsDialogs, DeletingRecordsAndCancelling)
{
    TZTRobotsElement element;
    fillGroup(element);
    onNextModal<TfrmRobotsElement>([this](TfrmRobotsElement *d) {
        QTreeView *list = vx::test::child<QTreeView>(d, "lvRecords");
        list->selectAll();
        // The answer No has to leave both rows in place. The selection is not made again before
        // the second call, so it also has to survive the refusal.
        confirm = false;
        d->DeleteRecords();
        EXPECT_EQ(list->model()->rowCount(), 2);
        confirm = true;
        d->DeleteRecords();
        // The last record gone: OK waits for a new one.
        EXPECT_EQ(list->model()->rowCount(), 0);
        EXPECT_FALSE(vx::test::child<QPushButton>(d, "btnOK")->isEnabled());
        // With the list empty there is nothing to edit either.
        EXPECT_FALSE(vx::test::child<QPushButton>(d, "btnEdit")->isEnabled());
        vx::test::child<QPushButton>(d, "btnCancel")->click();
    });
    // The call returns once the queued handler has clicked Cancel, and reports false. The dialog's
    // copy was empty by then, yet the element keeps both records.
    EXPECT_FALSE(EditRobotsElement(&element, false));
    EXPECT_EQ(lineOf(element), QStringLiteral("User-agent: *"));
    EXPECT_EQ(element.Records.Count(), 2);
    // One question for each DeleteRecords call, not one for each of the two selected records.
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(RobotsDialogs, PagesAndWhatEnablesOK)
{
    TfrmRobotsElement dialog;
    TZTRobotsElement element;
    element.ElementType = reSitemap;
    dialog.Fill(element, true);
    EXPECT_TRUE(vx::test::child<QComboBox>(&dialog, "cbElementType")->isEnabled());
    EXPECT_EQ(vx::test::child<QStackedWidget>(&dialog, "pcElement")->currentWidget(), vx::test::child<QWidget>(&dialog, "tsSitemap"));
    vx::test::child<QLineEdit>(&dialog, "edURL")->setText(QStringLiteral("www.example.com/sitemap.xml"));
    EXPECT_FALSE(vx::test::child<QPushButton>(&dialog, "btnOK")->isEnabled());
    EXPECT_FALSE(dialog.BrowseAction()->isEnabled());
    vx::test::child<QLineEdit>(&dialog, "edURL")->setText(QStringLiteral("http://www.example.com/sitemap.xml"));
    EXPECT_TRUE(vx::test::child<QPushButton>(&dialog, "btnOK")->isEnabled());
    EXPECT_TRUE(dialog.BrowseAction()->isEnabled());
    vx::test::saveScreenshot(&dialog, QStringLiteral("robots_element_sitemap"));

    // The enum value serves as the combo index, so the entries of the combo must stand in the
    // order of the enum.
    vx::test::child<QComboBox>(&dialog, "cbElementType")->setCurrentIndex(reComment);
    EXPECT_EQ(vx::test::child<QStackedWidget>(&dialog, "pcElement")->currentWidget(), vx::test::child<QWidget>(&dialog, "tsComments"));
    EXPECT_FALSE(vx::test::child<QPushButton>(&dialog, "btnOK")->isEnabled());
    vx::test::child<QLineEdit>(&dialog, "edComments")->setText(QStringLiteral("hello"));
    EXPECT_TRUE(vx::test::child<QPushButton>(&dialog, "btnOK")->isEnabled());

    // A custom name is taken as typed, blanks and all; a line break is refused.
    vx::test::child<QComboBox>(&dialog, "cbElementType")->setCurrentIndex(reCustom);
    EXPECT_FALSE(vx::test::child<QPushButton>(&dialog, "btnOK")->isEnabled());
    vx::test::child<QLineEdit>(&dialog, "edName")->setText(QStringLiteral("bad name"));
    EXPECT_TRUE(vx::test::child<QPushButton>(&dialog, "btnOK")->isEnabled());
    // The part after the break would be written as a separate Disallow line, so a value is held to
    // the same rule as a comment.
    vx::test::child<QLineEdit>(&dialog, "edValue")->setText(QStringLiteral("x\r\nDisallow: /"));
    EXPECT_FALSE(vx::test::child<QPushButton>(&dialog, "btnOK")->isEnabled());
    vx::test::child<QLineEdit>(&dialog, "edValue")->setText(QStringLiteral(" x "));
    dialog.WriteTo(element);
    EXPECT_EQ(element.ElementType, reCustom);
    EXPECT_EQ(element.Name, QStringLiteral("bad name"));
    EXPECT_EQ(element.Value, QStringLiteral(" x "));

    // The texts typed on the other pages do not count here: an exclusion group needs records, and
    // this one has none.
    vx::test::child<QComboBox>(&dialog, "cbElementType")->setCurrentIndex(reExclusion);
    EXPECT_FALSE(vx::test::child<QPushButton>(&dialog, "btnOK")->isEnabled());

    // An existing element keeps its type.
    TfrmRobotsElement existing;
    existing.Fill(element, false);
    EXPECT_FALSE(vx::test::child<QComboBox>(&existing, "cbElementType")->isEnabled());
    EXPECT_EQ(vx::test::child<QComboBox>(&existing, "cbElementType")->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(vx::test::child<QLineEdit>(&existing, "edName")->text(), QStringLiteral("bad name"));
}

} // namespace

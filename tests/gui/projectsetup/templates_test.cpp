// Templates: the editor's name check, the browser that shows what another
// program saved into the templates folder, the picker and the input prompt
// with its history.
#include "SetupFixture.h"

#include "core/ztProjectLock.h"
#include "core/ztTemplates.h"
#include "core/ztInputQueryDlg.h"
#include "shell/ztLists.h"
#include "core/ztSelectTemplate.h"
#include "core/ztTemplateProperties.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using vx::test::SetupFixture;

namespace {

// Fixture for the template dialogs and the input prompt. It adds no state of its own: the tests
// fill their own lists, and the exception is the browser test, which works on the shared
// WebsiteTemplates file.
class Templates : public SetupFixture
{
protected:
    TWebsiteTemplateItem *addWebsite(TWebsiteTemplates *templates, const QString &name)
    {
        TWebsiteTemplateItem *t = templates->Add();
        t->Name = name;
        t->URL = QStringLiteral("http://") + name.toLower() + QStringLiteral(".example/");
        return t;
    }
};

} // namespace

TEST_F(Templates, EditorRefusesANameTakenIgnoringCaseAndKeepsItsOwn)
{
    struct Case
    {
        const char *edited; // nullptr: a new template
        const char *typed;
        bool accepted;
    };
    // The rule is that a name is trimmed and compared without regard to case, and that the edited
    // template does not count as a rival of itself. " beta " therefore clashes with "Beta", while
    // "alpha" is fine for "Alpha".
    const Case cases[] = {
        {"Alpha", "alpha", true},  // its own name in other letters
        {"Alpha", "Alpha", true},
        {"Alpha", "BETA", false},  // another template's name
        {"Alpha", " beta ", false}, // blanks do not make it another name
        {nullptr, "beta", false},
        {nullptr, "Gamma", true},
    };
    for (const Case &c : cases) {
        // The trace names the failing pair. A null pointer stands for a new template and is
        // replaced by a readable word.
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(QString::fromLatin1(c.edited ? c.edited : "(new)"), QString::fromLatin1(c.typed)).toStdString());
        // The list is built afresh for each case, because an accepted case renames an entry and
        // would spoil the next one.
        TWebsiteTemplates templates;
        addWebsite(&templates, QStringLiteral("Alpha"));
        addWebsite(&templates, QStringLiteral("Beta"));
        // A new template is already in the list, still unnamed, when its editor opens. The name
        // check therefore meets the edited entry in both cases.
        TWebsiteTemplateItem *item = c.edited ? templates.FindByName(QString::fromLatin1(c.edited)) : templates.Add();
        ASSERT_TRUE(item);
        messages.clear();
        TfrmTemplateEditor editor(item, !c.edited);
        editor.show();
        QLineEdit *name = child<QLineEdit>(&editor, "edtWebName");
        // The editor starts with the present name in the box, and keyClicks adds to what is there.
        name->clear();
        QTest::keyClicks(name, QString::fromLatin1(c.typed));
        QTest::mouseClick(child<QPushButton>(&editor, "btnOK"), Qt::LeftButton);
        EXPECT_EQ(editor.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(messages.size(), c.accepted ? 0 : 1);
        // An accepted name is stored without its outer blanks but in the letters that were typed.
        // A refused one must leave the entry as it was: the old name, or none for a new template.
        if (c.accepted)
            EXPECT_EQ(item->Name, QString::fromLatin1(c.typed).trimmed());
        else
            EXPECT_EQ(item->Name, QString::fromLatin1(c.edited ? c.edited : ""));
    }
}

TEST_F(Templates, EditorAsksAboutAnOddEmailAddress)
{
    TCustomerTemplates templates;
    TCustomerTemplateItem *item = templates.Add();
    item->Name = QStringLiteral("Client");
    TfrmTemplateEditor editor(item, false);
    editor.show();
    child<QLineEdit>(&editor, "edtCusEmail")->setText(QStringLiteral("not an address"));
    // answer is what the next question gets as its reply. With No the editor stays open and
    // nothing reaches the template.
    answer = QMessageBox::No;
    QTest::mouseClick(child<QPushButton>(&editor, "btnOK"), Qt::LeftButton);
    EXPECT_NE(editor.result(), QDialog::Accepted);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().contains(QStringLiteral("not an address")));
    EXPECT_TRUE(item->GeneralEmail.isEmpty());

    // The same editor is used again with its text unchanged. Yes is enough to store the address
    // exactly as typed, so the check warns and does not forbid.
    answer = QMessageBox::Yes;
    QTest::mouseClick(child<QPushButton>(&editor, "btnOK"), Qt::LeftButton);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(item->GeneralEmail, QStringLiteral("not an address"));
}

// Saves replace the file by a rename; the browser sees it through the folder
// watcher and shows the other program's templates.
TEST_F(Templates, BrowserShowsWhatAnotherProgramSaved)
{
    TfrmTemplates *view = TZTCustomForm::CreateView<TfrmTemplates>();
    view->resize(900, 600);
    view->show();
    TTemplateListModel *model = view->List(tpWebsites)->Model();
    // The list has to start empty, or the single row awaited below could be one that was there
    // before.
    ASSERT_EQ(model->rowCount(), 0);

    // The other program writes a file of its own and moves it over ours.
    TWebsiteTemplatesStorage other;
    addWebsite(other.Templates(), QStringLiteral("From elsewhere"));
    // The file is written in full under another name first, so the browser never finds a
    // half-written one in the place it watches.
    const QString staged = env.path(QStringLiteral("staged.template"));
    other.SaveToFile(staged);
    QProcess mv;
    mv.start(QStringLiteral("/bin/mv"), {staged, WebsiteTemplates->FileName});
    ASSERT_TRUE(mv.waitForFinished(5000));
    ASSERT_EQ(mv.exitCode(), 0);

    // The news of the change comes through the event loop, so it is awaited for up to five
    // seconds. The ASSERT after it is needed because row 0 is read next.
    EXPECT_TRUE(vx::waitUntil([&] { return model->rowCount() == 1; }, 5000));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("From elsewhere"));

    // A template added here afterwards joins it instead of replacing it.
    onModal([](QWidget *w) {
        auto *editor = qobject_cast<TfrmTemplateEditor *>(w);
        ASSERT_TRUE(editor);
        QTest::keyClicks(child<QLineEdit>(editor, "edtWebName"), QStringLiteral("Mine"));
        QTest::mouseClick(child<QPushButton>(editor, "btnOK"), Qt::LeftButton);
    });
    // NewTemplate opens the editor and returns when the handler above has closed it, by which time
    // the file has been saved.
    view->NewTemplate();
    // The result is read from disk by a storage of its own. Two entries prove that the save kept
    // the foreign one; a single entry would mean that stale data had been written over it.
    TWebsiteTemplatesStorage reread;
    reread.LoadFromFile(WebsiteTemplates->FileName);
    ASSERT_EQ(reread.Templates()->Count(), 2);
    EXPECT_TRUE(reread.Templates()->FindByName(QStringLiteral("from elsewhere")));
    EXPECT_TRUE(reread.Templates()->FindByName(QStringLiteral("MINE")));
    vx::test::saveScreenshot(view, QStringLiteral("templates_browser"));
    // Goes with CreateView at the start of the test: the view is not a local object and has to be
    // given back explicitly.
    TZTCustomForm::FreeView(view);
}

TEST_F(Templates, PickerPreselectsIgnoringCaseAndAsksBeforeReplacing)
{
    TWebsiteTemplates templates;
    addWebsite(&templates, QStringLiteral("Alpha"));
    TWebsiteTemplateItem *beta = addWebsite(&templates, QStringLiteral("Beta"));

    onModal([](QWidget *w) {
        auto *picker = qobject_cast<TfrmSelectTemplate *>(w);
        ASSERT_TRUE(picker);
        EXPECT_EQ(child<QComboBox>(picker, "cbTemplates")->currentText(), QStringLiteral("Beta"));
        vx::test::saveScreenshot(picker, QStringLiteral("template_picker"));
        QTest::mouseClick(child<QPushButton>(picker, "btnOK"), Qt::LeftButton);
    });
    // "BETA" finds "Beta" and the picker opens on it. The result is the entry itself and not a
    // copy, as the comparison of pointers shows.
    EXPECT_EQ(SelectTemplate(&templates, QStringLiteral("BETA")), beta);

    // Saving under a taken name replaces that template only when the user agrees.
    for (const auto reply : {QMessageBox::No, QMessageBox::Yes}) {
        answer = reply;
        questions.clear();
        onModal([](QWidget *w) {
            auto *picker = qobject_cast<TfrmSelectTemplate *>(w);
            ASSERT_TRUE(picker);
            child<QComboBox>(picker, "cbTemplates")->setEditText(QString());
            // "alpha" differs from the stored "Alpha" in case alone, and still counts as taken and
            // brings up the question.
            QTest::keyClicks(child<QComboBox>(picker, "cbTemplates"), QStringLiteral("alpha"));
            QTest::mouseClick(child<QPushButton>(picker, "btnOK"), Qt::LeftButton);
            // After No the picker has to be closed here, or the call that opened it would never
            // return.
            if (picker->isVisible()) // refused: the picker stays open
                QTest::mouseClick(child<QPushButton>(picker, "btnCancel"), Qt::LeftButton);
        });
        TBaseTemplateItem *target = SelectTemplateForSave(&templates, QString());
        EXPECT_EQ(questions.size(), 1);
        // Yes hands back the existing entry to be overwritten, while No followed by Cancel gives a
        // null pointer. Neither way adds an entry, so the count stays at two.
        EXPECT_EQ(target, reply == QMessageBox::Yes ? templates.FindByName(QStringLiteral("Alpha")) : nullptr);
        EXPECT_EQ(templates.Count(), 2);
    }
}

TEST_F(Templates, PromptOffersItsHistoryMostRecentFirst)
{
    const QString ident = QStringLiteral("TestPrompt");
    // "one" is entered twice with "two" in between. The repeat has to move to the front and not
    // appear a second time, so three answers leave two entries: one, two.
    for (const QString &typed : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("one")}) {
        onModal([typed](QWidget *w) {
            auto *prompt = qobject_cast<TfrmInputQuery *>(w);
            ASSERT_TRUE(prompt);
            child<QComboBox>(prompt, "edtValue")->setEditText(QString());
            QTest::keyClicks(child<QComboBox>(prompt, "edtValue"), typed);
            QTest::mouseClick(child<QPushButton>(prompt, "btnOK"), Qt::LeftButton);
        });
        QString value;
        // ident is the key under which the answers are remembered. Using the same one for all four
        // prompts is what makes them share a history.
        ASSERT_TRUE(ShowInputQuery(QString(), QString(), value, ident));
        EXPECT_EQ(value, typed);
    }
    QStringList offered;
    // The entries are collected while the prompt is open and compared after it has closed, when
    // its combo box can no longer be read.
    onModal([&offered](QWidget *w) {
        auto *prompt = qobject_cast<TfrmInputQuery *>(w);
        ASSERT_TRUE(prompt);
        for (int i = 0; i < child<QComboBox>(prompt, "edtValue")->count(); ++i)
            offered << child<QComboBox>(prompt, "edtValue")->itemText(i);
        EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Input Query"));
        vx::test::saveScreenshot(prompt, QStringLiteral("input_prompt"));
        QTest::mouseClick(child<QPushButton>(prompt, "btnCancel"), Qt::LeftButton);
    });
    // Cancel must return false and leave the caller's value alone, which a value set beforehand
    // makes visible.
    QString value = QStringLiteral("kept");
    EXPECT_FALSE(ShowInputQuery(QString(), QString(), value, ident));
    EXPECT_EQ(value, QStringLiteral("kept"));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

// The meta tag generator view: fields to tags, the generated block, ".mtg"
// files, imports and the insertion into files and folders with its log.
#include "pagetools/MetaProj.h"
#include "pagetools/ztMetaTagGenerator.h"

#include "core/ShellPrompts.h"
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztToolRegistry.h"
#include "support/FakeMainForm.h"
#include "support/QtPrinters.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The fixture puts one meta tag generator view behind prompts that the tests answer themselves, so
// its actions run without dialogs. Tests fill widgets found by object name, trigger actions by
// name and read the outcome from the results text, the tags of the meta project, the collected
// warnings, the insertion log or files on disk. SetUp installs the warning and log hooks before
// the view is made. TearDown frees the view first and then clears the hooks, since they are static
// and two of them capture the fixture.
class MetaTagGeneratorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        vx::DMUserPrompts::Warning = [this](const QString &t) { warnings << t; };
        TfrmMetaTagGenerator::Prompts.InsertLog = [this](const QString &t) { log = t; };
        view = TZTCustomForm::CreateView<TfrmMetaTagGenerator>();
        view->resize(800, 600);
        view->show();
        view->Attach(9);
    }
    void TearDown() override
    {
        // Freed while the hooks still stand, so a warning raised as the view closes still goes to
        // the fixture's list.
        TZTCustomForm::FreeView(view);
        TfrmMetaTagGenerator::Prompts = {};
        vx::gui::ShellPrompts::Ask = nullptr;
        vx::gui::ShellPrompts::OpenFiles = nullptr;
        vx::gui::ShellPrompts::SaveFile = nullptr;
        vx::gui::ShellPrompts::PickFolder = nullptr;
        vx::DMUserPrompts::Warning = nullptr;
        // The import test points this global at a local project, which must not carry over into
        // the next test.
        CurrentProject = nullptr;
    }
    template <class T>
    T *field(const char *name)
    {
        // findChild matches both the object name and the type T and gives nullptr when either is
        // off, so the names used here must stay in step with the form.
        return view->findChild<T *>(QString::fromLatin1(name));
    }
    void trigger(const char *action) { view->Action(QString::fromLatin1(action))->trigger(); }
    // The shared prompts answered by the test.
    static void answer(QMessageBox::StandardButton button)
    {
        // The button is captured by value because the hook outlives this call. It answers the
        // questions that follow until another answer() or TearDown replaces it.
        vx::gui::ShellPrompts::Ask = [button](QWidget *, const QString &, const QString &,
                                              QMessageBox::StandardButtons, QMessageBox::StandardButton,
                                              QMessageBox::Icon) { return button; };
    }
    static void openFiles(const QStringList &files)
    {
        vx::gui::ShellPrompts::OpenFiles = [files](QWidget *, const QString &, const QString &, const QString &,
                                                   bool) { return files; };
    }
    // Takes a function instead of a fixed path, so a test can also notice whether a file name was
    // asked for at all.
    static void saveFile(std::function<QString()> pick)
    {
        vx::gui::ShellPrompts::SaveFile = [pick](QWidget *, const QString &, const QString &, const QString &) {
            return pick();
        };
    }

    // The order matters: env is built before the main form and destroyed after it. The view is a
    // plain pointer that TearDown frees before either of them goes.
    vx::test::TestEnv env;
    vx::test::FakeMainForm main;
    TfrmMetaTagGenerator *view = nullptr;
    QStringList warnings;
    QString log;
};

} // namespace

TEST_F(MetaTagGeneratorTest, FieldsGenerateTheBlock)
{
    // Typed key by key, so the field handles the input as it does for a user, while the other
    // fields are set directly.
    QTest::keyClicks(field<QLineEdit>("edAuthor"), QStringLiteral("Ann"));
    field<QPlainTextEdit>("edDescription")->setPlainText(QStringLiteral("Chairs"));
    field<QComboBox>("cbIndexing")->setCurrentIndex(2);
    view->Pages()->setCurrentIndex(1);
    trigger("acGenerate");
    // The results memo shows the block's lines.
    EXPECT_EQ(view->Results().toStdString(), std::string("<meta name=\"author\" content=\"Ann\" />\n"
                                              "<meta http-equiv=\"expires\" content=\"never\" />\n"
                                              "<meta name=\"description\" content=\"Chairs\" />\n"
                                              "<meta name=\"robots\" content=\"NOINDEX,FOLLOW\" />"));
    // The four are author, expires, description and robots. The expires tag is there although this
    // test never sets it.
    EXPECT_EQ(main.status.value(1), QStringLiteral("Metatags: 4"));
    vx::test::saveScreenshot(view, QStringLiteral("metataggenerator_generate"));

    // An unticked row and an emptied field leave the block.
    view->GenerateModel()->item(0, 0)->setCheckState(Qt::Unchecked);
    field<QPlainTextEdit>("edDescription")->clear();
    trigger("acGenerate");
    // Author is gone because its row is unticked, though the field still holds Ann; description is
    // gone because its field is empty. Two of the four tags remain.
    EXPECT_EQ(view->Results().toStdString(), std::string("<meta http-equiv=\"expires\" content=\"never\" />\n"
                                              "<meta name=\"robots\" content=\"NOINDEX,FOLLOW\" />"));

    // Special symbols are encoded when the user says so.
    answer(QMessageBox::Yes);
    // The first text here with a character outside ASCII. With Yes as the answer, é is written as
    // the entity &eacute;.
    field<QPlainTextEdit>("edDescription")->setPlainText(QStringLiteral("Caf\u00e9"));
    trigger("acGenerate");
    EXPECT_TRUE(view->Results().contains(QStringLiteral("content=\"Caf&eacute;\"")));
    view->Pages()->setCurrentIndex(0);
    vx::test::saveScreenshot(view, QStringLiteral("metataggenerator_fields"));
}

TEST_F(MetaTagGeneratorTest, ExpiryKeptAsADate)
{
    field<QRadioButton>("rbDate")->setChecked(true);
    // Day and month are both below 13 and differ, so a swapped order would show up: 4 March has to
    // be stored as 2031-03-04.
    field<QDateEdit>("edDate")->setDate(QDate(2031, 3, 4));
    // The first argument looks a tag up by its name attribute, the second by http-equiv, which is
    // how expires is written.
    TMetaTag *expires = view->MetaProject()->GetStandartTag(QString(), QStringLiteral("expires"));
    ASSERT_NE(expires, nullptr);
    EXPECT_EQ(expires->Content, QStringLiteral("2031-03-04"));
    saveFile([this] { return env.path(QStringLiteral("a.mtg")); });
    trigger("acExport");
    EXPECT_FALSE(view->FileChanged());

    // Opening the file gives the same date back, whatever the year's digits.
    view->NewProject();
    openFiles({env.path(QStringLiteral("a.mtg"))});
    trigger("acOpen");
    EXPECT_TRUE(field<QRadioButton>("rbDate")->isChecked());
    EXPECT_EQ(field<QDateEdit>("edDate")->date(), QDate(2031, 3, 4));
}

TEST_F(MetaTagGeneratorTest, ExportOfNothingSaysSo)
{
    bool asked = false;
    // Records that a file name was asked for. SaveMetaToFile() has to give up before that point,
    // so asked must stay false.
    saveFile([&asked] {
        asked = true;
        return QString();
    });
    // A new project cannot be taken for empty, as the block test gets an expires tag it did not
    // set; hence the explicit Clear().
    view->MetaProject()->Clear();
    EXPECT_FALSE(view->SaveMetaToFile());
    EXPECT_FALSE(asked);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], QStringLiteral("Meta data is empty. Please, set content of meta-tags and try again."));
}

TEST_F(MetaTagGeneratorTest, ImportFromHTMLAndProject)
{
    // The page covers three conversions: the byte F6 is read as windows-1252, the capitalised name
    // Author still lands in edAuthor, and an expires value of 0 selects the button for immediate
    // expiry.
    const QString page = env.writeFile(QStringLiteral("page.html"),
                                       "<html><head><meta charset=\"windows-1252\">"
                                       "<meta name=\"Author\" content=\"J\xF6rg\">"
                                       "<meta name=\"keywords\" content=\"a, b\">"
                                       "<meta http-equiv=\"expires\" content=\"0\"></head></html>");
    openFiles({page});
    trigger("acImportHTML");
    EXPECT_EQ(field<QLineEdit>("edAuthor")->text(), QStringLiteral("J\u00f6rg"));
    EXPECT_EQ(field<QPlainTextEdit>("edKeywords")->toPlainText(), QStringLiteral("a, b"));
    EXPECT_TRUE(field<QRadioButton>("rbImmediately")->isChecked());
    EXPECT_TRUE(view->FileChanged());

    TZTProject project;
    project.Company = QStringLiteral("ACME");
    project.DescriptionShort = QStringLiteral("Chairs");
    project.Keywords()->Add(QStringLiteral("\"red chairs\""));
    project.Keywords()->Add(QStringLiteral("stools"));
    CurrentProject = &project;
    answer(QMessageBox::No);
    trigger("acImportProject");
    EXPECT_EQ(field<QLineEdit>("edPublisher")->text(), QStringLiteral("ACME"));
    // The quotes around "red chairs" are dropped and the two keywords joined with a comma and a
    // space. The result replaces the "a, b" left by the HTML import.
    EXPECT_EQ(view->MetaProject()->GetStandartTag(QStringLiteral("keywords"), QString())->Content,
              QStringLiteral("red chairs, stools"));
    EXPECT_EQ(view->MetaProject()->GetStandartTag(QStringLiteral("description"), QString())->Content,
              QStringLiteral("Chairs"));
}

TEST_F(MetaTagGeneratorTest, InsertIntoFilesAndFoldersWithLog)
{
    field<QPlainTextEdit>("edDescription")->setPlainText(QStringLiteral("New"));
    const QString index = env.writeFile(QStringLiteral("site/index.html"), "<head>\n</head>");
    const QString page = env.writeFile(QStringLiteral("site/page.htm"), "<p>no head</p>");
    const QString deep = env.writeFile(QStringLiteral("site/sub/deep.html"), "<head>\n</head>");
    const QString single = env.writeFile(QStringLiteral("one.html"), "<head>\n</head>");
    view->Pages()->setCurrentIndex(2);
    vx::gui::ShellPrompts::PickFolder = [this](QWidget *, const QString &, const QString &) {
        return env.path(QStringLiteral("site"));
    };
    trigger("acAddFolder");
    // gone.html does not exist. It is still accepted into the list, and its absence comes out in
    // the log when the insertion runs.
    openFiles({single, env.path(QStringLiteral("gone.html"))});
    trigger("acAddFile");
    trigger("acAddFolder"); // listed already
    // The rows are the folder site, one.html and gone.html, in that order; adding the folder a
    // second time makes no fourth row.
    EXPECT_EQ(view->InsertModel()->rowCount(), 3);
    EXPECT_TRUE(view->Action(QStringLiteral("acInsert"))->isEnabled());
    vx::test::saveScreenshot(view, QStringLiteral("metataggenerator_insert"));
    trigger("acInsert");
    // Three rows give four lines, because the folder row stands for the two pages directly inside
    // it. Lines follow the order of the rows, and a page that cannot take the tags does not stop
    // the ones after it.
    EXPECT_EQ(log, QStringList({index + QStringLiteral(": Successfully inserted."),
                                page + QStringLiteral(": Head section not found."),
                                single + QStringLiteral(": Successfully inserted."),
                                env.path(QStringLiteral("gone.html")) + QStringLiteral(": File not found.")})
                       .join(QLatin1Char('\n')));
    EXPECT_TRUE(vx::test::readFile(index).contains("<meta name=\"description\" content=\"New\" />"));

    // "Edit HTML" opens the chosen file in the HTML editor on its meta tags.
    THTMLEditorRequest seen;
    ToolProviders().ShowHTMLEditor = [&seen](const THTMLEditorRequest &r) {
        seen = r;
        return false;
    };
    auto *list = view->findChild<QTreeView *>(QStringLiteral("lvInsert"));
    list->setCurrentIndex(view->InsertModel()->index(1, 0));
    ASSERT_TRUE(view->Action(QStringLiteral("acEditHTML"))->isEnabled());
    trigger("acEditHTML");
    // The provider writes into the local variable seen, so it is removed as soon as the action is
    // done.
    ToolProviders().ShowHTMLEditor = nullptr;
    EXPECT_EQ(seen.LocalFile, single);
    EXPECT_EQ(seen.RemoteFile, single);
    EXPECT_FALSE(seen.IsRemote);
    EXPECT_EQ(seen.FixAction, 5);
    list->setCurrentIndex(view->InsertModel()->index(0, 0));
    EXPECT_FALSE(view->Action(QStringLiteral("acEditHTML"))->isEnabled()); // a folder
    // The folder row does not reach into sub, so deep.html keeps its bytes, and so does the page
    // without a head section.
    EXPECT_EQ(vx::test::readFile(deep), QByteArray("<head>\n</head>"));
    EXPECT_EQ(vx::test::readFile(page), QByteArray("<p>no head</p>"));
}

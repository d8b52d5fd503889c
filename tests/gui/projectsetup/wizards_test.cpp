// The new-project wizard (address check, one import per address, the name
// proposed free in the target folder, local projects from "file://"
// addresses, a run to the end) and the multiple-projects wizard (address
// lines cleaned, file names from hosts, a save error reported per site).
#include "SetupFixture.h"

#include "core/ztClasses.h"
#include "core/ztWizardTemplate.h"
#include "platform/Paths.h"
#include "shell/ztBulkProjectsWizard.h"
#include "shell/ztNewProjectWizard.h"
#include "shell/ztProjectPages.h"

#include "support/NearlyFullDisk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

using vx::test::SetupFixture;

namespace {

// Fixture for the wizards, which replaces their access to the network. The reachability check and
// the import are static hooks, so they are set before each test and cleared after it, while the
// helpers drive the pages by keyboard and mouse. The multiple-projects fixture further down builds
// on it.
class NewProjectWizard : public SetupFixture
{
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        // An address counts as reachable unless it contains the word "unreachable". The hook may
        // also rewrite the address it is given, which this one does not do.
        TfrmNewProjectWizard::CheckReachable = [](QObject *, QString &url) {
            return !url.contains(QStringLiteral("unreachable"));
        };
        // Each call is recorded, so a test can tell how often and for which address data were
        // fetched. Language and country are not filled in, and a test that needs them has to
        // choose them itself.
        TfrmNewProjectWizard::ImportData = [this](QWidget *, TZTProject *p, const QString &url, const QString &, QString &) {
            imports << url;
            p->Title = QStringLiteral("Imported title");
            p->DescriptionShort = QStringLiteral("Imported description");
            return true;
        };
    }
    void TearDown() override
    {
        // One hook captures this, so it must not outlive the fixture. TearDown runs after a failed
        // ASSERT as well, which makes it the right place for clearing them.
        TfrmNewProjectWizard::CheckReachable = nullptr;
        TfrmNewProjectWizard::ImportData = nullptr;
        SetupFixture::TearDown();
    }

    void typeURL(TfrmNewProjectWizard &wizard, const QString &url)
    {
        QComboBox *box = child<QComboBox>(&wizard, "edtURL");
        // The box is emptied first because keyClicks adds to the text, and an earlier address may
        // still be there.
        box->setEditText(QString());
        QTest::keyClicks(box, url);
    }
    // Types text line by line, Return between the lines.
    static void typeLines(QWidget *edit, const QString &text)
    {
        // Line breaks are sent as presses of Return, as a user would make them. An empty line in
        // the text becomes two Returns in a row.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClicks(edit, lines.at(i));
        }
    }
    // A disabled button ignores the click, so the tests look at the active page afterwards to
    // learn whether the wizard moved on.
    void next(TfrmWizardTemplate &wizard) { QTest::mouseClick(wizard.NextButton(), Qt::LeftButton); }
    void back(TfrmWizardTemplate &wizard) { QTest::mouseClick(wizard.BackButton(), Qt::LeftButton); }

    QStringList imports;
};

} // namespace

TEST_F(NewProjectWizard, OneImportPerAddressAndTheNameIsFreeInTheTargetFolder)
{
    const QString folder = docs + QStringLiteral("/Clients");
    QDir().mkpath(folder);
    // Opening for writing creates an empty file, and the temporary closes it at once. With the
    // plain name and number 2 taken, the first free name is number 3.
    for (const char *taken : {"site.example.sit", "site.example (2).sit"})
        QFile(folder + QLatin1Char('/') + QString::fromLatin1(taken)).open(QIODevice::WriteOnly);
    // The same names elsewhere do not count.
    QFile(docs + QStringLiteral("/site.example (3).sit")).open(QIODevice::WriteOnly);

    TZTProject project;
    TfrmNewProjectWizard wizard(&project, folder);
    wizard.show();
    EXPECT_FALSE(wizard.NextButton()->isEnabled()) << "no address yet";

    // The check comes before the import: a site that does not answer gives one message, the wizard
    // stays on its first page and nothing is fetched.
    typeURL(wizard, QStringLiteral("http://unreachable.example/"));
    next(wizard);
    EXPECT_EQ(wizard.ActivePageIndex(), int(TfrmNewProjectWizard::pgWelcome));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(imports.isEmpty());

    typeURL(wizard, QStringLiteral("http://www.site.example/"));
    next(wizard);
    ASSERT_EQ(wizard.ActivePageIndex(), int(TfrmNewProjectWizard::pgWebsite));
    EXPECT_EQ(child<QLineEdit>(wizard.Pages()->Website, "edtTitle")->text(), QStringLiteral("Imported title"));
    EXPECT_EQ(child<QLineEdit>(&wizard, "edtProjectName")->text(), QStringLiteral("site.example (3)"));
    EXPECT_TRUE(child<QCheckBox>(&wizard, "chkStartAnalysis")->isEnabled());

    // Back and on again with the same address: the data are there already.
    child<QLineEdit>(wizard.Pages()->Website, "edtTitle")->setText(QStringLiteral("Typed title"));
    back(wizard);
    next(wizard);
    // A second import would have added to the list and put "Imported title" back over the typed
    // one. Both checks show that the wizard remembers the address it fetched.
    EXPECT_EQ(imports, QStringList{QStringLiteral("http://www.site.example/")});
    EXPECT_EQ(child<QLineEdit>(wizard.Pages()->Website, "edtTitle")->text(), QStringLiteral("Typed title"));

    back(wizard);
    typeURL(wizard, QStringLiteral("http://other.example/"));
    next(wizard);
    // A different address is fetched again and gets a new proposal. No number is needed, since
    // nothing in the folder has that name.
    EXPECT_EQ(imports.size(), 2);
    EXPECT_EQ(child<QLineEdit>(&wizard, "edtProjectName")->text(), QStringLiteral("other.example"));
}

TEST_F(NewProjectWizard, AFileAddressMakesALocalProject)
{
    // The blank in the folder name is there on purpose: it is written as %20 in the address and
    // has to come back as a blank in the folder and the project name.
    const QString site = env.path(QStringLiteral("My Site"));
    QDir().mkpath(site);
    TZTProject project;
    TfrmNewProjectWizard wizard(&project, docs);
    wizard.show();
    typeURL(wizard, QUrl::fromLocalFile(site + QStringLiteral("/index.html")).toString(QUrl::FullyEncoded));
    // Makes sure that the encoded form really was typed, as the decoding would not be tested
    // otherwise.
    ASSERT_TRUE(child<QComboBox>(&wizard, "edtURL")->currentText().contains(QStringLiteral("My%20Site")));
    next(wizard);
    ASSERT_EQ(wizard.ActivePageIndex(), int(TfrmNewProjectWizard::pgWebsite));
    QWidget *a = wizard.Pages()->Access;
    EXPECT_EQ(child<QComboBox>(a, "cbLocationType")->currentIndex(), int(tlLocal));
    // The last part, index.html, is dropped and the folder that holds it becomes the site's
    // folder. The project name below is the last part of that folder.
    EXPECT_EQ(child<QLineEdit>(a, "edtLocalFolder")->text(), site);
    EXPECT_FALSE(child<QCheckBox>(a, "chkNoAccess")->isChecked());
    // The box for starting an analysis is disabled for a local folder, in contrast to the web
    // address in the test above.
    EXPECT_FALSE(child<QCheckBox>(&wizard, "chkStartAnalysis")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(&wizard, "edtProjectName")->text(), QStringLiteral("My Site"));
}

// A disabled Next always says what the page still needs; a site without a
// meta description is no reason to stop.
TEST_F(NewProjectWizard, ABlockedNextSaysWhyAndAnEmptyDescriptionDoesNotBlock)
{
    // Takes the place of the hook from SetUp, to give a title but no description. TearDown clears
    // it like the other one.
    TfrmNewProjectWizard::ImportData = [](QWidget *, TZTProject *p, const QString &, const QString &, QString &) {
        p->Title = QStringLiteral("Shop");
        p->DescriptionShort.clear();
        return true;
    };
    TZTProject project;
    TfrmNewProjectWizard wizard(&project, docs);
    wizard.show();
    QLabel *hint = child<QLabel>(&wizard, "lblNextHint");
    // Checks both halves together: Next is disabled and the hint contains the given words. Those
    // words tell which reason was found, so a block for another cause fails the test.
    const auto blockedBy = [&](const char *words) {
        EXPECT_FALSE(wizard.NextButton()->isEnabled()) << words;
        EXPECT_TRUE(hint->text().contains(QString::fromLatin1(words))) << hint->text().toStdString();
    };
    blockedBy("address");
    typeURL(wizard, QStringLiteral("http://shop.example/"));
    EXPECT_TRUE(wizard.NextButton()->isEnabled());
    EXPECT_TRUE(hint->text().isEmpty());
    next(wizard);
    ASSERT_EQ(wizard.ActivePageIndex(), int(TfrmNewProjectWizard::pgWebsite));
    QWidget *w = wizard.Pages()->Website;
    // One box is emptied at a time and filled again before the next. With two empty the hint might
    // name either, and the test could not tell them apart.
    child<QComboBox>(w, "cbLanguage")->setCurrentIndex(-1);
    blockedBy("language");
    child<QComboBox>(w, "cbLanguage")->setCurrentIndex(0);
    child<QComboBox>(w, "cbCountry")->setCurrentIndex(-1);
    blockedBy("country");
    child<QComboBox>(w, "cbCountry")->setCurrentIndex(0);
    EXPECT_TRUE(child<QTextEdit>(w, "edtDescriptionShort")->toPlainText().isEmpty());
    EXPECT_TRUE(wizard.NextButton()->isEnabled()) << hint->text().toStdString();
    // Two blanks count as no title, so the check looks at the trimmed text.
    child<QLineEdit>(w, "edtTitle")->setText(QStringLiteral("  "));
    blockedBy("title");
    vx::test::saveScreenshot(&wizard, QStringLiteral("newproject_next_blocked"));
    child<QLineEdit>(w, "edtTitle")->setText(QStringLiteral("Shop"));
    next(wizard);
    ASSERT_EQ(wizard.ActivePageIndex(), int(TfrmNewProjectWizard::pgKeywords));
    QWidget *k = wizard.Pages()->Keywords;
    // The keywords page asks for two things, a main keyword and a list that is not empty. Each is
    // taken away while the other is present.
    child<QComboBox>(k, "cbPrimaryKeyword")->setEditText(QString());
    blockedBy("main keyword");
    child<QComboBox>(k, "cbPrimaryKeyword")->setEditText(QStringLiteral("shoes"));
    child<QPlainTextEdit>(k, "memKeywords")->clear();
    blockedBy("keyword in the list");
}

// The whole way through, as a user goes it, with a look at every page.
TEST_F(NewProjectWizard, RunsToTheEndAndHandsBackTheProject)
{
    TZTProject project;
    bool startAnalysis = true;
    QString name;
    onModal([this](QWidget *w) {
        auto *wizard = qobject_cast<TfrmNewProjectWizard *>(w);
        ASSERT_TRUE(wizard);
        const QStringList pages = {"welcome", "website", "keywords", "submission", "access", "advanced", "competitors", "completed"};
        vx::test::saveScreenshot(wizard, QStringLiteral("newproject_welcome"));
        typeURL(*wizard, QStringLiteral("http://127.0.0.1:8080/"));
        next(*wizard);
        ASSERT_EQ(wizard->ActivePageIndex(), int(TfrmNewProjectWizard::pgWebsite));
        QWidget *w = wizard->Pages()->Website;
        // The import leaves these two boxes alone, and the website page does not let Next through
        // without a language and a country.
        child<QComboBox>(w, "cbLanguage")->setCurrentIndex(0);
        child<QComboBox>(w, "cbCountry")->setCurrentIndex(0);
        ASSERT_TRUE(wizard->NextButton()->isEnabled());
        vx::test::saveScreenshot(wizard, QStringLiteral("newproject_website"));
        next(*wizard);
        ASSERT_EQ(wizard->ActivePageIndex(), int(TfrmNewProjectWizard::pgKeywords));
        QWidget *k = wizard->Pages()->Keywords;
        // The comma and the semicolon end a keyword but the blank inside "seo tools" does not, so
        // three keywords come out of this line.
        QTest::keyClicks(child<QPlainTextEdit>(k, "memKeywords"), QStringLiteral("seo tools, site check;  audit"));
        // The separators start new lines; the blanks typed after them start no keyword.
        EXPECT_EQ(child<QPlainTextEdit>(k, "memKeywords")->toPlainText(), QStringLiteral("seo tools\nsite check\naudit"));
        // The wizard may have proposed a main keyword already. It is kept if so, and the test
        // fills just what is missing; the engine below is treated the same way.
        if (child<QComboBox>(k, "cbPrimaryKeyword")->currentText().isEmpty())
            child<QComboBox>(k, "cbPrimaryKeyword")->setEditText(QStringLiteral("seo tools"));
        if (child<QComboBox>(k, "cbPreferredEngine")->currentIndex() < 0)
            child<QComboBox>(k, "cbPreferredEngine")->setCurrentIndex(0);
        ASSERT_TRUE(wizard->NextButton()->isEnabled());
        vx::test::saveScreenshot(wizard, QStringLiteral("newproject_keywords"));
        next(*wizard);
        ASSERT_EQ(wizard->ActivePageIndex(), int(TfrmNewProjectWizard::pgAccess)) << "the submission page is passed over";
        vx::test::saveScreenshot(wizard, QStringLiteral("newproject_access"));
        // The access, advanced and competitor pages are passed without input, so their defaults
        // have to be enough for Next.
        next(*wizard);
        vx::test::saveScreenshot(wizard, QStringLiteral("newproject_advanced"));
        next(*wizard);
        vx::test::saveScreenshot(wizard, QStringLiteral("newproject_competitors"));
        next(*wizard);
        ASSERT_EQ(wizard->ActivePageIndex(), int(TfrmNewProjectWizard::pgCompleted));
        // A slash would make the name a path into another folder, so the last page must refuse it.
        child<QLineEdit>(wizard, "edtProjectName")->setText(QStringLiteral("bad/name"));
        EXPECT_FALSE(wizard->NextButton()->isEnabled());
        child<QLineEdit>(wizard, "edtProjectName")->setText(QStringLiteral("My project"));
        vx::test::saveScreenshot(wizard, QStringLiteral("newproject_completed"));
        next(*wizard);
    });
    // The call returns after the handler has pressed Next on the last page, which finishes the
    // wizard. The chosen name comes back through the parameter, without a folder or a file
    // extension.
    ASSERT_TRUE(ShowNewProjectWizard(&project, startAnalysis, name, docs));
    EXPECT_EQ(name, QStringLiteral("My project"));
    EXPECT_TRUE(startAnalysis);
    EXPECT_EQ(project.URL, QStringLiteral("http://127.0.0.1:8080/"));
    EXPECT_EQ(project.Title, QStringLiteral("Imported title"));
    EXPECT_FALSE(project.ProjectID().isEmpty());
    // The access page was left as it was, so the project keeps the default of no access to the
    // server.
    EXPECT_TRUE(project.NoAccess);
    EXPECT_FALSE(project.Keywords()->Text().isEmpty());

    // The address is offered the next time.
    TZTProject again;
    // This local hides the helper of the same name for the rest of the test.
    TfrmNewProjectWizard next(&again, docs);
    ASSERT_GE(child<QComboBox>(&next, "edtURL")->count(), 1);
    EXPECT_EQ(child<QComboBox>(&next, "edtURL")->itemText(0), QStringLiteral("http://127.0.0.1:8080/"));
}

// ------------------------------------------------------------ multiple projects

namespace {

// Adds the import hook of the multiple-projects wizard to the fixture above and keeps its typing
// and page helpers. That hook gets all projects in one call, where the single wizard has one call
// per address.
class BulkWizard : public NewProjectWizard
{
protected:
    void SetUp() override
    {
        NewProjectWizard::SetUp();
        TfrmBulkProjectsWizard::ImportData = [this](QWidget *, const QList<TZTProject *> &projects, QStringList &) {
            for (TZTProject *p : projects) {
                bulkImports << p->URL;
                // This site gets a screenshot of 2 MiB, which makes its file too large for the
                // small disk in the last test. The others stay tiny.
                if (p->URL.contains(QStringLiteral("big.example"))) {
                    p->Screenshot()->GraphicClass = QStringLiteral("TJPEGImage");
                    p->Screenshot()->GraphicData = QByteArray(2 * 1024 * 1024, 'x');
                }
            }
            return true;
        };
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the hook that captures this goes first, then the
        // base fixture.
        TfrmBulkProjectsWizard::ImportData = nullptr;
        NewProjectWizard::TearDown();
    }
    QStringList bulkImports;
};

} // namespace

TEST_F(BulkWizard, LinesLoseSeparatorsAndOneHostTwiceGetsANumber)
{
    const QString folder = docs + QStringLiteral("/Bulk");
    QDir().mkpath(folder);
    TfrmBulkProjectsWizard wizard(folder);
    wizard.show();
    vx::test::saveScreenshot(&wizard, QStringLiteral("bulk_welcome"));
    // Four lines go in and two should remain. The separators at the ends are cut off, and the
    // empty line and the one that is no address are dropped.
    typeLines(child<QPlainTextEdit>(&wizard, "synURLs"), QStringLiteral("http://a.example/;,\n\nnot an address\nhttp://a.example/shop/,"));
    // Leaving the first page does the cleaning and the import together, and the cleaned lines are
    // written back into the edit.
    next(wizard);
    ASSERT_EQ(wizard.ActivePageIndex(), int(TfrmBulkProjectsWizard::pgAdvanced));
    EXPECT_EQ(child<QPlainTextEdit>(&wizard, "synURLs")->toPlainText(), QStringLiteral("http://a.example/\nhttp://a.example/shop/"));
    EXPECT_EQ(bulkImports, (QStringList{QStringLiteral("http://a.example/"), QStringLiteral("http://a.example/shop/")}));
    vx::test::saveScreenshot(&wizard, QStringLiteral("bulk_advanced"));
    next(wizard);
    vx::test::saveScreenshot(&wizard, QStringLiteral("bulk_completed"));

    // SaveProjects returns one text for each site that could not be saved, so an empty list means
    // full success.
    EXPECT_TRUE(wizard.SaveProjects().isEmpty());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/a.example.sit")));
    // File names come from the host alone, so /shop/ plays no part and the second project of the
    // same host becomes number 2.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/a.example (2).sit")));
}

// Both wizards make the same projects but for the address: the crawl
// settings of a new project, not a shallow crawl of a few pages.
TEST_F(BulkWizard, ProjectsStartWithTheNewProjectWizardsDefaults)
{
    TZTProject single;
    // The expected values are taken from the function that sets the defaults instead of being
    // repeated here, so the test still holds when a default changes.
    ApplyNewProjectDefaults(single);

    TfrmBulkProjectsWizard wizard(docs);
    wizard.show();
    EXPECT_FALSE(wizard.NextButton()->isEnabled());
    EXPECT_FALSE(child<QLabel>(&wizard, "lblNextHint")->text().isEmpty());
    typeLines(child<QPlainTextEdit>(&wizard, "synURLs"), QStringLiteral("http://one.example/"));
    next(wizard);
    ASSERT_EQ(wizard.Projects().size(), 1);
    ASSERT_TRUE(wizard.SaveProjects().isEmpty());

    TZTProject saved;
    // The comparison uses the file read back from disk, which also shows that the settings survive
    // saving.
    saved.LoadFromFile(docs + QStringLiteral("/one.example.sit"));
    EXPECT_EQ(saved.MaxScanLevel(), single.MaxScanLevel());
    EXPECT_EQ(saved.MaxScanPages(), single.MaxScanPages());
    EXPECT_EQ(saved.MaxRankPages(), single.MaxRankPages());
    EXPECT_EQ(saved.ExternalLinks, single.ExternalLinks);
    EXPECT_EQ(saved.ScanSubdomains, single.ScanSubdomains);
    EXPECT_EQ(saved.CleanSessionID, single.CleanSessionID);
    EXPECT_EQ(saved.DefaultPage, single.DefaultPage);
    EXPECT_EQ(saved.NoAccess, single.NoAccess);
    EXPECT_TRUE(vx::IsGuid(saved.ProjectID()));
    // The identifier is the one thing that must differ. Scheduled jobs are found by it, so two
    // projects sharing one would be mixed up.
    EXPECT_NE(saved.ProjectID(), single.ProjectID());
}

TEST_F(BulkWizard, ASiteThatCannotBeSavedIsReportedAndTheOthersAreSaved)
{
    const QString folder = env.path(QStringLiteral("small disk"));
    vx::test::NearlyFullDisk disk(folder);
    TfrmBulkProjectsWizard wizard(folder);
    wizard.show();
    typeLines(child<QPlainTextEdit>(&wizard, "synURLs"), QStringLiteral("http://first.example/\nhttp://big.example/\nhttp://last.example/"));
    next(wizard);
    ASSERT_EQ(wizard.Projects().size(), 3);
    // The space is cut to 512 KiB after the import, so the shortage is met by the saving and
    // nothing before it. The small projects fit and the 2 MiB of big.example do not.
    disk.leaveRoom(512 * 1024);
    const QStringList failures = wizard.SaveProjects();
    // The space is given back straight after the save and before any check can leave the test.
    disk.release();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().startsWith(QStringLiteral("http://big.example/"))) << failures.first().toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/first.example.sit")));
    // This site comes after the failing one in the list, so its file proves that saving goes on
    // after an error.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/last.example.sit")));
    // A failed save must not leave a partial file under the project's name, where it would look
    // like a finished project.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/big.example.sit")));
}

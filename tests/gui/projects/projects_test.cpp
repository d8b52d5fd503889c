// The project browser driven as a user drives it: listing, sorting,
// duplicating, new folders, deleting, renaming, moving, clearing the cache,
// adding and closing projects, and the summary.
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztLocalStorage.h"
#include "core/ztProjectLock.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "core/ShellPrompts.h"
#include "shell/ztProjects.h"

#include "support/FakeMainForm.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QTabWidget>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

using vx::gui::ShellPrompts;
using vx::test::FakeMainForm;
using vx::test::TestEnv;

namespace {

class ProjectBrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReinitializeGlobals();
        docs = env.path(QStringLiteral("Documents/Vantrix 11"));
        QDir().mkpath(docs);
        g_DocumentsPath = docs + QLatin1Char('/');
        AppDataFolder = docs + QStringLiteral("/AppData/");
        QDir().mkpath(AppDataFolder + QStringLiteral("Projects"));
        // The summary (and with it the embedded browser) only where a test wants it.
        vx::openSettings()->setValue(QStringLiteral("Projects/ViewSummary"), false);
        ShellPrompts::Ask = [this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton, QMessageBox::Icon) {
            questions << text;
            return answer;
        };
        ShellPrompts::Show = [this](QWidget *, const QString &title, const QString &text, QMessageBox::Icon) {
            messages << title + QStringLiteral(": ") + text;
        };
    }
    void TearDown() override
    {
        TZTCustomForm::FreeView(browser);
        browser = nullptr;
        ReleaseCurrentProject();
        ShellPrompts::Ask = nullptr;
        ShellPrompts::Show = nullptr;
    }

    QString save(const QString &relative, const QString &title, const QString &url, QString id = {})
    {
        TZTProject p;
        p.Title = title;
        p.URL = url;
        if (!id.isEmpty())
            p.SetProjectID(id);
        const QString file = docs + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(file).absolutePath());
        p.SaveToFile(file);
        return file;
    }
    // The project the main window would have opened.
    void openProject(const QString &file)
    {
        CurrentProject = new TZTProject;
        CurrentProject->LoadFromFile(file);
        CurrentProjectFileName = file;
        CurrentProjectLock = CreateLockFile(file);
    }
    void show()
    {
        browser = TZTCustomForm::CreateView<TfrmProjects>();
        browser->resize(1200, 800);
        browser->show();
        QCoreApplication::processEvents();
    }
    QTreeView *list() const { return browser->List(); }
    QTreeView *tree() const { return browser->Tree(); }
    TProjectListModel *model() const { return browser->ListModel(); }
    int rowOf(const QString &name) const
    {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (model()->index(r, 0).data().toString() == name)
                return r;
        return -1;
    }
    QStringList names() const
    {
        QStringList all;
        for (int r = 0; r < model()->rowCount(); ++r)
            all << model()->index(r, 0).data().toString();
        return all;
    }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        list()->setFocus();
        const QRect rect = list()->visualRect(model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    void selectFolder(const QString &path)
    {
        tree()->setFocus();
        const QModelIndex node = browser->FolderModel()->IndexOfPath(path);
        ASSERT_TRUE(node.isValid()) << path.toStdString();
        tree()->scrollTo(node);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(node).center());
    }
    void clickToolButton(const QString &action)
    {
        auto *bar = browser->findChild<QToolBar *>(QStringLiteral("tbProjects"));
        QWidget *button = bar->widgetForAction(browser->Action(action));
        ASSERT_TRUE(button && button->isEnabled()) << action.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QString idOf(const QString &file)
    {
        TZTProject p;
        p.LoadFromFile(file);
        return p.ProjectID();
    }

    TestEnv env;
    FakeMainForm main;
    QString docs;
    TfrmProjects *browser = nullptr;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QStringList questions, messages;
};

} // namespace

TEST_F(ProjectBrowser, ListsFoldersFirstAndReadsHeadersLazily)
{
    save("beta.sit", "Beta", "http://beta.example/");
    save("alpha.sit", "Alpha <b>", "http://alpha.example/");
    env.writeFile("Documents/Vantrix 11/broken.sit", "not a project at all");
    env.writeFile("Documents/Vantrix 11/notes.txt", "ignored");
    QDir(docs).mkdir(QStringLiteral("Customers"));
    show();
    EXPECT_EQ(names(), (QStringList{"Customers", "alpha", "beta", "broken"}));
    // Painting a row reads its header.
    EXPECT_EQ(model()->index(rowOf("alpha"), TProjectListModel::colTitle).data().toString(), "Alpha <b>");
    EXPECT_EQ(model()->index(rowOf("alpha"), TProjectListModel::colURL).data().toString(), "http://alpha.example/");
    // A project file that cannot be read shows its name with nothing else.
    EXPECT_EQ(model()->index(rowOf("broken"), TProjectListModel::colURL).data().toString(), "");
    EXPECT_EQ(model()->index(rowOf("broken"), TProjectListModel::colTitle).data().toString(), "");
    EXPECT_EQ(main.status.value(1), "4 items");
    clickRow(rowOf("beta"));
    EXPECT_EQ(main.status.value(1), "beta");
    clickRow(rowOf("alpha"), Qt::ControlModifier);
    EXPECT_EQ(main.status.value(1), "2 items selected");
}

TEST_F(ProjectBrowser, OnlyRowsInViewAreRead)
{
    for (int i = 0; i < 300; ++i)
        save(QStringLiteral("p%1.sit").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Title %1").arg(i), "http://p.example/");
    show();
    int read = 0;
    for (TZTLocalItem *item : model()->Items())
        read += !item->GUID.isEmpty();
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 100);
    TZTLocalItem *last = model()->Item(299);
    EXPECT_TRUE(last->Title.isEmpty());
    list()->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_EQ(last->Title, "Title 299");
}

TEST_F(ProjectBrowser, SortingBySizeTwicePutsFoldersLastAndTheLargestFirst)
{
    save("small.sit", "S", "http://s.example/");
    TZTProject big;
    big.URL = QStringLiteral("http://big.example/");
    big.Comments = QString(5000, QLatin1Char('x'));
    big.SaveToFile(docs + QStringLiteral("/big.sit"));
    QDir(docs).mkdir(QStringLiteral("Folder"));
    show();
    QHeaderView *header = list()->header();
    const QPoint sizeColumn(header->sectionViewportPosition(TProjectListModel::colSize) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sizeColumn);
    EXPECT_EQ(names(), (QStringList{"Folder", "small", "big"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sizeColumn);
    EXPECT_EQ(names(), (QStringList{"big", "small", "Folder"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(ProjectBrowser, DuplicateTwiceGivesNumberedCopiesWithTheirOwnIDs)
{
    const QString site = save("site.sit", "Site", "http://site.example/", "{0F8FAD5B-D9CB-469F-A165-70867728950E}");
    show();
    clickRow(rowOf("site"));
    clickToolButton("acDuplicateProject");
    clickRow(rowOf("site"));
    clickToolButton("acDuplicateProject");
    // By full path, as the name column sorts: " (" before "." before ".sit".
    EXPECT_EQ(names(), (QStringList{"site - Copy (2)", "site - Copy", "site"}));
    const QString copy1 = docs + QStringLiteral("/site - Copy.sit"), copy2 = docs + QStringLiteral("/site - Copy (2).sit");
    QSet<QString> ids{idOf(site), idOf(copy1), idOf(copy2)};
    EXPECT_EQ(ids.size(), 3);
    for (const QString &id : ids)
        EXPECT_TRUE(vx::IsGuid(id));
    // Duplicate wants exactly one project.
    clickRow(rowOf("site"));
    clickRow(rowOf("site - Copy"), Qt::ControlModifier);
    EXPECT_FALSE(browser->Action("acDuplicateProject")->isEnabled());
}

// The first start shows an empty list: it says what to do first, and its
// button starts the new project; a list with entries needs no such word.
TEST_F(ProjectBrowser, AnEmptyListShowsTheFirstStep)
{
    show();
    auto *hint = browser->findChild<QWidget *>(QStringLiteral("pnlEmptyList"));
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(browser->findChild<QLabel *>(QStringLiteral("lblEmptyList"))->text().contains(QLatin1String("address")));
    vx::test::saveScreenshot(browser, QStringLiteral("projects_first_start"));
    QTest::mouseClick(browser->findChild<QPushButton *>(QStringLiteral("btnEmptyListCreate")), Qt::LeftButton);
    EXPECT_EQ(main.calls, QStringList{QStringLiteral("NewProject")});

    save("site.sit", "Site", "http://site.example/");
    QDir().mkpath(docs + QStringLiteral("/Empty"));
    browser->Refresh();
    QCoreApplication::processEvents();
    EXPECT_FALSE(hint->isVisible());
    selectFolder(docs + QStringLiteral("/Empty"));
    EXPECT_TRUE(hint->isVisible());
}

TEST_F(ProjectBrowser, NewFolderTwiceIsNumbered)
{
    show();
    selectFolder(docs);
    clickToolButton("acNewFolder");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // leave the name as proposed
    selectFolder(docs);
    clickToolButton("acNewFolder");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QFileInfo(docs + QStringLiteral("/New folder")).isDir());
    EXPECT_TRUE(QFileInfo(docs + QStringLiteral("/New folder (2)")).isDir());
    EXPECT_TRUE(browser->FolderModel()->IndexOfPath(docs + QStringLiteral("/New folder (2)")).isValid());
}

TEST_F(ProjectBrowser, DeletingASelectionWithTheOpenProjectDeletesTheOthers)
{
    const QString open = save("open.sit", "Open", "http://open.example/");
    const QString a = save("a.sit", "A", "http://a.example/");
    const QString b = save("b.sit", "B", "http://b.example/");
    openProject(open);
    show();
    list()->setFocus();
    list()->selectAll();
    QTest::keyClick(list(), Qt::Key_Delete);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(QFile::exists(open));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("Could not delete the opened project " + open)) << messages.first().toStdString();
    EXPECT_EQ(names(), QStringList{"open"});
    // The open project's row is bold.
    EXPECT_TRUE(model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
}

TEST_F(ProjectBrowser, DeletingAFolderThatHoldsTheOpenProjectKeepsIt)
{
    const QString open = save("Clients/open.sit", "Open", "http://open.example/");
    const QString other = save("Clients/other.sit", "Other", "http://other.example/");
    save("Clients/Old/old.sit", "Old", "http://old.example/");
    openProject(open);
    show();
    selectFolder(docs + QStringLiteral("/Clients"));
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_TRUE(QFile::exists(open));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_FALSE(QFileInfo::exists(docs + QStringLiteral("/Clients/Old")));
    EXPECT_EQ(messages.size(), 1);
    // The root folder is never deleted.
    selectFolder(docs);
    EXPECT_FALSE(browser->Action("acDeleteProject")->isEnabled());
}

TEST_F(ProjectBrowser, LockedProjectsAreNeitherDeletedRenamedMovedNorCleared)
{
    const QString held = save("held.sit", "Held", "http://held.example/", "{0F8FAD5B-D9CB-469F-A165-70867728950E}");
    QDir().mkpath(AppDataFolder + QStringLiteral("Projects/{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
    QDir(docs).mkdir(QStringLiteral("Target"));
    TLockFileStream other = CreateLockFile(held); // another instance has it open
    show();
    EXPECT_FALSE(model()->index(rowOf("held"), TProjectListModel::colLocked).data().toString().isEmpty());
    clickRow(rowOf("held"));
    EXPECT_FALSE(browser->Action("acClearCache")->isEnabled());
    QTest::keyClick(list(), Qt::Key_F2);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(qobject_cast<QLineEdit *>(QApplication::focusWidget())); // no editor opened
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_TRUE(QFile::exists(held));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.last().contains("Could not delete file locked by other user")) << messages.last().toStdString();
    auto *mime = model()->mimeData({model()->index(rowOf("held"), 0)});
    EXPECT_FALSE(model()->canDropMimeData(mime, Qt::MoveAction, -1, -1, model()->index(rowOf("Target"), 0)));
    delete mime;
    ReleaseLockFile(other);
    EXPECT_TRUE(QFileInfo::exists(AppDataFolder + QStringLiteral("Projects/{0F8FAD5B-D9CB-469F-A165-70867728950E}")));
}

TEST_F(ProjectBrowser, PropertiesOfAProjectHeldElsewhereAreRefusedAndOursIsHeldWhileEditing)
{
    const QString held = save("held.sit", "Held", "http://held.example/");
    int shown = 0;
    bool lockedWhileShown = false;
    const auto hook = TfrmProjects::ShowProjectPropertiesHook;
    TfrmProjects::ShowProjectPropertiesHook = [&](TZTProject *project, const QString &file) {
        ++shown;
        TLockFileRec rec;
        bool byOther = false;
        lockedWhileShown = ReadLockFile(file, rec, byOther);
        project->Title = QStringLiteral("Edited");
        return true;
    };
    TLockFileStream other = CreateLockFile(held); // another program has it open
    show();
    clickRow(rowOf("held"));
    browser->Action("acEditProject")->trigger();
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("is in use by")) << messages.first().toStdString();
    TZTProject onDisk;
    onDisk.LoadFromFile(held);
    EXPECT_EQ(onDisk.Title, QStringLiteral("Held"));

    // Once it is free, the edit is made under our own lock, which goes after.
    ReleaseLockFile(other);
    browser->Action("acEditProject")->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(lockedWhileShown);
    onDisk.LoadFromFile(held);
    EXPECT_EQ(onDisk.Title, QStringLiteral("Edited"));
    EXPECT_FALSE(QFileInfo::exists(GetLockFileName(held)));
    TfrmProjects::ShowProjectPropertiesHook = hook;
}

TEST_F(ProjectBrowser, DeletingAFolderHonoursALockItsLastScanDidNotSee)
{
    const QString known = save("Clients/known.sit", "Known", "http://known.example/");
    show();
    selectFolder(docs + QStringLiteral("/Clients"));
    // Made and opened by another program after the browser looked.
    const QString late = save("Clients/late.sit", "Late", "http://late.example/");
    TLockFileStream other = CreateLockFile(late);
    selectFolder(docs + QStringLiteral("/Clients"));
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_FALSE(QFile::exists(known));
    EXPECT_TRUE(QFile::exists(late));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("holds a project that is open")) << messages.first().toStdString();
    ReleaseLockFile(other);
}

TEST_F(ProjectBrowser, RenameThroughTheEditor)
{
    const QString open = save("open.sit", "Open", "http://open.example/");
    save("site.sit", "Site", "http://site.example/");
    save("taken.sit", "Taken", "http://taken.example/");
    openProject(open);
    show();
    // The open project refuses.
    clickRow(rowOf("open"));
    QTest::keyClick(list(), Qt::Key_F2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("Cannot rename the open project")) << messages.first().toStdString();

    clickRow(rowOf("site"));
    QTest::keyClick(list(), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "renamed");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(vx::waitUntil([this] { return names().contains("renamed"); }, 5000));
    EXPECT_TRUE(QFile::exists(docs + QStringLiteral("/renamed.sit")));
    EXPECT_FALSE(QFile::exists(docs + QStringLiteral("/site.sit")));

    // A name that is taken is refused and nothing is replaced.
    clickRow(rowOf("renamed"));
    QTest::keyClick(list(), Qt::Key_F2);
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "taken");
    QTest::keyClick(editor, Qt::Key_Return);
    vx::pumpFor(100);
    EXPECT_TRUE(QFile::exists(docs + QStringLiteral("/renamed.sit")));
    TZTProject taken;
    taken.LoadFromFile(docs + QStringLiteral("/taken.sit"));
    EXPECT_EQ(taken.Title, "Taken");
    ASSERT_EQ(messages.size(), 2);
    // What failed is the message, not the title bar.
    EXPECT_TRUE(messages.last().startsWith("Vantrix 11: Error renaming file object.\n")) << messages.last().toStdString();
}

TEST_F(ProjectBrowser, MovingChecksWholeFolderNames)
{
    save("ab/site.sit", "Site", "http://site.example/");
    QDir(docs).mkdir(QStringLiteral("abc"));
    show();
    TProjectFolderModel *folders = browser->FolderModel();
    const QModelIndex ab = folders->IndexOfPath(docs + QStringLiteral("/ab"));
    const QModelIndex abc = folders->IndexOfPath(docs + QStringLiteral("/abc"));
    QMimeData *mime = folders->mimeData({ab});
    EXPECT_TRUE(folders->canDropMimeData(mime, Qt::MoveAction, -1, -1, abc));  // "ab" into "abc"
    EXPECT_FALSE(folders->canDropMimeData(mime, Qt::MoveAction, -1, -1, ab)); // into itself
    EXPECT_FALSE(folders->canDropMimeData(mime, Qt::MoveAction, -1, -1, folders->IndexOfPath(docs))); // already there
    EXPECT_FALSE(folders->mimeData({folders->IndexOfPath(docs)})); // the root cannot be dragged
    ASSERT_FALSE(folders->dropMimeData(mime, Qt::MoveAction, -1, -1, abc)); // moved on disk, not by the model
    delete mime;
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(docs + QStringLiteral("/abc/ab/site.sit")));
    EXPECT_TRUE(folders->IndexOfPath(docs + QStringLiteral("/abc/ab")).isValid());
}

TEST_F(ProjectBrowser, ClearCacheOfAFreeProject)
{
    const QString id = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    save("site.sit", "Site", "http://site.example/", id);
    const QString data = AppDataFolder + QStringLiteral("Projects/") + id;
    QDir().mkpath(data);
    show();
    clickRow(rowOf("site"));
    clickToolButton("acClearCache");
    EXPECT_FALSE(QFileInfo::exists(data));
    EXPECT_TRUE(QFileInfo(AppDataFolder + QStringLiteral("Projects")).isDir());
}

TEST_F(ProjectBrowser, AddNewProjectNumbersTheNameAndMakesItCurrent)
{
    save("Shop.sit", "Shop", "http://shop.example/");
    main.onSave = [] { CurrentProject->SaveToFile(CurrentProjectFileName); };
    show();
    auto *project = new TZTProject;
    project->URL = QStringLiteral("http://new.example/");
    browser->AddNewProject(project, QStringLiteral("Shop"));
    EXPECT_EQ(CurrentProject, project);
    EXPECT_EQ(CurrentProjectFileName, docs + QStringLiteral("/Shop (2).sit"));
    EXPECT_TRUE(main.calls.contains("SaveProject"));
    EXPECT_TRUE(main.calls.contains("InitializeProject"));
    EXPECT_TRUE(names().contains("Shop (2)"));
    EXPECT_THROW(browser->AddNewProject(new TZTProject(browser), QStringLiteral("..")), vx::Error);

    // Closing frees the project and its lock.
    const QString lock = GetLockFileName(CurrentProjectFileName);
    EXPECT_TRUE(QFile::exists(lock));
    browser->CloseProject();
    EXPECT_EQ(CurrentProject, nullptr);
    EXPECT_TRUE(CurrentProjectFileName.isEmpty());
    EXPECT_FALSE(QFile::exists(lock));
}

TEST_F(ProjectBrowser, SummaryIsWrittenOnlyWhenShown)
{
    const QString open = save("site.sit", "<script>alert('x')</script>", "http://site.example/");
    openProject(open);
    show();
    browser->RefreshSummary();
    EXPECT_FALSE(QFile::exists(browser->SummaryFileName()));
    EXPECT_FALSE(browser->BottomPane()->isVisible());
    EXPECT_TRUE(browser->SiteAgeToStr(0) == "Unknown");
}

TEST_F(ProjectBrowser, SummaryShowsTheProjectWithoutRunningItsText)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const QString open = save("site.sit", "<script>document.title='ran'</script>Shop", "javascript:alert(1)");
    openProject(open);
    vx::openSettings()->setValue(QStringLiteral("Projects/ViewSummary"), true);
    CurrentProject->Summary()->Backlinks = 321;
    show();
    browser->RefreshSummary();
    ASSERT_TRUE(browser->SummaryBrowser());
    QFile page(browser->SummaryFileName());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(html.contains("&lt;script&gt;document.title='ran'&lt;/script&gt;Shop"));
    EXPECT_FALSE(html.contains("href=\"javascript"));
    EXPECT_TRUE(html.contains(">321</td>"));
    QWebEngineView *view = browser->SummaryBrowser();
    ASSERT_TRUE(vx::waitUntil([view] { return view->title() == "Vantrix 11" && !view->page()->isLoading(); }, 30000))
        << view->title().toStdString();
    vx::pumpFor(500);
    EXPECT_EQ(view->title(), "Vantrix 11");
    EXPECT_FALSE(view->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));

    // The page goes before its profile: no warning when the view closes.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        warnings << text;
    });
    TZTCustomForm::FreeView(browser);
    browser = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.filter(QStringLiteral("Release of profile")).isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(ProjectBrowser, FoldersHoldingAnOpenProjectStayWhereTheyAre)
{
    const QString held = save("Busy/Deep/held.sit", "Held", "http://held.example/");
    save("Idle/free.sit", "Free", "http://free.example/");
    QDir(docs).mkdir(QStringLiteral("Target"));
    TLockFileStream other = CreateLockFile(held); // another program has it open
    show();
    TProjectFolderModel *folders = browser->FolderModel();
    const QModelIndex busy = folders->IndexOfPath(docs + QStringLiteral("/Busy"));
    const QModelIndex idle = folders->IndexOfPath(docs + QStringLiteral("/Idle"));
    const QModelIndex target = folders->IndexOfPath(docs + QStringLiteral("/Target"));
    QMimeData *mime = folders->mimeData({busy});
    EXPECT_FALSE(folders->canDropMimeData(mime, Qt::MoveAction, -1, -1, target));
    delete mime;
    mime = folders->mimeData({idle});
    EXPECT_TRUE(folders->canDropMimeData(mime, Qt::MoveAction, -1, -1, target));
    delete mime;

    // Renaming the folder in the tree is refused and the name comes back.
    selectFolder(docs + QStringLiteral("/Busy"));
    QTest::keyClick(tree(), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "Moved");
    QTest::keyClick(editor, Qt::Key_Return);
    vx::pumpFor(100);
    EXPECT_TRUE(QFile::exists(held));
    EXPECT_FALSE(QFileInfo::exists(docs + QStringLiteral("/Moved")));
    EXPECT_EQ(folders->IndexOfPath(docs + QStringLiteral("/Busy")).data().toString(), "Busy");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith("Vantrix 11: Error renaming folder.\n")) << messages.first().toStdString();
    ReleaseLockFile(other);
}

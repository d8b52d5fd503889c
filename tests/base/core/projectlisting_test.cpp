/*
 * Checks the tree that TZTLocalStorage builds from a projects folder on disk. The tests write
 * files below a TestEnv path, hand the root to SetProjectsDir, then read the result by walking
 * SubItems() from Root() or by full path through FindItem. The tree is a snapshot, so a file
 * written later stays unseen until Refresh. Assign is checked on a detached item that copies a
 * whole branch.
 */
#include "core/ztLocalStorage.h"
#include "platform/DateTime.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using vx::test::TestEnv;

namespace {

// Item names are full paths, so the folder and one separator are cut off: root + "/site.sit"
// becomes "site.sit". The folder must come without a trailing slash. A set makes the comparison
// independent of listing order.
QSet<QString> namesOf(const TZTLocalItems *items, const QString &folder)
{
    QSet<QString> names;
    for (int i = 0; i < items->Count(); ++i)
        names.insert(items->Items(i)->Name.mid(folder.size() + 1));
    return names;
}

} // namespace

TEST(ProjectListing, ListsProjectFilesAndFoldersButSkipsDataFolders)
{
    TestEnv env;
    const QString root = env.path(QStringLiteral("Projects"));
    env.writeFile(QStringLiteral("Projects/site.sit"), QByteArray(2048, 'x'));
    env.writeFile(QStringLiteral("Projects/notes.txt"), "text");
    // AppData and reports both hold a .sit file, so their absence below comes from their names and
    // not from having nothing to list.
    env.writeFile(QStringLiteral("Projects/AppData/Projects/x.sit"), "x");
    env.writeFile(QStringLiteral("Projects/reports/r.sit"), "x");
    env.writeFile(QStringLiteral("Projects/Customers/SHOP.SIT"), "x");
    env.writeFile(QStringLiteral("Projects/.hidden.sit"), "x");
    QDir().mkpath(root + QStringLiteral("/Empty"));

    TZTLocalStorage storage;
    storage.SetProjectsDir(root);
    // The top list holds just the root folder; its contents hang below that item.
    ASSERT_EQ(storage.Items()->Count(), 1);
    TZTLocalItem *top = storage.Root();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->Name, root);
    EXPECT_TRUE(top->IsFolder);
    EXPECT_EQ(top->SubItems()->Parent, top);
    EXPECT_EQ(storage.Items()->Parent, nullptr);

    // notes.txt drops out by its extension, while a folder without projects and a dot file stay
    // in.
    EXPECT_EQ(namesOf(top->SubItems(), root),
              (QSet<QString>{QStringLiteral("site.sit"), QStringLiteral("Customers"),
                             QStringLiteral("Empty"), QStringLiteral(".hidden.sit")}));

    TZTLocalItem *site = storage.FindItem(root + QStringLiteral("/site.sit"));
    ASSERT_TRUE(site);
    EXPECT_FALSE(site->IsFolder);
    EXPECT_EQ(site->Size, 2048);
    EXPECT_EQ(site->SubItems()->Count(), 0);
    // LastModified counts in days, so 60.0 / 86400 allows one minute of difference.
    const TDateTime now = vx::toTDateTime(QDateTime::currentDateTime());
    EXPECT_NEAR(site->LastModified, now, 60.0 / 86400);
    // Converted to seconds and rounded to shed floating-point noise, the time must be even.
    const double seconds = site->LastModified * 86400.0;
    EXPECT_NEAR(std::fmod(std::round(seconds), 2.0), 0.0, 1e-9) << "kept to two seconds";

    TZTLocalItem *customers = storage.FindItem(root + QStringLiteral("/Customers"));
    ASSERT_TRUE(customers);
    EXPECT_TRUE(customers->IsFolder);
    // Folders carry -1 for size and time, which keeps them apart from a file of zero bytes.
    EXPECT_EQ(customers->Size, -1);
    EXPECT_EQ(customers->LastModified, -1);
    EXPECT_EQ(customers->SubItems()->Parent, customers);
    ASSERT_EQ(customers->SubItems()->Count(), 1);
    EXPECT_EQ(customers->SubItems()->Items(0)->Name, root + QStringLiteral("/Customers/SHOP.SIT"));
    // FindItem returns the node in the tree itself, not a copy, and reaches nested levels.
    EXPECT_EQ(storage.FindItem(root + QStringLiteral("/Customers/SHOP.SIT")),
              customers->SubItems()->Items(0));

    TZTLocalItem *empty = storage.FindItem(root + QStringLiteral("/Empty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->SubItems()->Count(), 0);

    EXPECT_EQ(storage.FindItem(root + QStringLiteral("/notes.txt")), nullptr);
    EXPECT_EQ(storage.FindItem(QStringLiteral("nowhere")), nullptr);
}

TEST(ProjectListing, MissingFolderKeepsThePreviousListing)
{
    TestEnv env;
    const QString root = env.path(QStringLiteral("Projects"));
    env.writeFile(QStringLiteral("Projects/a.sit"), "x");
    TZTLocalStorage storage;
    storage.SetProjectsDir(root);
    ASSERT_TRUE(storage.FindItem(root + QStringLiteral("/a.sit")));

    // The new path is remembered although it does not exist, but the old tree stays.
    storage.SetProjectsDir(env.path(QStringLiteral("gone")));
    EXPECT_EQ(storage.ProjectsDir(), env.path(QStringLiteral("gone")));
    EXPECT_TRUE(storage.FindItem(root + QStringLiteral("/a.sit")));
    // Refresh works on the remembered path, which is still missing, so it must not empty the tree
    // either.
    storage.Refresh();
    EXPECT_TRUE(storage.FindItem(root + QStringLiteral("/a.sit")));
}

TEST(ProjectListing, RefreshShowsChangesAndSameFolderDoesNotRelist)
{
    TestEnv env;
    const QString root = env.path(QStringLiteral("Projects"));
    env.writeFile(QStringLiteral("Projects/a.sit"), "x");
    TZTLocalStorage storage;
    storage.SetProjectsDir(root);
    env.writeFile(QStringLiteral("Projects/b.sit"), "x");
    storage.SetProjectsDir(root); // unchanged: no new listing
    EXPECT_FALSE(storage.FindItem(root + QStringLiteral("/b.sit")));
    storage.Refresh();
    EXPECT_TRUE(storage.FindItem(root + QStringLiteral("/b.sit")));
    // Refresh replaces the root item; adding a second one would give 2 here.
    EXPECT_EQ(storage.Items()->Count(), 1);
}

TEST(ProjectListing, SymlinkedFoldersAreNotEntered)
{
    TestEnv env;
    const QString root = env.path(QStringLiteral("Projects"));
    env.writeFile(QStringLiteral("Projects/Real/a.sit"), "x");
    env.writeFile(QStringLiteral("Elsewhere/secret.sit"), "x");
    // A loop back into the folder and a way out of it.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/Real/loop")));
    ASSERT_TRUE(QFile::link(env.path(QStringLiteral("Elsewhere")), root + QStringLiteral("/out")));

    TZTLocalStorage storage;
    storage.SetProjectsDir(root);
    // The link "out" is missing altogether, not shown as an empty folder.
    EXPECT_EQ(namesOf(storage.Root()->SubItems(), root), QSet<QString>{QStringLiteral("Real")});
    TZTLocalItem *real = storage.FindItem(root + QStringLiteral("/Real"));
    ASSERT_TRUE(real);
    // Following "loop" would lead to Real/loop/Real/loop and so on without end.
    EXPECT_EQ(namesOf(real->SubItems(), real->Name), QSet<QString>{QStringLiteral("a.sit")});
}

TEST(ProjectListing, AssignCopiesTheWholeTree)
{
    TestEnv env;
    const QString root = env.path(QStringLiteral("Projects"));
    env.writeFile(QStringLiteral("Projects/F/G/deep.sit"), "xyz");
    TZTLocalStorage storage;
    storage.SetProjectsDir(root);
    TZTLocalItem *folder = storage.FindItem(root + QStringLiteral("/F"));
    ASSERT_TRUE(folder);
    folder->URL = QStringLiteral("https://example.com/");
    folder->Title = QStringLiteral("T");
    folder->GUID = QStringLiteral("{G}");
    folder->LockedBy = QStringLiteral("PC\\someone");

    TZTLocalItem copy;
    copy.Assign(folder);
    EXPECT_EQ(copy.Name, folder->Name);
    EXPECT_EQ(copy.Size, -1);
    EXPECT_TRUE(copy.IsFolder);
    EXPECT_EQ(copy.LastModified, -1);
    EXPECT_EQ(copy.URL, folder->URL);
    EXPECT_EQ(copy.Title, folder->Title);
    EXPECT_EQ(copy.GUID, folder->GUID);
    EXPECT_EQ(copy.LockedBy, folder->LockedBy);
    ASSERT_EQ(copy.SubItems()->Count(), 1);
    TZTLocalItem *g = copy.SubItems()->Items(0);
    // The copied list must point to its new owner, not to the item it was copied from.
    EXPECT_EQ(g->SubItems()->Parent, g);
    ASSERT_EQ(g->SubItems()->Count(), 1);
    EXPECT_EQ(g->SubItems()->Items(0)->Size, 3);
    EXPECT_EQ(g->SubItems()->Items(0)->Name, root + QStringLiteral("/F/G/deep.sit"));
}

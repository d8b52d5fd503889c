// A template store knows whether its file still holds what it last read or
// wrote, so a change made under its lock never saves over another program's
// save, however soon after the store's own load that save came.
#include "core/ztTemplates.h"

#include "platform/Errors.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

using vx::test::TestEnv;

namespace {

struct TwoPrograms
{
    TwoPrograms()
    {
        file = env.path(QStringLiteral("Websites.template"));
        mine.FileName = other.FileName = file;
    }
    TestEnv env;
    QString file;
    TWebsiteTemplatesStorage mine, other; // each as one program holds it
};

} // namespace

TEST(TemplateStamp, OwnSaveIsNoChangeAnotherSaveIs)
{
    TwoPrograms p;
    p.mine.LoadFromFile();
    EXPECT_FALSE(p.mine.FileChangedSinceRead()); // no file on either side

    p.mine.Templates()->Add()->Name = QStringLiteral("Mine");
    p.mine.SaveToFile();
    EXPECT_FALSE(p.mine.FileChangedSinceRead());

    // The other program saves right away, well inside any time window.
    p.other.LoadFromFile();
    p.other.Templates()->Add()->Name = QStringLiteral("Theirs");
    p.other.SaveToFile();
    EXPECT_TRUE(p.mine.FileChangedSinceRead());
    EXPECT_FALSE(p.other.FileChangedSinceRead());

    p.mine.LoadFromFile();
    EXPECT_FALSE(p.mine.FileChangedSinceRead());
    EXPECT_EQ(p.mine.Templates()->Count(), 2);
}

TEST(TemplateStamp, AChangeUnderTheLockKeepsTheOtherProgramsSave)
{
    TwoPrograms p;
    p.mine.LoadFromFile();
    p.other.LoadFromFile();
    p.other.Templates()->Add()->Name = QStringLiteral("Theirs");
    p.other.SaveToFile();

    p.mine.ChangeLocked([&] { p.mine.Templates()->Add()->Name = QStringLiteral("Mine"); });
    TWebsiteTemplatesStorage check;
    check.FileName = p.file;
    check.LoadFromFile();
    ASSERT_EQ(check.Templates()->Count(), 2);
    EXPECT_EQ(check.Templates()->Items(0)->Name, QStringLiteral("Theirs"));
    EXPECT_EQ(check.Templates()->Items(1)->Name, QStringLiteral("Mine"));
    EXPECT_FALSE(p.mine.IsLocked());
}

TEST(TemplateStamp, LockForChangeReloadsOnlyWhenNeeded)
{
    TwoPrograms p;
    p.mine.Templates()->Add()->Name = QStringLiteral("A");
    p.mine.SaveToFile();
    TBaseTemplateItem *kept = p.mine.Templates()->Items(0);
    EXPECT_FALSE(p.mine.LockForChange());
    EXPECT_EQ(p.mine.Templates()->Items(0), kept); // not reloaded: the item is the same object
    p.mine.UnLock();

    // A file removed behind the store's back counts as changed too.
    QFile::remove(p.file);
    EXPECT_TRUE(p.mine.LockForChange());
    EXPECT_EQ(p.mine.Templates()->Count(), 0);
    p.mine.UnLock();

    // The lock is taken first: while another holds it nothing is reloaded.
    p.other.Lock();
    EXPECT_THROW(p.mine.LockForChange(), vx::Error);
    p.other.UnLock();
}

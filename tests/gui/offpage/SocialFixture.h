/*
 * Gives a test its own temporary data folder, a bookmark store writing into it, and prompt hooks
 * that record their text. SetUp installs the store in the global SocialStorage, so makeView may be
 * called only after it, and TearDown frees the view before deleting the store. Accounts and form
 * values come from small helpers that use the same field names, and a test judges the outcome by
 * the save counter and the collected texts.
 */
#pragma once
// A bookmarks browser over a store of its own that counts its saves, with the
// program's prompts answered by the test.
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "offpage/ztSocialBookmarks.h"
#include "offpage/ztSocialStorage.h"
#include "platform/Wait.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vx::test {

class CountingSocialStorage : public TSocialWebSiteStorage
{
public:
    using TSocialWebSiteStorage::SaveToFile;
    // The count goes up before the base writes, so a save that fails is counted too. The
    // using-declaration keeps the base's other overloads reachable, which this override would
    // otherwise hide.
    void SaveToFile() override
    {
        ++Saves;
        TSocialWebSiteStorage::SaveToFile();
    }
    int Saves = 0;
};

class SocialFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A function-local static is built on the first call and lives until the program exits, so
        // later tests share it.
        static TestEnv env; // the browser profile keeps its first home
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        DataFolder = dir.path() + QStringLiteral("/data/");
        QDir().mkpath(DataFolder);
        store = new CountingSocialStorage;
        store->FileName = DataFolder + QStringLiteral("social.bookmarks");
        // Both pointers name one object. TearDown deletes it through the global, so a test must
        // not delete `store` itself.
        SocialStorage = store;
        // Reads `answer` at the moment of the prompt, so a test can change its reply between two
        // actions.
        vx::DMUserPrompts::Confirm = [this](const QString &AText) {
            asked << AText;
            return answer;
        };
        vx::DMUserPrompts::Warning = [this](const QString &AText) { warnings << AText; };
    }
    void TearDown() override
    {
        // The view goes first, while the store it works on still exists.
        if (view)
            TZTCustomForm::FreeView(view);
        view = nullptr;
        delete SocialStorage;
        SocialStorage = nullptr;
        vx::DMUserPrompts::Confirm = nullptr;
        vx::DMUserPrompts::Warning = nullptr;
    }
    TfrmSocialBookmarks *makeView()
    {
        view = TZTCustomForm::CreateView<TfrmSocialBookmarks>();
        view->resize(1100, 700);
        view->show();
        view->Attach(TfrmSocialBookmarks::kView);
        return view;
    }
    TSocialAccount *addAccount(const QString &AURL, const QString &AUser, const QString &APassword,
                               const QString &AName = QString())
    {
        TSocialAccount *a = store->SocialAccounts()->Add();
        a->SetURL(AURL);
        a->UserName = AUser;
        a->SetPassword(APassword);
        // Needs the address set above, because the default name ends in WebSite(): user "ann"
        // becomes "ann at " plus the site.
        a->Name = AName.isEmpty() ? AUser + QStringLiteral(" at ") + a->WebSite() : AName;
        a->UserNameField = QStringLiteral("email");
        a->PasswordField = QStringLiteral("password");
        return a;
    }
    // A cached icon, so that a capture on that site fetches nothing.
    static void cacheIcon(const QString &AHost, QColor AColor)
    {
        QDir().mkpath(FavIconFolder());
        // The file is found by name, so AHost must be spelled as the host of the page being
        // captured.
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(AColor);
        image.save(FavIconFolder() + AHost + QStringLiteral(".ico"), "ICO");
    }
    static QList<TFormInput> loginInputs(const QString &AUser, const QString &APassword)
    {
        // The first two names match the UserNameField and PasswordField that addAccount sets; the
        // submit button is there as an extra input that is neither.
        return {{QStringLiteral("email"), QStringLiteral("email"), QString(), AUser},
                {QStringLiteral("password"), QStringLiteral("password"), QString(), APassword},
                {QStringLiteral("submit"), QString(), QString(), QStringLiteral("Log in")}};
    }

    QTemporaryDir dir;
    CountingSocialStorage *store = nullptr;
    TfrmSocialBookmarks *view = nullptr;
    QStringList asked, warnings;
    bool answer = true;
};

} // namespace vx::test

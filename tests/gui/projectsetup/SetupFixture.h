#pragma once
// A home of its own with the data module, the shared template stores, an
// in-memory crontab and answered prompts, for the project setup windows.
#include "core/ztClasses.h"
#include "core/ztCronJobs.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztSharedStores.h"
#include "platform/Errors.h"
#include "platform/Wait.h"
#include "core/ShellPrompts.h"

#include "support/MemoryCrontab.h"
#include "support/Screenshots.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The control of that name inside parent; a test failure when it is
// missing or of another type.
template<class T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent ? parent->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    EXPECT_TRUE(found) << name;
    return found;
}

namespace vx::test {

class SetupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReinitializeGlobals();
        docs = env.path(QStringLiteral("Documents/Vantrix 11"));
        QDir().mkpath(docs);
        g_DocumentsPath = docs + QLatin1Char('/');
        AppDataFolder = docs + QStringLiteral("/AppData/");
        QDir().mkpath(AppDataFolder);
        dm = std::make_unique<TDM>();
        LoadSharedStores();
        vx::cron::setCrontabIO(std::make_unique<MemoryCrontab>(&crontab, &failCrontabWrite));
        using vx::gui::ShellPrompts;
        ShellPrompts::Ask = [this](QWidget *, const QString &, const QString &text, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton, QMessageBox::Icon) {
            questions << text;
            return answer;
        };
        ShellPrompts::Show = [this](QWidget *, const QString &title, const QString &text, QMessageBox::Icon) {
            messages << text;
            titles << title;
        };
    }
    void TearDown() override
    {
        using vx::gui::ShellPrompts;
        ShellPrompts::Ask = nullptr;
        ShellPrompts::Show = nullptr;
        vx::cron::setCrontabIO(nullptr);
        FreeSharedStores();
        dm.reset();
    }

    // A project whose required boxes are filled, so the properties dialog
    // takes OK.
    static void fillRequired(TZTProject &project)
    {
        project.SetProjectID(CreateProjectID());
        project.URL = QStringLiteral("http://127.0.0.1:8080/");
        project.Title = QStringLiteral("Site");
        project.DescriptionShort = QStringLiteral("A site");
        project.Language = 1;
        project.Country = 1;
        project.NoAccess = false;
    }

    // Runs step on the next modal window once it is shown (the caller then
    // runs the code that opens it).
    static void onModal(std::function<void(QWidget *)> step)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            step(w);
        });
        timer->start();
    }

    TestEnv env;
    QString docs;
    std::unique_ptr<TDM> dm;
    QString crontab;
    bool failCrontabWrite = false;
    QStringList questions, messages, titles;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

} // namespace vx::test

#pragma once
// What every rating view test sets up: fresh settings, a data folder of its
// own, a fixed clock, a stand-in main window and the answers to the view's
// messages (collected in `messages`); all put back afterwards.
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "offpage/ztRating.h"
#include "platform/DateTime.h"
#include "support/FakeMainForm.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

namespace vx::test {

class RatingViewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RestoreDefaultGlobalSettings();
        m_dataFolder = DataFolder;
        DataFolder = env.path(QStringLiteral("data/"));
        QDir().mkpath(DataFolder);
        vx::setFixedNow(QDateTime(QDate(2024, 6, 1), QTime(12, 30)));
        vx::DMUserPrompts::Warning = [this](const QString &t) { messages << t; };
        vx::DMUserPrompts::Confirm = [](const QString &) { return true; };
    }
    void TearDown() override
    {
        if (view)
            TZTCustomForm::FreeView(view);
        DataFolder = m_dataFolder;
        vx::DMUserPrompts::Warning = nullptr;
        vx::DMUserPrompts::Confirm = nullptr;
        vx::DMUserPrompts::OpenDocument = nullptr;
        vx::resetClock();
        RestoreDefaultGlobalSettings();
    }

    void createView(int page)
    {
        view = TZTCustomForm::CreateView<TfrmRating>();
        view->resize(1100, 760);
        view->Attach(page);
        view->show();
        QCoreApplication::processEvents();
    }

    TestEnv env;
    FakeMainForm mainForm;
    TfrmRating *view = nullptr;
    QStringList messages;

private:
    QString m_dataFolder;
};

} // namespace vx::test

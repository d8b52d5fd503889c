#pragma once
// A project on a loopback web site for the site tool views: the program's
// folders in the test's home, the data module, an HTTP server on 127.0.0.1
// whose address is the project's, warnings collected, Yes to every question,
// and the site tools registered. The test adds the server's routes.
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztToolRegistry.h"
#include "fixtures/HttpTestServer.h"
#include "sitetools/ztRegisterSiteTools.h"
#include "support/FakeMainForm.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

class SiteProjectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RestoreDefaultGlobalSettings();
        ReinitializeGlobals();
        DataFolder = env.path(QStringLiteral("data/"));
        m_appData = AppDataFolder;
        AppDataFolder = env.path(QStringLiteral("Documents/Vantrix 11/AppData/"));
        QDir().mkpath(AppDataFolder + QStringLiteral("Projects"));
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(srv.start()) << srv.errorString().toStdString();
        project.SetProjectID(CreateProjectID());
        project.URL = srv.url("/");
        project.SetMaxScanLevel(5);
        CurrentProject = &project;
        CurrentProjectFileName = env.path(QStringLiteral("Projects/site.sit"));
        QDir().mkpath(QFileInfo(CurrentProjectFileName).absolutePath());
        vx::DMUserPrompts::Warning = [this](const QString &t) { warnings << t; };
        vx::DMUserPrompts::Confirm = [](const QString &) { return true; };
        saved = ToolProviders();
        RegisterSiteToolsTools();
    }
    // Free the view first.
    void TearDown() override
    {
        ToolProviders() = saved;
        vx::DMUserPrompts::Warning = nullptr;
        vx::DMUserPrompts::Confirm = nullptr;
        CurrentProject = nullptr;
        CurrentProjectFileName.clear();
        AppDataFolder = m_appData;
        dm.reset();
        RestoreDefaultGlobalSettings();
    }

    vx::test::TestEnv env;
    vx::test::FakeMainForm mainForm;
    std::unique_ptr<TDM> dm;
    vx::test::HttpTestServer srv;
    TZTProject project;
    QStringList warnings;
    TToolProviders saved;
    QString m_appData;
};

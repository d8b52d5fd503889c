/*
 * Builds the globals a submission view works on before each test and takes them down afterwards.
 * SetUp publishes a template storage and a project through global pointers, while the fixture's
 * unique_ptr members keep the ownership. Tests add engines with record(), which puts each one into
 * the data module and the project under one ID, and then call makeView(), which opens the
 * automatic page on them. TearDown frees the view first and clears the global pointers before the
 * objects behind them go.
 */
#pragma once
// A submission view on a project of stand-in engines, with the data module,
// a contact template and a main-window stand-in.
#include "base/submission/EngineRows.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztTemplates.h"
#include "core/ztUtils.h"
#include "submission/ztSubmission.h"
#include "support/FakeMainForm.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <memory>

namespace vx::test {

class SubmissionViewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RestoreDefaultGlobalSettings();
        ReinitializeGlobals();
        CreateAppDataFolder();
        dm = std::make_unique<TDM>();
        templates = std::make_unique<TSubmissionTemplatesStorage>();
        SubmissionTemplates = templates.get();
        TSubmissionTemplateItem *t = templates->Templates()->Add();
        t->Name = QStringLiteral("Contact");
        t->FirstName = QStringLiteral("Tom");
        t->LastName = QStringLiteral("Template");
        t->UserName = QStringLiteral("tom_t");
        t->WebmasterEmail = QStringLiteral("tom@t.example");
        t->Company = QStringLiteral("T Ltd");
        t->SetUserPassword(QStringLiteral("tpl-secret"));
        project = std::make_unique<TZTProject>();
        project->Title = QStringLiteral("My Site");
        project->URL = QStringLiteral("http://www.site.example/");
        project->DescriptionShort = QStringLiteral("A fine site");
        project->Language = 2;
        project->Loaded();
        CurrentProject = project.get();
        CurrentProjectFileName = env.path(QStringLiteral("site.sit"));
        // Marks the list as loaded although no file was read; site.sit is only a name until
        // something saves the project.
        project->EngineSubmissionItems()->Loaded = true;
    }
    void TearDown() override
    {
        // The view works on the project and templates, so it goes while they still exist.
        if (view)
            TZTCustomForm::FreeView(view);
        CurrentProject = nullptr;
        CurrentProjectFileName.clear();
        SubmissionTemplates = nullptr;
        templates.reset();
        project.reset();
        dm.reset();
    }

    TEngineSubmissionItem *record(const TestEngine &spec, bool automatic, int countryID = 0)
    {
        TEngineSubmissionItem *e = project->EngineSubmissionItems()->Add();
        // The ID handed back by the data module ties the project's item to the engine's stored
        // definition.
        e->ID = addTestEngine(*dm, spec);
        e->Name = spec.Name;
        e->IsAutomatic = automatic;
        e->CountryID = countryID;
        // Country 0 becomes "International"; 5, for example, gives "Country 5".
        e->CountryName = countryID ? QStringLiteral("Country %1").arg(countryID) : QStringLiteral("International");
        e->SearchEngineStatusID = spec.StatusID;
        e->ManualURL = spec.ManualURL;
        e->Importance = 1;
        e->PageRank = 7;
        return e;
    }
    void makeView()
    {
        view = TZTCustomForm::CreateView<TfrmSubmission>();
        view->resize(1300, 750);
        view->show();
        view->Attach(TfrmSubmission::kAutomaticView);
    }

    // Members are destroyed in reverse order, so the environment outlasts everything declared
    // below it.
    TestEnv env;
    FakeMainForm mainForm;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TSubmissionTemplatesStorage> templates;
    std::unique_ptr<TZTProject> project;
    // Not owned by a smart pointer: a test that frees it early must set it to null, or TearDown
    // frees it again.
    TfrmSubmission *view = nullptr;
};

} // namespace vx::test

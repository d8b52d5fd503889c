/*
 * Runs each listed feature's own register function in turn; adding a feature takes one include and
 * one call here.
 */
#include "shell/ztToolSetup.h"

#include "pagetools/ztRegisterPageTools.h"
#include "ranking/ztRegisterRanking.h"
#include "sitetools/ztRegisterRobots.h"
#include "sitetools/ztRegisterSiteTools.h"
#include "submission/ztRegisterSubmission.h"

void RegisterAllTools()
{
    RegisterRankingTools();
    RegisterSubmissionTools();
    RegisterSiteToolsTools();
    RegisterRobotsTools();
    RegisterPageToolsTools();
}

#include "shell/ztToolSetup.h"

#include "ranking/ztRegisterRanking.h"
#include "sitetools/ztRegisterSiteTools.h"
#include "submission/ztRegisterSubmission.h"

void RegisterAllTools()
{
    RegisterRankingTools();
    RegisterSubmissionTools();
    RegisterSiteToolsTools();
}

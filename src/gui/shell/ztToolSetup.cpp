#include "shell/ztToolSetup.h"

#include "offpage/ztBackLinksRegister.h"
#include "pagetools/ztRegisterPageTools.h"
#include "ranking/ztRegisterKeywords.h"
#include "ranking/ztRegisterRanking.h"
#include "sitetools/ztRegisterRobots.h"
#include "sitetools/ztRegisterSiteMap.h"
#include "sitetools/ztRegisterSiteTools.h"
#include "submission/ztRegisterSubmission.h"

void RegisterAllTools()
{
    RegisterBackLinksTools();
    RegisterRankingTools();
    RegisterKeywordTools();
    RegisterSubmissionTools();
    RegisterSiteToolsTools();
    RegisterRobotsTools();
    RegisterPageToolsTools();
    RegisterSiteMapTools();
}

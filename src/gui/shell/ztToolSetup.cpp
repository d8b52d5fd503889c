#include "shell/ztToolSetup.h"

#include "offpage/ztBackLinksRegister.h"
#include "ranking/ztRegisterRanking.h"
#include "submission/ztRegisterSubmission.h"

void RegisterAllTools()
{
    RegisterBackLinksTools();
    RegisterRankingTools();
    RegisterSubmissionTools();
}

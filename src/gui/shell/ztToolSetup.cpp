#include "shell/ztToolSetup.h"

#include "ranking/ztRegisterRanking.h"
#include "submission/ztRegisterSubmission.h"

void RegisterAllTools()
{
    RegisterRankingTools();
    RegisterSubmissionTools();
}

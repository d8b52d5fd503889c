#include "submission/ztRegisterSubmission.h"

#include "core/ztClasses.h"
#include "core/ztMainFormIntf.h"
#include "core/ztToolRegistry.h"
#include "submission/ztSubmission.h"

namespace {

// The submission view on the page of the pair, shown as a click on its
// navigation item would show it; null when the main window has none.
TfrmSubmission *showSubmission(int AView)
{
    if (frmMain)
        frmMain->SelectNavItem(TfrmSubmission::kGroup, AView);
    return frmSubmission;
}

} // namespace

void RegisterSubmissionTools()
{
    TToolProviders &p = ToolProviders();
    p.SelectRecommended = [] {
        if (TfrmSubmission *view = showSubmission(TfrmSubmission::kAutomaticView))
            view->SelectRecommended();
    };
    p.SelectEngineForSubmission = [](TsviValueItem *AItem) {
        const bool automatic = AItem && AItem->EngineData && AItem->EngineData->IsAutomatic;
        if (TfrmSubmission *view =
                showSubmission(automatic ? TfrmSubmission::kAutomaticView : TfrmSubmission::kManualView))
            view->SelectEngineForSubmission(AItem);
    };
}

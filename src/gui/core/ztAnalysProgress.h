#pragma once
// The analysis progress window of long view jobs (analysis, duplicate finder):
// two status lines, two bars, Pause/Continue and Cancel, which post
// WM_ANALYSISCONTROL and WM_CANCELTASK to the view that opened it. All three do
// nothing in an unattended run; they never raise.
#include <QString>

class TZTCustomForm;

void ShowAnalysisProgress(TZTCustomForm *AOwner, const QString &AStatus, const QString &AStatus2);
void UpdateAnalysisProgress(const QString &AStatus, const QString &AStatus2, int APos1, int AMax1,
                            int APos2, int AMax2, bool AExact = false);
void HideAnalysisProgress();

#include "core/ztAnalysProgress.h"

// Placeholders until the window lands.
void ShowAnalysisProgress(TZTCustomForm *, const QString &, const QString &) {}
void UpdateAnalysisProgress(const QString &, const QString &, int, int, int, int, bool) {}
void HideAnalysisProgress() {}

#include "web/ztFetchURL.h"

// Placeholders until the window lands.
bool ShowProgress(TZTCustomForm *, const QString &, const QString &) { return false; }
void UpdateProgress(const QString &, int, int) {}
bool HideProgress() { return false; }

#pragma once
// The page and site-data fetcher and the application-wide progress window.
// The progress routines do nothing in an unattended run.
#include <QString>

class QWidget;
class TZTCustomForm;

bool ShowProgress(TZTCustomForm *AOwner, const QString &ACaption, const QString &AStatus);
void UpdateProgress(const QString &AStatus, int APosition, int ACount);
bool HideProgress();

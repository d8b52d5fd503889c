#pragma once
// The texts of the submission view, its run and its report: the view's key
// table ("frmSubmission") with the data module's common table as fallback, in
// the active language.
#include <QString>

// The key's text; AFallback when no table has it.
QString SubmissionText(const QString &AKey, const QString &AFallback = QString());

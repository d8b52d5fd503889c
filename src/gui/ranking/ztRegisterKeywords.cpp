/*
 * Enters the keyword research dialogs in the shared provider table, so that callers can open them
 * through that table. Entries without a parent argument ask dialogParent() for one at call time,
 * while the two analyzer entries pass on the caller's own.
 */
#include "ranking/ztRegisterKeywords.h"

#include "core/ztMainFormIntf.h"
#include "core/ztToolRegistry.h"
#include "ranking/ztEngineWizard.h"
#include "ranking/ztExportEngines.h"
#include "ranking/ztKeywordAnalyzer.h"

#include <QApplication>

namespace {

QWidget *dialogParent()
{
    // Read at each call, not at registration, so a main form created later is still found.
    return frmMain ? frmMain->Window() : QApplication::activeWindow();
}

} // namespace

void RegisterKeywordTools()
{
    TToolProviders &p = ToolProviders();
    p.GetKeywordsFromURL = [](const QString &AURL, QStringList &AKeywords) {
        return GetKeywordsFromURL(dialogParent(), AURL, AKeywords);
    };
    p.RunEngineWizard = [] { RunEngineWizard(dialogParent()); };
    p.ShowExportEngines = [] { ShowExportEngines(dialogParent()); };

    // The keyword details dialog's "Get Top URLs" and "Analyze URL(s)".
    p.AnalyzeKeyword = [](QWidget *AParent, TKeywordItem *AKeyword, TEngineInfo *AEngine, int AMax) {
        return AnalyzeKeywordItems(AParent, {AKeyword}, AEngine, AMax);
    };
    // The entry takes the items second, the analyzer last.
    p.AnalyzeTopURLs = [](QWidget *AParent, const QList<TTopURLItem *> &AItems, TEngineInfo *AEngine,
                          const QString &AKeyword) { return AnalyzeTopURLs(AParent, AEngine, AKeyword, AItems); };
}

/*
 * Enters the clipboard import, its preview and the keyword box selection in the shared provider
 * table. Each entry picks its parent window when it is called.
 */
#include "ranking/ztRegisterRanking.h"

#include "core/ztMainFormIntf.h"
#include "core/ztToolRegistry.h"
#include "ranking/ztClipImport.h"
#include "ranking/ztSelectBox.h"

#include <QApplication>

namespace {

QWidget *dialogParent(QWidget *AParent)
{
    // The caller's widget wins, so a box opened from another dialog stays above that dialog.
    if (AParent)
        return AParent;
    return frmMain ? frmMain->Window() : QApplication::activeWindow();
}

} // namespace

void RegisterRankingTools()
{
    TToolProviders &p = ToolProviders();
    p.ImportKeywordsFromClipboard = [](QWidget *AParent, QStringList &AKeywords) {
        return RunClipImport(dialogParent(AParent), AKeywords);
    };
    p.ClipboardPreview = [](QWidget *AParent, QStringList &AFifteen) {
        return RunClipImportPreview(dialogParent(AParent), AFifteen);
    };
    p.SelectKeywordsFromBox = [](QStringList &AKeywords) {
        // This entry's signature has no parent, so null asks for the fallback.
        return SelectKeywordsFromBox(dialogParent(nullptr), AKeywords);
    };
}

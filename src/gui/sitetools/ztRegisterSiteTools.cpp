/*
 * Connects file download, the custom scan dialog and the URL properties dialog to the shared
 * table.
 */
#include "sitetools/ztRegisterSiteTools.h"

#include "core/ztMainFormIntf.h"
#include "core/ztToolRegistry.h"
#include "sitetools/ztCustomScan.h"
#include "sitetools/ztSiteFileAccess.h"
#include "sitetools/ztSiteMapURLEditor.h"

void RegisterSiteToolsTools()
{
    TToolProviders &p = ToolProviders();
    p.GetRemoteFile = &SiteCheckerGetRemoteFile;
    // The main window is looked up at each call, so registration may come before it exists.
    p.ShowCustomScan = [] { return ShowCustomScanDialog(frmMain ? frmMain->Window() : nullptr); };
    p.EditURLProperties = [](const QList<TXMLUrlItem *> &AItems, bool AShowSitemap, bool AShowAdditional) {
        return EditURLPropertiesDialog(AItems, AShowSitemap, AShowAdditional, frmMain ? frmMain->Window() : nullptr);
    };
}

/*
 * Registers a call that selects the site map view in the main window, doing nothing without one.
 */
#include "sitetools/ztRegisterSiteMap.h"

#include "core/ztMainFormIntf.h"
#include "core/ztToolRegistry.h"
#include "sitetools/ztSiteMapWnd.h"

void RegisterSiteMapTools()
{
    ToolProviders().ShowSiteMapGenerator = [] {
        if (frmMain)
            frmMain->SelectNavItem(TfrmSiteMap::kGroup, TfrmSiteMap::kView);
    };
}

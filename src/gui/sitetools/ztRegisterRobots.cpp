/*
 * Registers a call that opens the robots.txt editor window.
 */
#include "sitetools/ztRegisterRobots.h"

#include "core/ztToolRegistry.h"
#include "sitetools/ztRobotsEditorModal.h"

void RegisterRobotsTools()
{
    ToolProviders().ShowRobotsEditor = &TfrmRobotsEditorModal::ShowRobotsEditor;
}

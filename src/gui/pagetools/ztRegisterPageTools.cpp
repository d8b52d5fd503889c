#include "pagetools/ztRegisterPageTools.h"

#include "core/ztToolRegistry.h"
#include "pagetools/ztHTMLEditor.h"

void RegisterPageToolsTools()
{
    ToolProviders().ShowHTMLEditor = &TfrmHTMLEditor::Execute;
}

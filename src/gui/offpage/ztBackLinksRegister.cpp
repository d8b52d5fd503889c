#include "offpage/ztBackLinksRegister.h"

#include "core/ztToolRegistry.h"
#include "offpage/ztBackLinks.h"

void RegisterBackLinksTools()
{
    // The list is saved with the project once the view exists; the view
    // (re)registers itself with its list, so nothing is written before.
    RegisterProjectSaver(QStringLiteral("backlinks"), [](TZTProject *project) {
        if (frmBackLinks)
            frmBackLinks->SaveProject(project);
    });
}

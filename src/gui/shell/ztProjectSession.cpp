/*
 * Ends the open project's session: pointer nulled before the delete, lock released next, file name
 * cleared last.
 */
#include "shell/ztProjectSession.h"

#include "core/ztClasses.h"

TLockFileStream CurrentProjectLock;

void ReleaseCurrentProject()
{
    TZTProject *project = CurrentProject;
    CurrentProject = nullptr;
    delete project;
    try {
        ReleaseLockFile(CurrentProjectLock);
    } catch (...) {
        CurrentProjectLock.reset();
    }
    CurrentProjectFileName.clear();
}

#pragma once
// The current project's lock, beside CurrentProject and CurrentProjectFileName
// (core/ztClasses.h): only the main window's open and the project browser's
// add set them, and ReleaseCurrentProject clears all three.
#include "core/ztProjectLock.h"

// The held lock of CurrentProjectFileName; empty while no project is open.
extern TLockFileStream CurrentProjectLock;

// Frees CurrentProject, releases and deletes its lock file and clears
// CurrentProjectFileName. Never raises; nothing happens when none is open.
void ReleaseCurrentProject();

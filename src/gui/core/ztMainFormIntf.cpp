/*
 * Defines the two shared globals; the main window pointer starts as null.
 */
#include "core/ztMainFormIntf.h"

TfrmMainBase *frmMain = nullptr;
QString NewProjectURL;

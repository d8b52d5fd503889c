#include "core/ztMainFormIntf.h"

TfrmMainBase *frmMain = nullptr;

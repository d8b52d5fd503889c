#include "core/ztOptionsForm.h"

// Placeholder until the dialog lands.
bool ShowOptionsDialog(int)
{
    return false;
}

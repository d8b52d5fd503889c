#pragma once
// The options dialog: opens on page APage, stores the values on OK.
// True when it was closed with OK. A failure while storing the defaults tree
// or the proxy list raises vx::Error (the settings before it are stored).
bool ShowOptionsDialog(int APage);

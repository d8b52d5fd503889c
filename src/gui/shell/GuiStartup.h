#pragma once

namespace vx::gui {

// Attributes that must be set before the QApplication exists (the embedded
// browser shares OpenGL contexts, the program's own page scheme) and the
// names QSettings and the XDG folders use.
void prepareGuiApplication();

} // namespace vx::gui

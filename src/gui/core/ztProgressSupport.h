#pragma once
// What the progress windows share: the percentage of a position, bars that
// never move back, and showing a window above the main window while that
// one is disabled.
#include <optional>

class QProgressBar;
class QWidget;

namespace vx::gui {

// APos * 100 / (AMax + 1), halves to even, within 0..100; none when AMax + 1
// is not positive.
std::optional<int> progressPercent(int APos, int AMax);

// Sets the bar to APercent (0..100) only when that is not below its value.
void advanceBar(QProgressBar *ABar, int APercent);

// Shows AWindow (a window without parent, so a disabled main window does not
// disable it) centred on AOver's window and kept above it; by default that is
// the active window (a wizard or dialog the user works in), else the main window.
void showOverMainWindow(QWidget *AWindow, QWidget *AOver = nullptr);

// Enables or disables the main window when there is one.
void enableMainWindow(bool AEnabled);

} // namespace vx::gui

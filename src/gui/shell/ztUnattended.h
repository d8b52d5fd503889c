#pragma once
// The unattended run of the main program, started by the task planner:
//   vantrix11 -analysis|-ranking|-submit <project.sit | list file> [task number]
// The program starts as usual (data module, main window, the views that live
// for the whole run); the project browser, created when the main window is
// shown, hands over to the driver, which opens each listed project through
// the main window, runs the job's runner (core/ztScheduledJobs.h) on it,
// writes the log (base core/ztUnattendedLog.h) and ends the program.
#include <QCoreApplication>
#include <QStringList>

class QWidget;

namespace vx::gui {

// To be called before the QApplication exists. True when the first argument
// is a task switch (in any case): sets ScheduledMode, lets the run go without
// a display (the offscreen platform when neither DISPLAY nor WAYLAND_DISPLAY
// is set and no platform was chosen) and as root (the embedded browser's
// sandbox refuses to start as root, so it is switched off for root only).
bool prepareUnattendedStart(int argc, char **argv);

} // namespace vx::gui

// Called by the project browser when it is created in an unattended run:
// hides the main window, moves it 5000 pixels to the left and enables its
// TimerSchedule, whose first tick runs the driver once.
void StartScheduledRun(QWidget *AMainWindow);

// The driver: the job of the command line (args, the program first) over its
// projects through frmMain, the log, then the end of the application. Does
// nothing but end the application when there is no main window or no second
// argument.
void RunScheduledJobs(const QStringList &args = QCoreApplication::arguments());

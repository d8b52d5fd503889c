#pragma once
#include <QApplication>
#include <QString>

namespace vx::gui {

// Attributes that must be set before the QApplication exists (the embedded
// browser shares OpenGL contexts, the program's own page scheme) and the
// names QSettings and the XDG folders use.
void prepareGuiApplication();

// The application object of the programs. An exception that leaves an event
// handler (a click, a timer, a queued call) would end the program and take
// the user's unsaved edits with it: here it goes to vx::reportUnhandledError
// instead, and the event loop runs on.
class GuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

// What the user reads about an error that reached the event loop.
QString unhandledErrorText(std::exception_ptr error);

// Makes errors that reach the event loop known in words: through
// vx::DMUserPrompts::Warning when it is set, on standard error when quiet
// (an unattended run), else in a box over the active window. An error that
// comes while its box is still up only goes to standard error, so a fault
// that repeats cannot pile boxes up.
void installUnhandledErrorReport(const QString &programName, bool quiet);

// Gives the base layer's questions, warnings and documents to open
// (vx::DMUserPrompts) the shell's boxes and the desktop: without them every
// question there is answered No and every warning only logged.
void installUserPrompts();

} // namespace vx::gui

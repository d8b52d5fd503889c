#pragma once
// The entry of the main program: run mode, single instance, settings, style,
// splash, data module, main window, message loop.
#include <QString>

#include <memory>

class QLockFile;

// Keeps a second interactive instance from starting: a lock file in the
// user's runtime folder, held until the program ends. A lock left by a
// program that is gone does not count.
class TSingleInstance
{
public:
    enum TResult { siAcquired, siRunning, siFailed };

    explicit TSingleInstance(const QString &AFolder = DefaultFolder());
    ~TSingleInstance();

    TResult Acquire();
    // Why Acquire failed (siFailed).
    QString ErrorText() const { return m_error; }
    QString FileName() const { return m_fileName; }

    // The runtime folder (XDG_RUNTIME_DIR, else Qt's fallback).
    static QString DefaultFolder();

private:
    QString m_fileName;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
};

// The whole program; returns its exit code.
int RunVantrix11(int argc, char **argv);

// What follows once the application object exists: settings, style, splash,
// the data module, the main window and the views that live for the whole
// run, then the message loop. ScheduledMode is set already. Returns the
// exit code.
int RunMainProgram();

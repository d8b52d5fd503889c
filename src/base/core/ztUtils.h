#pragma once
// Delayed calls on the GUI thread, window placement values, the program's
// folders and event sounds.
#include <QList>
#include <QRect>
#include <QString>
#include <QTimer>
#include <functional>

struct TWorkTimer {
    // ARepeat enters as false; set it to run again after the same delay.
    using TExecuteWorkProcedure = std::function<void(bool &ARepeat)>;
    using TSimpleProcedure = std::function<void()>;

    // A single-shot timer that runs ExecuteWhat; free while ExecuteWhat is empty.
    class TExecutionWork : public QTimer
    {
    public:
        TExecutionWork(TExecuteWorkProcedure AExecuteWhat, int ADelay);
        TExecuteWorkProcedure ExecuteWhat;

    private:
        void fire();
    };

    // The process-wide list of timers; a timer is reused once it is free and
    // all are freed with the application object.
    class TExecutionWorkList
    {
    public:
        static TExecutionWork *AddWork(TExecuteWorkProcedure AExecuteWhat, int ADelay);
        static int Count();
    };
};

// Runs Proc once on the GUI thread about Delay ms later; returns at once. A
// failure of Proc goes to the application's error handler (vx::SilentAbort
// is dropped).
void RunDelayed(TWorkTimer::TExecuteWorkProcedure Proc, int Delay);
void RunDelayed(TWorkTimer::TSimpleProcedure Proc, int Delay);

namespace vx {

// "ShowCmd": 0 normal, 1 minimised, 2 maximised. normal: left and top of the
// window and the width and height of its client area in the normal state.
struct FormPlacement {
    int showCmd = 0;
    QRect normal;
};

struct ScreenArea {
    QRect geometry;   // the whole monitor
    QRect available;  // its work area (without panels)
};

// The stored values of a section of the settings; each value that is missing
// or unreadable keeps the one of current.
FormPlacement ReadFormPlacement(const QString &section, const FormPlacement &current);
// Whether the section holds a stored position.
bool HasFormPosition(const QString &section);
// Writes "ShowCmd"; the position and size only in the normal state, so a
// maximised window keeps its last normal size.
void WriteFormPlacement(const QString &section, const FormPlacement &placement);
// Brings a stored placement back onto the screens: an edge off the desktop
// goes to the desktop's edge, a size larger than the work area of the
// monitor holding the window shrinks to it, a minimised state becomes normal.
// A corner that falls between monitors moves to the first monitor's work area.
FormPlacement ClampFormPlacement(const FormPlacement &stored, const QList<ScreenArea> &screens);

} // namespace vx

// Folders, each with a trailing '/'. Failures of the system queries are
// ignored: the program's own folder is the last resort.
void GetDocumentsFolder(QString &Path);
// "<XDG data>/Orvanta/Vantrix 11/", created; kept for the process once created.
void GetDataFolder(QString &Path);
// AppDataFolder := g_DocumentsPath + "AppData/", created and hidden in file
// managers (listed in the ".hidden" file of g_DocumentsPath).
void CreateAppDataFolder();
void ResetFolderCache();

// The file that event Index plays with the current settings; empty when none.
QString EventSoundFile(int Index);
// Plays it without waiting; nothing in ScheduledMode or with sounds off.
// Every failure is silent.
void PlayEventSound(quint8 Index);
// Plays a sound file without waiting (also when sounds are off: the user
// asked for it). Every failure is silent.
void PlaySoundFile(const QString &FileName);

// A stored column width below 20 or above 1000 becomes 200.
int CheckedColumnWidth(int AStored);

#pragma once
// Program-wide values of the task planner: its product title (by the main
// program beside it), data folder, task file, settings and the session
// autostart entry.
#include <QString>
#include <QStringList>

namespace taskplanner {

// The folder of this program (the application's folder).
QString ProgramFolder();

// The main program in `folder`: "vantrix11", else "zentrop11", else the
// "vantrix11" path that does not exist.
QString MainProgramPath(const QString &folder = ProgramFolder());
// "Vantrix 11" when "vantrix11" lies in `folder`, else "Zentrop! 11".
QString ProductTitle(const QString &folder = ProgramFolder());
// The product title followed by " Task Planner".
QString ApplicationTitle(const QString &folder = ProgramFolder());

// "<user data>/Orvanta/<product title>/" (the documents folder when there is
// no data folder), created when missing.
QString GetDataFolder(const QString &productTitle = ProductTitle());
QString TaskFileName(const QString &productTitle = ProductTitle());

// Settings of the planner (section "Settings" of the product's store).
extern bool g_UseCloseAsMinimize;
// Reads g_UseCloseAsMinimize, g_Theme and g_Language.
void LoadPlannerSettings(const QString &productTitle = ProductTitle());
// Writes g_UseCloseAsMinimize. vx::Error when the store cannot be written.
void SavePlannerSettings(const QString &productTitle = ProductTitle());

// The session autostart entry "<config>/autostart/<name>.desktop" named
// after the application title.
QString AutostartFile(const QString &applicationTitle = ApplicationTitle());
bool IsAutostartEnabled(const QString &applicationTitle = ApplicationTitle());
// Writes the entry starting `program` with "/bg", or removes it.
// vx::Error when that fails.
void SetAutostart(bool enabled, const QString &program,
                  const QString &applicationTitle = ApplicationTitle());

} // namespace taskplanner

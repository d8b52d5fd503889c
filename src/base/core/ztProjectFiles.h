#pragma once
// The file work of the project browser that needs no window: free names for
// new folders and copies, the check of a move, the quick read of a project
// file's title and address, duplicating, deleting and clearing the data of a
// project file, and the site-age text.
#include "platform/DateTime.h"

#include <QString>

#include <functional>

namespace vx {

// folder + "/" + nameOf(n) for the first n = 1, 2, 3, ... that names nothing
// existing in folder (file, folder or link, also a broken one).
QString firstFreeName(const QString &folder, const std::function<QString(int n)> &nameOf);

// One plain name for a file or folder: not empty, no '/' and no NUL, not
// "." or "..".
bool isPlainName(const QString &name);
// Renames or moves from to to, never replacing what exists at to. False with
// the system's text in error.
bool moveNoReplace(const QString &from, const QString &to, QString &error);
// Creates one folder (its parent must exist). False with the system's text.
bool makeFolder(const QString &path, QString &error);

// Whether the file or folder item may be moved into targetFolder: not when it
// lies directly in it already, nor when targetFolder is the item itself or
// lies below it. Paths are compared by whole components without regard to
// letter case ("ab" may go into "abc").
bool canMoveInto(const QString &item, const QString &targetFolder);

// The title and address of a project file, read from the file's start only.
// The properties are taken by name; a file that cannot be read, or is no
// project, gives false with both left empty (an untitled project gives its
// address and an empty title).
bool readProjectHeader(const QString &fileName, QString &title, QString &url);

// Copies the project file into copyName (a full path that must not exist),
// then gives the copy a new ProjectID. vx::Error with the system's text when
// the copy or the save fails; a half-made copy is removed.
void duplicateProjectFile(const QString &fileName, const QString &copyName);

// Why a project file may not be deleted (or renamed).
enum class ProjectFileRefusal {
    None,
    OpenProject,     // it is the current project
    LockedByOther,   // another program holds it open (owner names who)
};
// currentFile: the open project's file (empty when none).
ProjectFileRefusal projectFileRefusal(const QString &fileName, const QString &currentFile,
                                      QString &owner);

// After the project file or folder from moved to to: the scheduled jobs and
// the last-opened project (g_LastProject) name the new place. The last
// project follows even when the jobs cannot be rewritten: vx::Error then.
void followMovedProjects(const QString &from, const QString &to);

// Whether a project below folder is held open, here or by another program
// (its lock file is held). Links to folders are not followed.
bool folderHoldsOpenProject(const QString &folder);

// Deletes the project's data folder (only for a project whose ID is a GUID)
// and the project file. False with the system's text when the file cannot
// be read or removed.
bool deleteProjectFile(const QString &fileName, QString &error);

// Deletes the data folder of the project in fileName, when the project's ID is
// a GUID and the folder exists. A file that cannot be read deletes nothing.
// False with a text when the folder could not be removed.
bool clearProjectCache(const QString &fileName, QString &error);

// The site age: unknownText for a date before day 1 (none recorded) or after
// now; else the whole months between (30.4375 days each): from 12 on
// yearsFormat with the whole years, below monthsFormat with the months plus one.
QString SiteAgeToStr(TDateTime ADate, TDateTime ANow, const QString &unknownText,
                     const QString &monthsFormat, const QString &yearsFormat);

} // namespace vx

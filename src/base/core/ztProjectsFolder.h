#pragma once
// The projects storage folder as the options dialog changes it: the name a
// chosen folder gives, the test whether the setting changed, and moving the
// folder's contents to the new place without losing anything.
#include <QString>
#include <functional>

// The folder the projects go to when the user picks AChosen: AChosen itself
// when its name is "Vantrix 11" (any letter case), else "Vantrix 11" below
// it; without a trailing '/'.
QString ProjectsFolderForChoice(const QString &AChosen);

// Whether the projects folder field names another folder than the setting.
// Folder names are compared as the file system does (letter case counts); a
// missing trailing '/' counts as a difference.
bool ProjectsFolderChanged(const QString &AField, const QString &ASetting);

// Called with the bytes moved so far and the bytes to move; false stops the move.
using TMoveProgress = std::function<bool(qint64 ADone, qint64 ATotal)>;

// Moves every entry of ASource into ATarget (created when missing; folders
// already there are merged) and removes the emptied ASource. Refused with
// vx::Error before anything moves when ATarget is ASource or lies inside it,
// when ASource does not exist, or when a file of ASource already exists in
// ATarget. A failure or a stop while moving puts back what had moved and
// raises vx::Error (a stop: vx::SilentAbort), so the files stay where they
// were. Within one file system entries are renamed; across file systems they
// are copied and the originals removed once all copies are complete.
void MoveFolderContents(const QString &ASource, const QString &ATarget,
                        const TMoveProgress &AProgress = {});

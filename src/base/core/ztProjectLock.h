#pragma once
// Services around projects: the lock file that tells other instances who
// holds a project open, the recent-use lists of the settings section "MRU",
// and the per-project data folders below AppData.
#include "platform/DateTime.h"
#include "platform/LockFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TZTProject;

// The record of a project lock file: 568 bytes, little-endian.
//   0   522  Owner    UTF-16, at most 261 units, zero-filled
//   522   6  (zero)
//   528   8  Opened   TDateTime as an IEEE double
//   536  32  Address  UTF-16, at most 16 units, zero-filled
struct TLockFileRec
{
    static constexpr int Size = 568;
    static constexpr int OwnerChars = 261;
    static constexpr int AddressChars = 16;

    QString Owner;   // computer name + "\" + user name
    TDateTime Opened = 0;
    QString Address; // IPv4 in dotted form, or "No. IP Address"

    // Texts too long for their field are cut at the field's length.
    QByteArray toBytes() const;
    // The texts up to their first zero; nullopt when data is shorter than Size.
    static std::optional<TLockFileRec> fromBytes(const QByteArray &data);
};

// The open lock of a project; the project is held while this lives.
using TLockFileStream = std::unique_ptr<vx::LockFile>;

// The lock of the current project (CurrentProject, CurrentProjectFileName).
extern TLockFileStream CurrentProjectLock;
// Frees CurrentProject, releases and deletes its lock file and clears
// CurrentProjectFileName. Errors are ignored: the project is gone afterwards.
void ReleaseCurrentProject();

// FileName + ".~lock".
QString GetLockFileName(const QString &FileName);
// The short host name; empty on failure.
QString GetComputerNameStr();
// The login name; empty on failure.
QString GetUserNameStr();
// The first IPv4 address of the host name; "No. IP Address" when none.
QString GetLocalIPAddress();

// Takes the lock of the project file FileName and writes the record into it.
// Raises vx::Error when another holder (another program, or another lock in
// this one) has it; a file left behind by a crashed run is taken over.
TLockFileStream CreateLockFile(const QString &FileName);
// Removes the lock file, closes it and resets Stream.
void ReleaseLockFile(TLockFileStream &Stream);
// True when the lock of FileName exists, is held and its record was read;
// LockedByOther tells whether the record names another computer or user. A
// file nobody holds (left by a crashed run) reads as no lock.
bool ReadLockFile(const QString &FileName, TLockFileRec &Rec, bool &LockedByOther);

// Recent lists, most recent first. A blank Text changes nothing; otherwise
// Text moves (or goes) to the top, an equal entry ignoring letter case is
// dropped, and the list is cut to MaxCount entries.
void AddToMRU(QStringList &List, const QString &Text, int MaxCount);
// Value Ident of the settings section "MRU", as comma text.
void SaveMRU(const QStringList &List, const QString &Ident);
// A missing value leaves List unchanged.
void LoadMRU(QStringList &List, const QString &Ident);

// The project's data folder (AppDataFolder + "Projects/" + ProjectID + "/"),
// created; TempFolder when Project is nullptr. vx::Error when the folder
// cannot be made, or when the project's ID is not a GUID.
QString GetProjectFolder(const TZTProject *Project);
// Deletes the project's data folder with everything in it; nothing for a
// project whose ID is not a GUID.
void DeleteProjectFolder(const TZTProject *Project);

namespace vx {
// The data folder of the project with this ID: AppDataFolder + "Projects/" +
// projectID + "/". nullopt when the ID is not a GUID (an empty or crafted ID
// would name a folder shared by all projects or one outside), or when the
// folders are not set up.
std::optional<QString> projectDataFolder(const QString &projectID);
// Creates that folder; vx::Error when the ID is refused or it cannot be made.
QString forceProjectDataFolder(const QString &projectID);
// Deletes that folder with everything in it. Links inside are removed, not
// followed. Nothing happens for a refused ID; false then or when something
// could not be deleted.
bool deleteProjectDataFolder(const QString &projectID);
} // namespace vx

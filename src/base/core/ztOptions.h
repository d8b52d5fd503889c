#pragma once
// Loading and saving the global settings of ztGlobals in the settings
// section "Settings" of the per-user store.
#include "core/ztGlobals.h"

#include <QString>
#include <QStringList>

// Reads every setting into its variable. A value that is missing keeps the
// variable's value; a value that cannot be read as its type keeps it too,
// without affecting the values after it. Creates the projects folder, the
// report folder and the hidden "AppData" folder (falling back to the default
// folders). Returns the problems the user should hear of: a protected value
// that cannot be decrypted (it is kept as stored and not replaced on save
// unless the user enters a new one).
QStringList LoadGlobalSettings();

// Writes every setting except g_LastCheck, passwords and keys protected.
// g_UpdateInterval and g_UpdateMode, which the update service edits, are
// written only when this process changed them since it read them (or the
// store does not hold them yet). The store's file is replaced only by a
// complete new one: when it cannot be written (a full disk) the old file
// stays whole. Throws vx::Error when a value cannot be protected (the others
// are written) or the store cannot be written; a caller in a destructor must
// catch it.
void SaveGlobalSettings();

// Only the named settings (their variable names), for the companion programs
// that share a few values with the main program. Unknown names are skipped.
// Load returns the problems as LoadGlobalSettings does; Save throws vx::Error
// when a value cannot be stored.
QStringList LoadGlobalSettingValues(const QStringList &Names);
void SaveGlobalSettingValues(const QStringList &Names);

// The variables back to the values they had at program start.
void RestoreDefaultGlobalSettings();

// Passes g_MaxDownloadSize on to the transfer routines; LoadGlobalSettings
// does it, a dialog that changes the value calls it too.
void ApplyDownloadSizeLimit();

QString CharSetToString(const TCharSet &Set);
TCharSet StringToCharSet(const QString &Text);
bool IsFlagChecked(const QString &Flags, int Index);

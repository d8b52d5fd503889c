#pragma once
// The local files behind a page of the project's own site ("Open with...", the
// repair loop): their names, never taken from the remote site unchecked.
#include <QString>

// The file name of AURL: its last path segment (ADefaultPage for a folder),
// parameters removed; ".htm" appended when it has no extension.
QString OpenWithFileName(const QString &AURL, const QString &ADefaultPage);
// Where the local copy of a page of a remote site goes: that name, made a
// plain file name (no folders, no "..", no control characters), directly in
// AFolder; "temp.htm" when nothing is left of it.
QString LocalCopyFileName(const QString &AFolder, const QString &AURL, const QString &ADefaultPage);

// A new file in the private temporary folder for a local copy of a site
// file, ending in "." + ASuffix (a suffix that is not a short plain word
// becomes "html"); its name owes nothing to the remote site. vx::Error when
// it cannot be made.
QString NewLocalCopyFile(const QString &ASuffix = QStringLiteral("html"));
// AName (already a plain file name) in AFolder, made unique among AUsed
// (case ignored) with "_2", "_3" ... before the extension; the result is
// added to AUsed.
QString UniqueFileName(const QString &AFolder, const QString &AName, QStringList &AUsed);

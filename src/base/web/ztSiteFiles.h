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

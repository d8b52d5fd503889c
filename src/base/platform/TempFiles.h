#pragma once
// One private per-user folder for every temporary file of the three programs:
// $XDG_RUNTIME_DIR/vantrix11 when the runtime dir is usable, else
// <user cache>/Orvanta/Vantrix 11/tmp. Created with mode 0700; a folder that
// is not ours or is open to others is refused (vx::Error), never used.
#include <QString>

namespace vx {

// The folder with a trailing '/'; created when missing.
QString privateTempFolder();

// Creates a new, empty file with a unique name (prefix + random part +
// suffix, mode 0600) in the private folder and returns its full path.
// The file stays until the caller removes it.
QString createTempFile(const QString &prefix = QStringLiteral("orv"),
                       const QString &suffix = QStringLiteral(".tmp"));

// Creates folder (and its parents) and makes sure it is a real folder owned
// by this user with no access for others. Throws vx::Error otherwise.
void ensurePrivateFolder(const QString &folder);

} // namespace vx

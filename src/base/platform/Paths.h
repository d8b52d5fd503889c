#pragma once
// Paths built from outside input (URLs, IDs, archive entries, host names)
// stay inside their base folder.
#include <QString>
#include <optional>

namespace vx {

// base + '/' + relative, normalised. Both '/' and '\' separate folders in
// relative. Empty result (nullopt) when relative is absolute (leading '/' or
// '\', a drive "C:"), holds a NUL, or leaves base after "." and ".." are
// resolved. The check is on the text; symbolic links are not followed.
std::optional<QString> confinedPath(const QString &base, const QString &relative);

// True for a GUID in registry form, "{8-4-4-4-12 hex digits}", 38 characters;
// a ProjectID must pass before any path is built from it.
bool IsGuid(const QString &text);

} // namespace vx

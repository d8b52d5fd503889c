#pragma once
// Replace-on-save: the new content goes to a temporary file beside the target,
// which then replaces the target in one rename. A failure at any step raises
// vx::Error and leaves the old target as it was.
#include <QString>

#include <functional>

class QIODevice;

namespace vx {

// The target's name with its extension replaced by ".temp" ("Project.sit"
// gives "Project.temp"); the target name with ".temp" appended when that would
// be the target itself.
QString tempSaveName(const QString &target);

// Creates (or truncates) tempName, lets write fill it, flushes it to disk and
// renames it over target, keeping the target's permissions. A target without
// any write permission bit is refused before anything is written. When write raises or the data cannot be written the
// temporary file is removed; when the rename fails it stays with the new
// content and the error names it.
void saveFileSafely(const QString &target, const std::function<void(QIODevice &)> &write,
                    const QString &tempName);
inline void saveFileSafely(const QString &target, const std::function<void(QIODevice &)> &write)
{
    saveFileSafely(target, write, tempSaveName(target));
}

} // namespace vx

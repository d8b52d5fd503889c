#pragma once
// Replace-on-save: the new content goes to a temporary file beside the target,
// which then replaces the target in one rename. A failure at any step raises
// vx::Error naming its cause and leaves the old target as it was.
#include <QString>

#include <functional>

class QIODevice;
class QImage;

namespace vx {

// Lets write fill a new temporary file in the target's folder and renames it
// over target. The temporary name is unique ("<name>.<random>.temp", made
// like mkstemp), so saves of different files in one folder, or of one file
// from two threads, never share it, and a file of the user's is never taken
// for it. It has the target's permissions from its creation on (a private
// file is never readable by others, not even after a crash), the default
// ones for a new target. Every byte write hands over is checked: a short
// write (a full disk) fails the save. A target without any write permission
// bit is refused before anything is written. When write raises or the data
// cannot be written the temporary file is removed; when the rename fails it
// stays with the new content and the error names it.
// Temporary files of this pattern for this target that a save killed on the
// way left behind are removed first; one that a save under way still holds
// (it keeps a lock on it) is left alone.
// FileAccess::OwnerOnly writes the file for its owner alone (mode 0600),
// whatever the old file's mode: for files that hold secrets.
enum class FileAccess { Default, OwnerOnly };
void saveFileSafely(const QString &target, const std::function<void(QIODevice &)> &write,
                    FileAccess access = FileAccess::Default);

// Copies source over target through saveFileSafely: a failure raises
// vx::Error naming its cause and leaves the old target as it was. Copying a
// file over itself leaves it unchanged.
void copyFileSafely(const QString &source, const QString &target);

// Writes image in format ("PNG", "JPG"...; quality -1: the format's default)
// over target through saveFileSafely, with the same errors.
void saveImageSafely(const QImage &image, const QString &target, const char *format, int quality = -1);

} // namespace vx

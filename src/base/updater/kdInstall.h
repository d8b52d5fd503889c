#pragma once
// Installing an engine-database update: a zip archive unpacked into the
// database folder.
#include <QString>

#include <functional>

namespace vx {

// Unpacks every entry of ArchiveFile into a staging folder inside
// DatabaseFolder and, only when all of them are out, moves them into place
// (folders stored in the archive are recreated; files of the same name are
// replaced; other files stay). An archive that cannot be read, is corrupt or
// holds an entry that would leave the folder (absolute, "..") or a link is
// refused with vx::Error and changes nothing. When moving the files into
// place fails part of the way, the files already moved are taken back and
// the ones they replaced put back before the vx::Error.
void InstallDatabaseArchive(const QString &ArchiveFile, const QString &DatabaseFolder);

// For tests: called with each file's path in the folder just before it is
// moved into place; throwing vx::Error there fails the swap at that file.
struct DatabaseSwapHooks
{
    static std::function<void(const QString &relativePath)> BeforeFile;
};

} // namespace vx

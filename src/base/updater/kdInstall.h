#pragma once
// Installing an engine-database update: a zip archive unpacked into the
// database folder.
#include <QString>

namespace vx {

// Unpacks every entry of ArchiveFile into a staging folder inside
// DatabaseFolder and, only when all of them are out, moves them into place
// (folders stored in the archive are recreated; files of the same name are
// replaced; other files stay). An archive that cannot be read, is corrupt or
// holds an entry that would leave the folder (absolute, "..") or a link is
// refused with vx::Error and changes nothing.
void InstallDatabaseArchive(const QString &ArchiveFile, const QString &DatabaseFolder);

} // namespace vx

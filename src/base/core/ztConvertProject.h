#pragma once
// The converter of project files of an older program version: a separate
// library beside the program with the C export
//   bool ConvertSIT(const char *oldFile, const char *newFile);
// (file names in the system's encoding; true when the new file was written).
// It is loaded only by its full path in the program's folder, never through
// the library search path, and unloaded again after each file.
#include <QString>

namespace vx {

// The library's file name.
inline constexpr const char *kConverterLibrary = "libHalvret.so";

// The folder the library is loaded from: the program's own folder unless set
// (tests point it elsewhere). An empty folder restores the default.
QString converterFolder();
void setConverterFolder(const QString &folder);

enum class ConvertResult {
    Converted,
    LibraryMissing, // the library or its export could not be loaded
    SameFile,       // the new file would replace the old one while it is read
    Failed,         // the converter reported failure
};

// Converts oldFile into newFile through the library.
ConvertResult convertOldProject(const QString &oldFile, const QString &newFile);

// Whether the two names reach the same file (links and "." or ".." resolved).
bool sameFile(const QString &a, const QString &b);

} // namespace vx

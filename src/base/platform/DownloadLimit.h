#pragma once
// The most bytes one download may bring in (into memory, or as a file of the
// user's site), so that a runaway or hostile server cannot fill the memory
// or the disk. One program-wide value: the setting g_MaxDownloadSize sets it.
#include <QString>

namespace vx {

inline constexpr qint64 kDefaultDownloadSizeLimit = 50 * 1024 * 1024;

qint64 downloadSizeLimit();
// A value below 1 restores the default.
void setDownloadSizeLimit(qint64 bytes);

// The error text of a download stopped at the limit.
QString downloadTooLargeText(qint64 limit);

} // namespace vx

/*
 * Holds the program-wide download limit in an atomic, so threads can read and set it without a
 * lock, and words the error text.
 */
#include "platform/DownloadLimit.h"

#include <atomic>

namespace vx {

namespace {
std::atomic<qint64> g_limit{kDefaultDownloadSizeLimit};
} // namespace

qint64 downloadSizeLimit()
{
    return g_limit.load(std::memory_order_relaxed);
}

void setDownloadSizeLimit(qint64 bytes)
{
    g_limit.store(bytes < 1 ? kDefaultDownloadSizeLimit : bytes, std::memory_order_relaxed);
}

QString downloadTooLargeText(qint64 limit)
{
    constexpr qint64 mb = 1024 * 1024;
    // 52428800 reads "50 MB"; 1500000 is no whole number of MB and reads "1500000 bytes".
    const QString size = limit % mb == 0 ? QStringLiteral("%1 MB").arg(limit / mb)
                                         : QStringLiteral("%1 bytes").arg(limit);
    return QStringLiteral("The download was stopped: it is larger than the limit of %1.").arg(size);
}

} // namespace vx

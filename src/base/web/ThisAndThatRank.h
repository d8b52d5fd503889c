#pragma once
// Site metrics read from outside services: the toolbar PageRank of a host
// (whose query needs a checksum of the host) and the traffic rank and
// reputation shown on a traffic-rank service's site-information page; and the
// program's 32-bit string checksum, which names page-cache files and
// scheduled jobs.
#include <QString>

namespace vx {

inline constexpr const char *kToolbarUserAgent =
    "User Agent: Mozilla/4.0 (compatible; GoogleToolbar 2.0.114-big; Windows XP 5.1)";

} // namespace vx

// The services' addresses are the settings g_PageRankURL and g_TrafficRankURL;
// without an address the queries give 0 and send nothing.

// 0..10; 0 on any failure.
int GetToolbarPageRank(const QString &URL);
QString GetPageRankQueryURL(const QString &URL);
quint32 HashURL(const QString &Host);
QString CheckHash(quint32 Hash);

int FetchAlexaRank(const QString &URL);
int ParseAlexaRank(const QString &Source);
int ParseAlexaReputation(const QString &Source);

// CRC-32 (reflected polynomial 0xEDB88320) over the low byte of each character.
quint32 StringCRC32(const QString &S);
// Builds the table; runs once, also on first use of StringCRC32.
void InitCRC32Table();

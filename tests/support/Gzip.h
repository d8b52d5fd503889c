#pragma once
// Bytes packed as a gzip member, as a server or a file may hold them.
#include <QByteArray>

#include <zlib.h>

namespace vx::test {

inline QByteArray gzipped(const QByteArray &AData)
{
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&zs, uLong(AData.size()))) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(AData.data()));
    zs.avail_in = uInt(AData.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

} // namespace vx::test

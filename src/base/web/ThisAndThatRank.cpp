#include "web/ThisAndThatRank.h"
#include "core/ztGlobals.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"

#include <QUrl>

#include <array>


namespace {

quint32 stringHash(const QString &s, quint32 seed, quint32 multiplier)
{
    quint32 v = seed;
    for (QChar c : s)
        v = v * multiplier + c.unicode();
    return v;
}

QString withoutSlash(QString host)
{
    while (host.endsWith('/'))
        host.chop(1);
    return host;
}

// The number between marker and end, digits only; 0 when absent or empty.
int numberAfter(const QString &source, const QString &marker, const QString &end)
{
    const qsizetype p = source.indexOf(marker);
    if (p < 0)
        return 0;
    const qsizetype from = p + marker.size();
    const qsizetype q = source.indexOf(end, from);
    if (q < 0)
        return 0;
    QString digits;
    for (QChar c : source.mid(from, q - from).trimmed())
        if (c >= '0' && c <= '9')
            digits += c;
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : 0;
}

const std::array<quint32, 256> &crcTable()
{
    static const std::array<quint32, 256> table = [] {
        constexpr quint32 kPolynomial = 0xEDB88320u;
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 v = i;
            for (int k = 0; k < 8; ++k)
                v = (v & 1) ? (v >> 1) ^ kPolynomial : v >> 1;
            t[i] = v;
        }
        return t;
    }();
    return table;
}

} // namespace

quint32 HashURL(const QString &Host)
{
    quint32 c1 = stringHash(Host, 5381, 33);
    const quint32 c2 = stringHash(Host, 0, 65599);
    c1 >>= 2;
    c1 = ((c1 >> 4) & 0x3FFFFC0u) | (c1 & 0x3Fu);
    c1 = ((c1 >> 4) & 0x3FFC00u) | (c1 & 0x3FFu);
    c1 = ((c1 >> 4) & 0x3C000u) | (c1 & 0x3FFFu);
    const quint32 t1 = ((((c1 & 0x3C0u) << 4) | (c1 & 0x3Cu)) << 2) | (c2 & 0xF0Fu);
    const quint32 t2 = ((((c1 & 0xFFFFC000u) << 4) | (c1 & 0x3C00u)) << 10) | (c2 & 0xF0F0000u);
    return t1 | t2;
}

QString CheckHash(quint32 Hash)
{
    const QString d = QString::number(Hash);
    int sum = 0;
    int k = 0;
    for (qsizetype i = d.size() - 1; i >= 0; --i, ++k) {
        int digit = d[i].digitValue();
        if (k % 2 == 1) {
            digit *= 2;
            digit = digit / 10 + digit % 10;
        }
        sum += digit;
    }
    sum %= 10;
    if (sum != 0) {
        sum = 10 - sum;
        if (d.size() % 2 == 1) {
            if (sum % 2 == 1)
                sum += 9;
            sum /= 2;
        }
    }
    return "7" + QString::number(sum) + d;
}

QString GetPageRankQueryURL(const QString &URL)
{
    const QString host = ExtractHostName(URL);
    return withoutSlash(g_PageRankURL)
           + QStringLiteral("/tbr?client=navclient-auto&ch=%1&features=Rank&q=info:%2&num=100"
                            "&filter=0")
                 .arg(CheckHash(HashURL(host)), QString::fromUtf8(QUrl::toPercentEncoding(host)));
}

int GetToolbarPageRank(const QString &URL)
{
    if (g_PageRankURL.isEmpty())
        return 0;
    THttpDownload reply;
    if (!DownloadURLAgent(GetPageRankQueryURL(URL), QString::fromLatin1(vx::kToolbarUserAgent), reply))
        return 0;
    const QString answer = QString::fromUtf8(reply.Data);
    const qsizetype colon = answer.lastIndexOf(':');
    if (colon < 0)
        return 0;
    bool ok = false;
    const int rank = answer.mid(colon + 1, 2).trimmed().toInt(&ok);
    return ok && rank >= 0 && rank <= 10 ? rank : 0;
}

int FetchAlexaRank(const QString &URL)
{
    if (g_TrafficRankURL.isEmpty())
        return 0;
    const QString url = withoutSlash(g_TrafficRankURL) + "/siteinfo/"
                        + QString::fromUtf8(QUrl::toPercentEncoding(ExtractHostName(URL)));
    THttpDownload reply;
    if (!DownloadURL(url, reply))
        return 0;
    return ParseAlexaRank(QString::fromUtf8(reply.Data));
}

int ParseAlexaRank(const QString &Source)
{
    return numberAfter(Source, QStringLiteral("metrics-data align-vmiddle"), QStringLiteral("</"));
}

int ParseAlexaReputation(const QString &Source)
{
    return numberAfter(Source, QStringLiteral("<span class=\"font-4 box1-r\">"), QStringLiteral("<"));
}

void InitCRC32Table()
{
    (void)crcTable();
}

quint32 StringCRC32(const QString &S)
{
    const auto &table = crcTable();
    quint32 v = 0xFFFFFFFFu;
    for (QChar c : S)
        v = table[(v ^ c.unicode()) & 0xFFu] ^ (v >> 8);
    return v ^ 0xFFFFFFFFu;
}

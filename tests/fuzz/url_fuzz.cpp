// Addresses from pages and settings: cracking, canonicalising, combining and
// taking apart any text must not crash, and must keep the limits and the
// information the routines promise.
//   input: flags byte, then the URL, a zero byte, a second URL (base or relative)
#include "FuzzSupport.h"

#include "web/ThisAndThat.h"

namespace {

bool validUtf16(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return false;
    }
    return true;
}

void checkCrack(const QString &url)
{
    vx::UrlParts p;
    for (const bool decode : {false, true}) {
        if (!vx::crackUrl(url, p, decode))
            continue;
        FUZZ_CHECK(p.port >= 0 && p.port <= 65535, url);
        FUZZ_CHECK(p.host.size() <= vx::kMaxHostNameLength, url);
        FUZZ_CHECK(p.urlPath.size() <= vx::kMaxUrlPathLength, url);
        FUZZ_CHECK(p.scheme == p.scheme.toLower(), url);
        FUZZ_CHECK(p.urlPath.endsWith(p.extraInfo), url);
    }
}

void checkCanonical(const QString &url, unsigned flags)
{
    const QString c = CanonicalizeURL(url, vx::UrlFlags::fromBits(flags));
    FUZZ_CHECK(c == url || c.size() <= vx::kMaxCanonicalLength, url);
    // Escaping loses nothing: decoding the escapes of an address that had
    // none gives the address as canonicalised without escaping.
    if ((flags & (vx::urlDecode | vx::urlNoEncode)) == 0 && !url.contains(QLatin1Char('%'))
        && validUtf16(url)) {
        const QString plain = CanonicalizeURL(url, vx::UrlFlags::fromBits(flags) | vx::urlNoEncode);
        // (An escaped form over the length limit gives the address back as it was.)
        if (c != url || plain == url)
            FUZZ_CHECK(vx::percentDecode(c) == plain, url + "\n" + c + "\n" + plain);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned flags = data[0] & 0x7F;
    const QList<QByteArray> parts = vx::fuzz::split(vx::fuzz::bytes(data + 1, size - 1), 2);
    const QString a = QString::fromUtf8(parts[0]);
    const QString b = QString::fromUtf8(parts[1]);

    checkCrack(a);
    checkCanonical(a, flags);
    checkCanonical(a, 0);
    checkCanonical(a, vx::urlNoEncode);
    IsValidURL(a);
    EscapeURL(a);
    checkCrack(PrepareURL(a));
    ExtractHostName(a);
    checkCrack(ExtractRootURL(a));
    ExtractURLPath(a, QStringLiteral("index.html"));
    ExtractURLFileName(a, QStringLiteral("index.html"));
    StripURLParams(a);
    ExtractDomainName(a, true);
    ExtractDomainName(a, false);
    PunycodeEncode(a);

    const QString combined = CombineURL(a, b);
    FUZZ_CHECK(combined.size() <= vx::kMaxCombinedLength, a + "\n" + b);
    checkCrack(combined);
    const QString resolved = ResolveURL(a, b);
    FUZZ_CHECK(resolved == b || resolved.size() <= vx::kMaxCombinedLength, a + "\n" + b);
    SameHost(a, b);
    MakeRelativeURL(a, b);
    return 0;
}

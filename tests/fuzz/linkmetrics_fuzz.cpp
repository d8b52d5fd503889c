// Replies of the link-metrics service: any bytes, read as the URL-metrics
// reply (one object) and as the links reply (an array of objects), give
// records without a crash; the records save with the query and read back to
// the same save.
#include "FuzzSupport.h"

#include "web/SEOmozAPI.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The query with its reply reading open to the target; no request is sent.
class TReplyReader : public TSEOmozLinks
{
public:
    void Read(const QByteArray &reply)
    {
        const QJsonDocument doc = QJsonDocument::fromJson(reply);
        if (doc.isObject())
            ParseMetricsRecord(doc.object());
        for (const QJsonValue &v : doc.array())
            ParseMetricsRecord(v.toObject());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TReplyReader q;
    q.Read(vx::fuzz::bytes(data, size));
    const QByteArray first = vx::fuzz::savedStream(q);
    const QByteArray second = vx::fuzz::resaved<TReplyReader>(first);
    FUZZ_CHECK(second == first, vx::fuzz::difference(first, second));
    return 0;
}

// Link-metrics requests: column masks, request addresses, stored credentials.
#include "web/SEOmozAPI.h"
#include "core/ztGlobals.h"
#include "platform/Secrets.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The using-declaration makes BuildRequest public here, so a test can look at the finished address
// without sending anything.
struct MetricsProbe : TSEOmozURLMetrics
{
    using TSEOmozURLMetrics::BuildRequest;
};
struct LinksProbe : TSEOmozLinks
{
    using TSEOmozLinks::BuildRequest;
};

class SEOmozRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = g_LinkMetricsAPIURL;
        // This base address ends in a slash and other tests use one without it. Both have to give
        // exactly one slash before "linkscape".
        g_LinkMetricsAPIURL = "https://api.example/";
    }
    void TearDown() override { g_LinkMetricsAPIURL = saved; }
    QString saved;
};

TEST(SEOmozColumns, MaskTable)
{
    struct Case
    {
        TURLMetrics cols;
        // Has to be 64 bits wide: umLinksToSubdomain is 2^32 and umDomainAuthority is 2^36, which
        // would both be lost in 32 bits.
        quint64 mask;
    };
    // A column is one bit and the mask is their sum. Title 1, URL 4 and umMozRank 16384 give
    // 16389; umMozRank with umSubMozRank 32768 gives 49152. No columns give 0.
    const Case cases[] = {
        {{}, 0},
        {{umTitle}, 1},
        {{umURL}, 4},
        {{umMozRank, umSubMozRank}, 49152},
        {{umRootDomainJuice}, 16777216},
        {{umHTTPStatus}, 536870912},
        {{umLinksToSubdomain}, 4294967296ull},
        {{umDomainAuthority}, 68719476736ull},
        {{umTitle, umURL, umMozRank}, 16389},
        {AllURLMetrics(), 133714411517ull},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetColumnMask(c.cols), c.mask) << c.mask;
    // A new metrics query asks for all columns unless Cols is changed.
    EXPECT_EQ(GetColumnMask(TSEOmozURLMetrics().Cols), 133714411517ull);
}

TEST_F(SEOmozRequests, TargetKeepsWhatFollowsTheScheme)
{
    TSEOmozURLMetrics q;
    // The scheme is dropped, while path and query string stay. A target given without a scheme is
    // taken unchanged.
    q.SetTargetURL("https://www.example.com/a?b=1");
    EXPECT_EQ(q.TargetURL(), "www.example.com/a?b=1");
    q.SetTargetURL("www.example.com");
    EXPECT_EQ(q.TargetURL(), "www.example.com");
}

TEST_F(SEOmozRequests, MetricsAddressEncodesTheTarget)
{
    MetricsProbe q;
    q.AccessID = "member-1";
    // The target holds the characters that have a meaning in an address. Unencoded, "?" and "&"
    // would turn x and y into parameters of the API call, and "#" would cut off everything behind
    // it, AccessID and Cols included.
    q.SetTargetURL("http://www.example.com/a b?x=1&y=2#top");
    q.Cols = {umMozRank, umSubMozRank};
    // Request is a snapshot. After a change to the target, the columns or the service address, it
    // has to be built again.
    q.BuildRequest();
    EXPECT_EQ(q.Request, "https://api.example/linkscape/url-metrics/"
                         "www.example.com%2Fa%20b%3Fx%3D1%26y%3D2%23top?AccessID=member-1&Cols=49152");
}

TEST_F(SEOmozRequests, LinksAddressNamesScopeSortAndFilters)
{
    LinksProbe q;
    q.AccessID = "m";
    q.SetTargetURL("example.com");
    // Shows the defaults: 4 asks for the URL of the target, and 16389 for title, URL and umMozRank
    // of the linking page (1 + 4 + 16384).
    q.BuildRequest();
    EXPECT_EQ(q.Request, "https://api.example/linkscape/links/example.com?AccessID=m"
                         "&Scope=page_to_page&Sort=page_authority&TargetCols=4&SourceCols=16389"
                         "&Filter=external");
    q.Scope = lsDomainToSubdomain;
    q.Sort = lsDomainLinkingPage;
    // The filters form a set, so the order written here does not matter. They are sent in a fixed
    // order, internal, nofollow, 301, joined by plus signs.
    q.LinkFilters = {lf301, lfInternal, lfNoFollow};
    q.BuildRequest();
    EXPECT_TRUE(q.Request.contains("&Scope=domain_to_subdomain&Sort=domains_linking_page&"));
    EXPECT_TRUE(q.Request.endsWith("&Filter=internal+nofollow+301"));
    // With no filter the whole parameter is left out; an empty "Filter=" is not sent.
    q.LinkFilters = {};
    q.BuildRequest();
    EXPECT_FALSE(q.Request.contains("Filter"));
}

TEST_F(SEOmozRequests, PlainHttpServiceIsAskedOverHttps)
{
    MetricsProbe q;
    // The credentials go out with the request, and Basic authorization merely encodes them, so a
    // plain http address is raised to https.
    g_LinkMetricsAPIURL = "http://lsapi.example.com";
    q.BuildRequest();
    EXPECT_TRUE(q.Request.startsWith("https://lsapi.example.com/linkscape/")) << q.Request.toStdString();
    // A loopback address keeps http and its port. Without this exception a local server that does
    // not speak TLS could not be queried.
    g_LinkMetricsAPIURL = "http://127.0.0.1:8080";
    q.BuildRequest();
    EXPECT_TRUE(q.Request.startsWith("http://127.0.0.1:8080/linkscape/"));
}

// A query with the credentials of the stored tests, saved to file (and its XML
// form to xmlFile when given).
void saveCredentials(const QString &file, const QString &xmlFile = QString())
{
    TSEOmozURLMetrics q;
    q.AccessID = "member-7d3f";
    q.SecretKey = "k3y-S3cr3t-value";
    q.SetTargetURL("example.com");
    q.SaveToFile(file);
    // The XML form is written from the same object, so both files hold the same credentials and
    // target.
    if (!xmlFile.isEmpty())
        q.ExportToXML(xmlFile);
}

TEST(SEOmozStored, CredentialsAreNeverWrittenInClear)
{
    vx::test::TestEnv env;
    const QString file = env.path("metrics.dat");
    saveCredentials(file, env.path("metrics.xml"));
    for (const QString &path : {file, env.path("metrics.xml")}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains("k3y-S3cr3t-value")) << path.toStdString();
        EXPECT_FALSE(bytes.contains("member-7d3f")) << path.toStdString();
        // The target is meant to be readable. Finding it proves that the file has content and
        // stores text in a searchable form; otherwise the two checks above could pass on an empty
        // or packed file.
        EXPECT_TRUE(bytes.contains("example.com"));
    }
    TSEOmozURLMetrics back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.AccessID, "member-7d3f");
    EXPECT_EQ(back.SecretKey, "k3y-S3cr3t-value");
    EXPECT_EQ(back.TargetURL(), "example.com");

    TSEOmozURLMetrics fromXml;
    fromXml.ImportFromXML(env.path("metrics.xml"));
    EXPECT_EQ(fromXml.SecretKey, "k3y-S3cr3t-value");

    // A plain value of an older file is still taken.
    TSEOmozURLMetrics old;
    // Set through the property, a value that is not in the protected form is taken as it stands.
    old.setProperty("SecretKey", QStringLiteral("plain-old"));
    EXPECT_EQ(old.SecretKey, "plain-old");
}

// Credentials protected with another user's key cannot be opened here; a
// save must keep them as stored, as projects and the settings do, until new
// ones are set.
TEST(SEOmozStored, CredentialsThatCannotBeOpenedAreKept)
{
    vx::test::TestEnv env;
    const QString file = env.path("metrics.dat");
    saveCredentials(file);
    // Reads the stored form: the property returns the value as the file keeps it, whereas the
    // member of the same name holds the opened text. A new object is loaded on each call, so the
    // answer reflects the file at that moment.
    const auto storedOf = [&](const char *name) {
        TSEOmozURLMetrics probe;
        probe.LoadFromFile(file);
        return probe.property(name).toString();
    };
    // Taken while the key still exists, as the reference for the comparisons after it is gone.
    const QString storedID = storedOf("AccessID"), storedKey = storedOf("SecretKey");
    ASSERT_FALSE(storedKey.isEmpty());
    // Another user's key: this one no longer opens the values.
    ASSERT_TRUE(QFile::remove(vx::secretKeyFilePath()));

    TSEOmozURLMetrics other;
    other.LoadFromFile(file);
    EXPECT_TRUE(other.SecretKey.isEmpty()) << "never taken as plain text";
    other.SetTargetURL("example.org");
    // The members are empty at this point. Writing them out as they are would erase the
    // credentials, so the save has to put back the stored values it could not open.
    other.SaveToFile(file);
    EXPECT_EQ(storedOf("AccessID"), storedID);
    EXPECT_EQ(storedOf("SecretKey"), storedKey);

    // A new key replaces what could not be opened.
    other.SecretKey = "new-key";
    other.SaveToFile(file);
    TSEOmozURLMetrics back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.SecretKey, "new-key");
    // The two values are kept independently: setting the key replaced the key alone, and the ID
    // that could not be opened is still in the file as before.
    EXPECT_EQ(back.property("AccessID").toString(), storedID);
}

} // namespace

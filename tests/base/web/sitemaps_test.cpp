// The Sitemaps 0.9 binding: building, writing, reading, and refusing hostile files.
#include "web/ztSiteMapURLSet.h"

#include "core/ztUtilsExt.h"
#include "platform/Errors.h"
#include "support/QtPrinters.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// The entry is passed by value but refers to the node in the document, so the setters change the
// sitemap it came from.
void fill(TXMLUrl url, const QString &loc, const QString &day)
{
    url.SetLoc(loc);
    url.SetLastmod(day);
    url.SetChangefreq(QStringLiteral("weekly"));
    url.SetPriority(QStringLiteral("0.8"));
}

// The "url" entries of a serialised sitemap as "loc|lastmod|changefreq|priority",
// read independently of the binding.
QStringList entriesOf(const QByteArray &xml, QString *rootNamespace = nullptr)
{
    QStringList out;
    QXmlStreamReader r(xml);
    QStringList fields;
    // readNextStartElement also returns false when it meets an end tag. The second condition keeps
    // the loop going then, so that the body sees the closing "url" tag and can store the entry.
    while (r.readNextStartElement() || !r.atEnd()) {
        if (r.isStartElement()) {
            // Names are compared without their prefix. The namespace is handed over separately,
            // for callers that want to check it.
            if (r.name() == QLatin1String("urlset") && rootNamespace)
                *rootNamespace = r.namespaceUri().toString();
            else if (r.name() == QLatin1String("url"))
                fields.clear();
            else if (r.name() != QLatin1String("urlset"))
                fields << r.name().toString() + '=' + r.readElementText();
        } else if (r.isEndElement() && r.name() == QLatin1String("url")) {
            // The children were collected in document order, so a changed order of loc, lastmod,
            // changefreq and priority would show in the joined text.
            out << fields.join('|');
        }
        // Malformed input ends the loop and leaves the entries completed so far.
        if (r.hasError())
            break;
    }
    return out;
}

} // namespace

TEST(Sitemaps, NewSitemapSerialisesEntriesInOrder)
{
    TXMLUrlset set = NewUrlset();
    ASSERT_FALSE(set.IsNull());
    fill(set.Add(), "http://127.0.0.1/a?x=1&y=2", "2024-01-02");
    fill(set.Add(), "http://127.0.0.1/b", "2024-01-03");
    fill(set.Insert(0), "http://127.0.0.1/first", "2024-01-01");
    // Positions count in the list as it is at the time: after a, b and the insertion at 0 it reads
    // first, a, b, so index 2 lands between a and b.
    fill(set.Insert(2), "http://127.0.0.1/middle", "2024-01-04");
    EXPECT_EQ(set.Count(), 4);

    const QByteArray xml = set.XML();
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml.constData();
    QString ns;
    const QStringList entries = entriesOf(xml, &ns);
    EXPECT_EQ(ns, kSitemapNamespace);
    const QString rest = "|changefreq=weekly|priority=0.8";
    EXPECT_EQ(entries, (QStringList{
                           "loc=http://127.0.0.1/first|lastmod=2024-01-01" + rest,
                           "loc=http://127.0.0.1/a?x=1&y=2|lastmod=2024-01-02" + rest,
                           "loc=http://127.0.0.1/middle|lastmod=2024-01-04" + rest,
                           "loc=http://127.0.0.1/b|lastmod=2024-01-03" + rest}));
    // The raw bytes are checked as well, because the XML reader has already turned "&amp;" back
    // into "&" in the entries.
    EXPECT_TRUE(xml.contains("x=1&amp;y=2"));
    EXPECT_EQ(xml.count("xmlns"), 1) << "the namespace is declared once, on the root\n" << xml.constData();
}

TEST(Sitemaps, WriteAndReadBack)
{
    vx::test::TestEnv env;
    TXMLUrlset set = NewUrlset();
    // The address holds a letter outside ASCII and angle brackets, so it returns intact only if
    // both encoding and escaping work.
    fill(set.Add(), QStringLiteral("http://127.0.0.1/ü <b>"), "2024-05-06T10:00:00+00:00");
    TXMLUrl partial = set.Add();
    partial.SetLoc("http://127.0.0.1/only-loc");
    partial.SetLoc("http://127.0.0.1/only-loc-2"); // setting again replaces the text
    const QString file = env.path("sitemap.xml");
    set.SaveToFile(file);

    const TXMLUrlset back = LoadUrlset(file);
    ASSERT_FALSE(back.IsNull());
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetUrl(0).GetLoc(), QStringLiteral("http://127.0.0.1/ü <b>"));
    EXPECT_EQ(back.GetUrl(0).GetLastmod(), "2024-05-06T10:00:00+00:00");
    EXPECT_EQ(back.GetUrl(0).GetChangefreq(), "weekly");
    EXPECT_EQ(back.GetUrl(0).GetPriority(), "0.8");
    EXPECT_EQ(back.GetUrl(1).GetLoc(), "http://127.0.0.1/only-loc-2");
    // A child that was not written reads as an empty text, so leaving out optional fields is no
    // error.
    EXPECT_EQ(back.GetUrl(1).GetLastmod(), QString());
    // An index outside the list, on either side, gives a null entry and no exception. Callers can
    // test it with IsNull.
    EXPECT_TRUE(back.GetUrl(2).IsNull());
    EXPECT_TRUE(back.GetUrl(-1).IsNull());
}

TEST(Sitemaps, ReadsTheFormsSitesWrite)
{
    struct Case { const char *name; QByteArray xml; int count; const char *firstLoc; };
    // Address text is returned with its surrounding blanks, so trimming is left to the caller. The
    // urlset is accepted with a default namespace, with a prefix or with none, and the loc inside
    // an image must not be taken for the loc of the page.
    const Case cases[] = {
        {"default namespace",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
         "<url><loc> http://127.0.0.1/ </loc></url><url><loc>http://127.0.0.1/2</loc></url>"
         "</urlset>", 2, " http://127.0.0.1/ "},
        {"prefixed, with other children",
         "<sm:urlset xmlns:sm=\"http://www.sitemaps.org/schemas/sitemap/0.9\" "
         "xmlns:img=\"http://www.google.com/schemas/sitemap-image/1.1\">"
         "<sm:url><sm:loc>http://127.0.0.1/p</sm:loc><img:image><img:loc>x.png</img:loc></img:image>"
         "</sm:url><!-- note --></sm:urlset>", 1, "http://127.0.0.1/p"},
        {"no namespace", "<urlset><url><loc>http://127.0.0.1/n</loc></url></urlset>", 1,
         "http://127.0.0.1/n"},
        {"empty urlset", "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\"/>", 0, ""},
        {"character references", "<urlset><url><loc>http://127.0.0.1/&#228;&amp;</loc></url></urlset>",
         1, "http://127.0.0.1/\xC3\xA4&"},
    };
    for (const Case &c : cases) {
        // The parsed document is a temporary that is gone after this statement, so the urlset has
        // to keep the nodes alive by itself.
        const TXMLUrlset set = GetUrlset(ParseSitemapDocument(c.xml));
        ASSERT_FALSE(set.IsNull()) << c.name;
        EXPECT_EQ(set.Count(), c.count) << c.name;
        // For the empty urlset GetUrl(0) is null, and GetLoc on a null entry has to give an empty
        // text.
        EXPECT_EQ(set.GetUrl(0).GetLoc(), QString::fromUtf8(c.firstLoc)) << c.name;
        // Written out and read again, the entries and their namespaces stay.
        const QByteArray again = set.XML();
        const TXMLUrlset reread = GetUrlset(ParseSitemapDocument(again));
        EXPECT_EQ(reread.Count(), c.count) << c.name << "\n" << again.constData();
        EXPECT_EQ(reread.GetUrl(0).GetLoc(), set.GetUrl(0).GetLoc()) << c.name;
        // A file without a namespace must stay without one, and a prefixed file must keep its own.
        EXPECT_EQ(reread.Element().namespaceURI(), set.Element().namespaceURI()) << c.name;
        // Elements the binding does not know have to survive writing. The second pattern also
        // accepts an image tag that carries attributes, such as a repeated namespace declaration.
        if (c.xml.contains("img:image")) {
            EXPECT_TRUE(again.contains("<img:image><img:loc>x.png</img:loc></img:image>")
                        || again.contains("<img:loc>x.png</img:loc>"))
                << again.constData();
        }
    }
    // A sitemap index or any other root has no "urlset" to bind.
    EXPECT_TRUE(GetUrlset(ParseSitemapDocument(
                              "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
                              "<sitemap><loc>http://127.0.0.1/s.xml</loc></sitemap></sitemapindex>"))
                    .IsNull());
}

TEST(Sitemaps, HostileOrBrokenFilesAreRefused)
{
    vx::test::TestEnv env;
    // Its content serves as a marker: it must not turn up in an error message, which could happen
    // if the external entity were resolved before the refusal.
    const QString secret = env.writeFile("secret.txt", "TOP-SECRET");
    struct Case { const char *name; QByteArray xml; };
    // In the first case an entity repeats the one before it ten times, so 10 letters in a grow to
    // 10^7 in g from a file of under a thousand bytes. The external DTD case has a body that would
    // be readable by itself, so there the refusal has to come from the DOCTYPE.
    const Case cases[] = {
        {"billion laughs",
         "<?xml version=\"1.0\"?><!DOCTYPE urlset [<!ENTITY a \"aaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
         "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>"
         "<urlset><url><loc>&g;</loc></url></urlset>"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE urlset [<!ENTITY x SYSTEM \"file://"
             + secret.toUtf8() + "\">]><urlset><url><loc>&x;</loc></url></urlset>"},
        {"external DTD",
         "<?xml version=\"1.0\"?><!DOCTYPE urlset SYSTEM \"http://127.0.0.1:1/evil.dtd\">"
         "<urlset><url><loc>http://127.0.0.1/</loc></url></urlset>"},
        {"undeclared entity", "<urlset><url><loc>&x;</loc></url></urlset>"},
        {"not closed", "<urlset><url><loc>http://127.0.0.1/</loc></url>"},
        {"not XML", "User-agent: *\nDisallow: /\n"},
        {"empty", ""},
    };
    for (const Case &c : cases) {
        try {
            const TXMLUrlset set = GetUrlset(ParseSitemapDocument(c.xml));
            // Getting here means the text was accepted. The failure is recorded without leaving
            // the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << " was read: " << set.XML().constData();
        } catch (const vx::Error &e) {
            // Refusals must come as vx::Error with a message to show. Another exception type would
            // not be caught here.
            EXPECT_FALSE(e.message().contains("TOP-SECRET")) << c.name;
            EXPECT_FALSE(e.message().isEmpty()) << c.name;
        }
    }

    // One byte over the protocol's size limit; the file is sparse, nothing is read.
    const QString big = env.path("big.xml");
    {
        // The inner block closes the file before it is loaded, so the written start and the new
        // size are on disk by then.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<urlset>");
        ASSERT_TRUE(f.resize(kMaxSitemapSize + 1));
    }
    EXPECT_THROW(LoadUrlset(big), vx::Error);
    // The limit holds for text already in memory too, so data that did not come through LoadUrlset
    // is also covered.
    EXPECT_THROW(ParseSitemapDocument(QByteArray(kMaxSitemapSize + 1, ' ')), vx::Error);
    EXPECT_THROW(LoadUrlset(env.path("missing.xml")), vx::Error);
}

TEST(Sitemaps, CompressedSitemapIsUnpackedThenRead)
{
    vx::test::TestEnv env;
    TXMLUrlset set = NewUrlset();
    fill(set.Add(), "http://127.0.0.1/gz", "2024-02-02");
    const QByteArray xml = set.XML();

    // Zeroed so that zlib finds null allocation functions and uses its own.
    z_stream zs{};
    // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer in place of
    // its own format.
    ASSERT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound can be asked for after the initialisation. The buffer has to take the whole
    // output, because a single call with Z_FINISH returns Z_STREAM_END just when everything
    // fitted.
    QByteArray packed(int(deflateBound(&zs, uLong(xml.size()))) + 64, '\0');
    // The cast is needed because zlib may declare its input pointer as non-const; deflate does not
    // write to the input.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(xml.constData()));
    zs.avail_in = uInt(xml.size());
    zs.next_out = reinterpret_cast<Bytef *>(packed.data());
    zs.avail_out = uInt(packed.size());
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    // Cuts the buffer to the bytes really produced. Left longer, the file would carry zero bytes
    // behind the gzip trailer.
    packed.resize(int(zs.total_out));
    deflateEnd(&zs);

    const QString gz = env.writeFile("sitemap.xml.gz", packed);
    const QString plain = env.path("sitemap.xml");
    // Unpacking is given the same size limit that applies to reading a sitemap, as a small packed
    // file can grow very large.
    ASSERT_TRUE(GUnzipFile(gz, plain, kMaxSitemapSize));
    const TXMLUrlset back = LoadUrlset(plain);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.GetUrl(0).GetLoc(), "http://127.0.0.1/gz");
}

#pragma once
// The XML of a sitemap (Sitemaps protocol 0.9) bound to typed objects: a
// "urlset" root whose "url" children carry loc, lastmod, changefreq and
// priority as text. The objects are views on a DOM document, so every change
// is a change of that document. The caller formats dates, frequencies and
// numbers.
//
// Sitemaps come from other sites: a document with a DOCTYPE is refused (no
// entity of any kind is expanded, none is fetched), and so is a file larger
// than the protocol's 50 MB limit.
#include <QDomDocument>
#include <QDomElement>
#include <QString>

inline constexpr const char *kSitemapNamespace = "http://www.sitemaps.org/schemas/sitemap/0.9";
// Largest sitemap file that is read (the protocol's limit, uncompressed).
inline constexpr qint64 kMaxSitemapSize = 52428800;

class TXMLUrl
{
public:
    TXMLUrl() = default;
    explicit TXMLUrl(const QDomElement &element)
        : m_document(element.ownerDocument()), m_element(element) {}
    bool IsNull() const { return m_element.isNull(); }
    QDomElement Element() const { return m_element; }

    QString GetLoc() const { return child(QStringLiteral("loc")); }
    QString GetLastmod() const { return child(QStringLiteral("lastmod")); }
    QString GetChangefreq() const { return child(QStringLiteral("changefreq")); }
    QString GetPriority() const { return child(QStringLiteral("priority")); }
    void SetLoc(const QString &value) { setChild(QStringLiteral("loc"), value); }
    void SetLastmod(const QString &value) { setChild(QStringLiteral("lastmod"), value); }
    void SetChangefreq(const QString &value) { setChild(QStringLiteral("changefreq"), value); }
    void SetPriority(const QString &value) { setChild(QStringLiteral("priority"), value); }

private:
    QString child(const QString &name) const;
    void setChild(const QString &name, const QString &value);
    QDomDocument m_document; // keeps the document alive while the view lives
    QDomElement m_element;
};

class TXMLUrlset
{
public:
    TXMLUrlset() = default;
    // Null unless root is a "urlset" element.
    explicit TXMLUrlset(const QDomElement &root);
    bool IsNull() const { return m_root.isNull(); }
    QDomElement Element() const { return m_root; }
    QDomDocument Document() const { return m_document; }

    // The "url" children in document order.
    int Count() const;
    TXMLUrl GetUrl(int Index) const; // null outside 0..Count()-1
    TXMLUrl Add();
    // Inserts before the Index-th entry (at the end when Index >= Count()).
    TXMLUrl Insert(int Index);

    // The document as UTF-8 text, indented.
    QByteArray XML() const;
    // Writes XML() through a ".temp" file; raises vx::Error on failure.
    void SaveToFile(const QString &FileName) const;

private:
    QDomDocument m_document; // keeps the document alive while the view lives
    QDomElement m_root;
};

// The "urlset" bound to Doc's root; null when the root is not "urlset".
TXMLUrlset GetUrlset(const QDomDocument &Doc);
// Reads a sitemap document safely. Raises vx::Error for an unreadable,
// oversized or malformed file and for one with a DOCTYPE.
QDomDocument LoadSitemapDocument(const QString &FileName);
QDomDocument ParseSitemapDocument(const QByteArray &Data);
// The document as UTF-8 text with each namespace declared once, indented.
QByteArray SerializeSitemapDocument(const QDomDocument &Doc);
// LoadSitemapDocument + GetUrlset.
TXMLUrlset LoadUrlset(const QString &FileName);
// A new document (XML 1.0, UTF-8) with an empty "urlset" root in the
// Sitemaps 0.9 namespace.
TXMLUrlset NewUrlset();

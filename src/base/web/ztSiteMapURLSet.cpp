/*
 * Reads, edits and writes sitemap XML held in a Qt DOM document. Bytes pass a size check and a
 * DOCTYPE check before the DOM is built, and its root is then bound to a TXMLUrlset, which hands
 * out TXMLUrl views of the entries. The views share the DOM nodes and cache no values, so an edit
 * through one view shows up in the others and in the next XML() call. Elements are looked up by
 * local name, so prefixed and unprefixed sitemaps work alike.
 */
#include "web/ztSiteMapURLSet.h"

#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QFile>
#include <QIODevice>
#include <QHash>
#include <QList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// localName() is empty for elements made with createElement, hence the fall-back to the tag name.
QString localNameOf(const QDomElement &e)
{
    return e.localName().isEmpty() ? e.tagName() : e.localName();
}

// A child element of parent's namespace and prefix.
QDomElement newChild(const QDomElement &parent, const QString &name)
{
    // This is a handle to the same document, not a copy. The new element still has to be inserted
    // by the caller.
    QDomDocument doc = parent.ownerDocument();
    const QString ns = parent.namespaceURI();
    if (ns.isEmpty())
        return doc.createElement(name);
    // Under a parent "sm:url" the name "loc" becomes "sm:loc"; under a plain "url" it stays "loc".
    const QString prefix = parent.prefix();
    return doc.createElementNS(ns, prefix.isEmpty() ? name : prefix + QLatin1Char(':') + name);
}

// Searches direct children only, so a "loc" nested deeper inside an entry is not found. A null
// element means no match.
QDomElement firstChildNamed(const QDomElement &parent, const QString &name)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (localNameOf(e) == name)
            return e;
    return {};
}

// The name an element or attribute is written under.
QString qualifiedName(const QDomNode &n)
{
    // Prefix "image" and local name "loc" give "image:loc"; a node without a local name keeps its
    // node name.
    const QString local = n.localName().isEmpty() ? n.nodeName() : n.localName();
    return n.prefix().isEmpty() || n.localName().isEmpty() ? local : n.prefix() + ':' + local;
}

} // namespace

QByteArray SerializeSitemapDocument(const QDomDocument &Doc)
{
    // QDomDocument repeats the namespace declaration on every element it
    // created; a sitemap of 50,000 entries would grow several times over.
    // Each declaration is written once, where it first comes into scope.
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    using Scope = QHash<QString, QString>; // prefix -> namespace
    // An element passes through the stack twice, first to be opened and later, with opened set, to
    // be closed. scope holds the declarations in force around the node.
    struct Frame { QDomNode node; Scope scope; bool opened; };
    QList<Frame> stack;
    // Pushed last to first, so that nodes are popped in document order.
    for (QDomNode n = Doc.lastChild(); !n.isNull(); n = n.previousSibling())
        stack.append({n, Scope(), false});
    while (!stack.isEmpty()) {
        Frame f = stack.takeLast();
        if (f.opened) {
            w.writeEndElement();
            continue;
        }
        const QDomNode &n = f.node;
        if (n.isElement()) {
            const QDomElement e = n.toElement();
            w.writeStartElement(qualifiedName(e));
            Scope scope = f.scope;
            auto declare = [&](const QString &prefix, const QString &ns) {
                // An unknown prefix reads as an empty string, so an element with neither prefix
                // nor namespace declares nothing. Children receive the extended scope, siblings
                // the parent's.
                if (scope.value(prefix) == ns)
                    return;
                scope.insert(prefix, ns);
                w.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns")
                                                  : QStringLiteral("xmlns:") + prefix, ns);
            };
            if (!e.localName().isEmpty())
                declare(e.prefix(), e.namespaceURI());
            const QDomNamedNodeMap attributes = e.attributes();
            for (int i = 0; i < attributes.count(); ++i) {
                const QDomNode a = attributes.item(i);
                if (!a.prefix().isEmpty() && !a.namespaceURI().isEmpty())
                    declare(a.prefix(), a.namespaceURI());
            }
            for (int i = 0; i < attributes.count(); ++i) {
                const QDomNode a = attributes.item(i);
                const QString name = qualifiedName(a);
                // declare has already written the declarations; a second copy from the DOM would
                // repeat an attribute, which is not well-formed.
                if (name != QLatin1String("xmlns") && !name.startsWith(QLatin1String("xmlns:")))
                    w.writeAttribute(name, a.nodeValue());
            }
            // The closing frame lies below the children and is therefore reached after them.
            stack.append({n, Scope(), true});
            for (QDomNode c = e.lastChild(); !c.isNull(); c = c.previousSibling())
                stack.append({c, scope, false});
        } else if (n.isCDATASection()) {
            // Tested before isText(), which is true for a CDATA section as well.
            w.writeCDATA(n.nodeValue());
        } else if (n.isText()) {
            // Every value entity-escaped, as the protocol asks: the writer
            // escapes "&", "<", ">" and '"'; the apostrophe is written here.
            const QStringList parts = n.nodeValue().split(QLatin1Char('\''));
            // "a'b" gives the parts "a" and "b" with one reference between them; "'b" starts with
            // an empty part, which writes nothing.
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    w.writeEntityReference(QStringLiteral("apos"));
                if (!parts[i].isEmpty())
                    w.writeCharacters(parts[i]);
            }
        } else if (n.isComment()) {
            w.writeComment(n.nodeValue());
        } else if (n.isProcessingInstruction() && n.nodeName() != QLatin1String("xml")) {
            // The "xml" instruction is left out because writeStartDocument has already written the
            // declaration.
            w.writeProcessingInstruction(n.nodeName(), n.nodeValue());
        }
    }
    w.writeEndDocument();
    return out;
}

QString TXMLUrl::child(const QString &name) const
{
    // A missing child, an empty one and a null view all read as an empty string.
    return firstChildNamed(m_element, name).text();
}

void TXMLUrl::setChild(const QString &name, const QString &value)
{
    if (m_element.isNull())
        return;
    QDomElement e = firstChildNamed(m_element, name);
    if (e.isNull())
        e = m_element.appendChild(newChild(m_element, name)).toElement();
    // Whatever the element held, comments and CDATA included, gives way to a single text node.
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    // The value goes in unescaped; escaping happens when the document is serialized.
    e.appendChild(e.ownerDocument().createTextNode(value));
}

TXMLUrlset::TXMLUrlset(const QDomElement &root)
{
    // With another root both members stay null, which IsNull() reports.
    if (!root.isNull() && localNameOf(root) == QLatin1String("urlset")) {
        m_document = root.ownerDocument();
        m_root = root;
    }
}

int TXMLUrlset::Count() const
{
    int n = 0;
    for (QDomElement e = m_root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (localNameOf(e) == QLatin1String("url"))
            ++n;
    return n;
}

TXMLUrl TXMLUrlset::GetUrl(int Index) const
{
    if (Index < 0)
        return {};
    // Index drops only at "url" elements. For Index 1 the first "url" lowers it to 0, other
    // elements leave it alone, and the second "url" is returned.
    for (QDomElement e = m_root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (localNameOf(e) == QLatin1String("url") && Index-- == 0)
            return TXMLUrl(e);
    return {};
}

TXMLUrl TXMLUrlset::Add()
{
    if (m_root.isNull())
        return {};
    return TXMLUrl(m_root.appendChild(newChild(m_root, QStringLiteral("url"))).toElement());
}

TXMLUrl TXMLUrlset::Insert(int Index)
{
    if (m_root.isNull())
        return {};
    // A negative Index inserts before the first entry.
    const TXMLUrl before = GetUrl(std::max(Index, 0));
    if (before.IsNull())
        return Add();
    return TXMLUrl(
        m_root.insertBefore(newChild(m_root, QStringLiteral("url")), before.Element()).toElement());
}

QByteArray TXMLUrlset::XML() const
{
    return SerializeSitemapDocument(Document());
}

void TXMLUrlset::SaveToFile(const QString &FileName) const
{
    // Serialized in full before the file is touched.
    const QByteArray data = XML();
    vx::saveFileSafely(FileName, [&data](QIODevice &out) {
        if (out.write(data) != data.size())
            throw vx::Error(QStringLiteral("The sitemap could not be written."));
    });
}

TXMLUrlset GetUrlset(const QDomDocument &Doc)
{
    return TXMLUrlset(Doc.documentElement());
}

QDomDocument ParseSitemapDocument(const QByteArray &Data)
{
    if (Data.size() > kMaxSitemapSize)
        throw vx::Error(QStringLiteral("The sitemap is larger than %1 bytes.").arg(kMaxSitemapSize));
    // A first pass refuses any DOCTYPE, so the DOM never sees an entity
    // declaration, internal or external.
    QXmlStreamReader reader(Data);
    // Malformed input also ends this loop, since atEnd() turns true on an error; hasError() then
    // tells the two cases apart.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::DTD)
            throw vx::Error(QStringLiteral("The sitemap contains a document type declaration, "
                                           "which is not accepted."));
    }
    if (reader.hasError())
        throw vx::Error(QStringLiteral("The sitemap is not well-formed XML (line %1, column %2): %3")
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber())
                            .arg(reader.errorString()));
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    // The true turns on namespace processing, which supplies the local names and prefixes used
    // throughout.
    if (!doc.setContent(Data, true, &message, &line, &column))
        throw vx::Error(QStringLiteral("The sitemap is not well-formed XML (line %1, column %2): %3")
                            .arg(line)
                            .arg(column)
                            .arg(message));
    return doc;
}

QDomDocument LoadSitemapDocument(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot open the sitemap \"%1\": %2")
                            .arg(FileName, f.errorString()));
    if (f.size() > kMaxSitemapSize)
        throw vx::Error(QStringLiteral("The sitemap is larger than %1 bytes.").arg(kMaxSitemapSize));
    // Read one byte past the limit so that a file growing meanwhile is caught too.
    const QByteArray data = f.read(kMaxSitemapSize + 1);
    if (f.error() != QFileDevice::NoError)
        throw vx::Error(QStringLiteral("Cannot read the sitemap \"%1\": %2")
                            .arg(FileName, f.errorString()));
    // A file that grew past the limit arrives here with 52428801 bytes and fails the size check in
    // ParseSitemapDocument.
    return ParseSitemapDocument(data);
}

// A well-formed file with a different root raises no error but gives a null set, so callers need
// to test IsNull().
TXMLUrlset LoadUrlset(const QString &FileName)
{
    return GetUrlset(LoadSitemapDocument(FileName));
}

TXMLUrlset NewUrlset()
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElementNS(QString::fromLatin1(kSitemapNamespace),
                                           QStringLiteral("urlset"));
    doc.appendChild(root);
    // The view holds the document, which therefore outlives the local doc.
    return TXMLUrlset(root);
}

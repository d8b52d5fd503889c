/*
 * Reads XML text in one forward pass into a tree of nodes and finds elements and attributes by
 * name, ignoring case. Each loader puts its decoded text in FText, from which ParseText builds
 * m_root and m_header; saving writes FText back, not the tree. A node's list owns its children,
 * while Parent only points back, so a node pointer is good until its list is cleared or the parser
 * loads again. Malformed XML raises no error: the scan stops and the nodes built so far stay. The
 * errors thrown here concern files and streams.
 */
#include "generalutils/muXML.h"

#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QFile>
#include <QIODevice>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Blanks, tabs and line breaks all separate a tag's parts.
qsizetype indexOfSpace(const QString &s, qsizetype from)
{
    for (qsizetype i = from; i < s.size(); ++i)
        if (s[i].isSpace())
            return i;
    return -1;
}

// The ampersand entity must come last, or its result would be decoded again: "&amp;lt;" has to
// give "&lt;", not "<". Numeric references such as "&#65;" stay as written.
QString replaceEntities(QString s)
{
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// Tag is the text between the angle brackets, element name included. For a x="1" y="2" the first
// round finds the blank at 1, "=" at 3 and the quotes at 4 and 6, then goes on from 7. Starting
// behind the closing quote keeps blanks and "=" inside a value from being taken for separators. A
// repeated name is added again, and Find returns the first.
void parseAttributes(const QString &tag, TXmlAttributeList &attributes)
{
    qsizetype p = 0;
    for (;;) {
        const qsizetype blank = indexOfSpace(tag, p);
        if (blank < 0)
            return;
        const qsizetype eq = tag.indexOf(QLatin1Char('='), blank + 1);
        if (eq < 0)
            return;
        const qsizetype open = tag.indexOf(QLatin1Char('"'), eq + 1);
        const qsizetype close = open < 0 ? -1 : tag.indexOf(QLatin1Char('"'), open + 1);
        if (close < 0)
            return; // a name without a double-quoted value ends the scan
        attributes.Add(XmlUnescape(tag.mid(blank + 1, eq - blank - 1)),
                       XmlUnescape(tag.mid(open + 1, close - open - 1)));
        p = close + 1;
    }
}

bool startsAt(const QString &s, qsizetype i, QLatin1String what)
{
    return QStringView(s).mid(i).startsWith(what);
}

// The end of a "<!...>" declaration starting at i: its ">" outside quotes and
// outside an internal subset "[...]"; -1 when the text ends first.
qsizetype declarationEnd(const QString &s, qsizetype i)
{
    // Counts open "[", so in <!DOCTYPE a [<!ENTITY b "c">]> the inner ">" at depth 1 is passed
    // over and the last one ends the declaration.
    int depth = 0;
    QChar quote;
    for (qsizetype k = i + 2; k < s.size(); ++k) {
        const QChar c = s[k];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(']')) {
            // A stray "]" must not push the depth below zero, or no later ">" would count as the
            // end.
            depth = std::max(0, depth - 1);
        } else if (c == QLatin1Char('>') && depth == 0) {
            return k;
        }
    }
    return -1;
}

// "<?xml" followed by a blank, "?" or ">": the declaration, not another
// processing instruction ("<?xml-stylesheet").
bool isDeclaration(const QString &s, qsizetype i)
{
    if (!QStringView(s).mid(i + 2, 3).startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    const qsizetype k = i + 5;
    // Text that ends right after "<?xml" counts as a declaration too; testing the size first keeps
    // s[k] in range.
    return k >= s.size() || s[k].isSpace() || s[k] == QLatin1Char('?') || s[k] == QLatin1Char('>');
}

} // namespace

// Trimming lets the parser accept blanks around "=", as in x = "1", but also strips blanks at the
// ends of an attribute value. Element text goes through replaceEntities instead and is trimmed
// only when its run is complete.
QString XmlUnescape(const QString &Text)
{
    const QString t = Text.trimmed();
    return t.isEmpty() ? t : replaceEntities(t);
}

// ---------------------------------------------------------------- lists

TXmlAttribute &TXmlAttributeList::Add(const QString &Name, const QString &Value)
{
    m_items.push_back({Name, Value});
    return m_items.back();
}

TXmlAttribute *TXmlAttributeList::Find(const QString &Name)
{
    for (TXmlAttribute &a : m_items)
        if (sameName(a.Name, Name))
            return &a;
    return nullptr;
}

const TXmlAttribute *TXmlAttributeList::Find(const QString &Name) const
{
    return const_cast<TXmlAttributeList *>(this)->Find(Name);
}

TXmlNodeList::~TXmlNodeList()
{
    Clear();
}

// Takes ownership and returns a plain pointer, which stays valid as the list grows because only
// the owning pointers move.
TXmlNode *TXmlNodeList::Add(std::unique_ptr<TXmlNode> Node)
{
    m_items.push_back(std::move(Node));
    return m_items.back().get();
}

TXmlNode *TXmlNodeList::Find(const QString &Name) const
{
    for (const auto &n : m_items)
        if (sameName(n->NodeName, Name))
            return n.get();
    return nullptr;
}

// Frees the subtree with a work list instead of nested destructors, so a very deeply nested
// document cannot exhaust the stack. Each node hands its children to pending before it is
// destroyed.
void TXmlNodeList::Clear()
{
    std::vector<std::unique_ptr<TXmlNode>> pending = std::move(m_items);
    m_items.clear();
    while (!pending.empty()) {
        std::unique_ptr<TXmlNode> node = std::move(pending.back());
        pending.pop_back();
        auto &children = node->ChildNodes().m_items;
        for (auto &c : children)
            pending.push_back(std::move(c));
        // The moved-from entries are null. They must go before node is destroyed, because its own
        // list runs Clear() again and would dereference them.
        children.clear();
    }
}

// ---------------------------------------------------------------- nodes

bool TXmlNode::HasAttribute(const QString &Name) const
{
    return FAttributes.Find(Name) != nullptr;
}

// Returns the new child, whereas SetAttribute returns the node itself, so a chained call after
// AddChild works on the child.
TXmlNode *TXmlNode::AddChild(const QString &Name)
{
    return FChildNodes.Add(std::make_unique<TXmlNode>(Name, this));
}

TXmlNode *TXmlNode::SetAttribute(const QString &AttrName, const QString &Value)
{
    if (TXmlAttribute *a = FAttributes.Find(AttrName))
        a->Value = Value;
    else
        FAttributes.Add(AttrName, Value);
    return this;
}

// A missing child and a child without text both read as empty; use GetChildNode to tell them
// apart.
QString TXmlNode::GetChildValue(const QString &ChildName) const
{
    const TXmlNode *child = GetChildNode(ChildName);
    return child ? child->Text : QString();
}

QString TXmlNode::GetAttribute(const QString &AttrName) const
{
    const TXmlAttribute *a = FAttributes.Find(AttrName);
    return a ? a->Value : QString();
}

// ---------------------------------------------------------------- parser

namespace {
std::unique_ptr<TXmlNode> defaultHeader()
{
    auto header = std::make_unique<TXmlNode>(QStringLiteral("?xml"));
    header->SetAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    return header;
}
} // namespace

TXmlParser::TXmlParser() : m_root(std::make_unique<TXmlNode>()), m_header(defaultHeader()) {}

TXmlParser::~TXmlParser() = default;

void TXmlParser::Clear()
{
    // A parser read again starts from the same state as a new one.
    m_root = std::make_unique<TXmlNode>();
    m_header = defaultHeader();
}

// A failed open leaves the earlier content in place, since clearing starts in LoadFromStream. A
// read error shows only afterwards in f.error(), when the tree already holds whatever could be
// read.
void TXmlParser::LoadFromFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, f.errorString()));
    LoadFromStream(f);
    if (f.error() != QFileDevice::NoError)
        throw vx::Error(QStringLiteral("Cannot read file \"%1\". %2").arg(AFileName, f.errorString()));
}

void TXmlParser::LoadFromStream(QIODevice &AStream)
{
    Clear();
    FText = QString::fromUtf8(AStream.readAll());
    ParseText();
}

void TXmlParser::LoadText(const QString &AText)
{
    Clear();
    // Expects text in which each character stands for one byte of UTF-8 data. With code page 1252,
    // "Ã©" becomes the bytes C3 A9 and then "é"; plain ASCII passes unchanged.
    FText = QString::fromUtf8(vx::toSystemCodePage(AText));
    ParseText();
}

void TXmlParser::SaveToStream(QIODevice &AStream) const
{
    const QByteArray bytes = FText.toUtf8();
    if (AStream.write(bytes) != bytes.size())
        throw vx::Error(AStream.errorString());
}

void TXmlParser::SaveToFile(const QString &AFileName) const
{
    // Through the safe save: a file it replaces stays whole when the write
    // fails, and a full disk is an error naming the file and its cause.
    const QByteArray bytes = FText.toUtf8();
    vx::saveFileSafely(AFileName, [&bytes](QIODevice &AOut) { AOut.write(bytes); });
}

void TXmlParser::ParseText()
{
    const QString &s = FText;
    const qsizetype n = s.size();
    qsizetype i = 0;
    // A byte-order mark or blank lines before the first tag are not content.
    while (i < n && (s[i] == QChar(0xFEFF) || s[i].isSpace()))
        ++i;
    if (i >= n || s[i] != QLatin1Char('<'))
        return;

    // The innermost open element, not owned here; null before the root opens and after it closes.
    TXmlNode *current = nullptr;
    bool inText = false;
    QString text; // the current run, entities already replaced

    while (i < n) {
        const qsizetype lt = s.indexOf(QLatin1Char('<'), i);
        // Entities are replaced piece by piece, before any character data is appended, so "&lt;"
        // inside a CDATA section stays literal.
        if (inText)
            text += replaceEntities(s.mid(i, (lt < 0 ? n : lt) - i));
        if (lt < 0)
            break;
        i = lt;

        // Comments, declarations and processing instructions open nothing;
        // a comment or a character-data section does not end a text run.
        if (startsAt(s, i, QLatin1String("<!--"))) {
            const qsizetype end = s.indexOf(QLatin1String("-->"), i + 4);
            if (end < 0)
                break;
            // Only the position moves on; inText and text are kept, so "a<!-- c -->b" reads as
            // "ab".
            i = end + 3;
            continue;
        }
        if (startsAt(s, i, QLatin1String("<![CDATA["))) {
            const qsizetype end = s.indexOf(QLatin1String("]]>"), i + 9);
            if (end < 0)
                break;
            if (inText)
                text += s.mid(i + 9, end - i - 9);
            i = end + 3;
            continue;
        }
        // Must follow the comment and CDATA tests, since both of those also begin with "<!".
        if (startsAt(s, i, QLatin1String("<!"))) {
            const qsizetype end = declarationEnd(s, i);
            if (end < 0)
                break;
            i = end + 1;
            continue;
        }
        if (startsAt(s, i, QLatin1String("<?")) && !isDeclaration(s, i)) {
            const qsizetype end = s.indexOf(QLatin1String("?>"), i + 2);
            if (end < 0)
                break;
            i = end + 2;
            continue;
        }

        // A run is stored only when the next tag turns up. Closing tags do not start a new run, so
        // <a>x<b>y</b>z</a> leaves "x" as the text of a.
        if (inText) {
            if (current)
                current->Text = text.trimmed();
            inText = false;
        }

        // The tag runs to the next '>' outside double quotes.
        bool quoted = false;
        qsizetype gt = -1;
        for (qsizetype k = i + 1; k < n; ++k) {
            if (s[k] == QLatin1Char('"'))
                quoted = !quoted;
            else if (s[k] == QLatin1Char('>') && !quoted) {
                gt = k;
                break;
            }
        }
        if (gt < 0)
            break;
        QString tag = s.mid(i + 1, gt - i - 1);
        i = gt + 1;

        // The name in a closing tag is not compared; whichever element is open gets closed. With
        // none open the tag is ignored.
        if (tag.startsWith(QLatin1Char('/'))) {
            if (current)
                current = current->Parent;
            continue;
        }

        const bool empty = tag.endsWith(QLatin1Char('/'));
        if (empty)
            tag.chop(1);
        const qsizetype blank = indexOfSpace(tag, 0);
        auto node = std::make_unique<TXmlNode>((blank < 0 ? tag : tag.left(blank)).trimmed());
        parseAttributes(tag, node->Attributes());

        // Other processing instructions were skipped above, so this is the declaration. It
        // replaces the default header as a whole and never enters the tree.
        if (tag.left(4).toLower() == QLatin1String("?xml")) {
            m_header = std::move(node);
            continue;
        }
        if (current) {
            // Parent has to be set before the move, which leaves node null.
            node->Parent = current;
            current = current->ChildNodes().Add(std::move(node));
        } else {
            m_root = std::move(node);
            current = m_root.get();
        }
        inText = true;
        text.clear();
        // An empty element closes at once, so text right after it goes to its parent: <a><b/>x</a>
        // gives a the text "x". For an empty root current becomes null, hence the test before text
        // is stored.
        if (empty)
            current = current->Parent;
    }
}

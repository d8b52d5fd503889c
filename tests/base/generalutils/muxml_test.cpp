/*
 * Checks what TXmlParser makes of well-formed, odd and broken XML, and how its nodes are searched,
 * edited and saved. For the table of inputs, parse() reads bytes from memory and shape() turns the
 * resulting tree into one line of text, so a whole tree is compared as a string. The other tests
 * hold on to a parser and go through its header and root node directly. The last one works with
 * real files, with a document nested 200000 deep and with a disk too full to save on.
 */
#include "generalutils/muXML.h"

#include "platform/Errors.h"
#include "support/NearlyFullDisk.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A compact picture of a tree: name[attr=value,...]{text}(children...).
QString shape(const TXmlNode *n)
{
    // Parts that are empty are left out, so a root without a name, attributes, text or children
    // gives an empty string. The table relies on this for input that holds no document.
    QString s = n->NodeName;
    if (n->Attributes().Count() > 0) {
        QStringList attrs;
        for (int i = 0; i < n->Attributes().Count(); ++i)
            attrs << n->Attributes()[i].Name + QLatin1Char('=') + n->Attributes()[i].Value;
        s += QLatin1Char('[') + attrs.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    if (!n->Text.isEmpty())
        s += QLatin1Char('{') + n->Text + QLatin1Char('}');
    if (n->HasChildNodes()) {
        QStringList children;
        // Recurses once per level, which suits the small trees of the table. The very deep
        // document further down is walked with a loop instead.
        for (int i = 0; i < n->ChildNodes().Count(); ++i)
            children << shape(n->ChildNodes()[i]);
        s += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return s;
}

// Returns text and not a node, because the parser is local and its tree must be read before it
// goes.
QString parse(const QByteArray &text)
{
    QBuffer b;
    b.setData(text);
    // A QBuffer has to be open before anything can be read from it.
    b.open(QIODevice::ReadOnly);
    TXmlParser p;
    p.LoadFromStream(b);
    return shape(p.Root());
}

} // namespace

TEST(MuXml, TreesOfTheReader)
{
    struct Case { const char *name; QByteArray text; const char *tree; };
    // Broken input is expected to give the tree read so far, not an error. An element whose start
    // tag is cut off is dropped, and so is a text run that the end of input cuts short. Entities
    // are resolved once: an escaped ampersand followed by "lt;" becomes the four characters of the
    // entity, not a less-than sign.
    const Case cases[] = {
        {"elements, attributes in order, entity text", R"(<r><a x="1" y="2">Name &amp; more</a></r>)",
         "r(a[x=1,y=2]{Name & more})"},
        {"a '>' inside double quotes", R"(<r a="p>q"/>)", "r[a=p>q]"},
        {"single-quoted value is not read", R"(<r><a x='1'/></r>)", "r(a)"},
        {"text after an empty child replaces the text", "<r>head<b/>tail</r>", "r{tail}(b)"},
        {"text after a child's end tag is skipped", "<r>one<a>x</a>two</r>", "r{one}(a{x})"},
        {"second top-level element replaces the first", "<a/><b/>", "b"},
        {"one level of unescaping", "<r>&amp;lt;</r>", "r{&lt;}"},
        {"numeric references stay", "<r>&#65;&nbsp;</r>", "r{&#65;&nbsp;}"},
        {"values and texts are trimmed", "<r a=\" v \">  t  </r>", "r[a=v]{t}"},
        {"not a document", "hello <r/>", ""},
        {"empty text", "", ""},
        // Byte-order mark and leading blanks are not content.
        {"byte-order mark", "\xEF\xBB\xBF<r><a/></r>", "r(a)"},
        {"leading blank lines", "\n  <r><a/></r>", "r(a)"},
        // Markup that is no element opens none.
        {"comment between siblings", "<r><!-- note --><a/><b/></r>", "r(a b)"},
        {"comment holding '>' and tags", "<r><!-- a > <b> --><c/></r>", "r(c)"},
        {"comment inside a text run", "<r>x<!-- c -->y</r>", "r{xy}"},
        {"processing instruction", "<?xml-stylesheet href=\"s\"?><r><?pi x?><a/></r>", "r(a)"},
        {"document type with entities is not expanded",
         "<!DOCTYPE r [<!ENTITY x \"boom\"> <!ELEMENT r ANY>]><r>&x;</r>", "r{&x;}"},
        {"character data", "<r><![CDATA[1 < 2 &amp;]]></r>", "r{1 < 2 &amp;}"},
        {"attributes on several lines", "<r\n\tx=\"1\"\n  y=\"2\"/>", "r[x=1,y=2]"},
        {"a double quote in text ends nothing", "<r><a>12\" ruler</a><b/></r>", "r(a{12\" ruler} b)"},
        {"closing tag without an open element", "</x><r/>", "r"},
        {"text ends inside a tag", "<r><a x=\"1", "r"},
        {"text ends inside a text run", "<r><a>te", "r(a)"},
        {"unterminated comment", "<r><a/><!-- open", "r(a)"},
        {"UTF-8 text", "<r>\xC3\xA4\xE2\x82\xAC</r>", "r{\u00e4\u20ac}"},
    };
    // The expected trees are decoded as UTF-8 because some hold characters outside ASCII. The
    // case's name is printed on failure, as all rows share this line.
    for (const Case &c : cases)
        EXPECT_EQ(parse(c.text), QString::fromUtf8(c.tree)) << c.name;
}

TEST(MuXml, HeaderLookupsAndEditing)
{
    // A parser that has read nothing still has a header with version 1.0 and a root without a
    // name, so callers can use both without a null check.
    TXmlParser p;
    EXPECT_EQ(p.Header()->NodeName, QStringLiteral("?xml"));
    EXPECT_EQ(p.Header()->GetAttribute(QStringLiteral("version")), QStringLiteral("1.0"));
    EXPECT_TRUE(p.Root()->NodeName.isEmpty());

    // LoadText gets one character per byte here: fromLatin1 turns the two UTF-8 bytes of the
    // umlaut into two characters. The parser has to join them into one, which the value check
    // below confirms.
    p.LoadText(QString::fromLatin1("<?xml version=\"1.1\" encoding=\"UTF-8\"?>\n<Updates><Entry Number=\"1\">"
                                   "\xC3\xA4</Entry><Entry Number=\"2\"/></Updates>"));
    // Stored as "version" and asked for in capitals: attribute names are found whatever their
    // case.
    EXPECT_EQ(p.Header()->GetAttribute(QStringLiteral("VERSION")), QStringLiteral("1.1"));
    EXPECT_EQ(p.Header()->GetAttribute(QStringLiteral("encoding")), QStringLiteral("UTF-8"));
    TXmlNode *root = p.Root();
    EXPECT_EQ(root->NodeName, QStringLiteral("Updates"));
    // An ASSERT, because the lines below use the children by index.
    ASSERT_EQ(root->ChildNodes().Count(), 2);
    EXPECT_EQ(root->GetChildNode(QStringLiteral("entry")), root->ChildNodes()[0]) << "first match, any case";
    EXPECT_EQ(root->GetChildValue(QStringLiteral("ENTRY")), QStringLiteral("\u00e4")) << "UTF-8 bytes as characters";
    EXPECT_TRUE(root->GetChildValue(QStringLiteral("missing")).isEmpty());
    EXPECT_EQ(root->ChildNodes()[1]->Parent, root);
    EXPECT_TRUE(root->ChildNodes()[0]->HasAttribute(QStringLiteral("number")));
    EXPECT_TRUE(root->ChildNodes()[0]->GetAttribute(QStringLiteral("none")).isEmpty());

    TXmlNode *added = root->AddChild(QStringLiteral("x"));
    // SetAttribute returns the node, so calls can be chained. "A" matches the existing "a", so the
    // second call overwrites 1 with 2 and the count stays at 1.
    added->SetAttribute(QStringLiteral("a"), QStringLiteral("1"))->SetAttribute(QStringLiteral("A"), QStringLiteral("2"));
    EXPECT_EQ(added->Attributes().Count(), 1) << "set replaces an existing attribute";
    EXPECT_EQ(added->GetAttribute(QStringLiteral("a")), QStringLiteral("2"));
    EXPECT_EQ(added->Parent, root);

    // Reading again starts afresh; writing gives back the text that was read.
    p.LoadText(QStringLiteral("plain"));
    EXPECT_TRUE(p.Root()->NodeName.isEmpty());
    EXPECT_FALSE(p.Root()->HasChildNodes());
    EXPECT_EQ(p.Header()->GetAttribute(QStringLiteral("version")), QStringLiteral("1.0"));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    p.SaveToStream(out);
    EXPECT_EQ(out.data(), QByteArray("plain"));
}

TEST(MuXml, FilesAndDeepDocuments)
{
    QTemporaryDir dir;
    TXmlParser p;
    EXPECT_THROW(p.LoadFromFile(dir.path() + QStringLiteral("/missing.xml")), vx::Error);

    const QString file = dir.path() + QStringLiteral("/doc.xml");
    QByteArray deep;
    // The elements are opened and never closed, which the parser accepts, so each one becomes the
    // only child of the one before.
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    {
        TXmlParser writer;
        writer.LoadText(QString::fromLatin1(deep));
        writer.SaveToFile(file);
    }
    p.LoadFromFile(file);
    int depth = 0;
    // Counts the steps from the root to the innermost element, one fewer than the 200000 elements.
    for (const TXmlNode *n = p.Root(); n->HasChildNodes(); n = n->ChildNodes()[0])
        ++depth;
    EXPECT_EQ(depth, 199999);
    p.Clear(); // freed without recursing through 200000 levels
    EXPECT_FALSE(p.Root()->HasChildNodes());

    // A document that does not fit on the disk: an error with the cause, and
    // the file it would replace stays as it was.
    vx::test::NearlyFullDisk disk(dir.path() + QStringLiteral("/disk"));
    const QString onDisk = disk.folder() + QStringLiteral("/sitemap.xml");
    {
        // The inner block closes the file, and so writes it out, before the room on the disk is
        // taken away.
        QFile old(onDisk);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("<old/>");
    }
    TXmlParser writer;
    // The text is 8 + 2000 * 6 + 9 = 12017 bytes, about three times the 4096 left on the disk.
    writer.LoadText(QStringLiteral("<urlset>%1</urlset>").arg(QStringLiteral("<url/>").repeated(2000)));
    disk.leaveRoom(4096);
    // Catches the error and keeps its text, so that the system's reason can be looked for in it.
    const QString told = vx::test::errorOf([&] { writer.SaveToFile(onDisk); });
    EXPECT_TRUE(told.contains(disk.errorText())) << told.toStdString();
    disk.release();
    EXPECT_EQ(vx::test::readFile(onDisk), "<old/>");
}

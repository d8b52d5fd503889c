#pragma once
// A small, forgiving XML reader: elements, attributes in double quotes, the
// first text run of an element and the five named entities. It validates
// nothing and never raises on malformed input; it yields whatever tree it
// could build. Document type declarations are skipped (no entity of them is
// ever expanded), comments and processing instructions are passed over.
// Name look-ups are case-insensitive and return the first match.
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

class TXmlAttribute
{
public:
    QString Name;
    QString Value;
};

class TXmlAttributeList
{
public:
    TXmlAttribute &Add(const QString &Name, const QString &Value);
    // The first attribute of that name, or null.
    TXmlAttribute *Find(const QString &Name);
    const TXmlAttribute *Find(const QString &Name) const;
    int Count() const { return int(m_items.size()); }
    const TXmlAttribute &operator[](int Index) const { return m_items.at(size_t(Index)); }
    TXmlAttribute &operator[](int Index) { return m_items.at(size_t(Index)); }
    void Clear() { m_items.clear(); }

private:
    std::vector<TXmlAttribute> m_items;
};

class TXmlNode;

class TXmlNodeList
{
public:
    TXmlNodeList() = default;
    TXmlNodeList(const TXmlNodeList &) = delete;
    TXmlNodeList &operator=(const TXmlNodeList &) = delete;
    ~TXmlNodeList();

    // Takes ownership and appends.
    TXmlNode *Add(std::unique_ptr<TXmlNode> Node);
    TXmlNode *Find(const QString &Name) const;
    int Count() const { return int(m_items.size()); }
    TXmlNode *operator[](int Index) const { return m_items.at(size_t(Index)).get(); }
    // Frees every node below this list without recursing (deep documents).
    void Clear();

private:
    std::vector<std::unique_ptr<TXmlNode>> m_items;
};

class TXmlNode
{
public:
    explicit TXmlNode(const QString &Name = QString(), TXmlNode *Parent = nullptr)
        : NodeName(Name), Parent(Parent) {}
    virtual ~TXmlNode() = default;
    TXmlNode(const TXmlNode &) = delete;
    TXmlNode &operator=(const TXmlNode &) = delete;

    QString NodeName;
    QString Text;
    TXmlNode *Parent; // not owned; null for the root

    TXmlAttributeList &Attributes() { return FAttributes; }
    const TXmlAttributeList &Attributes() const { return FAttributes; }
    TXmlNodeList &ChildNodes() { return FChildNodes; }
    const TXmlNodeList &ChildNodes() const { return FChildNodes; }

    virtual bool HasAttribute(const QString &Name) const;
    virtual TXmlNode *AddChild(const QString &Name);
    virtual TXmlNode *SetAttribute(const QString &AttrName, const QString &Value);
    void SetAttr(const QString &AttrName, const QString &Value) { SetAttribute(AttrName, Value); }

    TXmlNode *Find(const QString &Name) const { return FChildNodes.Find(Name); }
    TXmlNode *GetChildNode(const QString &ChildName) const { return FChildNodes.Find(ChildName); }
    QString GetChildValue(const QString &ChildName) const;
    QString GetAttribute(const QString &AttrName) const;
    bool HasChildNodes() const { return FChildNodes.Count() > 0; }

private:
    TXmlAttributeList FAttributes;
    TXmlNodeList FChildNodes;
};

class TXmlParser
{
public:
    TXmlParser();
    virtual ~TXmlParser();
    TXmlParser(const TXmlParser &) = delete;
    TXmlParser &operator=(const TXmlParser &) = delete;

    // Removes every child of Root and of Header.
    virtual void Clear();
    // Throws vx::Error when the file cannot be opened or read.
    virtual void LoadFromFile(const QString &AFileName);
    // Reads from the device's position to its end, as UTF-8.
    virtual void LoadFromStream(QIODevice &AStream);
    // For text whose characters are UTF-8 bytes (one byte a character).
    void LoadText(const QString &AText);
    // Writes the text that was read, UTF-8 without a byte-order mark; changes
    // made to the tree are not written.
    virtual void SaveToStream(QIODevice &AStream) const;
    virtual void SaveToFile(const QString &AFileName) const;

    // The top-level element; an unnamed empty node until one was read.
    TXmlNode *Root() const { return m_root.get(); }
    // The declaration; "?xml" with version = "1.0" until one was read.
    TXmlNode *Header() const { return m_header.get(); }
    QString Text() const { return FText; }
    QString Ident = QStringLiteral("  ");

private:
    void ParseText();

    QString FText;
    std::unique_ptr<TXmlNode> m_root;
    std::unique_ptr<TXmlNode> m_header;
};

// The five named entities replaced, after trimming ("&amp;lt;" gives "&lt;").
QString XmlUnescape(const QString &Text);

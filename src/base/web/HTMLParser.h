#pragma once
// Tolerant HTML tag-tree parser. One forward pass, never fails on bad markup,
// keeps the text position of every tag so that the title and meta tags can be
// rewritten in place. A parser is used by one thread at a time; every walk
// over a tree is iterative, so hostile nesting depth cannot exhaust a stack.
#include "web/hierarchy.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// Node kinds.
enum : int {
    ntRoot = 0,        // also a declaration without text
    ntElement = 1,
    ntText = 2,        // caption "PCDATA"
    ntComment = 3,     // caption "!"
    ntDeclaration = 4, // caption "!" + first word; also processing instructions
    ntCDATA = 5,       // caption "CDATA"
};

class TTagNodeList;

class TTagNode : public THierarchyNode
{
public:
    TTagNode() = default;

    TTagNode *Parent() const override { return static_cast<TTagNode *>(THierarchyNode::Parent()); }

    int Line = 0, Col = 0;            // of the character that ended the tag
    int LineStart = 0, ColStart = 0;  // of the tag's "<"
    int TagPos = 0;                   // offset of "<", from 0
    int TagEndPos = 0;                // just behind the start tag's ">", from 1
    int TagLength = 0;                // TagPos + TagLength: just behind the element, from 1
    bool IsEmptyElement = false;      // no end tag

    // Text between "<" and ">" of the start tag.
    const QString &InnerHTML() const;
    void SetInnerHTML(const QString &value);

    const QString &Text() const override;
    void SetText(const QString &value) override;

    QString Pedigree() const;
    QString OuterHTML() const;
    QString Render() const;
    QString GetPCData() const;
    int GetPCDataLength() const;
    QString GetPCData2() const;
    QString InnerText() const;

    // Descendants (not the node itself) in document order; "" or "*" takes all.
    void GetTags(const QString &Tag, TTagNodeList *Items) const;
    // As GetTags, only node types whose bit is set in NodeTypes (bit n: type n).
    void GetTagsByType(const QString &Tag, TTagNodeList *Items, unsigned NodeTypes) const;
    void GetTagsByParam(const QString &Tag, TTagNodeList *Items, const QString &ParamValue,
                        const QString &ParamName) const;
    // As GetTagsByParam; ParamValue "*" takes any node whose attribute is not empty.
    void SIGetTagsByParam(const QString &Tag, TTagNodeList *Items, const QString &ParamValue,
                          const QString &ParamName) const;

    // The attribute value looked up as the parameter list does.
    QString ParamValue(QStringView name) const;

protected:
    THierarchyNode *NewNode() const override { return new TTagNode; }
    void FillParams(QStringList &params) const override;

private:
    friend class THTMLParser;
    friend struct TParseRun;
    void renderInto(QString &out, bool self) const;

    // An element's tag text lives in the text slot (elements have no text)
    // until someone gives the element a text; then it moves to the extra block.
    bool m_paramsFromInner = false;
    bool m_innerInText = false;
    bool m_innerInSpare = false;
};

class TTagNodeList
{
public:
    int Count() const { return int(m_items.size()); }
    TTagNode *Items(int i) const { return (i >= 0 && i < m_items.size()) ? m_items[i] : nullptr; }
    TTagNode *operator[](int i) const { return Items(i); }
    QString Strings(int i) const;
    void SetStrings(int i, const QString &value);

    int Add(TTagNode *Item);
    void Insert(int Index, TTagNode *Item);
    void Delete(int Index);
    void Clear() { m_items.clear(); }
    int IndexOf(TTagNode *Item) const { return int(m_items.indexOf(Item)); }
    void Sort();
    int GetTagCount(const QString &Tag) const;
    TTagNode *FindTagByIndex(const QString &Tag, int Index) const;
    int Occurence(TTagNode *Node) const;

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    QList<TTagNode *> m_items;
};

enum TErrorType { etULQ, etEwoS, etURQ };

// Receives a parse as a stream: the tokenizer and implied ends of Parse, with
// no node per tag. Views point into the scanned text and live as long as it.
class THTMLScanSink
{
public:
    virtual ~THTMLScanSink() = default;
    // An element starts: its lower-case name, its name as written and the text
    // between "<" and ">". Ids count up from 0 in document order.
    virtual void StartElement(int id, const QString &lowerName, const QString &caption,
                              QStringView tagText) = 0;
    // The element ends: at its end tag, when another tag implies its end, at
    // once for an element without end tag, or at the end of the text.
    virtual void EndElement(int id) = 0;
    // A text node of Parse, as it stands in the text.
    virtual void Text(QStringView text) = 0;
    // A comment's text as Parse keeps it (empty for one not written "<!--").
    virtual void Comment(QStringView) {}
};

class THTMLParser
{
public:
    using THTMLTagEvent = std::function<void(THTMLParser *Sender, TTagNode *ANode)>;
    using TSyntaxWarningEvent = std::function<void(THTMLParser *Sender, const QString &Text)>;
    using TErrorEvent = std::function<void(THTMLParser *Sender, TErrorType ErrorType,
                                           const QString &Text, int Line, int Col)>;

    THTMLParser();
    ~THTMLParser();
    THTMLParser(const THTMLParser &) = delete;
    THTMLParser &operator=(const THTMLParser &) = delete;

    TTagNode *Tree() const { return m_tree.get(); }
    QString HTML;

    // Handlers must not free nodes of the tree while a parse runs.
    THTMLTagEvent OnHTMLTag;
    TSyntaxWarningEvent OnSyntaxWarning;
    TErrorEvent OnError;

    // Builds the tree from Text; ignored when called while a parse runs.
    void Parse(const QString &Text);
    // Reports Text to Sink as Parse would build it; the tree is left as it is.
    void Scan(const QString &Text, THTMLScanSink &Sink);
    void Clear();

    QString GetMeta(const QString &AName);
    void SetMeta(const QString &AName, const QString &AValue, bool AHttpEquiv);
    QString GetTitle();
    void SetTitle(const QString &Value);
    QString Title() { return GetTitle(); }

    struct Names;   // interned tag names, kept between parses

private:
    friend struct TParseRun;
    TTagNode *findMeta(const QString &AName) const;
    // [begin, end) of the first title element in HTML, 0-based; false without one.
    bool titleSpan(TTagNode *title, int &begin, int &end) const;

    std::unique_ptr<TTagNode> m_tree;
    std::unique_ptr<Names> m_names;
    bool m_parsing = false;
};

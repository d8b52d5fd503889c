#pragma once
// Generic ordered tree node. Children are kept in an intrusive doubly linked
// list so that appending costs no allocation; every walk over a subtree is
// iterative, so trees of any depth can be built, visited and freed on a
// thread with a small stack.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class THierarchyNode
{
public:
    using TEachEvent = std::function<void(THierarchyNode *Sender, THierarchyNode *ANode)>;

    THierarchyNode();
    virtual ~THierarchyNode();
    THierarchyNode(const THierarchyNode &) = delete;
    THierarchyNode &operator=(const THierarchyNode &) = delete;

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &value) { m_caption = value; }
    const QString &Text() const { return m_text; }
    void SetText(const QString &value) { m_text = value; }
    void *Data() const { return m_data; }
    void SetData(void *value) { m_data = value; }
    int NodeType() const { return m_nodeType; }
    void SetNodeType(int value) { m_nodeType = value; }

    // Attribute lines "name=value"; created on first use.
    QStringList &Params();
    const QStringList &Params() const;

    virtual THierarchyNode *Parent() const { return m_parent; }
    // Moves the node to the end of the new parent's children. Nothing happens
    // for the current parent, the node itself or one of its descendants.
    virtual void SetParent(THierarchyNode *value);
    virtual THierarchyNode *Child(int index) const;
    virtual void AddChild(THierarchyNode *ANode);
    virtual void InsertChild(int index, THierarchyNode *ANode);
    virtual THierarchyNode *CreateChild(const QString &AText, void *AObject);
    virtual void DeleteChild(THierarchyNode *ANode);

    int ChildCount() const { return m_childCount; }
    int Index() const;
    void SetIndex(int value);
    int Level() const;

    // Cheap navigation for walks.
    THierarchyNode *FirstChild() const { return m_first; }
    THierarchyNode *LastChild() const { return m_first ? m_first->m_prev : nullptr; }
    THierarchyNode *NextSibling() const { return m_next; }
    THierarchyNode *PrevSibling() const;
    // Next node after `node` in pre-order within the subtree of `root`.
    static THierarchyNode *NextInTree(const THierarchyNode *node, const THierarchyNode *root);

    void Clear();
    void ClearChildren();
    int Find(const QString &FindText) const;
    bool ForEach();
    bool ApplyToEach(THierarchyNode *ANode);
    void SortChildren();

    const TEachEvent &OnEach() const;
    void SetOnEach(TEachEvent handler);

protected:
    virtual THierarchyNode *NewNode() const { return new THierarchyNode; }
    // Called once when Params are first read; a subclass may fill them lazily.
    virtual void FillParams(QStringList &params) const { Q_UNUSED(params); }
    bool ParamsCreated() const { return m_params != nullptr; }
    // Appends without any checks (the node must be detached); used by builders.
    void AppendChildUnchecked(THierarchyNode *ANode);

private:
    void detach();
    void appendChild(THierarchyNode *ANode);
    void moveTo(int index);
    void freeChildren();
    void invalidateCursor() const { m_cursor = nullptr; }

    THierarchyNode *m_parent = nullptr;
    THierarchyNode *m_first = nullptr;
    THierarchyNode *m_next = nullptr;   // null for the last child
    THierarchyNode *m_prev = nullptr;   // circular: the first child's prev is the last
    mutable THierarchyNode *m_cursor = nullptr;   // last child reached by index
    mutable int m_cursorIndex = 0;
    int m_childCount = 0;
    int m_nodeType = 0;
    QString m_caption;
    QString m_text;
    void *m_data = nullptr;
    mutable std::unique_ptr<QStringList> m_params;
    std::unique_ptr<TEachEvent> m_onEach;
};

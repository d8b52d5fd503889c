#pragma once
// Generic ordered tree node. Children are kept in an intrusive doubly linked
// list so that appending costs no allocation; every walk over a subtree is
// iterative, so trees of any depth can be built, visited and freed on a
// thread with a small stack. Pages make millions of nodes, so a node keeps
// only what nearly every node needs; the rest lives in an extra block made
// on first use.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace vx {

// A caption shared by many nodes (a parser gives all its "div" nodes one).
// Immortal names (the fixed captions of text and comment nodes) are never
// counted, so threads parsing at once do not contend for them.
class SharedName
{
public:
    SharedName() : m_atom(immortal(ImmortalEmpty)) {}
    explicit SharedName(const QString &text) : m_atom(new Atom{{1}, false, text}) {}
    SharedName(const SharedName &o) : m_atom(o.m_atom) { retain(); }
    SharedName &operator=(const SharedName &o)
    {
        if (m_atom != o.m_atom) {
            o.retain();
            release();
            m_atom = o.m_atom;
        }
        return *this;
    }
    ~SharedName() { release(); }

    const QString &text() const { return m_atom->text; }

    enum Immortal { ImmortalEmpty, ImmortalPCDATA, ImmortalBang, ImmortalCDATA };
    static SharedName fixed(Immortal which) { return SharedName(immortal(which)); }

private:
    struct Atom
    {
        std::atomic<int> ref;
        bool immortal;
        QString text;
    };
    explicit SharedName(Atom *a) : m_atom(a) {}
    static Atom *immortal(Immortal which);
    void retain() const
    {
        if (!m_atom->immortal)
            m_atom->ref.fetch_add(1, std::memory_order_relaxed);
    }
    void release()
    {
        if (!m_atom->immortal && m_atom->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_atom;
    }
    Atom *m_atom;
};

} // namespace vx

class THierarchyNode
{
public:
    using TEachEvent = std::function<void(THierarchyNode *Sender, THierarchyNode *ANode)>;

    THierarchyNode();
    virtual ~THierarchyNode();
    THierarchyNode(const THierarchyNode &) = delete;
    THierarchyNode &operator=(const THierarchyNode &) = delete;

    const QString &Caption() const { return m_caption.text(); }
    void SetCaption(const QString &value) { m_caption = vx::SharedName(value); }
    void SetCaption(const vx::SharedName &value) { m_caption = value; }
    virtual const QString &Text() const { return m_text; }
    virtual void SetText(const QString &value) { m_text = value; }
    void *Data() const;
    void SetData(void *value);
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
    // What few nodes need.
    struct Extra
    {
        void *data = nullptr;
        TEachEvent onEach;
        QStringList params;
        bool paramsCreated = false;
        THierarchyNode *cursor = nullptr;   // last child reached by index
        int cursorIndex = 0;
        QString spare;                       // for subclasses
    };
    Extra &extra() const;
    bool hasExtra() const { return m_extra != nullptr; }

    virtual THierarchyNode *NewNode() const { return new THierarchyNode; }
    // Called once when Params are first read; a subclass may fill them lazily.
    virtual void FillParams(QStringList &params) const { Q_UNUSED(params); }
    bool ParamsCreated() const { return m_extra && m_extra->paramsCreated; }
    // Appends without any checks (the node must be detached); used by builders.
    void AppendChildUnchecked(THierarchyNode *ANode);
    // The raw text slot, whatever a subclass keeps in it.
    QString &textSlot() { return m_text; }
    const QString &textSlot() const { return m_text; }

private:
    void detach();
    void appendChild(THierarchyNode *ANode);
    void moveTo(int index);
    void freeChildren();
    void invalidateCursor() const
    {
        if (m_extra)
            m_extra->cursor = nullptr;
    }

    THierarchyNode *m_parent = nullptr;
    THierarchyNode *m_first = nullptr;
    THierarchyNode *m_next = nullptr;   // null for the last child
    THierarchyNode *m_prev = nullptr;   // circular: the first child's prev is the last
    int m_childCount = 0;
    int m_nodeType = 0;
    vx::SharedName m_caption;
    QString m_text;
    mutable std::unique_ptr<Extra> m_extra;
};

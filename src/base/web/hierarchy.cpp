/*
 * Keeps an ordered tree of nodes in which each parent points to its first child, siblings are
 * chained both ways, and the first child's back link leads to the last child. Links change through
 * detach, appendChild, moveTo and SortChildren, which also keep the child count right. Public
 * operations such as SetParent and SetIndex check their input and then call these. Destroying a
 * node unlinks it and frees its subtree. Seldom-used state sits in a block made on demand,
 * including a cursor that must be dropped whenever existing children change their index.
 */
#include "web/hierarchy.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// The enum value is the array index, so the entries must stay in the order of Immortal. The true
// flag keeps release from ever passing this static storage to delete.
vx::SharedName::Atom *vx::SharedName::immortal(Immortal which)
{
    static Atom atoms[] = {{{1}, true, QString()},
                           {{1}, true, QStringLiteral("PCDATA")},
                           {{1}, true, QStringLiteral("!")},
                           {{1}, true, QStringLiteral("CDATA")}};
    return &atoms[which];
}

THierarchyNode::THierarchyNode() = default;

THierarchyNode::~THierarchyNode()
{
    // Unlinking comes first, so the parent's chain and count never refer to a node that is being
    // destroyed.
    detach();
    freeChildren();
}

QStringList &THierarchyNode::Params()
{
    return const_cast<QStringList &>(std::as_const(*this).Params());
}

const QStringList &THierarchyNode::Params() const
{
    Extra &e = extra();
    if (!e.paramsCreated) {
        // Set before the call, so a FillParams that itself asks for Params gets the list instead
        // of recursing.
        e.paramsCreated = true;
        FillParams(e.params);
    }
    return e.params;
}

THierarchyNode::Extra &THierarchyNode::extra() const
{
    if (!m_extra)
        m_extra = std::make_unique<Extra>();
    return *m_extra;
}

void *THierarchyNode::Data() const
{
    return m_extra ? m_extra->data : nullptr;
}

void THierarchyNode::SetData(void *value)
{
    // Storing null in a node without an extra block allocates nothing, since Data already gives
    // null there.
    if (value || m_extra)
        extra().data = value;
}

THierarchyNode *THierarchyNode::PrevSibling() const
{
    // The first child's back link wraps round to the last child, so it must not be handed out as a
    // sibling.
    if (!m_parent || m_parent->m_first == this)
        return nullptr;
    return m_prev;
}

THierarchyNode *THierarchyNode::NextInTree(const THierarchyNode *node, const THierarchyNode *root)
{
    if (node->m_first)
        return node->m_first;
    // Without children, the walk climbs until some ancestor has a next sibling. It stops at root,
    // so siblings of root are not visited.
    while (node && node != root) {
        if (node->m_next)
            return node->m_next;
        node = node->m_parent;
    }
    return nullptr;
}

void THierarchyNode::detach()
{
    THierarchyNode *p = m_parent;
    if (!p)
        return;
    // Later siblings move down by one, which would make a remembered index wrong.
    p->invalidateCursor();
    if (p->m_first == this) {
        p->m_first = m_next;
        if (m_next)
            m_next->m_prev = m_prev;   // keeps the circular link to the last child
    } else {
        m_prev->m_next = m_next;
        if (m_next)
            m_next->m_prev = m_prev;
        else
            p->m_first->m_prev = m_prev;   // this was the last child
    }
    --p->m_childCount;
    m_parent = nullptr;
    m_next = nullptr;
    m_prev = nullptr;
}

// ANode must be detached, as its old links are simply overwritten. The cursor may stay, because
// appending changes no existing index.
void THierarchyNode::appendChild(THierarchyNode *ANode)
{
    ANode->m_parent = this;
    ANode->m_next = nullptr;
    if (!m_first) {
        m_first = ANode;
        ANode->m_prev = ANode;
    } else {
        THierarchyNode *last = m_first->m_prev;
        last->m_next = ANode;
        ANode->m_prev = last;
        m_first->m_prev = ANode;
    }
    ++m_childCount;
}

void THierarchyNode::AppendChildUnchecked(THierarchyNode *ANode)
{
    appendChild(ANode);
}

void THierarchyNode::SetParent(THierarchyNode *value)
{
    if (value == m_parent || value == this)
        return;
    // Moving a node below one of its own descendants would make a cycle.
    if (value && m_first) {
        for (const THierarchyNode *a = value->m_parent; a; a = a->m_parent)
            if (a == this)
                return;
    }
    detach();
    if (value)
        value->appendChild(this);
}

THierarchyNode *THierarchyNode::Child(int index) const
{
    if (index < 0 || index >= m_childCount)
        return nullptr;
    // Walk from the nearest of first, last and the previous lookup, so a loop
    // over all children by index stays linear.
    THierarchyNode *n;
    int at;
    // With 10 children and index 6, the end is nearer: the walk starts at 9 and takes three steps
    // back. A cursor left at 5 would win with one step.
    if (index <= m_childCount - 1 - index) {
        n = m_first;
        at = 0;
    } else {
        n = m_first->m_prev;
        at = m_childCount - 1;
    }
    // Up to eight children the walk is short, and no extra block is made just to hold a cursor.
    const bool wide = m_childCount > 8;
    if (wide && m_extra && m_extra->cursor
        && std::abs(m_extra->cursorIndex - index) < std::abs(at - index)) {
        n = m_extra->cursor;
        at = m_extra->cursorIndex;
    }
    for (; at < index; ++at)
        n = n->m_next;
    for (; at > index; --at)
        n = n->m_prev;
    if (wide) {
        extra().cursor = n;
        m_extra->cursorIndex = index;
    }
    return n;
}

void THierarchyNode::AddChild(THierarchyNode *ANode)
{
    if (ANode)
        ANode->SetParent(this);
}

void THierarchyNode::InsertChild(int index, THierarchyNode *ANode)
{
    if (!ANode)
        return;
    AddChild(ANode);
    // SetParent may have refused the move, for instance to avoid a cycle; the index is then left
    // alone. A node that was already a child here is just repositioned.
    if (ANode->m_parent == this)
        ANode->SetIndex(index);
}

THierarchyNode *THierarchyNode::CreateChild(const QString &AText, void *AObject)
{
    // NewNode is virtual, so a subclass decides the type of its children. The fresh node has no
    // parent or children, so SetParent's checks are not needed.
    THierarchyNode *n = NewNode();
    n->SetText(AText);
    n->SetData(AObject);
    appendChild(n);
    return n;
}

// Only unlinks: the node is not freed and belongs to the caller afterwards.
void THierarchyNode::DeleteChild(THierarchyNode *ANode)
{
    if (ANode && ANode->m_parent == this)
        ANode->detach();
}

int THierarchyNode::Index() const
{
    if (!m_parent)
        return -1;
    int i = 0;
    for (const THierarchyNode *n = m_parent->m_first; n != this; n = n->m_next)
        ++i;
    return i;
}

void THierarchyNode::SetIndex(int value)
{
    if (m_parent)
        moveTo(value);
}

// The index counts the siblings without this node: moving A to 1 in A, B, C gives B, A, C. Values
// out of range go to the nearest end.
void THierarchyNode::moveTo(int index)
{
    THierarchyNode *p = m_parent;
    detach();
    index = std::clamp(index, 0, p->m_childCount);
    if (index == p->m_childCount) {
        p->appendChild(this);
        return;
    }
    THierarchyNode *before = p->Child(index);
    // Must follow the Child call, which may have just stored a cursor for the very position that
    // now shifts.
    p->invalidateCursor();
    m_parent = p;
    m_next = before;
    if (before == p->m_first) {
        m_prev = before->m_prev;   // the last child
        p->m_first = this;
    } else {
        m_prev = before->m_prev;
        m_prev->m_next = this;
    }
    before->m_prev = this;
    ++p->m_childCount;
}

int THierarchyNode::Level() const
{
    int level = 0;
    for (const THierarchyNode *a = m_parent; a; a = a->m_parent)
        ++level;
    return level;
}

void THierarchyNode::freeChildren()
{
    // Post-order without recursion: descend to the deepest last child, free
    // it (it has no children left, so its destructor does no further work).
    THierarchyNode *n = m_first ? m_first->m_prev : nullptr;
    while (n) {
        while (n->m_first)
            n = n->m_first->m_prev;
        THierarchyNode *parent = n->m_parent;
        delete n;   // detaches itself
        // Deleting the child has already updated its parent's list, so the last child is read
        // afresh here, or the parent is visited again and freed once empty.
        if (parent == this)
            n = m_first ? m_first->m_prev : nullptr;
        else
            n = parent;
    }
}

void THierarchyNode::ClearChildren()
{
    freeChildren();
}

void THierarchyNode::Clear()
{
    freeChildren();
    Extra &e = extra();
    e.params.clear();
    // Marked as created while empty, so the next Params call does not refill the list through
    // FillParams.
    e.paramsCreated = true;
    e.data = nullptr;
    SetText(QString());
    m_nodeType = 0;
    detach();
}

int THierarchyNode::Find(const QString &FindText) const
{
    int i = 0;
    for (const THierarchyNode *n = m_first; n; n = n->m_next, ++i)
        if (n->Text().compare(FindText, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool THierarchyNode::ForEach()
{
    return ApplyToEach(this);
}

// Uses this node's handler for ANode and its whole subtree, with this node as Sender. The next
// node is looked up after the handler returns, so the handler must not delete the node it is
// given.
bool THierarchyNode::ApplyToEach(THierarchyNode *ANode)
{
    if (!ANode || !m_extra || !m_extra->onEach)
        return true;
    const TEachEvent handler = m_extra->onEach;   // a handler may replace OnEach
    for (THierarchyNode *n = ANode; n; n = NextInTree(n, ANode))
        handler(this, n);
    return true;
}

void THierarchyNode::SortChildren()
{
    if (m_childCount < 2)
        return;
    std::vector<std::pair<QString, THierarchyNode *>> keyed;
    keyed.reserve(m_childCount);
    // Lower-case keys are built once per child rather than at every comparison; the stable sort
    // keeps children with equal keys in their former order.
    for (THierarchyNode *n = m_first; n; n = n->m_next)
        keyed.emplace_back(n->Text().toLower(), n);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    invalidateCursor();
    // The chain is rebuilt from the sorted pointers; appendChild overwrites each node's old links
    // and counts it again.
    m_first = nullptr;
    m_childCount = 0;
    for (auto &k : keyed)
        appendChild(k.second);
}

const THierarchyNode::TEachEvent &THierarchyNode::OnEach() const
{
    // A shared empty handler lets the method return a reference even when there is no extra block.
    static const TEachEvent none;
    return m_extra ? m_extra->onEach : none;
}

void THierarchyNode::SetOnEach(TEachEvent handler)
{
    if (handler || m_extra)
        extra().onEach = std::move(handler);
}

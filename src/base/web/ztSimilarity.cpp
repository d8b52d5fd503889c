/*
 * Measures the longest run of UTF-16 units that two texts share. Build passes its text unit by
 * unit to extend, which grows a suffix automaton in a hash table with a transition list per state.
 * freeze then packs the result into two flat arrays and drops the building buffers. LongestMatch
 * reads those arrays and the bitmap of occurring units without changing them, so one Build serves
 * many calls; before a Build the text length is 0 and so is the answer.
 */
#include "web/ztSimilarity.h"

#include <algorithm>

namespace {
// No state number fills 48 bits, so no key is this.
constexpr uint64_t kEmpty = ~uint64_t(0);

inline uint64_t keyOf(int state, char16_t c)
{
    // The unit fills the low 16 bits and the state the bits above, so different pairs get
    // different keys: state 3 with unit 0x41 gives 0x30041.
    return (uint64_t(uint32_t(state)) << 16) | uint64_t(c);
}

// A buffer of n values; one sized for a much longer text is given back
// first, since a worker keeps its matcher from one text to the next.
template <class T>
void refill(std::vector<T> &v, size_t n, const T &value)
{
    // For n = 1000 a capacity above 6096 is released; up to that the memory is used again.
    if (v.capacity() > 2 * n + 4096)
        std::vector<T>().swap(v);
    v.assign(n, value);
}
} // namespace

TSubstringMatcher::TSubstringMatcher() = default;

uint32_t TSubstringMatcher::slotOf(uint64_t key) const
{
    // The shift keeps the top bits of the product, as many as the table's index has, so the result
    // needs no mask.
    return uint32_t((key * 0x9E3779B97F4A7C15ull) >> m_shift);
}

int TSubstringMatcher::find(int state, char16_t c) const
{
    const uint64_t key = keyOf(state, c);
    uint32_t i = slotOf(key);
    // Entries are not removed while building, so the first free slot proves the key absent. Build
    // leaves free slots, which makes the loop end.
    for (;;) {
        const Slot &slot = m_slots[i];
        if (slot.Key == key)
            return slot.Target;
        if (slot.Key == kEmpty)
            return -1;
        i = (i + 1) & m_mask;
    }
}

// The transition must not exist yet: a second one would fill another slot and appear twice in the
// state's list.
void TSubstringMatcher::insert(int state, char16_t c, int to)
{
    const uint64_t key = keyOf(state, c);
    uint32_t i = slotOf(key);
    while (m_slots[i].Key != kEmpty)
        i = (i + 1) & m_mask;
    m_slots[i] = {key, to};
    m_edgeChar.push_back(c);
    m_edgeNext.push_back(m_head[state]);
    m_head[state] = int(m_edgeChar.size()) - 1;
}

// The transition must exist, since the search ends only at its key. The state's list stays as it
// is, because targets are kept in the table alone.
void TSubstringMatcher::setTarget(int state, char16_t c, int to)
{
    const uint64_t key = keyOf(state, c);
    uint32_t i = slotOf(key);
    while (m_slots[i].Key != key)
        i = (i + 1) & m_mask;
    m_slots[i].Target = to;
}

// Gives the shorter strings of q a state of their own, with q's link and transitions but the
// length len.
int TSubstringMatcher::clone(int q, int len)
{
    const int cl = m_states++;
    m_len[cl] = len;
    m_link[cl] = m_link[q];
    m_head[cl] = -1;
    for (int e = m_head[q]; e >= 0; e = m_edgeNext[e])
        insert(cl, m_edgeChar[e], find(q, m_edgeChar[e]));
    return cl;
}

void TSubstringMatcher::extend(char16_t c)
{
    const int cur = m_states++;
    m_len[cur] = m_len[m_last] + 1;
    m_head[cur] = -1;
    // Each suffix of the text so far that had no continuation by c gets one to the new state,
    // until a suffix that already has one.
    int p = m_last;
    while (p != -1 && find(p, c) < 0) {
        insert(p, c, cur);
        p = m_link[p];
    }
    if (p == -1) {
        m_link[cur] = 0;
    } else {
        const int q = find(p, c);
        // If q's longest string is just p's plus c, q can be the link. Otherwise q also holds
        // longer strings that do not end here and is split: in "abb" the last unit separates "b"
        // from "ab".
        if (m_len[p] + 1 == m_len[q]) {
            m_link[cur] = q;
        } else {
            const int cl = clone(q, m_len[p] + 1);
            while (p != -1 && find(p, c) == q) {
                setTarget(p, c, cl);
                p = m_link[p];
            }
            m_link[q] = cl;
            m_link[cur] = cl;
        }
    }
    m_last = cur;
}

void TSubstringMatcher::Build(QStringView AText)
{
    // No page comes near 2^28 code units; past them the table's index
    // would not fit its 32 bits.
    const int n = int(std::min<qsizetype>(AText.size(), qsizetype(1) << 28));
    m_length = n;
    // The first unit adds one state and each later one at most two, so with the root 2n are
    // enough; an empty text still needs the root.
    const size_t states = size_t(std::max(2 * n, 2));
    m_len.assign(states, 0);
    m_link.assign(states, 0);
    m_head.assign(states, 0);
    // A suffix automaton of n units has fewer than 3n transitions; the table
    // stays at most three-eighths full.
    int bits = 4;
    // For n = 1000 the table must have at least 6016 slots, so bits becomes 13 and the size 8192.
    while ((size_t(1) << bits) < size_t(6) * size_t(n) + 16)
        ++bits;
    m_shift = 64 - bits;
    m_mask = (uint32_t(1) << bits) - 1;
    m_slots.assign(size_t(1) << bits, Slot{kEmpty, 0});
    m_present.assign(65536 / 64, 0);
    m_edgeChar.reserve(size_t(3) * size_t(n) + 4);
    m_edgeNext.reserve(size_t(3) * size_t(n) + 4);
    m_states = 1;
    m_len[0] = 0;
    m_link[0] = -1;
    m_head[0] = -1;
    m_last = 0;
    const char16_t *text = reinterpret_cast<const char16_t *>(AText.utf16());
    for (int i = 0; i < n; ++i) {
        m_present[text[i] >> 6] |= uint64_t(1) << (text[i] & 63);
        extend(text[i]);
    }
    freeze();
}

void TSubstringMatcher::freeze()
{
    refill(m_nodes, size_t(m_states), Node{0, 0, 0, 0});
    refill(m_edges, m_edgeChar.size(), Edge{0, 0});
    int at = 0;
    // Targets are read from the table, as setTarget may have changed them since insertion. The
    // sorting is what next relies on.
    for (int s = 0; s < m_states; ++s) {
        Node &node = m_nodes[size_t(s)];
        node.First = at;
        node.Len = m_len[size_t(s)];
        node.Link = m_link[size_t(s)];
        for (int e = m_head[size_t(s)]; e >= 0; e = m_edgeNext[size_t(e)])
            m_edges[size_t(at++)] = Edge{m_edgeChar[size_t(e)], find(s, m_edgeChar[size_t(e)])};
        node.Count = at - node.First;
        std::sort(m_edges.begin() + node.First, m_edges.begin() + at,
                  [](const Edge &x, const Edge &y) { return x.Char < y.Char; });
    }
    // What only the building needs is given back: the walks never use it.
    std::vector<int>().swap(m_len);
    std::vector<int>().swap(m_link);
    std::vector<int>().swap(m_head);
    std::vector<Slot>().swap(m_slots);
    std::vector<char16_t>().swap(m_edgeChar);
    std::vector<int>().swap(m_edgeNext);
}

int TSubstringMatcher::next(int state, char16_t c) const
{
    const Node &node = m_nodes[size_t(state)];
    const Edge *first = m_edges.data() + node.First;
    const Edge *last = first + node.Count;
    // The binary search lands on the first edge not below c, so the loop then looks at one edge at
    // most; short lists are simply scanned.
    if (node.Count > 8)
        first = std::lower_bound(first, last, c, [](const Edge &e, char16_t ch) { return e.Char < ch; });
    for (; first != last && first->Char <= c; ++first)
        if (first->Char == c)
            return first->Target;
    return -1;
}

int TSubstringMatcher::LongestMatch(QStringView AOther) const
{
    const qsizetype m = AOther.size();
    if (m_length == 0 || m == 0)
        return 0;
    const char16_t *text = reinterpret_cast<const char16_t *>(AOther.utf16());
    int state = 0, length = 0, best = 0;
    for (qsizetype i = 0; i < m; ++i) {
        const char16_t c = text[i];
        if (!(m_present[c >> 6] >> (c & 63) & 1)) {
            state = 0;
            length = 0;
            continue;
        }
        int to;
        // Drops units from the front until the rest can go on with c. With "abxbc" built and "abc"
        // walked, "ab" has no "c" after it, so the match shrinks to "b" and grows to "bc", length
        // 2.
        while ((to = next(state, c)) < 0 && state != 0) {
            state = m_nodes[size_t(state)].Link;
            length = m_nodes[size_t(state)].Len;
        }
        if (to >= 0) {
            state = to;
            ++length;
        } else {
            length = 0;
        }
        if (length > best)
            best = length;
    }
    return best;
}

int LongestCommonSubstring(const QString &A, const QString &B)
{
    if (A.isEmpty() || B.isEmpty())
        return 0;
    TSubstringMatcher matcher;
    matcher.Build(A);
    return matcher.LongestMatch(B);
}

#include "web/ztSimilarity.h"

#include <algorithm>

namespace {
// No state reaches 0xFFFF (at most 2 x LCSLimit - 1 states), so no key is this.
constexpr uint32_t kEmpty = 0xFFFFFFFFu;

inline uint32_t keyOf(int state, char16_t c)
{
    return (uint32_t(state) << 16) | uint32_t(c);
}
} // namespace

TSubstringMatcher::TSubstringMatcher() = default;

int TSubstringMatcher::find(int state, char16_t c) const
{
    const uint32_t key = keyOf(state, c);
    uint32_t i = (key * 0x9E3779B1u) >> m_shift;
    for (;;) {
        const Slot &slot = m_slots[i];
        if (slot.Key == key)
            return slot.Target;
        if (slot.Key == kEmpty)
            return -1;
        i = (i + 1) & m_mask;
    }
}

void TSubstringMatcher::insert(int state, char16_t c, int to)
{
    const uint32_t key = keyOf(state, c);
    uint32_t i = (key * 0x9E3779B1u) >> m_shift;
    while (m_slots[i].Key != kEmpty)
        i = (i + 1) & m_mask;
    m_slots[i] = {key, to};
    m_edgeChar.push_back(c);
    m_edgeNext.push_back(m_head[state]);
    m_head[state] = int(m_edgeChar.size()) - 1;
}

void TSubstringMatcher::setTarget(int state, char16_t c, int to)
{
    const uint32_t key = keyOf(state, c);
    uint32_t i = (key * 0x9E3779B1u) >> m_shift;
    while (m_slots[i].Key != key)
        i = (i + 1) & m_mask;
    m_slots[i].Target = to;
}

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
    int p = m_last;
    while (p != -1 && find(p, c) < 0) {
        insert(p, c, cur);
        p = m_link[p];
    }
    if (p == -1) {
        m_link[cur] = 0;
    } else {
        const int q = find(p, c);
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
    const int n = int(std::min<qsizetype>(AText.size(), LCSLimit));
    m_length = n;
    const size_t states = size_t(std::max(2 * n, 2));
    m_len.resize(states);
    m_link.resize(states);
    m_head.resize(states);
    // A suffix automaton of n units has fewer than 3n transitions; the table
    // stays at most three-eighths full.
    int bits = 4;
    while ((size_t(1) << bits) < size_t(6) * size_t(n) + 16)
        ++bits;
    m_shift = 32 - bits;
    m_mask = (uint32_t(1) << bits) - 1;
    m_slots.assign(size_t(1) << bits, Slot{kEmpty, 0});
    m_present.assign(65536 / 64, 0);
    m_edgeChar.clear();
    m_edgeNext.clear();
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
}

int TSubstringMatcher::LongestMatch(QStringView AOther) const
{
    const int m = int(std::min<qsizetype>(AOther.size(), LCSLimit));
    if (m_length == 0 || m == 0)
        return 0;
    const char16_t *text = reinterpret_cast<const char16_t *>(AOther.utf16());
    int state = 0, length = 0, best = 0;
    for (int i = 0; i < m; ++i) {
        const char16_t c = text[i];
        if (!(m_present[c >> 6] >> (c & 63) & 1)) {
            state = 0;
            length = 0;
            continue;
        }
        int to;
        while ((to = find(state, c)) < 0 && state != 0) {
            state = m_link[state];
            length = m_len[state];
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

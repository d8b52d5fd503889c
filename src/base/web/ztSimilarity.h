#pragma once
// Longest common substring in time linear in the two texts: a suffix
// automaton over the UTF-16 code units of one text, then one walk of the other
// text through it. Built once, an automaton answers for any number of other
// texts, so comparing one page with all the others costs one build. Texts are
// compared whole and exactly (case-sensitive, code unit by code unit).
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

class TSubstringMatcher
{
public:
    TSubstringMatcher();
    // Builds the automaton of AText (replacing an earlier one).
    void Build(QStringView AText);
    // The length of the longest common substring of the built text and
    // AOther; 0 when either is empty.
    int LongestMatch(QStringView AOther) const;
    int TextLength() const { return m_length; }

private:
    void extend(char16_t c);
    int find(int state, char16_t c) const;
    uint32_t slotOf(uint64_t key) const;
    void insert(int state, char16_t c, int to);
    void setTarget(int state, char16_t c, int to);
    int clone(int q, int len);
    void freeze();
    int next(int state, char16_t c) const;

    // While building, per state: the longest length it stands for, its
    // suffix link and the head of its own list of transitions (for copying
    // them when split).
    std::vector<int> m_len, m_link, m_head;
    // Transitions in one open-addressing table keyed by state and code unit;
    // m_edgeChar/m_edgeNext list them per state.
    struct Slot
    {
        uint64_t Key;
        int Target;
    };
    std::vector<Slot> m_slots;
    // The code units the text holds, one bit each: a unit outside it ends
    // every match at once.
    std::vector<uint64_t> m_present;
    std::vector<char16_t> m_edgeChar;
    std::vector<int> m_edgeNext;
    // The finished automaton for the walks, laid out close: per state its
    // transitions (sorted by code unit, side by side), its length and link.
    struct Node
    {
        int First;
        int Count;
        int Len;
        int Link;
    };
    struct Edge
    {
        char16_t Char;
        int Target;
    };
    std::vector<Node> m_nodes;
    std::vector<Edge> m_edges;
    uint32_t m_mask = 0;
    int m_shift = 64;
    int m_states = 0;
    int m_last = 0;
    int m_length = 0;
};

// The length of the longest common substring of A and B.
int LongestCommonSubstring(const QString &A, const QString &B);

#pragma once
// Longest common substring in time linear in the two texts: a suffix
// automaton over the UTF-16 code units of one text, then one walk of the other
// text through it. Built once, an automaton answers for any number of other
// texts, so comparing one page with all the others costs one build. Texts are
// cut to their first LCSLimit code units on both sides; comparison is exact
// (case-sensitive, code unit by code unit).
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

inline constexpr int LCSLimit = 16384;

class TSubstringMatcher
{
public:
    TSubstringMatcher();
    // Builds the automaton of the first LCSLimit code units of AText; the
    // buffers of an earlier build are reused.
    void Build(QStringView AText);
    // The length of the longest common substring of the built text and the
    // first LCSLimit code units of AOther; 0 when either is empty.
    int LongestMatch(QStringView AOther) const;
    int TextLength() const { return m_length; }

private:
    void extend(char16_t c);
    int find(int state, char16_t c) const;
    void insert(int state, char16_t c, int to);
    void setTarget(int state, char16_t c, int to);
    int clone(int q, int len);

    // Per state: the longest length it stands for, its suffix link and the
    // head of its own list of transitions (for copying them when split).
    std::vector<int> m_len, m_link, m_head;
    // Transitions in one open-addressing table keyed by state and code unit;
    // m_edgeChar/m_edgeNext list them per state.
    struct Slot
    {
        uint32_t Key;
        int Target;
    };
    std::vector<Slot> m_slots;
    // The code units the text holds, one bit each: a unit outside it ends
    // every match at once.
    std::vector<uint64_t> m_present;
    std::vector<char16_t> m_edgeChar;
    std::vector<int> m_edgeNext;
    uint32_t m_mask = 0;
    int m_shift = 32;
    int m_states = 0;
    int m_last = 0;
    int m_length = 0;
};

// The length of the longest common substring of the first LCSLimit code
// units of A and of B.
int LongestCommonSubstring(const QString &A, const QString &B);

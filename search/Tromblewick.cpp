// Wildcard line matcher: a backtracking walk over pattern and line, anchored at both ends.
// Plain backtracking is exponential once a pattern holds several '*' or '@', so for such
// patterns every (pattern position, line position) a '*' or '@' is tried at is stamped in a
// fixed table; reaching a stamped pair again means it already failed. The table is allocated
// once and stamped with a counter that moves on per call, so nothing is cleared per line.
#include "search/Tromblewick.h"

#include <cstring>

#include "search/SearchState.h"

namespace {

// Only ASCII letters fold; bytes 0x80-0xFF are never letters and stay as they are.
unsigned char Fold(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

bool IsLetter(unsigned char c)
{
    const unsigned char folded = Fold(c);
    return folded >= 'A' && folded <= 'Z';
}

// Pattern positions 0..MaxEntryLength and line positions 0..MaxLineLength + 1 cover every
// pattern and every line the single-line scan hands over.
constexpr int32_t MemoRows = MaxEntryLength + 1;
constexpr int32_t MemoColumns = MaxLineLength + 2;
uint32_t TriedStamp[MemoRows][MemoColumns];
uint32_t CurrentStamp = 0;

// True when (pp, lp) was tried before in this call. Every pair reached again has finished,
// and finished false: positions only grow along the walk, so a pair is never its own
// descendant, and a true answer ends the whole call at once.
bool SeenBefore(int32_t pp, int32_t lp)
{
    if (TriedStamp[pp][lp] == CurrentStamp)
        return true;
    TriedStamp[pp][lp] = CurrentStamp;
    return false;
}

template <bool UseMemo>
bool MatchFrom(const unsigned char* pattern, int32_t pp, const unsigned char* line, int32_t lp)
{
    for (;;) {
        if (pp == PatternLength)
            return lp == LineLength;
        const unsigned char p = pattern[pp];
        switch (p) {
        case '*':
        case '@':
            if (UseMemo && SeenBefore(pp, lp))
                return false;
            if (MatchFrom<UseMemo>(pattern, pp + 1, line, lp))
                return true;
            if (lp == LineLength)
                return false;
            // A '*' then tries to take one more byte; an '@' has taken its one byte.
            if (p == '@')
                ++pp;
            ++lp;
            break;
        case '#':
            if (lp == LineLength)
                return false;
            ++pp;
            ++lp;
            break;
        case '$':
            if (!IsLetter(line[lp]) || lp == LineLength)
                return false;
            ++pp;
            ++lp;
            break;
        case '%':
            if (IsLetter(line[lp]) || lp == LineLength)
                return false;
            ++pp;
            ++lp;
            break;
        default:
            // The byte at the line's end is its LF, which no pattern holds; the end test keeps
            // a pattern that does hold one from walking past the line.
            if (Fold(p) != Fold(line[lp]) || lp == LineLength)
                return false;
            ++pp;
            ++lp;
            break;
        }
    }
}

// Backtracking can blow up only with two or more '*' or '@' left to try.
bool NeedsMemo(const unsigned char* pattern, int32_t pp)
{
    int32_t branching = 0;
    for (int32_t i = pp; i < PatternLength; ++i) {
        if (pattern[i] == '*' || pattern[i] == '@') {
            if (++branching == 2)
                return true;
        }
    }
    return false;
}

void StartNewStamp()
{
    if (++CurrentStamp == 0) {
        // After 2^32 calls the stamps wrap: clear once so no old stamp looks current.
        std::memset(TriedStamp, 0, sizeof TriedStamp);
        CurrentStamp = 1;
    }
}

} // namespace

bool Tromblewick(const unsigned char* pattern, int32_t patternPos, const unsigned char* line,
                 int32_t linePos)
{
    // Positions outside the pattern or line would make the walk read beyond them.
    if (patternPos < 0 || linePos < 0 || patternPos > PatternLength || linePos > LineLength)
        return false;
    const bool fitsMemo = PatternLength <= MemoRows && LineLength < MemoColumns;
    if (fitsMemo && NeedsMemo(pattern, patternPos)) {
        StartNewStamp();
        return MatchFrom<true>(pattern, patternPos, line, linePos);
    }
    // Longer patterns or lines than the table holds get the same answers, unbounded in time.
    return MatchFrom<false>(pattern, patternPos, line, linePos);
}

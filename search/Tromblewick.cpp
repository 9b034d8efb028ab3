// Wildcard line matcher: a backtracking walk over pattern and line, anchored at both ends.
// Three things keep it fast without changing an answer. Each pattern position knows how many
// line bytes the rest of the pattern can take (from its shape, worked out once per pattern),
// so a '*' tries only line positions that leave a length the rest can take, and skips those
// whose byte differs from a literal that follows it. With two or more '*' or '@' the walk also
// remembers what failed in this call: per '*' the lowest line position it was tried from
// (every later one fails too), per '@' each (pattern, line) pair in a fixed table. Memo
// entries carry a stamp that moves on per call, so nothing is cleared per line.
#include "search/Tromblewick.h"

#include <array>
#include <climits>
#include <cstring>

#include "search/SearchState.h"

namespace {

constexpr std::array<unsigned char, 256> MakeFoldTable()
{
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    return table;
}

// Only ASCII letters fold; bytes 0x80-0xFF are never letters and stay as they are.
constexpr std::array<unsigned char, 256> Fold = MakeFoldTable();

bool IsLetter(unsigned char c)
{
    return Fold[c] >= 'A' && Fold[c] <= 'Z';
}

bool IsWildcard(unsigned char c)
{
    return c == '*' || c == '@' || c == '#' || c == '$' || c == '%';
}

// Does a pattern byte other than '*' and '@' take this one line byte?
bool TakesOne(unsigned char p, unsigned char c)
{
    switch (p) {
    case '#':
        return true;
    case '$':
        return IsLetter(c);
    case '%':
        return !IsLetter(c);
    default:
        return Fold[p] == Fold[c];
    }
}

constexpr int32_t Unbounded = INT32_MAX;
constexpr int32_t ShapeSize = MaxEntryLength + 1;

// What the rest of the pattern from each position can take: the fewest and most line bytes
// ('*' takes any number, '@' none or one, every other byte one) and how many '*' or '@' are
// left; and where the fixed tail after the last '*' or '@' starts. Worked out for the last
// pattern seen and kept while the pattern stays the same.
struct PatternShape {
    int32_t length = -1;
    int32_t tailStart;
    unsigned char bytes[ShapeSize];
    int32_t minRest[ShapeSize];
    int32_t maxRest[ShapeSize];
    int32_t branchesLeft[ShapeSize];
};
PatternShape Shape;

void LearnShape(const unsigned char* pattern)
{
    Shape.length = PatternLength;
    if (PatternLength > 0)
        std::memcpy(Shape.bytes, pattern, static_cast<size_t>(PatternLength));
    Shape.minRest[PatternLength] = 0;
    Shape.maxRest[PatternLength] = 0;
    Shape.branchesLeft[PatternLength] = 0;
    Shape.tailStart = 0;
    for (int32_t pp = PatternLength - 1; pp >= 0; --pp) {
        const unsigned char p = pattern[pp];
        const int32_t nextMax = Shape.maxRest[pp + 1];
        Shape.minRest[pp] = Shape.minRest[pp + 1] + (p == '*' || p == '@' ? 0 : 1);
        Shape.maxRest[pp] = (p == '*' || nextMax == Unbounded) ? Unbounded : nextMax + 1;
        Shape.branchesLeft[pp] = Shape.branchesLeft[pp + 1] + (p == '*' || p == '@' ? 1 : 0);
        if ((p == '*' || p == '@') && Shape.tailStart == 0)
            Shape.tailStart = pp + 1;
    }
}

// The fixed tail takes exactly the last bytes of any line the pattern matches, so a line
// whose end it does not take is out at once. Needs the line from lp to be long enough.
bool TailFits(const unsigned char* pattern, int32_t pp, const unsigned char* line)
{
    const int32_t tailStart = pp > Shape.tailStart ? pp : Shape.tailStart;
    const unsigned char* lineTail = line + LineLength - (PatternLength - tailStart);
    for (int32_t i = tailStart; i < PatternLength; ++i, ++lineTail) {
        if (!TakesOne(pattern[i], *lineTail))
            return false;
    }
    return true;
}

// Can the pattern from pp take exactly the line bytes from lp to the end?
bool LengthFits(int32_t pp, int32_t lp)
{
    const int32_t left = LineLength - lp;
    return left >= Shape.minRest[pp] && left <= Shape.maxRest[pp];
}

// '@' memo: pairs tried in this call. Pattern positions 0..MaxEntryLength and line positions
// 0..MaxLineLength + 1 cover every pattern and line the single-line scan hands over.
constexpr int32_t MemoColumns = MaxLineLength + 2;
uint32_t PairStamp[ShapeSize][MemoColumns];
// '*' memo: the lowest line position each '*' was tried from in this call.
uint32_t StarStamp[ShapeSize];
int32_t StarFloor[ShapeSize];
uint32_t CurrentStamp = 0;

// A pair or position met again in the same call has finished, and finished false: positions
// only grow along the walk, so nothing is its own descendant, and a true answer ends the call.
bool PairSeenBefore(int32_t pp, int32_t lp)
{
    if (PairStamp[pp][lp] == CurrentStamp)
        return true;
    PairStamp[pp][lp] = CurrentStamp;
    return false;
}

template <bool UseMemo>
bool MatchFrom(const unsigned char* pattern, int32_t pp, const unsigned char* line, int32_t lp);

// A '*' at pp entered at line position lp: the rest of the pattern is tried from each line
// position that can still work, in order.
template <bool UseMemo>
bool MatchStar(const unsigned char* pattern, int32_t pp, const unsigned char* line, int32_t lp)
{
    const int32_t next = pp + 1;
    int32_t last = LineLength - Shape.minRest[next];
    if (Shape.maxRest[next] != Unbounded && LineLength - Shape.maxRest[next] > lp)
        lp = LineLength - Shape.maxRest[next];
    if (UseMemo) {
        if (StarStamp[pp] == CurrentStamp) {
            // Every position from the floor on failed when this '*' was tried there.
            if (StarFloor[pp] - 1 < last)
                last = StarFloor[pp] - 1;
            if (lp < StarFloor[pp])
                StarFloor[pp] = lp;
        } else {
            StarStamp[pp] = CurrentStamp;
            StarFloor[pp] = lp;
        }
    }
    if (next < PatternLength && !IsWildcard(pattern[next])) {
        // The rest starts with a literal: only positions holding it can start a match. Here
        // last <= LineLength - 1, so line[lp] is inside the line.
        const unsigned char wanted = Fold[pattern[next]];
        for (; lp <= last; ++lp) {
            if (Fold[line[lp]] == wanted && MatchFrom<UseMemo>(pattern, next, line, lp))
                return true;
        }
        return false;
    }
    for (; lp <= last; ++lp) {
        if (MatchFrom<UseMemo>(pattern, next, line, lp))
            return true;
    }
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
            return MatchStar<UseMemo>(pattern, pp, line, lp);
        case '@':
            if (!LengthFits(pp, lp) || (UseMemo && PairSeenBefore(pp, lp)))
                return false;
            if (MatchFrom<UseMemo>(pattern, pp + 1, line, lp))
                return true;
            if (lp == LineLength)
                return false;
            ++pp;
            ++lp;
            break;
        default:
            // The byte at the line's end is its LF, which no pattern holds; the end test keeps
            // a pattern that does hold one from walking past the line.
            if (!TakesOne(p, line[lp]) || lp == LineLength)
                return false;
            ++pp;
            ++lp;
            break;
        }
    }
}

void StartNewStamp()
{
    if (++CurrentStamp == 0) {
        // After 2^32 calls the stamps wrap: clear once so no old stamp looks current.
        std::memset(PairStamp, 0, sizeof PairStamp);
        std::memset(StarStamp, 0, sizeof StarStamp);
        CurrentStamp = 1;
    }
}

} // namespace

bool Tromblewick(const unsigned char* pattern, int32_t patternPos, const unsigned char* line,
                 int32_t linePos)
{
    // Positions outside the pattern or line would make the walk read beyond them; patterns
    // are never longer than MaxEntryLength bytes.
    if (PatternLength < 0 || PatternLength > ShapeSize - 1 || patternPos < 0 || linePos < 0 ||
        patternPos > PatternLength || linePos > LineLength)
        return false;
    if (PatternLength != Shape.length ||
        (PatternLength > 0 &&
         std::memcmp(pattern, Shape.bytes, static_cast<size_t>(PatternLength)) != 0))
        LearnShape(pattern);
    if (!LengthFits(patternPos, linePos) || !TailFits(pattern, patternPos, line))
        return false;
    // Backtracking can blow up only with two or more '*' or '@' left to try.
    if (Shape.branchesLeft[patternPos] >= 2 && LineLength < MemoColumns) {
        StartNewStamp();
        return MatchFrom<true>(pattern, patternPos, line, linePos);
    }
    // Lines longer than the table holds get the same answers, unbounded in time.
    return MatchFrom<false>(pattern, patternPos, line, linePos);
}

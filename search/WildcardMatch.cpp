// Matching one line against a wildcard plan, in time linear in the line for each segment.
//
// A line matches "S0*S1*...*Sk" when S0 takes its start, Sk its end, and S1 to Sk-1 follow in
// order in between. Taking each middle segment where it ends first is never worse than any
// other choice, since the star after it can take any bytes; so one pass from left to right
// decides, and S0 is likewise taken at its shortest. The first and last segments are tried
// only at the line's ends; a last segment of fixed width is tried before the middle ones.
//
// A segment that is not a plain needle is simulated bit-parallel: bit i of the state says that
// the segment's first i positions have taken the bytes up to here. A byte moves every bit i whose
// position takes it to i + 1, and each '@' may also pass a bit on without a byte (the addition
// below carries a bit through a run of '@'). This costs one to four word operations per byte.
// A segment with '@' in the middle or at the end of the pattern runs the other way round, with
// the line positions as the bits (SegmentColumns.h); the byte-by-byte run stays for the start
// of the line and for lines longer than any the scan tests.
#include "search/WildcardPlan.h"

#include <cstddef>

#include "search/SegmentColumns.h"

namespace {

// Bits [start, start + 64 * W) of a row, as W words.
template <int W>
inline void Window(const uint64_t* row, int32_t start, uint64_t* out)
{
    const int32_t word = start >> 6, shift = start & 63;
    for (int k = 0; k < W; ++k)
        out[k] = (row[word + k] >> shift) | ((row[word + k + 1] << 1) << (63 - shift));
}

// Lets every set bit on a '@' pass on through the run of '@' that it stands in, and one beyond.
template <int W>
inline void PassOptional(uint64_t* state, const uint64_t* optional)
{
    uint64_t carry = 0;
    for (int k = 0; k < W; ++k) {
        const uint64_t sum = optional[k] + (state[k] & optional[k]);
        const uint64_t carried = sum + carry;
        carry = (sum < optional[k]) | (carried < sum);
        state[k] |= carried ^ optional[k];
    }
}

enum RunMode { StartAtFrom, StartAnywhere };

// Simulates the segment over line[from, to). With StartAtFrom the segment must begin at from,
// with StartAnywhere at any position from there on. With firstEnd it returns the first position
// at which the segment can end; else it returns to when the segment can end exactly there.
// -1 when there is no such position.
template <int W, bool HasOptional>
int32_t RunSegment(const WildcardPlan& plan, const PlanSegment& segment, const unsigned char* line,
                   int32_t from, int32_t to, RunMode mode, bool firstEnd)
{
    uint64_t optional[W];
    Window<W>(plan.optional, segment.first, optional);
    const int32_t doneWord = segment.count >> 6;
    const uint64_t doneBit = uint64_t{1} << (segment.count & 63);
    const uint64_t restart = mode == StartAnywhere ? 1 : 0;
    uint64_t state[W] = {1};
    if (HasOptional)
        PassOptional<W>(state, optional);
    if (firstEnd && (state[doneWord] & doneBit))
        return from;
    for (int32_t pos = from; pos < to; ++pos) {
        uint64_t takes[W];
        Window<W>(plan.takes[line[pos]], segment.first, takes);
        uint64_t carry = restart;
        uint64_t any = 0;
        for (int k = 0; k < W; ++k) {
            const uint64_t moved = state[k] & takes[k];
            state[k] = (moved << 1) | carry;
            carry = moved >> 63;
            any |= state[k];
        }
        if (HasOptional)
            PassOptional<W>(state, optional);
        if (firstEnd && (state[doneWord] & doneBit))
            return pos + 1;
        if (!any)
            return -1;  // only when the start is fixed: a free start always keeps bit 0
    }
    return !firstEnd && (state[doneWord] & doneBit) ? to : -1;
}

template <bool HasOptional>
int32_t RunSegmentWords(const WildcardPlan& plan, const PlanSegment& segment,
                        const unsigned char* line, int32_t from, int32_t to, RunMode mode,
                        bool firstEnd)
{
    // Bits 0 to count: one word up to 63 positions, four up to 255.
    switch ((segment.count + 64) >> 6) {
    case 1:
        return RunSegment<1, HasOptional>(plan, segment, line, from, to, mode, firstEnd);
    case 2:
        return RunSegment<2, HasOptional>(plan, segment, line, from, to, mode, firstEnd);
    case 3:
        return RunSegment<3, HasOptional>(plan, segment, line, from, to, mode, firstEnd);
    default:
        return RunSegment<4, HasOptional>(plan, segment, line, from, to, mode, firstEnd);
    }
}

int32_t Run(const WildcardPlan& plan, const PlanSegment& segment, const unsigned char* line,
            int32_t from, int32_t to, RunMode mode, bool firstEnd)
{
    if (segment.kind == SegmentGeneral)
        return RunSegmentWords<true>(plan, segment, line, from, to, mode, firstEnd);
    return RunSegmentWords<false>(plan, segment, line, from, to, mode, firstEnd);
}

// The first this many start positions are tried by a plain loop: most finds come early, and
// the loop costs less than setting up the vector search.
constexpr std::ptrdiff_t ShortRange = 48;

// The first start position before stop where the needle fits in [from, end).
const unsigned char* FindNear(const FoldedNeedle& needle, const unsigned char* from,
                              const unsigned char* stop, const unsigned char* end)
{
    const uint32_t rare = needle.rare[0];
    const unsigned char mask = needle.mask[rare], value = needle.value[rare];
    const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(needle.length);
    if (end - stop < length)
        stop = end - length + 1;
    for (const unsigned char* p = from; p < stop; ++p) {
        if ((p[rare] | mask) != value)
            continue;
        uint32_t i = 0;
        while (i < needle.length && (p[i] | needle.mask[i]) == needle.value[i])
            ++i;
        if (i == needle.length)
            return p;
    }
    return nullptr;
}

const unsigned char* FindInLine(const FoldedNeedle& needle, const unsigned char* from,
                                const unsigned char* end)
{
    const unsigned char* stop = end - from > ShortRange ? from + ShortRange : end;
    const unsigned char* found = FindNear(needle, from, stop, end);
    return found || stop == end ? found : FindFolded(needle, stop, end);
}

// Does a segment of fixed width take the line bytes from start on, one byte per position?
bool FitsAt(const WildcardPlan& plan, const PlanSegment& segment, const unsigned char* line,
            int32_t start)
{
    for (int32_t i = 0; i < segment.count; ++i) {
        const int32_t p = segment.first + i;
        if (!((plan.takes[line[start + i]][p >> 6] >> (p & 63)) & 1))
            return false;
    }
    return true;
}

bool FixedWidth(const PlanSegment& segment)
{
    return segment.minWidth == segment.maxWidth;
}

// The whole line, for a pattern without '*'; its length is already within the widths.
bool WholeLineFits(const WildcardPlan& plan, const PlanSegment& segment, const unsigned char* line,
                   int32_t length)
{
    switch (segment.kind) {
    case SegmentOptional:
    case SegmentAnyBytes:
        return true;
    case SegmentGeneral:
        return Run(plan, segment, line, 0, length, StartAtFrom, false) >= 0;
    default:
        return FitsAt(plan, segment, line, 0);
    }
}

// Where the first segment ends at the earliest, taking the line from its start; -1 if nowhere.
int32_t FirstSegmentEnd(const WildcardPlan& plan, const PlanSegment& segment,
                        const unsigned char* line, int32_t length)
{
    switch (segment.kind) {
    case SegmentOptional:
    case SegmentAnyBytes:
        return segment.minWidth;
    case SegmentGeneral: {
        const int32_t to = length < segment.maxWidth ? length : segment.maxWidth;
        return Run(plan, segment, line, 0, to, StartAtFrom, true);
    }
    default:
        return FitsAt(plan, segment, line, 0) ? segment.count : -1;
    }
}

// Where a middle segment ends at the earliest, starting at from or later and ending by limit.
int32_t MiddleSegmentEnd(const WildcardPlan& plan, const PlanSegment& segment,
                         const unsigned char* line, int32_t from, int32_t limit)
{
    if (segment.kind == SegmentExact && segment.count == 1) {
        // One byte, as in "*a*b*": the next byte that is it, looked for right here.
        const unsigned char mask = segment.needle.mask[0], value = segment.needle.value[0];
        const int32_t stop = limit - from > ShortRange ? from + ShortRange : limit;
        for (int32_t pos = from; pos < stop; ++pos) {
            if ((line[pos] | mask) == value)
                return pos + 1;
        }
        if (stop == limit)
            return -1;
    }
    switch (segment.kind) {
    case SegmentOptional:
        return from;
    case SegmentAnyBytes:
        return from + segment.minWidth <= limit ? from + segment.minWidth : -1;
    case SegmentExact: {
        const unsigned char* found = FindInLine(segment.needle, line + from, line + limit);
        return found ? static_cast<int32_t>(found - line) + segment.count : -1;
    }
    case SegmentGeneral: {
        const int32_t end = RunSegmentColumns(plan, segment, line, from, limit, true);
        if (end != ColumnsUnavailable)
            return end;
        return Run(plan, segment, line, from, limit, StartAnywhere, true);
    }
    default:
        return Run(plan, segment, line, from, limit, StartAnywhere, true);
    }
}

// Can a last segment of variable width take the line's end, starting at from or later?
bool LastSegmentFits(const WildcardPlan& plan, const PlanSegment& segment,
                     const unsigned char* line, int32_t from, int32_t length)
{
    if (segment.kind != SegmentGeneral)
        return true;  // only '#' and '@', and from leaves room for its fewest bytes
    const int32_t earliest = length - segment.maxWidth;
    const int32_t start = earliest > from ? earliest : from;
    const int32_t end = RunSegmentColumns(plan, segment, line, start, length, false);
    if (end != ColumnsUnavailable)
        return end >= 0;
    return Run(plan, segment, line, start, length, StartAnywhere, false) >= 0;
}

} // namespace

bool PlanMatchesLine(const WildcardPlan& plan, const unsigned char* line, int32_t length)
{
    if (length < plan.minLineLength || length > plan.maxLineLength)
        return false;
    const PlanSegment* const segments = plan.segments;
    const int32_t last = plan.segmentCount - 1;
    if (last == 0)
        return WholeLineFits(plan, segments[0], line, length);

    int32_t pos = FirstSegmentEnd(plan, segments[0], line, length);
    const PlanSegment& tail = segments[last];
    const int32_t limit = length - tail.minWidth;
    if (pos < 0 || pos > limit)
        return false;
    const bool tailFixed = FixedWidth(tail);
    if (tailFixed && !FitsAt(plan, tail, line, limit))
        return false;
    for (int32_t s = 1; s < last; ++s) {
        pos = MiddleSegmentEnd(plan, segments[s], line, pos, limit);
        if (pos < 0)
            return false;
    }
    return tailFixed || LastSegmentFits(plan, tail, line, pos, length);
}

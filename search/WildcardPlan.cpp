// Working out a wildcard plan: the per-byte rows of the pattern's positions, and its segments
// between the stars with their widths and kinds.
#include "search/WildcardPlan.h"

#include <cstring>

namespace {

bool IsLetter(unsigned char c)
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

void SetBit(uint64_t* row, int32_t position)
{
    row[position >> 6] |= uint64_t{1} << (position & 63);
}

// Marks in every row the bytes that position p takes.
void EnterPosition(WildcardPlan& plan, int32_t p, unsigned char patternByte)
{
    switch (patternByte) {
    case '*':
        return;
    case '@':
    case '#':
        for (auto& row : plan.takes)
            SetBit(row, p);
        return;
    case '$':
    case '%':
        for (int c = 0; c < 256; ++c) {
            if (IsLetter(static_cast<unsigned char>(c)) == (patternByte == '$'))
                SetBit(plan.takes[c], p);
        }
        return;
    default:
        SetBit(plan.takes[patternByte], p);
        if (IsLetter(patternByte))
            SetBit(plan.takes[patternByte ^ 0x20], p);
        return;
    }
}

bool IsWildcard(unsigned char c)
{
    return c == '*' || c == '@' || c == '#' || c == '$' || c == '%';
}

SegmentKind KindOf(const unsigned char* bytes, int32_t count)
{
    bool sharp = false, optional = false, ordinary = false, letterClass = false;
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char c = bytes[i];
        sharp |= c == '#';
        optional |= c == '@';
        letterClass |= c == '$' || c == '%';
        ordinary |= !IsWildcard(c);
    }
    if (!sharp && !ordinary && !letterClass)
        return SegmentOptional;
    if (!ordinary && !letterClass)
        return SegmentAnyBytes;
    if (!optional && !sharp && !letterClass && count <= ExactSegmentLimit)
        return SegmentExact;
    return optional ? SegmentGeneral : SegmentFixed;
}

// The bitmap a position takes in the column run; a new ordinary byte gets the next one.
uint8_t ColumnBitmapOf(WildcardPlan& plan, PlanSegment& segment, int32_t p)
{
    switch (plan.bytes[p]) {
    case '#':
        return ColumnsAny;
    case '$':
        return ColumnsLetters;
    case '%':
        return ColumnsOthers;
    default:
        for (int32_t k = 0; k < segment.byteCount; ++k) {
            if (plan.byteValue[segment.firstByte + k] == plan.value[p])
                return static_cast<uint8_t>(ColumnsBytes + k);
        }
        plan.byteMask[plan.byteTotal] = plan.mask[p];
        plan.byteValue[plan.byteTotal++] = plan.value[p];
        return static_cast<uint8_t>(ColumnsBytes + segment.byteCount++);
    }
}

// One step per position that takes a byte, with the '@' after it. '@' before the first such
// position are left out: the column run lets the segment start at every position of a range,
// and there they change no answer.
void EnterColumnSteps(WildcardPlan& plan, PlanSegment& segment)
{
    segment.firstStep = plan.stepTotal;
    segment.firstByte = plan.byteTotal;
    segment.byteCount = 0;
    segment.classes = 0;
    int32_t steps = 0;
    for (int32_t p = segment.first; p < segment.first + segment.count; ++p) {
        if (plan.bytes[p] == '@') {
            if (steps > 0)
                ++plan.steps[segment.firstStep + steps - 1].optional;
            continue;
        }
        const uint8_t bitmap = ColumnBitmapOf(plan, segment, p);
        if (segment.byteCount > ColumnsMaxBytes) {
            // Too many bitmaps to build for each line: the segment runs byte by byte.
            plan.byteTotal = segment.firstByte;
            segment.stepCount = 0;
            return;
        }
        if (bitmap < ColumnsBytes)
            segment.classes |= static_cast<uint8_t>(1 << bitmap);
        const uint32_t copy = static_cast<uint32_t>(
            bitmap * ColumnsBitmapBytes + (steps % 8) * ColumnsCopyBytes + steps / 8);
        plan.steps[segment.firstStep + steps++] = {copy, bitmap, 0};
    }
    plan.stepTotal += steps;
    segment.stepCount = steps;
}

void EnterSegment(WildcardPlan& plan, int32_t first, int32_t count)
{
    PlanSegment& segment = plan.segments[plan.segmentCount++];
    segment.first = first;
    segment.count = count;
    segment.maxWidth = count;
    segment.minWidth = 0;
    for (int32_t i = first; i < first + count; ++i)
        segment.minWidth += plan.bytes[i] == '@' ? 0 : 1;
    segment.kind = KindOf(plan.bytes + first, count);
    if (segment.kind == SegmentExact) {
        segment.needle = {plan.value + first, plan.mask + first, static_cast<uint32_t>(count),
                          {0, 0}};
        PickRareOffsets(segment.needle);
    }
    segment.stepCount = 0;
    if (segment.kind == SegmentGeneral)
        EnterColumnSteps(plan, segment);
}

// A run of '*' and '@' that holds a '*' takes any run of bytes, just as one '*' does: the
// '@' beside a star never change an answer, and dropping them leaves fewer segments.
int32_t MergeStarRuns(const unsigned char* pattern, int32_t length, unsigned char* out)
{
    int32_t kept = 0;
    for (int32_t p = 0; p < length;) {
        if (pattern[p] != '*' && pattern[p] != '@') {
            out[kept++] = pattern[p++];
            continue;
        }
        int32_t end = p;
        bool star = false;
        while (end < length && (pattern[end] == '*' || pattern[end] == '@'))
            star |= pattern[end++] == '*';
        if (star)
            out[kept++] = '*';
        else
            while (p < end)
                out[kept++] = pattern[p++];
        p = end;
    }
    return kept;
}

} // namespace

void PlanWildcard(const unsigned char* source, int32_t sourceLength, WildcardPlan& plan)
{
    const int32_t length = MergeStarRuns(source, sourceLength, plan.bytes);
    plan.length = length;
    const unsigned char* const pattern = plan.bytes;
    // Rows are cleared up to one word past the last position; windows read no further.
    const size_t usedWords = static_cast<size_t>((length >> 6) + 2);
    for (auto& row : plan.takes)
        std::memset(row, 0, usedWords * sizeof row[0]);
    std::memset(plan.optional, 0, sizeof plan.optional);
    for (int32_t p = 0; p < length; ++p) {
        const unsigned char c = pattern[p];
        EnterPosition(plan, p, c);
        if (c == '@')
            SetBit(plan.optional, p);
        const bool ordinary = !IsWildcard(c);
        plan.mask[p] = ordinary ? FoldedMask(c) : 0xFF;
        plan.value[p] = ordinary ? FoldedValue(c) : 0xFF;
    }

    plan.segmentCount = 0;
    plan.stepTotal = 0;
    plan.byteTotal = 0;
    int32_t first = 0;
    for (int32_t p = 0; p <= length; ++p) {
        if (p == length || pattern[p] == '*') {
            EnterSegment(plan, first, p - first);
            first = p + 1;
        }
    }
    plan.minLineLength = 0;
    for (int32_t s = 0; s < plan.segmentCount; ++s)
        plan.minLineLength += plan.segments[s].minWidth;
    plan.maxLineLength = plan.segmentCount > 1 ? PlanUnbounded : plan.segments[0].maxWidth;
}

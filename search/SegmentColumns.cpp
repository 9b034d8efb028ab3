// Column simulation of a segment: bit j of a bitmap is line position j. Starting from the
// positions where the segment may begin, a position that takes one byte keeps the bits whose
// byte it takes and moves them one up; a '@' also keeps them where they are. The bitmaps of
// the line bytes that each kind of position takes are built once per call, 16 bytes at a
// time with SSE2.
#include "search/SegmentColumns.h"

#include <cstring>

#include "search/SearchState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define SEGMENT_COLUMNS_SSE2 1
#endif

namespace {

// Line positions 0 to MaxLineLength, one word below them that stays 0 (index 0).
constexpr int32_t BitmapWords = (MaxLineLength + 1 + 63) / 64 + 1;
// Different ordinary bytes one segment may hold here.
constexpr int32_t MaxByteKinds = 32;

using Bitmap = uint64_t[BitmapWords];

struct Columns {
    int32_t low, high;  // words of the stretch, as bitmap indexes
    Bitmap any;         // positions [from, to): any byte
    Bitmap letters;     // those holding an ASCII letter
    Bitmap others;      // those holding anything else
    Bitmap bytes[MaxByteKinds];
    int8_t kindOf[256];  // folded value -> index into bytes, -1 while not built
    int32_t kinds;
};

Columns Work;

void SetBit(uint64_t* bitmap, int32_t position)
{
    bitmap[1 + (position >> 6)] |= uint64_t{1} << (position & 63);
}

// Sets the bits of positions [from, to).
void SetRange(uint64_t* bitmap, int32_t from, int32_t to)
{
    for (int32_t j = from; j < to;) {
        const int32_t bit = j & 63;
        const int32_t count = to - j < 64 - bit ? to - j : 64 - bit;
        const uint64_t ones = count == 64 ? ~uint64_t{0} : ((uint64_t{1} << count) - 1);
        bitmap[1 + (j >> 6)] |= ones << bit;
        j += count;
    }
}

void Clear(const Columns& c, uint64_t* bitmap)
{
    std::memset(bitmap + c.low, 0, static_cast<size_t>(c.high - c.low + 1) * sizeof bitmap[0]);
}

bool IsLetter(unsigned char c)
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// Bits of the positions in [from, to) whose byte passes (byte | mask) == value; with
// letters, of those holding a letter instead.
void BuildBitmap(const Columns& c, uint64_t* bitmap, const unsigned char* line, int32_t from,
                 int32_t to, unsigned char mask, unsigned char value, bool letters)
{
    Clear(c, bitmap);
    int32_t j = from;
#ifdef SEGMENT_COLUMNS_SSE2
    const __m128i masks = _mm_set1_epi8(static_cast<char>(letters ? 0x20 : mask));
    const __m128i values = _mm_set1_epi8(static_cast<char>(letters ? 'a' : value));
    const __m128i last = _mm_set1_epi8(25);
    for (; j + 16 <= to; j += 16) {
        const __m128i bytes = _mm_or_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + j)), masks);
        __m128i hit;
        if (letters) {
            const __m128i offset = _mm_sub_epi8(bytes, values);
            hit = _mm_cmpeq_epi8(_mm_min_epu8(offset, last), offset);
        } else {
            hit = _mm_cmpeq_epi8(bytes, values);
        }
        const uint64_t bits = static_cast<uint32_t>(_mm_movemask_epi8(hit)) & 0xFFFF;
        // Sixteen bits at j, which may straddle two words.
        bitmap[1 + (j >> 6)] |= bits << (j & 63);
        if ((j & 63) > 48)
            bitmap[2 + (j >> 6)] |= bits >> (64 - (j & 63));
    }
#endif
    for (; j < to; ++j) {
        if (letters ? IsLetter(line[j]) : (line[j] | mask) == value)
            SetBit(bitmap, j);
    }
}

// The bitmap of the line bytes that pattern position p takes; null past MaxByteKinds.
const uint64_t* TakenBy(const WildcardPlan& plan, int32_t p, const unsigned char* line,
                        int32_t from, int32_t to)
{
    Columns& c = Work;
    switch (plan.bytes[p]) {
    case '#':
    case '@':
        return c.any;
    case '$':
        return c.letters;
    case '%':
        return c.others;
    default: {
        const unsigned char value = plan.value[p];
        if (c.kindOf[value] < 0) {
            if (c.kinds == MaxByteKinds)
                return nullptr;
            c.kindOf[value] = static_cast<int8_t>(c.kinds);
            BuildBitmap(c, c.bytes[c.kinds++], line, from, to, plan.mask[p], value, false);
        }
        return c.bytes[c.kindOf[value]];
    }
    }
}

// Where each prefix of the segment can end, from every start in [from, to]: for the whole
// segment, the lowest end, or to when it is one of them.
int32_t RunColumns(const WildcardPlan& plan, const PlanSegment& segment, const unsigned char* line,
                   int32_t from, int32_t to, bool firstEnd)
{
    const Columns& c = Work;
    // Two bitmaps take turns.
    uint64_t first[BitmapWords] = {}, second[BitmapWords] = {};
    uint64_t* ends = first;
    uint64_t* next = second;
    SetRange(ends, from, to + 1);
    for (int32_t i = 0; i < segment.count; ++i) {
        const int32_t p = segment.first + i;
        const uint64_t* taken = TakenBy(plan, p, line, from, to);
        if (!taken)
            return ColumnsUnavailable;
        // A '@' may also take nothing: its bits stay too.
        const uint64_t stay = plan.bytes[p] == '@' ? ~uint64_t{0} : 0;
        uint64_t alive = 0;
        for (int32_t k = c.low; k <= c.high; ++k) {
            const uint64_t moved =
                ((ends[k] & taken[k]) << 1) | ((ends[k - 1] & taken[k - 1]) >> 63);
            next[k] = moved | (ends[k] & stay);
            alive |= next[k];
        }
        if (!alive)
            return -1;
        uint64_t* const swap = ends;
        ends = next;
        next = swap;
    }
    if (!firstEnd)
        return (ends[1 + (to >> 6)] >> (to & 63)) & 1 ? to : -1;
    for (int32_t k = c.low; k <= c.high; ++k) {
        if (ends[k])
            return ((k - 1) << 6) + __builtin_ctzll(ends[k]);
    }
    return -1;
}

} // namespace

int32_t RunSegmentColumns(const WildcardPlan& plan, const PlanSegment& segment,
                          const unsigned char* line, int32_t from, int32_t to, bool firstEnd)
{
    if (to > static_cast<int32_t>(MaxLineLength))
        return ColumnsUnavailable;
    Columns& c = Work;
    c.low = 1 + (from >> 6);
    c.high = 1 + (to >> 6);
    c.kinds = 0;
    std::memset(c.kindOf, -1, sizeof c.kindOf);
    Clear(c, c.any);
    SetRange(c.any, from, to);
    bool classes = false;
    for (int32_t i = 0; i < segment.count; ++i)
        classes |= plan.bytes[segment.first + i] == '$' || plan.bytes[segment.first + i] == '%';
    if (classes) {
        BuildBitmap(c, c.letters, line, from, to, 0, 0, true);
        for (int32_t k = c.low; k <= c.high; ++k)
            c.others[k] = c.any[k] & ~c.letters[k];
    }

    return RunColumns(plan, segment, line, from, to, firstEnd);
}

// A wildcard pattern worked out once for matching many lines. Every position of the pattern
// gets one bit in per-byte rows: set when that position takes the byte as its one byte. The
// pattern is cut at each '*' into segments; a segment takes a run of line bytes of bounded
// width, and the stars between them take whatever lies between.
#pragma once

#include <cstdint>

#include "search/FoldedFind.h"

// Patterns are at most this long; position 255 is the end of the longest one.
constexpr int32_t PlanMaxLength = 255;
// 64-bit words per row: positions 0 to 255, and one word more so that a window of bits read
// from any position stays inside the row.
constexpr int32_t PlanWords = 5;
// No longest line: the pattern holds a '*'.
constexpr int32_t PlanUnbounded = INT32_MAX;
// Segments of only ordinary bytes up to this long are found by needle search.
constexpr int32_t ExactSegmentLimit = 64;

// The bitmaps of the column run (SegmentColumns.h): every byte, the ASCII letters, every
// other byte, then the segment's own ordinary bytes, one bitmap for each folded value.
constexpr uint8_t ColumnsAny = 0;
constexpr uint8_t ColumnsLetters = 1;
constexpr uint8_t ColumnsOthers = 2;
constexpr uint8_t ColumnsBytes = 3;
// Different ordinary bytes one segment may hold and still take the column run.
constexpr int32_t ColumnsMaxBytes = 32;

// The column run reads the bitmap of a step from eight copies of it, moved down by 0 to 7
// bits, ColumnsCopyBytes each and ColumnsBitmapBytes from one bitmap's copies to the next.
constexpr int32_t ColumnsCopyBytes = 256;
constexpr int32_t ColumnsBitmapBytes = 8 * ColumnsCopyBytes;

// A position of a segment that takes one byte, for the column run: which bytes it takes, where
// its step reads them, and how many '@' follow it.
struct ColumnStep {
    // For step index i: bitmap * ColumnsBitmapBytes + (i % 8) * ColumnsCopyBytes + i / 8.
    uint32_t copy;
    uint8_t bitmap;
    uint8_t optional;
};

enum SegmentKind : uint8_t {
    SegmentOptional,  // '@' only, or nothing: 0 to count bytes of any kind
    SegmentAnyBytes,  // '#' and '@' only, at least one '#'
    SegmentExact,     // ordinary bytes only, at most ExactSegmentLimit
    SegmentFixed,     // no '@': one byte for each position
    SegmentGeneral,   // '@' beside ordinary bytes, '$' or '%'
};

struct PlanSegment {
    int32_t first;  // pattern position of its first byte
    int32_t count;  // its bytes; the '*' after it, or the pattern's end, is position first + count
    int32_t minWidth;
    int32_t maxWidth;
    SegmentKind kind;
    FoldedNeedle needle;  // SegmentExact only
    // SegmentGeneral only: its column steps in the plan's steps, its ordinary bytes in the
    // plan's byteMask and byteValue; stepCount is 0 when it holds more than ColumnsMaxBytes
    // different ordinary bytes. classes: bit b set when a step takes bitmap b (b < ColumnsBytes).
    int32_t firstStep;
    int32_t stepCount;
    int32_t firstByte;
    int32_t byteCount;
    uint8_t classes;
};

struct WildcardPlan {
    // The pattern as matched: each run of '*' and '@' that holds a '*' made one '*'.
    int32_t length;
    unsigned char bytes[PlanMaxLength];
    int32_t segmentCount;  // the number of '*' plus one
    int32_t minLineLength;
    int32_t maxLineLength;  // PlanUnbounded with a '*'
    PlanSegment segments[PlanMaxLength + 1];
    // Bit p of takes[c]: position p is no '*' and takes byte c ('@' and '#' take every byte).
    uint64_t takes[256][PlanWords];
    // Bit p: position p is '@', which may also take nothing.
    uint64_t optional[PlanWords];
    // Per position, the FoldedFind test of an ordinary byte; 0xFF/0xFF (any byte) elsewhere.
    unsigned char value[PlanMaxLength + 1];
    unsigned char mask[PlanMaxLength + 1];
    // Column steps and ordinary bytes of the SegmentGeneral segments, as FoldedFind tests.
    ColumnStep steps[PlanMaxLength];
    unsigned char byteMask[PlanMaxLength];
    unsigned char byteValue[PlanMaxLength];
    int32_t stepTotal;
    int32_t byteTotal;
};

// Works out the plan of the length pattern bytes (0 to PlanMaxLength, any byte values).
void PlanWildcard(const unsigned char* pattern, int32_t length, WildcardPlan& plan);

// Does the pattern cover the whole line of length bytes? Reads only line[0, length).
bool PlanMatchesLine(const WildcardPlan& plan, const unsigned char* line, int32_t length);

// The work area of the column run (ColumnRun.h): the bitmaps of the line bytes that a task's
// steps take, with their shifted copies, the carry stream between regions and a region's state.
// Each file that includes it has its own (anonymous namespace).
#pragma once

#include <cstdint>

#include "search/SearchState.h"
#include "search/WildcardPlan.h"

namespace {

// Words of the longest state: 1024 bits, for positions 0 to MaxLineLength.
constexpr int32_t ColumnWords = 16;
// Words of a bitmap: the state, the steps the frame moves up (at most PlanMaxLength), and one
// register more that a load at the last step may reach.
constexpr int32_t BitmapWords = 24;
constexpr int32_t ColumnBitmapCount = ColumnsBytes + ColumnsMaxBytes;

static_assert(ColumnWords * 64 >= static_cast<int32_t>(MaxLineLength) + 1, "state too small");
static_assert(BitmapWords * 64 >= ColumnWords * 64 + PlanMaxLength + 256, "bitmaps too small");
static_assert(ColumnsCopyBytes >= BitmapWords * 8, "copies too small");

struct ColumnWork {
    // Copy 0 of a bitmap: bit j is set when the byte at from + j is taken; 0 from to - from
    // on. Copies 1 to 7: the same moved down by that many bits, so that the vector registers
    // read a bitmap from any bit with loads at some byte.
    uint64_t shifted[ColumnBitmapCount][8][ColumnsCopyBytes / 8];
    // Words of the bitmaps built for the task, and of copies 1 to 7 so far.
    int32_t bitmapWords;
    int32_t copiedWords;
    // Words 2k and 2k + 1: the lowest region's top register before its shift number k; word
    // 2k + 1 is its top word, which the region above takes as the word below its own.
    uint64_t carries[2 * (PlanMaxLength + 1)];
    uint64_t state[ColumnWords];
};

ColumnWork Work;

// Bits [bit, bit + 64) of a bitmap, from its words.
inline uint64_t BitmapWordAt(const uint64_t* bitmap, int32_t bit)
{
    const int32_t word = bit >> 6, shift = bit & 63;
    return shift ? (bitmap[word] >> shift) | (bitmap[word + 1] << (64 - shift)) : bitmap[word];
}

// Where a step with its bitmap moved down by base bits starts, in the shifted copies; base is
// a multiple of 8.
inline const unsigned char* ShiftedAt(const ColumnStep& step, int32_t base)
{
    return reinterpret_cast<const unsigned char*>(Work.shifted) + step.copy + (base >> 3);
}

} // namespace

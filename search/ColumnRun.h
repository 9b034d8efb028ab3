// The column run of one segment (SegmentColumns.h), written once over a register type and
// compiled once for each instruction set by the files that include it; each gets its own copy.
//
// The state holds one bit per line position: after i steps, bit b is position from + i + b,
// set while the segment's first i steps can end there. A step, one per segment position that
// takes a byte, keeps the bits whose byte that position takes; taking the byte moves them one
// position up, which the frame's own move per step does for nothing, so only the k '@' after
// the position shift the state, spreading each bit over the k positions above it. At the start
// every position of [from, to] is set. Bits that can no longer end by to are left out: the
// state is to - from + 1 less the steps wide. It stays in registers through all steps, and a
// step costs a few instructions per register.
//
// The registers of a state make a region. A state of up to 256 bits is one region of 128-bit
// registers, which keep each step short. A longer one that asks for the first end runs its
// lowest 256 bits first, where most segments end, and stops if the segment ends there; the words
// that its shifts move out of the top go into a carry stream, which the region above reads in
// the same order when it runs. Any other state is one region of the widest registers.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "search/ColumnRegisters.h"
#include "search/ColumnTask.h"
#include "search/ColumnWork.h"
#include "search/WildcardPlan.h"

namespace {

// Bits of the lowest region when the first end is asked for.
constexpr int32_t LowRegionBits = 256;

bool UsesBitmap(const PlanSegment& segment, int32_t bitmap)
{
    return bitmap >= ColumnsBytes || ((segment.classes >> bitmap) & 1);
}

// 64 line bytes at once: bit k of the word for byte k.
template <class O>
uint64_t LettersWord(const unsigned char* bytes)
{
    uint64_t word = 0;
    for (int k = 0; k < 64; k += O::Block)
        word |= static_cast<uint64_t>(O::Letters(bytes + k)) << k;
    return word;
}

template <class O>
uint64_t EqualWord(const unsigned char* bytes, unsigned char mask, unsigned char value)
{
    uint64_t word = 0;
    for (int k = 0; k < 64; k += O::Block)
        word |= static_cast<uint64_t>(O::Equal(bytes + k, mask, value)) << k;
    return word;
}

// Words [first, last) of the bitmaps that the segment's steps take, from the task's line
// bytes; each word is stored once. Returns the bitmaps that got a set bit, one bit each.
template <class O>
uint64_t BuildBitmaps(const ColumnTask& task, int32_t first, int32_t last)
{
    const PlanSegment& segment = *task.segment;
    const WildcardPlan& plan = *task.plan;
    const int32_t bytes = task.to - task.from;
    const uint8_t classes = segment.classes;
    const bool any = classes & (1 << ColumnsAny);
    const bool letters = classes & (1 << ColumnsLetters);
    const bool others = classes & (1 << ColumnsOthers);
    uint64_t seen = 0;
    for (int32_t w = first; w < last; ++w) {
        const int32_t have = bytes - w * 64;
        const uint64_t range = have >= 64 ? ~uint64_t{0} : have > 0 ? (uint64_t{1} << have) - 1 : 0;
        unsigned char tail[64];
        const unsigned char* block = tail;
        if (have >= 64) {
            block = task.line + task.from + w * 64;
        } else if (have > 0) {
            // Only the bytes of the range are read; the rest of the block is masked off.
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, task.line + task.from + w * 64, static_cast<size_t>(have));
        }
        if (any) {
            Work.shifted[ColumnsAny][0][w] = range;
            seen |= static_cast<uint64_t>(range != 0) << ColumnsAny;
        }
        if (letters || others) {
            const uint64_t letterBits = range ? LettersWord<O>(block) & range : 0;
            Work.shifted[ColumnsLetters][0][w] = letterBits;
            Work.shifted[ColumnsOthers][0][w] = range & ~letterBits;
            seen |= static_cast<uint64_t>(letterBits != 0) << ColumnsLetters;
            seen |= static_cast<uint64_t>((range & ~letterBits) != 0) << ColumnsOthers;
        }
        for (int32_t k = 0; k < segment.byteCount; ++k) {
            const int32_t b = segment.firstByte + k;
            const uint64_t hits =
                range ? EqualWord<O>(block, plan.byteMask[b], plan.byteValue[b]) & range : 0;
            Work.shifted[ColumnsBytes + k][0][w] = hits;
            seen |= static_cast<uint64_t>(hits != 0) << (ColumnsBytes + k);
        }
    }
    Work.bitmapWords = last;
    return seen;
}

// Does every bitmap the segment's steps take have a set bit? If not, some step takes no byte
// of the stretch and the segment cannot end anywhere in it.
bool AllBitmapsSeen(const PlanSegment& segment, uint64_t seen)
{
    for (int32_t b = 0; b < ColumnsBytes + segment.byteCount; ++b) {
        if (UsesBitmap(segment, b) && !((seen >> b) & 1))
            return false;
    }
    return true;
}

// The copies of the used bitmaps moved down by 1 to 7 bits, over their first words: built
// only as far as the regions that run read them, since many segments die after a few steps or
// end in the lowest region.
template <class O>
void EnsureCopies(const PlanSegment& segment, int32_t words)
{
    const int32_t from = Work.copiedWords;
    words = words < Work.bitmapWords - 1 ? words : Work.bitmapWords - 1;
    if (from >= words)
        return;
    Work.copiedWords = words;
    for (int32_t b = 0; b < ColumnsBytes + segment.byteCount; ++b) {
        if (!UsesBitmap(segment, b))
            continue;
        const uint64_t* bitmap = Work.shifted[b][0];
        int32_t w = from;
        for (; w + O::Words <= words; w += O::Words) {
            const typename O::V low = O::Load(bitmap + w), high = O::Load(bitmap + w + 1);
            for (int shift = 1; shift < 8; ++shift)
                O::Store(Work.shifted[b][shift] + w,
                         O::Or(O::DownBy(low, shift), O::UpBy(high, 64 - shift)));
        }
        for (; w < words; ++w) {
            for (int shift = 1; shift < 8; ++shift)
                Work.shifted[b][shift][w] = (bitmap[w] >> shift) | (bitmap[w + 1] << (64 - shift));
        }
    }
}

// The shift by S of the state v (N registers) ORed into out; below0 is what lies under it.
template <class O, int N, int S>
inline void OrShifted(const typename O::V* v, typename O::V below0, typename O::V* out)
{
    for (int r = 0; r < N; ++r) {
        const typename O::V below = O::Below(v[r], r == 0 ? below0 : v[r - 1]);
        out[r] = O::Or(out[r], O::Or(O::template Up<S>(v[r]), O::template Down<64 - S>(below)));
    }
}

// What lies under register 0 for the shift whose carry slot is slot, and the top word this
// region hands up.
template <class O, int N, bool CarryIn, bool CarryOut>
inline typename O::V BelowRegion(const typename O::V* v, uint64_t* slot)
{
    if constexpr (CarryOut)
        O::StoreTop(slot, v[N - 1]);
    if constexpr (CarryIn)
        return O::BelowFirst(v[N - 1], slot);
    else
        return O::BelowFirst(v[N - 1]);
}

// The shifted copies that a region of N registers of O, whose bit 0 is bit base of the frame,
// reads over all steps, built with Build's registers: as far as its loads reach at the last
// step, and one word more.
template <class Build, class O, int N>
void PrepareCopies(const PlanSegment& segment, int32_t base)
{
    if constexpr (O::ShiftedCopies)
        EnsureCopies<Build>(segment, (base + N * O::Words * 64 + segment.stepCount + 63) / 64 + 1);
}

// Steps [begin, end) over one region of N registers whose bit 0 is bit base of the frame.
// After step i, bit b of the frame is line position from + i + b: each step takes one byte, so
// the frame moves up one position with it, and the bitmaps are read i bits further on. Only
// the '@' after a position shift the state, by 1 to their count. With CarryIn the words below
// the region come from the carry stream, else they are 0; with CarryOut the region writes that
// stream. Returns end, or the step after which the state was found empty (only without
// CarryIn: the stream may still bring bits).
template <class O, int N, bool CarryIn, bool CarryOut>
int32_t RunRegion(uint64_t* storage, const ColumnStep* steps, int32_t begin, int32_t end,
                  int32_t base, int32_t& shifts)
{
    using V = typename O::V;
    // The carry slot of the next shift; a local pointer, since through the reference the count
    // would be stored and loaded again every step.
    uint64_t* slot = Work.carries + 2 * shifts;
    V z[N];
    for (int r = 0; r < N; ++r)
        z[r] = O::Load(storage + r * O::Words);
    int32_t i = begin;
    for (; i < end; ++i) {
        const ColumnStep step = steps[i];
        const typename O::Source source = O::SourceOf(step, i, base);
        for (int r = 0; r < N; ++r)
            z[r] = O::And(z[r], O::template Taken<N>(source, r));
        if (step.optional == 1) {
            V t[N];
            for (int r = 0; r < N; ++r)
                t[r] = z[r];
            OrShifted<O, N, 1>(t, BelowRegion<O, N, CarryIn, CarryOut>(t, slot), z);
            slot += 2;
        } else if (step.optional > 1) {
            // Shifts 0 to optional: each round doubles the run covered.
            for (int covered = 1; covered <= step.optional;) {
                int s = covered < step.optional + 1 - covered ? covered : step.optional + 1 - covered;
                s = s < 63 ? s : 63;
                const V under = BelowRegion<O, N, CarryIn, CarryOut>(z, slot);
                slot += 2;
                V shifted[N];
                for (int r = 0; r < N; ++r) {
                    const V below = O::Below(z[r], r == 0 ? under : z[r - 1]);
                    shifted[r] = O::Or(O::UpBy(z[r], s), O::DownBy(below, 64 - s));
                }
                for (int r = 0; r < N; ++r)
                    z[r] = O::Or(z[r], shifted[r]);
                covered += s;
            }
        }
        // Every fourth step: the test costs about as much as a register's step.
        if (!CarryIn && (i & 3) == 0) {
            V any = z[0];
            for (int r = 1; r < N; ++r)
                any = O::Or(any, z[r]);
            if (O::IsZero(any)) {
                ++i;
                break;
            }
        }
    }
    for (int r = 0; r < N; ++r)
        O::Store(storage + r * O::Words, z[r]);
    shifts = static_cast<int32_t>(slot - Work.carries) / 2;
    return i;
}

// The state of a region of N registers with its lowest bits set, bits [0, live).
template <class O, int N>
void FillState(uint64_t* storage, int32_t live)
{
    for (int w = 0; w < N * O::Words; ++w) {
        const int32_t low = w * 64;
        const uint64_t word = live >= low + 64 ? ~uint64_t{0}
                              : live > low     ? (uint64_t{1} << (live - low)) - 1
                                               : 0;
        storage[O::template Slot<N>(w)] = word;
    }
}

// The lowest set bit below limit of a region's stored state, or -1; with firstEnd false, limit
// - 1 when that bit is set, else -1.
template <class O, int N>
int32_t ReadState(const uint64_t* storage, int32_t limit, bool firstEnd)
{
    if (!firstEnd) {
        const int32_t j = limit - 1;
        return (storage[O::template Slot<N>(j >> 6)] >> (j & 63)) & 1 ? j : -1;
    }
    for (int w = 0; w < N * O::Words && w * 64 < limit; ++w) {
        uint64_t word = storage[O::template Slot<N>(w)];
        if (limit - w * 64 < 64)
            word &= (uint64_t{1} << (limit - w * 64)) - 1;
        if (word)
            return w * 64 + __builtin_ctzll(word);
    }
    return -1;
}

// Calls run(std::integral_constant<int, N>) with N the registers of O needed for bits, at
// most Max.
template <class O, int Max, int N = 1, class Run>
int32_t WithRegistersFor(int32_t bits, Run&& run)
{
    if constexpr (N < Max) {
        if (bits > N * O::Words * 64)
            return WithRegistersFor<O, Max, N + 1>(bits, run);
    }
    return run(std::integral_constant<int, N>{});
}

// Registers of O that hold n bits.
template <class O>
constexpr int RegistersFor(int32_t n)
{
    return (n + O::Words * 64 - 1) / (O::Words * 64);
}

// Words of the bitmaps that regions of frameBits read into useful bits over all steps, and two
// more. Useful bits read no further than the stretch's end; above it the copies may hold bits
// of earlier tasks, which only ever reach bits above the useful ones.
int32_t BitmapWordsFor(const ColumnTask& task, int32_t frameBits)
{
    const int32_t read = frameBits + task.segment->stepCount;
    const int32_t stretch = task.to - task.from + 1;
    const int32_t words = ((read < stretch ? read : stretch) + 63) / 64 + 2;
    return words < BitmapWords ? words : BitmapWords;
}

// All steps over one region that holds the useful bits; the answer as ReadState's.
template <class Build, class O, int N>
int32_t RunWhole(const ColumnTask& task, int32_t useful)
{
    const PlanSegment& segment = *task.segment;
    const int32_t count = segment.stepCount;
    Work.copiedWords = 0;
    const int32_t words = BitmapWordsFor(task, N * O::Words * 64);
    if (!AllBitmapsSeen(segment, BuildBitmaps<Build>(task, 0, words)))
        return -1;
    PrepareCopies<Build, O, N>(segment, 0);
    FillState<O, N>(Work.state, useful);
    int32_t op = 0;
    const ColumnStep* steps = task.plan->steps + segment.firstStep;
    if (RunRegion<O, N, false, false>(Work.state, steps, 0, count, 0, op) < count)
        return -1;
    return ReadState<O, N>(Work.state, useful, task.firstEnd);
}

// The first end when the useful bits are more than LowRegionBits: the lowest region first.
template <class Wide, class Narrow>
int32_t RunFirstEndSplit(const ColumnTask& task, int32_t useful)
{
    constexpr int LowRegisters = LowRegionBits / (Narrow::Words * 64);
    constexpr int LowWords = LowRegionBits / 64;
    const PlanSegment& segment = *task.segment;
    const ColumnStep* steps = task.plan->steps + segment.firstStep;
    const int32_t count = segment.stepCount;
    const int32_t upperBits = useful - LowRegionBits;
    // The bitmaps as far as the lowest region reads them first, the rest only if it is needed.
    Work.copiedWords = 0;
    const int32_t words = BitmapWordsFor(task, ColumnWords * 64);
    const int32_t lowWords = BitmapWordsFor(task, LowRegionBits);
    uint64_t seen = BuildBitmaps<Wide>(task, 0, lowWords);
    PrepareCopies<Wide, Narrow, LowRegisters>(segment, 0);

    uint64_t low[LowWords];
    FillState<Narrow, LowRegisters>(low, LowRegionBits);
    int32_t op = 0;
    const int32_t fed =
        RunRegion<Narrow, LowRegisters, false, true>(low, steps, 0, count, 0, op);
    if (fed == count) {
        const int32_t end = ReadState<Narrow, LowRegisters>(low, LowRegionBits, true);
        if (end >= 0)
            return end;
    }
    seen |= BuildBitmaps<Wide>(task, lowWords, words);
    if (!AllBitmapsSeen(segment, seen))
        return -1;
    // Steps from fed on hand up nothing: the lowest region was empty by then.
    auto runUpper = [&](auto registers, auto ops) -> int32_t {
        using O = decltype(ops);
        constexpr int N = decltype(registers)::value;
        PrepareCopies<Wide, O, N>(segment, LowRegionBits);
        FillState<O, N>(Work.state, upperBits);
        int32_t upperOp = 0;
        RunRegion<O, N, true, false>(Work.state, steps, 0, fed, LowRegionBits, upperOp);
        if (RunRegion<O, N, false, false>(Work.state, steps, fed, count, LowRegionBits,
                                          upperOp) < count)
            return -1;
        const int32_t end = ReadState<O, N>(Work.state, upperBits, true);
        return end < 0 ? -1 : LowRegionBits + end;
    };
    constexpr int NarrowMax = RegistersFor<Narrow>(LowRegionBits);
    constexpr int WideMax = RegistersFor<Wide>(ColumnWords * 64 - LowRegionBits);
    if (upperBits <= LowRegionBits)
        return WithRegistersFor<Narrow, NarrowMax>(upperBits,
                                                    [&](auto n) { return runUpper(n, Narrow{}); });
    return WithRegistersFor<Wide, WideMax>(upperBits, [&](auto n) { return runUpper(n, Wide{}); });
}

// The column run of a task: the first end, or to when the segment can end there; -1 for none.
// Wide registers take long states, Narrow ones states of up to LowRegionBits; the bitmaps are
// built with Wide's compares.
template <class Wide, class Narrow>
int32_t RunColumnTask(const ColumnTask& task)
{
    // Bits of the frame that can still end by to: each step left moves the frame up one.
    const int32_t useful = task.to - task.from + 1 - task.segment->stepCount;
    if (useful <= 0)
        return -1;
    int32_t end;
    if (useful <= LowRegionBits) {
        end = WithRegistersFor<Narrow, RegistersFor<Narrow>(LowRegionBits)>(useful, [&](auto n) {
            return RunWhole<Wide, Narrow, decltype(n)::value>(task, useful);
        });
    } else if (task.firstEnd) {
        end = RunFirstEndSplit<Wide, Narrow>(task, useful);
    } else {
        end = WithRegistersFor<Wide, Wide::MaxRegisters>(useful, [&](auto n) {
            return RunWhole<Wide, Wide, decltype(n)::value>(task, useful);
        });
    }
    return end < 0 ? -1 : task.from + task.segment->stepCount + end;
}

} // namespace

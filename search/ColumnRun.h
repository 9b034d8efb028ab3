// The column run of one segment (SegmentColumns.h), written once over a register type and
// compiled once for each instruction set by the files that include it; each gets its own copy.
//
// Bit j of the state is line position from + j, set while the segment so far can end there;
// at the start every position of [from, to] is set. A step, one per segment position that takes
// a byte, keeps the bits whose byte that position takes and moves them one up; when k '@'
// follow it, they spread over the next k positions as well. The state stays in registers
// through all steps, so a step costs a few instructions per register.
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

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __SSE4_1__
#include <smmintrin.h>
#endif

#include "search/SearchState.h"
#include "search/WildcardPlan.h"

// One column run: the segment may start anywhere in [from, to] and takes bytes below to.
struct ColumnTask {
    const WildcardPlan* plan;
    const PlanSegment* segment;
    const unsigned char* line;
    int32_t from;
    int32_t to;
    bool firstEnd;
};

// The builds of the column run, one per instruction set (ColumnRunBase.cpp, ColumnRunAvx2.cpp).
int32_t RunColumnsPortable(const ColumnTask& task);
int32_t RunColumnsSse2(const ColumnTask& task);
int32_t RunColumnsAvx2(const ColumnTask& task);

namespace {

// Words of the longest state, positions 0 to MaxLineLength, rounded up to whole registers.
constexpr int32_t ColumnWords = 16;
constexpr int32_t ColumnBitmapCount = ColumnsBytes + ColumnsMaxBytes;
// Bits of the lowest region when the first end is asked for.
constexpr int32_t LowRegionBits = 256;

static_assert(ColumnWords * 64 >= static_cast<int32_t>(MaxLineLength) + 1, "state too small");

struct ColumnWork {
    // Bit j: the byte at from + j is taken; 0 from to - from on.
    uint64_t bitmaps[ColumnBitmapCount][ColumnWords];
    // The bitmaps above the lowest region, in the order of that region's registers.
    uint64_t upper[ColumnBitmapCount][ColumnWords];
    // Entry k + 1: the top word of the lowest region's state before its shift number k.
    // Entry 0 stays 0, so a 16-byte load at entry k finds entry k + 1 in its upper half.
    uint64_t carries[PlanMaxLength + 2];
    uint64_t state[ColumnWords];
};

ColumnWork Work;

// The portable register: one 64-bit word.
struct WordOps {
    using V = uint64_t;
    static constexpr int Words = 1;
    static constexpr int MaxRegisters = ColumnWords;
    static constexpr int Block = 8;  // line bytes compared at once
    static constexpr bool Crosswise = false;  // Slot is not the identity

    static V Zero() { return 0; }
    static V Load(const uint64_t* p) { return *p; }
    static void Store(uint64_t* p, V v) { *p = v; }
    static V And(V a, V b) { return a & b; }
    static V Or(V a, V b) { return a | b; }
    template <int S>
    static V Up(V v) { return v << S; }
    template <int S>
    static V Down(V v) { return v >> S; }
    static V UpBy(V v, int s) { return v << s; }
    static V DownBy(V v, int s) { return v >> s; }
    // For each word, the word right below it in the state; below is the next lower register.
    static V Below(V, V below) { return below; }
    // What lies below register 0: the carry (the upper word of the pair), or nothing.
    static V BelowFirst(V, const uint64_t* carryPair) { return carryPair[1]; }
    static V BelowFirst(V) { return 0; }
    static void StoreTop(uint64_t* p, V last) { *p = last; }
    static bool IsZero(V v) { return v == 0; }
    // Where word w of a region of N registers sits in their storage.
    template <int N>
    static int Slot(int w) { return w; }

    static uint32_t Equal(const unsigned char* bytes, unsigned char mask, unsigned char value)
    {
        uint32_t bits = 0;
        for (int i = 0; i < Block; ++i)
            bits |= static_cast<uint32_t>((bytes[i] | mask) == value) << i;
        return bits;
    }
    static uint32_t Letters(const unsigned char* bytes)
    {
        uint32_t bits = 0;
        for (int i = 0; i < Block; ++i)
            bits |= static_cast<uint32_t>(static_cast<unsigned char>((bytes[i] | 0x20) - 'a') < 26) << i;
        return bits;
    }
};

#ifdef __SSE2__

// The 128-bit register of every x86-64 processor: two words.
struct XmmOps {
    using V = __m128i;
    static constexpr int Words = 2;
    static constexpr int MaxRegisters = ColumnWords / Words;
    static constexpr int Block = 16;
    static constexpr bool Crosswise = false;

    static V Zero() { return _mm_setzero_si128(); }
    static V Load(const uint64_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static void Store(uint64_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    template <int S>
    static V Up(V v) { return S == 1 ? _mm_add_epi64(v, v) : _mm_slli_epi64(v, S); }
    template <int S>
    static V Down(V v) { return _mm_srli_epi64(v, S); }
    static V UpBy(V v, int s) { return _mm_sll_epi64(v, _mm_cvtsi32_si128(s)); }
    static V DownBy(V v, int s) { return _mm_srl_epi64(v, _mm_cvtsi32_si128(s)); }
    // [below's upper word, v's lower word].
    static V Below(V v, V below)
    {
        return _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(below), _mm_castsi128_pd(v), 1));
    }
    static V BelowFirst(V, const uint64_t* carryPair) { return Load(carryPair); }
    static V BelowFirst(V) { return Zero(); }
    static void StoreTop(uint64_t* p, V last)
    {
        _mm_storel_epi64(reinterpret_cast<V*>(p), _mm_unpackhi_epi64(last, last));
    }
    static bool IsZero(V v)
    {
#ifdef __SSE4_1__
        return _mm_testz_si128(v, v);
#else
        return _mm_movemask_epi8(_mm_cmpeq_epi8(v, Zero())) == 0xFFFF;
#endif
    }
    template <int N>
    static int Slot(int w) { return w; }

    static uint32_t Equal(const unsigned char* bytes, unsigned char mask, unsigned char value)
    {
        const V b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const V*>(bytes)),
                                 _mm_set1_epi8(static_cast<char>(mask)));
        return static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(value)))));
    }
    static uint32_t Letters(const unsigned char* bytes)
    {
        const V b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const V*>(bytes)),
                                 _mm_set1_epi8(0x20));
        const V offset = _mm_sub_epi8(b, _mm_set1_epi8('a'));
        return static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(25)), offset)));
    }
};

#endif

// Bits [j, j + block) of a bitmap, filled in order from word starts.
inline void PutBits(uint64_t* bitmap, int32_t j, uint32_t bits)
{
    if ((j & 63) == 0)
        bitmap[j >> 6] = bits;
    else
        bitmap[j >> 6] |= static_cast<uint64_t>(bits) << (j & 63);
}

// The bitmaps of the task's line bytes, over the first words of every bitmap the segment uses.
template <class O>
void BuildBitmaps(const ColumnTask& task, int32_t words)
{
    const PlanSegment& segment = *task.segment;
    const WildcardPlan& plan = *task.plan;
    const int32_t bytes = task.to - task.from;
    const bool letters = segment.classes & ((1 << ColumnsLetters) | (1 << ColumnsOthers));
    for (int32_t j = 0; j < words * 64; j += O::Block) {
        const int32_t have = bytes - j;
        uint32_t range = 0;
        unsigned char tail[O::Block];
        const unsigned char* block = task.line + task.from + j;
        if (have >= O::Block) {
            range = O::Block == 32 ? ~uint32_t{0} : (uint32_t{1} << O::Block) - 1;
        } else if (have > 0) {
            // Only the bytes of the range are read; the rest of the block is masked off.
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, block, static_cast<size_t>(have));
            block = tail;
            range = (uint32_t{1} << have) - 1;
        }
        PutBits(Work.bitmaps[ColumnsAny], j, range);
        const uint32_t letterBits = letters && range ? O::Letters(block) & range : 0;
        PutBits(Work.bitmaps[ColumnsLetters], j, letterBits);
        PutBits(Work.bitmaps[ColumnsOthers], j, range & ~letterBits);
        for (int32_t k = 0; k < segment.byteCount; ++k) {
            const int32_t b = segment.firstByte + k;
            const uint32_t hits = range ? O::Equal(block, plan.byteMask[b], plan.byteValue[b]) : 0;
            PutBits(Work.bitmaps[ColumnsBytes + k], j, hits & range);
        }
    }
}

// The state's words [first, first + words) of every used bitmap, in the order of O's N
// registers, into Work.upper.
template <class O, int N>
void ReorderBitmaps(const PlanSegment& segment, int32_t first)
{
    for (int32_t b = 0; b < ColumnsBytes + segment.byteCount; ++b) {
        for (int w = 0; w < N * O::Words; ++w)
            Work.upper[b][O::template Slot<N>(w)] = Work.bitmaps[b][first + w];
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

// What lies under register 0 for shift number op, and the top word this region hands up.
template <class O, int N, bool CarryIn, bool CarryOut>
inline typename O::V BelowRegion(const typename O::V* v, int32_t& op)
{
    typename O::V below0;
    if constexpr (CarryIn)
        below0 = O::BelowFirst(v[N - 1], Work.carries + op);
    else
        below0 = O::BelowFirst(v[N - 1]);
    if constexpr (CarryOut)
        O::StoreTop(Work.carries + op + 1, v[N - 1]);
    ++op;
    return below0;
}

// Steps [begin, end) over one region whose bitmaps start at bitmaps (ColumnWords words apart).
// With CarryIn the words below the region come from the carry stream, else they are 0; with
// CarryOut the region writes that stream. Returns end, or the step after which the state was
// found empty (only without CarryIn: the stream may still bring bits).
template <class O, int N, bool CarryIn, bool CarryOut>
int32_t RunRegion(uint64_t* storage, const ColumnStep* steps, int32_t begin, int32_t end,
                  const uint64_t* bitmaps, int32_t& op)
{
    using V = typename O::V;
    V x[N];
    for (int r = 0; r < N; ++r)
        x[r] = O::Load(storage + r * O::Words);
    int32_t i = begin;
    for (; i < end; ++i) {
        const ColumnStep step = steps[i];
        const uint64_t* taken = bitmaps + step.bitmap * ColumnWords;
        V t[N];
        for (int r = 0; r < N; ++r) {
            t[r] = O::And(x[r], O::Load(taken + r * O::Words));
            x[r] = O::Zero();
        }
        const V below0 = BelowRegion<O, N, CarryIn, CarryOut>(t, op);
        OrShifted<O, N, 1>(t, below0, x);
        if (step.optional == 1) {
            OrShifted<O, N, 2>(t, below0, x);
        } else if (step.optional > 1) {
            // Shifts 1 to optional + 1: each round doubles the run covered.
            for (int covered = 1; covered <= step.optional;) {
                int s = covered < step.optional + 1 - covered ? covered : step.optional + 1 - covered;
                s = s < 63 ? s : 63;
                const V under = BelowRegion<O, N, CarryIn, CarryOut>(x, op);
                V shifted[N];
                for (int r = 0; r < N; ++r) {
                    const V below = O::Below(x[r], r == 0 ? under : x[r - 1]);
                    shifted[r] = O::Or(O::UpBy(x[r], s), O::DownBy(below, 64 - s));
                }
                for (int r = 0; r < N; ++r)
                    x[r] = O::Or(x[r], shifted[r]);
                covered += s;
            }
        }
        if constexpr (!CarryIn) {
            V any = x[0];
            for (int r = 1; r < N; ++r)
                any = O::Or(any, x[r]);
            if (O::IsZero(any)) {
                ++i;
                break;
            }
        }
    }
    for (int r = 0; r < N; ++r)
        O::Store(storage + r * O::Words, x[r]);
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

// All steps over one region holding the whole state of bits; the answer as ReadState's.
template <class O, int N>
int32_t RunWhole(const ColumnTask& task, int32_t bits, const uint64_t* bitmaps)
{
    FillState<O, N>(Work.state, bits);
    int32_t op = 0;
    const PlanSegment& segment = *task.segment;
    const ColumnStep* steps = task.plan->steps + segment.firstStep;
    if (RunRegion<O, N, false, false>(Work.state, steps, 0, segment.stepCount, bitmaps, op) <
        segment.stepCount)
        return -1;
    return ReadState<O, N>(Work.state, bits, task.firstEnd);
}

// The bitmaps of a region of N registers of O that starts at word first.
template <class O, int N>
const uint64_t* RegionBitmaps(const PlanSegment& segment, int32_t first)
{
    if (!O::Crosswise || N == 1)
        return &Work.bitmaps[0][first];
    ReorderBitmaps<O, N>(segment, first);
    return &Work.upper[0][0];
}

// The task's first end when the state is wider than LowRegionBits: the lowest region first.
template <class Wide, class Narrow>
int32_t RunFirstEndSplit(const ColumnTask& task, int32_t bits)
{
    constexpr int LowRegisters = LowRegionBits / (Narrow::Words * 64);
    constexpr int LowWords = LowRegionBits / 64;
    const PlanSegment& segment = *task.segment;
    const ColumnStep* steps = task.plan->steps + segment.firstStep;
    const int32_t count = segment.stepCount;
    BuildBitmaps<Wide>(task, ColumnWords);

    uint64_t low[LowWords];
    FillState<Narrow, LowRegisters>(low, LowRegionBits);
    int32_t op = 0;
    const int32_t fed = RunRegion<Narrow, LowRegisters, false, true>(
        low, steps, 0, count, &Work.bitmaps[0][0], op);
    if (fed == count) {
        const int32_t end = ReadState<Narrow, LowRegisters>(low, LowRegionBits, true);
        if (end >= 0)
            return end;
    }
    // Steps from fed on hand up nothing: the lowest region was empty by then.
    const int32_t upperBits = bits - LowRegionBits;
    auto runUpper = [&](auto registers, auto ops) -> int32_t {
        using O = decltype(ops);
        constexpr int N = decltype(registers)::value;
        const uint64_t* bitmaps = RegionBitmaps<O, N>(segment, LowWords);
        FillState<O, N>(Work.state, upperBits);
        int32_t upperOp = 0;
        RunRegion<O, N, true, false>(Work.state, steps, 0, fed, bitmaps, upperOp);
        if (RunRegion<O, N, false, false>(Work.state, steps, fed, count, bitmaps, upperOp) < count)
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
// Wide registers take long states, Narrow ones states of up to LowRegionBits.
template <class Wide, class Narrow>
int32_t RunColumnTask(const ColumnTask& task)
{
    const int32_t bits = task.to - task.from + 1;
    int32_t end;
    if (bits <= LowRegionBits) {
        end = WithRegistersFor<Narrow, RegistersFor<Narrow>(LowRegionBits)>(bits, [&](auto n) {
            constexpr int N = decltype(n)::value;
            BuildBitmaps<Wide>(task, N * Narrow::Words);
            return RunWhole<Narrow, N>(task, bits, &Work.bitmaps[0][0]);
        });
    } else if (task.firstEnd) {
        end = RunFirstEndSplit<Wide, Narrow>(task, bits);
    } else {
        end = WithRegistersFor<Wide, Wide::MaxRegisters>(bits, [&](auto n) {
            constexpr int N = decltype(n)::value;
            BuildBitmaps<Wide>(task, N * Wide::Words);
            return RunWhole<Wide, N>(task, bits, RegionBitmaps<Wide, N>(*task.segment, 0));
        });
    }
    return end < 0 ? -1 : task.from + end;
}

} // namespace

// The register types that the column run (ColumnRun.h) is written over: a 64-bit word for
// every processor and the 128-bit register of SSE2; the 256-bit one is in ColumnRunAvx2.cpp.
// Each type has the same static operations: loads and stores, bit operations, the shifts of a
// state across its words, and the byte compares that build the bitmaps.
#pragma once

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __SSSE3__
#include <tmmintrin.h>
#endif
#ifdef __SSE4_1__
#include <smmintrin.h>
#endif

#include "search/ColumnWork.h"

namespace {

// The portable register: one 64-bit word.
struct WordOps {
    using V = uint64_t;
    static constexpr int Words = 1;
    static constexpr int MaxRegisters = ColumnWords;
    static constexpr int Block = 8;  // line bytes compared at once
    static constexpr bool ShiftedCopies = false;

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
    // What lies under register 0: the carry in slot, or nothing.
    static V BelowFirst(V, const uint64_t* slot) { return slot[1]; }
    static V BelowFirst(V) { return 0; }
    static void StoreTop(uint64_t* slot, V last) { slot[1] = last; }
    static bool IsZero(V v) { return v == 0; }
    // Where word w of a region of N registers sits in their storage.
    template <int N>
    static int Slot(int w) { return w; }
    // The bitmap of step i (at index i of its segment) for a region whose bit 0 is bit base
    // of the frame, and its part for register r of N.
    struct Source {
        const uint64_t* bitmap;
        int32_t bit;
    };
    static Source SourceOf(const ColumnStep& step, int32_t i, int32_t base)
    {
        return {Work.shifted[step.bitmap][0], base + i};
    }
    template <int N>
    static V Taken(Source source, int r)
    {
        return BitmapWordAt(source.bitmap, source.bit + 64 * r);
    }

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
    static constexpr bool ShiftedCopies = true;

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
#ifdef __SSSE3__
        return _mm_alignr_epi8(v, below, 8);
#else
        return _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(below), _mm_castsi128_pd(v), 1));
#endif
    }
    static V BelowFirst(V, const uint64_t* slot) { return Load(slot); }
    static V BelowFirst(V) { return Zero(); }
    static void StoreTop(uint64_t* slot, V last) { Store(slot, last); }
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
    using Source = const unsigned char*;
    static Source SourceOf(const ColumnStep& step, int32_t, int32_t base)
    {
        return ShiftedAt(step, base);
    }
    template <int N>
    static V Taken(Source bytes, int r)
    {
        return _mm_loadu_si128(reinterpret_cast<const V*>(bytes + 16 * r));
    }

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

} // namespace

// The column run with AVX2: states over 256 bits in 256-bit registers. This file alone is
// compiled for AVX2, and it runs only where the processor has it.
//
// The one-bit shift crosses the halves of a 256-bit register only at a cost, so the 128-bit
// chunks of a state of N registers lie crosswise: register r holds chunk r in its lower half and
// chunk r + N in its upper half. Each chunk's lower neighbour then sits in the same half of
// register r - 1, and only register 0 needs a word from across the halves (of register N - 1).
#include <immintrin.h>

#include "search/ColumnRun.h"

namespace {

struct YmmOps {
    using V = __m256i;
    static constexpr int Words = 4;
    static constexpr int MaxRegisters = ColumnWords / Words;
    static constexpr int Block = 32;
    static constexpr bool ShiftedCopies = true;

    static V Zero() { return _mm256_setzero_si256(); }
    static V Load(const uint64_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static void Store(uint64_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    template <int S>
    static V Up(V v) { return S == 1 ? _mm256_add_epi64(v, v) : _mm256_slli_epi64(v, S); }
    template <int S>
    static V Down(V v) { return _mm256_srli_epi64(v, S); }
    static V UpBy(V v, int s) { return _mm256_sll_epi64(v, _mm_cvtsi32_si128(s)); }
    static V DownBy(V v, int s) { return _mm256_srl_epi64(v, _mm_cvtsi32_si128(s)); }
    // In each half: [below's upper word, v's lower word].
    static V Below(V v, V below)
    {
        return _mm256_castpd_si256(
            _mm256_shuffle_pd(_mm256_castsi256_pd(below), _mm256_castsi256_pd(v), 5));
    }
    // Under chunk 0 the carry, under chunk N the lower half of the last register.
    static V BelowFirst(V last, const uint64_t* slot)
    {
        const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(slot));
        return _mm256_permute2x128_si256(_mm256_castsi128_si256(pair), last, 0x20);
    }
    static V BelowFirst(V last) { return _mm256_permute2x128_si256(last, last, 0x08); }
    static bool IsZero(V v) { return _mm256_testz_si256(v, v); }
    // Word w is in chunk w / 2; chunk j in register j % N, half j / N.
    template <int N>
    static int Slot(int w)
    {
        const int chunk = w >> 1;
        return (chunk % N) * 4 + (chunk / N) * 2 + (w & 1);
    }
    using Source = const unsigned char*;
    static Source SourceOf(const ColumnStep& step, int32_t, int32_t base)
    {
        return ShiftedAt(step, base);
    }
    template <int N>
    static V Taken(Source bytes, int r)
    {
        return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(bytes + 16 * (r + N)),
                                   reinterpret_cast<const __m128i*>(bytes + 16 * r));
    }

    static uint32_t Equal(const unsigned char* bytes, unsigned char mask, unsigned char value)
    {
        const V b = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const V*>(bytes)),
                                    _mm256_set1_epi8(static_cast<char>(mask)));
        return static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(b, _mm256_set1_epi8(static_cast<char>(value)))));
    }
    static uint32_t Letters(const unsigned char* bytes)
    {
        const V b = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const V*>(bytes)),
                                    _mm256_set1_epi8(0x20));
        const V offset = _mm256_sub_epi8(b, _mm256_set1_epi8('a'));
        return static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_min_epu8(offset, _mm256_set1_epi8(25)), offset)));
    }
};

} // namespace

int32_t RunColumnsAvx2(const ColumnTask& task)
{
    return RunColumnTask<YmmOps, XmmOps>(task);
}

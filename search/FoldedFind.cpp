// Needle search with a two-byte filter. The vector loops compare the bytes at the two rare
// offsets for a whole block of start positions at once; the few positions where both agree
// are compared in full, eight bytes at a time. The AVX2 loop is chosen at run time, so the
// build itself needs no more than the SSE2 of every x86-64 processor.
#include "search/FoldedFind.h"

#include <cstddef>
#include <cstring>

#include "search/ByteRarity.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FOLDED_FIND_X86 1
#endif

namespace {

bool IsAsciiLetter(unsigned char c)
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

uint64_t Load8(const unsigned char* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Does the whole needle fit at p? The caller has made sure that p + length is in range.
bool FitsAt(const FoldedNeedle& needle, const unsigned char* p)
{
    uint32_t i = 0;
    for (; i + 8 <= needle.length; i += 8) {
        if ((Load8(p + i) | Load8(needle.mask + i)) != Load8(needle.value + i))
            return false;
    }
    for (; i < needle.length; ++i) {
        if ((p[i] | needle.mask[i]) != needle.value[i])
            return false;
    }
    return true;
}

const unsigned char* FindScalar(const FoldedNeedle& needle, const unsigned char* p,
                                const unsigned char* end)
{
    if (end - p < static_cast<std::ptrdiff_t>(needle.length))
        return nullptr;
    const unsigned char* const last = end - needle.length;
    const uint32_t o1 = needle.rare[0], o2 = needle.rare[1];
    const unsigned char m1 = needle.mask[o1], v1 = needle.value[o1];
    const unsigned char m2 = needle.mask[o2], v2 = needle.value[o2];
    for (; p <= last; ++p) {
        if ((p[o1] | m1) == v1 && (p[o2] | m2) == v2 && FitsAt(needle, p))
            return p;
    }
    return nullptr;
}

// Start positions p + bit of the candidate bits that the whole needle fits, first one first.
const unsigned char* FirstFit(const FoldedNeedle& needle, const unsigned char* p, uint32_t bits,
                              const unsigned char* end)
{
    while (bits) {
        const unsigned char* candidate = p + __builtin_ctz(bits);
        if (end - candidate < static_cast<std::ptrdiff_t>(needle.length))
            return nullptr;
        if (FitsAt(needle, candidate))
            return candidate;
        bits &= bits - 1;
    }
    return end;  // no fit among these: go on
}

#ifdef FOLDED_FIND_X86

const unsigned char* FindSse2(const FoldedNeedle& needle, const unsigned char* from,
                              const unsigned char* end)
{
    const uint32_t o1 = needle.rare[0], o2 = needle.rare[1];
    const std::ptrdiff_t reach = static_cast<std::ptrdiff_t>((o1 > o2 ? o1 : o2) + 16);
    const __m128i m1 = _mm_set1_epi8(static_cast<char>(needle.mask[o1]));
    const __m128i v1 = _mm_set1_epi8(static_cast<char>(needle.value[o1]));
    const __m128i m2 = _mm_set1_epi8(static_cast<char>(needle.mask[o2]));
    const __m128i v2 = _mm_set1_epi8(static_cast<char>(needle.value[o2]));
    const unsigned char* p = from;
    for (; end - p >= reach; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + o1));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + o2));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, m1), v1),
                                           _mm_cmpeq_epi8(_mm_or_si128(b, m2), v2));
        const uint32_t bits = static_cast<uint32_t>(_mm_movemask_epi8(both));
        if (bits) {
            const unsigned char* found = FirstFit(needle, p, bits, end);
            if (found != end)
                return found;
        }
    }
    return FindScalar(needle, p, end);
}

__attribute__((target("avx2"))) const unsigned char*
FindAvx2(const FoldedNeedle& needle, const unsigned char* from, const unsigned char* end)
{
    const uint32_t o1 = needle.rare[0], o2 = needle.rare[1];
    const std::ptrdiff_t reach = static_cast<std::ptrdiff_t>((o1 > o2 ? o1 : o2) + 64);
    const __m256i m1 = _mm256_set1_epi8(static_cast<char>(needle.mask[o1]));
    const __m256i v1 = _mm256_set1_epi8(static_cast<char>(needle.value[o1]));
    const __m256i m2 = _mm256_set1_epi8(static_cast<char>(needle.mask[o2]));
    const __m256i v2 = _mm256_set1_epi8(static_cast<char>(needle.value[o2]));
    const unsigned char* p = from;
    // Two blocks of 32 per round: one branch for 64 start positions.
    for (; end - p >= reach; p += 64) {
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + o1));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + o2));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + o1 + 32));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + o2 + 32));
        const __m256i both0 = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a0, m1), v1),
                                               _mm256_cmpeq_epi8(_mm256_or_si256(b0, m2), v2));
        const __m256i both1 = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a1, m1), v1),
                                               _mm256_cmpeq_epi8(_mm256_or_si256(b1, m2), v2));
        if (_mm256_testz_si256(_mm256_or_si256(both0, both1), _mm256_or_si256(both0, both1)))
            continue;
        const uint32_t bits0 = static_cast<uint32_t>(_mm256_movemask_epi8(both0));
        const unsigned char* found = FirstFit(needle, p, bits0, end);
        if (found != end)
            return found;
        const uint32_t bits1 = static_cast<uint32_t>(_mm256_movemask_epi8(both1));
        found = FirstFit(needle, p + 32, bits1, end);
        if (found != end)
            return found;
    }
    return FindSse2(needle, p, end);
}

using FindRoutine = const unsigned char* (*)(const FoldedNeedle&, const unsigned char*,
                                             const unsigned char*);

FindRoutine ChooseRoutine()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? FindAvx2 : FindSse2;
}

#else

using FindRoutine = const unsigned char* (*)(const FoldedNeedle&, const unsigned char*,
                                             const unsigned char*);

FindRoutine ChooseRoutine()
{
    return FindScalar;
}

#endif

} // namespace

unsigned char FoldedMask(unsigned char byte)
{
    return IsAsciiLetter(byte) ? 0x20 : 0;
}

unsigned char FoldedValue(unsigned char byte)
{
    return static_cast<unsigned char>(byte | FoldedMask(byte));
}

void PickRareOffsets(FoldedNeedle& needle)
{
    // Sort the two rarest tested offsets to the front; later offsets win ties, so that the
    // two tested bytes stand apart when they can.
    int32_t best = -1, second = -1;
    for (uint32_t i = 0; i < needle.length; ++i) {
        if (needle.mask[i] == 0xFF)
            continue;
        const int rarity = ByteRarity[needle.value[i]];
        if (best < 0 || rarity >= ByteRarity[needle.value[best]]) {
            second = best;
            best = static_cast<int32_t>(i);
        } else if (second < 0 || rarity >= ByteRarity[needle.value[second]]) {
            second = static_cast<int32_t>(i);
        }
    }
    needle.rare[0] = best < 0 ? 0 : static_cast<uint32_t>(best);
    needle.rare[1] = second < 0 ? needle.rare[0] : static_cast<uint32_t>(second);
}

const unsigned char* FindFolded(const FoldedNeedle& needle, const unsigned char* from,
                                const unsigned char* end)
{
    static const FindRoutine find = ChooseRoutine();
    return find(needle, from, end);
}

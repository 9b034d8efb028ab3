// Inducing the B and then the A suffixes from the sorted B* suffixes, each a scan of the
// array, in blocks: the threads first read every filled slot of the block and look up what it
// induces (the text reads are the slow, cache-missing part), then one thread writes those
// suffixes to their buckets in scan order, which fixes the order within each bucket. A slot
// that was empty when the block was read is filled, if at all, by a suffix of the same block;
// the writing thread looks it up itself.
#include <omp.h>

#include <algorithm>
#include <cstdlib>

#include "bsclib/bsc_suffix_sort_parts.h"

namespace {

constexpr int kBlockPerThread = 1 << 15;
// Bucket writes are sequential per bucket but spread over many buckets: the line a bucket will
// write next is fetched ahead.
constexpr int kAhead = 32;
constexpr int32_t kNothing = -1;
constexpr int32_t kLookUpLater = -2;

// A suffix to write, and the bucket counter it goes through.
struct Induced {
    int32_t suffix;
    int32_t bucket;
};

// Right to left: slot value j is a B suffix; j - 1 is one too when T[j - 1] <= T[j], and goes
// to the end of pair bucket (T[j - 1], T[j]).
inline Induced b_suffix_of(const unsigned char* T, const BssLayout& layout, int32_t j) {
    if (j == kBssEmpty) return {0, kLookUpLater};
    if (j == 0) return {0, kNothing};
    const int c0 = T[j], c1 = T[j - 1];
    return c1 <= c0 ? Induced{j - 1, bss_pair(layout, c1, c0)} : Induced{0, kNothing};
}

// Left to right: slot i with value j; j - 1 is an A suffix when T[j - 1] > T[j], or when they
// are equal and j is an A suffix itself (its slot lies before its bucket's B suffixes).
inline Induced a_suffix_of(const unsigned char* T, const int32_t* bStart, int32_t j, int i) {
    if (j == kBssEmpty) return {0, kLookUpLater};
    if (j == 0) return {0, kNothing};
    const int c0 = T[j], c1 = T[j - 1];
    const bool induced = c1 > c0 || (c1 == c0 && i < bStart[c0]);
    return induced ? Induced{j - 1, c1} : Induced{0, kNothing};
}

void induce_b_suffixes(const unsigned char* T, const BssLayout& layout, int32_t* SA, int n, int32_t* tail, Induced* found,
                       int block) {
#pragma omp parallel if (bss_parallel(n)) default(none) shared(T, layout, SA, n, tail, found, block)
    for (int hi = n; hi > 0; hi -= block) {
        const int lo = std::max(0, hi - block);
#pragma omp for schedule(static)
        for (int i = lo; i < hi; ++i) found[i - lo] = b_suffix_of(T, layout, SA[i]);
#pragma omp single
        for (int i = hi - 1; i >= lo; --i) {
            Induced f = found[i - lo];
            if (f.bucket == kLookUpLater) f = b_suffix_of(T, layout, SA[i]);
            if (f.bucket >= 0) {
                int32_t* to = SA + --tail[f.bucket];
                __builtin_prefetch(to - kAhead, 1);
                *to = f.suffix;
            }
        }
    }
}

void induce_a_suffixes(const unsigned char* T, int32_t* SA, int n, int32_t* head, const int32_t* bStart,
                       Induced* found, int block) {
    SA[head[T[n - 1]]++] = n - 1;  // the shortest suffix comes first in its bucket
#pragma omp parallel if (bss_parallel(n)) default(none) shared(T, SA, n, head, bStart, found, block)
    for (int lo = 0; lo < n; lo += block) {
        const int hi = std::min(n, lo + block);
#pragma omp for schedule(static)
        for (int i = lo; i < hi; ++i) found[i - lo] = a_suffix_of(T, bStart, SA[i], i);
#pragma omp single
        for (int i = lo; i < hi; ++i) {
            Induced f = found[i - lo];
            if (f.bucket == kLookUpLater) f = a_suffix_of(T, bStart, SA[i], i);
            if (f.bucket >= 0) {
                int32_t* to = SA + head[f.bucket]++;
                __builtin_prefetch(to + kAhead, 1);
                *to = f.suffix;
            }
        }
    }
}

}  // namespace

bool bss_induce(const unsigned char* T, int32_t* SA, int n, const BssLayout& layout) {
    const int block = std::min(n, kBlockPerThread * omp_get_max_threads());
    Induced* found = static_cast<Induced*>(std::malloc(sizeof(Induced) * static_cast<size_t>(block)));
    int32_t* tail = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(bss_pairs(layout))));
    if (found == nullptr || tail == nullptr) {
        std::free(found);
        std::free(tail);
        return false;
    }
    for (int j0 = 0; j0 < layout.symbols; ++j0) {
        for (int p = j0 * layout.symbols + j0; p < (j0 + 1) * layout.symbols; ++p) tail[p] = layout.pairStart[p] + layout.pairCountB[p];
    }
    induce_b_suffixes(T, layout, SA, n, tail, found, block);

    int32_t head[256], bStart[256];
    for (int c = 0; c < 256; ++c) {
        head[c] = layout.charStart[c];
        bStart[c] = layout.bStart[c];
    }
    induce_a_suffixes(T, SA, n, head, bStart, found, block);
    std::free(found);
    std::free(tail);
    return true;
}

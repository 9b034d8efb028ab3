// Inducing the B and then the A suffixes from the sorted B* suffixes, bucket by bucket (first
// byte c descending for B, ascending for A). Every suffix a bucket's slots induce goes to a
// bucket still to come, except for runs of c (a suffix cc... induces one that starts with c
// as well): those refill the bucket being scanned. So a bucket is scanned in rounds, each round
// the stretch of slots filled by the round before, and every round is final when it starts.
// A long round is shared by the threads: each looks up its part (the text reads are the slow,
// cache-missing part) and counts the suffixes per target bucket; prefix sums in scan order give
// each part its first slot per target, so the parts write at once and every bucket receives its
// suffixes in scan order, as a one-thread scan would. Short rounds stay on one thread.
#include <omp.h>

#include <algorithm>
#include <cstdlib>

#include "bsclib/bsc_suffix_sort_parts.h"

namespace {

constexpr int kChunk = 1 << 17;         // slots looked up before writing
constexpr int kSharedMinimum = 1 << 13;  // shorter rounds stay on one thread
constexpr int kMaxThreads = 256;
constexpr int kNothing = -1;

// A suffix to write, and the target bucket's counter.
struct Induced {
    int32_t suffix;
    int32_t bucket;
};

struct Pass {
    const unsigned char* T;
    int32_t* SA;
    Induced* found;           // kChunk entries
    int32_t (*offset)[256];   // per thread: counts, then first slots
    int32_t* next;            // per target byte: the next slot to write
};

// The B pass scans bucket c0's B suffixes: j - 1 is a B suffix when T[j - 1] <= c0, and goes to
// the end of pair bucket (T[j - 1], c0), whose counter is next[T[j - 1]].
struct BLookup {
    const unsigned char* T;
    int c0;
    Induced operator()(int32_t j) const {
        if (j == 0) return {0, kNothing};
        const int c1 = T[j - 1];
        return c1 <= c0 ? Induced{j - 1, c1} : Induced{0, kNothing};
    }
};

// The A pass scans bucket c: j - 1 is an A suffix when T[j - 1] > c, or when it equals c and
// j is an A suffix itself (inA: the slot lies before the bucket's B suffixes).
struct ALookup {
    const unsigned char* T;
    int c;
    bool inA;
    Induced operator()(int32_t j) const {
        if (j == 0) return {0, kNothing};
        const int c1 = T[j - 1];
        return c1 > c || (c1 == c && inA) ? Induced{j - 1, c1} : Induced{0, kNothing};
    }
};

template <bool kDown>
inline void write(const Pass& pass, int32_t* next, const Induced& x) {
    if (kDown) {
        pass.SA[--next[x.bucket]] = x.suffix;
    } else {
        pass.SA[next[x.bucket]++] = x.suffix;
    }
}

// One thread: slots from `from` on in scan order (leftwards when kDown) until `until` (exclusive);
// `until` is re-read, so the scan follows the bucket as it refills.
template <bool kDown, class Lookup>
int scan_alone(const Pass& pass, int from, const int32_t* until, const Lookup& lookup) {
    int i = from;
    for (; kDown ? i > *until : i < *until; kDown ? --i : ++i) {
        const int slot = kDown ? i - 1 : i;
        const Induced x = lookup(pass.SA[slot]);
        if (x.bucket >= 0) write<kDown>(pass, pass.next, x);
    }
    return i;
}

// All threads of the team: the final slots [lo, hi), in scan order (right to left when kDown).
template <bool kDown, class Lookup>
void scan_shared(const Pass& pass, int lo, int hi, const Lookup& lookup) {
    const int threads = omp_get_num_threads(), me = omp_get_thread_num();
    for (int done = 0; done < hi - lo; done += kChunk) {
        const int size = std::min(kChunk, hi - lo - done);
        // part p covers scan positions [size * p / threads, size * (p + 1) / threads) of the chunk
        const int first = static_cast<int>(int64_t{size} * me / threads);
        const int last = static_cast<int>(int64_t{size} * (me + 1) / threads);
        int32_t* count = pass.offset[me];
        std::fill(count, count + 256, 0);
        for (int k = first; k < last; ++k) {
            const int slot = kDown ? hi - 1 - done - k : lo + done + k;
            const Induced x = lookup(pass.SA[slot]);
            pass.found[k] = x;
            if (x.bucket >= 0) ++count[x.bucket];
        }
#pragma omp barrier
#pragma omp single
        for (int c = 0; c < 256; ++c) {
            int32_t at = pass.next[c];
            for (int p = 0; p < threads; ++p) {
                const int32_t n = pass.offset[p][c];
                pass.offset[p][c] = at;
                at += kDown ? -n : n;
            }
            pass.next[c] = at;
        }
        for (int k = first; k < last; ++k) {
            const Induced x = pass.found[k];
            if (x.bucket >= 0) write<kDown>(pass, count, x);
        }
#pragma omp barrier
    }
}

// Scans a bucket's stretch whose slots from `from` on (in scan order) are final, round after
// round until `stop` (the stretch's end in scan order); *filled is where the slots filled so far
// end, and grows with the rounds.
template <bool kDown, class Lookup>
void scan_rounds(const Pass& pass, int from, int stop, const int32_t* filled, const Lookup& lookup) {
    const bool shared = omp_get_num_threads() > 1;
    while (kDown ? from > stop : from < stop) {
        const int end = *filled;
#pragma omp barrier
        // every thread has read the end before any writes it
        const int length = kDown ? from - end : end - from;
        if (length <= 0) break;  // cannot happen: every slot is filled before it is scanned
        if (!shared || length < kSharedMinimum) {
#pragma omp single
            scan_alone<kDown>(pass, from, filled, lookup);
            // the one thread went on until the bucket stopped refilling, which is its end
            from = stop;
        } else {
            scan_shared<kDown>(pass, kDown ? end : from, kDown ? from : end, lookup);
            from = end;
        }
    }
}

void induce_b(const BssLayout& layout, Pass& pass, int32_t* next) {
    const int symbols = layout.symbols;
    for (int j0 = symbols - 1; j0 >= 0; --j0) {
        const int c0 = layout.symbol[j0];
        const int lo = layout.bStart[c0], hi = layout.charStart[c0 + 1];
        if (lo == hi) continue;
#pragma omp single
        for (int j1 = 0; j1 <= j0; ++j1) {
            const int pair = j1 * symbols + j0;
            next[layout.symbol[j1]] = layout.pairStart[pair] + layout.pairCountB[pair];
        }
        // The B* suffixes and the pairs (c0, c1 > c0) are final; pair (c0, c0), the first,
        // fills from its end leftwards as runs of c0 come up.
        const BLookup lookup{pass.T, c0};
        const int runsEnd = layout.pairStart[j0 * symbols + j0] + layout.pairCountB[j0 * symbols + j0];
        scan_rounds<true>(pass, hi, runsEnd, &runsEnd, lookup);
        scan_rounds<true>(pass, runsEnd, lo, &next[c0], lookup);
    }
}

void induce_a(const BssLayout& layout, Pass& pass, int32_t* next) {
    for (int j = 0; j < layout.symbols; ++j) {
        const int c = layout.symbol[j];
        const int lo = layout.charStart[c], mid = layout.bStart[c], hi = layout.charStart[c + 1];
        scan_rounds<false>(pass, lo, mid, &next[c], ALookup{pass.T, c, true});
        scan_rounds<false>(pass, mid, hi, &hi, ALookup{pass.T, c, false});
    }
}

}  // namespace

bool bss_induce(const unsigned char* T, int32_t* SA, int n, const BssLayout& layout) {
    const int threads = bss_parallel(n) ? std::min(kMaxThreads, omp_get_max_threads()) : 1;
    Induced* found = threads > 1 ? static_cast<Induced*>(std::malloc(sizeof(Induced) * kChunk)) : nullptr;
    int32_t(*offset)[256] = static_cast<int32_t(*)[256]>(std::malloc(sizeof(int32_t) * 256 * static_cast<size_t>(threads)));
    if ((threads > 1 && found == nullptr) || offset == nullptr) {
        std::free(found);
        std::free(offset);
        return false;
    }
    int32_t next[256];
    Pass pass{T, SA, found, offset, next};
#pragma omp parallel num_threads(threads) if (threads > 1)
    induce_b(layout, pass, next);

    for (int c = 0; c < 256; ++c) next[c] = layout.charStart[c];
    SA[next[T[n - 1]]++] = n - 1;  // the shortest suffix comes first in its bucket
#pragma omp parallel num_threads(threads) if (threads > 1)
    induce_a(layout, pass, next);
    std::free(found);
    std::free(offset);
    return true;
}

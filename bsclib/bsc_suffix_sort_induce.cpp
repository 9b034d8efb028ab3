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
constexpr int kAhead = 16;  // slots ahead whose text is fetched while one is looked up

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
    int parts;                // threads of the team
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
inline void place(const Pass& pass, int32_t* next, const Induced& x) {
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
        const int ahead = kDown ? slot - kAhead : slot + kAhead;
        if (kDown ? ahead > *until : ahead < *until) __builtin_prefetch(pass.T + pass.SA[ahead] - 1);
        const Induced x = lookup(pass.SA[slot]);
        if (x.bucket >= 0) place<kDown>(pass, pass.next, x);
    }
    return i;
}

// Part `part` of `parts` of a chunk of `size` slots from scan position `done` of [lo, hi): the
// first half of a shared round (look up and count) or, writing, the second.
template <bool kDown, class Lookup>
void scan_part(const Pass& pass, int lo, int hi, int done, int size, int part, int parts, const Lookup& lookup,
               bool writing) {
    const int first = static_cast<int>(int64_t{size} * part / parts);
    const int last = static_cast<int>(int64_t{size} * (part + 1) / parts);
    int32_t* count = pass.offset[part];
    if (writing) {
        for (int k = first; k < last; ++k) {
            const Induced x = pass.found[k];
            if (x.bucket >= 0) place<kDown>(pass, count, x);
        }
        return;
    }
    std::fill(count, count + 256, 0);
    for (int k = first; k < last; ++k) {
        const int slot = kDown ? hi - 1 - done - k : lo + done + k;
        if (k + kAhead < last) __builtin_prefetch(pass.T + pass.SA[kDown ? slot - kAhead : slot + kAhead] - 1);
        const Induced x = lookup(pass.SA[slot]);
        pass.found[k] = x;
        if (x.bucket >= 0) ++count[x.bucket];
    }
}

// The final slots [lo, hi) in scan order (right to left when kDown), by tasks of the team: the
// parts look up and count, the counts become first slots in scan order, the parts write.
template <bool kDown, class Lookup>
void scan_shared(const Pass& pass, int lo, int hi, const Lookup& lookup) {
    const int parts = pass.parts;
    for (int done = 0; done < hi - lo; done += kChunk) {
        const int size = std::min(kChunk, hi - lo - done);
        for (const bool writing : {false, true}) {
            for (int part = 0; part < parts; ++part) {
#pragma omp task default(none) firstprivate(lo, hi, done, size, part, parts, writing) shared(pass, lookup)
                scan_part<kDown>(pass, lo, hi, done, size, part, parts, lookup, writing);
            }
#pragma omp taskwait
            if (writing) continue;
            for (int c = 0; c < 256; ++c) {
                int32_t at = pass.next[c];
                for (int part = 0; part < parts; ++part) {
                    const int32_t n = pass.offset[part][c];
                    pass.offset[part][c] = at;
                    at += kDown ? -n : n;
                }
                pass.next[c] = at;
            }
        }
    }
}

// Scans a bucket's stretch whose slots from `from` on (in scan order) are final, round after
// round until `stop` (the stretch's end in scan order); *filled is where the slots filled so far
// end, and grows with the rounds. One thread runs this; long rounds become tasks of its team.
template <bool kDown, class Lookup>
void scan_rounds(const Pass& pass, int from, int stop, const int32_t* filled, const Lookup& lookup) {
    while (kDown ? from > stop : from < stop) {
        const int end = *filled;
        const int length = kDown ? from - end : end - from;
        if (length <= 0) break;  // cannot happen: every slot is filled before it is scanned
        if (pass.parts == 1 || length < kSharedMinimum) {
            // on until the bucket stops refilling, which is the stretch's end
            scan_alone<kDown>(pass, from, filled, lookup);
            return;
        }
        scan_shared<kDown>(pass, kDown ? end : from, kDown ? from : end, lookup);
        from = end;
    }
}

void induce_b(const BssLayout& layout, Pass& pass, int32_t* next) {
    const int symbols = layout.symbols;
    for (int j0 = symbols - 1; j0 >= 0; --j0) {
        const int c0 = layout.symbol[j0];
        const int lo = layout.bStart[c0], hi = layout.charStart[c0 + 1];
        if (lo == hi) continue;
        for (int j1 = 0; j1 <= j0; ++j1) {
            const int pair = layout.row[j1] + j0 - j1;
            next[layout.symbol[j1]] = layout.pairStart[pair] + layout.pairCountB[pair];
        }
        // The B* suffixes and the pairs (c0, c1 > c0) are final; pair (c0, c0), the first,
        // fills from its end leftwards as runs of c0 come up.
        const BLookup lookup{pass.T, c0};
        const int runsEnd = layout.pairStart[layout.row[j0]] + layout.pairCountB[layout.row[j0]];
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
    Pass pass{T, SA, found, offset, next, threads};
#pragma omp parallel num_threads(threads) if (threads > 1)
#pragma omp single
    {
        pass.parts = omp_get_num_threads();
        induce_b(layout, pass, next);
    }

    for (int c = 0; c < 256; ++c) next[c] = layout.charStart[c];
    SA[next[T[n - 1]]++] = n - 1;  // the shortest suffix comes first in its bucket
#pragma omp parallel num_threads(threads) if (threads > 1)
#pragma omp single
    {
        pass.parts = omp_get_num_threads();
        induce_a(layout, pass, next);
    }
    std::free(found);
    std::free(offset);
    return true;
}

// Sorting the B* substrings: multikey quicksort, seven bytes a step, each pair bucket and each
// large part an OpenMP task of its own. A part that splits badly too often is heap-sorted, so
// no input costs more than O(k log k) comparisons per depth. A substring's total length is
// bounded by the distance to the next B* position, so the depths sum to O(n).
#include <algorithm>
#include <cstring>
#include <vector>

#include "bsclib/bsc_suffix_sort_parts.h"

namespace {

constexpr int kInsertionMax = 16;
constexpr int kTaskMin = 1 << 13;
constexpr int kCacheMax = 1 << 15;
constexpr int kHugePart = 1 << 20;
constexpr int kPrefetch = 16;  // slots ahead whose text is fetched while keys are read
constexpr int kKeyBytes = 7;
constexpr int kFullCode = 15;
constexpr int kRawDepth = 128;

struct Substrings {
    const unsigned char* T;
    int n;
    int32_t* pos;
    uint32_t* len;
};

// Seven symbols from depth d of the substring at p: its bytes, zero past its end, then a code
// that tells how many belong to it: 2v + 1 for v bytes and the end (an end sorts below every
// byte), 2v for the end of the text (below every other end), kFullCode for seven bytes. Past
// the substring (raw keys) only the end of the text ends it.
inline uint64_t key_at(const Substrings& s, int32_t p, uint32_t len, int d, bool raw) {
    const int64_t rest = int64_t{s.n} - p;
    const bool last = raw || len > rest;
    const int64_t avail = (last ? rest : int64_t{len}) - d;
    uint64_t w = 0;
    if (avail >= kKeyBytes) {
        if (rest - d >= 8) {
            std::memcpy(&w, s.T + p + d, 8);
            w = __builtin_bswap64(w) >> 8;
        } else {
            for (int t = 0; t < kKeyBytes; ++t) w = w << 8 | s.T[p + d + t];
        }
        return w << 4 | kFullCode;
    }
    const int v = avail > 0 ? static_cast<int>(avail) : 0;
    for (int t = 0; t < v; ++t) w |= uint64_t{s.T[p + d + t]} << (8 * (kKeyBytes - 1 - t));
    return w << 4 | static_cast<uint64_t>(2 * v + (last ? 0 : 1));
}

inline uint64_t key_of(const Substrings& s, int i, int d, bool raw) { return key_at(s, s.pos[i], s.len[i], d, raw); }

// Equal keys that end a substring go on as raw keys from the same depth, up to kRawDepth:
// among equal substrings the suffixes that follow decide, and comparing them here leaves far
// fewer ties for the doubling stage. Returns whether the equal keys need a deeper look, and
// moves d and raw on to it.
inline bool go_deeper(uint64_t key, int* d, bool* raw) {
    if ((key & 15) == kFullCode) {
        *d += kKeyBytes;
        return !*raw || *d < kRawDepth;
    }
    if ((key & 1) == 0 || *raw || *d >= kRawDepth) return false;
    *raw = true;
    return true;
}

// -1, 0 or 1 as substring (p, len) sorts before, with or after slot j, both equal below d.
int compare(const Substrings& s, int32_t p, uint32_t len, int j, int d, bool raw) {
    for (;;) {
        const uint64_t a = key_at(s, p, len, d, raw), b = key_of(s, j, d, raw);
        if (a != b) return a < b ? -1 : 1;
        if (!go_deeper(a, &d, &raw)) return 0;
    }
}

inline void swap_slots(const Substrings& s, int i, int j) {
    std::swap(s.pos[i], s.pos[j]);
    std::swap(s.len[i], s.len[j]);
}

// Right to left, so that each comparison still reads unmarked lengths.
void mark_equal_neighbours(const Substrings& s, int lo, int hi, int d, bool raw) {
    for (int i = hi - 1; i > lo; --i) {
        if (compare(s, s.pos[i], s.len[i], i - 1, d, raw) == 0) s.len[i] |= kBssSameAsPrevious;
    }
}

// Equal substrings (long copies, mostly) are compared to the end of their keys: the insertion
// notes which slot equals the one before it, so that none is compared twice. An insertion
// never lands between two equal slots, so the notes stay true as slots move.
void insertion_sort(const Substrings& s, int lo, int hi, int d, bool raw) {
    bool same[kInsertionMax] = {};
    for (int i = lo + 1; i < hi; ++i) {
        const int32_t p = s.pos[i];
        const uint32_t len = s.len[i];
        int j = i, order = -1;
        for (; j > lo && (order = compare(s, p, len, j - 1, d, raw)) < 0; --j) {
            s.pos[j] = s.pos[j - 1];
            s.len[j] = s.len[j - 1];
            same[j - lo] = same[j - 1 - lo];
        }
        s.pos[j] = p;
        s.len[j] = len;
        same[j - lo] = j > lo && order == 0;
    }
    for (int i = lo + 1; i < hi; ++i) {
        if (same[i - lo]) s.len[i] |= kBssSameAsPrevious;
    }
}

void sift_down(const Substrings& s, int lo, int root, int size, int d, bool raw) {
    for (;;) {
        int child = 2 * root + 1;
        if (child >= size) return;
        if (child + 1 < size && compare(s, s.pos[lo + child], s.len[lo + child], lo + child + 1, d, raw) < 0) ++child;
        if (compare(s, s.pos[lo + root], s.len[lo + root], lo + child, d, raw) >= 0) return;
        swap_slots(s, lo + root, lo + child);
        root = child;
    }
}

void heap_sort(const Substrings& s, int lo, int hi, int d, bool raw) {
    const int size = hi - lo;
    for (int root = size / 2 - 1; root >= 0; --root) sift_down(s, lo, root, size, d, raw);
    for (int end = size - 1; end > 0; --end) {
        swap_slots(s, lo, lo + end);
        sift_down(s, lo, 0, end, d, raw);
    }
    mark_equal_neighbours(s, lo, hi, d, raw);
}

inline uint64_t median3(uint64_t a, uint64_t b, uint64_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

template <class Key>
uint64_t choose_pivot(const Key& key, int lo, int hi) {
    const int size = hi - lo, mid = lo + size / 2;
    if (size < 512) return median3(key(lo), key(mid), key(hi - 1));
    const int step = size / 8;
    return median3(median3(key(lo), key(lo + step), key(lo + 2 * step)),
                   median3(key(mid - step), key(mid), key(mid + step)),
                   median3(key(hi - 1 - 2 * step), key(hi - 1 - step), key(hi - 1)));
}

int split_budget(int size) {
    int bits = 0;
    while ((1 << bits) < size) ++bits;
    return 2 * bits + 4;
}

struct Part {
    int lo, hi, depth, budget;
    bool raw;
    bool keysKept;  // the keys at this depth are in the task's cache
};

void sort_parts(Substrings s, Part first);

void defer(const Substrings& s, const Part& part, std::vector<Part>* stack) {
    if (part.hi - part.lo < 2) return;
    if (part.hi - part.lo < kTaskMin) {
        stack->push_back(part);
        return;
    }
#pragma omp task default(none) firstprivate(s, part)
    sort_parts(s, part);
}

// A part of at most kCacheMax slots keeps every slot's current key beside it, so that the
// splits below it read the text only when they go deeper: the stack is last in, first out, so
// all parts inside such a part come before any outside it.
void sort_parts(Substrings s, Part first) {
    std::vector<Part> stack{first};
    std::vector<uint64_t> cache;
    int cacheLo = 0, cacheHi = 0;  // the slots whose keys are cached
    while (!stack.empty()) {
        Part r = stack.back();
        stack.pop_back();
        const int size = r.hi - r.lo;
        if (size < 2) continue;
        if (size <= kInsertionMax) {
            insertion_sort(s, r.lo, r.hi, r.depth, r.raw);
            continue;
        }
        if (r.budget == 0) {
            heap_sort(s, r.lo, r.hi, r.depth, r.raw);
            continue;
        }
        bool cached = r.lo >= cacheLo && r.hi <= cacheHi;
        if (!cached && size <= kCacheMax) {
            cacheLo = r.lo;
            cacheHi = r.hi;
            cache.resize(static_cast<size_t>(size));
            cached = true;
            r.keysKept = false;
        }
        if (cached && !r.keysKept) {
            for (int i = r.lo; i < r.hi; ++i) {
                if (i + kPrefetch < r.hi) __builtin_prefetch(s.T + s.pos[i + kPrefetch] + r.depth);
                cache[i - cacheLo] = key_of(s, i, r.depth, r.raw);
            }
        }
        auto key = [&](int i) { return cached ? cache[i - cacheLo] : key_of(s, i, r.depth, r.raw); };
        auto swap = [&](int i, int j) {
            swap_slots(s, i, j);
            if (cached) std::swap(cache[i - cacheLo], cache[j - cacheLo]);
        };
        const uint64_t pivot = choose_pivot(key, r.lo, r.hi);
        int lt = r.lo, gt = r.hi, i = r.lo;
        while (i < gt) {
            if (!cached && i + kPrefetch < gt) __builtin_prefetch(s.T + s.pos[i + kPrefetch] + r.depth);
            const uint64_t k = key(i);
            if (k < pivot) {
                swap(lt++, i++);
            } else if (k > pivot) {
                swap(i, --gt);
            } else {
                ++i;
            }
        }
        int depth = r.depth;
        bool raw = r.raw;
        // A huge part that raw keys hardly split (only suffixes near the end of the text leave
        // it) is a long period: doubling sorts it, or hands the text back, without the deeper
        // levels.
        const bool period = r.raw && size >= kHugePart && size - (gt - lt) < size / 1024;
        if (!period && go_deeper(pivot, &depth, &raw)) {
            defer(s, Part{lt, gt, depth, split_budget(gt - lt), raw, false}, &stack);
        } else {
            for (int j = lt + 1; j < gt; ++j) s.len[j] |= kBssSameAsPrevious;
        }
        defer(s, Part{r.lo, lt, r.depth, r.budget - 1, r.raw, cached}, &stack);
        defer(s, Part{gt, r.hi, r.depth, r.budget - 1, r.raw, cached}, &stack);
    }
}

}  // namespace

void bss_sort_substrings(const unsigned char* T, int n, int32_t* positions, uint32_t* lengths,
                         const int32_t* bucketStart, int buckets) {
    const Substrings s{T, n, positions, lengths};
    // Large buckets first, each a task; the small ones in runs of about kTaskMin slots.
    std::vector<int> large;
    for (int b = 0; b < buckets; ++b) {
        if (bucketStart[b + 1] - bucketStart[b] >= kTaskMin) large.push_back(b);
    }
    std::sort(large.begin(), large.end(), [&](int a, int b) {
        return bucketStart[a + 1] - bucketStart[a] > bucketStart[b + 1] - bucketStart[b];
    });
#pragma omp parallel if (bss_parallel(n)) default(none) shared(s, large, bucketStart, buckets)
#pragma omp single
    {
        for (const int b : large) {
            const Part part{bucketStart[b], bucketStart[b + 1], 2, split_budget(bucketStart[b + 1] - bucketStart[b]), false, false};
#pragma omp task default(none) firstprivate(s, part)
            sort_parts(s, part);
        }
        for (int first = 0; first < buckets;) {
            int last = first;
            int slots = 0;
            for (; last < buckets && slots < kTaskMin; ++last) {
                const int size = bucketStart[last + 1] - bucketStart[last];
                if (size < kTaskMin) slots += size;
            }
#pragma omp task default(none) firstprivate(s, first, last) shared(bucketStart)
            for (int b = first; b < last; ++b) {
                const int size = bucketStart[b + 1] - bucketStart[b];
                if (size >= 2 && size < kTaskMin) sort_parts(s, Part{bucketStart[b], bucketStart[b + 1], 2, split_budget(size), false, false});
            }
            first = last;
        }
    }
}

// The parallel suffix sorter, stage by stage: classify every suffix and count the buckets
// (text chunks in parallel); bucket the B* suffixes by their first two bytes and sort them by
// substring (and a little beyond); name what is still tied and sort the string of names by
// prefix doubling; put the sorted B* suffixes in place and induce all others. Texts whose names
// repeat in long periods go to libdivsufsort instead. The array itself holds the B* positions
// and substring lengths, later their order and groups (and in the rest of it, the doubling's
// lists of unsorted groups); besides it the sorter keeps one bit per
// text byte marking the B* positions, a count per 64 of them, and per-chunk bucket counts.
#include "bsclib/bsc_suffix_sort.h"

#include <divsufsort.h>
#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_suffix_sort_parts.h"
#include "bsclib/libbsc.h"

namespace {

// Text chunks of the classification: 64-byte aligned, so that no two share a word of the B*
// bitmap, and few, since each keeps two tables of bucket counts.
constexpr int kMaxChunks = 8;
constexpr int kChunkMinimum = 1 << 20;
// sort_suffixes' answer for a text it hands over to libdivsufsort.
constexpr int kPeriodic = 1;
constexpr int kManyNames = 1 << 16;
// Slices of the sorted substrings named in parallel.
constexpr int kMaxPieces = 64;

struct Chunk {
    int lo, hi;
    int32_t* bstar;   // per pair: the chunk's B* count, then its next write slot
    int32_t* countB;  // per pair: the chunk's B suffixes
    int bstarCount;
    int firstBstar;  // n when none
};

struct Sorter {
    const unsigned char* T;
    int32_t* SA;
    int n;
    int m;  // B* suffixes
    uint64_t* bstarBits;
    int32_t* bstarBefore;  // B* positions before each bitmap word
    int chunkCount;
    Chunk chunk[kMaxChunks];
    BssLayout* layout;
    int buckets;           // pairs with B* suffixes
    int32_t* bucketPair;   // each such pair, in order
    int32_t* bucketStart;  // its first B* slot, and m at the end
};

int word_count(int n) { return (n + 63) / 64; }

// A suffix is B when the first byte after it that differs from its own is greater.
bool is_b_suffix(const unsigned char* T, int n, int i) {
    int j = i + 1;
    while (j < n && T[j] == T[i]) ++j;
    return j < n && T[j] > T[i];
}

// The bytes that occur, their ranks and bucket starts.
void count_bytes(const unsigned char* T, int n, BssLayout* layout) {
    int32_t count[256] = {0};
#pragma omp parallel for schedule(static) if (bss_parallel(n)) reduction(+ : count[:256])
    for (int i = 0; i < n; ++i) ++count[T[i]];
    layout->charStart[0] = 0;
    layout->symbols = 0;
    for (int c = 0; c < 256; ++c) {
        layout->charStart[c + 1] = layout->charStart[c] + count[c];
        layout->rank[c] = layout->symbols;
        if (count[c] > 0) layout->symbol[layout->symbols++] = static_cast<unsigned char>(c);
    }
    layout->row[0] = 0;
    for (int j = 0; j < layout->symbols; ++j) layout->row[j + 1] = layout->row[j] + layout->symbols - j;
}

// Right to left through the chunk: types, counts and the B* bits. The chunk's own counters are
// written once at the end: chunks lie side by side in memory.
void classify_chunk(const Sorter& s, Chunk* ch) {
    const unsigned char* T = s.T;
    const BssLayout& layout = *s.layout;
    int32_t* countB = ch->countB;
    int32_t* bstar = ch->bstar;
    uint64_t* bits = s.bstarBits;
    const int lo = ch->lo, hi = ch->hi;
    std::memset(bits + lo / 64, 0, sizeof(uint64_t) * static_cast<size_t>(word_count(hi) - lo / 64));
    bool nextB = hi < s.n && is_b_suffix(T, s.n, hi);
    int nextC = hi < s.n ? T[hi] : -1;
    int bstarCount = 0, firstBstar = s.n;
    for (int i = hi - 1; i >= lo; --i) {
        const int c = T[i];
        const bool b = c < nextC || (c == nextC && nextB);
        if (b) {
            const int pair = bss_pair(layout, c, nextC);
            ++countB[pair];
            if (!nextB) {
                ++bstar[pair];
                bits[i >> 6] |= uint64_t{1} << (i & 63);
                ++bstarCount;
                firstBstar = i;
            }
        }
        nextB = b;
        nextC = c;
    }
    ch->bstarCount = bstarCount;
    ch->firstBstar = firstBstar;
}

// Bucket starts, B* slot starts, and each chunk's first write slot per pair.
void lay_out(Sorter* s) {
    BssLayout& layout = *s->layout;
    const int symbols = layout.symbols;
    int32_t slot = 0;
    s->buckets = 0;
    for (int j0 = 0; j0 < symbols; ++j0) {
        int32_t b = 0;
        for (int pair = layout.row[j0]; pair < layout.row[j0 + 1]; ++pair) {
            int32_t countB = 0;
            const int32_t first = slot;
            for (int k = 0; k < s->chunkCount; ++k) {
                Chunk& ch = s->chunk[k];
                countB += ch.countB[pair];
                const int32_t bstar = ch.bstar[pair];
                ch.bstar[pair] = slot;
                slot += bstar;
            }
            if (slot > first) {
                s->bucketPair[s->buckets] = pair;
                s->bucketStart[s->buckets++] = first;
            }
            layout.pairCountB[pair] = countB;
            b += countB;
        }
        const int c0 = layout.symbol[j0];
        int32_t next = layout.bStart[c0] = layout.charStart[c0 + 1] - b;  // the A suffixes come first
        for (int pair = layout.row[j0]; pair < layout.row[j0 + 1]; ++pair) {
            layout.pairStart[pair] = next;
            next += layout.pairCountB[pair];
        }
    }
    s->bucketStart[s->buckets] = slot;
    s->m = slot;
}

// Writes each B* position and its substring length to its pair bucket.
void bucket_chunk(const Sorter& s, int k, int nextBstar, uint32_t* lengths) {
    const Chunk& ch = s.chunk[k];
    int next = nextBstar;
    int rank = 0;
    for (int k2 = 0; k2 < k; ++k2) rank += s.chunk[k2].bstarCount;
    for (int w = ch.lo / 64; w < word_count(ch.hi); ++w) {
        s.bstarBefore[w] = rank;
        rank += __builtin_popcountll(s.bstarBits[w]);
    }
    for (int w = word_count(ch.hi) - 1; w >= ch.lo / 64; --w) {
        for (uint64_t bits = s.bstarBits[w]; bits != 0;) {
            const int bit = 63 - __builtin_clzll(bits);
            bits &= ~(uint64_t{1} << bit);
            const int p = w * 64 + bit;
            const int32_t slot = ch.bstar[bss_pair(*s.layout, s.T[p], s.T[p + 1])]++;
            s.SA[slot] = p;
            lengths[slot] = static_cast<uint32_t>(next < s.n ? next - p + 2 : s.n - p + 1);
            next = p;
        }
    }
}

inline int bstar_index(const Sorter& s, int p) {
    const uint64_t below = s.bstarBits[p >> 6] & ((uint64_t{1} << (p & 63)) - 1);
    return s.bstarBefore[p >> 6] + __builtin_popcountll(below);
}

// From sorted substrings to the reduced problem: order[slot] = B* index, or minus the length of
// a stretch of runs of one (sorted already), group[index] = the last slot of its run of equal
// substrings. Returns the number of runs.
int name_substrings(const Sorter& s) {
    const int m = s.m;
    uint32_t* order = reinterpret_cast<uint32_t*>(s.SA);
    const uint32_t* lengths = order + m;
    const int pieces = std::min(kMaxPieces, omp_get_max_threads());
#pragma omp parallel for schedule(static) if (bss_parallel(m)) default(none) shared(s, order, lengths, m)
    for (int i = 0; i < m; ++i) order[i] = static_cast<uint32_t>(bstar_index(s, s.SA[i])) | (lengths[i] & kBssSameAsPrevious);

    // A run may cross pieces: each piece's tail belongs to the run that ends just before the
    // first run start after the piece.
    int32_t firstStart[kMaxPieces], tailEnd[kMaxPieces];
    auto piece_lo = [&](int k) { return static_cast<int>(int64_t{m} * k / pieces); };
#pragma omp parallel for schedule(static) if (bss_parallel(m)) default(none) shared(order, firstStart, piece_lo, pieces, m)
    for (int k = 0; k < pieces; ++k) {
        int i = piece_lo(k);
        const int hi = piece_lo(k + 1);
        while (i < hi && (order[i] & kBssSameAsPrevious)) ++i;
        firstStart[k] = i < hi ? i : -1;
    }
    int nextStart = m;
    for (int k = pieces - 1; k >= 0; --k) {
        tailEnd[k] = nextStart - 1;
        if (firstStart[k] >= 0) nextStart = firstStart[k];
    }
    int32_t* group = s.SA + m;
    int runs = 0;
#pragma omp parallel for schedule(static) if (bss_parallel(m)) default(none) shared(order, group, tailEnd, piece_lo, pieces) \
    reduction(+ : runs)
    for (int k = 0; k < pieces; ++k) {
        int32_t last = tailEnd[k];
        uint32_t sorted = 0;  // runs of one from i on, which the doubling stage skips at once
        for (int i = piece_lo(k + 1) - 1; i >= piece_lo(k); --i) {
            const uint32_t v = order[i] & ~kBssSameAsPrevious;
            group[v] = last;
            const bool runStart = !(order[i] & kBssSameAsPrevious);
            sorted = runStart && last == i ? sorted + 1 : 0;
            order[i] = sorted > 0 ? 0u - sorted : v;
            if (runStart) {
                last = i - 1;
                ++runs;
            }
        }
    }
    return runs;
}

// SA[rank] = position of each B* suffix, from the ranks in group[].
void order_bstar(const Sorter& s) {
    const int32_t* rank = s.SA + s.m;
    const int words = word_count(s.n);
#pragma omp parallel for schedule(static) if (bss_parallel(s.n)) default(none) shared(s, rank, words)
    for (int w = 0; w < words; ++w) {
        int index = s.bstarBefore[w];
        for (uint64_t bits = s.bstarBits[w]; bits != 0; bits &= bits - 1) {
            s.SA[rank[index++]] = w * 64 + __builtin_ctzll(bits);
        }
    }
}

// Moves each pair's sorted B* suffixes to the start of its B bucket (never leftwards, so from
// the last pair down) and empties every other slot.
void place_bstar(const Sorter& s) {
    const BssLayout& layout = *s.layout;
    for (int b = s.buckets - 1; b >= 0; --b) {
        const int32_t from = s.bucketStart[b], to = layout.pairStart[s.bucketPair[b]];
        if (to != from) std::memmove(s.SA + to, s.SA + from, sizeof(int32_t) * static_cast<size_t>(s.bucketStart[b + 1] - from));
    }
    // Every slot after one pair's B* suffixes and before the next pair's is empty.
    const int buckets = s.buckets, n = s.n;
#pragma omp parallel for schedule(dynamic, 64) if (bss_parallel(n))
    for (int b = 0; b <= buckets; ++b) {
        const int32_t from = b == 0 ? 0 : layout.pairStart[s.bucketPair[b - 1]] + s.bucketStart[b] - s.bucketStart[b - 1];
        const int32_t to = b == buckets ? n : layout.pairStart[s.bucketPair[b]];
        std::fill(s.SA + from, s.SA + to, kBssEmpty);
    }
}

// The chunks' count tables live only while the B* suffixes are put in their buckets.
bool classify_and_bucket(Sorter* s) {
    const size_t pairs = static_cast<size_t>(bss_pairs(*s->layout));
    int32_t* counts = static_cast<int32_t*>(std::calloc(pairs * 2 * static_cast<size_t>(s->chunkCount), sizeof(int32_t)));
    if (counts == nullptr) return false;
    for (int k = 0; k < s->chunkCount; ++k) {
        s->chunk[k].bstar = counts + static_cast<size_t>(2 * k) * pairs;
        s->chunk[k].countB = s->chunk[k].bstar + pairs;
    }
    // The array is usually fresh memory: its pages are faulted in here by all threads at once
    // rather than one by one at random by the bucketing below.
    int32_t* SA = s->SA;
    const int n = s->n;
#pragma omp parallel for schedule(static) if (bss_parallel(n))
    for (int i = 0; i < n; ++i) SA[i] = 0;
    const int count = s->chunkCount;
#pragma omp parallel for schedule(static) if (count > 1) default(none) shared(s, count)
    for (int k = 0; k < count; ++k) classify_chunk(*s, &s->chunk[k]);
    lay_out(s);
    int nextBstar[kMaxChunks];
    int next = s->n;
    for (int k = count - 1; k >= 0; --k) {
        nextBstar[k] = next;
        if (s->chunk[k].bstarCount > 0) next = s->chunk[k].firstBstar;
    }
    uint32_t* lengths = reinterpret_cast<uint32_t*>(s->SA + s->m);
#pragma omp parallel for schedule(static) if (count > 1) default(none) shared(s, count, nextBstar, lengths)
    for (int k = 0; k < count; ++k) bucket_chunk(*s, k, nextBstar[k], lengths);
    std::free(counts);
    return true;
}

// Most B* suffixes share their name with others, and the names are too many to list: the
// text is mostly copies of long stretches of itself, which doubling would go over some twenty
// times, scanning all names each time.
bool mostly_copies(int names, int m) { return names < m / 2 && names > std::max(kManyNames, m / 32); }

// LIBBSC_NO_ERROR, LIBBSC_NOT_ENOUGH_MEMORY, or kPeriodic when the names repeat in periods too
// long for doubling.
int sort_suffixes(Sorter* s) {
    if (!classify_and_bucket(s)) return LIBBSC_NOT_ENOUGH_MEMORY;
    if (s->m > 0) {
        bss_sort_substrings(s->T, s->n, s->SA, reinterpret_cast<uint32_t*>(s->SA + s->m), s->bucketStart, s->buckets);
        const int names = name_substrings(*s);
        if (names < s->m && (mostly_copies(names, s->m) || !bss_sort_reduced(s->SA, s->SA + s->m, s->m, s->SA + 2 * s->m, s->n - 2 * s->m))) {
            return kPeriodic;
        }
        order_bstar(*s);
    }
    place_bstar(*s);
    return bss_induce(s->T, s->SA, s->n, *s->layout) ? LIBBSC_NO_ERROR : LIBBSC_NOT_ENOUGH_MEMORY;
}

}  // namespace

int bsc_suffix_sort_parallel(const unsigned char* T, int32_t* SA, int n) {
    if (n <= 1) {
        if (n == 1) SA[0] = 0;
        return LIBBSC_NO_ERROR;
    }
    BssLayout layout;
    count_bytes(T, n, &layout);
    const size_t pairs = static_cast<size_t>(bss_pairs(layout));
    Sorter s{};
    s.T = T;
    s.SA = SA;
    s.n = n;
    s.layout = &layout;
    s.chunkCount = std::max(1, std::min({kMaxChunks, omp_get_max_threads(), n / kChunkMinimum}));
    const int words = word_count(n);
    int32_t* pairTables = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (4 * pairs + 1)));
    s.bstarBits = static_cast<uint64_t*>(std::malloc(sizeof(uint64_t) * static_cast<size_t>(words)));
    s.bstarBefore = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(words)));
    int result = LIBBSC_NOT_ENOUGH_MEMORY;
    if (pairTables != nullptr && s.bstarBits != nullptr && s.bstarBefore != nullptr) {
        layout.pairStart = pairTables;
        layout.pairCountB = pairTables + pairs;
        s.bucketPair = pairTables + 2 * pairs;
        s.bucketStart = pairTables + 3 * pairs;
        for (int k = 0; k < s.chunkCount; ++k) {
            Chunk& ch = s.chunk[k];
            ch.lo = static_cast<int>(int64_t{words} * k / s.chunkCount) * 64;
            ch.hi = std::min(n, static_cast<int>(int64_t{words} * (k + 1) / s.chunkCount) * 64);
        }
        result = sort_suffixes(&s);
    }
    std::free(pairTables);
    std::free(s.bstarBits);
    std::free(s.bstarBefore);
    // Long periods: libdivsufsort's sort of tandem repeats handles them far better.
    if (result == kPeriodic) result = divsufsort(T, SA, n) == 0 ? LIBBSC_NO_ERROR : LIBBSC_NOT_ENOUGH_MEMORY;
    return result;
}

int bsc_suffix_sort(const unsigned char* T, int32_t* SA, int n, int features) {
    // Inside a parallel region that may not nest, a new team would have one thread only.
    const bool threads = omp_get_max_threads() > 1 && omp_get_active_level() < omp_get_max_active_levels();
    const bool parallel = (features & LIBBSC_FEATURE_MULTITHREADING) != 0 && n >= kBscParallelSortMinimum && threads;
    if (parallel || n == 0) return bsc_suffix_sort_parallel(T, SA, n);
    return divsufsort(T, SA, n) == 0 ? LIBBSC_NO_ERROR : LIBBSC_NOT_ENOUGH_MEMORY;
}

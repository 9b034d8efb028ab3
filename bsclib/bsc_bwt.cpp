// Burrows-Wheeler sorter. Forward: the suffix array (bsc_suffix_sort), read to write the last
// column (leaving out the end-of-text row, whose place is the primary index, as divbwt does)
// and to note the rows of the sampled positions k * 2^shift (bsc_bwt_column). Inverse:
// one pass builds, for every sorted row, the row that follows it in the text together with
// the row's byte (one uint32 each below 2^24 bytes); then one walk per sampled stretch, all
// interleaved, writes the text straight into the block. With the multithreading feature the
// passes over the array or the block run on slices of it, and the walks are shared out, a
// run of them per thread.
// Each walk must end where the next starts and the last at the end-of-text row, reached
// exactly once: a transform that is not one is refused.
#include "bsclib/bsc_bwt.h"

#include <divsufsort.h>

#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_block_header_require.h"
#include "bsclib/bsc_bwt_column.h"
#include "bsclib/bsc_sort_rows.h"
#include "bsclib/bsc_suffix_sort.h"
#include "bsclib/bsc_threads.h"
#include "bsclib/libbsc.h"

namespace {

constexpr int kMaxWalks = kBscBwtMaxSamples + 1;

// Sampled positions are the multiples of 2^shift: at least 32 KiB apart, at most 63 of them.
int sample_shift(int n) {
    int bits = 0;
    while (bits < 31 && (int64_t{1} << bits) < n) ++bits;
    return bits - 6 > 15 ? bits - 6 : 15;
}

// Row 0 is the end-of-text row; starts are the bucket starts of rows 1..n. Walk k writes
// block[k << shift ..) from row start[k] and leaves its last row in end[k]; this runs walks
// [first, last), interleaved, and returns how often they reached the end-of-text row.
template <bool kPacked>
int walk_range(const uint32_t* rows, const int starts[257], unsigned char* block, int n,
               const uint32_t* start, uint32_t* end, int first, int last, int walks, int shift) {
    uint32_t row[kMaxWalks];
    const int count = last - first;
    for (int k = 0; k < count; ++k) row[k] = start[first + k];
    const int lastLength = n - ((walks - 1) << shift);
    const bool holdsLast = last == walks;
    const int longest = holdsLast && count == 1 ? lastLength : 1 << shift;
    unsigned char* out = block + (static_cast<size_t>(first) << shift);
    int endsSeen = 0;
    for (int t = 0; t < longest; ++t) {
        const int active = holdsLast && t >= lastLength ? count - 1 : count;
        for (int k = 0; k < active; ++k) {
            const uint32_t current = row[k];
            const uint32_t v = rows[current];
            unsigned char& byte = out[(static_cast<size_t>(k) << shift) + t];
            if (kPacked) {
                byte = static_cast<unsigned char>(v);
                row[k] = v >> 8;
            } else {
                byte = bsc_bucket_byte(starts, static_cast<int>(current) - 1);
                row[k] = v;
            }
            endsSeen += row[k] == 0;
        }
    }
    for (int k = 0; k < count; ++k) end[first + k] = row[k];
    return endsSeen;
}

// The block cut into `slices` equal slices (at least 64 KiB each but for a short block, at
// most kMaxSlices), so that the passes over it run one slice per thread.
constexpr int kMaxSlices = 64;
constexpr int kMinSliceBits = 16;

int slice_count(int n, int threads) {
    int slices = n >> kMinSliceBits;
    if (slices > threads) slices = threads;
    if (slices > kMaxSlices) slices = kMaxSlices;
    return slices > 1 ? slices : 1;
}

// The steps of the inverse below are worksharing loops of the one parallel region that
// decode_rows opens for the block (its threads wait at the region's end only once).
//
// The last column with the end-of-text byte back at the primary index: column slot j holds
// block[j] before it and block[j - 1] after it. Each slot's byte takes the next free row of
// its bucket, and that row is followed in the text by the row of slot j. The rows a slice
// takes in a bucket follow those of the slices before it, so each slice starts from its own
// counts: first every slice counts its bytes into next[slice]...
void count_slices(const unsigned char* block, int n, int (*next)[256], int slices) {
#pragma omp for schedule(static)
    for (int s = 0; s < slices; ++s) {
        int count[256] = {0};  // local: the compiler keeps it apart from the block
        const int stop = bsc_slice_begin(n, slices, s + 1);
        for (int i = bsc_slice_begin(n, slices, s); i < stop; ++i) ++count[block[i]];
        std::memcpy(next[s], count, sizeof(count));
    }
}

// ... then, on one thread, the counts become each slice's first row per bucket, and starts
// the bucket starts as bsc_bucket_starts gives them...
void slice_rows(int (*next)[256], int slices, int starts[257]) {
    starts[0] = 0;
    for (int c = 0; c < 256; ++c) {
        int row = starts[c] + 1;
        for (int s = 0; s < slices; ++s) {
            const int count = next[s][c];
            next[s][c] = row;
            row += count;
        }
        starts[c + 1] = row - 1;
    }
}

// ... and every slice links its slots to their rows.
template <bool kPacked>
void link_slices(const unsigned char* block, int n, int primaryIndex, uint32_t* rows,
                 int (*next)[256], int slices) {
#pragma omp for schedule(static)
    for (int s = 0; s < slices; ++s) {
        int slot[256];  // local, as rows cannot overwrite it
        std::memcpy(slot, next[s], sizeof(slot));
        const int stop = bsc_slice_begin(n, slices, s + 1);
        for (int i = bsc_slice_begin(n, slices, s); i < stop; ++i) {
            const unsigned char c = block[i];
            const uint32_t j = static_cast<uint32_t>(i < primaryIndex ? i : i + 1);
            rows[slot[c]++] = kPacked ? j << 8 | c : j;
        }
    }
}

// The walks shared out in `teams` runs of neighbouring walks; adds to endsSeen how often they
// reached the end-of-text row.
template <bool kPacked>
void walk_teams(const uint32_t* rows, const int starts[257], unsigned char* block, int n,
                const uint32_t* start, uint32_t* end, int walks, int shift, int teams,
                int& endsSeen) {
#pragma omp for schedule(static)
    for (int t = 0; t < teams; ++t) {
        const int seen = walk_range<kPacked>(rows, starts, block, n, start, end,
                                             walks * t / teams, walks * (t + 1) / teams, walks,
                                             shift);
#pragma omp atomic
        endsSeen += seen;
    }
}

template <bool kPacked>
int decode_rows(unsigned char* block, int n, int primaryIndex, const uint32_t* sampleRows,
                int threads) {
    if (n == 0) {
        BSC_REQUIRE(primaryIndex == 0);
        return LIBBSC_NO_ERROR;
    }
    BSC_REQUIRE(primaryIndex >= 1 && primaryIndex <= n);
    uint32_t start[kMaxWalks];
    const int walks = 1 + bsc_bwt_sample_count(n);
    start[0] = static_cast<uint32_t>(primaryIndex);
    for (int k = 1; k < walks; ++k) start[k] = sampleRows[k - 1];
    for (int k = 0; k < walks; ++k) {
        BSC_REQUIRE(start[k] >= 1 && start[k] <= static_cast<uint32_t>(n));
    }
    const int slices = slice_count(n, threads);
    uint32_t* rows = static_cast<uint32_t*>(std::malloc((static_cast<size_t>(n) + 1) * 4));
    int(*next)[256] = static_cast<int(*)[256]>(std::malloc(sizeof(int[256]) * slices));
    if (rows == nullptr || next == nullptr) {
        std::free(rows);
        std::free(next);
        return LIBBSC_NOT_ENOUGH_MEMORY;
    }
    const int teams = threads < walks ? threads : walks;
    const int team = teams > slices ? teams : slices;
    int starts[257];
    uint32_t end[kMaxWalks];
    int endsSeen = 0;
#pragma omp parallel num_threads(team) if (team > 1)
    {
        count_slices(block, n, next, slices);
#pragma omp single
        {
            slice_rows(next, slices, starts);
            rows[0] = 0;  // a walk that reaches the end-of-text row stays there
        }
        link_slices<kPacked>(block, n, primaryIndex, rows, next, slices);
        walk_teams<kPacked>(rows, starts, block, n, start, end, walks, sample_shift(n), teams,
                            endsSeen);
    }
    std::free(next);
    std::free(rows);
    // The walks must join up: each ends where the next starts, the last at the end of text.
    for (int k = 0; k + 1 < walks; ++k) BSC_REQUIRE(end[k] == start[k + 1]);
    BSC_REQUIRE(end[walks - 1] == 0 && endsSeen == 1);
    return LIBBSC_NO_ERROR;
}

}  // namespace

int bsc_bwt_sample_count(int n) { return n > 0 ? (n - 1) >> sample_shift(n) : 0; }

int bsc_bwt_encode(unsigned char* block, int n, uint32_t* sampleRows, int features) {
    if (n == 0) return 0;
    saidx_t* suffixes = static_cast<saidx_t*>(std::malloc(static_cast<size_t>(n) * sizeof(saidx_t)));
    if (suffixes == nullptr) return LIBBSC_NOT_ENOUGH_MEMORY;
    if (bsc_suffix_sort(block, suffixes, n, features) != LIBBSC_NO_ERROR) {
        std::free(suffixes);
        return LIBBSC_NOT_ENOUGH_MEMORY;
    }
    const int primaryIndex = bsc_bwt_column(block, suffixes, n, sample_shift(n), sampleRows,
                                            bsc_block_threads(features));
    std::free(suffixes);
    return primaryIndex;
}

int bsc_bwt_decode(unsigned char* block, int n, int primaryIndex, const uint32_t* sampleRows,
                   int features) {
    const int threads = bsc_block_threads(features);
    if (n <= kBscPackedRowsLimit) {
        return decode_rows<true>(block, n, primaryIndex, sampleRows, threads);
    }
    return decode_rows<false>(block, n, primaryIndex, sampleRows, threads);
}

int bsc_bwt_decode_wide(unsigned char* block, int n, int primaryIndex, const uint32_t* sampleRows,
                        int features) {
    return decode_rows<false>(block, n, primaryIndex, sampleRows, bsc_block_threads(features));
}

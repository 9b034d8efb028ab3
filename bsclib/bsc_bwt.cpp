// Burrows-Wheeler sorter. Forward: the suffix array (bsc_suffix_sort), read to write the last
// column (leaving out the end-of-text row, whose place is the primary index, as divbwt does)
// and to note the rows of the sampled positions k * 2^shift (bsc_bwt_column). Inverse:
// one pass builds, for every sorted row, the row that follows it in the text together with
// the row's byte (one uint32 each below 2^24 bytes); then one walk per sampled stretch, all
// interleaved, writes the text straight into the block. Each walk must end where the next
// starts and the last at the end-of-text row, reached exactly once: a transform that is not
// one is refused.
#include "bsclib/bsc_bwt.h"

#include <divsufsort.h>

#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_block_header_require.h"
#include "bsclib/bsc_bwt_column.h"
#include "bsclib/bsc_sort_rows.h"
#include "bsclib/bsc_suffix_sort.h"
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
// block[k << shift ..) from row start[k].
template <bool kPacked>
int walk_rows(uint32_t* rows, const int starts[257], unsigned char* block, int n,
              const uint32_t* start, int walks, int shift) {
    uint32_t row[kMaxWalks];
    for (int k = 0; k < walks; ++k) {
        BSC_REQUIRE(start[k] >= 1 && start[k] <= static_cast<uint32_t>(n));
        row[k] = start[k];
    }
    rows[0] = 0;  // a walk that reaches the end-of-text row stays there
    const int lastLength = n - ((walks - 1) << shift);
    const int longest = walks > 1 ? 1 << shift : lastLength;
    int endsSeen = 0;
    for (int t = 0; t < longest; ++t) {
        const int active = t < lastLength ? walks : walks - 1;
        for (int k = 0; k < active; ++k) {
            const uint32_t current = row[k];
            const uint32_t v = rows[current];
            unsigned char& out = block[(k << shift) + t];
            if (kPacked) {
                out = static_cast<unsigned char>(v);
                row[k] = v >> 8;
            } else {
                out = bsc_bucket_byte(starts, static_cast<int>(current) - 1);
                row[k] = v;
            }
            endsSeen += row[k] == 0;
        }
    }
    for (int k = 0; k + 1 < walks; ++k) BSC_REQUIRE(row[k] == start[k + 1]);
    BSC_REQUIRE(row[walks - 1] == 0 && endsSeen == 1);
    return LIBBSC_NO_ERROR;
}

template <bool kPacked>
int decode_rows(unsigned char* block, int n, int primaryIndex, const uint32_t* sampleRows) {
    if (n == 0) {
        BSC_REQUIRE(primaryIndex == 0);
        return LIBBSC_NO_ERROR;
    }
    BSC_REQUIRE(primaryIndex >= 1 && primaryIndex <= n);
    int starts[257];
    bsc_bucket_starts(block, n, starts);
    uint32_t* rows = static_cast<uint32_t*>(std::malloc((static_cast<size_t>(n) + 1) * 4));
    if (rows == nullptr) return LIBBSC_NOT_ENOUGH_MEMORY;

    // The last column with the end-of-text byte back at the primary index: column slot j holds
    // block[j] before it and block[j - 1] after it. Each slot's byte takes the next free row of
    // its bucket, and that row is followed in the text by the row of slot j.
    int next[256];
    for (int c = 0; c < 256; ++c) next[c] = starts[c] + 1;
    for (int j = 0; j <= n; ++j) {
        if (j == primaryIndex) continue;
        const unsigned char c = block[j < primaryIndex ? j : j - 1];
        rows[next[c]++] = kPacked ? static_cast<uint32_t>(j) << 8 | c : static_cast<uint32_t>(j);
    }
    uint32_t start[kMaxWalks];
    const int walks = 1 + bsc_bwt_sample_count(n);
    start[0] = static_cast<uint32_t>(primaryIndex);
    for (int k = 1; k < walks; ++k) start[k] = sampleRows[k - 1];
    const int result = walk_rows<kPacked>(rows, starts, block, n, start, walks, sample_shift(n));
    std::free(rows);
    return result;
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
                                            (features & LIBBSC_FEATURE_MULTITHREADING) != 0);
    std::free(suffixes);
    return primaryIndex;
}

int bsc_bwt_decode(unsigned char* block, int n, int primaryIndex, const uint32_t* sampleRows) {
    if (n <= kBscPackedRowsLimit) return decode_rows<true>(block, n, primaryIndex, sampleRows);
    return decode_rows<false>(block, n, primaryIndex, sampleRows);
}

int bsc_bwt_decode_wide(unsigned char* block, int n, int primaryIndex, const uint32_t* sampleRows) {
    return decode_rows<false>(block, n, primaryIndex, sampleRows);
}

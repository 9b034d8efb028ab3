// Burrows-Wheeler sorter. Forward: libdivsufsort's divbwt in place, whose output leaves out
// the end-of-text row; the primary index says where it would stand. Inverse: one pass builds,
// for every sorted row, the row that follows it in the text together with the row's byte (one
// uint32 each when the block is below 2^24 bytes), then a walk from the primary index writes
// the text straight into the block; a walk that reaches the end-of-text row early is refused.
#include "bsclib/bsc_bwt.h"

#include <divsufsort.h>

#include <cstdint>
#include <cstdlib>

#include "bsclib/bsc_block_header_require.h"
#include "bsclib/bsc_sort_rows.h"
#include "bsclib/libbsc.h"

namespace {

// Row 0 is the end-of-text row; starts are the bucket starts of rows 1..n.
template <bool kPacked>
int walk_rows(const uint32_t* rows, const int starts[257], unsigned char* block, int n,
              int primaryIndex) {
    uint32_t row = static_cast<uint32_t>(primaryIndex);
    for (int k = 0; k < n; ++k) {
        BSC_REQUIRE(row != 0);
        const uint32_t v = rows[row];
        if (kPacked) {
            block[k] = static_cast<unsigned char>(v);
            row = v >> 8;
        } else {
            block[k] = bsc_bucket_byte(starts, static_cast<int>(row) - 1);
            row = v;
        }
    }
    BSC_REQUIRE(row == 0);
    return LIBBSC_NO_ERROR;
}

template <bool kPacked>
int decode_rows(unsigned char* block, int n, int primaryIndex) {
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
    rows[0] = 0;
    for (int j = 0; j <= n; ++j) {
        if (j == primaryIndex) continue;
        const unsigned char c = block[j < primaryIndex ? j : j - 1];
        rows[next[c]++] = kPacked ? static_cast<uint32_t>(j) << 8 | c : static_cast<uint32_t>(j);
    }
    const int result = walk_rows<kPacked>(rows, starts, block, n, primaryIndex);
    std::free(rows);
    return result;
}

}  // namespace

int bsc_bwt_encode(unsigned char* block, int n) {
    if (n == 0) return 0;
    saidx_t* workspace = static_cast<saidx_t*>(std::malloc(static_cast<size_t>(n) * sizeof(saidx_t)));
    if (workspace == nullptr) return LIBBSC_NOT_ENOUGH_MEMORY;
    const saidx_t primaryIndex = divbwt(block, block, workspace, n);
    std::free(workspace);
    return primaryIndex < 0 ? LIBBSC_NOT_ENOUGH_MEMORY : static_cast<int>(primaryIndex);
}

int bsc_bwt_decode(unsigned char* block, int n, int primaryIndex) {
    if (n <= kBscPackedRowsLimit) return decode_rows<true>(block, n, primaryIndex);
    return decode_rows<false>(block, n, primaryIndex);
}

int bsc_bwt_decode_wide(unsigned char* block, int n, int primaryIndex) {
    return decode_rows<false>(block, n, primaryIndex);
}

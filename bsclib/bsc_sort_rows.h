// Helpers shared by the inverse block sorters: the sorted column of a block is its byte
// buckets in order, so a row's byte follows from the bucket starts. Blocks below 2^24 rows
// pack a row reference and that byte in one uint32; longer ones keep the reference alone and
// look the byte up here.
#ifndef BSCLIB_BSC_SORT_ROWS_H
#define BSCLIB_BSC_SORT_ROWS_H

#include <cstdint>

// Rows of a block of at most this many bytes are packed as reference << 8 | byte.
constexpr int kBscPackedRowsLimit = 0xFFFFFF;

// starts[c]: the number of bytes below c; starts[256] = n.
inline void bsc_bucket_starts(const unsigned char* block, int n, int starts[257]) {
    int count[256] = {0};
    for (int i = 0; i < n; ++i) ++count[block[i]];
    starts[0] = 0;
    for (int c = 0; c < 256; ++c) starts[c + 1] = starts[c] + count[c];
}

// The byte whose bucket [starts[c], starts[c + 1]) holds row.
inline unsigned char bsc_bucket_byte(const int starts[257], int row) {
    int c = 0;
    for (int step = 128; step > 0; step >>= 1) {
        if (starts[c + step] <= row) c += step;
    }
    return static_cast<unsigned char>(c);
}

#endif

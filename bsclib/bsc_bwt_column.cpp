// The column in two passes, so that threads can share both: first each suffix becomes the byte
// before it (reading the block at random), then the bytes move to their rows (writing the block
// in order). Only the end-of-text row, once found, shifts the rows after it by one.
#include "bsclib/bsc_bwt_column.h"

#include <omp.h>

namespace {

constexpr int kParallelMinimum = 1 << 16;
constexpr int kAhead = 16;  // suffixes ahead whose byte is fetched while one is read

}  // namespace

int bsc_bwt_column(unsigned char* block, int32_t* suffixes, int n, int shift, uint32_t* sampleRows,
                   int threads) {
    const bool parallel = threads > 1 && n >= kParallelMinimum;
    const int32_t sampleMask = (int32_t{1} << shift) - 1;
    const unsigned char last = block[n - 1];
    int primaryIndex = 0;
#pragma omp parallel num_threads(threads) if (parallel) reduction(max : primaryIndex)
    {
        // each thread its own stretch, so that the suffixes read ahead are still suffixes
        const int parts = omp_get_num_threads(), part = omp_get_thread_num();
        const int lo = static_cast<int>(int64_t{n} * part / parts), hi = static_cast<int>(int64_t{n} * (part + 1) / parts);
        for (int i = lo; i < hi; ++i) {
            if (i + kAhead < hi) __builtin_prefetch(block + suffixes[i + kAhead] - 1);
            const int32_t s = suffixes[i];
            if (s == 0) {
                primaryIndex = i + 1;
                continue;
            }
            if ((s & sampleMask) == 0) sampleRows[(s >> shift) - 1] = static_cast<uint32_t>(i + 1);
            suffixes[i] = block[s - 1];
        }
    }
#pragma omp parallel for num_threads(threads) schedule(static) if (parallel)
    for (int i = 0; i < n; ++i) {
        if (i + 1 == primaryIndex) continue;
        block[i + 1 < primaryIndex ? i + 1 : i] = static_cast<unsigned char>(suffixes[i]);
    }
    block[0] = last;
    return primaryIndex;
}

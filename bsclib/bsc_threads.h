// How many threads the parallel parts of one block run on: with the multithreading feature,
// the calling thread's OpenMP team size (omp_get_max_threads, which the caller sets with
// omp_set_num_threads); without it, one. A block's bytes never depend on the count, so any
// block decodes on any number of threads.
#ifndef BSCLIB_BSC_THREADS_H
#define BSCLIB_BSC_THREADS_H

#include <omp.h>

#include <cstdint>

#include "bsclib/libbsc.h"

inline int bsc_block_threads(int features) {
    if ((features & LIBBSC_FEATURE_MULTITHREADING) == 0) return 1;
    const int threads = omp_get_max_threads();
    return threads > 1 ? threads : 1;
}

// Start of slice s when n items are cut into `slices` nearly equal slices (s = slices: n).
inline int bsc_slice_begin(int n, int slices, int s) {
    return static_cast<int>(static_cast<int64_t>(n) * s / slices);
}

#endif

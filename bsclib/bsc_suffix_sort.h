// Suffix sorting for the forward Burrows-Wheeler transform. The suffix array of a string is
// unique, so whichever sorter runs, the array (and with it the transform and its sample rows)
// is the same: the choice is a matter of speed only.
#ifndef BSCLIB_BSC_SUFFIX_SORT_H
#define BSCLIB_BSC_SUFFIX_SORT_H

#include <cstdint>

// Blocks shorter than this are sorted by libdivsufsort even on several threads: starting the
// threads would cost more than they save.
constexpr int kBscParallelSortMinimum = 1 << 18;

// Writes the suffix array of T[0..n) to SA[0..n) on omp_get_max_threads() threads of the
// caller. Besides SA it needs a few tables: about n / 5 bytes plus a few MiB. Returns
// LIBBSC_NO_ERROR or LIBBSC_NOT_ENOUGH_MEMORY.
int bsc_suffix_sort_parallel(const unsigned char* T, int32_t* SA, int n);

// The suffix array through the parallel sorter when the multithreading feature is on, a new
// parallel region would have more than one thread and the block is long enough; through
// libdivsufsort otherwise.
int bsc_suffix_sort(const unsigned char* T, int32_t* SA, int n, int features);

#endif

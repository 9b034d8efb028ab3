// The Burrows-Wheeler sorter: forward through libdivsufsort's suffix array, inverse of our
// own. Besides the primary index the forward transform reports the rows of a few evenly
// spaced text positions, so that the inverse can walk that many stretches of the text at once
// (the walk is bound by memory latency, and independent walks overlap their cache misses).
#ifndef BSCLIB_BSC_BWT_H
#define BSCLIB_BSC_BWT_H

#include <cstdint>

// How many sample rows a block of n bytes has: 0 up to 32 KiB, at most kBscBwtMaxSamples.
constexpr int kBscBwtMaxSamples = 63;
int bsc_bwt_sample_count(int n);

// Transforms n bytes in place; writes bsc_bwt_sample_count(n) sample rows to sampleRows and
// returns the primary index (1..n; 0 for n = 0), or LIBBSC_NOT_ENOUGH_MEMORY. With the
// multithreading feature the suffixes are sorted on the caller's OpenMP threads; the result is
// the same either way.
int bsc_bwt_encode(unsigned char* block, int n, uint32_t* sampleRows, int features);

// Restores n bytes in place from their transform, primary index and sample rows; with the
// multithreading feature on the calling thread's OpenMP team size.
// LIBBSC_NO_ERROR, LIBBSC_DATA_CORRUPT (an index out of range, or a transform that is not
// one), or LIBBSC_NOT_ENOUGH_MEMORY.
int bsc_bwt_decode(unsigned char* block, int n, int primaryIndex, const uint32_t* sampleRows,
                   int features);

// The same with the row layout of blocks longer than 2^24 bytes, whatever n (for tests).
int bsc_bwt_decode_wide(unsigned char* block, int n, int primaryIndex, const uint32_t* sampleRows,
                        int features);

#endif

// Sort transforms of order 3, 4 and 5: the rotations of the block sorted stably (by their
// start position) on their first `order` bytes, cyclically; the output is the byte before
// each rotation, and the primary index is the row of the rotation that starts the block.
// Cheaper than the Burrows-Wheeler sort: counting passes instead of suffix sorting.
#ifndef BSCLIB_BSC_ST_H
#define BSCLIB_BSC_ST_H

// Transforms n bytes in place, with the multithreading feature on the calling thread's
// OpenMP team size. Returns the primary index (0..n-1; 0 for n = 0) or
// LIBBSC_NOT_ENOUGH_MEMORY. order is 3, 4 or 5.
int bsc_st_encode(unsigned char* block, int n, int order, int features);

// Restores n bytes in place. LIBBSC_NO_ERROR, LIBBSC_DATA_CORRUPT (index out of range, or a
// transform that is not one), or LIBBSC_NOT_ENOUGH_MEMORY.
int bsc_st_decode(unsigned char* block, int n, int order, int primaryIndex);

// The same with the row layout of blocks longer than 2^24 bytes, whatever n (for tests).
int bsc_st_decode_wide(unsigned char* block, int n, int order, int primaryIndex);

#endif

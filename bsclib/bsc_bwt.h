// The Burrows-Wheeler sorter: forward through libdivsufsort, inverse of our own.
#ifndef BSCLIB_BSC_BWT_H
#define BSCLIB_BSC_BWT_H

// Transforms n bytes in place and returns the primary index (1..n; 0 for n = 0), or
// LIBBSC_NOT_ENOUGH_MEMORY.
int bsc_bwt_encode(unsigned char* block, int n);

// Restores n bytes in place from their transform and primary index. LIBBSC_NO_ERROR,
// LIBBSC_DATA_CORRUPT (index out of range, or a transform that is not one), or
// LIBBSC_NOT_ENOUGH_MEMORY.
int bsc_bwt_decode(unsigned char* block, int n, int primaryIndex);

// The same with the row layout of blocks longer than 2^24 bytes, whatever n (for tests).
int bsc_bwt_decode_wide(unsigned char* block, int n, int primaryIndex);

#endif

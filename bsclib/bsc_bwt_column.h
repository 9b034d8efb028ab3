// The last column of the Burrows-Wheeler transform, read off the suffix array.
#ifndef BSCLIB_BSC_BWT_COLUMN_H
#define BSCLIB_BSC_BWT_COLUMN_H

#include <cstdint>

// Writes over block[0..n) the byte before each row's suffix: block[n - 1] first (the row of the
// whole text), then the sorted suffixes' bytes, leaving out the end-of-text row. Notes in
// sampleRows[k - 1] the row of text position k << shift for every k >= 1, and returns the
// primary index (the row of suffix 0, counting the whole text's row as 0). suffixes is
// overwritten. Long blocks are read and written on that many OpenMP threads; the result is the
// same whatever the count.
int bsc_bwt_column(unsigned char* block, int32_t* suffixes, int n, int shift, uint32_t* sampleRows,
                   int threads);

#endif

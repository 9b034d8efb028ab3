// Placeholder until the compressing stages land: blocks under 25 bytes are stored, every
// other block is reported as not compressible.
#include "bsclib/libbsc.h"

int bsc_compress(const unsigned char* input, unsigned char* output, int n, int lzpHashSize,
                 int lzpMinLen, int blockSorter, int features) {
    (void)lzpHashSize;
    (void)lzpMinLen;
    (void)blockSorter;
    (void)features;
    if (n < 0) return LIBBSC_BAD_PARAMETER;
    if (n < 25) return bsc_store(input, output, n);
    return LIBBSC_NOT_COMPRESSIBLE;
}

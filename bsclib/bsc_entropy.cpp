// Placeholder entropy stage: a model byte 0, then the bytes as they are.
#include "bsclib/bsc_entropy.h"

#include <cstring>

#include "bsclib/libbsc.h"

int bsc_entropy_encode(const unsigned char* in, int n, unsigned char* out, int outCapacity,
                       int features) {
    (void)features;
    if (n + 1 > outCapacity) return LIBBSC_NOT_COMPRESSIBLE;
    out[0] = 0;
    std::memcpy(out + 1, in, n);
    return n + 1;
}

int bsc_entropy_decode(const unsigned char* in, int inSize, unsigned char* out, int n,
                       int features) {
    (void)features;
    if (inSize != n + 1 || in[0] != 0) return LIBBSC_DATA_CORRUPT;
    std::memcpy(out, in + 1, n);
    return LIBBSC_NO_ERROR;
}

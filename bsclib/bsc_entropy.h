// Entropy coder for a block-sorted block: adaptive binary arithmetic coding with context
// modelling. The encoder records which model it used, so decoding needs no setting.
#ifndef BSCLIB_BSC_ENTROPY_H
#define BSCLIB_BSC_ENTROPY_H

// Encodes n bytes into out (outCapacity bytes). Returns the encoded length,
// LIBBSC_NOT_COMPRESSIBLE when it does not fit, or LIBBSC_NOT_ENOUGH_MEMORY.
int bsc_entropy_encode(const unsigned char* in, int n, unsigned char* out, int outCapacity,
                       int features);

// Decodes exactly n bytes from in[0..inSize). LIBBSC_NO_ERROR, LIBBSC_DATA_CORRUPT or
// LIBBSC_NOT_ENOUGH_MEMORY.
int bsc_entropy_decode(const unsigned char* in, int inSize, unsigned char* out, int n,
                       int features);

#endif

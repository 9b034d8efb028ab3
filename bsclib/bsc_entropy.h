// Entropy coder for a block-sorted block. The block is cut into segments, each coded on its own
// by the run model (bsc_entropy_model.h), so that they can be encoded and decoded in parallel.
// How many segments and where they start depends on the block's length alone, so the coded
// bytes are the same whatever threads run. The encoder records which model it used, so
// decoding needs no setting.
//   Stream: model id (1 byte), the coded length of every segment (uint32 LE each), then the
//   segments' bytes one after another.
#ifndef BSCLIB_BSC_ENTROPY_H
#define BSCLIB_BSC_ENTROPY_H

#include <cstdint>

// Segments of a block of n bytes: 1 below 4.5 MiB, then one per 3 MiB, at most 8. Segment i
// covers [n * i / count, n * (i + 1) / count).
int bsc_entropy_segment_count(int n);

// Encodes n bytes into out (outCapacity bytes). Returns the encoded length,
// LIBBSC_NOT_COMPRESSIBLE when it does not fit, or LIBBSC_NOT_ENOUGH_MEMORY. out may overlap
// in: the segments are coded into buffers of their own and copied to out at the end. With the
// multithreading feature the segments run on the calling thread's OpenMP thread count.
int bsc_entropy_encode(const unsigned char* in, int n, unsigned char* out, int outCapacity,
                       int features);

// Decodes exactly n bytes from in[0..inSize). LIBBSC_NO_ERROR, LIBBSC_DATA_CORRUPT (any
// inconsistency: a segment table that does not add up, a segment that is not exactly as long as
// its decoding needs) or LIBBSC_NOT_ENOUGH_MEMORY.
int bsc_entropy_decode(const unsigned char* in, int inSize, unsigned char* out, int n,
                       int features);

// What the model costs on n bytes, in bits by decision kind (bsc_entropy_model.h), as the
// encoder with these features would code them; for measuring the model. False when memory is
// short.
bool bsc_entropy_cost(const unsigned char* in, int n, int features, double* bits,
                      int64_t* decisions);

#endif

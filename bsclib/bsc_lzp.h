// LZP, the first compressing stage: a hash of the four bytes before each position predicts
// where the following bytes were last seen; long enough agreements become an escape byte and
// a length. The escape byte is the block's rarest byte and leads the encoded stream.
#ifndef BSCLIB_BSC_LZP_H
#define BSCLIB_BSC_LZP_H

// Encodes n bytes into output (n bytes of room) with a table of about 2^hashBits entries
// (10..28, never more entries than n / 2, at least 2^10) and matches of minLen (4..255)
// bytes or more. Returns the encoded length, always below n, or LIBBSC_NOT_COMPRESSIBLE when
// the stream would not be shorter than the input; LIBBSC_NOT_ENOUGH_MEMORY.
int bsc_lzp_encode(const unsigned char* input, int n, unsigned char* output, int hashBits,
                   int minLen);

// Restores exactly n bytes from inputSize encoded bytes made with the same hashBits and
// minLen. LIBBSC_NO_ERROR, LIBBSC_DATA_CORRUPT for any inconsistent stream, or
// LIBBSC_NOT_ENOUGH_MEMORY. input and output must not overlap.
int bsc_lzp_decode(const unsigned char* input, int inputSize, unsigned char* output, int n,
                   int hashBits, int minLen);

#endif

// Block-sorting compression library: one call compresses a block into a self-checking
// block (a 24-byte header, then the payload), one call restores it, in place. The
// preprocessing filters and their detectors sit beside them. It knows nothing of the tools.
#ifndef BSCLIB_LIBBSC_H
#define BSCLIB_LIBBSC_H

#define LIBBSC_NO_ERROR 0
#define LIBBSC_BAD_PARAMETER -1
#define LIBBSC_NOT_ENOUGH_MEMORY -2
#define LIBBSC_NOT_COMPRESSIBLE -3
#define LIBBSC_UNEXPECTED_EOB -4
#define LIBBSC_DATA_CORRUPT -5

#define LIBBSC_FEATURE_NONE 0
#define LIBBSC_FEATURE_FASTMODE 1
#define LIBBSC_FEATURE_MULTITHREADING 2

#define LIBBSC_BLOCKSORTER_NONE 0
#define LIBBSC_BLOCKSORTER_ST3 1
#define LIBBSC_BLOCKSORTER_ST4 2
#define LIBBSC_BLOCKSORTER_ST5 3
#define LIBBSC_BLOCKSORTER_BWT 4

#define LIBBSC_HEADER_SIZE 24

#define LIBBSC_CONTEXTS_FOLLOWING 1
#define LIBBSC_CONTEXTS_PRECEDING 2

#ifdef __cplusplus
extern "C" {
#endif

// Compresses n bytes of input into a whole block at output and returns its length, which is
// below n + 24; input and output may be the same buffer. A block shorter than 25 bytes is
// stored. LZP runs when lzpHashSize and lzpMinLen are both non-zero.
// LIBBSC_NOT_COMPRESSIBLE when the block does not shrink.
int bsc_compress(const unsigned char* input, unsigned char* output, int n, int lzpHashSize,
                 int lzpMinLen, int blockSorter, int features);

// Builds a stored block of n bytes at output (n + 24 bytes; may be the input buffer) and
// returns n + 24.
int bsc_store(const unsigned char* input, unsigned char* output, int n);

// Checks a block header of headerSize bytes (24 needed) and yields the block's whole length
// and the length of its data. LIBBSC_NO_ERROR, or an error code for any invalid header.
int bsc_block_info(const unsigned char* blockHeader, int headerSize, int* pBlockSize,
                   int* pDataSize);

// Restores a whole block of inputSize bytes into output (outputSize bytes, at least the data
// length); input and output may be the same buffer of max(block length, data length) bytes.
// LIBBSC_NO_ERROR, or LIBBSC_DATA_CORRUPT for any inconsistency, a failed CRC included.
int bsc_decompress(const unsigned char* input, int inputSize, unsigned char* output,
                   int outputSize, int features);

// Splits n bytes into at most k segments where the byte statistics change, puts their
// lengths into segments[0..] in order and returns the count (at least 1); a chunk shorter
// than 24,576 bytes is one segment.
int bsc_detect_segments(const unsigned char* input, int n, int* segments, int k, int features);

// 1 to 4: the record size by which reordering the block pays (1: none).
int bsc_detect_recordsize(const unsigned char* input, int n, int features);

// LIBBSC_CONTEXTS_FOLLOWING or LIBBSC_CONTEXTS_PRECEDING, whichever should compress better.
int bsc_detect_contextsorder(const unsigned char* input, int n, int features);

// Byte transposition by record size (2 to 4) and its exact inverse, in place.
int bsc_reorder_forward(unsigned char* T, int n, int recordSize, int features);
int bsc_reorder_reverse(unsigned char* T, int n, int recordSize, int features);

// Reverses n bytes in place.
int bsc_reverse_block(unsigned char* T, int n, int features);

#ifdef __cplusplus
}
#endif

#endif

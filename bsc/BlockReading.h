// Taking one block from an archive and decoding it, as every decompressing thread does:
// the 10-byte block header and the 24-byte library header are read and tested before the
// block buffer is sized, and the payload is read behind the header in one read. The results
// are returned, not reported, so that the caller prints them under the lock it holds.
#pragma once

#include <cstdint>
#include <cstdio>

#include "bsc/BlockArchive.h"

// A thread's block buffer: grows to the largest block it has met, never shrinks.
struct BlockBuffer {
    unsigned char* bytes;
    int32_t capacity;
};

struct TakenBlock {
    BlockHeader header;
    int32_t blockLength;
    int32_t dataLength;
};

enum BlockReadResult {
    BlockTaken,
    BlockEndsEarly,    // a header or the payload is cut short
    BlockInvalid,      // record size below 1, contexts not 1 or 2, or a refused library header
    BlockOutOfMemory,  // the buffer could not grow
};

// Reads the next block from archive into buffer.
BlockReadResult ReadBlock(FILE* archive, BlockBuffer& buffer, TakenBlock* block);

// Restores the block's data in place at the start of the buffer and undoes its filters.
// 0, or the library code to report: LIBBSC_DATA_CORRUPT, LIBBSC_NOT_ENOUGH_MEMORY, or any
// other negative value for an internal error.
int DecodeBlock(BlockBuffer& buffer, const TakenBlock& block, int features);

// The message for a DecodeBlock result, and for a refused block in general.
const char* DecodeFailureMessage(int result);

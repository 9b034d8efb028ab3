// Reading and decoding one archive block; see BlockReading.h.
#include "bsc/BlockReading.h"

#include <cstdlib>
#include <cstring>

#include "bsclib/libbsc.h"

// Makes room for the block in two steps, never keeping the old contents: first for the whole
// block, then for its data, which decompression in place writes over it. A failed step ends
// the growth, so that a later, smaller allocation can never pass for room for the block.
static bool GrowBuffer(BlockBuffer& buffer, int32_t blockLength, int32_t dataLength)
{
    const int32_t needs[2] = {blockLength, dataLength};
    for (int32_t need : needs) {
        if (need > buffer.capacity) {
            std::free(buffer.bytes);
            buffer.bytes = static_cast<unsigned char*>(std::malloc(need));
            buffer.capacity = buffer.bytes != nullptr ? need : 0;
            if (buffer.bytes == nullptr)
                return false;
        }
    }
    return true;
}

BlockReadResult ReadBlock(FILE* archive, BlockBuffer& buffer, TakenBlock* block)
{
    unsigned char blockHeader[BlockHeaderSize];
    if (std::fread(blockHeader, BlockHeaderSize, 1, archive) != 1)
        return BlockEndsEarly;
    block->header = DecodeBlockHeader(blockHeader);
    if (block->header.recordSize < 1 ||
        (block->header.contexts != 1 && block->header.contexts != 2))
        return BlockInvalid;

    unsigned char libraryHeader[LIBBSC_HEADER_SIZE];
    if (std::fread(libraryHeader, LIBBSC_HEADER_SIZE, 1, archive) != 1)
        return BlockEndsEarly;
    if (bsc_block_info(libraryHeader, LIBBSC_HEADER_SIZE, &block->blockLength,
                       &block->dataLength) != LIBBSC_NO_ERROR)
        return BlockInvalid;

    if (!GrowBuffer(buffer, block->blockLength, block->dataLength))
        return BlockOutOfMemory;
    std::memcpy(buffer.bytes, libraryHeader, LIBBSC_HEADER_SIZE);
    // One item of the payload's size: an empty payload yields no item and ends the run too.
    size_t payloadLength = static_cast<size_t>(block->blockLength) - LIBBSC_HEADER_SIZE;
    if (std::fread(buffer.bytes + LIBBSC_HEADER_SIZE, payloadLength, 1, archive) != 1)
        return BlockEndsEarly;
    return BlockTaken;
}

int DecodeBlock(BlockBuffer& buffer, const TakenBlock& block, int features)
{
    int result = bsc_decompress(buffer.bytes, block.blockLength, buffer.bytes, block.dataLength,
                                features);
    if (result < 0)
        return result;
    if (block.header.contexts == 2)
        bsc_reverse_block(buffer.bytes, block.dataLength, features);
    if (block.header.recordSize > 1) {
        result = bsc_reorder_reverse(buffer.bytes, block.dataLength, block.header.recordSize,
                                     features);
        if (result == LIBBSC_NOT_ENOUGH_MEMORY)
            return result;
        if (result != LIBBSC_NO_ERROR)
            return LIBBSC_BAD_PARAMETER;
    }
    return LIBBSC_NO_ERROR;
}

const char* DecodeFailureMessage(int result)
{
    if (result == LIBBSC_DATA_CORRUPT)
        return "\nThe compressed data is corrupted!\n";
    if (result == LIBBSC_NOT_ENOUGH_MEMORY)
        return "\nNot enough memory!\n";
    return "\nInternal program error, please contact the author!\n";
}

// Mode _: placing each decoded block into DecodedBuffer at its offset. Besides the limit of the
// buffer's end, a block at a negative offset is refused before any copy, and the blocks of one
// archive must tile the decoded text exactly, so that DecodedSize, the sum of their lengths,
// never counts bytes that no block wrote nor passes the buffer.
#pragma once

#include <cstdint>

enum PlacementResult {
    BlockPlaced,
    BlockBeyondBuffer,    // offset + length passes MaxSizeOfDecodedBuffer
    BlockAtNegativeOffset,
    BlocksDoNotTile,      // blocks overlap (or, once all are in, leave a gap)
};

// Starts a new archive: forgets the blocks of the last one.
void BeginPlacement();

// Adds the block's length to DecodedSize and copies it to DecodedBuffer at offset. Runs in
// OutputLock.
PlacementResult PlaceBlock(const unsigned char* data, int64_t offset, int32_t length);

// After the last block: BlockPlaced when the blocks cover 0 to DecodedSize exactly once.
PlacementResult EndPlacement();

// Where the blocks of one archive land in the file they restore. Blocks come in any order, but
// together they must cover the file from offset 0 up to the sum of their lengths exactly once:
// no block at a negative offset, none overlapping another, no gap. Only then does the output of
// d, the test of D and the decoded text of _ stand for the file that was compressed; the block
// records' offsets carry no checksum, so this is what catches a damaged one.
#pragma once

#include <cstdint>

enum PlacementResult {
    BlockPlaced,
    BlockBeyondBuffer,  // mode _: offset + length passes MaxSizeOfDecodedBuffer
    BlockAtNegativeOffset,
    BlocksDoNotTile,    // blocks overlap or leave a gap, or one ends past any file's end
};

// Starts a new archive: forgets the blocks of the last one.
void BeginTiling();

// Notes one block, before its data is written anywhere: BlockAtNegativeOffset, or
// BlocksDoNotTile when its end would pass the largest file offset, else BlockPlaced. Runs in
// OutputLock.
PlacementResult TileBlock(int64_t offset, int32_t length);

// After the last block: BlockPlaced when the blocks cover 0 to the sum of their lengths exactly
// once, else BlocksDoNotTile.
PlacementResult EndTiling();

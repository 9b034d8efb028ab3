// Mode _: placing each decoded block into DecodedBuffer at its offset. Besides the limit of the
// buffer's end, a block at a negative offset is refused before any copy, and the blocks of one
// archive must tile the decoded text exactly (BlockTiling.h), so that DecodedSize, the sum of
// their lengths, never counts bytes that no block wrote nor passes the buffer.
#pragma once

#include <cstdint>

#include "bsc/BlockTiling.h"

// Adds the block's length to DecodedSize, copies it to DecodedBuffer at offset and notes its
// place for EndTiling. Runs in OutputLock.
PlacementResult PlaceBlock(const unsigned char* data, int64_t offset, int32_t length);

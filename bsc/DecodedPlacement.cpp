// Placing decoded blocks in the decode buffer; see DecodedPlacement.h.
#include "bsc/DecodedPlacement.h"

#include <cstring>

#include "bsc/Plendrix.h"
#include "search/BatchSearch.h"

PlacementResult PlaceBlock(const unsigned char* data, int64_t offset, int32_t length)
{
    if (offset < 0)
        return BlockAtNegativeOffset;
    DecodedSize += static_cast<uint32_t>(length);
    // offset + length > limit, without the sum overflowing for offsets near 2^63.
    if (offset > static_cast<int64_t>(MaxSizeOfDecodedBuffer) - length)
        return BlockBeyondBuffer;
    // Every block lies inside the buffer, so a sum beyond it means that blocks overlap.
    if (DecodedSize > static_cast<uint32_t>(MaxSizeOfDecodedBuffer))
        return BlocksDoNotTile;
    std::memcpy(DecodedBuffer + offset, data, length);
    return TileBlock(offset, length);
}

// Placing decoded blocks in the decode buffer; see DecodedPlacement.h.
#include "bsc/DecodedPlacement.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "bsc/Plendrix.h"
#include "search/BatchSearch.h"

// The ranges that the current archive's blocks have filled, as (offset, end).
static std::vector<std::pair<int64_t, int64_t>> PlacedRanges;

void BeginPlacement()
{
    PlacedRanges.clear();
}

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
    PlacedRanges.emplace_back(offset, offset + length);
    return BlockPlaced;
}

PlacementResult EndPlacement()
{
    std::sort(PlacedRanges.begin(), PlacedRanges.end());
    int64_t end = 0;
    for (const auto& range : PlacedRanges) {
        if (range.first != end)
            return BlocksDoNotTile;
        end = range.second;
    }
    return end == static_cast<int64_t>(DecodedSize) ? BlockPlaced : BlocksDoNotTile;
}

// The places of one archive's blocks; see BlockTiling.h.
#include "bsc/BlockTiling.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// The ranges of the current archive's blocks, as (offset, end).
static std::vector<std::pair<int64_t, int64_t>> TiledRanges;

void BeginTiling()
{
    TiledRanges.clear();
}

PlacementResult TileBlock(int64_t offset, int32_t length)
{
    if (offset < 0)
        return BlockAtNegativeOffset;
    if (offset > INT64_MAX - length)
        return BlocksDoNotTile;
    TiledRanges.emplace_back(offset, offset + length);
    return BlockPlaced;
}

PlacementResult EndTiling()
{
    std::sort(TiledRanges.begin(), TiledRanges.end());
    int64_t end = 0;
    for (const auto& range : TiledRanges) {
        if (range.first != end)
            return BlocksDoNotTile;
        end = range.second;
    }
    return BlockPlaced;
}

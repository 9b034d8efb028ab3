// Inverse sort transform. Rows of one context group are in text order, so walking the text
// backwards takes each group's rows from its end; what the walk needs is, for every row, the
// group of the rotation one byte earlier. That group holds the row the plain counting
// (last-to-first) mapping gives, so the groups of order k are all it takes: k - 1 counting
// sweeps refine the byte buckets one context byte at a time, as bit maps of group starts.
// Memory: one uint32 per row (group and byte packed), one per group, and the bit maps.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_block_header_require.h"
#include "bsclib/bsc_sort_rows.h"
#include "bsclib/bsc_st.h"
#include "bsclib/libbsc.h"

namespace {

bool bit(const uint64_t* bits, int i) { return bits[i >> 6] >> (i & 63) & 1; }

void set_bit(uint64_t* bits, int i) { bits[i >> 6] |= uint64_t{1} << (i & 63); }

// From the group starts of order j to those of order j + 1: the rows that the counting mapping
// sends into bucket c from one group of order j form one group of order j + 1, in the same
// order as their sources, so a new group starts wherever that source group changes.
void refine_groups(const unsigned char* block, int n, const int starts[257],
                   const uint64_t* groups, uint64_t* refined, int words) {
    std::memset(refined, 0, static_cast<size_t>(words) * 8);
    int next[256];
    int lastGroup[256];
    for (int c = 0; c < 256; ++c) {
        next[c] = starts[c];
        lastGroup[c] = -1;
    }
    int group = -1;
    for (int r = 0; r < n; ++r) {
        group += bit(groups, r);
        const unsigned char c = block[r];
        const int target = next[c]++;
        if (lastGroup[c] != group) {
            lastGroup[c] = group;
            set_bit(refined, target);
        }
    }
}

// The backward walk from the primary index, then the check that it took every row of every
// group exactly once (the group of the first rotation keeps that row, its first).
template <bool kPacked>
unsigned char row_byte(const uint32_t* rows, const int starts[257], uint32_t row) {
    return kPacked ? static_cast<unsigned char>(rows[row])
                   : bsc_bucket_byte(starts, static_cast<int>(row));
}

template <bool kPacked>
int walk_groups(const uint32_t* rows, uint32_t* groupNext, const uint64_t* groups,
                const int starts[257], unsigned char* block, int n, int primaryIndex) {
    BSC_REQUIRE(bit(groups, primaryIndex));
    uint32_t row = static_cast<uint32_t>(primaryIndex);
    block[0] = row_byte<kPacked>(rows, starts, row);
    for (int p = n - 1; p >= 1; --p) {
        row = --groupNext[kPacked ? rows[row] >> 8 : rows[row]];
        BSC_REQUIRE(row < static_cast<uint32_t>(n));
        block[p] = row_byte<kPacked>(rows, starts, row);
    }
    int g = 0;
    for (int s = 0; s < n; ++s) {
        if (!bit(groups, s)) continue;
        BSC_REQUIRE(groupNext[g++] == static_cast<uint32_t>(s + (s == primaryIndex)));
    }
    return LIBBSC_NO_ERROR;
}

// For every row: the group (numbered in row order) of the row the counting mapping sends it
// to, packed with the row's own byte when kPacked.
template <bool kPacked>
void build_rows(const unsigned char* block, int n, const int starts[257], const uint64_t* groups,
                const uint32_t* rankBefore, uint32_t* rows) {
    int next[256];
    for (int c = 0; c < 256; ++c) next[c] = starts[c];
    int own = 0;
    for (int r = 0; r < n; ++r) {
        const int target = next[block[r]]++;
        const uint64_t upTo = groups[target >> 6] & (~uint64_t{0} >> (63 - (target & 63)));
        const uint32_t group = rankBefore[target >> 6] + static_cast<uint32_t>(__builtin_popcountll(upTo)) - 1;
        while (starts[own + 1] <= r) ++own;
        rows[r] = kPacked ? group << 8 | static_cast<uint32_t>(own) : group;
    }
}

template <bool kPacked>
int decode_order(unsigned char* block, int n, int order, int primaryIndex) {
    if (n == 0) {
        BSC_REQUIRE(primaryIndex == 0);
        return LIBBSC_NO_ERROR;
    }
    BSC_REQUIRE(primaryIndex >= 0 && primaryIndex < n);
    int starts[257];
    bsc_bucket_starts(block, n, starts);
    const int words = (n + 63) / 64;
    uint64_t* groups = static_cast<uint64_t*>(std::calloc(static_cast<size_t>(words), 8));
    uint64_t* refined = static_cast<uint64_t*>(std::malloc(static_cast<size_t>(words) * 8));
    uint32_t* rankBefore = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(words) * 4));
    uint32_t* rows = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(n) * 4));
    uint32_t* groupNext = nullptr;
    int result = LIBBSC_NOT_ENOUGH_MEMORY;
    if (groups != nullptr && refined != nullptr && rankBefore != nullptr && rows != nullptr) {
        for (int c = 0; c < 256; ++c) {
            if (starts[c] < starts[c + 1]) set_bit(groups, starts[c]);
        }
        for (int round = 1; round < order; ++round) {
            refine_groups(block, n, starts, groups, refined, words);
            uint64_t* swap = groups;
            groups = refined;
            refined = swap;
        }
        uint32_t groupCount = 0;
        for (int w = 0; w < words; ++w) {
            rankBefore[w] = groupCount;
            groupCount += static_cast<uint32_t>(__builtin_popcountll(groups[w]));
        }
        build_rows<kPacked>(block, n, starts, groups, rankBefore, rows);
        std::free(refined);
        std::free(rankBefore);
        refined = nullptr;
        rankBefore = nullptr;
        groupNext = static_cast<uint32_t*>(std::malloc(size_t{groupCount} * 4));
        if (groupNext != nullptr) {
            // Each group's walk pointer starts at its end, the next group's start.
            uint32_t g = 0;
            for (int s = 1; s < n; ++s) {
                if (bit(groups, s)) groupNext[g++] = static_cast<uint32_t>(s);
            }
            groupNext[g] = static_cast<uint32_t>(n);
            result = walk_groups<kPacked>(rows, groupNext, groups, starts, block, n, primaryIndex);
        }
    }
    std::free(groups);
    std::free(refined);
    std::free(rankBefore);
    std::free(rows);
    std::free(groupNext);
    return result;
}

}  // namespace

int bsc_st_decode(unsigned char* block, int n, int order, int primaryIndex) {
    if (order < 3 || order > 5) return LIBBSC_BAD_PARAMETER;
    if (n <= kBscPackedRowsLimit) return decode_order<true>(block, n, order, primaryIndex);
    return decode_order<false>(block, n, order, primaryIndex);
}

int bsc_st_decode_wide(unsigned char* block, int n, int order, int primaryIndex) {
    if (order < 3 || order > 5) return LIBBSC_BAD_PARAMETER;
    return decode_order<false>(block, n, order, primaryIndex);
}

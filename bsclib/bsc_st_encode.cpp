// Forward sort transform, in place: a least-significant-first radix sort of the positions on
// their cyclic context of `order` bytes, in two counting passes of half the context each (at
// most 2^20 buckets, so the counters stay at 4 MB). The first pass scatters, by the low half,
// one uint32 per position (the high half and the preceding byte); the second scatters, by the
// high half, the output bytes. 4 bytes per block byte of workspace.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_st.h"
#include "bsclib/libbsc.h"

namespace {

// The `order` bytes from pos on, cyclically, first byte highest.
template <int kOrder>
uint64_t cyclic_context(const unsigned char* block, int n, int pos) {
    uint64_t key = 0;
    if (pos + kOrder <= n) {
        for (int j = 0; j < kOrder; ++j) key = key << 8 | block[pos + j];
    } else {
        for (int j = 0; j < kOrder; ++j) key = key << 8 | block[(pos + j) % n];
    }
    return key;
}

// The context of position i + 1 from that of i: drop the first byte, take in the one
// `order` bytes ahead.
template <int kOrder>
uint64_t next_context(const unsigned char* block, int n, uint64_t context, int i) {
    constexpr uint64_t kContextMask = (uint64_t{1} << 8 * kOrder) - 1;
    const int ahead = i + kOrder < n ? i + kOrder : (i + kOrder) % n;
    return (context << 8 | block[ahead]) & kContextMask;
}

// Turns counts into start offsets.
void exclusive_sums(uint32_t* counts, int size) {
    uint32_t sum = 0;
    for (int i = 0; i < size; ++i) {
        const uint32_t count = counts[i];
        counts[i] = sum;
        sum += count;
    }
}

template <int kOrder>
int encode_order(unsigned char* block, int n) {
    constexpr int kHalfBits = 4 * kOrder;  // both passes use 2^kHalfBits counters
    constexpr uint64_t kLowMask = (uint64_t{1} << kHalfBits) - 1;
    if (n == 0) return 0;

    uint32_t* next = static_cast<uint32_t*>(std::calloc(size_t{1} << kHalfBits, 4));
    uint32_t* entries = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(n) * 4));
    if (next == nullptr || entries == nullptr) {
        std::free(next);
        std::free(entries);
        return LIBBSC_NOT_ENOUGH_MEMORY;
    }

    // First pass, by the low half of the context: each position's entry is the high half and
    // the byte before it, all the second pass needs, so that one may overwrite the block.
    uint64_t context = cyclic_context<kOrder>(block, n, 0);
    for (int i = 0; i < n; ++i) {
        ++next[context & kLowMask];
        context = next_context<kOrder>(block, n, context, i);
    }
    exclusive_sums(next, 1 << kHalfBits);
    int firstSlot = 0;
    context = cyclic_context<kOrder>(block, n, 0);
    for (int i = 0; i < n; ++i) {
        const uint32_t slot = next[context & kLowMask]++;
        const unsigned char before = block[i == 0 ? n - 1 : i - 1];
        entries[slot] = static_cast<uint32_t>(context >> kHalfBits) << 8 | before;
        if (i == 0) firstSlot = static_cast<int>(slot);
        context = next_context<kOrder>(block, n, context, i);
    }

    // Second pass, by the high half, writing the output bytes over the block.
    std::memset(next, 0, (size_t{1} << kHalfBits) * 4);
    for (int j = 0; j < n; ++j) ++next[entries[j] >> 8];
    exclusive_sums(next, 1 << kHalfBits);
    int primaryIndex = 0;
    for (int j = 0; j < n; ++j) {
        const uint32_t entry = entries[j];
        const uint32_t row = next[entry >> 8]++;
        block[row] = static_cast<unsigned char>(entry);
        if (j == firstSlot) primaryIndex = static_cast<int>(row);
    }
    std::free(next);
    std::free(entries);
    return primaryIndex;
}

}  // namespace

int bsc_st_encode(unsigned char* block, int n, int order) {
    switch (order) {
        case 3: return encode_order<3>(block, n);
        case 4: return encode_order<4>(block, n);
        case 5: return encode_order<5>(block, n);
        default: return LIBBSC_BAD_PARAMETER;
    }
}

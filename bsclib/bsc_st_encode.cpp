// Forward sort transform: a least-significant-first radix sort of the positions on their
// cyclic context of `order` bytes, in two counting passes of half the context each (at most
// 2^20 buckets, so the counters stay a few megabytes). The first pass scatters positions by
// the low half; the second scatters, by the high half, not positions but the output bytes.
#include <cstdint>
#include <cstdlib>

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
int encode_order(const unsigned char* input, unsigned char* output, int n) {
    constexpr int kLowBits = 4 * kOrder;
    constexpr int kHighBits = 8 * kOrder - kLowBits;
    constexpr uint64_t kLowMask = (uint64_t{1} << kLowBits) - 1;
    if (n == 0) return 0;

    uint32_t* low = static_cast<uint32_t*>(std::calloc(size_t{1} << kLowBits, 4));
    uint32_t* high = static_cast<uint32_t*>(std::calloc(size_t{1} << kHighBits, 4));
    uint32_t* positions = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(n) * 4));
    if (low == nullptr || high == nullptr || positions == nullptr) {
        std::free(low);
        std::free(high);
        std::free(positions);
        return LIBBSC_NOT_ENOUGH_MEMORY;
    }

    uint64_t context = cyclic_context<kOrder>(input, n, 0);
    for (int i = 0; i < n; ++i) {
        ++low[context & kLowMask];
        ++high[context >> kLowBits];
        context = next_context<kOrder>(input, n, context, i);
    }
    exclusive_sums(low, 1 << kLowBits);
    exclusive_sums(high, 1 << kHighBits);

    context = cyclic_context<kOrder>(input, n, 0);
    for (int i = 0; i < n; ++i) {
        positions[low[context & kLowMask]++] = static_cast<uint32_t>(i);
        context = next_context<kOrder>(input, n, context, i);
    }

    int primaryIndex = 0;
    for (int j = 0; j < n; ++j) {
        const int pos = static_cast<int>(positions[j]);
        const uint32_t row = high[cyclic_context<kOrder>(input, n, pos) >> kLowBits]++;
        if (pos == 0) {
            primaryIndex = static_cast<int>(row);
            output[row] = input[n - 1];
        } else {
            output[row] = input[pos - 1];
        }
    }
    std::free(low);
    std::free(high);
    std::free(positions);
    return primaryIndex;
}

}  // namespace

int bsc_st_encode(const unsigned char* input, unsigned char* output, int n, int order) {
    switch (order) {
        case 3: return encode_order<3>(input, output, n);
        case 4: return encode_order<4>(input, output, n);
        case 5: return encode_order<5>(input, output, n);
        default: return LIBBSC_BAD_PARAMETER;
    }
}

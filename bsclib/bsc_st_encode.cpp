// Forward sort transform, in place: a least-significant-first radix sort of the positions on
// their cyclic context of `order` bytes, in two counting passes of half the context each (at
// most 2^20 buckets, so the counters stay at 4 MB). The first pass scatters, by the low half,
// one uint32 per position (the high half and the preceding byte); the second scatters, by the
// high half, the output bytes. 4 bytes per block byte of workspace. With the multithreading
// feature each pass runs on slices of the positions, one per thread.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_st.h"
#include "bsclib/bsc_threads.h"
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

// Threads share each pass by slices of the positions (at least 64 KiB each), every slice with
// counters of its own; the slices' counters together stay within one byte per block byte
// (but one set is always there), so the workspace keeps its 5 bytes per block byte.
int slice_count(int n, int threads, size_t counterBytes) {
    size_t slices = static_cast<size_t>(n >> 16);
    const size_t affordable = static_cast<size_t>(n) / counterBytes;
    if (slices > affordable) slices = affordable;
    if (slices > static_cast<size_t>(threads)) slices = static_cast<size_t>(threads);
    return slices > 1 ? static_cast<int>(slices) : 1;
}

// Counters of all slices to start offsets: bucket by bucket, and within a bucket slice by
// slice, so that each pass stays stable.
void slice_offsets(uint32_t* counts, size_t buckets, int slices) {
    uint32_t sum = 0;
    for (size_t b = 0; b < buckets; ++b) {
        for (int s = 0; s < slices; ++s) {
            const uint32_t count = counts[s * buckets + b];
            counts[s * buckets + b] = sum;
            sum += count;
        }
    }
}

// Runs visit(counters, begin, end) on every slice, shared out over the threads of the
// enclosing parallel region (the one encode_order opens, whose threads wait once at its end).
template <typename Visit>
void for_slices(uint32_t* counts, size_t buckets, int n, int slices, Visit visit) {
#pragma omp for schedule(static)
    for (int s = 0; s < slices; ++s) {
        visit(counts + s * buckets, bsc_slice_begin(n, slices, s),
              bsc_slice_begin(n, slices, s + 1));
    }
}

template <int kOrder>
int encode_order(unsigned char* block, int n, int threads) {
    constexpr int kHalfBits = 4 * kOrder;  // both passes use 2^kHalfBits counters per slice
    constexpr uint64_t kLowMask = (uint64_t{1} << kHalfBits) - 1;
    constexpr size_t kBuckets = size_t{1} << kHalfBits;
    if (n == 0) return 0;

    const int slices = slice_count(n, threads, kBuckets * 4);
    uint32_t* counts = static_cast<uint32_t*>(std::calloc(kBuckets * slices, 4));
    uint32_t* entries = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(n) * 4));
    if (counts == nullptr || entries == nullptr) {
        std::free(counts);
        std::free(entries);
        return LIBBSC_NOT_ENOUGH_MEMORY;
    }

    int firstSlot = 0;
    int primaryIndex = 0;
#pragma omp parallel num_threads(slices) if (slices > 1)
    {
        // First pass, by the low half of the context: each position's entry is the high half
        // and the byte before it, all the second pass needs, so that one may overwrite the
        // block.
        for_slices(counts, kBuckets, n, slices, [&](uint32_t* next, int begin, int end) {
            uint64_t context = cyclic_context<kOrder>(block, n, begin);
            for (int i = begin; i < end; ++i) {
                ++next[context & kLowMask];
                context = next_context<kOrder>(block, n, context, i);
            }
        });
#pragma omp single
        slice_offsets(counts, kBuckets, slices);
        for_slices(counts, kBuckets, n, slices, [&](uint32_t* next, int begin, int end) {
            uint64_t context = cyclic_context<kOrder>(block, n, begin);
            for (int i = begin; i < end; ++i) {
                const uint32_t slot = next[context & kLowMask]++;
                const unsigned char before = block[i == 0 ? n - 1 : i - 1];
                entries[slot] = static_cast<uint32_t>(context >> kHalfBits) << 8 | before;
                if (i == 0) firstSlot = static_cast<int>(slot);
                context = next_context<kOrder>(block, n, context, i);
            }
        });

        // Second pass, by the high half, writing the output bytes over the block.
#pragma omp single
        std::memset(counts, 0, kBuckets * slices * 4);
        for_slices(counts, kBuckets, n, slices, [&](uint32_t* next, int begin, int end) {
            for (int j = begin; j < end; ++j) ++next[entries[j] >> 8];
        });
#pragma omp single
        slice_offsets(counts, kBuckets, slices);
        for_slices(counts, kBuckets, n, slices, [&](uint32_t* next, int begin, int end) {
            for (int j = begin; j < end; ++j) {
                const uint32_t entry = entries[j];
                const uint32_t row = next[entry >> 8]++;
                block[row] = static_cast<unsigned char>(entry);
                if (j == firstSlot) primaryIndex = static_cast<int>(row);
            }
        });
    }
    std::free(counts);
    std::free(entries);
    return primaryIndex;
}

}  // namespace

int bsc_st_encode(unsigned char* block, int n, int order, int features) {
    const int threads = bsc_block_threads(features);
    switch (order) {
        case 3: return encode_order<3>(block, n, threads);
        case 4: return encode_order<4>(block, n, threads);
        case 5: return encode_order<5>(block, n, threads);
        default: return LIBBSC_BAD_PARAMETER;
    }
}

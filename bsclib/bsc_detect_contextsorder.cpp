// Which contexts predict a block better: the bytes following each byte (what the block sorter
// sees as it is) or the bytes preceding it (what it sees once the block is reversed).
// Fixed-order entropy estimates cannot tell: the conditional entropy of order k is the same
// read forwards or backwards. So a few windows of the sample are block-sorted both ways
// (libdivsufsort) and the move-to-front ranks of each result priced by their order-0 entropy.
#include <divsufsort.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_detect_common.h"
#include "bsclib/libbsc.h"

namespace {

const int kWindowSize = 32 * 1024;
const int kWindows = 8;
const int kMinimumLength = 64;

// Adds the move-to-front ranks of the block-sorted window to ranks[].
void add_sorted_ranks(unsigned char* window, int length, saidx_t* work, uint64_t* ranks) {
    divbwt(window, window, work, length);
    unsigned char recent[256];
    for (int i = 0; i < 256; i++) recent[i] = static_cast<unsigned char>(i);
    for (int i = 0; i < length; i++) {
        const unsigned char c = window[i];
        int rank = 0;
        while (recent[rank] != c) rank++;
        ranks[rank]++;
        std::memmove(recent + 1, recent, static_cast<size_t>(rank));
        recent[0] = c;
    }
}

double order0_bits(const uint64_t* histogram) {
    double total = 0;
    for (int i = 0; i < 256; i++) total += static_cast<double>(histogram[i]);
    double bits = 0;
    for (int i = 0; i < 256; i++) {
        if (histogram[i] != 0) bits += histogram[i] * std::log2(total / histogram[i]);
    }
    return bits;
}

}  // namespace

int bsc_detect_contextsorder(const unsigned char* input, int n, int features) {
    (void)features;
    if (input == nullptr || n < 0) return LIBBSC_BAD_PARAMETER;
    if (n < kMinimumLength) return LIBBSC_CONTEXTS_FOLLOWING;
    int starts[kWindows];
    int windowLength = 0;
    const int windows = bsc_detect_sample_windows(n, kWindowSize, kWindows, starts, &windowLength);

    unsigned char* window = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(windowLength)));
    saidx_t* work = static_cast<saidx_t*>(std::malloc(sizeof(saidx_t) * windowLength));
    if (window == nullptr || work == nullptr) {
        std::free(window);
        std::free(work);
        return LIBBSC_NOT_ENOUGH_MEMORY;
    }
    uint64_t following[256] = {};
    uint64_t preceding[256] = {};
    for (int w = 0; w < windows; w++) {
        const unsigned char* p = input + starts[w];
        std::memcpy(window, p, static_cast<size_t>(windowLength));
        add_sorted_ranks(window, windowLength, work, following);
        for (int i = 0; i < windowLength; i++) window[i] = p[windowLength - 1 - i];
        add_sorted_ranks(window, windowLength, work, preceding);
    }
    std::free(window);
    std::free(work);
    return order0_bits(preceding) < order0_bits(following) ? LIBBSC_CONTEXTS_PRECEDING
                                                           : LIBBSC_CONTEXTS_FOLLOWING;
}

// Which contexts predict a block better: the bytes following each byte (what the block sorter
// sees as it is) or the bytes preceding it (what it sees once the block is reversed).
// Conditional entropies of a fixed order cannot tell, they read the same both ways; so a few
// windows of the block are block-sorted forwards and backwards and the two results priced.
#include <cstring>

#include "bsclib/bsc_detect_common.h"
#include "bsclib/libbsc.h"

namespace {

const int kWindowSize = 32 * 1024;
const int kWindows = 8;
const int kMinimumLength = 64;

}  // namespace

int bsc_detect_contextsorder(const unsigned char* input, int n, int features) {
    (void)features;
    if (input == nullptr || n < 0) return LIBBSC_BAD_PARAMETER;
    if (n < kMinimumLength) return LIBBSC_CONTEXTS_FOLLOWING;
    int starts[kWindows];
    int windowLength = 0;
    const int windows = bsc_detect_sample_windows(n, kWindowSize, kWindows, starts, &windowLength);

    BscDetectWindow window;
    if (!bsc_detect_window_alloc(&window, windowLength)) return LIBBSC_NOT_ENOUGH_MEMORY;
    double followingBits = 0;
    double precedingBits = 0;
    for (int w = 0; w < windows; w++) {
        const unsigned char* p = input + starts[w];
        std::memcpy(window.bytes, p, static_cast<size_t>(windowLength));
        followingBits += bsc_detect_sorted_bits(window.bytes, windowLength, window.work);
        for (int i = 0; i < windowLength; i++) window.bytes[i] = p[windowLength - 1 - i];
        precedingBits += bsc_detect_sorted_bits(window.bytes, windowLength, window.work);
    }
    bsc_detect_window_free(&window);
    return precedingBits < followingBits ? LIBBSC_CONTEXTS_PRECEDING : LIBBSC_CONTEXTS_FOLLOWING;
}

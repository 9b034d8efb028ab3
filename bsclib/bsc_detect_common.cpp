// The sample and the price shared by the detectors. Fixed-order entropy estimates are blind
// to what a block sorter gains from long contexts (and read the same backwards), so the
// detectors that choose a transform price a few block-sorted windows instead.
#include "bsclib/bsc_detect_common.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

int bsc_detect_sample_windows(int n, int windowSize, int maxWindows, int* starts, int* length) {
    int count = n / windowSize;
    if (count > maxWindows) count = maxWindows;
    if (count < 2) {
        // One window in the middle of the block, all of it when it is short.
        *length = n < windowSize ? n : windowSize;
        starts[0] = (n - *length) / 2;
        return 1;
    }
    // Window i starts at i * span / (count - 1); the second half mirrors the first, so
    // window count-1-i ends as far from the end as window i starts from the beginning.
    const int64_t span = static_cast<int64_t>(n) - windowSize;
    for (int i = 0; i < count; i++) starts[i] = static_cast<int>(i * span / (count - 1));
    for (int i = (count + 1) / 2; i < count; i++) {
        starts[i] = static_cast<int>(span - starts[count - 1 - i]);
    }
    *length = windowSize;
    return count;
}

bool bsc_detect_window_alloc(BscDetectWindow* window, int length) {
    const size_t n = length > 0 ? static_cast<size_t>(length) : 1;
    window->bytes = static_cast<unsigned char*>(std::malloc(n));
    window->work = static_cast<saidx_t*>(std::malloc(sizeof(saidx_t) * n));
    if (window->bytes != nullptr && window->work != nullptr) return true;
    bsc_detect_window_free(window);
    return false;
}

void bsc_detect_window_free(BscDetectWindow* window) {
    std::free(window->bytes);
    std::free(window->work);
    window->bytes = nullptr;
    window->work = nullptr;
}

double bsc_detect_sorted_bits(unsigned char* window, int length, saidx_t* work) {
    if (length < 2) return 8.0 * length;
    divbwt(window, window, work, length);
    unsigned char recent[256];
    for (int i = 0; i < 256; i++) recent[i] = static_cast<unsigned char>(i);
    uint32_t ranks[256] = {};
    for (int i = 0; i < length; i++) {
        const unsigned char c = window[i];
        int rank = 0;
        while (recent[rank] != c) rank++;
        ranks[rank]++;
        std::memmove(recent + 1, recent, static_cast<size_t>(rank));
        recent[0] = c;
    }
    double bits = 0;
    for (int r = 0; r < 256; r++) {
        if (ranks[r] != 0) bits += ranks[r] * std::log2(static_cast<double>(length) / ranks[r]);
    }
    return bits;
}

// The record size by which transposing a block pays: for each r of 1 to 4, a sample is priced
// as the transposed block would be seen, each byte in the context of the byte r before it
// within its own lane (position mod r). A size above 1 must beat the best smaller one clearly,
// so text and other unstructured data keep 1.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_detect_common.h"
#include "bsclib/libbsc.h"

namespace {

const int kWindowSize = 64 * 1024;
const int kWindows = 16;
const int kMaxRecordSize = 4;
// A larger record size is taken only when it saves at least this share of the estimate.
const double kRequiredRatio = 0.92;

double lane_cost(const unsigned char* input, const int* starts, int windows, int windowLength,
                 int r, uint32_t* counts) {
    const size_t contexts = static_cast<size_t>(r) * 256;
    std::memset(counts, 0, sizeof(uint32_t) * contexts * 256);
    for (int w = 0; w < windows; w++) {
        const unsigned char* p = input + starts[w];
        int lane = (starts[w] + r) % r;
        for (int i = r; i < windowLength; i++) {
            counts[(static_cast<size_t>(lane) * 256 + p[i - r]) * 256 + p[i]]++;
            if (++lane == r) lane = 0;
        }
    }
    return bsc_detect_adaptive_cost(counts, static_cast<int>(contexts), 256);
}

}  // namespace

int bsc_detect_recordsize(const unsigned char* input, int n, int features) {
    (void)features;
    if (input == nullptr || n < 0) return LIBBSC_BAD_PARAMETER;
    int starts[kWindows];
    int windowLength = 0;
    const int windows = bsc_detect_sample_windows(n, kWindowSize, kWindows, starts, &windowLength);
    if (windowLength < 4 * kMaxRecordSize) return 1;

    uint32_t* counts =
        static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * kMaxRecordSize * 256 * 256));
    if (counts == nullptr) return LIBBSC_NOT_ENOUGH_MEMORY;
    int best = 1;
    double bestCost = lane_cost(input, starts, windows, windowLength, 1, counts);
    for (int r = 2; r <= kMaxRecordSize; r++) {
        const double cost = lane_cost(input, starts, windows, windowLength, r, counts);
        if (cost < bestCost * kRequiredRatio) {
            best = r;
            bestCost = cost;
        }
    }
    std::free(counts);
    return best;
}

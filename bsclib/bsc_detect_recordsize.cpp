// The record size by which transposing a block pays: a few windows of the block are
// transposed by each size of 1 to 4, block-sorted and priced, as the compressor would see
// them. A size above 1 must beat every smaller one clearly, so text and blocks that only
// partly hold a table keep 1.
#include <cstring>

#include "bsclib/bsc_detect_common.h"
#include "bsclib/libbsc.h"

namespace {

const int kWindowSize = 16 * 1024;
const int kWindows = 8;
const int kMaxRecordSize = 4;
const int kMinimumLength = 64;
// A larger record size is taken only when it saves at least this share of the estimate.
const double kRequiredRatio = 0.95;

}  // namespace

int bsc_detect_recordsize(const unsigned char* input, int n, int features) {
    (void)features;
    if (input == nullptr || n < 0) return LIBBSC_BAD_PARAMETER;
    if (n < kMinimumLength) return 1;
    int starts[kWindows];
    int windowLength = 0;
    const int windows = bsc_detect_sample_windows(n, kWindowSize, kWindows, starts, &windowLength);

    BscDetectWindow window;
    if (!bsc_detect_window_alloc(&window, windowLength)) return LIBBSC_NOT_ENOUGH_MEMORY;
    double bits[kMaxRecordSize + 1] = {};
    int status = LIBBSC_NO_ERROR;
    for (int w = 0; w < windows && status == LIBBSC_NO_ERROR; w++) {
        for (int r = 1; r <= kMaxRecordSize; r++) {
            std::memcpy(window.bytes, input + starts[w], static_cast<size_t>(windowLength));
            status = bsc_reorder_forward(window.bytes, windowLength, r, LIBBSC_FEATURE_NONE);
            if (status != LIBBSC_NO_ERROR) break;
            bits[r] += bsc_detect_sorted_bits(window.bytes, windowLength, window.work);
        }
    }
    bsc_detect_window_free(&window);
    if (status != LIBBSC_NO_ERROR) return status;
    int best = 1;
    for (int r = 2; r <= kMaxRecordSize; r++) {
        if (bits[r] < bits[best] * kRequiredRatio) best = r;
    }
    return best;
}

// Byte transposition by record size r: stripe j gathers the bytes at j, j+r, j+2r, ... and the
// stripes follow one another, so each byte lane of a table becomes one run of similar bytes.
// Both directions go through a temporary copy; stripe j starts at j*q + min(j, n mod r)
// (q = n / r), so stripes are independent and the multithreading feature splits them.
#include <cstdlib>
#include <cstring>

#include "bsclib/libbsc.h"

namespace {

const int kMaxRecordSize = 255;
const int kParallelMinimum = 1 << 20;

// Moves every stripe between the interleaved layout and the striped one; toStripes picks the
// direction. A block shorter than r has empty stripes, which touch nothing.
void transpose(unsigned char* interleaved, unsigned char* striped, int n, int r, bool toStripes,
               bool parallel) {
    const int q = n / r;
    const int longStripes = n % r;
#pragma omp parallel for schedule(static) if (parallel)
    for (int j = 0; j < r; j++) {
        const int length = q + (j < longStripes ? 1 : 0);
        if (length == 0) continue;
        unsigned char* stripe =
            striped + static_cast<size_t>(j) * q + (j < longStripes ? j : longStripes);
        unsigned char* lane = interleaved + j;
        if (toStripes) {
            for (size_t k = 0; k < static_cast<size_t>(length); k++) stripe[k] = lane[k * r];
        } else {
            for (size_t k = 0; k < static_cast<size_t>(length); k++) lane[k * r] = stripe[k];
        }
    }
}

int reorder(unsigned char* T, int n, int r, int features, bool forward) {
    if (T == nullptr || n < 0 || r < 1 || r > kMaxRecordSize) return LIBBSC_BAD_PARAMETER;
    if (r == 1 || n <= 1) return LIBBSC_NO_ERROR;
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(n)));
    if (copy == nullptr) return LIBBSC_NOT_ENOUGH_MEMORY;
    std::memcpy(copy, T, static_cast<size_t>(n));
    const bool parallel = (features & LIBBSC_FEATURE_MULTITHREADING) != 0 && n >= kParallelMinimum;
    if (forward) {
        transpose(copy, T, n, r, true, parallel);
    } else {
        transpose(T, copy, n, r, false, parallel);
    }
    std::free(copy);
    return LIBBSC_NO_ERROR;
}

}  // namespace

int bsc_reorder_forward(unsigned char* T, int n, int recordSize, int features) {
    return reorder(T, n, recordSize, features, true);
}

int bsc_reorder_reverse(unsigned char* T, int n, int recordSize, int features) {
    return reorder(T, n, recordSize, features, false);
}

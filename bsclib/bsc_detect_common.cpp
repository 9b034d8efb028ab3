// Cost estimates shared by the detectors. The adaptive cost is the code length of counts under
// a Dirichlet prior (what an adaptive frequency coder pays), computed from the final counts
// through lgamma: it is the same whatever order the symbols came in.
#include "bsclib/bsc_detect_common.h"

#include <cmath>

namespace {

// Weight of each symbol in the prior: small, because byte statistics of a context are sparse.
const double kPrior = 1.0 / 16;
const double kBitsPerNat = 1.4426950408889634;

}  // namespace

double bsc_detect_symbol_bits(uint32_t count) {
    return -(std::lgamma(count + kPrior) - std::lgamma(kPrior)) * kBitsPerNat;
}

double bsc_detect_context_bits(uint64_t total, int symbols) {
    const double priorTotal = kPrior * symbols;
    return (std::lgamma(static_cast<double>(total) + priorTotal) - std::lgamma(priorTotal)) *
           kBitsPerNat;
}

double bsc_detect_adaptive_cost(const uint32_t* counts, int contexts, int symbols) {
    double bits = 0;
    for (int c = 0; c < contexts; c++) {
        const uint32_t* row = counts + static_cast<size_t>(c) * symbols;
        uint64_t total = 0;
        for (int x = 0; x < symbols; x++) {
            if (row[x] == 0) continue;
            total += row[x];
            bits += bsc_detect_symbol_bits(row[x]);
        }
        if (total > 0) bits += bsc_detect_context_bits(total, symbols);
    }
    return bits;
}

int bsc_detect_sample_windows(int n, int windowSize, int maxWindows, int* starts, int* length) {
    if (static_cast<int64_t>(windowSize) * maxWindows >= n || maxWindows < 2) {
        starts[0] = 0;
        *length = n;
        return 1;
    }
    // Window i starts at i * span / (count - 1); window count-1-i ends where window i starts,
    // counted from the other end.
    const int64_t span = static_cast<int64_t>(n) - windowSize;
    for (int i = 0; i < maxWindows; i++) {
        const int64_t fromStart = i * span / (maxWindows - 1);
        starts[i] = static_cast<int>(fromStart);
    }
    for (int i = (maxWindows + 1) / 2; i < maxWindows; i++) {
        starts[i] = static_cast<int>(span - starts[maxWindows - 1 - i]);
    }
    *length = windowSize;
    return maxWindows;
}

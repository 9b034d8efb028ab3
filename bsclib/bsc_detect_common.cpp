// Cost estimates shared by the detectors. The adaptive cost is the code length of counts under
// a Dirichlet prior (what an adaptive frequency coder pays), computed from the final counts
// through lgamma: it is the same whatever order the symbols came in.
#include "bsclib/bsc_detect_common.h"

#include <cmath>

namespace {

// Weight of each symbol in the prior: small, because byte statistics of a context are sparse.
const double kPrior = 1.0 / 16;

}  // namespace

double bsc_detect_adaptive_cost(const uint32_t* counts, int contexts, int symbols) {
    const double logPriorSymbol = std::lgamma(kPrior);
    const double priorTotal = kPrior * symbols;
    const double logPriorTotal = std::lgamma(priorTotal);
    double nats = 0;
    for (int c = 0; c < contexts; c++) {
        const uint32_t* row = counts + static_cast<size_t>(c) * symbols;
        double total = 0;
        for (int x = 0; x < symbols; x++) {
            if (row[x] == 0) continue;
            total += row[x];
            nats -= std::lgamma(row[x] + kPrior) - logPriorSymbol;
        }
        if (total > 0) nats += std::lgamma(total + priorTotal) - logPriorTotal;
    }
    return nats / std::log(2.0);
}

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

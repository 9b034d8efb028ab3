// Shared arithmetic of the detectors: what coding a table of symbol counts would cost, and
// which windows of a long block make up its sample, so every detector looks at a small part.
#ifndef BSCLIB_BSC_DETECT_COMMON_H
#define BSCLIB_BSC_DETECT_COMMON_H

#include <cstdint>

// Bits an adaptive coder spends on counts[c * symbols + x] (contexts c, symbols x) when each
// context learns its own frequencies from a weak prior: the statistics and the cost of
// learning them, so that richer models and thinner samples pay for their parameters.
double bsc_detect_adaptive_cost(const uint32_t* counts, int contexts, int symbols);

// Picks up to maxWindows windows of windowSize bytes spread evenly over a block of n bytes
// (one window, centred, when fewer than two fit; the whole block when it is shorter), fills
// starts[] and *length and returns the count. The spacing is mirror-symmetric, so a reversed
// block yields the mirrored sample.
int bsc_detect_sample_windows(int n, int windowSize, int maxWindows, int* starts, int* length);

#endif

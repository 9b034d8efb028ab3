// Shared arithmetic of the detectors: what coding a table of symbol counts would cost, and
// which windows of a long block make up its sample, so every detector looks at a small part.
#ifndef BSCLIB_BSC_DETECT_COMMON_H
#define BSCLIB_BSC_DETECT_COMMON_H

#include <cstdint>

// Bits an adaptive coder spends on counts[c * symbols + x] (contexts c, symbols x) when each
// context learns its own frequencies from a weak prior: the statistics and the cost of
// learning them, so that richer models and thinner samples pay for their parameters.
double bsc_detect_adaptive_cost(const uint32_t* counts, int contexts, int symbols);

// The same cost in parts, for callers that walk the counts of one context themselves: one
// term for each symbol seen `count` times and one for the context's total, in bits.
double bsc_detect_symbol_bits(uint32_t count);
double bsc_detect_context_bits(uint64_t total, int symbols);

// Splits a block of n bytes into at most maxWindows windows of windowSize bytes spread evenly
// over it (one window of n when n is small), fills starts[] and returns the window count.
// The spacing is mirror-symmetric, so a reversed block yields the mirrored sample.
int bsc_detect_sample_windows(int n, int windowSize, int maxWindows, int* starts, int* length);

#endif

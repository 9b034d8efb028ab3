// Shared by the detectors: which windows of a long block make up its sample, and what a
// window costs once block-sorted, so every detector looks at a small part of the block and
// prices it the way the compressor will see it.
#ifndef BSCLIB_BSC_DETECT_COMMON_H
#define BSCLIB_BSC_DETECT_COMMON_H

#include <divsufsort.h>

// Picks up to maxWindows windows of windowSize bytes spread evenly over a block of n bytes
// (one window, centred, when fewer than two fit; the whole block when it is shorter), fills
// starts[] and *length and returns the count. The spacing is mirror-symmetric, so a reversed
// block yields the mirrored sample.
int bsc_detect_sample_windows(int n, int windowSize, int maxWindows, int* starts, int* length);

// A window buffer and the work space of the block sort, for windows up to a given length.
struct BscDetectWindow {
    unsigned char* bytes;
    saidx_t* work;
};

// Allocates both parts; false (and nothing held) when memory is short.
bool bsc_detect_window_alloc(BscDetectWindow* window, int length);
void bsc_detect_window_free(BscDetectWindow* window);

// Block-sorts window[0..length) in place (work: length entries) and returns the order-0
// entropy of its move-to-front ranks, in bits: a cheap stand-in for the compressed size.
double bsc_detect_sorted_bits(unsigned char* window, int length, saidx_t* work);

#endif

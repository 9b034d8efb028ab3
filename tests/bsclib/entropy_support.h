// Inputs shared by the entropy-stage tests: generated text, its BWT, runs and random bytes.
#ifndef TESTS_BSCLIB_ENTROPY_SUPPORT_H
#define TESTS_BSCLIB_ENTROPY_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Word salad from a small vocabulary with line breaks and numbers, deterministic per seed.
Bytes entropy_generated_text(size_t length, uint32_t seed);

// The text sorted by divbwt (sentinel left out), as the stage before the coder hands it over.
Bytes entropy_bwt_of(const Bytes& text);

Bytes entropy_random_bytes(size_t length, uint32_t seed);

// Runs of a few byte values with lengths of 1 to about 40, as sorted text has them but far
// cheaper to make: for inputs of several megabytes.
Bytes entropy_runs(size_t length, uint32_t seed);

// Encodes with generous room; fails the calling test on an error.
Bytes entropy_encode(const Bytes& in, int features);

#endif

// Inputs shared by the tests of the compressing stages and the pipeline: a table of blocks
// covering the shapes that matter (empty, one byte, runs, every byte value, random, text,
// lengths around the stored-block limit, a few megabytes).
#ifndef TESTS_BSCLIB_STAGES_SUPPORT_H
#define TESTS_BSCLIB_STAGES_SUPPORT_H

#include <omp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/bsclib/entropy_support.h"

struct StagesInput {
    std::string name;
    Bytes data;
    bool compressible;  // bsc_compress must shrink it (with or without LZP)
};

// Lines drawn from a pool of sentences, so that long repeats occur as in real text.
Bytes stages_text(size_t length, uint32_t seed);

// The text of stages_text, twice over: the second half repeats the first.
Bytes stages_text_twice(size_t halfLength, uint32_t seed);

// The table; withLarge adds a block of a few megabytes.
std::vector<StagesInput> stages_inputs(bool withLarge);

// bsc_compress into a buffer of exactly n + 24 bytes; the block, or empty with the code in
// *result (which gets the block length on success).
Bytes stages_compress(const Bytes& in, int hashBits, int minLen, int sorter, int features,
                      int* result);

// bsc_decompress into a buffer of exactly dataLength bytes (at least one); the code.
int stages_decompress(const Bytes& block, int dataLength, Bytes* out);

// Rewrites the header of a block over its current payload (lengths from block.size()), so a
// damaged payload passes both CRCs and reaches the payload decoder.
void stages_reheader(Bytes& block, int dataLength, int32_t mode, int32_t primaryIndex);

// Runs call (a codec call given the multithreading feature) with the calling thread's OpenMP
// team size set to threads, then puts the size back; call's result.
template <typename Call>
int stages_on_threads(int threads, Call call) {
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    const int result = call();
    omp_set_num_threads(saved);
    return result;
}

#endif

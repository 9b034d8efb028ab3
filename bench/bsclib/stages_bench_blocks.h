// The input of the codec and stage benchmarks: the file named on the command line (at most
// MAX_MIB mebibytes of it; all of it when MAX_MIB is missing or 0) cut into 12 MiB blocks,
// and the thread count to run them on.
#ifndef BENCH_BSCLIB_STAGES_BENCH_BLOCKS_H
#define BENCH_BSCLIB_STAGES_BENCH_BLOCKS_H

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bsclib/libbsc.h"

using BenchBlock = std::vector<unsigned char>;

// Reads FILE [MAX_MIB] from argv into blocks; false (after a message) on a usage or read error.
inline bool bench_read_blocks(int argc, char** argv, std::vector<BenchBlock>* blocks,
                              size_t* total) {
    constexpr size_t kBlockSize = 12u << 20;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [MAX_MIB]\n", argv[0]);
        return false;
    }
    const long maxMib = argc > 2 ? std::atol(argv[2]) : 0;
    const size_t maxBytes = maxMib > 0 ? static_cast<size_t>(maxMib) << 20 : SIZE_MAX;
    FILE* f = std::fopen(argv[1], "rb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return false;
    }
    *total = 0;
    for (size_t got = 1; got > 0 && *total < maxBytes; *total += got) {
        BenchBlock block(std::min(kBlockSize, maxBytes - *total));
        got = std::fread(block.data(), 1, block.size(), f);
        block.resize(got);
        if (got > 0) blocks->push_back(std::move(block));
    }
    std::fclose(f);
    return true;
}

// The optional THREADS argument after MAX_MIB: with it, the codec runs with the
// multithreading feature on that many threads; the feature bit to pass (0 without it) and the
// thread count through threads.
inline int bench_thread_feature(int argc, char** argv, int* threads) {
    *threads = 1;
    const int asked = argc > 3 ? std::atoi(argv[3]) : 0;
    if (asked < 1) return 0;  // none given, or a word such as "main" or "all"
    *threads = asked;
    omp_set_num_threads(*threads);
    return LIBBSC_FEATURE_MULTITHREADING;
}

#endif

// In-memory benchmark of the QuickLZ codec on one file: compresses and test-decodes it a few
// times on one core and prints the best time of each, so that figures exclude disk and startup.
// Checks the round trip too, since a fast wrong codec is no result.
#include "quicklz/quicklz.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

static double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qlz_bench FILE [RUNS]\n");
        return 2;
    }
    int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    // atoi returns 0 for text that is not a number. At least one run is needed, or blockSize would
    // stay 0 and the best times 1e30.
    if (runs < 1) runs = 1;
    // Opened at the end, so that tellg gives the file size before the seek back to the start.
    std::ifstream file(argv[1], std::ios::binary | std::ios::ate);
    if (!file) {
        std::fprintf(stderr, "qlz_bench: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<char> input(static_cast<size_t>(file.tellg()));
    file.seekg(0);
    if (!file.read(input.data(), static_cast<std::streamsize>(input.size()))) {
        std::fprintf(stderr, "qlz_bench: cannot read %s\n", argv[1]);
        return 1;
    }
    // Data that does not compress can come out larger than the input, and the padding leaves room
    // for that.
    std::vector<char> block(input.size() + QLZ_BUFFER_PADDING);
    std::vector<char> decoded(input.size());
    std::vector<char> scratch(QLZ_SCRATCH_COMPRESS);
    char decodeScratch[QLZ_SCRATCH_DECOMPRESS];

    double bestCompress = 1e30, bestDecompress = 1e30;
    size_t blockSize = 0;
    for (int r = 0; r < runs; r++) {
        auto start = std::chrono::steady_clock::now();
        // Every run writes the same buffer, and the decoding loop below reads the block left by
        // the last one.
        blockSize = qlz_compress(input.data(), block.data(), input.size(), scratch.data());
        bestCompress = std::min(bestCompress, seconds_since(start));
    }
    for (int r = 0; r < runs; r++) {
        size_t decodedSize = 0;
        auto start = std::chrono::steady_clock::now();
        QlzResult result = qlz_decompress_checked(block.data(), blockSize, decoded.data(), decoded.size(),
                                                  &decodedSize, decodeScratch);
        // The time is taken before the comparison, so the check does not slow the reported
        // decoding.
        bestDecompress = std::min(bestDecompress, seconds_since(start));
        // Status, length and content must all agree. memcmp is skipped for an empty file, because
        // an empty vector may hand out a null pointer.
        if (result != QLZ_OK || decodedSize != input.size() ||
            (decodedSize != 0 && std::memcmp(decoded.data(), input.data(), decodedSize) != 0)) {
            std::fprintf(stderr, "qlz_bench: round trip failed: %s\n", qlz_result_text(result));
            return 1;
        }
    }
    double mb = input.size() / 1e6;
    // The ratio is block size over input size, so lower is better: 25 bytes from 100 print 0.2500.
    // The conditions avoid dividing by zero for an empty file or a time too short for the clock to
    // see.
    std::printf("file %s\ninput %zu bytes\nblock %zu bytes\nratio %.4f\ncompress %.1f MB/s\ndecompress %.1f MB/s\n",
                argv[1], input.size(), blockSize, input.empty() ? 0.0 : double(blockSize) / input.size(),
                bestCompress > 0 ? mb / bestCompress : 0.0, bestDecompress > 0 ? mb / bestDecompress : 0.0);
    return 0;
}

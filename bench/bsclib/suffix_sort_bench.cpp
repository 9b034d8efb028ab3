// Benchmark of the forward Burrows-Wheeler transform: libdivsufsort's (the transform without
// the multithreading feature) against the parallel suffix sorter's on 1, 2, 4, 8 and 15
// threads, best of five, on the first 12 MiB block of each file named, raw and after LZP
// 16/128 (what the codec sorts), or on block K of each file named after --block K (named
// FILE#K); with --hard, on constructed worst cases too. Checks that every transform is the
// same block. Usage: suffix_sort_bench [--hard] [--block K] FILE...
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bsclib/bsc_bwt.h"
#include "bsclib/bsc_lzp.h"
#include "bsclib/libbsc.h"

namespace {

using Bytes = std::vector<unsigned char>;
constexpr size_t kBlockSize = 12u << 20;
constexpr int kRepeats = 5;
const int kThreads[] = {1, 2, 4, 8, 15};

struct Input {
    std::string name;
    Bytes data;
};

struct Transformed {
    Bytes block;
    int primaryIndex = 0;
    uint32_t sampleRows[kBscBwtMaxSamples] = {};
};

double seconds(const Bytes& in, int features, Transformed* out) {
    out->block = in;
    const auto t0 = std::chrono::steady_clock::now();
    out->primaryIndex = bsc_bwt_encode(out->block.data(), static_cast<int>(in.size()), out->sampleRows, features);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool same(const Transformed& a, const Transformed& b) {
    return a.primaryIndex == b.primaryIndex && a.block == b.block &&
           std::memcmp(a.sampleRows, b.sampleRows, sizeof a.sampleRows) == 0;
}

// One row: seconds for libdivsufsort, then for each thread count seconds and speed-up. The
// configurations take turns within each repeat, so that a burst of load on the machine hits
// them alike; each keeps its best.
bool time_row(const Input& input) {
    constexpr int kRuns = 1 + sizeof kThreads / sizeof kThreads[0];
    double best[kRuns];
    std::fill(best, best + kRuns, 1e30);
    Transformed reference, parallel;
    bool ok = true;
    for (int rep = 0; rep < kRepeats; ++rep) {
        best[0] = std::min(best[0], seconds(input.data, LIBBSC_FEATURE_NONE, &reference));
        ok = ok && reference.primaryIndex > 0;
        for (int k = 1; k < kRuns; ++k) {
            omp_set_num_threads(kThreads[k - 1]);
            best[k] = std::min(best[k], seconds(input.data, LIBBSC_FEATURE_MULTITHREADING, &parallel));
            ok = ok && same(reference, parallel);
        }
    }
    std::printf("%-24s %9zu %7.3f", input.name.c_str(), input.data.size(), best[0]);
    for (int k = 1; k < kRuns; ++k) std::printf(" %7.3f %5.2fx", best[k], best[0] / best[k]);
    std::printf("%s\n", ok ? "" : "  MISMATCH");
    std::fflush(stdout);
    return ok;
}

Bytes read_block(const char* path, long index) {
    Bytes block(kBlockSize);
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return {};
    if (std::fseek(f, index * static_cast<long>(kBlockSize), SEEK_SET) != 0) block.clear();
    block.resize(std::fread(block.data(), 1, block.size(), f));
    std::fclose(f);
    return block;
}

Bytes lzp(const Bytes& in) {
    Bytes out(in.size());
    const int m = bsc_lzp_encode(in.data(), static_cast<int>(in.size()), out.data(), 16, 128);
    if (m <= 0) return in;
    out.resize(static_cast<size_t>(m));
    return out;
}

Bytes generated(size_t n, const std::function<unsigned char(size_t)>& byte) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = byte(i);
    return out;
}

// Inputs that defeat the usual shortcuts: runs, short and long periods, no structure at all.
std::vector<Input> hard_inputs(const Bytes& text) {
    std::mt19937 next(1);
    const Bytes randomBytes = generated(kBlockSize, [&](size_t) { return static_cast<unsigned char>(next()); });
    const Bytes randomBits = generated(kBlockSize, [&](size_t) { return static_cast<unsigned char>('a' + (next() & 1)); });
    const size_t unit = std::min<size_t>(text.size(), 1 << 20);
    return {
        {"zeros", Bytes(kBlockSize, 0)},
        {"period 2", generated(kBlockSize, [](size_t i) { return static_cast<unsigned char>("ab"[i % 2]); })},
        {"period 3", generated(kBlockSize, [](size_t i) { return static_cast<unsigned char>("abc"[i % 3]); })},
        {"period 1000", generated(kBlockSize, [&](size_t i) { return randomBytes[i % 1000]; })},
        {"text 1 MiB repeated", generated(kBlockSize, [&](size_t i) { return text[i % unit]; })},
        {"random bytes", randomBytes},
        {"random bits", randomBits},
    };
}

}  // namespace

int main(int argc, char** argv) {
    bool hard = false;
    long blockIndex = 0;
    std::vector<Input> inputs;
    Bytes firstText;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hard") == 0) {
            hard = true;
            continue;
        }
        if (std::strcmp(argv[i], "--block") == 0 && i + 1 < argc) {
            blockIndex = std::atol(argv[++i]);
            continue;
        }
        Bytes block = read_block(argv[i], blockIndex);
        if (block.empty()) {
            std::perror(argv[i]);
            return 2;
        }
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        if (blockIndex > 0) name += "#" + std::to_string(blockIndex);
        if (firstText.empty()) firstText = block;
        inputs.push_back({name + " LZP", lzp(block)});
        inputs.push_back({name, std::move(block)});
    }
    if (hard) {
        if (firstText.empty()) firstText = Bytes(1000, 'x');
        for (Input& input : hard_inputs(firstText)) inputs.push_back(std::move(input));
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s [--hard] [--block K] FILE...\n", argv[0]);
        return 2;
    }
    std::printf("forward BWT, best of %d, seconds and speed-up over libdivsufsort\n", kRepeats);
    std::printf("%-24s %9s %7s", "input", "bytes", "divsuf");
    for (const int threads : kThreads) std::printf(" %7s%-2d     ", "t=", threads);
    std::printf("\n");
    bool ok = true;
    for (const Input& input : inputs) ok = time_row(input) && ok;
    return ok ? 0 : 1;
}

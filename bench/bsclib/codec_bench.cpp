// Benchmark of the whole block codec: cuts a file into 12 MiB blocks and runs bsc_compress
// and bsc_decompress on each, in place as the tools call them, on one core (best of a few
// runs), or with THREADS with the multithreading feature on that many threads. Prints one row
// per configuration: size, bits per byte, both speeds and the peak memory per block byte,
// counted by wrapping malloc (the caller's block buffer included); first a row for
// libdivsufsort's BWT alone (divbwt) on the same blocks, the yardstick of the speed targets.
// "main" runs only the two Burrows-Wheeler rows with LZP (default, fast), on one core.
// Usage: codec_bench FILE [MAX_MIB [THREADS | main]]   (MAX_MIB 0: the whole file)
#include <divsufsort.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bsclib/libbsc.h"
#include "bench/bsclib/stages_bench_blocks.h"

extern "C" {
// These are glibc's own entry points to its allocator. The wrappers below must go through them,
// because calling malloc from inside the replacement malloc would recurse without end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
}

namespace {

constexpr int kRepeats = 3;

std::atomic<int64_t> g_heapBytes{0};
// Highest value g_heapBytes has reached since measured() last reset it.
std::atomic<int64_t> g_heapPeak{0};

void count_allocation(void* p) {
    if (p == nullptr) return;
    // The usable size can be read back from the pointer alone, so count_release subtracts exactly
    // what was added here and no size has to be stored with the block.
    const int64_t now = g_heapBytes += static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = g_heapPeak.load();
    // A failed exchange reloads peak with the current value, so the loop ends either when this
    // thread has stored its figure or when another has already recorded one at least as high.
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
}

void count_release(void* p) {
    if (p != nullptr) g_heapBytes -= static_cast<int64_t>(malloc_usable_size(p));
}

}  // namespace

// Every allocation of the process, the library's and libdivsufsort's included, passes here.
extern "C" void* malloc(size_t size) {
    void* p = __libc_malloc(size);
    count_allocation(p);
    return p;
}

extern "C" void* calloc(size_t count, size_t size) {
    void* p = __libc_calloc(count, size);
    count_allocation(p);
    return p;
}

extern "C" void* realloc(void* old, size_t size) {
    // The old block is taken off the count first, since its size can no longer be read once
    // realloc has moved or freed it.
    count_release(old);
    void* p = __libc_realloc(old, size);
    // A null result with a nonzero size means realloc failed and the old block is still allocated,
    // so it is counted again. With size 0 the old block is gone and nothing is added.
    count_allocation(p != nullptr ? p : (size == 0 ? nullptr : old));
    return p;
}

extern "C" void free(void* p) {
    // The size must be read before the block is given back.
    count_release(p);
    __libc_free(p);
}

namespace {

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Config {
    const char* name;
    // hashBits and minLen are the LZP settings, and 0 for both leaves LZP out. features goes to
    // the compressor and the decompressor alike.
    int hashBits, minLen, sorter, features;
};

// Sizes and seconds are sums over the blocks, while the memory figures are the largest ratio seen
// in one call.
struct Result {
    size_t compressed = 0;
    double compressSeconds = 0, decompressSeconds = 0;
    double compressMemory = 0, decompressMemory = 0;  // peak bytes per block byte
    bool ok = true;
};

// Heap growth of one call over the heap before it, plus the caller's buffer.
template <typename Call>
double measured(Call call, double* bestSeconds, size_t bufferBytes, size_t n, int* result) {
    const int64_t before = g_heapBytes.load();
    // Starting the peak at the present level makes it show only what the call adds, not an earlier
    // call's high point.
    g_heapPeak = before;
    const double t0 = now_seconds();
    *result = call();
    const double seconds = now_seconds() - t0;
    if (seconds < *bestSeconds) *bestSeconds = seconds;
    // The caller's buffer was allocated before the snapshot, so it is missing from the growth and
    // is added here. A call that adds 60 MiB at its peak on a 12 MiB block with a 12 MiB buffer
    // gives (60 + 12) / 12 = 6.0.
    return static_cast<double>(g_heapPeak.load() - before + static_cast<int64_t>(bufferBytes)) /
           static_cast<double>(n);
}

Result run(const std::vector<BenchBlock>& blocks, const Config& c) {
    Result r;
    std::vector<unsigned char> buffer;
    for (const BenchBlock& block : blocks) {
        const int n = static_cast<int>(block.size());
        double bestCompress = 1e30, bestDecompress = 1e30;
        int length = 0;
        for (int rep = 0; rep < kRepeats; ++rep) {
            buffer.assign(block.begin(), block.end());
            buffer.resize(block.size() + LIBBSC_HEADER_SIZE);
            const double memory = measured(
                [&] {
                    return bsc_compress(buffer.data(), buffer.data(), n, c.hashBits, c.minLen,
                                        c.sorter, c.features);
                },
                &bestCompress, buffer.size(), block.size(), &length);
            r.compressMemory = std::max(r.compressMemory, memory);
            if (length < 0) length = bsc_store(block.data(), buffer.data(), n);

            int status;
            const double decodeMemory = measured(
                [&] {
                    return bsc_decompress(buffer.data(), length, buffer.data(),
                                          static_cast<int>(buffer.size()), c.features);
                },
                &bestDecompress, buffer.size(), block.size(), &status);
            r.decompressMemory = std::max(r.decompressMemory, decodeMemory);
            if (status != LIBBSC_NO_ERROR ||
                !std::equal(block.begin(), block.end(), buffer.begin())) {
                std::fprintf(stderr, "%s: round trip failed (%d)\n", c.name, status);
                r.ok = false;
                return r;
            }
        }
        r.compressed += static_cast<size_t>(length);
        r.compressSeconds += bestCompress;
        r.decompressSeconds += bestDecompress;
    }
    return r;
}

// Seconds of divbwt over every block, best of kRepeats for each.
double bwt_seconds(const std::vector<BenchBlock>& blocks) {
    double total = 0;
    std::vector<unsigned char> out;
    for (const BenchBlock& block : blocks) {
        out.resize(block.size());
        double best = 1e30;
        for (int rep = 0; rep < kRepeats; ++rep) {
            const double t0 = now_seconds();
            divbwt(block.data(), out.data(), nullptr, static_cast<saidx_t>(block.size()));
            best = std::min(best, now_seconds() - t0);
        }
        total += best;
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<BenchBlock> blocks;
    size_t total = 0;
    if (!bench_read_blocks(argc, argv, &blocks, &total)) return 2;

    int threads;
    const int threadFeature = bench_thread_feature(argc, argv, &threads);
    const Config configs[] = {
        {"BWT, LZP 16/128", 16, 128, LIBBSC_BLOCKSORTER_BWT, 0},
        {"BWT, LZP 16/128, fast", 16, 128, LIBBSC_BLOCKSORTER_BWT, LIBBSC_FEATURE_FASTMODE},
        {"BWT, no LZP", 0, 0, LIBBSC_BLOCKSORTER_BWT, 0},
        {"ST3, LZP 16/128", 16, 128, LIBBSC_BLOCKSORTER_ST3, 0},
        {"ST4, LZP 16/128", 16, 128, LIBBSC_BLOCKSORTER_ST4, 0},
        {"ST5, LZP 16/128", 16, 128, LIBBSC_BLOCKSORTER_ST5, 0},
    };
    std::printf("%s: %zu bytes in %zu blocks of 12 MiB, %d thread(s)\n", argv[1], total,
                blocks.size(), threads);
    std::printf("%-24s %12s %7s %9s %9s %9s %9s\n", "codec", "bytes", "bpb", "comp MB/s",
                "dec MB/s", "comp B/B", "dec B/B");
    const double mb = static_cast<double>(total) / 1e6;
    std::printf("%-24s %12s %7s %9.2f %9s %9s %9s\n", "divsufsort BWT alone", "-", "-",
                mb / bwt_seconds(blocks), "-", "-", "-");
    const bool mainOnly = argc > 3 && std::strcmp(argv[3], "main") == 0;
    int status = 0;
    for (const Config& c : configs) {
        if (mainOnly && (c.sorter != LIBBSC_BLOCKSORTER_BWT || c.minLen == 0)) continue;
        Config threaded = c;
        threaded.features |= threadFeature;
        const Result r = run(blocks, threaded);
        if (!r.ok) {
            status = 1;
            continue;
        }
        std::printf("%-24s %12zu %7.4f %9.2f %9.2f %9.2f %9.2f\n", c.name, r.compressed,
                    8.0 * static_cast<double>(r.compressed) / static_cast<double>(total),
                    mb / r.compressSeconds, mb / r.decompressSeconds, r.compressMemory,
                    r.decompressMemory);
        std::fflush(stdout);
    }
    return status;
}

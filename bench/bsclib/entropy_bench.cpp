// Benchmark of the entropy stage on real sorted data: cuts a file into 12 MiB blocks, sorts
// each with divbwt, then encodes and decodes every block on one core (best of 3), checks the
// round trip and an inverse BWT, and prints one table row per model: bits per input byte, the
// stage's speeds and the projected speeds of BWT + coder in each direction.
// Usage: entropy_bench FILE [MAX_MIB]
#include <divsufsort.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bsclib/bsc_entropy.h"

namespace {

constexpr size_t kBlockSize = 12u << 20;
constexpr int kRepeats = 3;

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct SortedBlock {
    std::vector<unsigned char> original;
    std::vector<unsigned char> sorted;
    // Row of the sorted matrix whose last byte would be the sentinel. divbwt leaves that byte out,
    // and inverse_bwt starts its walk at this row.
    int primaryIndex;
};

// Inverse BWT of divbwt's output (the sentinel left out at primaryIndex): one table entry per
// row holding the next row and its byte, so each step is one random read.
void inverse_bwt(const unsigned char* bwt, int n, int primaryIndex, unsigned char* out,
                 std::vector<uint32_t>& next) {
    // Holds the count of each byte value first, then the first row that starts with that value,
    // and moves up by one as rows are handed out.
    uint32_t start[256] = {};
    for (int i = 0; i < n; i++) start[bwt[i]]++;
    uint32_t sum = 1;  // row 0 starts with the sentinel
    for (int c = 0; c < 256; c++) {
        const uint32_t count = start[c];
        start[c] = sum;
        sum += count;
    }
    // One entry more than there are bytes, because the sentinel has a row of its own.
    next.assign(static_cast<size_t>(n) + 1, 0);
    // Row 0 closes the cycle. The walk arrives there after n steps and stops without reading it.
    next[0] = static_cast<uint32_t>(primaryIndex) << 8;
    for (int row = 0; row <= n; row++) {
        if (row == primaryIndex) continue;
        // Past primaryIndex the stored bytes sit one place earlier than their rows, as the
        // sentinel was left out.
        const unsigned char c = bwt[row < primaryIndex ? row : row - 1];
        // Equal bytes take their rows in order, which is what makes the transform reversible. The
        // row has 24 bits above the byte, enough for 12 MiB blocks but not for rows from 2^24 (16
        // MiB) up.
        next[start[c]++] = (static_cast<uint32_t>(row) << 8) | c;
    }
    // For "banana" the sorted bytes are "annbaa" with primaryIndex 4. The walk reads rows 4, 3, 6,
    // 2, 5, 1 and writes b, a, n, a, n, a, ending at row 0.
    uint32_t row = static_cast<uint32_t>(primaryIndex);
    for (int i = 0; i < n; i++) {
        const uint32_t e = next[row];
        out[i] = static_cast<unsigned char>(e);
        row = e >> 8;
    }
}

struct ModelRun {
    size_t compressed = 0;
    double encodeSeconds = 0;
    double decodeSeconds = 0;
    bool ok = true;
};

// Encodes and decodes the sorted bytes of every block with one model. It returns at the first
// failure with ok false, so the sums are complete only when ok is true.
ModelRun run_model(const std::vector<SortedBlock>& blocks, int features) {
    ModelRun r;
    std::vector<unsigned char> packed, restored;
    for (const SortedBlock& b : blocks) {
        const int n = static_cast<int>(b.sorted.size());
        // Leaves room for output larger than the input: 1000 bytes get 1000 + 500 + 64 = 1564. The
        // constant matters for very short blocks.
        packed.resize(static_cast<size_t>(n) + n / 2 + 64);
        restored.assign(static_cast<size_t>(n), 0);
        double bestEncode = 1e30, bestDecode = 1e30;
        int size = 0;
        for (int rep = 0; rep < kRepeats; rep++) {
            const double t0 = now_seconds();
            size = bsc_entropy_encode(b.sorted.data(), n, packed.data(),
                                      static_cast<int>(packed.size()), features);
            const double t1 = now_seconds();
            if (size < 0) {
                std::fprintf(stderr, "encode failed: %d\n", size);
                r.ok = false;
                return r;
            }
            const int rc = bsc_entropy_decode(packed.data(), size, restored.data(), n, features);
            // Taken before the comparison, so checking the result is not part of the decode time.
            const double t2 = now_seconds();
            if (rc != 0 || restored != b.sorted) {
                std::fprintf(stderr, "round trip failed: %d\n", rc);
                r.ok = false;
                return r;
            }
            if (t1 - t0 < bestEncode) bestEncode = t1 - t0;
            if (t2 - t1 < bestDecode) bestDecode = t2 - t1;
        }
        // Each repeat overwrites size, so a block is counted once however often it was encoded.
        r.compressed += static_cast<size_t>(size);
        r.encodeSeconds += bestEncode;
        r.decodeSeconds += bestDecode;
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [MAX_MIB]\n", argv[0]);
        return 2;
    }
    const size_t maxBytes = argc > 2 ? static_cast<size_t>(std::atol(argv[2])) << 20 : SIZE_MAX;
    FILE* f = std::fopen(argv[1], "rb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::vector<SortedBlock> blocks;
    size_t total = 0;
    double bwtSeconds = 0, inverseSeconds = 0;
    // Shared by all calls of inverse_bwt, so its table is not allocated anew for each repeat.
    std::vector<uint32_t> scratch;
    while (total < maxBytes) {
        SortedBlock b;
        b.original.resize(std::min(kBlockSize, maxBytes - total));
        const size_t got = std::fread(b.original.data(), 1, b.original.size(), f);
        if (got == 0) break;
        b.original.resize(got);
        b.sorted.resize(got);
        const int n = static_cast<int>(got);
        const double t0 = now_seconds();
        // With a null work array divbwt allocates its own, so that allocation is part of the
        // measured time.
        b.primaryIndex = divbwt(b.original.data(), b.sorted.data(), nullptr, n);
        // The forward transform is timed once per block, while the inverse below takes the best of
        // three.
        bwtSeconds += now_seconds() - t0;
        if (b.primaryIndex < 0) {
            std::fprintf(stderr, "divbwt failed\n");
            return 1;
        }
        std::vector<unsigned char> back(got);
        double best = 1e30;
        for (int rep = 0; rep < kRepeats; rep++) {
            const double t1 = now_seconds();
            inverse_bwt(b.sorted.data(), n, b.primaryIndex, back.data(), scratch);
            const double t2 = now_seconds();
            if (t2 - t1 < best) best = t2 - t1;
        }
        // Checked against the original before the block is kept, so run_model only sees sorted
        // data that is known to invert.
        if (back != b.original) {
            std::fprintf(stderr, "inverse BWT failed\n");
            return 1;
        }
        inverseSeconds += best;
        total += got;
        blocks.push_back(std::move(b));
    }
    std::fclose(f);
    const double mb = total / 1e6;
    std::printf("%s: %zu bytes in %zu blocks; BWT %.1f MB/s, inverse BWT %.1f MB/s\n", argv[1],
                total, blocks.size(), mb / bwtSeconds, mb / inverseSeconds);
    std::printf("%-5s %12s %7s %10s %10s %14s %14s\n", "model", "bytes", "bpb", "enc MB/s",
                "dec MB/s", "BWT+enc MB/s", "dec+iBWT MB/s");
    const struct {
        const char* name;
        int features;
    } models[] = {{"full", 0}, {"fast", 1}};
    int status = 0;
    for (const auto& m : models) {
        const ModelRun r = run_model(blocks, m.features);
        if (!r.ok) {
            status = 1;
            continue;
        }
        // The projected speeds add seconds, not rates. For 100 MB, 5 s of BWT and 1 s of coding
        // give 100 / 6 = 16.67 MB/s.
        std::printf("%-5s %12zu %7.4f %10.1f %10.1f %14.2f %14.2f\n", m.name, r.compressed,
                    8.0 * r.compressed / total, mb / r.encodeSeconds, mb / r.decodeSeconds,
                    mb / (bwtSeconds + r.encodeSeconds), mb / (r.decodeSeconds + inverseSeconds));
    }
    return status;
}

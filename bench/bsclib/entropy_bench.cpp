// Benchmark of the entropy stage on real sorted data: cuts a file into 12 MiB blocks, runs LZP
// 16/128 and the Burrows-Wheeler sorter on each as bsc_compress does, then for each model
// encodes and decodes every block on one core (best of 3), checks the round trip, and prints
// the size, bits per input byte and the stage's speeds, and where the bits go: the model's cost
// by kind of decision, with how many decisions of each kind it took.
// Usage: entropy_bench FILE [MAX_MIB]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bsclib/stages_bench_blocks.h"
#include "bsclib/bsc_bwt.h"
#include "bsclib/bsc_entropy.h"
#include "bsclib/bsc_entropy_model.h"
#include "bsclib/bsc_lzp.h"

namespace {

constexpr int kRepeats = 3;

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The block as the entropy stage sees it: LZP when it shrinks the block, then sorted.
BenchBlock sorted_block(const BenchBlock& block) {
    // LZP can fail or find nothing to shorten, and both come back as a result of zero or less. The
    // raw block then replaces whatever was written to sorted, and m goes back to n so that the
    // resize below keeps all of it.
    const int n = static_cast<int>(block.size());
    BenchBlock sorted(block.size());
    int m = bsc_lzp_encode(block.data(), n, sorted.data(), 16, 128);
    if (m <= 0) {
        sorted = block;
        m = n;
    }
    sorted.resize(static_cast<size_t>(m));
    // The sorter overwrites its input, so sorted ends up holding the transform. The sample rows
    // and the returned primary index are dropped: the entropy stage is measured on the bytes
    // alone, and nothing here undoes the sort.
    uint32_t sampleRows[kBscBwtMaxSamples];
    bsc_bwt_encode(sorted.data(), m, sampleRows, 0);
    return sorted;
}

// Totals over all blocks for one model. The two arrays start at zero and are handed to
// bsc_entropy_cost block after block without being cleared in between. When ok is false the other
// fields may cover only some of the blocks.
struct ModelRun {
    size_t compressed = 0;
    double encodeSeconds = 0, decodeSeconds = 0;
    double bits[bsc_entropy::kDecisionKinds] = {};
    int64_t decisions[bsc_entropy::kDecisionKinds] = {};
    bool ok = true;
};

ModelRun run_model(const std::vector<BenchBlock>& blocks, int features) {
    ModelRun r;
    std::vector<unsigned char> packed, restored;
    for (const BenchBlock& b : blocks) {
        const int n = static_cast<int>(b.size());
        // Room for output larger than the input: a 12 MiB block of 12,582,912 bytes gets
        // 18,875,392. The size is also passed to the encoder as its limit.
        packed.resize(static_cast<size_t>(n) + n / 2 + 1024);
        restored.assign(static_cast<size_t>(n), 0);
        double bestEncode = 1e30, bestDecode = 1e30;
        int size = 0;
        for (int rep = 0; rep < kRepeats; rep++) {
            const double t0 = now_seconds();
            size = bsc_entropy_encode(b.data(), n, packed.data(), static_cast<int>(packed.size()),
                                      features);
            const double t1 = now_seconds();
            // A negative size is the encoder's error code. It is carried into rc instead of being
            // given to the decoder as a length, so the one test below catches failures of either
            // direction.
            const int rc =
                size < 0 ? size
                         : bsc_entropy_decode(packed.data(), size, restored.data(), n, features);
            const double t2 = now_seconds();
            // The comparison comes after t2 is taken, so it isn't part of the decoding time.
            if (rc != 0 || restored != b) {
                std::fprintf(stderr, "round trip failed: %d\n", rc);
                r.ok = false;
                return r;
            }
            // The two directions keep their minimum separately, so the best encoding and the best
            // decoding may come from different repeats.
            if (t1 - t0 < bestEncode) bestEncode = t1 - t0;
            if (t2 - t1 < bestDecode) bestDecode = t2 - t1;
        }
        r.compressed += static_cast<size_t>(size);
        r.encodeSeconds += bestEncode;
        r.decodeSeconds += bestDecode;
        // The cost count runs once per block, outside the timed section. If it fails, the
        // remaining blocks are still processed, but main prints no figures for this model.
        if (!bsc_entropy_cost(b.data(), n, features, r.bits, r.decisions)) r.ok = false;
    }
    return r;
}

void print_decisions(const ModelRun& r, size_t total) {
    // Indexed by decision kind, so the order must match the numbering of the kinds in bsc_entropy.
    // A kind added there without a name here would leave a null pointer in the array.
    static const char* const kNames[bsc_entropy::kDecisionKinds] = {"first byte of a segment",
                                                                    "candidate 1",
                                                                    "candidate 2",
                                                                    "candidate 3",
                                                                    "candidates 4 to 16",
                                                                    "rarer byte: bit length",
                                                                    "rarer byte: low bits",
                                                                    "run length 1, 2, 3?",
                                                                    "run length: bit length",
                                                                    "run length: low bits"};
    double all = 0;
    int64_t decisions = 0;
    for (int k = 0; k < bsc_entropy::kDecisionKinds; k++) {
        all += r.bits[k];
        decisions += r.decisions[k];
    }
    std::printf("  %-24s %7s %12s %12s %9s\n", "decision", "bits", "bytes", "decisions", "bit/dec");
    for (int k = 0; k < bsc_entropy::kDecisionKinds; k++) {
        // A kind that was never used would divide zero by zero in the last column.
        if (r.decisions[k] == 0) continue;
        // For example, 8,000 bits spent on 16,000 decisions, out of 32,000 bits in all, print as
        // 25.0%, 1000 bytes and 0.500 bits per decision.
        std::printf("  %-24s %6.1f%% %12.0f %12lld %9.3f\n", kNames[k], 100 * r.bits[k] / all,
                    r.bits[k] / 8, static_cast<long long>(r.decisions[k]),
                    r.bits[k] / static_cast<double>(r.decisions[k]));
    }
    std::printf("  %.3f decisions per byte\n",
                static_cast<double>(decisions) / static_cast<double>(total));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<BenchBlock> input;
    size_t total = 0;
    if (!bench_read_blocks(argc, argv, &input, &total)) return 2;
    std::vector<BenchBlock> blocks;
    size_t sortedTotal = 0;
    for (const BenchBlock& block : input) {
        // Sorting happens once, before either model runs, so both are measured on identical bytes
        // and its time stays out of their speeds.
        blocks.push_back(sorted_block(block));
        sortedTotal += blocks.back().size();
    }
    std::printf("%s: %zu bytes in %zu blocks of 12 MiB, %zu after LZP 16/128\n", argv[1], total,
                blocks.size(), sortedTotal);
    const struct {
        const char* name;
        int features;
    } models[] = {{"default", 0}, {"fast", 1}};
    int status = 0;
    // Speeds count the bytes that reach the entropy stage, while bits per byte below divide by the
    // original input. With 12,000,000 bytes read, 10,000,000 after LZP and 2,400,000 compressed,
    // that gives 1.6 bits per byte, and 0.1 s of encoding gives 100 MB/s.
    const double mb = static_cast<double>(sortedTotal) / 1e6;
    for (const auto& m : models) {
        const ModelRun r = run_model(blocks, m.features);
        if (!r.ok) {
            status = 1;
            continue;
        }
        std::printf(
            "%s model: %zu bytes, %.4f bits per input byte, encode %.1f MB/s, "
            "decode %.1f MB/s\n",
            m.name, r.compressed, 8.0 * static_cast<double>(r.compressed) / total,
            mb / r.encodeSeconds, mb / r.decodeSeconds);
        print_decisions(r, sortedTotal);
        std::fflush(stdout);
    }
    return status;
}

// Benchmark of the compressing stages one by one, on 12 MiB blocks of a file, best of three:
// LZP at the defaults (16/128) each way, the Burrows-Wheeler sorter and the sort transforms
// each way. Checks every round trip. One core, or with THREADS the multithreading feature on
// that many threads. Usage: stages_bench FILE [MAX_MIB [THREADS]]
#include <algorithm>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bsclib/bsc_bwt.h"
#include "bsclib/bsc_lzp.h"
#include "bsclib/bsc_st.h"
#include "bsclib/libbsc.h"
#include "bench/bsclib/stages_bench_blocks.h"

namespace {

using Bytes = BenchBlock;
constexpr int kRepeats = 3;
// Set once in main before the first stage is timed. The LZP calls and bsc_st_decode aren't passed
// it.
int features = 0;  // the multithreading feature when THREADS is given

// Runs prepare before every repeat and leaves it out of the timing. The sorters work in place, so
// without a fresh copy the second repeat would start from the output of the first.
double best_seconds(const std::function<void()>& prepare, const std::function<void()>& run) {
    double best = 1e30;
    for (int rep = 0; rep < kRepeats; ++rep) {
        prepare();
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// The times are sums over the blocks of each block's best repeat, and one failed block keeps ok
// false for the whole row.
struct Row {
    const char* name;
    double forward = 0, inverse = 0;
    size_t output = 0;
    bool ok = true;
};

// order 0: LZP; 1: BWT; 3..5: sort transforms.
void time_stage(const Bytes& block, int stage, Row* row) {
    const int n = static_cast<int>(block.size());
    Bytes work, back(block.size());
    int result = 0;
    if (stage == 0) {
        work.resize(block.size());
        row->forward += best_seconds([] {}, [&] { result = bsc_lzp_encode(block.data(), n, work.data(), 16, 128); });
        // When LZP yields nothing usable, the block counts at its full size and the function
        // returns before the inverse and the check. The forward time spent on it stays in the sum.
        const int m = result > 0 ? result : 0;
        row->output += result > 0 ? static_cast<size_t>(m) : block.size();
        if (m == 0) return;
        // From here result holds the decoder's status instead of the encoded length, which is what
        // the final check expects.
        row->inverse += best_seconds([] {}, [&] { result = bsc_lzp_decode(work.data(), m, back.data(), n, 16, 128); });
    } else {
        int primaryIndex = 0;
        uint32_t sampleRows[kBscBwtMaxSamples];
        row->forward += best_seconds([&] { work = block; }, [&] {
            primaryIndex = stage == 1 ? bsc_bwt_encode(work.data(), n, sampleRows, features) : bsc_st_encode(work.data(), n, stage, features);
        });
        // Keeps the sorted bytes aside because the inverse overwrites back on each repeat. The
        // primary index and sample rows it needs are those left by the last forward repeat.
        const Bytes sorted = work;
        row->output += block.size();
        row->inverse += best_seconds([&] { back = sorted; }, [&] {
            result = stage == 1 ? bsc_bwt_decode(back.data(), n, primaryIndex, sampleRows, features)
                                : bsc_st_decode(back.data(), n, stage, primaryIndex);
        });
    }
    row->ok = row->ok && result == LIBBSC_NO_ERROR && back == block;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<BenchBlock> blocks;
    size_t total = 0;
    if (!bench_read_blocks(argc, argv, &blocks, &total)) return 2;

    int threads;
    features = bench_thread_feature(argc, argv, &threads);
    // Parallel to stages below: entry s of one describes entry s of the other, and the loop's
    // bound of 5 must follow both.
    Row rows[] = {{"LZP 16/128"}, {"BWT"}, {"ST3"}, {"ST4"}, {"ST5"}};
    const int stages[] = {0, 1, 3, 4, 5};
    std::printf("%s: %zu bytes in %zu blocks of 12 MiB, %d thread(s)\n", argv[1], total,
                blocks.size(), threads);
    std::printf("%-12s %12s %12s %12s\n", "stage", "output", "fwd MB/s", "inv MB/s");
    int status = 0;
    for (int s = 0; s < 5; ++s) {
        for (const Bytes& block : blocks) time_stage(block, stages[s], &rows[s]);
        if (!rows[s].ok) {
            // A failed stage still gets its row and the later stages still run; only the exit
            // status records the failure.
            std::fprintf(stderr, "%s: round trip failed\n", rows[s].name);
            status = 1;
        }
        // Speeds are input bytes in units of 1e6 over the summed best times: one block of
        // 12,582,912 bytes sorted in 0.5 s shows as 25.2 MB/s.
        const double mb = static_cast<double>(total) / 1e6;
        std::printf("%-12s %12zu %12.1f %12.1f\n", rows[s].name, rows[s].output, mb / rows[s].forward,
                    mb / rows[s].inverse);
        std::fflush(stdout);
    }
    return status;
}

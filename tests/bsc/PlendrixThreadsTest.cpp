// End-to-end cases of the thread policy: the blocks of an archive are the same bytes whether
// the blocks run side by side (the default), one at a time with every core inside each (-t),
// or on one thread in all (-T), and on any number of cores; every archive restores under each
// of the three.
#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <tuple>

#include "BlockArchives.h"
#include "PlendrixRun.h"

namespace {

// Text with long repeats and enough variety for several sampled walks per block.
std::string Text(size_t size)
{
    std::string text;
    for (int i = 0; text.size() < size; ++i)
        text += "line " + std::to_string(i * 7919 % 100003) + " of the " +
                std::to_string(i % 61) + "th table: " + std::string(i % 13, '=') + " done\n";
    text.resize(size);
    return text;
}

using BlockKey = std::tuple<int64_t, int, int, int32_t, int32_t, int32_t, std::string>;

// The blocks in input order, every field of each.
std::vector<BlockKey> SortedBlocks(const std::string& archive)
{
    std::vector<BlockKey> keys;
    for (const ArchiveBlock& b : ReadArchive(archive).blocks)
        keys.emplace_back(b.offset, b.recordSize, b.contexts, b.blockLength, b.dataLength, b.mode,
                          b.payload);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Runs Plendrix with OMP_NUM_THREADS set to cores (empty: as the test was started).
RunResult RunOnCores(const TempDir& dir, const std::string& cores,
                     const std::vector<std::string>& args)
{
    const char* saved = std::getenv("OMP_NUM_THREADS");
    const std::string before = saved != nullptr ? saved : "";
    if (!cores.empty())
        setenv("OMP_NUM_THREADS", cores.c_str(), 1);
    RunResult result = RunPlendrix(dir, args);
    if (saved != nullptr)
        setenv("OMP_NUM_THREADS", before.c_str(), 1);
    else
        unsetenv("OMP_NUM_THREADS");
    return result;
}

struct ThreadRun {
    std::string cores;
    std::string threadSwitch;  // "", "-t" or "-T"
};

const std::vector<ThreadRun> kRuns = {
    {"", ""}, {"", "-t"}, {"", "-T"}, {"1", ""}, {"3", ""}, {"3", "-t"}, {"16", ""},
};

std::vector<std::string> WithSwitches(std::vector<std::string> args,
                                      const std::vector<std::string>& switches,
                                      const std::string& threadSwitch)
{
    args.insert(args.end(), switches.begin(), switches.end());
    if (!threadSwitch.empty())
        args.push_back(threadSwitch);
    return args;
}

TEST(PlendrixThreads, BlocksAreTheSameBytesWhateverTheThreads)
{
    // Several blocks, and a single block of 1.2 MB that only threads inside it can share.
    const std::string input = Text(2200000);
    const std::vector<std::vector<std::string>> switchSets = {
        {"-b1"}, {"-b2"}, {"-b1", "-m0"}, {"-b2", "-m2", "-f"}, {"-b1", "-rsca"},
    };
    for (const auto& switches : switchSets) {
        std::string line;
        for (const std::string& word : switches)
            line += word + " ";
        SCOPED_TRACE(line);
        TempDir dir;
        dir.write("in", switches[0] == "-b2" ? input.substr(0, 1200000) : input);
        std::vector<std::vector<BlockKey>> blocks;
        for (size_t r = 0; r < kRuns.size(); ++r) {
            const std::string archive = "arc" + std::to_string(r);
            const ThreadRun& run = kRuns[r];
            RunResult compressed = RunOnCores(
                dir, run.cores, WithSwitches({"e", "in", archive}, switches, run.threadSwitch));
            ASSERT_EQ(compressed.status, 0) << compressed.err;
            blocks.push_back(SortedBlocks(dir.read(archive).value_or("")));
            EXPECT_EQ(blocks.back(), blocks.front()) << run.cores << " " << run.threadSwitch;
        }
        // Each archive restores under another policy than the one that wrote it.
        for (size_t r = 0; r < kRuns.size(); ++r) {
            const ThreadRun& other = kRuns[(r + 2) % kRuns.size()];
            RunResult restored = RunOnCores(
                dir, other.cores,
                WithSwitches({"d", "arc" + std::to_string(r), "out"}, {}, other.threadSwitch));
            ASSERT_EQ(restored.status, 0) << restored.err;
            EXPECT_EQ(dir.read("out"), dir.read("in")) << other.cores << " " << other.threadSwitch;
        }
    }
}

}  // namespace

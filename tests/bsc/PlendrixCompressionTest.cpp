// End-to-end cases of modes e and E: the progress and summary lines, the archive's records
// byte for byte where the codec does not decide them, the failures, and every archive
// restoring to its input.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <cmath>
#include <random>

#include "BlockArchives.h"
#include "PlendrixRun.h"

namespace {

// Runs the tool on inputs in temporary folders and checks its output, its status and the archive
// it leaves. Where the codec cannot affect the result, the bytes are compared whole; elsewhere
// ReadArchive parses the archive and the tests look at single block fields. RoundTrip compresses,
// restores, compares and hands the archive back for such checks. Text, Table and RandomBytes
// supply input that compresses, input with a record structure and input that does not shrink.
// Expected lines begin with a carriage return, and elapsed times read as T.
std::string Summary(const std::string& name, size_t in, size_t out)
{
    return "\r" + name + " compressed " + std::to_string(in) + " into " + std::to_string(out) +
           " in T seconds.\n";
}

// The percentage is passed as text so that the leading zero of "00" survives; a number would print
// as "0".
std::string Progress(const std::string& name, const std::string& percent)
{
    return "\rCompressing " + name + "(" + percent + "%)";
}

// Text that compresses well, of the given size.
std::string Text(size_t size)
{
    std::string text;
    // The loop adds whole lines until the size is reached or passed, so the text can end up too
    // long by part of a line. The product i * 7919 fits a 32-bit int up to i = 271181, which is
    // over 14 MB of text; the largest text asked for here is 3 MiB.
    for (int i = 0; text.size() < size; ++i)
        text += "entry " + std::to_string(i % 977) + ": the quick brown fox " +
                std::to_string(i * 7919 % 10007) + " jumps over the lazy dog\n";
    // Cuts the surplus of the last line, since the block-count cases depend on the size being
    // exact to the byte.
    text.resize(size);
    return text;
}

// A table of slowly varying, noisy 32-bit little-endian measurements.
std::string Table(size_t records)
{
    // The fixed seed gives the same table on each run. Values stay between 3,000,000 and
    // 7,000,096, so the noise sits mainly in the low byte of each record, while the highest byte
    // is zero throughout. That makes the four-byte period visible to the record detection.
    std::mt19937 random(11);
    std::string table;
    for (size_t i = 0; i < records; ++i)
        PutLe(table, static_cast<uint32_t>(5e6 + 2e6 * std::sin(i / 900.0)) + random() % 97, 4);
    return table;
}

// The blocks' ranges cover [0, size) exactly once.
bool Tiles(const ArchiveView& view, size_t size)
{
    std::vector<std::pair<int64_t, int64_t>> ranges;
    for (const ArchiveBlock& block : view.blocks)
        ranges.emplace_back(block.offset, block.offset + block.dataLength);
    std::sort(ranges.begin(), ranges.end());
    int64_t end = 0;
    for (const auto& range : ranges) {
        if (range.first != end)
            return false;
        end = range.second;
    }
    return end == static_cast<int64_t>(size);
}

// Compresses input with the switches, restores it, and returns the archive.
std::string RoundTrip(const std::string& input, const std::vector<std::string>& switches)
{
    TempDir dir;
    dir.write("in", input);
    std::vector<std::string> args = {"e", "in", "arc"};
    args.insert(args.end(), switches.begin(), switches.end());
    RunResult compressed = RunPlendrix(dir, args);
    EXPECT_EQ(compressed.status, 0) << compressed.err;
    RunResult restored = RunPlendrix(dir, {"d", "arc", "out"});
    EXPECT_EQ(restored.status, 0) << restored.err;
    // The read gives an optional, so an output file that was never created differs from an empty
    // input and fails here.
    EXPECT_EQ(dir.read("out"), input);
    return dir.read("arc").value_or("");
}

// The 52 bytes are 8 of archive header, 10 of block header, 24 of library header and the 10 input
// bytes stored unchanged.
TEST(PlendrixCompression, TenBytesGiveTheFiftyTwoByteArchive)
{
    TempDir dir;
    dir.write("in.txt", "0123456789");
    RunResult result = RunPlendrix(dir, {"e", "in.txt", "in.bsc"});
    EXPECT_EQ(AfterBanner(result.out), Progress("in.txt", "00") + Summary("in.txt", 10, 52));
    EXPECT_EQ(result.status, 0);
    // Pieces holding zero bytes are given an explicit length, because a string built from a bare
    // literal would stop at the first zero. In order: signature and block count 1, offset 0,
    // record size 1 and contexts 1, then the library header, whose first two numbers are 34 (24 +
    // 10) and the data length 10.
    const std::string expected =
        std::string("bsc#\x01\x00\x00\x00", 8) + std::string(8, '\0') + "\x01\x01" +
        std::string("\x22\x00\x00\x00\x0a\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16) +
        std::string("\xc6\xc7\x84\xa6\xab\x6d\xc8\x8c", 8) + "0123456789";
    EXPECT_EQ(dir.read("in.bsc"), expected);
}

// Mode E still takes an output name on the command line but must not create that file, and its
// result line has no "into" part.
TEST(PlendrixCompression, TestModeReadsAndCompressesButWritesNothing)
{
    TempDir dir;
    dir.write("in.txt", "0123456789");
    RunResult result = RunPlendrix(dir, {"E", "in.txt", "in.bsc"});
    EXPECT_EQ(AfterBanner(result.out), "\rCompressing(without writing) in.txt(00%)"
                                       "\rin.txt compressed 10 in T seconds.\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(dir.read("in.bsc").has_value());
}

// Only the displayed name is cut. The file exists under its full 60 characters, so the run
// succeeds only if the uncut name is opened. The archive size is 8 + 10 + 24 + 3 = 45.
TEST(PlendrixCompression, NamesAreCutToFiftyFiveCharacters)
{
    const std::string name(60, 'n');
    const std::string shown(55, 'n');
    TempDir dir;
    dir.write(name, "abc");
    RunResult result = RunPlendrix(dir, {"e", name, "arc"});
    EXPECT_EQ(AfterBanner(result.out), Progress(shown, "00") + Summary(shown, 3, 45));
}

// With nothing to compress there is no progress line, the block count is 0 and the archive is its
// 8-byte header. Restoring it must still create the output, as an empty file.
TEST(PlendrixCompression, AnEmptyInputGivesAHeaderWithoutBlocks)
{
    TempDir dir;
    dir.write("in", "");
    RunResult result = RunPlendrix(dir, {"e", "in", "arc"});
    EXPECT_EQ(AfterBanner(result.out), Summary("in", 0, 8));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.read("arc"), std::string("bsc#\0\0\0\0", 8));
    RunResult restored = RunPlendrix(dir, {"d", "arc", "out"});
    EXPECT_EQ(restored.status, 0);
    EXPECT_EQ(dir.read("out"), "");
}

// With -cp the ten bytes are reversed and contexts is recorded as 2. The block is stored (mode 0)
// in that reversed form, so the decoder has to reverse it back, which the restore at the end
// confirms.
TEST(PlendrixCompression, ShortBlocksAreStoredAfterTheirPreprocessing)
{
    TempDir dir;
    dir.write("in", "0123456789");
    ASSERT_EQ(RunPlendrix(dir, {"e", "in", "arc", "-cp"}).status, 0);
    ArchiveView view = ReadArchive(dir.read("arc").value());
    ASSERT_EQ(view.blocks.size(), 1u);
    EXPECT_EQ(view.blocks[0].contexts, 2);
    EXPECT_EQ(view.blocks[0].recordSize, 1);
    EXPECT_EQ(view.blocks[0].mode, 0);
    EXPECT_EQ(view.blocks[0].payload, "9876543210");
    RunResult restored = RunPlendrix(dir, {"d", "arc", "out"});
    EXPECT_EQ(dir.read("out"), "0123456789");
}

// Unlike a short block, a block that was tried and did not shrink falls back to the raw input.
// Reversal and reordering were both requested, yet record size and contexts must read 1; any other
// value would make the decoder undo a step that the payload never had.
TEST(PlendrixCompression, ABlockThatDoesNotShrinkIsStoredAsItStandsInTheInput)
{
    const std::string input = RandomBytes(5000, 7);
    TempDir dir;
    dir.write("in", input);
    ASSERT_EQ(RunPlendrix(dir, {"e", "in", "arc", "-cp", "-r"}).status, 0);
    ArchiveView view = ReadArchive(dir.read("arc").value());
    ASSERT_EQ(view.blocks.size(), 1u);
    EXPECT_EQ(view.blocks[0].recordSize, 1);
    EXPECT_EQ(view.blocks[0].contexts, 1);
    EXPECT_EQ(view.blocks[0].mode, 0);
    EXPECT_EQ(view.blocks[0].payload, input);
}

// The count is the size divided by the block size, rounded up: 2 MiB gives 2, one byte more gives
// 3, and one byte less than 1 MiB gives 1.
TEST(PlendrixCompression, BlockCountsFollowTheBlockSize)
{
    const size_t mebibyte = 1 << 20;
    struct CountCase {
        size_t size;
        int32_t blocks;
    };
    for (CountCase c : {CountCase{2 * mebibyte, 2}, CountCase{2 * mebibyte + 1, 3},
                        CountCase{mebibyte - 1, 1}}) {
        SCOPED_TRACE(c.size);
        const std::string input = Text(c.size);
        ArchiveView view = ReadArchive(RoundTrip(input, {"-b1"}));
        EXPECT_EQ(view.blockCount, c.blocks);
        EXPECT_EQ(view.blocks.size(), static_cast<size_t>(c.blocks));
        EXPECT_TRUE(Tiles(view, c.size));
        for (const ArchiveBlock& block : view.blocks)
            EXPECT_LE(block.dataLength, static_cast<int32_t>(mebibyte));
        // True only for the 2 MiB + 1 case; the other remainders are 0 and 1048575. Its last block
        // holds a single byte, which must be stored.
        if (c.size % mebibyte == 1) {
            // The last block of the input is found by its offset, as its position in the archive
            // is not relied on.
            auto last = std::max_element(view.blocks.begin(), view.blocks.end(),
                                         [](const ArchiveBlock& a, const ArchiveBlock& b) {
                                             return a.offset < b.offset;
                                         });
            EXPECT_EQ(last->dataLength, 1);
            EXPECT_EQ(last->mode, 0);
        }
    }
}

// Each percentage is the block's start within the input, rounded down: 0, 1 and 2 MiB of 3 give
// 00, 33 and 66. The archive's size depends on the codec, so the expected result line takes it
// from the file written.
TEST(PlendrixCompression, OneThreadWritesBlocksInInputOrderWithAProgressLineEach)
{
    const std::string input = Text(3 << 20);
    for (const char* switches : {"-t", "-T"}) {
        SCOPED_TRACE(switches);
        TempDir dir;
        dir.write("in", input);
        RunResult result = RunPlendrix(dir, {"e", "in", "arc", "-b1", switches});
        ASSERT_EQ(result.status, 0);
        const std::string archive = dir.read("arc").value();
        EXPECT_EQ(AfterBanner(result.out), Progress("in", "00") + Progress("in", "33") +
                                               Progress("in", "66") +
                                               Summary("in", input.size(), archive.size()));
        ArchiveView view = ReadArchive(archive);
        ASSERT_EQ(view.blocks.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(view.blocks[i].offset, static_cast<int64_t>(i) << 20);
    }
}

// The low byte of a block's mode names the sorter: -m0, -m1 and -m2 give 1, 2 and 3, and without
// -m it is 4. The bits above it belong to LZP and must be zero when p switches it off.
TEST(PlendrixCompression, TheSwitchesShowInTheBlocksHeaders)
{
    const std::string input = Text(600000);
    struct ModeCase {
        std::vector<std::string> switches;
        int sorter;
        bool lzp;
    };
    for (const ModeCase& c : {ModeCase{{}, 4, true}, ModeCase{{"-p"}, 4, false},
                              ModeCase{{"-m0"}, 1, true}, ModeCase{{"-m1p"}, 2, false},
                              ModeCase{{"-m2", "-H20", "-M32"}, 3, true}}) {
        SCOPED_TRACE(c.sorter);
        ArchiveView view = ReadArchive(RoundTrip(input, c.switches));
        ASSERT_EQ(view.blocks.size(), 1u);
        const ArchiveBlock& block = view.blocks[0];
        // A stored block has mode 0, which would say nothing about the sorter, so the test stops
        // here if the text failed to shrink.
        ASSERT_NE(block.mode, 0) << "the text did not compress";
        EXPECT_EQ(block.mode & 0xFF, c.sorter);
        // Cases with LZP on make no claim about the upper bits.
        if (!c.lzp) {
            EXPECT_EQ(block.mode >> 8, 0);
        }
    }
}

TEST(PlendrixCompression, ReorderingAndContextsAreRecordedPerBlock)
{
    const std::string table = Table(200000);
    ArchiveView reordered = ReadArchive(RoundTrip(table, {"-r"}));
    ASSERT_EQ(reordered.blocks.size(), 1u);
    EXPECT_EQ(reordered.blocks[0].recordSize, 4);

    // Text followed by reversed text favours neither direction clearly, so the test accepts
    // either. It only demands that detection settles on 1 or 2; the decoder refuses contexts 0 and
    // 3.
    std::string reversed = Text(300000);
    std::reverse(reversed.begin(), reversed.end());
    ArchiveView detected = ReadArchive(RoundTrip(Text(300000) + reversed, {"-ca", "-b1"}));
    for (const ArchiveBlock& block : detected.blocks)
        EXPECT_TRUE(block.contexts == 1 || block.contexts == 2);
}

// The header counts blocks before segmentation: this input of 1,000,000 bytes is one block there,
// though several records follow. A reader must not take that count as the number of records. The
// 20000-byte text stays whole.
TEST(PlendrixCompression, SegmentationCutsBlocksThatStillTileTheInput)
{
    const std::string input = Text(400000) + Table(100000) + Text(200000);
    ArchiveView view = ReadArchive(RoundTrip(input, {"-s"}));
    EXPECT_EQ(view.blockCount, 1);
    EXPECT_GT(view.blocks.size(), 1u);
    EXPECT_TRUE(Tiles(view, input.size()));

    ArchiveView small = ReadArchive(RoundTrip(Text(20000), {"-s"}));
    EXPECT_EQ(small.blocks.size(), 1u);
}

TEST(PlendrixCompression, EverySwitchRestoresByteForByteOnSeveralThreads)
{
    // The input is 1,660,000 bytes, so -b1 splits it at 1,048,576. The first block then mixes
    // text, table, random bytes and the start of the second text, and the second block holds text
    // and table.
    const std::string input =
        Text(700000) + Table(60000) + RandomBytes(100000, 3) + Text(500000) + Table(30000);
    const std::vector<std::vector<std::string>> switchSets = {
        {},      {"-b1"},      {"-b1", "-cp"}, {"-b1", "-ca"}, {"-b1", "-r"},
        {"-b1s"}, {"-b1", "-rsca"}, {"-b1p"},   {"-b1f"},       {"-b1", "-m0"},
        {"-b1", "-m1"}, {"-b1", "-m2f"}, {"-b1", "-H10", "-M4"}, {"-b1", "-t"},
        {"-b1", "-T"}, {"-b1", "-cprs", "-T"},
    };
    for (const auto& switches : switchSets) {
        std::string line;
        for (const std::string& word : switches)
            line += word + " ";
        SCOPED_TRACE(line);
        ArchiveView view = ReadArchive(RoundTrip(input, switches));
        EXPECT_TRUE(Tiles(view, input.size()));
    }
}

struct FailureCase {
    std::string name;
    std::vector<std::string> args;
    std::string err;
    int status;
    // Refers to the file "arc" in the folder, whatever output name the arguments give.
    bool outputCreated;
};

// The input is opened before the output, so a missing input leaves no archive. A folder opens but
// fails on reading, by which time mode e has created its output. No progress line has been printed
// yet, so these messages lack the leading newline that later ones carry.
TEST(PlendrixCompression, FailuresNameTheFileAndEndWithTheirStatus)
{
    const std::vector<FailureCase> cases = {
        {"missing input", {"e", "missing.txt", "arc"}, "Can't open input file: missing.txt!\n",
         1, false},
        {"uncreatable output", {"e", "in", "nodir/arc"},
         "Can't create output file: nodir/arc!\n", 1, false},
        {"folder as input", {"e", "folder", "arc"}, "IO error on file: folder!\n", 1, true},
        {"folder as input, test mode", {"E", "folder", "arc"}, "IO error on file: folder!\n",
         1, false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("in", "some text");
        std::filesystem::create_directory(dir.file("folder"));
        RunResult result = RunPlendrix(dir, c.args);
        EXPECT_EQ(result.out, kBanner);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(dir.read("arc").has_value(), c.outputCreated);
    }
}

}  // namespace

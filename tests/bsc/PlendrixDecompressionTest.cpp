// End-to-end cases of modes d and D over archives built here: the archive header's tests,
// blocks in any order, damaged and cut-short blocks, and the messages and statuses of each.
#include <gtest/gtest.h>

#include <filesystem>

#include "BlockArchives.h"
#include "PlendrixRun.h"

namespace {

// Builds archives byte by byte, intact and damaged, and checks how the tool decodes or refuses
// them. Cases holds most of them as a table of archive, expected output, message, status and
// restored file, which one test runs in mode d. Separate tests cover mode D, block counts that
// disagree with the records, and failures before a block is read. Blocks found intact before a
// fault stay in the output file, so the expected restored text shows how far decoding came.
std::string Result(const std::string& name, size_t archive, size_t out)
{
    return "\r" + name + " decompressed " + std::to_string(archive) + " into " +
           std::to_string(out) + " in T seconds.\n";
}

// Given when the archive is too short for its 8-byte header, with status 1. Four bytes are enough
// for the signature test, so "abcd" gets the next message and status 2, while "bsc#" alone gets
// this one.
const std::string kNotArchive = "This is not bsc archive!\n";
const std::string kInvalid = "This is not bsc archive or invalid compression method!\n";
// Once a progress line is on the screen, messages start with a newline so that they do not run on
// from it. The same fault in the archive header comes before that line and has no newline.
const std::string kBlockInvalid = "\n" + kInvalid;
const std::string kEndsEarly = "\nUnexpected end of file: arc!\n";
const std::string kCorrupt = "\nThe compressed data is corrupted!\n";

const std::string kFirst = "first block of text\n";
const std::string kSecond = "and the second one, a little longer\n";

struct DecodeCase {
    std::string name;
    std::string archive;
    std::string out;  // standard output after the banner
    std::string err;
    int status;
    // Mode d creates the output before it judges the archive header, so even the rows with a bad
    // signature expect an empty file and not a missing one.
    std::optional<std::string> restored;  // the output file afterwards; nullopt: absent
};

std::vector<DecodeCase> Cases()
{
    const std::string first = Record(0, 1, 1, StoredBlock(kFirst));
    const std::string second = Record(kFirst.size(), 1, 1, StoredBlock(kSecond));
    const std::string both = kFirst + kSecond;
    const std::string two = ArchiveOf(1, {first, second});
    // The first record takes 10 + 24 + 20 = 54 bytes after the 8-byte header, so the second starts
    // at 62.
    const size_t secondAt = 8 + first.size();
    // The progress lines of blocks starting at these positions of the archive.
    auto at = [](const std::string& archive, std::vector<size_t> positions) {
        return DecodingProgress("Decompressing", "arc", archive.size(), positions);
    };
    // Fits archives that begin with the record of the first block, cut short or not. The reversed
    // archive has its longer record in front and needs its own positions.
    auto twoBlocks = [&](const std::string& archive) { return at(archive, {8, secondAt}); };
    std::string flippedPayload = two;
    // Skips the archive header, block header and library header, then three payload bytes: the "s"
    // of "first" becomes "S". The headers remain valid, so only the check of the data can notice.
    flippedPayload[8 + 10 + 24 + 3] ^= 0x20;
    std::string flippedHeader = two;
    // Flips one bit in the tenth byte of the library header, leaving the payload intact. This must
    // be refused as an invalid block, not as corrupted data.
    flippedHeader[8 + 10 + 9] ^= 0x01;
    // Works on a copy of the two-block archive. A record starts with its 8-byte offset, so within
    // the first record 8 + 8 is the record size and 8 + 9 the contexts. The parameter hides the
    // lambda of the same name.
    auto withByte = [&](size_t at, char value) {
        std::string archive = two;
        archive[at] = value;
        return archive;
    };
    const std::string reversed = ArchiveOf(1, {second, first});
    const std::string negative = ArchiveOf(1, {Record(-1, 1, 1, StoredBlock(kFirst))});
    // The offset is 15 below the largest signed 64-bit value, so adding the block's 20 bytes would
    // overflow. The tool must report this as a layout fault, with nothing written.
    const std::string beyond = ArchiveOf(1, {Record(0x7FFFFFFFFFFFFFF0, 1, 1, StoredBlock(kFirst))});
    const std::string emptyBlock = ArchiveOf(1, {Record(0, 1, 1, LibraryHeader(24, 0, 0, 0, 0))});

    // The rows on trailing bytes mark the limit of a block header: nine bytes cannot fill its ten,
    // so the file ends early with status 1, while ten zero bytes do fill it but carry record size
    // 0, which is invalid with status 2. Both still print a progress line at the old end of the
    // archive and keep the two restored blocks.
    return {
        {"empty file", "", "", kNotArchive, 1, ""},
        {"three bytes", "bsc", "", kNotArchive, 1, ""},
        {"signature only", "bsc#", "", kNotArchive, 1, ""},
        {"seven bytes", std::string("bsc#\x01\x00\x00", 7), "", kNotArchive, 1, ""},
        {"wrong signature", std::string("bsc$\x01\x00\x00\x00", 8), "", kInvalid, 2, ""},
        {"wrong four bytes", "abcd", "", kInvalid, 2, ""},
        {"header alone", ArchiveOf(1, {}), Result("arc", 8, 0), "", 0, ""},
        {"two blocks", two, twoBlocks(two) + Result("arc", two.size(), both.size()), "", 0, both},
        {"blocks in reverse order", reversed,
         at(reversed, {8, 8 + second.size()}) + Result("arc", reversed.size(), both.size()), "", 0, both},
        {"nine bytes after the last block", two + std::string(9, '\x01'),
         at(two + std::string(9, '\x01'), {8, secondAt, two.size()}),
         kEndsEarly, 1, both},
        {"ten bytes after the last block", two + std::string(10, '\0'),
         at(two + std::string(10, '\0'), {8, secondAt, two.size()}),
         kBlockInvalid, 2, both},
        {"record size 0", withByte(8 + 8, 0), at(two, {8}), kBlockInvalid, 2, ""},
        {"record size 0x80", withByte(8 + 8, '\x80'), at(two, {8}), kBlockInvalid, 2, ""},
        {"contexts 3", withByte(8 + 9, 3), at(two, {8}), kBlockInvalid, 2, ""},
        {"contexts 0", withByte(8 + 9, 0), at(two, {8}), kBlockInvalid, 2, ""},
        {"library header damaged", flippedHeader, at(two, {8}), kBlockInvalid, 2, ""},
        {"payload damaged", flippedPayload, at(two, {8}), kCorrupt, 2, ""},
        {"a block of 24 bytes", emptyBlock, at(emptyBlock, {8}), kEndsEarly, 1, ""},
        {"cut inside the payload", two.substr(0, two.size() - 5), twoBlocks(two.substr(0, two.size() - 5)),
         kEndsEarly, 1, kFirst},
        {"cut inside the library header", two.substr(0, secondAt + 10 + 12),
         twoBlocks(two.substr(0, secondAt + 10 + 12)), kEndsEarly, 1, kFirst},
        {"negative offset", negative, at(negative, {8}),
         "\nBlock at a negative offset in archive: arc!\n", 2, ""},
        {"offset beyond any file", beyond, at(beyond, {8}),
         "\nBlocks overlap or leave a gap in archive: arc!\n", 2, ""},
    };
}

// Each case gets a fresh folder, so an output left by one row cannot satisfy the next. The archive
// is named arc because the expected messages contain that name.
TEST(PlendrixDecompression, ArchivesRestoreOrFailWithTheirMessage)
{
    for (const DecodeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("arc", c.archive);
        RunResult result = RunPlendrix(dir, {"d", "arc", "out"});
        EXPECT_EQ(AfterBanner(result.out), c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(dir.read("out"), c.restored);
    }
}

TEST(PlendrixDecompression, TestModeDecodesEverythingAndWritesNothing)
{
    const std::string archive = ArchiveOf(1, {Record(0, 1, 1, StoredBlock(kFirst))});
    TempDir dir;
    dir.write("arc", archive);
    RunResult result = RunPlendrix(dir, {"D", "arc", "out"});
    // The percentage is the block's position 8 times 100 over the archive size, rounded down: 800
    // / 62 gives 12.
    EXPECT_EQ(AfterBanner(result.out), "\rDecompressing(without writing) arc(" +
                                           std::to_string(800 / archive.size()) +
                                           "%)\rarc decompressed " +
                                           std::to_string(archive.size()) + " in T seconds.\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(dir.read("out").has_value());

    // A refused header must not create the output in this mode either.
    dir.write("bad", "bsc#");
    RunResult bad = RunPlendrix(dir, {"D", "bad", "out"});
    EXPECT_EQ(bad.err, kNotArchive);
    EXPECT_FALSE(dir.read("out").has_value());
}

// The archive holds 40 records whatever its header claims, so zero, negative, too small and too
// large counts must all restore the whole text. The decoder has to read on to the end of the file.
TEST(PlendrixDecompression, BlockCountsOnlyChooseTheThreads)
{
    std::vector<std::string> records;
    std::string text;
    for (int i = 0; i < 40; ++i) {
        const std::string piece = "block " + std::to_string(i) + std::string(i * 13, 'x') + "\n";
        // The offset is the length of the text so far, so the record must be made before the piece
        // is appended.
        records.push_back(Record(text.size(), 1, 1, StoredBlock(piece)));
        text += piece;
    }
    // With the last block first, the text comes out right only if each block is written at its own
    // offset.
    std::reverse(records.begin(), records.end());
    for (int32_t count : {0, -5, 1, 3, 1000}) {
        SCOPED_TRACE(count);
        TempDir dir;
        const std::string archive = ArchiveOf(count, records);
        dir.write("arc", archive);
        RunResult result = RunPlendrix(dir, {"d", "arc", "out"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        const std::string last = Result("arc", archive.size(), text.size());
        // Only the end of the output is compared, leaving the progress lines unchecked. Without
        // this guard a shorter output would make the subtraction below wrap around and substr
        // throw.
        ASSERT_GE(result.out.size(), last.size());
        EXPECT_EQ(result.out.substr(result.out.size() - last.size()), last);
        EXPECT_EQ(dir.read("out"), text);
    }
}

// A missing archive is noticed before the output is created. The second archive is a valid empty
// one, so its failure can come only from the output path. The folder can be opened but not read,
// and mode D reports that as a read error.
TEST(PlendrixDecompression, FailuresBeforeTheBlocks)
{
    TempDir dir;
    RunResult missing = RunPlendrix(dir, {"d", "missing.bsc", "out"});
    EXPECT_EQ(missing.err, "Can't open input file: missing.bsc!\n");
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(dir.read("out").has_value());

    dir.write("arc", ArchiveOf(1, {}));
    RunResult uncreatable = RunPlendrix(dir, {"d", "arc", "nodir/out"});
    EXPECT_EQ(uncreatable.err, "Can't create output file: nodir/out!\n");
    EXPECT_EQ(uncreatable.status, 1);

    std::filesystem::create_directory(dir.file("folder"));
    RunResult folder = RunPlendrix(dir, {"D", "folder", "out"});
    EXPECT_EQ(folder.err, "IO error on file: folder!\n");
    EXPECT_EQ(folder.status, 1);
}

}  // namespace

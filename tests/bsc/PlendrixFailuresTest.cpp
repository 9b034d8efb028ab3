// End-to-end cases of Plendrix's runs that must not end as a success: outputs and a log that
// cannot be written (a full device, a full file system), an output that is the input file by
// another name, archives whose blocks do not tile the restored file, stored blocks whose
// lengths disagree, and an input that ends before its measured size. Also the result line of
// an archive written into a pipe. Exact output after the banner, the status, the files after.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "BlockArchives.h"
#include "PlendrixRun.h"

namespace {

struct FailureCase {
    std::string name;
    std::vector<std::string> args;
    std::map<std::string, std::string> filesIn;
    std::string out;  // standard output after the banner, times as "T"
    std::string err;
    int status;
    std::map<std::string, std::optional<std::string>> filesOut;  // nullopt: must not exist
    std::map<std::string, Link> links = {};
};

const std::string kTen = "0123456789";
const std::string kGap = "\nBlocks overlap or leave a gap in archive: arc!\n";

std::string IsTheInput(const std::string& name)
{
    return "Output file is the input file: " + name + "!\n";
}

std::string IoError(const std::string& name)
{
    return "\nIO error on file: " + name + "!\n";
}

// The file that blocks written at these offsets leave, holes as zeros.
std::string Written(const std::vector<std::pair<size_t, std::string>>& writes)
{
    std::string file;
    for (const auto& [offset, data] : writes) {
        if (file.size() < offset + data.size())
            file.resize(offset + data.size(), '\0');
        file.replace(offset, data.size(), data);
    }
    return file;
}

// count lines, each a hit of "*fox*"; a few thousand of them fill more than a stream's buffer.
std::string FoxLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + " of the fox\n";
    return text;
}

std::string Wild(const std::string& pattern, int hits)
{
    return "Single-line-searching with Tromblewick for '" + pattern +
           "' ...\nTromblewick_totalhits: " + std::to_string(hits) + "\n";
}

std::string Exact(const std::string& pattern, int hits)
{
    return "Entire-file-searching with Brastok for '" + pattern + "' ...\nBrastok_totalhits: " +
           std::to_string(hits) + "\n";
}

const std::string kLogFailed = "PLENDRIX: Can't write file PLENDRIX.log.\n";

// An archive of three stored blocks at 0, a.size() and a.size() + b.size(), rearranged: each
// row says which records it holds, and d's output is what those records write.
struct TilingCase {
    std::string name;
    std::vector<std::pair<size_t, std::string>> blocks;  // offset and data of each record
};

std::vector<TilingCase> TilingCases()
{
    const std::string a = "alpha line\n", b = "beta, the second line\n", c = "gamma\n";
    const size_t bAt = a.size(), cAt = a.size() + b.size();
    return {
        {"a dropped block", {{0, a}, {cAt, c}}},
        {"a block twice", {{0, a}, {bAt, b}, {bAt, b}, {cAt, c}}},
        {"overlapping blocks", {{0, a}, {bAt - 3, b}, {cAt, c}}},
        {"a block far beyond the data", {{0, a}, {bAt, b}, {1 << 20, c}}},
    };
}

// Each tiling case in d and in D: decoded, refused at the end with status 2.
void AddTilingCases(std::vector<FailureCase>& cases)
{
    for (const TilingCase& t : TilingCases()) {
        std::vector<std::string> records;
        std::vector<size_t> starts;
        size_t at = 8;
        for (const auto& [offset, data] : t.blocks) {
            records.push_back(Record(static_cast<int64_t>(offset), 1, 1, StoredBlock(data)));
            starts.push_back(at);
            at += records.back().size();
        }
        const std::string archive = ArchiveOf(1, records);
        cases.push_back({"d: " + t.name, {"d", "arc", "out"}, {{"arc", archive}},
                         DecodingProgress("Decompressing", "arc", archive.size(), starts), kGap,
                         2, {{"out", Written(t.blocks)}}});
        cases.push_back(
            {"D: " + t.name, {"D", "arc", "out"}, {{"arc", archive}},
             DecodingProgress("Decompressing(without writing)", "arc", archive.size(), starts),
             kGap, 2, {{"out", std::nullopt}}});
    }
}

std::vector<FailureCase> Cases()
{
    const std::string tenArchive = ArchiveOf(1, {Record(0, 1, 1, StoredBlock(kTen))});
    const std::string tenProgress = DecodingProgress("Decompressing", "arc", tenArchive.size(), {8});
    // Stored blocks whose lengths disagree, with both CRCs right: no payload for 5 bytes, and a
    // payload of 3.
    const std::string empty = ArchiveOf(1, {Record(0, 1, 1, LibraryHeader(24, 5, 0, 0, Crc("")))});
    const std::string shorter =
        ArchiveOf(1, {Record(0, 1, 1, LibraryHeader(27, 5, 0, 0, Crc("abc")) + "abc")});

    const std::string foxes = FoxLines(4), manyFoxes = FoxLines(2000);
    const std::map<std::string, std::string> batch = {
        {"PLENDRIX.lst", "t.bsc\n"},
        {"PLENDRIX.ini", "*fox*\nfox\n"},
        {"t.bsc", ArchiveOf(1, {Record(0, 1, 1, StoredBlock(foxes))})}};
    std::map<std::string, std::string> manyBatch = batch;
    manyBatch["t.bsc"] = ArchiveOf(1, {Record(0, 1, 1, StoredBlock(manyFoxes))});
    const std::map<std::string, Link> logOnFullDevice = {
        {"PLENDRIX.log", {"/dev/full", LinkKind::Symbolic}}};
    const std::string head = Head("t.bsc\n", "*fox*\nfox\n") + "Decompressing 't.bsc' ...\n";

    std::vector<FailureCase> cases = {
        {"e into a full device", {"e", "in", "/dev/full"}, {{"in", kTen}},
         "\rCompressing in(00%)", IoError("/dev/full"), 1, {}},
        {"d into a full device", {"d", "arc", "/dev/full"}, {{"arc", tenArchive}}, tenProgress,
         IoError("/dev/full"), 1, {}},
        {"log on a full device, its lines held to the close", {"_"}, batch,
         head + Wild("*fox*", 4) + Exact("fox", 4) + kLogFailed, "", 1, {}, logOnFullDevice},
        {"log on a full device, more lines than its buffer", {"_"}, manyBatch,
         head + Wild("*fox*", 2000) + kLogFailed, "", 1, {}, logOnFullDevice},

        {"e with the input's name", {"e", "in", "in"}, {{"in", kTen}}, "", IsTheInput("in"), 1,
         {{"in", kTen}}},
        {"e with a hard link to the input", {"e", "in", "h"}, {{"in", kTen}}, "", IsTheInput("h"),
         1, {{"in", kTen}}, {{"h", {"in", LinkKind::Hard}}}},
        {"e with a symbolic link to the input", {"e", "in", "s"}, {{"in", kTen}}, "",
         IsTheInput("s"), 1, {{"in", kTen}}, {{"s", {"in", LinkKind::Symbolic}}}},
        {"d with the input's name", {"d", "arc", "arc"}, {{"arc", tenArchive}}, "",
         IsTheInput("arc"), 1, {{"arc", tenArchive}}},
        {"d with a hard link to the input", {"d", "arc", "h"}, {{"arc", tenArchive}}, "",
         IsTheInput("h"), 1, {{"arc", tenArchive}}, {{"h", {"arc", LinkKind::Hard}}}},
        {"d with a symbolic link to the input", {"d", "arc", "s"}, {{"arc", tenArchive}}, "",
         IsTheInput("s"), 1, {{"arc", tenArchive}}, {{"s", {"arc", LinkKind::Symbolic}}}},
        {"E never opens its output, the input's name included", {"E", "in", "in"}, {{"in", kTen}},
         "\rCompressing(without writing) in(00%)\rin compressed 10 in T seconds.\n", "", 0,
         {{"in", kTen}}},

        {"a stored block of 24 bytes for 5", {"d", "arc", "out"}, {{"arc", empty}},
         DecodingProgress("Decompressing", "arc", empty.size(), {8}),
         "\nUnexpected end of file: arc!\n", 1, {{"out", ""}}},
        {"a stored block shorter than its data", {"d", "arc", "out"}, {{"arc", shorter}},
         DecodingProgress("Decompressing", "arc", shorter.size(), {8}),
         "\nThe compressed data is corrupted!\n", 2, {{"out", ""}}},
    };
    AddTilingCases(cases);
    return cases;
}

TEST(PlendrixFailures, EachEndsWithItsMessageAndStatus)
{
    for (const FailureCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const auto& [name, bytes] : c.filesIn)
            dir.write(name, bytes);
        MakeLinks(dir, c.links);
        RunResult result = RunPlendrix(dir, c.args);
        EXPECT_EQ(AfterBanner(result.out), c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, c.status);
        for (const auto& [name, bytes] : c.filesOut)
            EXPECT_EQ(dir.read(name), bytes) << name;
    }
}

// Outputs and a log larger than a 64 KiB file system: the write that finds it full is reported.
TEST(PlendrixFailures, AFullFileSystem)
{
    TempDir dir;
    SmallFileSystem small(dir.file("small"), 64 << 10);
    if (!small.mounted())
        GTEST_SKIP() << "this process may not mount a tmpfs, so no file system fills up here";
    const std::string noise = RandomBytes(200000, 5);
    const std::string noiseArchive = ArchiveOf(1, {Record(0, 1, 1, StoredBlock(noise))});
    dir.write("noise", noise);
    dir.write("noise.bsc", noiseArchive);

    RunResult e = RunPlendrix(dir, {"e", "noise", "small/arc"});
    EXPECT_EQ(AfterBanner(e.out), "\rCompressing noise(00%)");
    EXPECT_EQ(e.err, IoError("small/arc"));
    EXPECT_EQ(e.status, 1);

    RunResult d = RunPlendrix(dir, {"d", "noise.bsc", "small/out"});
    EXPECT_EQ(AfterBanner(d.out),
              DecodingProgress("Decompressing", "noise.bsc", noiseArchive.size(), {8}));
    EXPECT_EQ(d.err, IoError("small/out"));
    EXPECT_EQ(d.status, 1);

    const std::string foxes = FoxLines(8000);
    dir.write("t.bsc", ArchiveOf(1, {Record(0, 1, 1, StoredBlock(foxes))}));
    dir.write("PLENDRIX.lst", "t.bsc\n");
    dir.write("PLENDRIX.ini", "*fox*\n");
    std::filesystem::create_symlink("small/log", dir.file("PLENDRIX.log"));
    RunResult batch = RunPlendrix(dir, {"_"});
    EXPECT_EQ(AfterBanner(batch.out), Head("t.bsc\n", "*fox*\n") + "Decompressing 't.bsc' ...\n" +
                                          Wild("*fox*", 8000) + kLogFailed);
    EXPECT_EQ(batch.status, 1);
}

// Runs Plendrix with the FIFO `fifo` of dir as its output while a thread reads it as a pipe's
// reader would; afterFirstByte runs once the first byte has come. Returns all that was read.
std::string RunIntoFifo(const TempDir& dir, const std::vector<std::string>& args,
                        const std::string& fifo, const std::function<void()>& afterFirstByte,
                        RunResult* result)
{
    const std::string path = dir.file(fifo);
    if (mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed");
    std::string received;
    std::thread reader([&] {
        int fd = open(path.c_str(), O_RDONLY);
        char chunk[65536];
        ssize_t got = read(fd, chunk, 1);
        if (got > 0) {
            received.append(chunk, 1);
            afterFirstByte();
        }
        while ((got = read(fd, chunk, sizeof chunk)) > 0)
            received.append(chunk, static_cast<size_t>(got));
        close(fd);
    });
    *result = RunPlendrix(dir, args);
    // Should the tool have ended before it opened the FIFO, the reader is let go.
    int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        close(writer);
    reader.join();
    return received;
}

TEST(PlendrixFailures, AnArchiveWrittenIntoAPipeShowsTheBytesWritten)
{
    const std::string input = RandomBytes(3000, 9);
    TempDir dir;
    dir.write("in", input);
    RunResult toFile = RunPlendrix(dir, {"e", "in", "arc"});
    ASSERT_EQ(toFile.status, 0);
    const std::string archive = dir.read("arc").value();

    RunResult result;
    const std::string received = RunIntoFifo(dir, {"e", "in", "fifo"}, "fifo", [] {}, &result);
    EXPECT_EQ(received, archive);
    EXPECT_EQ(AfterBanner(result.out), "\rCompressing in(00%)\rin compressed 3000 into " +
                                           std::to_string(archive.size()) + " in T seconds.\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// The input shrinks while it is read: one thread writes its first block into a pipe that
// nobody empties yet, so the input can be cut to a block and a half before the second block
// is read. That read ends early, which is a failed read, not the end of the input.
TEST(PlendrixFailures, AnInputThatEndsBeforeItsMeasuredSizeIsAReadError)
{
    const size_t mebibyte = 1 << 20;
    TempDir dir;
    dir.write("in", RandomBytes(3 * mebibyte, 4));
    RunResult result;
    RunIntoFifo(
        dir, {"e", "in", "fifo", "-b1", "-t"}, "fifo",
        [&] { std::filesystem::resize_file(dir.file("in"), mebibyte + mebibyte / 2); }, &result);
    EXPECT_EQ(AfterBanner(result.out), "\rCompressing in(00%)\rCompressing in(33%)");
    EXPECT_EQ(result.err, IoError("in"));
    EXPECT_EQ(result.status, 1);
}

// A file of the kernel's that claims a page but holds a few bytes ends before its measured
// size in e and E alike.
TEST(PlendrixFailures, AKernelFileShorterThanItsSizeIsAReadError)
{
    const std::string name = "/sys/devices/system/cpu/online";
    struct stat status;
    if (stat(name.c_str(), &status) != 0 ||
        ReadWholeFile(name).size() >= static_cast<size_t>(status.st_size))
        GTEST_SKIP() << name << " is missing or holds as many bytes as its size says";
    TempDir dir;
    for (const char* mode : {"e", "E"}) {
        SCOPED_TRACE(mode);
        RunResult result = RunPlendrix(dir, {mode, name, "arc"});
        const std::string word = mode[0] == 'e' ? "Compressing" : "Compressing(without writing)";
        EXPECT_EQ(AfterBanner(result.out), "\r" + word + " " + name + "(00%)");
        EXPECT_EQ(result.err, IoError(name));
        EXPECT_EQ(result.status, 1);
    }
}

}  // namespace

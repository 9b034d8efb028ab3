// End-to-end cases of Selvor's runs that must not end as a success: outputs and a log that
// cannot be written (a full device, a full file system), an output that is the input file by
// another name, and a damaged control word. Exact standard output after the banner, the status,
// and the files left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "Archives.h"
#include "CliHarness.h"
#include "ModeCase.h"
#include "SelvorTexts.h"

namespace {

// Checks runs that must end with status 1 although much of their work succeeded, and that the
// files they leave are the expected ones. Cases() describes single runs as ModeCase rows, which
// ExpectModeCase carries out against the build under test. AFullFileSystem does by hand what a row
// cannot, since it needs a small mounted file system. The small helpers build the messages, so an
// expected output reads as the result line followed by the reason for the failure.
std::string Decompressed(size_t archive, size_t out)
{
    return DecompressedStart(archive) + std::to_string(out) + " bytes.\n";
}

std::string CantWrite(const std::string& name)
{
    return "Selvor: Can't write " + name + " file.\n";
}

// name is the output as given on the command line, so a link is reported under its own name and
// not under that of the input.
std::string IsTheInput(const std::string& name)
{
    return "Selvor: " + name + " file is the input file.\n";
}

// The word order differs from CantWrite, with "file" before the name, so that helper cannot serve
// for the log.
const std::string kLogFailed = "Selvor: Can't write file Selvor.log.\n";

const std::string kText = "The fox\nthe FOX ran\r\nno fox here\n\nfoxfox\n";

// count lines, each a hit of "*fox*"; a few thousand of them fill more than a stream's buffer.
std::string FoxLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + " of the fox\n";
    return text;
}

std::vector<ModeCase> Cases()
{
    const std::string archive = Archive(kText);
    const std::string manyFoxes = FoxLines(2000);
    const std::string manyArchive = Archive(manyFoxes);
    // A text of 216 bytes or more has the 9-byte header; its first control word follows.
    const std::string longText = FoxLines(20);
    std::string topBitCleared = Archive(longText);
    // The header takes bytes 0 to 8 and the little-endian control word bytes 9 to 12, so its top
    // bit is bit 7 of byte 12. The XOR clears the bit because a valid control word has it set.
    topBitCleared[12] ^= static_cast<char>(0x80);
    const std::string corrupt = std::string("Selvor: Damaged archive in.qlz: ") +
                                qlz_result_text(QLZ_ERROR_CORRUPT) + ".\n";
    const std::map<std::string, std::string> batchFiles = {
        {"Selvor.lst", "t.qlz\n"}, {"Selvor.ini", "*fox*\nfox\n"}, {"t.qlz", archive}};
    // Only the archive differs from batchFiles. The list and pattern files keep their sizes, so
    // head fits both rows.
    std::map<std::string, std::string> manyBatchFiles = batchFiles;
    manyBatchFiles["t.qlz"] = manyArchive;
    // Writes to /dev/full fail as on a device without space, while opening it succeeds. The error
    // can therefore appear only when buffered bytes are flushed.
    const std::map<std::string, Link> logOnFullDevice = {
        {"Selvor.log", {"/dev/full", LinkKind::Symbolic}}};
    const std::string head = Head("t.qlz\n", "*fox*\nfox\n") + Decoding("t.qlz");

    // With four log lines the failure shows at the close, after both patterns have printed their
    // totals. With 2000 it shows after the first total, so "fox" is never searched. In neither
    // case may the closing lines appear. The rows that name the input as output expect no result
    // line and an untouched input: the refusal must come before any work. A damaged control word
    // is found while decoding, after the result line has begun, hence the line feed before the
    // message.
    return {
        {"e into a full device", {"e", "in.txt", "/dev/full"}, {{"in.txt", kText}},
         Compressed(kText.size(), archive.size()) + CantWrite("/dev/full"), 1, {}},
        {"d into a full device", {"d", "in.qlz", "/dev/full"}, {{"in.qlz", archive}},
         Decompressed(archive.size(), kText.size()) + CantWrite("/dev/full"), 1, {}},
        {"log on a full device, its lines held to the close", {"_"}, batchFiles,
         head + Wild("*fox*", 4) + Exact("fox", 4) + kLogFailed, 1, {}, logOnFullDevice},
        {"log on a full device, more lines than its buffer", {"_"}, manyBatchFiles,
         head + Wild("*fox*", 2000) + kLogFailed, 1, {}, logOnFullDevice},

        {"e with the input's name", {"e", "a.txt", "a.txt"}, {{"a.txt", kText}},
         IsTheInput("a.txt"), 1, {{"a.txt", kText}}},
        {"e with a hard link to the input", {"e", "a.txt", "h.txt"}, {{"a.txt", kText}},
         IsTheInput("h.txt"), 1, {{"a.txt", kText}}, {{"h.txt", {"a.txt", LinkKind::Hard}}}},
        {"e with a symbolic link to the input", {"e", "a.txt", "s.txt"}, {{"a.txt", kText}},
         IsTheInput("s.txt"), 1, {{"a.txt", kText}}, {{"s.txt", {"a.txt", LinkKind::Symbolic}}}},
        {"d with the input's name", {"d", "a.qlz", "a.qlz"}, {{"a.qlz", archive}},
         IsTheInput("a.qlz"), 1, {{"a.qlz", archive}}},
        {"d with a hard link to the input", {"d", "a.qlz", "h.qlz"}, {{"a.qlz", archive}},
         IsTheInput("h.qlz"), 1, {{"a.qlz", archive}}, {{"h.qlz", {"a.qlz", LinkKind::Hard}}}},
        {"d with a symbolic link to the input", {"d", "a.qlz", "s.qlz"}, {{"a.qlz", archive}},
         IsTheInput("s.qlz"), 1, {{"a.qlz", archive}},
         {{"s.qlz", {"a.qlz", LinkKind::Symbolic}}}},
        {"E never opens its output, the input's name included", {"E", "a.txt", "a.txt"},
         {{"a.txt", kText}}, Compressed(kText.size(), archive.size()), 0, {{"a.txt", kText}}},

        {"d of a control word without its top bit", {"d", "in.qlz", "out.txt"},
         {{"in.qlz", topBitCleared}, {"out.txt", "keep"}},
         DecompressedStart(topBitCleared.size()) + "\n" + corrupt, 1, {{"out.txt", "keep"}}},
        {"D of a control word without its top bit", {"D", "in.qlz", "out.txt"},
         {{"in.qlz", topBitCleared}}, DecompressedStart(topBitCleared.size()) + "\n" + corrupt,
         1, {{"out.txt", std::nullopt}}},
    };
}

class SelvorFailures : public ::testing::TestWithParam<const char*> {};

TEST_P(SelvorFailures, EachEndsWithItsMessageAndStatus)
{
    for (const ModeCase& c : Cases())
        ExpectModeCase(GetParam(), c);
}

// Outputs and a log larger than a 64 KiB file system: the write that finds it full is reported.
TEST_P(SelvorFailures, AFullFileSystem)
{
    TempDir dir;
    // Declared after dir and so destroyed before it, while the folder that holds the mount point
    // still exists. The size is 64 * 1024 = 65536 bytes.
    SmallFileSystem small(dir.file("small"), 64 << 10);
    if (!small.mounted())
        GTEST_SKIP() << "this process may not mount a tmpfs, so no file system fills up here";
    // A fixed seed gives the same bytes on every run. Random bytes hardly compress, so the archive
    // of 200000 of them also exceeds the small file system.
    std::mt19937 random(5);
    std::string noise(200000, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());
    const std::string noiseArchive = Archive(noise);
    dir.write("noise", noise);
    dir.write("noise.qlz", noiseArchive);

    // The input lies outside the small file system, so the output alone runs out of space. The
    // result line still comes first, because the data is compressed before it is written.
    RunResult e = RunTool(GetParam(), {"e", "noise", "small/out"}, dir.path());
    EXPECT_EQ(e.out, kBanner + Compressed(noise.size(), noiseArchive.size()) +
                         CantWrite("small/out"));
    EXPECT_EQ(e.status, 1);

    RunResult d = RunTool(GetParam(), {"d", "noise.qlz", "small/out"}, dir.path());
    EXPECT_EQ(d.out, kBanner + Decompressed(noiseArchive.size(), noise.size()) +
                         CantWrite("small/out"));
    EXPECT_EQ(d.status, 1);

    const std::string foxes = FoxLines(8000);
    dir.write("t.qlz", Archive(foxes));
    dir.write("Selvor.lst", "t.qlz\n");
    dir.write("Selvor.ini", "*fox*\n");
    // The relative target is resolved from the link's own folder. Nothing exists there yet;
    // creating the log through the link puts it on the small file system, where 166890 bytes of
    // hits cannot fit.
    std::filesystem::create_symlink("small/log", dir.file("Selvor.log"));
    RunResult batch = RunTool(GetParam(), {"_"}, dir.path());
    // The total of 8000 is complete, since the search counts to the end of the archive before the
    // failed log is reported.
    EXPECT_EQ(batch.out, kBanner + Head("t.qlz\n", "*fox*\n") + Decoding("t.qlz") +
                             Wild("*fox*", 8000) + kLogFailed);
    EXPECT_EQ(batch.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Builds, SelvorFailures, ::testing::ValuesIn(kSelvorBuilds));

}  // namespace

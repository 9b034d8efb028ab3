// End-to-end cases of Selvor's dispatch and archive modes: exact standard output after the
// banner, exit status, and the files left in the work directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "Archives.h"
#include "CliHarness.h"
#include "ModeCase.h"
#include "SelvorTexts.h"

namespace {

// Runs the command line modes against both builds and compares the output, the status and the
// files left behind. Cases() describes single runs, from wrong arguments through good archives to
// damaged ones, and ExpectModeCase carries them out. The other tests cover what a table row does
// not: round trips of larger data, inputs of 2 GiB and a failed allocation. Fixed sample files
// come in through Vector, while further archives are made with Archive and then damaged byte by
// byte.
std::string Vector(const std::string& name)
{
    return ReadWholeFile(std::string(VECTORS_DIR) + "/" + name);
}

// The reason is taken from the library's own text for the code, so the expectation follows its
// wording.
std::string Damaged(const std::string& name, QlzResult code)
{
    return "Selvor: Damaged archive " + name + ": " + qlz_result_text(code) + ".\n";
}

const std::string kText = "The quick brown fox jumps over the lazy dog.\nThe quick brown fox.\n";
// The squares make the lines differ while the rest of the text repeats. 400 lines of at least 29
// bytes give 11600 bytes or more, well past the 216 from which an archive has the long 9-byte
// header.
const std::string kLongText = [] {
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "line " + std::to_string(i * i) + " of some repeated text\n";
    return text;
}();

std::vector<ModeCase> Cases()
{
    const std::string hello = Vector("hello.txt");
    // A stored archive rather than one made here, so the byte positions changed below stay fixed.
    const std::string helloArchive = Vector("hello.txt.qlz");
    std::string badFlags = helloArchive;
    badFlags[0] = 0x45;  // level 1 instead of 3
    std::string badOffset = helloArchive;
    badOffset[13] = static_cast<char>(0xee);  // the match now reaches one byte before the text
    const std::string text = Archive(kText);
    const std::string longArchive = Archive(kLongText);
    // The header still claims the full size, five bytes more than the file has, which must be
    // reported as a size mismatch before decoding starts.
    const std::string cutShort = longArchive.substr(0, longArchive.size() - 5);
    std::string tooLong = longArchive;
    // Byte 1 is the lowest byte of the little-endian total size. The addition does not carry into
    // byte 2, so kLongText must give an archive whose byte 1 is below 0xff.
    tooLong[1] = static_cast<char>(tooLong[1] + 1);  // total size one byte beyond the file

    // Arguments that fit no mode print the usage and still exit with 0. Otherwise the first letter
    // of the mode word decides, so "encode" acts as "e", and the capital forms leave the output
    // alone. A file expected as nullopt must not exist afterwards. Faults found in the header give
    // the damage message alone; one found while decoding follows the begun result line and a line
    // feed. Bytes after a block are accepted but count in the reported archive size, hence the + 8
    // for "trailing".
    return {
        {"no argument", {}, {}, kUsage, 0, {}},
        {"unknown mode character", {"x", "in", "out"}, {}, kUsage, 0, {}},
        {"empty mode word", {"", "in", "out"}, {}, kUsage, 0, {}},
        {"e with one name", {"e", "in.txt"}, {{"in.txt", kText}}, kUsage, 0, {}},
        {"e with three names", {"e", "in.txt", "out", "more"}, {{"in.txt", kText}}, kUsage, 0,
         {{"out", std::nullopt}}},
        {"d without names", {"d"}, {}, kUsage, 0, {}},
        {"batch mode with an argument", {"_", "x"}, {}, kUsage, 0, {}},
        {"batch word with two names", {"_search", "a", "b"}, {}, kUsage, 0, {}},

        {"encode compresses and writes", {"encode", "in.txt", "out.qlz"}, {{"in.txt", kText}},
         Compressed(kText.size(), text.size()), 0, {{"out.qlz", text}}},
        {"E writes nothing", {"E", "in.txt", "out.qlz"}, {{"in.txt", kText}, {"out.qlz", "keep"}},
         Compressed(kText.size(), text.size()), 0, {{"out.qlz", "keep"}}},
        {"Encode creates nothing", {"Encode", "in.txt", "new.qlz"}, {{"in.txt", kText}},
         Compressed(kText.size(), text.size()), 0, {{"new.qlz", std::nullopt}}},
        {"d restores", {"d", "in.qlz", "out.txt"}, {{"in.qlz", text}},
         DecompressedStart(text.size()) + std::to_string(kText.size()) + " bytes.\n", 0,
         {{"out.txt", kText}}},
        {"Decode writes nothing", {"Decode", "in.qlz", "out.txt"},
         {{"in.qlz", text}, {"out.txt", "keep"}},
         DecompressedStart(text.size()) + std::to_string(kText.size()) + " bytes.\n", 0,
         {{"out.txt", "keep"}}},
        {"e of an empty input", {"e", "in.txt", "out.qlz"}, {{"in.txt", ""}}, Compressed(0, 0), 0,
         {{"out.qlz", ""}}},
        {"d of an empty archive", {"d", "in.qlz", "out.txt"}, {{"in.qlz", ""}},
         DecompressedStart(0) + "0 bytes.\n", 0, {{"out.txt", ""}}},
        {"archive with bytes after its block", {"d", "in.qlz", "out.txt"},
         {{"in.qlz", helloArchive + "trailing"}},
         DecompressedStart(helloArchive.size() + 8) + std::to_string(hello.size()) + " bytes.\n",
         0, {{"out.txt", hello}}},
        {"output name equal to the input name", {"e", "a.txt", "a.txt"}, {{"a.txt", kText}},
         "Selvor: a.txt file is the input file.\n", 1, {{"a.txt", kText}}},

        {"e with a missing input", {"e", "missing.txt", "out.qlz"}, {{"out.qlz", "keep"}},
         "Selvor: Can't open missing.txt file.\n", 1, {{"out.qlz", "keep"}}},
        {"d with a missing input", {"d", "missing.qlz", "out.txt"}, {},
         "Selvor: Can't open missing.qlz file.\n", 1, {{"out.txt", std::nullopt}}},
        {"E with a missing input", {"E", "missing.txt", "out"}, {},
         "Selvor: Can't open missing.txt file.\n", 1, {}},
        {"e of a folder", {"e", "adir", "out.qlz"}, {}, "Selvor: Can't read adir file.\n", 1,
         {{"out.qlz", std::nullopt}}},
        {"e into a folder that does not exist", {"e", "in.txt", "nodir/out.qlz"},
         {{"in.txt", kText}},
         Compressed(kText.size(), text.size()) + "Selvor: Can't create nodir/out.qlz file.\n", 1,
         {{"in.txt", kText}}},
        {"d into a folder that does not exist", {"d", "in.qlz", "nodir/out.txt"},
         {{"in.qlz", text}},
         DecompressedStart(text.size()) + std::to_string(kText.size()) + " bytes.\n" +
             "Selvor: Can't create nodir/out.txt file.\n",
         1, {{"in.qlz", text}}},

        {"archive shorter than the short header", {"d", "in.qlz", "out.txt"},
         {{"in.qlz", helloArchive.substr(0, 2)}, {"out.txt", "keep"}},
         Damaged("in.qlz", QLZ_ERROR_SHORT_HEADER), 1, {{"out.txt", "keep"}}},
        {"archive shorter than the long header", {"D", "in.qlz", "out.txt"},
         {{"in.qlz", longArchive.substr(0, 5)}}, Damaged("in.qlz", QLZ_ERROR_SHORT_HEADER), 1, {}},
        {"block cut short", {"d", "in.qlz", "out.txt"}, {{"in.qlz", cutShort}},
         Damaged("in.qlz", QLZ_ERROR_SIZE_MISMATCH), 1, {{"out.txt", std::nullopt}}},
        {"block longer than the file", {"d", "in.qlz", "out.txt"}, {{"in.qlz", tooLong}},
         Damaged("in.qlz", QLZ_ERROR_SIZE_MISMATCH), 1, {{"out.txt", std::nullopt}}},
        {"flags of another level", {"d", "in.qlz", "out.txt"}, {{"in.qlz", badFlags}},
         Damaged("in.qlz", QLZ_ERROR_BAD_FLAGS), 1, {{"out.txt", std::nullopt}}},
        {"match reaching before the text", {"d", "in.qlz", "out.txt"},
         {{"in.qlz", badOffset}, {"out.txt", "keep"}},
         DecompressedStart(badOffset.size()) + "\n" + Damaged("in.qlz", QLZ_ERROR_CORRUPT), 1,
         {{"out.txt", "keep"}}},
    };
}

class SelvorModes : public ::testing::TestWithParam<const char*> {};

TEST_P(SelvorModes, CommandLineTable)
{
    // The rows share one test, so a row must bring the files it needs and not rely on an earlier
    // one.
    for (const ModeCase& c : Cases())
        ExpectModeCase(GetParam(), c);
}

TEST_P(SelvorModes, RoundTripsTextsAndBinaryData)
{
    // The fixed seed keeps a failure repeatable. Noise covers data that hardly compresses, the
    // opposite of the 100000 equal letters further down.
    std::mt19937 random(7);
    std::string noise(300000, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random());
    const std::vector<std::string> inputs = {Vector("bible-1mb.txt"), Vector("crlf-lines.txt"),
                                             Vector("one-byte.txt"), noise,
                                             std::string(100000, 'a'), kLongText};
    for (const std::string& input : inputs) {
        TempDir dir;
        dir.write("in", input);
        // The encoding must succeed before the archive is used, so a failure here ends the test
        // instead of causing a second, misleading one in the restore.
        ASSERT_EQ(RunTool(GetParam(), {"e", "in", "in.qlz"}, dir.path()).status, 0);
        RunResult restore = RunTool(GetParam(), {"d", "in.qlz", "back"}, dir.path());
        ASSERT_EQ(restore.status, 0) << restore.out;
        // Compared inside EXPECT_TRUE so that a mismatch reports the input's size and does not
        // print up to a megabyte of data twice. A missing output also fails, since an empty
        // optional equals no string.
        EXPECT_TRUE(dir.read("back") == input) << "input of " << input.size() << " bytes";
    }
}

TEST_P(SelvorModes, RefusesInputsOfTwoGibibytesBeforeWriting)
{
    TempDir dir;
    // 2147483648 is 2^31, the smallest size that must be refused. A sparse file gets there without
    // writing that many bytes.
    dir.writeSparse("big", "", 2147483648LL);
    dir.write("out", "keep");
    // For "d" the input is zeros and no valid archive, yet the size message is expected, so the
    // size must be checked before the header.
    for (const char* mode : {"e", "d"}) {
        RunResult run = RunTool(GetParam(), {mode, "big", "out"}, dir.path());
        EXPECT_EQ(run.out, kBanner + "Selvor: big file is 2 GiB or larger.\n");
        EXPECT_EQ(run.status, 1);
        // The old content proves that the refusal came before the output was opened for writing.
        EXPECT_EQ(dir.read("out"), std::optional<std::string>("keep"));
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizers reserve far more address space than the limit allows, so this runs only in
// the plain build.
TEST_P(SelvorModes, ReportsAFailedAllocation)
{
    TempDir dir;
    // 300 MiB stays below the 2 GiB refusal, so the run gets as far as asking for memory, and it
    // exceeds the 200 MiB the process is allowed.
    dir.writeSparse("in", "text", 300LL << 20);
    RunResult run = RunTool(GetParam(), {"e", "in", "out"}, dir.path(), 200LL << 20);
    EXPECT_EQ(run.out, kBanner + "Selvor: Needed memory allocation denied!\n");
    EXPECT_EQ(run.status, 1);
    // Memory must be obtained before the output is created, so a failed run leaves no empty file
    // behind.
    EXPECT_EQ(dir.read("out"), std::nullopt);
}
#endif

// Registers the tests above once per path in kSelvorBuilds; a further build added there is covered
// without a change here.
INSTANTIATE_TEST_SUITE_P(Builds, SelvorModes, ::testing::ValuesIn(kSelvorBuilds));

}  // namespace

// End-to-end cases of `Selvor _`: the list, pattern and log files in a temporary directory,
// exact standard output after the banner, exit status and the log's bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "Archives.h"
#include "CliHarness.h"
#include "SelvorTexts.h"

namespace {

// Runs the batch search in a fresh temporary directory per case and compares its output, exit
// status and log with expected texts. Cases() supplies the rows and BatchFilesTable writes a row's
// files and runs the tool, while the later tests cover absent or blocked batch files, the size
// limit and a failed allocation. GetParam() is the path of the build under test, so both builds
// must meet the same expectations. Expected output follows the order of printing: banner, head
// lines, a section per archive, then the closing lines or an error.
struct BatchCase {
    std::string name;
    std::optional<std::string> list;      // Selvor.lst, absent when nullopt
    std::optional<std::string> patterns;  // Selvor.ini, absent when nullopt
    std::map<std::string, std::string> files;
    std::string out;  // after the banner and, when both batch files exist, the head lines
    int status;
    std::optional<std::string> log;  // expected Selvor.log
};

// Lines that "*fox*" matches in kText, each with its own line end.
const std::string kText = "The fox\nthe FOX ran\r\nno fox here\n\nfoxfox\n";
// The blank line is missing because it is no hit, and the CR stays because the log must hold a
// hit's bytes unchanged. "the FOX ran" is here because the wildcard search ignores case.
const std::string kFoxLines = "The fox\nthe FOX ran\r\nno fox here\nfoxfox\n";

std::vector<BatchCase> Cases()
{
    const std::string archive = Archive(kText);
    std::string badFlags = archive;
    // Byte 0 holds the flags. The sizes after it stay intact, so the expected error is
    // QLZ_ERROR_BAD_FLAGS and not a size mismatch.
    badFlags[0] = 0x45;
    // 251 letters plus the four of ".qlz" give 255 characters, the longest name used; 252 plus
    // four give 256. The longer file is never created, so trying to open it would show up as an
    // error in the output.
    const std::string name255 = std::string(251, 'a') + ".qlz";
    const std::string name256 = std::string(252, 'b') + ".qlz";
    const std::string x255(255, 'x'), y256(256, 'y');
    // 256 bytes in the file but 255 counted, since the CR is dropped before the length is judged:
    // 100 + 155. The pattern is therefore used, unlike y256.
    const std::string z255CrInside = std::string(100, 'z') + "\r" + std::string(155, 'z');

    // In the row that lists t.qlz twice, "fox" scores 4 exact hits: one in "The fox", one in "no
    // fox here" and two in "foxfox", with FOX not counted. "*fox*" also scores 4, but as lines.
    // "*ran@" scores 1 because '@' takes the CR, and "*ran" scores 0. Closing counts wildcard hits
    // alone, so the total is 2 * (4 + 1 + 0) = 10. The NUL row passes its length, 17, because a
    // plain literal would end at the first NUL. Rows that fail midway still expect the log of the
    // archives finished before.
    return {
        {"empty list", "", "fox\n", {}, Closing(0), 0, ""},
        {"empty pattern file", "t.qlz\n", "", {{"t.qlz", archive}}, Decoding("t.qlz") + Closing(0),
         0, ""},
        {"exact and wildcard patterns over one archive listed twice", "t.qlz\nt.qlz\n",
         "fox\n*fox*\n*ran@\n*ran\n", {{"t.qlz", archive}},
         Decoding("t.qlz") + Exact("fox", 4) + Wild("*fox*", 4) + Wild("*ran@", 1) +
             Wild("*ran", 0) + Decoding("t.qlz") + Exact("fox", 4) + Wild("*fox*", 4) +
             Wild("*ran@", 1) + Wild("*ran", 0) + Closing(10),
         0, kFoxLines + "the FOX ran\r\n" + kFoxLines + "the FOX ran\r\n"},
        {"carriage returns dropped anywhere", "t\r.qlz\r\n\r\n", "f\rox\r\n\r\r\n*ran@\r\n",
         {{"t.qlz", archive}}, Decoding("t.qlz") + Exact("fox", 4) + Wild("*ran@", 1) + Closing(1),
         0, "the FOX ran\r\n"},
        {"255 counted characters are used, 256 skipped",
         name255 + "\n" + name256 + "\n",
         x255 + "\n" + y256 + "\n" + z255CrInside + "\nfox\n", {{name255, archive}},
         Decoding(name255) + Exact(x255, 0) + Exact(std::string(255, 'z'), 0) + Exact("fox", 4) +
             Closing(0),
         0, ""},
        {"last lines without a line feed are never used", "t.qlz\nmissing.qlz", "fox\n*fox*",
         {{"t.qlz", archive}}, Decoding("t.qlz") + Exact("fox", 4) + Closing(0), 0, ""},
        {"patterns cut at a NUL", "t.qlz\n", std::string("fo\0zz\n\0*abc\nab\0*\n", 17),
         {{"t.qlz", archive}},
         Decoding("t.qlz") + Exact("fo", 4) + Exact("", 0) + Exact("ab", 0) + Closing(0), 0, ""},
        {"empty archive", "empty.qlz\n", "fox\n*\n", {{"empty.qlz", ""}},
         Decoding("empty.qlz") + Exact("fox", 0) + Wild("*", 0) + Closing(0), 0, ""},
        {"missing archive after a good one", "t.qlz\nmissing.qlz\nt.qlz\n", "*fox*\n",
         {{"t.qlz", archive}},
         Decoding("t.qlz") + Wild("*fox*", 4) + Decoding("missing.qlz") +
             "Selvor: Can't open missing.qlz file.\n",
         1, kFoxLines},
        {"damaged archive after a good one", "t.qlz\nbad.qlz\n", "*fox*\n",
         {{"t.qlz", archive}, {"bad.qlz", badFlags}},
         Decoding("t.qlz") + Wild("*fox*", 4) + Decoding("bad.qlz") + "Selvor: Damaged archive " +
             "bad.qlz: " + qlz_result_text(QLZ_ERROR_BAD_FLAGS) + ".\n",
         1, kFoxLines},
        {"archive that cannot be read", "t.qlz\nadir\n", "fox\n", {{"t.qlz", archive}},
         Decoding("t.qlz") + Exact("fox", 4) + Decoding("adir") + "Selvor: Can't read adir file.\n",
         1, ""},
        {"archive cut short", "cut.qlz\n", "fox\n",
         {{"cut.qlz", archive.substr(0, archive.size() - 1)}},
         Decoding("cut.qlz") + "Selvor: Damaged archive cut.qlz: " +
             qlz_result_text(QLZ_ERROR_SIZE_MISMATCH) + ".\n",
         1, ""},
    };
}

class SelvorBatch : public ::testing::TestWithParam<const char*> {};

TEST_P(SelvorBatch, BatchFilesTable)
{
    for (const BatchCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Both optionals are dereferenced unchecked, so a row of Cases() must set list and
        // patterns. Runs that lack one of the files belong in MissingBatchFiles.
        dir.write("Selvor.lst", *c.list);
        dir.write("Selvor.ini", *c.patterns);
        // A folder under an archive's name can be found but not read as a file, which the row
        // listing "adir" relies on.
        std::filesystem::create_directory(dir.file("adir"));
        for (const auto& [name, bytes] : c.files)
            dir.write(name, bytes);
        RunResult run = RunTool(GetParam(), {"_"}, dir.path());
        EXPECT_EQ(run.out, kBanner + Head(*c.list, *c.patterns) + c.out);
        // Error messages are expected on standard output, so standard error must stay empty even
        // for the failing rows.
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(dir.read("Selvor.log"), c.log);
    }
}

TEST_P(SelvorBatch, MissingBatchFiles)
{
    struct Case {
        const char* name;
        bool list, patterns;
        const char* folder;  // a batch file's name taken by a folder, or null
        std::string out;
    };
    // The expected texts show the order of the tool's steps: list file, pattern file, log, and
    // only then the memory. The sizes 6 and 4 are the lengths of "t.qlz\n" and "fox\n". t.qlz
    // itself is never written, because these runs must end before an archive is opened.
    const Case cases[] = {
        {"no list file", false, true, nullptr, "Selvor: Can't open file Selvor.lst.\n"},
        {"no pattern file", true, false, nullptr,
         "Size of Selvor.lst: 6\nSelvor: Can't open file Selvor.ini.\n"},
        {"log cannot be created", true, true, "Selvor.log",
         "Size of Selvor.lst: 6\nSize of Selvor.ini: 4\nSelvor: Can't open file Selvor.log.\n"},
        {"list file that cannot be read", false, true, "Selvor.lst",
         "Selvor: Can't read file Selvor.lst.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.list)
            dir.write("Selvor.lst", "t.qlz\n");
        if (c.patterns)
            dir.write("Selvor.ini", "fox\n");
        // The folder needs a free name, so the row that blocks Selvor.lst has list set to false.
        if (c.folder)
            std::filesystem::create_directory(dir.file(c.folder));
        RunResult run = RunTool(GetParam(), {"_"}, dir.path());
        EXPECT_EQ(run.out, kBanner + c.out);
        EXPECT_EQ(run.status, 1);
    }
}

// The archive file and its decoded size are each accepted up to exactly 384 MiB.
TEST_P(SelvorBatch, SizeLimits)
{
    // 384 * 1024 * 1024 = 402653184.
    const uint32_t limit = 402653184u;
    // A 9-byte header: the flags byte, the total size of the block and its decoded size, both four
    // bytes. With a total of exactly the limit, limit - 9 bytes remain for the payload.
    std::string storedHeader(1, static_cast<char>(0x4E));
    PutLittleEndian(storedHeader, limit, 4);
    PutLittleEndian(storedHeader, limit - 9, 4);
    const std::string tooLarge = "Selvor: Decoded file exceeds 402653184 bytes.\n";

    struct Case {
        const char* name;
        std::string head;   // leading bytes of the archive
        // Zero means that head is already the whole archive and is written as it stands.
        long long size;     // its size; bytes past the head are zeros
        bool accepted;
    };
    // The second row keeps the header of the first, which still claims the limit, so it is the
    // file's own length that must cause the refusal.
    const Case cases[] = {
        {"archive of exactly the limit", storedHeader, limit, true},
        {"archive one byte over", storedHeader, limit + 1LL, false},
        {"decoded size of exactly the limit", ZeroArchive(limit), 0, true},
        {"decoded size one byte over", ZeroArchive(limit + 1), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("Selvor.lst", "big.qlz\n");
        dir.write("Selvor.ini", "needle\n*\n");
        if (c.size > 0)
            dir.writeSparse("big.qlz", c.head, c.size);
        else
            dir.write("big.qlz", c.head);
        RunResult run = RunTool(GetParam(), {"_"}, dir.path());
        std::string expected = kBanner + Head("big.qlz\n", "needle\n*\n") + Decoding("big.qlz");
        // The decoded zeros contain no line feed, so even "*" finds no finished line and scores 0.
        expected += c.accepted ? Exact("needle", 0) + Wild("*", 0) + Closing(0) : tooLarge;
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.status, c.accepted ? 0 : 1);
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizers reserve far more address space than the limit allows.
TEST_P(SelvorBatch, ReportsAFailedAllocation)
{
    TempDir dir;
    dir.write("Selvor.lst", "");
    dir.write("Selvor.ini", "");
    // The cap of 512 MiB lies below the 768 MB the batch search asks for at once. The request
    // comes before the first archive, so empty batch files are enough.
    RunResult run = RunTool(GetParam(), {"_"}, dir.path(), 512LL << 20);
    EXPECT_EQ(run.out, kBanner +
                           "Size of Selvor.lst: 0\nSize of Selvor.ini: 0\n"
                           "Allocating memory 768 MB ... \nSelvor: Needed memory allocation denied!\n\n");
    EXPECT_EQ(run.status, 1);
}
#endif

// Without this instantiation the TEST_P bodies above would never run.
INSTANTIATE_TEST_SUITE_P(Builds, SelvorBatch, ::testing::ValuesIn(kSelvorBuilds));

}  // namespace

// End-to-end cases of Plendrix's entry: the banner, the usage text for every fault of the
// command line, and which command lines reach the batch search.
#include <gtest/gtest.h>

#include "PlendrixRun.h"

namespace {

// Checks which command lines the tool's entry accepts by comparing its whole standard output. A
// rejected line gives the usage text, while an accepted batch line goes on to look for its list
// file, which the empty temporary folder lacks. That missing-list message therefore serves as
// proof that the batch search was reached. The last test supplies empty batch files and follows
// the search to its end.
const std::string kNoList = "PLENDRIX: Can't open file PLENDRIX.lst.\n";

struct EntryCase {
    std::vector<std::string> args;
    std::string out;  // after the banner
};

TEST(PlendrixEntry, CommandLinesGiveTheUsageTextOrReachTheirMode)
{
    // The batch word works alone or with two names and valid switches; a single extra word or an
    // unknown switch such as -z gives the usage text.
    const std::vector<EntryCase> cases = {
        {{}, kUsage},
        {{"e", "in.txt"}, kUsage},
        {{"ee", "in.txt", "out"}, kUsage},
        {{"x", "in.txt", "out", "-f"}, kUsage},
        {{"x", "in.txt", "out", "-q"}, kUsage},
        {{"\xe9", "in.txt", "out"}, kUsage},
        {{"e", "in.txt", "out", "-"}, kUsage},
        {{"e", "in.txt", "out", "f"}, kUsage},
        {{"e", "in.txt", "out", "-b2000"}, kUsage},
        {{"_", "one"}, kUsage},
        {{"_"}, kNoList},
        {{"_search"}, kNoList},
        {{"_", "a", "b", "-tT"}, kNoList},
        {{"_", "a", "b", "-z"}, kUsage},
    };
    for (const EntryCase& c : cases) {
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        SCOPED_TRACE(line);
        TempDir dir;
        RunResult result = RunPlendrix(dir, c.args);
        EXPECT_EQ(result.out, kBanner + c.out);
        EXPECT_EQ(result.err, "");
        // The usage text ends with status 0 even for a faulty command line; only the missing list
        // gives 1.
        EXPECT_EQ(result.status, c.out == kUsage ? 0 : 1);
    }
}

TEST(PlendrixEntry, TheUsageTextShows384MegabytesWhateverTheBlockSize)
{
    TempDir dir;
    RunResult result = RunPlendrix(dir, {"x", "in", "out", "-b1024"});
    EXPECT_NE(result.out.find("MaxSizeOfDecodedBuffer = 384MB\n"), std::string::npos);
}

// Empty list and pattern files are valid: the run still allocates its buffer and ends with status
// 0. The log must exist and be empty, since a missing one would not equal an empty string.
TEST(PlendrixEntry, TheLoneBatchWordRunsTheBatchSearchWithItsFiles)
{
    TempDir dir;
    dir.write("PLENDRIX.lst", "");
    dir.write("PLENDRIX.ini", "");
    RunResult result = RunPlendrix(dir, {"_"});
    EXPECT_EQ(AfterBanner(result.out),
              "Size of PLENDRIX.lst: 0\nSize of PLENDRIX.ini: 0\nAllocating memory 384 MB ... OK\n"
              "\nPLENDRIX: Total Tromblewick(wildcard) hits: 0\nPLENDRIX: Done.\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.read("PLENDRIX.log"), std::string());
}

}  // namespace

// The switch parser on its own: a table of command lines and the settings each leaves, or the
// usage text it calls for. The usage printer is replaced here by one that unwinds back to
// the test, so that a fault can be seen without ending the test process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bsc/Plendrix.h"

namespace {
// Carries no data: its type alone tells the catch in Parse that the usage text was called for.
struct UsageShown {};
}

// Defined outside the unnamed namespace so that the parser's own call links to it. It must not
// return normally, because Parse reports a fault only when the exception reaches it.
void PrintUsage()
{
    throw UsageShown{};
}

namespace {

// Copied during static initialisation, before a test lets Parse overwrite Switches. Switches must
// hold its initial values by then, as the order of dynamic initialisation across source files is
// not fixed.
const SwitchSettings kDefaults = Switches;

// One row of the table. When usage is true, expected is never compared, so those rows leave it as
// {}.
struct SwitchCase {
    std::vector<std::string> words;  // after "e in out"
    bool usage;
    SwitchSettings expected;
};

// Lets a row state just what differs from the defaults. A plain function pointer is enough because
// the lambdas capture nothing.
SwitchSettings With(void (*change)(SwitchSettings&))
{
    SwitchSettings settings = kDefaults;
    change(settings);
    return settings;
}

// Compares field by field, so a field added to SwitchSettings goes unchecked until it is listed
// here too.
bool SameSettings(const SwitchSettings& a, const SwitchSettings& b)
{
    return a.blockSize == b.blockSize && a.blockSorter == b.blockSorter &&
           a.contexts == b.contexts && a.lzpHashSize == b.lzpHashSize &&
           a.lzpMinLen == b.lzpMinLen && a.fastMode == b.fastMode && a.lzp == b.lzp &&
           a.reordering == b.reordering && a.segmentation == b.segmentation &&
           a.parallelBlocks == b.parallelBlocks && a.multiCore == b.multiCore;
}

// Parses "Plendrix mode in out words..." from the defaults; true when the usage text was called.
bool Parse(const std::string& mode, const std::vector<std::string>& words, int names = 2)
{
    // Without this reset, the switches of one row would leak into the next.
    Switches = kDefaults;
    std::vector<std::string> args = {"Plendrix", mode};
    // With names at 1 only "in" is passed, with 0 neither name, which gives the too-short command
    // lines.
    for (int i = 0; i < names; ++i)
        args.push_back(i == 0 ? "in" : "out");
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not grow or change from here on.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // Ends the array as main's argv ends; args.size() leaves it out of the count.
    argv.push_back(nullptr);
    try {
        ParseCommandLine(static_cast<int>(args.size()), argv.data());
    } catch (const UsageShown&) {
        // Switches may be half changed at this point, so callers look at the settings only after
        // false.
        return true;
    }
    return false;
}

const std::vector<SwitchCase>& Cases()
{
    // The block sizes cover both limits and one step past each. Twenty-three nines must be refused
    // rather than wrapped, while a long run of leading zeros still reads as 12.
    static const std::vector<SwitchCase> cases = {
        {{}, false, kDefaults},
        {{"-b1"}, false, With([](SwitchSettings& s) { s.blockSize = 1 << 20; })},
        {{"-b1024"}, false, With([](SwitchSettings& s) { s.blockSize = 1 << 30; })},
        {{"-b0"}, true, {}},
        {{"-b1025"}, true, {}},
        {{"-b99999999999999999999999"}, true, {}},
        {{"-b0000000000000000000000012"}, false,
         With([](SwitchSettings& s) { s.blockSize = 12 << 20; })},
        {{"-b"}, true, {}},
        {{"-b128p"}, false, With([](SwitchSettings& s) {
             s.blockSize = 128 << 20;
             // The p straight after the digits counts as a switch of its own and turns LZP off.
             s.lzp = 0;
         })},
        {{"-rp"}, false, With([](SwitchSettings& s) { s.lzp = 0; })},
        {{"-pr"}, false, With([](SwitchSettings& s) {
             s.lzp = 0;
             // Order matters: p clears reordering, so r survives only when it follows, as here;
             // "-rp" above leaves it at the default.
             s.reordering = 1;
         })},
        {{"-rs", "-pl"}, false, kDefaults},
        {{"-cfp"}, false, With([](SwitchSettings& s) { s.lzp = 0; })},
        {{"-cp"}, false, With([](SwitchSettings& s) { s.contexts = 2; })},
        {{"-ca"}, false, With([](SwitchSettings& s) { s.contexts = 3; })},
        {{"-cpcf"}, false, kDefaults},
        {{"-c"}, true, {}},
        {{"-cx"}, true, {}},
        {{"-cF"}, true, {}},
        {{"-m"}, false, With([](SwitchSettings& s) { s.blockSorter = 1; })},
        {{"-m0"}, false, With([](SwitchSettings& s) { s.blockSorter = 1; })},
        {{"-m2"}, false, With([](SwitchSettings& s) { s.blockSorter = 3; })},
        {{"-m3"}, false, kDefaults},
        {{"-m4"}, true, {}},
        {{"-mf"}, false, With([](SwitchSettings& s) {
             // An m with no digit acts like m0, and the f is then read as fast mode. The stored
             // sorter is the digit plus one: 0 gives 1 and 2 gives 3.
             s.blockSorter = 1;
             s.fastMode = 1;
         })},
        {{"-H10", "-M4"}, false, With([](SwitchSettings& s) {
             s.lzpHashSize = 10;
             s.lzpMinLen = 4;
         })},
        {{"-H28M255"}, false, With([](SwitchSettings& s) {
             // Both maximums, in one word; the row before has both minimums in two words.
             s.lzpHashSize = 28;
             s.lzpMinLen = 255;
         })},
        {{"-H9"}, true, {}},
        {{"-H29"}, true, {}},
        {{"-H"}, true, {}},
        {{"-M3"}, true, {}},
        {{"-M256"}, true, {}},
        {{"-M"}, true, {}},
        {{"-f1"}, true, {}},
        {{"-B12"}, true, {}},
        {{"-h16"}, true, {}},
        {{"-t"}, false, With([](SwitchSettings& s) { s.parallelBlocks = 0; })},
        {{"-T"}, false, With([](SwitchSettings& s) {
             // Capital T clears both flags, whereas -t leaves multiCore alone.
             s.parallelBlocks = 0;
             s.multiCore = 0;
         })},
        {{"-b2", "-b3"}, false, With([](SwitchSettings& s) { s.blockSize = 3 << 20; })},
        {{"-b2b5"}, false, With([](SwitchSettings& s) { s.blockSize = 5 << 20; })},
        {{"-"}, true, {}},
        {{"b12"}, true, {}},
        {{"-f", "x"}, true, {}},
        {{"-f", ""}, true, {}},
        {{"-f-"}, true, {}},
    };
    return cases;
}

TEST(PlendrixSwitches, EachCommandLineGivesItsSettingsOrTheUsageText)
{
    for (const SwitchCase& c : Cases()) {
        std::string line;
        for (const std::string& word : c.words)
            line += word + " ";
        SCOPED_TRACE(line);
        // Stops at the first row whose outcome is wrong, as its settings would mean nothing; the
        // trace names its switches.
        ASSERT_EQ(Parse("e", c.words), c.usage);
        if (!c.usage) {
            EXPECT_TRUE(SameSettings(Switches, c.expected));
        }
    }
}

TEST(PlendrixSwitches, TooFewArgumentsOrALongModeWordCallTheUsageText)
{
    EXPECT_TRUE(Parse("e", {}, 1));
    EXPECT_TRUE(Parse("e", {}, 0));
    EXPECT_TRUE(Parse("ee", {}));
    EXPECT_TRUE(Parse("", {}));
    // The parser leaves the mode character itself to the dispatch.
    EXPECT_FALSE(Parse("x", {"-f"}));
}

TEST(PlendrixSwitches, TheDecodeBufferIsFixedBeforeAnySwitch)
{
    // 384 * 1048576 + 1, one byte over 384 MB. The second check shows that a block size of 1 MB
    // does not alter it.
    EXPECT_EQ(MaxSizeOfDecodedBuffer, 402653185);
    ASSERT_FALSE(Parse("e", {"-b1"}));
    EXPECT_EQ(MaxSizeOfDecodedBuffer, 402653185);
}

}  // namespace

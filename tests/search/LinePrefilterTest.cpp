// Line prefilter: the needle that each pattern gives, and the whole scan with the prefilter on
// and off against the scan worked out from the rules, on texts with CR LF line ends, NUL and
// high bytes, lines of 959 to 962 bytes and last lines with and without an LF. The prefilter
// must never drop a matching line nor change a log byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ScanModel.h"
#include "WildcardSamples.h"
#include "search/LinePrefilter.h"
#include "search/SearchState.h"
#include "search/SingleLineSearch.h"

namespace {

// The needle as text: tested bytes folded to small letters, '#' where any byte will do.
std::string NeedleOf(const std::string& pattern, LinePrefilter& filter)
{
    static WildcardPlan plan;
    PlanWildcard(reinterpret_cast<const unsigned char*>(pattern.data()),
                 static_cast<int32_t>(pattern.size()), plan);
    DerivePrefilter(plan, filter);
    if (!filter.useNeedle)
        return "(none)";
    std::string shown;
    for (uint32_t i = 0; i < filter.needle.length; ++i)
        shown += filter.mask[i] == 0xFF ? '#' : static_cast<char>(filter.value[i]);
    return shown;
}

struct NeedleCase {
    std::string pattern;
    std::string needle;
};

const NeedleCase NeedleCases[] = {
    {"*mutex_lock(*", "mutex_lock("},
    {"*Spin_Lock*unlock*", "spin_lock"},      // the longer run is the rarer
    {"*static*int*(*,*)*{*", "static"},
    {"*Syn.*", "syn."},
    {"#define $$$*", "\n#define "},          // the start is fixed: its LF and the '#' stay
    {"*@@@@@@@@x", "x\n"},                    // the end is fixed: the line's LF follows
    {"*ab##", "ab##\n"},
    {"*#a#b#*", "a#b"},                       // loose any-bytes dropped at both ends
    {"*a@b*", "b"},                           // '@' ends a run
    {"abc*", "\nabc"},
    {"$$$$*", "(none)"},                      // nothing but any-bytes: every line
    {"*@", "(none)"},
    {"%*#", "(none)"},
    {"*e*", "(none)"},                        // held by most lines: walking them is cheaper
    {"*e", "e\n"},                            // its line feed makes it rare enough
};

TEST(LinePrefilter, NeedleIsTheRarestFixedRunWithItsAnchors)
{
    LinePrefilter filter;
    for (const NeedleCase& c : NeedleCases)
        EXPECT_EQ(NeedleOf(c.pattern, filter), c.needle) << c.pattern;
}

ScanResult Scan(const std::vector<unsigned char>& text, const std::vector<unsigned char>& pattern,
                bool prefilter)
{
    LogFile = std::tmpfile();
    TotalWildcardHits = 0;
    LinePrefilterOn = prefilter;
    std::vector<unsigned char> terminated = pattern;
    terminated.push_back(0);
    ScanResult result;
    result.count = SingleLineSearch(text.data(), terminated.data(), static_cast<uint32_t>(text.size()));
    LinePrefilterOn = true;
    EXPECT_EQ(TotalWildcardHits, result.count);
    std::rewind(LogFile);
    int c;
    while ((c = std::fgetc(LogFile)) != EOF)
        result.log.push_back(static_cast<unsigned char>(c));
    std::fclose(LogFile);
    LogFile = nullptr;
    return result;
}

// Lines for one pattern: matching ones, spoilt ones, some of 959 to 962 bytes, some ending in
// CR LF, an empty one now and then; the last without an LF in every other text.
std::vector<unsigned char> SampleText(const SampleBytes& pattern, std::mt19937& random)
{
    std::vector<unsigned char> text;
    const int lines = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < lines; ++i) {
        SampleBytes line;
        if (random() % 8 != 0)
            line = SampleMatchingLine(pattern, random, 1 + random() % 30);
        if (random() % 6 == 0) {
            const size_t length = MaxLineLength - 1 + random() % 4;
            while (line.size() < length)
                line.insert(line.begin() + static_cast<long>(random() % (line.size() + 1)),
                            SampleLineByte(random));
            line.resize(length);
        }
        SampleSpoil(line, random);
        if (random() % 3 == 0)
            line.push_back('\r');
        text.insert(text.end(), line.begin(), line.end());
        if (i + 1 < lines || random() % 2)
            text.push_back('\n');
    }
    return text;
}

const char* const FixedPatterns[] = {
    "*", "*a*", "a*", "*a", "#*", "*#", "a#b*", "*a\r", "*b@", "$*", "%*", "*\xe1*", "*A*b*",
    "*?*", "?*", "*a*b*a*b", "*ab@*", "@@ab*", "*ab#@", "ab", "*\x80\xff*", "*z1*", "#a*b#",
};

TEST(LinePrefilter, ScanGivesTheSameLinesWithAndWithoutIt)
{
    std::mt19937 random(959962);
    int matched = 0;
    for (int round = 0; round < 1500; ++round) {
        SampleBytes pattern;
        if (round < static_cast<int>(std::size(FixedPatterns))) {
            const std::string fixed = FixedPatterns[round];
            pattern.assign(fixed.begin(), fixed.end());
        } else {
            pattern = SamplePattern(random, 1 + random() % 24, 40, 40);
            for (unsigned char& byte : pattern) {
                if (byte == 0)
                    byte = 'a';  // the scan's patterns end at their first NUL
            }
        }
        const std::vector<unsigned char> text = SampleText(pattern, random);
        const ScanResult expected = ModelScan(text, pattern);
        for (bool prefilter : {true, false}) {
            const ScanResult actual = Scan(text, pattern, prefilter);
            ASSERT_EQ(actual.count, expected.count)
                << "round " << round << " prefilter " << prefilter << " pattern \""
                << std::string(pattern.begin(), pattern.end()) << "\"";
            ASSERT_EQ(actual.log, expected.log) << "round " << round << " prefilter " << prefilter;
        }
        matched += expected.count > 0;
    }
    EXPECT_GT(matched, 1000);
}

} // namespace

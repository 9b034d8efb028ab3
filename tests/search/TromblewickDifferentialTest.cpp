// The matcher against the plain backtracking matcher of PlainMatcher.h: on many random short
// patterns and lines over bytes that stress every rule (the wildcards, letters of both cases,
// '?', CR, NUL and high bytes) from any entry point; on long patterns, whose segments between
// the stars take up to four words of state, over lines up to well past MaxLineLength; and on
// edge cases: 255 bytes, nothing but wildcards, empty segments.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "MatcherCall.h"
#include "PlainMatcher.h"
#include "WildcardSamples.h"
#include "search/SearchState.h"
#include "search/Tromblewick.h"

namespace {

const unsigned char Alphabet[] = {'*', '@', '$', '#', '%', '\r', '\0', 'a', 'A', 'b', '?',
                                  0x80, 0xc1, 0xe1, 0xff};

// The first five bytes of Alphabet are the wildcards.
constexpr size_t WildcardCount = 5;

std::vector<unsigned char> RandomBytes(std::mt19937& random, size_t maxSize, size_t first)
{
    std::vector<unsigned char> bytes(random() % (maxSize + 1));
    for (unsigned char& byte : bytes)
        byte = Alphabet[first + random() % (sizeof Alphabet - first)];
    return bytes;
}

TEST(TromblewickDifferential, AgreesWithPlainBacktracking)
{
    std::mt19937 random(20240611);
    int matched = 0;
    for (int round = 0; round < 200000; ++round) {
        // Half the pattern bytes are wildcards, so that matches are common.
        std::vector<unsigned char> pattern = RandomBytes(random, 9, WildcardCount);
        for (unsigned char& byte : pattern) {
            if (random() % 2)
                byte = Alphabet[random() % WildcardCount];
        }
        // Lines draw mostly from the bytes that are not wildcards, but hold those too.
        const std::vector<unsigned char> line =
            RandomBytes(random, 12, round % 4 ? WildcardCount : 0);
        size_t pp = 0;
        size_t lp = 0;
        if (round % 5 == 0) {
            pp = random() % (pattern.size() + 1);
            lp = random() % (line.size() + 1);
        }
        const bool expected = PlainMatch(pattern, pp, line, lp);

        std::vector<unsigned char> lineWithFeed = line;
        lineWithFeed.push_back('\n');
        PatternLength = static_cast<int32_t>(pattern.size());
        LineLength = static_cast<int32_t>(line.size());
        const bool actual = Tromblewick(pattern.data(), static_cast<int32_t>(pp),
                                        lineWithFeed.data(), static_cast<int32_t>(lp));
        ASSERT_EQ(actual, expected)
            << "round " << round << ": pattern \""
            << std::string(pattern.begin(), pattern.end()) << "\" at " << pp << ", line \""
            << std::string(line.begin(), line.end()) << "\" at " << lp;
        matched += actual;
    }
    // The draw must give both answers often, or it proves little.
    EXPECT_GT(matched, 10000);
    EXPECT_LT(matched, 190000);
}

bool MatcherAgrees(const std::vector<unsigned char>& pattern, const std::vector<unsigned char>& line)
{
    return MatcherSays(pattern, line) == PlainMatch(pattern, 0, line, 0);
}

std::string Shown(const std::vector<unsigned char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(TromblewickDifferential, LongPatternsAgreeWithPlainBacktracking)
{
    std::mt19937 random(960255);
    // Wildcard and star shares: no star (one long segment), few stars, many, wildcards only.
    const unsigned shares[][2] = {{30, 0}, {50, 3}, {50, 30}, {100, 40}, {20, 100}};
    int matched = 0, rounds = 0;
    for (const auto& share : shares) {
        for (int round = 0; round < 600; ++round, ++rounds) {
            const size_t length = round % 3 ? 1 + random() % 255 : 255 - random() % 8;
            const SampleBytes pattern = SamplePattern(random, length, share[0], share[1]);
            SampleBytes line = SampleMatchingLine(pattern, random, 1 + random() % 60);
            SampleSpoil(line, random);
            ASSERT_TRUE(MatcherAgrees(pattern, line))
                << "pattern \"" << Shown(pattern) << "\" line \"" << Shown(line) << "\"";
            matched += PlainMatch(pattern, 0, line, 0);
        }
    }
    EXPECT_GT(matched, rounds / 4);
    EXPECT_LT(matched, rounds * 9 / 10);
}

std::string Repeat(const std::string& piece, size_t times)
{
    std::string out;
    while (times-- > 0)
        out += piece;
    return out;
}

TEST(TromblewickDifferential, EdgeCasePatternsAgreeWithPlainBacktracking)
{
    const std::string as(MaxLineLength, 'a');
    const std::string patterns[] = {
        Repeat("*", 255), Repeat("@", 255), Repeat("#", 255), Repeat("$", 255), Repeat("%", 255),
        Repeat("*@", 127) + "*", Repeat("@*", 127) + "x", Repeat("*a", 125) + "*b*c",
        Repeat("a@", 127) + "a", Repeat("@a", 127) + "*", "*" + Repeat("a@", 127),
        "*" + Repeat("a", 64) + "*", "*" + Repeat("a", 65) + "*", "*" + Repeat("a", 63) + "@*",
        "*" + Repeat("$", 127) + "@" + Repeat("%", 126), Repeat("#", 64) + "*" + Repeat("@", 190),
        "**a**", "*@*", "@@*@@", "a*", "*a", "#*#", "$*%", "", "@", "*", "a@@*@@b",
    };
    const std::string lines[] = {
        "", "a", "ab", "abc", as, as + "b", as.substr(0, 500) + "b" + as.substr(0, 459) + "c",
        as.substr(0, 255), as.substr(0, 254) + "x", as.substr(0, 127) + "1" + as.substr(0, 127),
        Repeat("ab", 480), Repeat("a1", 127), Repeat("1", 255), std::string(3000, 'a'),
    };
    for (const std::string& pattern : patterns) {
        for (const std::string& line : lines) {
            EXPECT_TRUE(MatcherAgrees(std::vector<unsigned char>(pattern.begin(), pattern.end()),
                                      std::vector<unsigned char>(line.begin(), line.end())))
                << "pattern \"" << pattern << "\" line of " << line.size() << " bytes";
        }
    }
}

} // namespace

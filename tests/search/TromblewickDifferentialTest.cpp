// The matcher against the plain backtracking matcher of PlainMatcher.h, on many
// random short patterns and lines over bytes that stress every rule: the wildcards, letters of
// both cases, '?', CR, NUL and high bytes. Remembering failed pairs must change no answer,
// whatever the entry point.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "PlainMatcher.h"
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

} // namespace

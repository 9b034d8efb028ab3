// Exact counter: each case runs as given and padded in front to text sizes on both sides of
// the simple-scan limit, so the simple scan and the skip-table search meet the same cases.
// A random cross-check compares both with a byte-by-byte count.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "ExactBytes.h"
#include "search/Brastok.h"
#include "search/SearchState.h"

using namespace std::string_literals;

namespace {

struct ExactCase {
    std::string text;
    std::string pattern;
    uint32_t hits;
    long first; // offset of the leftmost occurrence, -1 for none
};

const ExactCase ExactCases[] = {
    {"aaaa", "aa", 3, 0},                   // overlaps all count
    {"aaaaa", "aaa", 3, 0},
    {"abcabc", "abc", 2, 0},
    {"abababa", "aba", 3, 0},
    {"xAbab", "ab", 1, 3},                  // case matters
    {"ABC", "abc", 0, -1},
    {"ab", "abc", 0, -1},                   // pattern longer than text
    {"abc", "abc", 1, 0},                   // pattern as long as text
    {"xyzab", "ab", 1, 3},                  // only the last window
    {"abxyzab", "ab", 2, 0},
    {"a", "a", 1, 0},                       // one-byte pattern
    {"banana", "a", 3, 1},
    {"banana", "na", 2, 2},                 // two-byte pattern
    {"abzb", "ab", 1, 0},
    {"ba\0a\0"s, "a\0"s, 2, 1},             // NUL is an ordinary byte
    {"\0\0\0"s, "\0\0"s, 2, 0},
    {"x\r\ny\r\n", "\r\n", 2, 1},           // CR and LF too
    {"\n\n\n", "\n", 3, 0},
    {"a\nb", "a\nb", 1, 0},
    {"\x80\xff\x80\xff", "\xff\x80", 1, 1}, // high bytes, also at the pattern's end
    {"\x80\xff\x80\xff", "\x80\xff", 2, 0},
    {"q\xfe\xfeq\xfe", "\xfe", 3, 1},
    {"abc\xe9", "c\xe9", 1, 2},
    {"\xe9\x61\x62", "\xe9\x61", 1, 0},
    {"abcxabd", "abd", 1, 4},               // first and last bytes equal, middle differs
    {"axcabc", "abc", 1, 3},
    {"abc", "", 0, -1},                     // empty pattern occurs nowhere
};

// A byte found in neither text nor pattern, so padding with it adds no occurrence.
char UnusedByte(const ExactCase& c)
{
    for (int b = 1; b < 256; ++b) {
        const char ch = static_cast<char>(b);
        if (c.text.find(ch) == std::string::npos && c.pattern.find(ch) == std::string::npos)
            return ch;
    }
    return 0;
}

uint32_t CountHits(const std::vector<unsigned char>& text, const std::string& pattern)
{
    const std::vector<unsigned char> bytes = ExactBytes(pattern);
    PatternHits = 0;
    Brastok(text.data(), bytes.data(), static_cast<uint32_t>(text.size()),
            static_cast<uint32_t>(bytes.size()));
    return PatternHits;
}

long FirstOffset(const std::vector<unsigned char>& text, const std::string& pattern)
{
    const std::vector<unsigned char> bytes = ExactBytes(pattern);
    const unsigned char* found = BrastokFirst(text.data(), bytes.data(),
                                              static_cast<uint32_t>(text.size()),
                                              static_cast<uint32_t>(bytes.size()));
    return found ? static_cast<long>(found - text.data()) : -1;
}

TEST(Brastok, CasesAtEverySizeAroundTheSimpleScanLimit)
{
    const size_t sizes[] = {0, SimpleScanLimit, SimpleScanLimit + 1, 5000};
    for (const ExactCase& c : ExactCases) {
        for (size_t size : sizes) {
            const size_t padding = size > c.text.size() ? size - c.text.size() : 0;
            const std::string padded = std::string(padding, UnusedByte(c)) + c.text;
            const std::vector<unsigned char> text = ExactBytes(padded);
            SCOPED_TRACE("pattern size " + std::to_string(c.pattern.size()) + ", text size " +
                         std::to_string(text.size()));
            EXPECT_EQ(CountHits(text, c.pattern), c.hits);
            EXPECT_EQ(FirstOffset(text, c.pattern), c.first < 0 ? -1 : c.first + long(padding));
        }
    }
}

TEST(Brastok, PatternAsLongAsTextOnBothSidesOfTheLimit)
{
    for (size_t size : {SimpleScanLimit, SimpleScanLimit + 1}) {
        std::string text(size, 'a');
        text.back() = '\xff';
        const std::vector<unsigned char> bytes = ExactBytes(text);
        EXPECT_EQ(CountHits(bytes, text), 1u);
        EXPECT_EQ(FirstOffset(bytes, text), 0);
        std::string other = text;
        other.back() = '\xfe';
        EXPECT_EQ(CountHits(bytes, other), 0u);
        other = text;
        other[size / 2] = 'b';
        EXPECT_EQ(CountHits(bytes, other), 0u);
    }
}

TEST(Brastok, AddsToTheHitsAndFirstChangesNothing)
{
    const std::vector<unsigned char> text = ExactBytes("aaaa");
    const std::vector<unsigned char> pattern = ExactBytes("aa");
    PatternHits = 5;
    Brastok(text.data(), pattern.data(), 4, 2);
    EXPECT_EQ(PatternHits, 8u);
    EXPECT_EQ(BrastokFirst(text.data(), pattern.data(), 4, 2), text.data());
    EXPECT_EQ(PatternHits, 8u);
}

// Random texts over a few bytes (high ones included) on both sides of the limit, with
// patterns cut from the text and then sometimes altered, against a byte-by-byte count.
TEST(Brastok, AgreesWithAByteByByteCount)
{
    const unsigned char alphabet[] = {'a', 'b', 0x00, 0x0a, 0x80, 0xfe, 0xff};
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        const size_t size = round % 2 ? 1 + random() % SimpleScanLimit
                                      : SimpleScanLimit + 1 + random() % 2000;
        std::vector<unsigned char> text(size);
        for (unsigned char& byte : text)
            byte = alphabet[random() % (round % 3 ? 3 : sizeof alphabet)];
        const size_t length = 1 + random() % std::min<size_t>(size, 12);
        const size_t from = random() % (size - length + 1);
        std::string pattern(text.begin() + from, text.begin() + from + length);
        if (random() % 3 == 0)
            pattern[random() % length] = static_cast<char>(alphabet[random() % sizeof alphabet]);

        uint32_t expected = 0;
        long first = -1;
        for (size_t s = 0; s + length <= size; ++s) {
            if (std::memcmp(text.data() + s, pattern.data(), length) == 0) {
                if (first < 0)
                    first = static_cast<long>(s);
                ++expected;
            }
        }
        ASSERT_EQ(CountHits(text, pattern), expected) << "round " << round;
        ASSERT_EQ(FirstOffset(text, pattern), first) << "round " << round;
    }
}

} // namespace

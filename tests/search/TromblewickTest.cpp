// Wildcard matcher: the meaning of each pattern byte, entry points other than the start,
// and patterns that make plain backtracking explode. Lines sit in heap blocks of exactly
// their size plus the LF, so the sanitizer build reports any read beyond that LF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExactBytes.h"
#include "search/SearchState.h"
#include "search/Tromblewick.h"

using namespace std::string_literals;

namespace {

bool MatchesAt(const std::string& pattern, int32_t pp, const std::string& line, int32_t lp)
{
    const std::vector<unsigned char> patternBytes = ExactBytes(pattern);
    const std::vector<unsigned char> lineBytes = ExactBytes(line + "\n");
    PatternLength = static_cast<int32_t>(pattern.size());
    LineLength = static_cast<int32_t>(line.size());
    return Tromblewick(patternBytes.data(), pp, lineBytes.data(), lp);
}

bool Matches(const std::string& pattern, const std::string& line)
{
    return MatchesAt(pattern, 0, line, 0);
}

struct WildcardCase {
    std::string pattern;
    std::string line;
    bool matches;
};

const WildcardCase WildcardCases[] = {
    {"*", "", true},                 // '*' takes any run, the empty one too
    {"*", "anything at all\r", true},
    {"*", "\0"s, true},
    {"**", "", true},
    {"**", "abc", true},
    {"a*", "a", true},
    {"a*", "ba", false},
    {"*a", "bba", true},
    {"*a", "ab", false},
    {"@", "", true},                 // '@' takes nothing or one byte
    {"@", "x", true},
    {"@", "xy", false},
    {"a@c", "ac", true},
    {"a@c", "abc", true},
    {"a@c", "abbc", false},
    {"ab@@", "ab", true},
    {"ab@@", "abc", true},
    {"ab@@", "abcd", true},
    {"ab@@", "abcde", false},
    {"#", "", false},                // '#' takes exactly one byte
    {"#", "\r", true},
    {"#", "\x80", true},
    {"#", "ab", false},
    {"a#b", "a\0b"s, true},
    {"$$$", "abc", true},            // '$' takes one letter
    {"$$$", "aBz", true},
    {"$$$", "ab1", false},
    {"$$$", "ab", false},
    {"$$$", "abcd", false},
    {"$", "@", false},               // neighbours of the letter ranges
    {"$", "[", false},
    {"$", "`", false},
    {"$", "{", false},
    {"$", "\xe9", false},            // high bytes are never letters
    {"$", "\xc1", false},
    {"%", "1", true},                // '%' takes one non-letter
    {"%", " ", true},
    {"%", "\r", true},
    {"%", "\x80", true},
    {"%", "\xff", true},
    {"%", "\0"s, true},
    {"%", "a", false},
    {"%", "Z", false},
    {"%", "", false},
    {"abc", "ABC", true},            // letters fold, both ways
    {"ABC", "abc", true},
    {"a", "b", false},
    {"[", "{", false},               // only letters fold
    {"^", "~", false},
    {"?", "?", true},                // '?' is an ordinary byte
    {"?", "a", false},
    {"\xe9", "\xe9", true},          // high bytes match only themselves
    {"\xe9", "\xc9", false},
    {"\xc9", "\xe9", false},
    {"\xe1", "a", false},
    {"\xe1", "A", false},
    {"*.pdf", "doc.pdf", true},
    {"*.pdf", "doc.PDF", true},
    {"*.pdf", "doc.pdf\r", false},   // the CR of a CR LF line is part of the line
    {"*.pdf@", "doc.pdf\r", true},
    {"*.pdf@", "doc.pdf", true},
    {"*.pdf@", "doc.pdfxy", false},
    {"*a*b*", "xxaxxbxx", true},
    {"*a*b*", "xxbxxaxx", false},
    {"*a*b", "ab", true},
    {"*a*b", "aab", true},
    {"@*@", "", true},
    {"#*#", "a", false},
    {"#*#", "ab", true},
    {"a*b*c", "abcabcab", false},
    {"a*b*c", "abcabcabc", true},
    {"a", "", false},
    {"", "", true},
    {"", "a", false},
};

TEST(Tromblewick, EachPatternByteKeepsItsMeaning)
{
    for (const WildcardCase& c : WildcardCases)
        EXPECT_EQ(Matches(c.pattern, c.line), c.matches)
            << "pattern \"" << c.pattern << "\" line \"" << c.line << "\"";
}

struct EntryCase {
    std::string pattern;
    int32_t pp;
    std::string line;
    int32_t lp;
    bool matches;
};

const EntryCase EntryCases[] = {
    {"abc", 3, "xyz", 3, true},       // pattern and line both used up
    {"abc", 3, "xyz", 2, false},      // pattern used up, line not
    {"abc", 3, "", 0, true},
    {"abc", 2, "xyz", 3, false},      // line used up, pattern not
    {"x*a*b", 1, "zzaqb", 2, true},   // enters at a '*'; the rest is a pattern of its own
    {"x*a*b", 1, "zzaqb", 3, false},
    {"xa*b*", 1, "qab", 1, true},
    {"ab", 1, "ab", 1, true},
    {"ab", 1, "ab", 0, false},
    {"ab", 3, "ab", 0, false},        // outside the pattern or line: no match, nothing read
    {"ab", 0, "ab", 3, false},
    {"ab", -1, "ab", 0, false},
    {"ab", 0, "ab", -1, false},
};

TEST(Tromblewick, AnswersFromAnyEntryPoint)
{
    for (const EntryCase& c : EntryCases)
        EXPECT_EQ(MatchesAt(c.pattern, c.pp, c.line, c.lp), c.matches)
            << "pattern \"" << c.pattern << "\" at " << c.pp << ", line \"" << c.line
            << "\" at " << c.lp;
}

// Nothing of one call may leak into the next call on another line or entry point.
TEST(Tromblewick, EachCallStartsWithNothingRemembered)
{
    EXPECT_FALSE(Matches("*a*b", "ax"));
    EXPECT_TRUE(Matches("*a*b", "ab"));
    EXPECT_FALSE(MatchesAt("*a*b", 0, "xab", 1 + 2));
    EXPECT_TRUE(MatchesAt("*a*b", 0, "xab", 1));
}

// A plain backtracking walk would not finish these in any useful time.
TEST(Tromblewick, ManyStarsOrOptionalsOnLongLinesStillAnswer)
{
    std::string stars;
    for (int i = 0; i < 127; ++i)
        stars += "*a";
    const std::string longLine(MaxLineLength, 'a');
    EXPECT_TRUE(Matches(stars + "*", longLine));        // 255 bytes, the longest pattern
    EXPECT_FALSE(Matches(stars + "b", longLine));
    EXPECT_FALSE(Matches(std::string(254, '@') + "b", std::string(254, 'a')));
    EXPECT_TRUE(Matches(std::string(254, '@') + "b", std::string(200, 'a') + "b"));
    EXPECT_FALSE(Matches("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", longLine));
}

// Patterns are never longer than MaxEntryLength bytes; a longer one matches nothing.
TEST(Tromblewick, PatternLongerThanAnyEntryMatchesNothing)
{
    const std::string line(MaxEntryLength + 1, 'a');
    EXPECT_TRUE(Matches(std::string(MaxEntryLength, 'a'), std::string(MaxEntryLength, 'a')));
    EXPECT_FALSE(Matches(line, line));
}

// Lines longer than any the scan hands over give the same answers.
TEST(Tromblewick, LinesAroundTheRememberedRange)
{
    for (size_t size : {size_t(MaxLineLength) + 1, size_t(MaxLineLength) + 2, size_t(3000)}) {
        const std::string line = std::string(size - 1, 'a') + "b";
        EXPECT_TRUE(Matches("*a*b", line)) << size;
        EXPECT_TRUE(Matches("*b@", line)) << size;
        EXPECT_FALSE(Matches("*b*a", line)) << size;
    }
}

} // namespace

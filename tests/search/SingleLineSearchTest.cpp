// Single-line scan: counts, hit totals and the exact bytes logged, read back from a temporary
// log file. Texts sit in heap blocks of exactly their size, so the sanitizer build reports
// any read past the text's end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ExactBytes.h"
#include "search/SearchState.h"
#include "search/SingleLineSearch.h"

using namespace std::string_literals;

namespace {

class SingleLineSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LogFile = std::tmpfile();
        ASSERT_NE(LogFile, nullptr);
        TotalWildcardHits = 0;
    }

    void TearDown() override
    {
        std::fclose(LogFile);
        LogFile = nullptr;
    }

    static uint32_t Search(const std::string& text, const std::string& pattern)
    {
        const std::vector<unsigned char> bytes = ExactBytes(text);
        const std::string terminated = pattern + '\0';
        return SingleLineSearch(bytes.data(), reinterpret_cast<const unsigned char*>(
                                                  terminated.c_str()),
                                static_cast<uint32_t>(bytes.size()));
    }

    static std::string Logged()
    {
        std::fflush(LogFile);
        std::rewind(LogFile);
        std::string bytes;
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, LogFile)) > 0)
            bytes.append(buffer, got);
        return bytes;
    }
};

struct ScanCase {
    std::string text;
    std::string pattern;
    uint32_t count;
    std::string log;
};

const std::string Line960(MaxLineLength, 'a');
const std::string Line961(MaxLineLength + 1, 'a');

const ScanCase ScanCases[] = {
    {"", "*", 0, ""},
    {"\n", "*", 1, "\n"},
    {"a\n\n", "*", 1, "a\n"},                         // a line at the last byte is not tested
    {"\na\n", "*", 2, "\na\n"},                       // leading empty line
    {"\na\n", "$", 1, "a\n"},
    {"ab\ncd\nab\n", "a#", 2, "ab\nab\n"},
    {"ab\ncd\n", "x*", 0, ""},
    {"doc.pdf\r\nx.PDF\r\n", "*.pdf@", 2, "doc.pdf\r\nx.PDF\r\n"}, // CR stays in the line
    {"doc.pdf\r\nx.pdf\r\n", "*.pdf", 0, ""},
    {"\r\n", "%", 1, "\r\n"},
    {"a\0b\nab\n"s, "a#b", 1, "a\0b\n"s},
    {"ab\n", "ab\0cd"s, 1, "ab\n"},                   // the pattern ends at its NUL
    {"a\nbc", "*", 2, "a\nbc\n"},                     // last line without LF: LF added
    {"a\nbc", "b#", 1, "bc\n"},
    {"a\nbc", "a", 1, "a\n"},
    {"a\nb", "*", 1, "a\n"},                          // one byte after the last LF: not tested
    {"abc", "a*", 1, "abc\n"},                        // no LF at all: one line
    {"x", "x", 1, "x\n"},
    {"x", "y", 0, ""},
    {"\r", "%", 1, "\r\n"},
    {Line960 + "\n" + Line961 + "\nend\n", "*", 2, Line960 + "\nend\n"}, // long lines skipped
    {Line960 + "\n" + Line961 + "\nend\n", "*a", 1, Line960 + "\n"},
    {"x\n" + Line960, "*", 2, "x\n" + Line960 + "\n"},
    {"x\n" + Line961, "*", 1, "x\n"},
    {Line961, "*", 0, ""},
};

TEST_F(SingleLineSearchTest, CountsAndLogsMatchingLines)
{
    for (const ScanCase& c : ScanCases) {
        SCOPED_TRACE("pattern \"" + c.pattern + "\" text of " + std::to_string(c.text.size()));
        ASSERT_EQ(std::fseek(LogFile, 0, SEEK_END), 0);
        const long before = std::ftell(LogFile);
        const uint32_t hitsBefore = TotalWildcardHits;
        EXPECT_EQ(Search(c.text, c.pattern), c.count);
        EXPECT_EQ(TotalWildcardHits - hitsBefore, c.count);
        EXPECT_EQ(Logged().substr(static_cast<size_t>(before)), c.log);
    }
}

TEST_F(SingleLineSearchTest, EmptyTextReadsNothing)
{
    const unsigned char pattern[] = "*";
    EXPECT_EQ(SingleLineSearch(nullptr, pattern, 0), 0u);
    EXPECT_EQ(TotalWildcardHits, 0u);
    EXPECT_EQ(Logged(), "");
}

TEST_F(SingleLineSearchTest, HitTotalGrowsAcrossCalls)
{
    TotalWildcardHits = 7;
    EXPECT_EQ(Search("a\nb\na\n", "a"), 2u);
    EXPECT_EQ(Search("ab\nb\n", "*b"), 2u);
    EXPECT_EQ(TotalWildcardHits, 11u);
    EXPECT_EQ(Logged(), "a\na\nab\nb\n");
}

TEST_F(SingleLineSearchTest, NoLogOpenStillCounts)
{
    std::fclose(LogFile);
    LogFile = nullptr;
    EXPECT_EQ(Search("a\nb\n", "*"), 2u);
    EXPECT_EQ(TotalWildcardHits, 2u);
    LogFile = std::tmpfile();
}

TEST(LineHelpers, StringAndLineLengths)
{
    const unsigned char pattern[] = "ab\0cd";
    EXPECT_EQ(StringLength(pattern), 2);
    const std::vector<unsigned char> text = ExactBytes("abc\n\nde");
    const unsigned char* end = text.data() + text.size();
    EXPECT_EQ(LineLengthAt(text.data(), end), 3u);
    EXPECT_EQ(LineLengthAt(text.data() + 4, end), 0u);
    EXPECT_EQ(LineLengthAt(text.data() + 5, end), 2u);   // ends at the end of the text
    EXPECT_EQ(LineLengthAt(text.data() + 7, end), 0u);
    EXPECT_EQ(LineLengthAt(text.data(), text.data() + 2), 2u); // the LF past the bound is unseen
}

TEST(LineHelpers, TestLineCountsAHitAndLogsNothing)
{
    FILE* const savedLog = LogFile;
    LogFile = nullptr;
    TotalWildcardHits = 0;
    const unsigned char pattern[] = "d*";
    const std::vector<unsigned char> text = ExactBytes("abc\nde");
    const unsigned char* end = text.data() + text.size();
    EXPECT_FALSE(TestLine(pattern, text.data(), end));
    EXPECT_TRUE(TestLine(pattern, text.data() + 4, end)); // no LF after it: tested up to the end
    EXPECT_EQ(TotalWildcardHits, 1u);
    EXPECT_EQ(LineLength, 2);

    const unsigned char any[] = "*";
    const std::vector<unsigned char> longLine = ExactBytes(Line961);
    EXPECT_FALSE(TestLine(any, longLine.data(), longLine.data() + longLine.size()));
    const std::vector<unsigned char> longTerminated = ExactBytes(Line961 + "\n");
    EXPECT_TRUE(TestLine(any, longTerminated.data(), longTerminated.data() + Line961.size() + 1));
    EXPECT_EQ(TotalWildcardHits, 2u);
    LogFile = savedLog;
}

} // namespace

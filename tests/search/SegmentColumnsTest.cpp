// The column run of '@'-segments in every build this processor runs (AVX2, SSE2, portable),
// against the plain matcher: states around the register and region widths (64, 128, 256, 512,
// 768 bits), lines of 959 to 962 bytes, segments at the line's start, middle and end, long runs
// of '@', a segment that ends only above the lowest 256 positions, after the lowest ones have
// died or while they still hand bits up, and the run asked directly for its first end and for
// an end at the end of stretches of any width.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "MatcherCall.h"
#include "PlainMatcher.h"
#include "WildcardSamples.h"
#include "search/SegmentColumns.h"

namespace {

const ColumnsBuild Builds[] = {ColumnsAvx2, ColumnsSse2, ColumnsPortable};

SampleBytes Bytes(const std::string& text)
{
    return SampleBytes(text.begin(), text.end());
}

std::string Repeat(const std::string& piece, size_t times)
{
    std::string out;
    while (times-- > 0)
        out += piece;
    return out;
}

// Every build that runs here gives the plain matcher's answer.
void ExpectAllBuildsAgree(const SampleBytes& pattern, const SampleBytes& line, int* matched)
{
    const bool expected = PlainMatch(pattern, 0, line, 0);
    *matched += expected;
    const ColumnsBuild kept = ColumnsInUse;
    for (ColumnsBuild build : Builds) {
        if (!ColumnsBuildRuns(build))
            continue;
        ColumnsInUse = build;
        EXPECT_EQ(MatcherSays(pattern, line), expected)
            << "build " << build << ", pattern \"" << std::string(pattern.begin(), pattern.end())
            << "\", line of " << line.size() << " bytes";
    }
    ColumnsInUse = kept;
}

TEST(SegmentColumns, PortableAndSse2BuildsRunEverywhere)
{
    EXPECT_TRUE(ColumnsBuildRuns(ColumnsPortable));
#if defined(__x86_64__)
    EXPECT_TRUE(ColumnsBuildRuns(ColumnsSse2));
#endif
    EXPECT_TRUE(ColumnsBuildRuns(ColumnsInUse));
}

// A run of 'a' with one 'b' planted at each offset from the lowest ones on: the state's width
// is the line's length less the fixed parts, so the lengths cross every register boundary.
TEST(SegmentColumns, WidthsAroundRegisterBoundariesAgree)
{
    const std::string patterns[] = {
        "*" + Repeat("a@", 20),                 // last segment, up to 41 bits
        "*" + Repeat("a@", 127),                // last segment, up to 255 bits
        "*" + Repeat("a@", 126) + "*c",         // middle segment over the whole line
        "*b@a@a*",                              // short middle segment, first end anywhere
        "*" + Repeat("$@", 30) + "*" + Repeat("%@", 3) + "*",
        "*a" + std::string(70, '@') + "b*",     // a run of '@' longer than a word
        "*a" + std::string(200, '@') + "b",
        "#*a@b@@@c*",
    };
    const int32_t widths[] = {1, 2, 63, 64, 65, 127, 128, 129, 255, 256, 257, 258, 300,
                              383, 384, 385, 511, 512, 513, 767, 768, 769, 959, 960, 961, 962};
    int matched = 0, cases = 0;
    for (const std::string& pattern : patterns) {
        for (int32_t width : widths) {
            for (int32_t at : {0, 1, width / 3, width / 2, width - 130, width - 3, width - 1}) {
                std::string line(static_cast<size_t>(width), 'a');
                if (at >= 0 && at < width)
                    line[static_cast<size_t>(at)] = 'b';
                if (width % 2)
                    line.back() = 'c';
                ExpectAllBuildsAgree(Bytes(pattern), Bytes(line), &matched);
                ++cases;
            }
        }
    }
    EXPECT_GT(matched, cases / 5);
    EXPECT_LT(matched, cases * 4 / 5);
}

// A segment of '@' beside other bytes, as the column run takes it.
SampleBytes RandomSegment(std::mt19937& random)
{
    static const unsigned char takers[] = {'a', 'B', '$', '%', '#', '\0', 0xe1, '?'};
    SampleBytes segment;
    const size_t positions = 1 + random() % 40;
    for (size_t i = 0; i < positions; ++i) {
        segment.push_back(takers[random() % sizeof takers]);
        // Runs of '@' of every kind of length: none, one, a few, past a word.
        const unsigned draw = random() % 10;
        const size_t run = draw < 3 ? 0 : draw < 7 ? 1 : draw < 9 ? 2 + random() % 6 : 60 + random() % 10;
        segment.insert(segment.end(), run, '@');
    }
    if (random() % 2)
        segment.push_back('@');  // at the end only the last segment keeps its '@'
    segment.resize(std::min<size_t>(segment.size(), 120));
    return segment;
}

// Patterns of one or two such segments between stars, lines of up to 962 bytes with a matching
// stretch planted at any offset in filler that the segments do not take.
TEST(SegmentColumns, RandomSegmentsOnLongLinesAgree)
{
    std::mt19937 random(959962);
    int matched = 0, cases = 0;
    for (int round = 0; round < 1500; ++round) {
        SampleBytes pattern{'*'};
        const SampleBytes first = RandomSegment(random);
        pattern.insert(pattern.end(), first.begin(), first.end());
        if (round % 2) {
            const SampleBytes second = RandomSegment(random);
            pattern.push_back('*');
            pattern.insert(pattern.end(), second.begin(), second.end());
        }
        if (round % 3 == 0)
            pattern.insert(pattern.end(), {'*', 'z'});
        if (pattern.size() > 255)
            pattern.resize(255);
        if (pattern.back() == '*')
            pattern.pop_back();

        const size_t length = round % 5 == 0 ? 959 + random() % 4 : 200 + random() % 763;
        SampleBytes line;
        const SampleBytes stretch = SampleMatchingLine(pattern, random, 30);
        const size_t at = random() % (length + 1);
        const unsigned char filler = random() % 2 ? '1' : 'x';
        while (line.size() < at)
            line.push_back(random() % 8 ? filler : SampleLineByte(random));
        line.insert(line.end(), stretch.begin(), stretch.end());
        while (line.size() < length)
            line.push_back(random() % 8 ? filler : SampleLineByte(random));
        line.resize(length);
        if (round % 3 == 0)
            line.back() = 'z';
        SampleSpoil(line, random);
        ExpectAllBuildsAgree(pattern, line, &matched);
        ++cases;
    }
    EXPECT_GT(matched, cases / 10);
    EXPECT_LT(matched, cases * 9 / 10);
}

// The lowest 256 positions die at once, or hand their bits up, or end the segment themselves.
TEST(SegmentColumns, EndsAboveTheLowestRegionAgree)
{
    const std::string segment = Repeat("a@", 10) + "b";
    const std::string pattern = "*" + segment + "*c";
    int matched = 0;
    for (size_t start : {0, 200, 240, 245, 250, 255, 256, 257, 300, 511, 512, 700, 900}) {
        for (const char* gap : {"", "x", "xy"}) {
            std::string line(start, 'x');
            line += Repeat(std::string("a") + gap, 10) + "b";
            line.resize(std::min<size_t>(line.size(), 958));
            line += std::string(958 - line.size(), 'x') + "c";
            ExpectAllBuildsAgree(Bytes(pattern), Bytes(line), &matched);
        }
    }
    EXPECT_GT(matched, 10);
}

// Where the segment ends, from the plain matcher: the lowest end e in [from, to] such that
// "*" and the segment cover line[from, e), or with firstEnd false to when e = to is one.
int32_t PlainSegmentEnd(const SampleBytes& starred, const SampleBytes& line, int32_t from,
                        int32_t to, bool firstEnd)
{
    const auto begin = line.begin() + from;
    for (int32_t e = firstEnd ? from : to; e <= to; ++e) {
        if (PlainMatch(starred, 0, SampleBytes(begin, line.begin() + e), 0))
            return e;
    }
    return -1;
}

// The run asked directly, for stretches the matcher never hands it too: an end segment over
// the whole line, first ends inside the line.
TEST(SegmentColumns, DirectRunsGiveThePlainEnds)
{
    const std::string segments[] = {Repeat("a@", 126), Repeat("a@", 40) + "b", "b@a@@a"};
    std::mt19937 random(2561024);
    const ColumnsBuild kept = ColumnsInUse;
    static WildcardPlan plan;
    int found = 0;
    for (const std::string& text : segments) {
        const std::string pattern = "*" + text + "*";
        PlanWildcard(reinterpret_cast<const unsigned char*>(pattern.data()),
                     static_cast<int32_t>(pattern.size()), plan);
        const PlanSegment& segment = plan.segments[1];
        const SampleBytes starred = Bytes("*" + text);
        for (int round = 0; round < 6; ++round) {
            SampleBytes line(300 + random() % 661);
            for (unsigned char& c : line)
                c = "aaaaaaab"[random() % 8];
            line.push_back('\n');
            const int32_t length = static_cast<int32_t>(line.size()) - 1;
            const int32_t from = static_cast<int32_t>(random() % 40);
            for (int32_t to : {length, length - 7, from + 255, from + 300}) {
                for (bool firstEnd : {true, false}) {
                    const int32_t expected = PlainSegmentEnd(starred, line, from, to, firstEnd);
                    found += expected >= 0;
                    for (ColumnsBuild build : Builds) {
                        if (!ColumnsBuildRuns(build))
                            continue;
                        ColumnsInUse = build;
                        EXPECT_EQ(RunSegmentColumns(plan, segment, line.data(), from, to, firstEnd),
                                  expected)
                            << "build " << build << ", segment " << text << ", [" << from
                            << ", " << to << "], first end " << firstEnd;
                    }
                }
            }
        }
    }
    ColumnsInUse = kept;
    EXPECT_GT(found, 20);
}

// More different bytes than the column run builds bitmaps for: the segment runs byte by byte.
TEST(SegmentColumns, SegmentOfManyDifferentBytesAgrees)
{
    std::string segment, stretch;
    for (int i = 0; i < ColumnsMaxBytes + 8; ++i) {
        const char c = static_cast<char>('0' + i);  // '0' to 'W', letters fold
        segment += std::string(1, c) + "@";
        stretch += std::string(1, c) + (i % 3 ? "" : "-");
    }
    const std::string pattern = "*" + segment + "*";
    int matched = 0;
    for (const std::string& line :
         {stretch, "xx" + stretch + "yy", stretch.substr(1), "x" + stretch.substr(0, 50) + "--" +
                                                                stretch.substr(50)}) {
        ExpectAllBuildsAgree(Bytes(pattern), Bytes(line), &matched);
    }
    EXPECT_EQ(matched, 2);
}

} // namespace

// Fuzz target of the search engine. The input's first line is the pattern (at most 255 bytes,
// the wildcard matcher's part ending at its first NUL), the rest is the text. The exact counter
// must agree with a naive count, and the wildcard matcher, on every line and through the
// single-line scan (its count, hit total and log, with its line prefilter on and off), with the
// plain matcher of the tests; the matcher with each build of its column run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "search/Brastok.h"
#include "search/SearchState.h"
#include "search/SegmentColumns.h"
#include "search/SingleLineSearch.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/search/MatcherCall.h"
#include "tests/search/ScanModel.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Every occurrence, overlaps included, and the first one; an empty pattern occurs nowhere.
size_t NaiveCount(const Bytes& text, const Bytes& pattern, size_t* first)
{
    size_t count = 0;
    *first = text.size();
    if (pattern.empty())
        return 0;
    for (size_t s = 0; s + pattern.size() <= text.size(); ++s) {
        if (std::equal(pattern.begin(), pattern.end(), text.begin() + static_cast<long>(s))) {
            if (count == 0)
                *first = s;
            ++count;
        }
    }
    return count;
}

void CheckExactCounter(const Bytes& text, const Bytes& pattern)
{
    size_t first = 0;
    const size_t expected = NaiveCount(text, pattern, &first);
    const auto textSize = static_cast<uint32_t>(text.size());
    const auto patternSize = static_cast<uint32_t>(pattern.size());
    PatternHits = 0;
    Brastok(text.data(), pattern.data(), textSize, patternSize);
    FUZZ_CHECK(PatternHits == expected);
    const unsigned char* found = BrastokFirst(text.data(), pattern.data(), textSize, patternSize);
    FUZZ_CHECK(expected == 0 ? found == nullptr : found == text.data() + first);
}

// The scan with the line prefilter on or off: its count, hit total and log.
ScanResult RunScan(const Bytes& text, const Bytes& pattern, bool prefilter)
{
    Bytes terminated = pattern;
    terminated.push_back(0);
    char* logBytes = nullptr;
    size_t logSize = 0;
    LogFile = open_memstream(&logBytes, &logSize);
    FUZZ_CHECK(LogFile != nullptr);
    TotalWildcardHits = 0;
    LinePrefilterOn = prefilter;
    ScanResult result;
    result.count =
        SingleLineSearch(text.data(), terminated.data(), static_cast<uint32_t>(text.size()));
    LinePrefilterOn = true;
    std::fclose(LogFile);
    LogFile = nullptr;
    FUZZ_CHECK(TotalWildcardHits == result.count);
    result.log.assign(logBytes, logBytes + logSize);
    std::free(logBytes);
    return result;
}

void CheckWildcards(const Bytes& text, const Bytes& pattern)
{
    const ColumnsBuild kept = ColumnsInUse;
    for (const ScanLine& l : LinesTheScanTests(text)) {
        const auto begin = text.begin() + static_cast<long>(l.start);
        const Bytes line(begin, begin + static_cast<long>(l.length));
        const bool expected = PlainMatch(pattern, 0, line, 0);
        // Every build of the column run the processor has.
        for (ColumnsBuild build : {ColumnsAvx2, ColumnsSse2, ColumnsPortable}) {
            if (!ColumnsBuildRuns(build))
                continue;
            ColumnsInUse = build;
            FUZZ_CHECK(MatcherSays(pattern, line) == expected);
        }
        ColumnsInUse = kept;
    }
    const ScanResult expected = ModelScan(text, pattern);
    for (bool prefilter : {true, false}) {
        const ScanResult actual = RunScan(text, pattern, prefilter);
        FUZZ_CHECK(actual.count == expected.count);
        FUZZ_CHECK(actual.log == expected.log);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* end = data + size;
    const uint8_t* feed = std::find(data, end, '\n');
    Bytes pattern(data, data + std::min<size_t>(static_cast<size_t>(feed - data), MaxEntryLength));
    // The text sits in a block of exactly its size, so any read past it is reported.
    const Bytes text(feed == end ? end : feed + 1, end);

    CheckExactCounter(text, pattern);
    pattern.erase(std::find(pattern.begin(), pattern.end(), 0), pattern.end());
    if (!pattern.empty())
        CheckWildcards(text, pattern);
    return 0;
}

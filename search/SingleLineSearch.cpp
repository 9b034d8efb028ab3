// Single-line scan: hands each line of at most MaxLineLength bytes to the wildcard matcher and
// logs every matching line with its LF. A CR before the LF is part of the line.
//
// Lines that cannot match are passed over unseen: when the pattern holds ordinary bytes, a
// needle search over the text (see LinePrefilter.h) finds the next line holding the pattern's
// rarest run, and only that line goes to the matcher; the search then goes on after it. So the
// lines tested, and logged, still come in text order. Runs of matching lines that follow one
// another in the text reach the log in one write; the bytes are the same.
//
// The end of the text: a line that starts at the text's last byte is never tested. A last
// line of two or more bytes with no LF after it (or the whole text, when it holds no LF at
// all, even of one byte) is tested as a line ending at the end of the text, and logged with an
// LF added, so every log line ends in LF.
#include "search/SingleLineSearch.h"

#include <cstring>

#include "search/LinePrefilter.h"
#include "search/SearchState.h"
#include "search/Tromblewick.h"
#include "search/WildcardPlan.h"

bool LinePrefilterOn = true;

namespace {

WildcardPlan ScanPlan;
LinePrefilter ScanFilter;

// The text of one scan and what it has found so far. Matching lines wait in [logStart,
// logEnd) until a line that does not follow them comes, or the scan ends.
struct Scan {
    const unsigned char* text;
    uint32_t size;
    uint32_t count;
    const unsigned char* logStart;
    const unsigned char* logEnd;
};

void WriteLog(const unsigned char* bytes, size_t size)
{
    // A failed write is not looked at; a log that was never opened gets nothing.
    if (LogFile && size > 0)
        std::fwrite(bytes, 1, size, LogFile);
}

void FlushLog(Scan& scan)
{
    WriteLog(scan.logStart, static_cast<size_t>(scan.logEnd - scan.logStart));
    scan.logStart = scan.logEnd = nullptr;
}

bool LineMatches(const unsigned char* line, uint32_t length)
{
    LineLength = static_cast<int32_t>(length);
    return PlanMatchesLine(ScanPlan, line, LineLength);
}

// The line from start to the LF at feed, inside the text.
void TestLine(Scan& scan, const unsigned char* start, const unsigned char* feed)
{
    const uint32_t length = static_cast<uint32_t>(feed - start);
    if (length > MaxLineLength || !LineMatches(start, length))
        return;
    ++scan.count;
    ++TotalWildcardHits;
    if (start != scan.logEnd) {
        FlushLog(scan);
        scan.logStart = start;
    }
    scan.logEnd = feed + 1;
}

// A line at the end of the text with no LF after it, at most MaxLineLength bytes: tested and
// logged from a copy with an LF added.
void TestUnterminatedLine(Scan& scan, const unsigned char* start)
{
    const uint32_t length = static_cast<uint32_t>(scan.text + scan.size - start);
    if (length > MaxLineLength || !LineMatches(start, length))
        return;
    ++scan.count;
    ++TotalWildcardHits;
    unsigned char copy[MaxLineLength + 1];
    std::memcpy(copy, start, length);
    copy[length] = '\n';
    FlushLog(scan);
    WriteLog(copy, length + 1);
}

// May the line that starts here be tested? Not when it starts at the text's last byte.
bool Testable(const Scan& scan, const unsigned char* start)
{
    return static_cast<uint32_t>(start - scan.text) + 1 < scan.size;
}

// Every line in [start, end), which ends with an LF.
void WalkLines(Scan& scan, const unsigned char* start, const unsigned char* end)
{
    while (start < end && Testable(scan, start)) {
        const auto* feed = static_cast<const unsigned char*>(
            std::memchr(start, '\n', static_cast<size_t>(end - start)));
        TestLine(scan, start, feed);
        start = feed + 1;
    }
}

// The start of the line that holds position hit, no earlier than floor. Looks back at most
// MaxLineLength bytes: a start further back would make the line too long to test anyway.
const unsigned char* LineStartBefore(const unsigned char* hit, const unsigned char* floor)
{
    const unsigned char* low = hit - floor > MaxLineLength ? hit - MaxLineLength : floor;
    const void* feed = memrchr(low, '\n', static_cast<size_t>(hit - low));
    return feed ? static_cast<const unsigned char*>(feed) + 1 : low;
}

// The lines in [start, end) that hold the needle; end follows an LF.
void FilterLines(Scan& scan, const unsigned char* start, const unsigned char* end)
{
    const LinePrefilter& filter = ScanFilter;
    const uint32_t length = filter.needle.length;
    // With a leading LF the needle starts one byte before the line.
    const unsigned char* from = start - filter.lead;
    while (start < end && Testable(scan, start)) {
        const unsigned char* hit = FindFolded(filter.needle, from, end);
        if (!hit)
            return;
        const unsigned char* inLine = hit + filter.lead;
        const auto* feed = static_cast<const unsigned char*>(
            std::memchr(inLine, '\n', static_cast<size_t>(end - inLine)));
        if (feed < hit + length - filter.trail) {
            // A '#', '$' or '%' of the needle stood on an LF: no line holds it here.
            from = hit + 1;
            continue;
        }
        const unsigned char* lineStart = filter.lead ? inLine : LineStartBefore(hit, start);
        if (!Testable(scan, lineStart))
            return;
        TestLine(scan, lineStart, feed);
        start = feed + 1;
        from = start - filter.lead;
    }
}

} // namespace

int32_t StringLength(const unsigned char* text)
{
    return static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(text)));
}

uint32_t LineLengthAt(const unsigned char* lineStart, const unsigned char* textEnd)
{
    const size_t available = static_cast<size_t>(textEnd - lineStart);
    const void* feed = std::memchr(lineStart, '\n', available);
    if (!feed)
        return static_cast<uint32_t>(available);
    return static_cast<uint32_t>(static_cast<const unsigned char*>(feed) - lineStart);
}

bool TestLine(const unsigned char* pattern, const unsigned char* lineStart,
              const unsigned char* textEnd)
{
    const uint32_t length = LineLengthAt(lineStart, textEnd);
    const bool hasFeed = lineStart + length < textEnd;
    if (!hasFeed && length > MaxLineLength)
        return false;
    unsigned char copy[MaxLineLength + 1];
    const unsigned char* line = lineStart;
    if (!hasFeed) {
        // The matcher may read the byte after the line, which must be its LF.
        std::memcpy(copy, lineStart, length);
        copy[length] = '\n';
        line = copy;
    }
    PatternLength = StringLength(pattern);
    LineLength = static_cast<int32_t>(length);
    if (!Tromblewick(pattern, 0, line, 0))
        return false;
    ++TotalWildcardHits;
    return true;
}

uint32_t SingleLineSearch(const unsigned char* text, const unsigned char* pattern,
                          uint32_t textSize)
{
    if (textSize == 0)
        return 0;
    PatternLength = StringLength(pattern);
    PlanWildcard(pattern, PatternLength, ScanPlan);
    DerivePrefilter(ScanPlan, ScanFilter);

    Scan scan{text, textSize, 0, nullptr, nullptr};
    const unsigned char* const end = text + textSize;
    const auto* firstFeed = static_cast<const unsigned char*>(std::memchr(text, '\n', textSize));
    if (!firstFeed) {
        TestUnterminatedLine(scan, text);
        return scan.count;
    }
    // The first line is always tested; it has no LF before it for a leading-LF needle.
    TestLine(scan, text, firstFeed);
    const unsigned char* start = firstFeed + 1;
    // Lines from start up to the last LF all end in an LF; after it may come one more.
    const unsigned char* tail = static_cast<const unsigned char*>(
        memrchr(start, '\n', static_cast<size_t>(end - start)));
    tail = tail ? tail + 1 : start;
    if (ScanFilter.useNeedle && LinePrefilterOn)
        FilterLines(scan, start, tail);
    else
        WalkLines(scan, start, tail);
    FlushLog(scan);
    if (tail < end && Testable(scan, tail))
        TestUnterminatedLine(scan, tail);
    return scan.count;
}

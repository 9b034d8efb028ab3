// Single-line scan: walks the text line by line with memchr, hands each line of at most
// MaxLineLength bytes to the wildcard matcher and logs every matching line with its LF in
// one write. A CR before the LF is part of the line.
//
// The end of the text: a line that starts at the text's last byte is never tested. A last
// line of two or more bytes with no LF after it (or the whole text, when it holds no LF at
// all, even of one byte) is tested as a line ending at the end of the text; the matcher reads
// the byte after a line, so such a line is copied into a local buffer with an LF after it, and
// that LF is logged too, so every log line ends in LF.
#include "search/SingleLineSearch.h"

#include <cstring>

#include "search/SearchState.h"
#include "search/Tromblewick.h"

namespace {

// The bytes the matcher reads for a line: the text itself when an LF follows the line there,
// else a copy with an LF added. Unterminated lines are at most MaxLineLength bytes here.
const unsigned char* LineWithFeed(const unsigned char* line, uint32_t length, bool hasFeed,
                                  unsigned char* copy)
{
    if (hasFeed)
        return line;
    std::memcpy(copy, line, length);
    copy[length] = '\n';
    return copy;
}

bool AskMatcher(const unsigned char* pattern, int32_t patternLength, const unsigned char* line,
                uint32_t length)
{
    PatternLength = patternLength;
    LineLength = static_cast<int32_t>(length);
    return Tromblewick(pattern, 0, line, 0);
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
    const unsigned char* line = LineWithFeed(lineStart, length, hasFeed, copy);
    if (!AskMatcher(pattern, StringLength(pattern), line, length))
        return false;
    ++TotalWildcardHits;
    return true;
}

uint32_t SingleLineSearch(const unsigned char* text, const unsigned char* pattern,
                          uint32_t textSize)
{
    if (textSize == 0)
        return 0;
    const int32_t patternLength = StringLength(pattern);
    const unsigned char* const textEnd = text + textSize;
    unsigned char copy[MaxLineLength + 1];
    uint32_t count = 0;
    uint32_t start = 0;
    for (;;) {
        const uint32_t length = LineLengthAt(text + start, textEnd);
        const bool hasFeed = start + length < textSize;
        if (length <= MaxLineLength) {
            const unsigned char* line = LineWithFeed(text + start, length, hasFeed, copy);
            if (AskMatcher(pattern, patternLength, line, length)) {
                ++count;
                ++TotalWildcardHits;
                // A failed write is not looked at; a log that was never opened gets nothing.
                if (LogFile)
                    std::fwrite(line, 1, length + 1, LogFile);
            }
        }
        if (!hasFeed)
            return count;
        start += length + 1;
        if (start >= textSize - 1)
            return count;
    }
}

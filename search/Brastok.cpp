// Exact substring counter. Small texts take a simple scan that checks the window's first and
// last bytes before its middle; larger ones a Boyer-Moore-Horspool search with a skip table
// local to the call. Only the text size chooses, and both find exactly the same occurrences.
#include "search/Brastok.h"

#include "search/SearchState.h"

namespace {

// Compares the bytes between the first and the last of a window, left to right.
bool MiddlesEqual(const unsigned char* window, const unsigned char* pattern,
                  uint32_t patternLength)
{
    for (uint32_t i = 1; i + 1 < patternLength; ++i) {
        if (window[i] != pattern[i])
            return false;
    }
    return true;
}

// Visits every window start in order. Counts each occurrence into *hits, or, when hits is
// null, stops at the first one and returns it.
const unsigned char* SimpleScan(const unsigned char* text, const unsigned char* pattern,
                                uint32_t textSize, uint32_t patternLength, uint32_t* hits)
{
    const uint32_t last = patternLength - 1;
    const uint32_t patternKey = pattern[0] * 256u + pattern[last];
    for (uint32_t s = 0; s <= textSize - patternLength; ++s) {
        const uint32_t windowKey = text[s] * 256u + text[s + last];
        if (windowKey != patternKey || !MiddlesEqual(text + s, pattern, patternLength))
            continue;
        if (!hits)
            return text + s;
        ++*hits;
    }
    return nullptr;
}

// Horspool search: the shift comes from the window's last byte whether it matched or not,
// so overlapping occurrences are all seen. Same contract for hits as SimpleScan.
const unsigned char* SkipTableSearch(const unsigned char* text, const unsigned char* pattern,
                                     uint32_t textSize, uint32_t patternLength, uint32_t* hits)
{
    uint32_t shift[256];
    for (uint32_t& entry : shift)
        entry = patternLength;
    for (uint32_t i = 0; i + 1 < patternLength; ++i)
        shift[pattern[i]] = patternLength - 1 - i;

    const uint32_t last = patternLength - 1;
    const uint32_t lastStart = textSize - patternLength;
    uint32_t pos = 0;
    do {
        const unsigned char c = text[pos + last];
        if (c == pattern[last] && text[pos] == pattern[0] &&
            MiddlesEqual(text + pos, pattern, patternLength)) {
            if (!hits)
                return text + pos;
            ++*hits;
        }
        // pos + shift never exceeds textSize, so this cannot wrap.
        pos += shift[c];
    } while (pos <= lastStart);
    return nullptr;
}

const unsigned char* Search(const unsigned char* text, const unsigned char* pattern,
                            uint32_t textSize, uint32_t patternLength, uint32_t* hits)
{
    // An empty pattern has no window to compare, so it occurs nowhere.
    if (patternLength == 0 || patternLength > textSize)
        return nullptr;
    if (textSize <= SimpleScanLimit)
        return SimpleScan(text, pattern, textSize, patternLength, hits);
    return SkipTableSearch(text, pattern, textSize, patternLength, hits);
}

} // namespace

void Brastok(const unsigned char* text, const unsigned char* pattern, uint32_t textSize,
             uint32_t patternLength)
{
    uint32_t hits = 0;
    Search(text, pattern, textSize, patternLength, &hits);
    PatternHits += hits;
}

const unsigned char* BrastokFirst(const unsigned char* text, const unsigned char* pattern,
                                  uint32_t textSize, uint32_t patternLength)
{
    return Search(text, pattern, textSize, patternLength, nullptr);
}

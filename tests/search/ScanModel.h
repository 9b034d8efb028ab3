// What the single-line scan must give, worked out from the rules alone with the plain matcher:
// lines start at 0 and after every LF; the first line is always tested, any other only when it
// starts before the text's last byte, and lines over MaxLineLength never. Each matching line
// is counted and logged with one LF after it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "PlainMatcher.h"
#include "search/SearchState.h"

struct ScanLine {
    size_t start;
    size_t length;
};

inline std::vector<ScanLine> LinesTheScanTests(const std::vector<unsigned char>& text)
{
    std::vector<ScanLine> lines;
    size_t start = 0;
    while (start < text.size() && (start == 0 || start + 1 < text.size())) {
        const auto feed = std::find(text.begin() + static_cast<long>(start), text.end(), '\n');
        const size_t length = static_cast<size_t>(feed - text.begin()) - start;
        if (length <= MaxLineLength)
            lines.push_back({start, length});
        start += length + 1;
    }
    return lines;
}

struct ScanResult {
    uint32_t count = 0;
    std::vector<unsigned char> log;
};

inline ScanResult ModelScan(const std::vector<unsigned char>& text,
                            const std::vector<unsigned char>& pattern)
{
    ScanResult result;
    for (const ScanLine& l : LinesTheScanTests(text)) {
        const auto begin = text.begin() + static_cast<long>(l.start);
        const std::vector<unsigned char> line(begin, begin + static_cast<long>(l.length));
        if (PlainMatch(pattern, 0, line, 0)) {
            ++result.count;
            result.log.insert(result.log.end(), line.begin(), line.end());
            result.log.push_back('\n');
        }
    }
    return result;
}

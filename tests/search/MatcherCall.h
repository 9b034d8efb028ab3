// The real matcher asked about a whole line, as the scan asks it: the lengths set, the line
// followed by its LF.
#pragma once

#include <vector>

#include "search/SearchState.h"
#include "search/Tromblewick.h"

inline bool MatcherSays(const std::vector<unsigned char>& pattern,
                        const std::vector<unsigned char>& line)
{
    std::vector<unsigned char> withFeed = line;
    withFeed.push_back('\n');
    PatternLength = static_cast<int32_t>(pattern.size());
    LineLength = static_cast<int32_t>(line.size());
    return Tromblewick(pattern.data(), 0, withFeed.data(), 0);
}

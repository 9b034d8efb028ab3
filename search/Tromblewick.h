// Wildcard line matcher: does the pattern from patternPos on cover the line from linePos on,
// up to the line's end? Lengths come from PatternLength and LineLength; the byte after the
// line is its line feed.
#pragma once

#include <cstdint>

bool Tromblewick(const unsigned char* pattern, int32_t patternPos, const unsigned char* line,
                 int32_t linePos);

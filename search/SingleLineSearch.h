// Single-line scan: runs one wildcard pattern over every line of a decoded text, counts the
// matching lines, adds them to TotalWildcardHits and appends them to LogFile.
#pragma once

#include <cstdint>

// pattern: NUL-terminated, 1 to 255 bytes. Returns the number of matching lines.
uint32_t SingleLineSearch(const unsigned char* text, const unsigned char* pattern,
                          uint32_t textSize);

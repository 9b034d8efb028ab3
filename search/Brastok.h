// Exact substring counter over a whole decoded text: every byte is ordinary, case matters,
// overlapping occurrences all count.
#pragma once

#include <cstdint>

// Adds to PatternHits the number of occurrences of the patternLength pattern bytes in the
// textSize text bytes. A pattern of length 0 counts nothing.
void Brastok(const unsigned char* text, const unsigned char* pattern, uint32_t textSize,
             uint32_t patternLength);

// The leftmost occurrence, or null when there is none. Changes nothing.
const unsigned char* BrastokFirst(const unsigned char* text, const unsigned char* pattern,
                                  uint32_t textSize, uint32_t patternLength);

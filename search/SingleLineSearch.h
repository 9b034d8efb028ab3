// Single-line scan: runs one wildcard pattern over every line of a decoded text, counts the
// matching lines, adds them to TotalWildcardHits and appends them to LogFile.
#pragma once

#include <cstdint>

// On: only lines that hold the pattern's rarest run of ordinary bytes reach the matcher. Off:
// every line does. The answers are the same; tests compare the two.
extern bool LinePrefilterOn;

// pattern: NUL-terminated, 1 to 255 bytes. Returns the number of matching lines.
uint32_t SingleLineSearch(const unsigned char* text, const unsigned char* pattern,
                          uint32_t textSize);

// Bytes before the terminating NUL.
int32_t StringLength(const unsigned char* text);

// Bytes from lineStart up to the first LF before textEnd; without such an LF, up to textEnd.
// Reads nothing at or past textEnd.
uint32_t LineLengthAt(const unsigned char* lineStart, const unsigned char* textEnd);

// Asks the matcher about the one line at lineStart (the text ends at textEnd) and adds 1 to
// TotalWildcardHits when it matches; logs and counts nothing else. A line with no LF before
// textEnd is tested as ending there when it is at most MaxLineLength bytes, else it is false.
bool TestLine(const unsigned char* pattern, const unsigned char* lineStart,
              const unsigned char* textEnd);

// Values shared by the search engine and the batch-search driver: the limits of the scans,
// the lengths the wildcard matcher reads, the hit counters and the log stream. They are plain
// globals because one batch run owns them on one thread, from start to exit.
#pragma once

#include <cstdint>
#include <cstdio>

// The five wildcard bytes, in the order the wildcard test tries them.
extern const char WildcardChars[6];

// Lines longer than this are never tested by the single-line scan.
constexpr uint32_t MaxLineLength = 960;
// Texts up to this size take the exact counter's simple scan, larger ones its skip table.
constexpr uint32_t SimpleScanLimit = 960;
// Longest list or pattern line that is used.
constexpr uint32_t MaxEntryLength = 255;

// Lengths of the current pattern and line, read by the wildcard matcher.
extern int32_t PatternLength;
extern int32_t LineLength;

// Hits of the current pattern in the current text, and wildcard hits of the whole run.
extern uint32_t PatternHits;
extern uint32_t TotalWildcardHits;

// Receives every line a wildcard pattern matched; null until the batch run opens it.
extern FILE* LogFile;

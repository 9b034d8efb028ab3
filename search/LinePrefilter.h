// What every line that a wildcard pattern matches must hold: the longest-odds run of the
// pattern's fixed bytes, found in the text by needle search, so that only the lines holding it
// go to the matcher. A run at the pattern's start takes the line's start, so its needle begins
// with the line feed before the line; a run at the pattern's end likewise ends with the line's
// own line feed.
#pragma once

#include "search/FoldedFind.h"
#include "search/SearchState.h"
#include "search/WildcardPlan.h"

struct LinePrefilter {
    bool useNeedle;     // false: no run rare enough, every line is a candidate
    uint32_t lead;      // 1 when the needle starts with the line feed before the line, else 0
    uint32_t trail;     // 1 when the needle ends with the line's line feed, else 0
    unsigned char value[MaxEntryLength + 2];
    unsigned char mask[MaxEntryLength + 2];
    FoldedNeedle needle;
};

void DerivePrefilter(const WildcardPlan& plan, LinePrefilter& filter);

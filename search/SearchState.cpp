/*
 * Defines the globals shared by the search code, with their starting values.
 */
#include "search/SearchState.h"

const char WildcardChars[6] = "*@$#%";

int32_t PatternLength = 0;
int32_t LineLength = 0;
uint32_t PatternHits = 0;
uint32_t TotalWildcardHits = 0;
FILE* LogFile = nullptr;

// Wildcard line matcher: the pattern from patternPos on is worked out into a plan (kept while
// the same bytes come again) and matched against the line from linePos on. The plan's
// matcher takes time linear in the line for every segment between the stars, so no pattern
// can stall a line, and its answers are those of the plain walk: anchored at both ends, '*'
// any run, '@' none or one byte, '#' one byte, '$' one letter, '%' one non-letter, and every
// other byte itself under ASCII case folding.
#include "search/Tromblewick.h"

#include <cstring>

#include "search/SearchState.h"
#include "search/WildcardPlan.h"

namespace {

WildcardPlan Plan;
// The pattern bytes the plan was made from; -1 before the first call.
unsigned char PlannedBytes[PlanMaxLength];
int32_t PlannedLength = -1;

} // namespace

bool Tromblewick(const unsigned char* pattern, int32_t patternPos, const unsigned char* line,
                 int32_t linePos)
{
    // Positions outside the pattern or line would make the walk read beyond them; patterns
    // are never longer than MaxEntryLength bytes.
    if (PatternLength < 0 || PatternLength > PlanMaxLength || patternPos < 0 || linePos < 0 ||
        patternPos > PatternLength || linePos > LineLength)
        return false;
    const int32_t length = PatternLength - patternPos;
    const unsigned char* rest = pattern + patternPos;
    if (length != PlannedLength ||
        (length > 0 && std::memcmp(rest, PlannedBytes, static_cast<size_t>(length)) != 0)) {
        PlanWildcard(rest, length, Plan);
        if (length > 0)
            std::memcpy(PlannedBytes, rest, static_cast<size_t>(length));
        PlannedLength = length;
    }
    return PlanMatchesLine(Plan, line + linePos, LineLength - linePos);
}

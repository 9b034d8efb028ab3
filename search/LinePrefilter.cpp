// Choosing the needle. The candidate runs are the stretches of the pattern between '*' and '@'
// (each position of them takes exactly one byte); ordinary bytes in them are tested, '#', '$'
// and '%' take any byte. The run with the highest summed ByteRarity of its tested bytes wins,
// line feeds of the anchors included, so longer and rarer runs come first; a winner that is
// still common is not used.
#include "search/LinePrefilter.h"

#include "search/ByteRarity.h"

namespace {

// Five bits: a needle expected about once in 32 bytes or less often.
constexpr int MinNeedleRarity = 40;
constexpr unsigned char LineFeedByte = '\n';

struct Run {
    int32_t first;
    int32_t count;
    int score;
};

bool EndsRun(unsigned char c)
{
    return c == '*' || c == '@';
}

// The tested bytes' rarity, with the anchors' line feeds; 0 when nothing but any-byte positions.
int ScoreOf(const WildcardPlan& plan, int32_t first, int32_t count)
{
    int score = 0;
    for (int32_t p = first; p < first + count; ++p) {
        if (plan.mask[p] != 0xFF)
            score += ByteRarity[plan.value[p]];
    }
    if (score == 0)
        return 0;
    if (first == 0)
        score += ByteRarity[LineFeedByte];
    if (first + count == plan.length)
        score += ByteRarity[LineFeedByte];
    return score;
}

// Leading and trailing any-byte positions only lengthen the needle, unless an anchor holds
// them at a fixed distance from the line feed.
void TrimRun(const WildcardPlan& plan, Run& run)
{
    if (run.first > 0) {
        while (run.count > 0 && plan.mask[run.first] == 0xFF) {
            ++run.first;
            --run.count;
        }
    }
    const bool atEnd = run.first + run.count == plan.length;
    if (!atEnd) {
        while (run.count > 0 && plan.mask[run.first + run.count - 1] == 0xFF)
            --run.count;
    }
}

} // namespace

void DerivePrefilter(const WildcardPlan& plan, LinePrefilter& filter)
{
    Run best{0, 0, 0};
    int32_t first = 0;
    for (int32_t p = 0; p <= plan.length; ++p) {
        if (p < plan.length && !EndsRun(plan.bytes[p]))
            continue;
        Run run{first, p - first, ScoreOf(plan, first, p - first)};
        if (run.score > best.score)
            best = run;
        first = p + 1;
    }
    // A needle that most lines hold costs more to look for than walking the lines.
    filter.useNeedle = best.score >= MinNeedleRarity;
    if (!filter.useNeedle)
        return;
    TrimRun(plan, best);
    filter.lead = best.first == 0 ? 1 : 0;
    filter.trail = best.first + best.count == plan.length ? 1 : 0;
    uint32_t length = 0;
    if (filter.lead) {
        filter.value[length] = '\n';
        filter.mask[length++] = 0;
    }
    for (int32_t p = best.first; p < best.first + best.count; ++p) {
        filter.value[length] = plan.value[p];
        filter.mask[length++] = plan.mask[p];
    }
    if (filter.trail) {
        filter.value[length] = '\n';
        filter.mask[length++] = 0;
    }
    filter.needle = {filter.value, filter.mask, length, {0, 0}};
    PickRareOffsets(filter.needle);
}

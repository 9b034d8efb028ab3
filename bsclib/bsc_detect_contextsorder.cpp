// Which contexts predict a block better: the two bytes following each byte (what the block
// sorter sees as it is) or the two preceding it (what it sees once the block is reversed).
// On a sample, each byte is grouped by its order-2 context in both directions and the groups
// priced as an adaptive coder would learn them: plain conditional entropies are the same both
// ways, what differs is how fast each side's statistics are learnt.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bsclib/bsc_detect_common.h"
#include "bsclib/libbsc.h"

namespace {

const int kWindowSize = 64 * 1024;
const int kWindows = 16;
const int kContexts = 1 << 16;

// Cost of coding each symbols[i] in context contexts[i]: a counting sort by context, then the
// symbol counts of one context at a time.
double grouped_cost(const uint16_t* contexts, const unsigned char* symbols, int count,
                    uint32_t* bucketStart, unsigned char* grouped) {
    for (int c = 0; c <= kContexts; c++) bucketStart[c] = 0;
    for (int i = 0; i < count; i++) bucketStart[contexts[i] + 1]++;
    for (int c = 0; c < kContexts; c++) bucketStart[c + 1] += bucketStart[c];
    std::vector<uint32_t> next(bucketStart, bucketStart + kContexts);
    for (int i = 0; i < count; i++) grouped[next[contexts[i]]++] = symbols[i];

    double bits = 0;
    uint32_t histogram[256] = {};
    for (int c = 0; c < kContexts; c++) {
        const uint32_t begin = bucketStart[c];
        const uint32_t end = bucketStart[c + 1];
        if (begin == end) continue;
        for (uint32_t i = begin; i < end; i++) histogram[grouped[i]]++;
        bits += bsc_detect_context_bits(end - begin, 256);
        for (uint32_t i = begin; i < end; i++) {
            uint32_t& seen = histogram[grouped[i]];
            if (seen != 0) bits += bsc_detect_symbol_bits(seen);
            seen = 0;
        }
    }
    return bits;
}

}  // namespace

int bsc_detect_contextsorder(const unsigned char* input, int n, int features) {
    (void)features;
    if (input == nullptr || n < 0) return LIBBSC_BAD_PARAMETER;
    int starts[kWindows];
    int windowLength = 0;
    const int windows = bsc_detect_sample_windows(n, kWindowSize, kWindows, starts, &windowLength);
    if (windowLength < 3) return LIBBSC_CONTEXTS_FOLLOWING;

    const int perWindow = windowLength - 2;
    const int count = windows * perWindow;
    uint16_t* following = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * count));
    uint16_t* preceding = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * count));
    unsigned char* firsts = static_cast<unsigned char*>(std::malloc(count));
    unsigned char* lasts = static_cast<unsigned char*>(std::malloc(count));
    unsigned char* grouped = static_cast<unsigned char*>(std::malloc(count));
    uint32_t* bucketStart = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (kContexts + 1)));
    int result = LIBBSC_NOT_ENOUGH_MEMORY;
    if (following && preceding && firsts && lasts && grouped && bucketStart) {
        // Each trigram abc of the sample: a in context bc (following), c in context ab.
        int k = 0;
        for (int w = 0; w < windows; w++) {
            const unsigned char* p = input + starts[w];
            for (int i = 0; i < perWindow; i++, k++) {
                firsts[k] = p[i];
                lasts[k] = p[i + 2];
                following[k] = static_cast<uint16_t>(p[i + 1] << 8 | p[i + 2]);
                preceding[k] = static_cast<uint16_t>(p[i + 1] << 8 | p[i]);
            }
        }
        const double followingBits = grouped_cost(following, firsts, count, bucketStart, grouped);
        const double precedingBits = grouped_cost(preceding, lasts, count, bucketStart, grouped);
        result = precedingBits < followingBits ? LIBBSC_CONTEXTS_PRECEDING : LIBBSC_CONTEXTS_FOLLOWING;
    }
    std::free(following);
    std::free(preceding);
    std::free(firsts);
    std::free(lasts);
    std::free(grouped);
    std::free(bucketStart);
    return result;
}

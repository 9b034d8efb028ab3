// Where a block's byte statistics change: the block is cut into windows, each window gets its
// order-0 histogram, and neighbours are merged bottom-up, cheapest merge first, while coding
// them together costs less than a cut is worth (or while there are more than k segments).
// A cut must save a fixed amount plus a share of the smaller side, because a block sorter
// loses shared contexts at every cut: mildly varying text stays whole, and a small window
// cannot be cut off a large segment by noise.
#include <cstdint>
#include <cstdlib>

#include "bsclib/bsc_detect_common.h"
#include "bsclib/libbsc.h"

namespace {

const int kMinimumBlock = 24576;
const int kMinimumWindow = 4096;
const int kMaxWindows = 1024;
// What a cut must save, in bits: a fixed part and a part per byte of the smaller side.
const double kCutBits = 8 * 4096;
const double kCutBitsPerByte = 0.05;

struct Segment {
    int64_t length;
    uint32_t histogram[256];
    double cost;         // order-0 adaptive cost of this segment
    double cutSaving;  // what a cut between this segment and the next one saves
    int next;
};

double order0_cost(const uint32_t* histogram) { return bsc_detect_adaptive_cost(histogram, 1, 256); }

double cut_saving(const Segment& left, const Segment& right) {
    uint32_t merged[256];
    for (int x = 0; x < 256; x++) merged[x] = left.histogram[x] + right.histogram[x];
    return order0_cost(merged) - left.cost - right.cost;
}

// How far a cut falls short of paying for itself; below 0 it pays.
double cut_shortfall(const Segment& left, const Segment& right) {
    const int64_t smaller = left.length < right.length ? left.length : right.length;
    return kCutBits + kCutBitsPerByte * static_cast<double>(smaller) - left.cutSaving;
}

}  // namespace

int bsc_detect_segments(const unsigned char* input, int n, int* segments, int k, int features) {
    (void)features;
    if (input == nullptr || segments == nullptr || n < 0 || k < 1) return LIBBSC_BAD_PARAMETER;
    if (n < kMinimumBlock || k == 1) {
        segments[0] = n;
        return 1;
    }
    int windowSize = (n + kMaxWindows - 1) / kMaxWindows;
    if (windowSize < kMinimumWindow) windowSize = kMinimumWindow;
    const int windows = (n + windowSize - 1) / windowSize;
    Segment* s = static_cast<Segment*>(std::calloc(static_cast<size_t>(windows), sizeof(Segment)));
    if (s == nullptr) return LIBBSC_NOT_ENOUGH_MEMORY;

    for (int w = 0; w < windows; w++) {
        const int begin = w * windowSize;
        const int end = n - begin < windowSize ? n : begin + windowSize;
        for (int i = begin; i < end; i++) s[w].histogram[input[i]]++;
        s[w].length = end - begin;
        s[w].cost = order0_cost(s[w].histogram);
        s[w].next = w + 1 < windows ? w + 1 : -1;
    }
    for (int w = 0; w + 1 < windows; w++) s[w].cutSaving = cut_saving(s[w], s[w + 1]);

    // Merge the neighbours whose cut pays least until every remaining cut pays and at most k
    // segments are left.
    int count = windows;
    for (;;) {
        int left = -1;
        int previous = -1;
        int leftPrevious = -1;
        double worst = 0;
        for (int i = 0; s[i].next >= 0; previous = i, i = s[i].next) {
            const double shortfall = cut_shortfall(s[i], s[s[i].next]);
            if (left < 0 || shortfall > worst) {
                left = i;
                leftPrevious = previous;
                worst = shortfall;
            }
        }
        if (left < 0 || (worst < 0 && count <= k)) break;
        Segment& a = s[left];
        const Segment& b = s[a.next];
        for (int x = 0; x < 256; x++) a.histogram[x] += b.histogram[x];
        a.length += b.length;
        a.cost = order0_cost(a.histogram);
        a.next = b.next;
        count--;
        if (a.next >= 0) a.cutSaving = cut_saving(a, s[a.next]);
        if (leftPrevious >= 0) s[leftPrevious].cutSaving = cut_saving(s[leftPrevious], a);
    }
    int out = 0;
    for (int i = 0; i >= 0; i = s[i].next) segments[out++] = static_cast<int>(s[i].length);
    std::free(s);
    return out;
}

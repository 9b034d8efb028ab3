// Where a block's byte statistics change. The block is cut into windows with an order-0
// histogram each, and neighbours are merged bottom-up, least useful cut first, until every
// cut saves a fixed amount plus a share of its smaller side and at most k segments are left:
// a block sorter loses shared contexts at every cut, so mildly varying text stays whole.
// Each surviving cut is then checked by block-sorting samples of its two sides together and
// apart, since parts of source code or tables can differ in order-0 yet share long contexts.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_detect_common.h"
#include "bsclib/libbsc.h"

namespace {

const int kMinimumBlock = 24576;
const int kMinimumWindow = 4096;
const int kMaxWindows = 1024;
// What a cut must save, in bits: a fixed part and a part per byte of the smaller side.
const double kCutBits = 8 * 4096;
const double kCutBitsPerByte = 0.05;

// Each cut is then checked on samples of its two sides: kCheckWindows windows of
// kCheckWindowSize bytes spread over each side are block-sorted together and apart, and the
// cut stays only when apart is cheaper by kCheckMargin.
const int kCheckWindows = 4;
const int kCheckWindowSize = 4 * 1024;
const int kCheckSide = kCheckWindows * kCheckWindowSize;
const double kCheckMargin = 0.02;

// Weight of each byte value in the prior of the adaptive estimate.
const double kPrior = 1.0 / 16;

struct Segment {
    int64_t length;
    uint32_t histogram[256];
    double cost;       // order-0 adaptive cost of this segment
    double cutSaving;  // what a cut between this segment and the next one saves
    int next;          // the next segment's first window, -1 for the last segment
};

// Bits an adaptive order-0 coder spends on a histogram: the code length under a Dirichlet
// prior, so that a window pays for learning its own statistics and noise alone never cuts.
double order0_cost(const uint32_t* histogram) {
    const double logPriorSymbol = std::lgamma(kPrior);
    double total = 0;
    double nats = 0;
    for (int x = 0; x < 256; x++) {
        if (histogram[x] == 0) continue;
        total += histogram[x];
        nats -= std::lgamma(histogram[x] + kPrior) - logPriorSymbol;
    }
    nats += std::lgamma(total + 256 * kPrior) - std::lgamma(256 * kPrior);
    return nats / std::log(2.0);
}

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

// Copies a sample of side[0..length) to out (at most kCheckSide bytes) and returns its length.
int sample_side(const unsigned char* side, int length, unsigned char* out) {
    int starts[kCheckWindows];
    int windowLength = 0;
    const int windows =
        bsc_detect_sample_windows(length, kCheckWindowSize, kCheckWindows, starts, &windowLength);
    for (int w = 0; w < windows; w++) {
        std::memcpy(out + w * windowLength, side + starts[w], static_cast<size_t>(windowLength));
    }
    return windows * windowLength;
}

// Whether block-sorting samples of the two sides of a cut apart beats sorting them together:
// order-0 statistics also change inside data whose parts share long contexts (source code,
// tables repeated with variations), and cutting those loses more than it saves.
bool cut_pays(const unsigned char* left, int leftLength, const unsigned char* right,
              int rightLength, const BscDetectWindow& window) {
    const int leftSample = sample_side(left, leftLength, window.bytes);
    const int rightSample = sample_side(right, rightLength, window.bytes + leftSample);
    const double together =
        bsc_detect_sorted_bits(window.bytes, leftSample + rightSample, window.work);
    sample_side(left, leftLength, window.bytes);
    double apart = bsc_detect_sorted_bits(window.bytes, leftSample, window.work);
    sample_side(right, rightLength, window.bytes);
    apart += bsc_detect_sorted_bits(window.bytes, rightSample, window.work);
    return apart < together * (1 - kCheckMargin);
}

// Drops the cuts that do not pay, merging their segments; returns the count left, or
// LIBBSC_NOT_ENOUGH_MEMORY.
int keep_paying_cuts(const unsigned char* input, int* segments, int count) {
    BscDetectWindow window;
    if (!bsc_detect_window_alloc(&window, 2 * kCheckSide)) return LIBBSC_NOT_ENOUGH_MEMORY;
    // segments[] is rewritten in place: the kept lengths never overtake the ones still read.
    int64_t cut = 0;
    int kept = 0;
    int pending = 0;
    for (int i = 0; i < count; i++) {
        const int length = segments[i];
        pending += length;
        cut += length;
        if (i + 1 == count) break;
        if (cut_pays(input + cut - pending, pending, input + cut, segments[i + 1], window)) {
            segments[kept++] = pending;
            pending = 0;
        }
    }
    segments[kept++] = pending;
    bsc_detect_window_free(&window);
    return kept;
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
    return out > 1 ? keep_paying_cuts(input, segments, out) : out;
}

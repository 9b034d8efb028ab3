// The context model of sorted blocks, run by run. A run's byte is coded as a walk down a list
// of candidates: first the bytes that ran lately and often (a score that decays byte by byte),
// then the bytes frequent over a longer stretch (the same score decaying slowly); each step
// asks "this one?". A byte past the 16th candidate is coded by its place among the rest in
// the slow order, as a bit length and bits. The run's length follows: "1? 2? 3?", then a bit
// length and bits. Every "this one?" and length step mixes a few adaptive counters, chosen by
// what was measured to carry the most information (the pair of the run before and the
// candidate, how recently the candidate ran, a match with an earlier stretch of runs, the
// candidate's share of the scores), with two mixers and two SSE stages; the fast model mixes
// fewer and skips SSE. All state is fixed-size and every index is built from bounded fields,
// whatever the stream holds.
#include "bsclib/bsc_entropy_model.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_model_cm.h"
#include "bsclib/bsc_rangecoder.h"

namespace bsc_entropy {

namespace {

using bsc_cm::Apm;
using bsc_cm::ApmSlot;
using bsc_cm::Inputs;
using bsc_cm::Mixer;

constexpr int kRecentCandidates = 8;  // the first candidates come from the fast score
constexpr int kCounterLimit = 60;
constexpr int kDirectLimit = 30;
constexpr int kMixerRate = 4;
constexpr int kApmRate = 6;
constexpr int kLengthSteps = 32;  // unary steps 0..2, then bit-length steps, capped
constexpr int kMaxLengthBits = 31;
constexpr int kMatchMaxBits = 18;

// Candidates and mixing by model: the fast one walks fewer candidates and mixes less.
template <bool kFast>
struct Config {
    static constexpr int kCandidates = kFast ? 8 : 16;
    static constexpr int kFullSteps = kFast ? 0 : 3;  // candidate steps mixed twice, with SSE
    static constexpr bool kSse = !kFast;
};

// Run lengths 1, 2, 3, 4, 5-6, 7-8, 9-12, 13-16, 17-32, 33-64, 65-256, more: 0..11.
inline int length_bucket(uint32_t length) {
    if (length <= 4) return static_cast<int>(length) - 1;
    if (length <= 8) return length <= 6 ? 4 : 5;
    if (length <= 16) return length <= 12 ? 6 : 7;
    if (length <= 32) return 8;
    if (length <= 64) return 9;
    return length <= 256 ? 10 : 11;
}

// Runs since a byte last ran (at least 1): 1, 2, 3, 4, 5-6, 7-10, more: 1..7.
constexpr unsigned char kRecencyBuckets[12] = {0, 1, 2, 3, 4, 5, 5, 6, 6, 6, 6, 7};

inline int recency_bucket(uint32_t runsAgo) { return kRecencyBuckets[runsAgo < 11 ? runsAgo : 11]; }

// How often a counter's context was seen (its low 6 bits): never, 1-2, 3-11, more: 0..3.
struct ConfidenceTable {
    unsigned char bucket[64];
};

constexpr ConfidenceTable build_confidence() {
    ConfidenceTable t{};
    for (int n = 0; n < 64; n++) t.bucket[n] = n == 0 ? 0 : (n < 3 ? 1 : (n < 12 ? 2 : 3));
    return t;
}

constexpr ConfidenceTable kConfidence = build_confidence();

// A byte's average run length, in 1/16: below 20, 24, 28, 34, 44, 64, 100, or more: 0..7.
struct AverageBuckets {
    unsigned char bucket[101];
};

constexpr AverageBuckets build_average_buckets() {
    AverageBuckets t{};
    constexpr int kBounds[7] = {20, 24, 28, 34, 44, 64, 100};
    for (int a = 0; a <= 100; a++) {
        int b = 0;
        while (b < 7 && a >= kBounds[b]) b++;
        t.bucket[a] = static_cast<unsigned char>(b);
    }
    return t;
}

constexpr AverageBuckets kAverageBuckets = build_average_buckets();

// How many of p[0..max) equal b, from the start: 16 bytes at a time, so that a run's end
// costs one unpredictable branch, not one per byte.
inline uint32_t same_bytes(const unsigned char* p, unsigned b, uint32_t max) {
    uint32_t q = 0;
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi8(static_cast<char>(b));
    for (; q + 16 <= max; q += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + q));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, want)));
        const unsigned differ = ~same & 0xFFFFu;
        if (differ != 0) return q + static_cast<uint32_t>(__builtin_ctz(differ));
    }
#endif
    while (q < max && p[q] == b) q++;
    return q;
}

inline int bit_length(uint32_t v) { return 32 - __builtin_clz(v); }

// Bytes ranked by a score that decays byte by byte: each run adds the current weight (more for
// a longer run) and the weight grows by a fixed factor per byte, so recent and frequent bytes
// rank first. growth[l] is that factor over l bytes, in 1/65536.
struct Ranking {
    uint32_t score[256];
    unsigned char order[256];  // bytes by score, highest first
    unsigned char place[256];  // each byte's index in order
    uint32_t weight;
    uint64_t total;
    const uint32_t* growth;
};

struct Growth {
    uint32_t fast[65], slow[65];
};

// (1 + 1/32)^l and (1 + 1/1024)^l in 1/65536, by repeated integer steps.
Growth build_growth() {
    Growth g{};
    uint64_t f = 1u << 30, s = 1u << 30;
    for (int l = 0; l <= 64; l++) {
        g.fast[l] = static_cast<uint32_t>(f >> 14);
        g.slow[l] = static_cast<uint32_t>(s >> 14);
        f += f >> 5;
        s += s >> 10;
    }
    return g;
}

const Growth kGrowth = build_growth();

void ranking_init(Ranking& r, const uint32_t* growth) {
    for (int i = 0; i < 256; i++) {
        r.score[i] = 0;
        r.order[i] = static_cast<unsigned char>(i);
        r.place[i] = static_cast<unsigned char>(i);
    }
    r.weight = 1u << 16;
    r.total = 0;
    r.growth = growth;
}

// A run of b, length bytes: b gains and moves up past every score not above its own, then
// every score ages. Scores stay below 2^31: a run adds at most two weights, and the weights
// are scaled down with the scores before they reach 2^23.
inline void ranking_run(Ranking& r, unsigned b, uint32_t length) {
    const uint32_t extra = length - 1 < 4 ? length - 1 : 4;
    const uint32_t amount = r.weight + (r.weight >> 2) * extra;
    const uint32_t s = r.score[b] += amount;
    r.total += amount;
    unsigned at = r.place[b];
    while (at > 0 && r.score[r.order[at - 1]] <= s) {
        const unsigned char above = r.order[at - 1];
        r.order[at] = above;
        r.place[above] = static_cast<unsigned char>(at);
        at--;
    }
    r.order[at] = static_cast<unsigned char>(b);
    r.place[b] = static_cast<unsigned char>(at);
    r.weight = static_cast<uint32_t>(
        (static_cast<uint64_t>(r.weight) * r.growth[length < 64 ? length : 64]) >> 16);
    if (r.weight >= (1u << 23)) {
        r.total = 0;
        for (int i = 0; i < 256; i++) r.total += r.score[i] >>= 4;
        r.weight >>= 4;
    }
}

// Every table of a segment's model, by kind, so that each kind starts alike. Names say what
// the counters are for and what picks them; c1 is the byte of the run before, c2 the byte
// before that, w the candidate, k its step, t the length step.
struct Counters {
    // "is the next run's byte candidate w?"
    uint32_t candPair[256 * 256 * 8];  // c1, w, step bucket
    uint32_t candRecency[8 * 2 * 8];   // runs since w last ran, w == c2, step bucket
    uint32_t candMatch[2 * 20 * 8];    // w is the match's byte, match length, step bucket
    // a rarer byte: its rank's bit length, then its bits
    uint32_t rareByByte[256 * 8];
    uint32_t rareByKinds[256 * 8];
    uint32_t rareByPair[4096 * 8];
    uint32_t rareBits[8 * 256];
    // the run's length
    uint32_t runByShare[12 * 16 * kLengthSteps];  // run before, the byte's score share
    uint32_t runByPair[1 << 16];                  // hashed: byte, c1, recency, t
    uint32_t runByAverage[256 * 8 * 12 * 4];      // byte, average length, last length, t < 4
    uint32_t runByAverageLong[8 * 12 * kLengthSteps];
    uint32_t runByMatch[16 * 20 * kLengthSteps];  // the match's run length, match length
    uint32_t runBits[kMaxLengthBits * 64];
};

struct Mixers {
    Mixer candByStep[8 * 4 * 4];  // step bucket, length of the run before, pair seen
    Mixer candBySymbol[256];      // w
    Mixer rareByStep[8];
    Mixer rareBySymbol[256];
    Mixer runByStep[kLengthSteps * 12];  // t, the byte's last length
    Mixer runBySymbol[256];
};

struct Apms {
    Apm candApmSymbol[8 * 256];       // step bucket, w
    Apm candApmHistory[8 * 16 * 16];  // step bucket, last two kinds, run before
    Apm rareApmKinds[8 * 64];
    Apm rareApmByte[8 * 256];
    Apm runApmSymbol[16 * 256];
    Apm runApmHistory[16 * 16 * 16];
};

struct Tables : Counters, Mixers, Apms {};

// The mixers' starting weights, and the SSE stages' starting curves unless the model is the
// fast one, which has no SSE and leaves them untouched.
void tables_init(Tables& t, bool sse) {
    static_assert(sizeof(Mixers) % sizeof(Mixer) == 0, "Mixers holds Mixer arrays only");
    static_assert(sizeof(Apms) % sizeof(Apm) == 0, "Apms holds Apm arrays only");
    bsc_cm::mixer_init(static_cast<Mixers*>(&t)->candByStep,
                       static_cast<int>(sizeof(Mixers) / sizeof(Mixer)));
    if (sse) {
        bsc_cm::apm_init(static_cast<Apms*>(&t)->candApmSymbol,
                         static_cast<int>(sizeof(Apms) / sizeof(Apm)));
    }
}

// What the model remembers of the runs so far.
struct History {
    Ranking recent, lasting;
    unsigned char lastLength[256];  // bucket of each byte's last run
    uint32_t averageLength[256];    // decaying average of each byte's run lengths, 1/16 units
    uint32_t seen[256];             // the run number of each byte's last run
    uint32_t proposed[256];         // the run number in which a byte was last a candidate
    uint32_t runs;
    uint32_t kinds;  // 2 bits per run: candidate 1, 2, 3 or other
    unsigned c1, c2;
    int lastBucket;  // bucket of the run before
    // The match: where the runs after an earlier occurrence of the last three run bytes went.
    uint32_t* matchTable;
    int matchBits;
    uint32_t matchAt;      // position of the predicted run, 0 for none
    uint32_t matchLength;  // runs predicted right in a row
    uint32_t heads;        // the last three run bytes
};

void history_init(History& h, uint32_t* matchTable, int matchBits) {
    ranking_init(h.recent, kGrowth.fast);
    ranking_init(h.lasting, kGrowth.slow);
    for (int i = 0; i < 256; i++) {
        h.lastLength[i] = 0;
        h.averageLength[i] = 16;
        h.seen[i] = 0;
        h.proposed[i] = 0;
    }
    h.runs = 0;
    h.kinds = 0;
    h.c1 = 0;
    h.c2 = 1;
    h.lastBucket = 0;
    h.matchTable = matchTable;
    h.matchBits = matchBits;
    std::memset(matchTable, 0, sizeof(uint32_t) << matchBits);
    h.matchAt = 0;
    h.matchLength = 0;
    h.heads = 0;
}

// The three ways to run the model: each codes a bit with a probability and gives it back.
struct EncodeBits {
    bsc_rc::Encoder rc;
    __attribute__((always_inline)) int bit(int p, int bit, int) {
        return bsc_rc::encode_bit(rc, p, bit);
    }
};

struct DecodeBits {
    bsc_rc::Decoder rc;
    __attribute__((always_inline)) int bit(int p, int, int) { return bsc_rc::decode_bit(rc, p); }
};

// -log2 of 1/4096 .. 4096/4096, in bits, for the cost count.
struct CostTable {
    float bits[4097];
};

CostTable build_cost_table() {
    CostTable t{};
    for (int p = 1; p <= 4096; p++) t.bits[p] = static_cast<float>(-std::log2(p / 4096.0));
    t.bits[0] = 12;
    return t;
}

struct CostBits {
    const CostTable* table;
    double bits[kDecisionKinds];
    int64_t decisions[kDecisionKinds];
    int bit(int p, int bit, int kind) {
        bits[kind] += table->bits[bit ? p : 4096 - p];
        decisions[kind]++;
        return bit;
    }
};

inline int stretched(const uint32_t* c) { return bsc_cm::counter_stretch(*c); }

// The mixer's inputs: N counters (2 to 4), then the extra input when there is one.
template <int N, bool kExtra>
__attribute__((always_inline)) inline Inputs inputs_of(uint32_t* const* c, int extra) {
    static_assert(N + kExtra <= 4, "four inputs and the bias");
    const int third = N > 2 ? stretched(c[2]) : extra;
    const int fourth = N > 3 ? stretched(c[3]) : (N == 3 && kExtra ? extra : 0);
    return bsc_cm::mixer_inputs(stretched(c[0]), stretched(c[1]), N == 2 && !kExtra ? 0 : third,
                                fourth);
}

// One binary decision from N counters and an optional extra stretched input: two mixers,
// averaged in the stretch domain, then two SSE stages, and everything updated.
// Counters i with bit i of kFixed set are dense and use the fixed step.
template <int N, int kFixed>
__attribute__((always_inline)) inline void update_counters(uint32_t* const* counters, int bit) {
    for (int i = 0; i < N; i++) {
        if ((kFixed >> i) & 1) {
            bsc_cm::counter_update_fixed(*counters[i], bit);
        } else {
            bsc_cm::counter_update(*counters[i], bit, kCounterLimit);
        }
    }
}

template <int N, bool kExtra, int kFixed, typename Bits>
__attribute__((always_inline)) inline int decide_full(Bits& bits, int kind, int bit,
                                                      uint32_t* const* counters, int extra,
                                                      Mixer& m1, Mixer& m2, Apm& a1, Apm& a2) {
    bsc_cm::apm_prefetch(a1);
    bsc_cm::apm_prefetch(a2);
    const Inputs in = inputs_of<N, kExtra>(counters, extra);
    const int x1 = bsc_cm::mixer_dot(m1, in), x2 = bsc_cm::mixer_dot(m2, in);
    const int mixed = (x1 + x2) >> 1;
    const ApmSlot slot = bsc_cm::apm_slot(mixed);
    const int p = bsc_cm::clamp_p12((2 * bsc_cm::squash_in_range(mixed) +
                                     3 * bsc_cm::apm_predict(a1, slot) +
                                     3 * bsc_cm::apm_predict(a2, slot)) >>
                                    3);
    bit = bits.bit(p, bit, kind);
    update_counters<N, kFixed>(counters, bit);
    bsc_cm::mixer_train(m1, in, ((bit << 12) - bsc_cm::squash_in_range(x1)) * kMixerRate);
    bsc_cm::mixer_train(m2, in, ((bit << 12) - bsc_cm::squash_in_range(x2)) * kMixerRate);
    bsc_cm::apm_update(a1, slot, bit, kApmRate);
    bsc_cm::apm_update(a2, slot, bit, kApmRate);
    return bit;
}

// The lighter decision: one mixer, and one SSE stage when kSse.
template <int N, bool kExtra, bool kSse, int kFixed, typename Bits>
__attribute__((always_inline)) inline int decide_light(Bits& bits, int kind, int bit,
                                                       uint32_t* const* counters, int extra,
                                                       Mixer& m, Apm& a) {
    if (kSse) bsc_cm::apm_prefetch(a);
    const Inputs in = inputs_of<N, kExtra>(counters, extra);
    const int x = bsc_cm::mixer_dot(m, in);
    const int pm = bsc_cm::squash_in_range(x);
    const ApmSlot slot = bsc_cm::apm_slot(x);
    const int p = kSse ? bsc_cm::clamp_p12((pm + 3 * bsc_cm::apm_predict(a, slot)) >> 2) : pm;
    bit = bits.bit(p, bit, kind);
    update_counters<N, kFixed>(counters, bit);
    bsc_cm::mixer_train(m, in, ((bit << 12) - pm) * kMixerRate);
    if (kSse) bsc_cm::apm_update(a, slot, bit, kApmRate);
    return bit;
}

template <typename Bits>
__attribute__((always_inline)) inline int decide_direct(Bits& bits, int kind, int bit,
                                                        uint32_t& c) {
    bit = bits.bit(bsc_cm::clamp_p12(bsc_cm::counter_p12(c)), bit, kind);
    bsc_cm::counter_update(c, bit, kDirectLimit);
    return bit;
}

// Candidates 1, 2, 3, 4-5, 6-8, 9-12, 13-16 share counters and mixers: 0..6.
constexpr unsigned char kStepOf[16] = {0, 1, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6};

inline int step_of(int k) { return kStepOf[k]; }

// The byte of the next run: candidates first, then a rarer byte's rank. sym is ignored when
// decoding; returns the byte.
template <bool kEncode, bool kFast, typename Bits>
__attribute__((always_inline)) inline unsigned code_symbol(Tables& t, History& h, Bits& bits,
                                                           unsigned sym, int matchByte,
                                                           uint32_t matchBucket) {
    using C = Config<kFast>;
    const unsigned c1 = h.c1, c2 = h.c2;
    const int before = h.lastBucket;
    const int shortBefore = before > 3 ? 3 : before;
    const uint32_t stamp = h.runs + 1;
    h.proposed[c1] = stamp;
    const uint32_t floor = h.recent.weight >> 8;  // so that no share is zero
    uint64_t rest = h.recent.total - h.recent.score[c1] + static_cast<uint64_t>(floor) * 255;
    int recentAt = 0, lastingAt = 0;
    // The next candidate not yet proposed: from the fast order first, then the slow one.
    auto take = [&](int k) __attribute__((always_inline))->unsigned {
        unsigned y;
        if (k < kRecentCandidates) {
            // Only c1 was proposed among the fast order's bytes not yet taken.
            recentAt += h.recent.order[recentAt] == c1;
            y = h.recent.order[recentAt++];
        } else {
            do y = h.lasting.order[lastingAt++];
            while (h.proposed[y] == stamp);
        }
        h.proposed[y] = stamp;
        return y;
    };
    // Each candidate is taken one step ahead, so that its counters are fetched meanwhile.
    auto fetch = [&](int k, unsigned y) __attribute__((always_inline)) {
        __builtin_prefetch(&t.candPair[(c1 * 256 + y) * 8]);
        if (k < C::kFullSteps || C::kSse)
            bsc_cm::apm_prefetch(t.candApmSymbol[step_of(k) * 256 + y]);
    };
    unsigned next = take(0);
    fetch(0, next);
    // Unrolled, each step's bucket, kind and kind of decision are constants.
#pragma GCC unroll 16
    for (int k = 0; k < C::kCandidates; k++) {
        const unsigned w = next;
        if (k + 1 < C::kCandidates) {
            next = take(k + 1);
            fetch(k + 1, next);
        }
        const int step = step_of(k);
        const int kind = k < 3 ? kDecisionCandidate1 + k : kDecisionCandidateMore;
        const uint32_t score = h.recent.score[w] + floor;
        rest -= score;
        const int share = bsc_cm::stretch_ratio(score, rest + 1);
        const int r1 = recency_bucket(h.runs - h.seen[w] + 1);
        uint32_t* counters[3] = {
            &t.candPair[(c1 * 256 + w) * 8 + step], &t.candRecency[(r1 * 2 + (w == c2)) * 8 + step],
            &t.candMatch[((static_cast<int>(w) == matchByte) * 20 + matchBucket) * 8 + step]};
        int hit = kEncode ? sym == w : 0;
        const int confidence = kConfidence.bucket[*counters[0] & 63u];
        if (k < C::kFullSteps) {
            hit = decide_full<3, true, 6>(
                bits, kind, hit, counters, share,
                t.candByStep[(step * 4 + shortBefore) * 4 + confidence], t.candBySymbol[w],
                t.candApmSymbol[step * 256 + w],
                t.candApmHistory[(step * 16 + (h.kinds & 15)) * 16 + before]);
        } else {
            hit = decide_light<2, true, C::kSse, 2>(
                bits, kind, hit, counters, share,
                t.candByStep[(step * 4 + shortBefore) * 4 + confidence],
                t.candApmSymbol[step * 256 + w]);
        }
        if (hit) {
            h.kinds = (h.kinds << 2) | static_cast<uint32_t>(k < 3 ? k : 3);
            return w;
        }
    }
    h.kinds = (h.kinds << 2) | 3;
    // A rarer byte: its index among the bytes not yet proposed, in the slow order, as
    // code = index + 1: the bit length of code in unary, then the bits below its top.
    uint32_t code = 1;
    if (kEncode) {
        for (int q = lastingAt; q < 256; q++) {
            const unsigned y = h.lasting.order[q];
            if (y == sym) break;
            code += h.proposed[y] != stamp;
        }
    }
    const int length = kEncode ? bit_length(code) : 0;
    const uint32_t pair = ((c2 * 256 + c1) * 0x9E3779B1u) >> 20;
    int k = 1;
    for (; k < 8; k++) {
        uint32_t* counters[3] = {&t.rareByByte[c1 * 8 + k], &t.rareByKinds[(h.kinds & 255) * 8 + k],
                                 &t.rareByPair[pair * 8 + k]};
        int more = kEncode ? length > k : 0;
        if (kFast) {
            more = decide_light<3, false, false, 2>(bits, kDecisionRareLength, more, counters, 0,
                                                    t.rareByStep[k], t.rareApmKinds[0]);
        } else {
            more = decide_full<3, false, 2>(
                bits, kDecisionRareLength, more, counters, 0, t.rareByStep[k], t.rareBySymbol[c1],
                t.rareApmKinds[k * 64 + (h.kinds & 63)], t.rareApmByte[k * 256 + c1]);
        }
        if (!more) break;
    }
    // k is now the bit length, 1..8; node collects the bits below the top one.
    uint32_t node = 1;
    for (int j = k - 2; j >= 0; j--) {
        int b = kEncode ? static_cast<int>((code >> j) & 1) : 0;
        b = decide_direct(bits, kDecisionRareBits, b, t.rareBits[(k - 1) * 256 + node]);
        node = (node << 1) | static_cast<uint32_t>(b);
    }
    if (kEncode) return sym;
    // The (node - 1)-th byte not proposed; a damaged stream may name none, and gets c1.
    uint32_t wanted = node - 1;
    for (int q = lastingAt; q < 256; q++) {
        const unsigned y = h.lasting.order[q];
        if (h.proposed[y] == stamp) continue;
        if (wanted == 0) return y;
        wanted--;
    }
    return c1;
}

// The length of a run of s (at least 1, below 2^31 + 3); len is ignored when decoding.
template <bool kEncode, bool kFast, typename Bits>
__attribute__((always_inline)) inline uint32_t code_length(Tables& t, History& h, Bits& bits,
                                                           unsigned s, uint32_t len, int matchByte,
                                                           uint32_t matchRun,
                                                           uint32_t matchBucket) {
    const unsigned c1 = h.c1;
    const int before = h.lastBucket;
    const int last = h.lastLength[s];
    const int recency = recency_bucket(h.runs - h.seen[s] + 1);
    const uint32_t own = h.recent.score[s] + 1;
    int share = (bsc_cm::stretch_ratio(own, h.recent.total - own + 2) + 2048) >> 8;
    share = share > 15 ? 15 : share;
    const uint32_t a = h.averageLength[s];
    const int average = kAverageBuckets.bucket[a < 100 ? a : 100];
    const int predicted = static_cast<int>(s) == matchByte ? length_bucket(matchRun) : 15;
    const uint32_t pair =
        (((s * 256 + c1) * 8 + static_cast<uint32_t>(recency)) * 0x9E3779B1u) >> 16;
    auto step = [&](int bit, int st) __attribute__((always_inline))->int {
        const int tt = st < kLengthSteps - 1 ? st : kLengthSteps - 1;
        const int tq = st < 15 ? st : 15;
        uint32_t* counters[4] = {
            &t.runByShare[(before * 16 + share) * kLengthSteps + tt],
            &t.runByPair[(pair + static_cast<uint32_t>(tt) * 0x9E37u) & 0xFFFF],
            st < 4 ? &t.runByAverage[((s * 8 + average) * 12 + last) * 4 + st]
                   : &t.runByAverageLong[(average * 12 + last) * kLengthSteps + tt],
            &t.runByMatch[(predicted * 20 + matchBucket) * kLengthSteps + tt]};
        const int kind = st < 3 ? kDecisionRunShort : kDecisionRunLength;
        if (!kFast && st < 3) {
            return decide_full<4, false, 9>(
                bits, kind, bit, counters, 0, t.runByStep[tt * 12 + last], t.runBySymbol[s],
                t.runApmSymbol[tq * 256 + s], t.runApmHistory[(tq * 16 + last) * 16 + before]);
        }
        if (kFast) {
            // The share and the average length carry most of it.
            uint32_t* const pair[2] = {counters[0], counters[2]};
            return decide_light<2, false, false, 1>(bits, kind, bit, pair, 0,
                                                    t.runByStep[tt * 12 + last], t.runApmSymbol[0]);
        }
        return decide_light<4, false, !kFast, 9>(bits, kind, bit, counters, 0,
                                                 t.runByStep[tt * 12 + last],
                                                 t.runApmSymbol[tq * 256 + s]);
    };
    const uint32_t u = len - 1;
    for (int st = 0; st < 3; st++) {
        if (step(kEncode ? u == static_cast<uint32_t>(st) : 0, st))
            return static_cast<uint32_t>(st) + 1;
    }
    // u - 2 >= 1 as code: its bit length in unary, then the bits below the top one.
    const uint32_t code = u - 2;
    const int length = kEncode ? bit_length(code) : 0;
    int k = 1;
    for (; k < kMaxLengthBits; k++) {
        if (!step(kEncode ? length > k : 0, 3 + k)) break;
    }
    uint32_t node = 1;
    for (int j = k - 2; j >= 0; j--) {
        int b = kEncode ? static_cast<int>((code >> j) & 1) : 0;
        b = decide_direct(bits, kDecisionRunBits, b,
                          t.runBits[(k - 1) * 64 + (node < 64 ? node : 63)]);
        node = (node << 1) | static_cast<uint32_t>(b);
    }
    return node + 3;
}

// The match table's entry for the last three run bytes once s has run.
inline uint32_t match_slot(const History& h, unsigned s) {
    const uint32_t heads = ((h.heads << 8) | s) & 0xFFFFFF;
    return (heads * 0x2F0B3A49u) >> (32 - h.matchBits);
}

// After a run of s, length bytes, that started at pos: the history moves on.
template <bool kMatch>
inline void history_update(History& h, unsigned s, uint32_t length, uint32_t pos, int matchByte,
                           uint32_t matchRun) {
    ranking_run(h.recent, s, length);
    ranking_run(h.lasting, s, length);
    const uint32_t capped = length < 64 ? length : 64;
    h.averageLength[s] = h.averageLength[s] - (h.averageLength[s] >> 2) + ((capped * 16) >> 2);
    h.runs++;
    h.seen[s] = h.runs;
    const int bucket = length_bucket(length);
    h.lastLength[s] = static_cast<unsigned char>(bucket);
    h.lastBucket = bucket;
    h.c2 = h.c1;
    h.c1 = s;
    if (!kMatch) return;
    const uint32_t end = pos + length;
    if (h.matchAt != 0 && static_cast<int>(s) == matchByte) {
        h.matchLength++;
        h.matchAt += matchRun;
        if (h.matchAt >= end) h.matchAt = 0;
    } else {
        h.matchAt = 0;
        h.matchLength = 0;
    }
    const uint32_t slotAt = match_slot(h, s);
    h.heads = ((h.heads << 8) | s) & 0xFFFFFF;
    if (h.runs >= 3) {
        uint32_t& slot = h.matchTable[slotAt];
        if (h.matchAt == 0) {
            h.matchAt = slot;
            h.matchLength = 0;
        }
        slot = end;
        if (h.matchAt >= end) h.matchAt = 0;
    }
}

// The block bytes the match will read next.
inline void match_prefetch(const History& h, const unsigned char* block) {
    if (h.matchAt != 0) __builtin_prefetch(block + h.matchAt);
}

// Codes the run that starts at pos (sym and len are ignored when decoding) and gives back its
// byte and length; the history is updated. block holds every byte before pos.
template <bool kEncode, bool kFast, typename Bits>
__attribute__((always_inline)) inline void code_run(Tables& t, History& h, Bits& bits,
                                                    const unsigned char* block, uint32_t pos,
                                                    unsigned& sym, uint32_t& len) {
    int matchByte = -1;
    uint32_t matchRun = 0;
    if (!kFast && h.matchAt != 0) {
        matchByte = block[h.matchAt];
        const uint32_t q = h.matchAt;
        matchRun =
            same_bytes(block + q, static_cast<unsigned>(matchByte), q + 64 < pos ? 64 : pos - q);
    }
    const uint32_t ml = h.matchLength;
    const uint32_t matchBucket = ml < 16 ? ml : (ml < 32 ? 16 : (ml < 64 ? 17 : 18));
    unsigned s;
    if (pos == 0) {
        s = 0;
        for (int j = 7; j >= 0; j--) {
            const int b =
                bits.bit(2048, kEncode ? static_cast<int>((sym >> j) & 1) : 0, kDecisionFirst);
            s = (s << 1) | static_cast<unsigned>(b);
        }
    } else {
        s = code_symbol<kEncode, kFast>(t, h, bits, sym, matchByte, matchBucket);
    }
    if (!kFast) __builtin_prefetch(&h.matchTable[match_slot(h, s)]);
    const uint32_t length =
        code_length<kEncode, kFast>(t, h, bits, s, len, matchByte, matchRun, matchBucket);
    history_update<!kFast>(h, s, length, pos, matchByte, matchRun);
    if (!kFast) match_prefetch(h, block);
    sym = s;
    len = length;
}

// The coder works on a local copy: the counters are uint32_t too, and a copy whose address
// never escapes is known not to change when they are written, so it can stay in registers.
template <bool kFast, typename Bits>
void encode_runs(Tables& t, History& h, Bits& bits, const unsigned char* in, uint32_t n) {
    Bits coder = bits;
    uint32_t pos = 0;
    while (pos < n) {
        unsigned s = in[pos];
        uint32_t length = 1 + same_bytes(in + pos + 1, s, n - pos - 1);
        const uint32_t end = pos + length;
        code_run<true, kFast>(t, h, coder, in, pos, s, length);
        pos = end;
    }
    bits = coder;
}

// False as soon as a run would pass the end or the decoder has read past its input.
template <bool kFast>
bool decode_runs(Tables& t, History& h, DecodeBits& bits, unsigned char* out, uint32_t n) {
    DecodeBits coder = bits;
    uint32_t pos = 0;
    bool complete = true;
    while (pos < n) {
        unsigned s = 0;
        uint32_t length = 0;
        code_run<false, kFast>(t, h, coder, out, pos, s, length);
        if (length > n - pos || coder.rc.overrun != 0) {
            complete = false;
            break;
        }
        if (length == 1) {
            out[pos] = static_cast<unsigned char>(s);
        } else {
            std::memset(out + pos, static_cast<int>(s), length);
        }
        pos += length;
    }
    bits = coder;
    return complete;
}

}  // namespace

// The model's tables (their starting state: see tables_init), its history, and the match
// table sized by the segment.
struct Segment {
    int modelId;
    Tables* tables;
    History history;
    uint32_t* matchTable;
    int matchBits;
};

int model_for_features(int features) { return (features & 1) != 0 ? kModelFast : kModelFull; }

bool model_id_valid(int id) { return id == kModelFull || id == kModelFast; }

Segment* segment_create(int modelId, int n) {
    Segment* s = static_cast<Segment*>(std::malloc(sizeof(Segment)));
    if (s == nullptr) return nullptr;
    int bits = 10;
    while (bits < kMatchMaxBits && (1 << bits) < n / 4) bits++;
    s->modelId = modelId;
    s->matchBits = bits;
    s->tables = static_cast<Tables*>(std::calloc(1, sizeof(Tables)));
    s->matchTable = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) << bits));
    if (s->tables == nullptr || s->matchTable == nullptr) {
        segment_destroy(s);
        return nullptr;
    }
    tables_init(*s->tables, modelId == kModelFull);
    history_init(s->history, s->matchTable, s->matchBits);
    return s;
}

void segment_destroy(Segment* s) {
    if (s == nullptr) return;
    std::free(s->tables);
    std::free(s->matchTable);
    std::free(s);
}

int segment_encode(Segment* s, const unsigned char* in, int n, unsigned char* out, int capacity) {
    EncodeBits bits;
    bsc_rc::encoder_init(bits.rc, out, capacity);
    if (s->modelId == kModelFast) {
        encode_runs<true>(*s->tables, s->history, bits, in, static_cast<uint32_t>(n));
    } else {
        encode_runs<false>(*s->tables, s->history, bits, in, static_cast<uint32_t>(n));
    }
    bsc_rc::encoder_flush(bits.rc);
    return bits.rc.overflow ? -1 : bits.rc.pos;
}

bool segment_decode(Segment* s, const unsigned char* in, int size, unsigned char* out, int n) {
    DecodeBits bits;
    bsc_rc::decoder_init(bits.rc, in, size);
    const bool complete =
        s->modelId == kModelFast
            ? decode_runs<true>(*s->tables, s->history, bits, out, static_cast<uint32_t>(n))
            : decode_runs<false>(*s->tables, s->history, bits, out, static_cast<uint32_t>(n));
    return complete && bsc_rc::decoder_exact(bits.rc);
}

void segment_cost(Segment* s, const unsigned char* in, int n, double bits[kDecisionKinds],
                  int64_t decisions[kDecisionKinds]) {
    static const CostTable kCost = build_cost_table();
    CostBits cost{&kCost, {}, {}};
    if (s->modelId == kModelFast) {
        encode_runs<true>(*s->tables, s->history, cost, in, static_cast<uint32_t>(n));
    } else {
        encode_runs<false>(*s->tables, s->history, cost, in, static_cast<uint32_t>(n));
    }
    for (int k = 0; k < kDecisionKinds; k++) {
        bits[k] += cost.bits[k];
        decisions[k] += cost.decisions[k];
    }
}

}  // namespace bsc_entropy

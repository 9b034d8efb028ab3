// The context model of sorted blocks. Each byte is first coded as "the same as the previous
// byte?"; when not, as "the best-scored other byte?", "the second?", "the third?", where the
// score of a byte is a count of its runs that decays run by run (recent and frequent bytes
// first); only the rest is coded as a rank in that order, an Elias-gamma code in binary
// decisions. Each decision mixes three counters of byte values, run lengths and recent
// outcomes, then SSE; the fast model uses the first counter alone. All state is fixed-size and
// every index is built from bounded fields, whatever the stream holds.
#include "bsclib/bsc_entropy_model.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "bsclib/bsc_model_cm.h"

namespace bsc_entropy {

namespace {

constexpr int kRunBuckets = 16;

struct Decision {
    int32_t* weights;  // 4 weights: three counters and a bias
    uint16_t* apm;     // 33 cells
};

}  // namespace

// About 2.6 MB, allocated once per call. Names say what picks the counter; c1 is the run's
// byte, c2 the byte of the run before, w1..w3 the best-scored bytes other than c1.
struct Model {
    int id;
    // "the same byte as the previous one?"
    uint32_t runByByte[256 * kRunBuckets * 4];  // c1, run length, c1's score share
    uint32_t runByPair[1 << 18];                // c1, c2, run length up to 4
    uint32_t runByHistory[1 << 14];  // last 4 outcomes, c1's last run, run length, c1's place
    int32_t runMixer[kRunBuckets][4];
    uint16_t runApm[1024 * bsc_cm::kApmCells];
    // "the best-scored byte other than the previous one?"
    uint32_t firstByPair[1 << 16];                 // c1, w1
    uint32_t firstByByte[256 * kRunBuckets * 16];  // w1, run length, w1's last run
    uint32_t firstByHistory[1 << 15];  // last 4 kinds, run length, c1's follower, w1 == c2
    int32_t firstMixer[kRunBuckets][4];
    uint16_t firstApm[256 * bsc_cm::kApmCells];
    // "the second best-scored?"
    uint32_t secondByPair[1 << 16];           // c1, w2
    uint32_t secondByRun[256 * kRunBuckets];  // w2, run length
    uint32_t secondByHistory[1 << 14];        // last 4 kinds, run length, c1's follower
    int32_t secondMixer[kRunBuckets][4];
    uint16_t secondApm[256 * bsc_cm::kApmCells];
    // "the third best-scored?"
    uint32_t thirdByPair[1 << 16];
    uint32_t thirdByRun[256 * kRunBuckets];
    uint32_t thirdByHistory[1 << 14];  // as for the second, with w3
    int32_t thirdMixer[kRunBuckets][4];
    uint16_t thirdApm[256 * bsc_cm::kApmCells];
    // a literal's rank: its length in unary, then its bits
    uint32_t lenByByte[256 * 8];     // c1, step
    uint32_t lenByPrev[8 * 8 * 16];  // previous literal's length, step, run length
    uint32_t lenByKinds[256 * 8];    // last 4 kinds, step
    int32_t lenMixer[8][4];
    uint16_t lenApm[64 * bsc_cm::kApmCells];
    uint32_t bitsByLength[8 * 128];  // length, bits so far
};

namespace {

// Run lengths 1, 2, 3, 4, 5-6, 7-8, 9-12, 13-16, 17-24, 25-32, 33-64, ..., >8192.
inline int run_bucket(uint32_t run) {
    if (run <= 4) return static_cast<int>(run) - 1;
    if (run <= 8) return run <= 6 ? 4 : 5;
    if (run <= 16) return run <= 12 ? 6 : 7;
    if (run <= 32) return run <= 24 ? 8 : 9;
    if (run <= 64) return 10;
    if (run <= 128) return 11;
    if (run <= 256) return 12;
    if (run <= 1024) return 13;
    if (run <= 8192) return 14;
    return 15;
}

void fill_counters(uint32_t* c, int count) {
    for (int i = 0; i < count; i++) c[i] = bsc_cm::kCounterInit;
}

void fill_mixer(int32_t (*w)[4], int sets) {
    for (int s = 0; s < sets; s++) {
        for (int i = 0; i < 3; i++) w[s][i] = 22000;
        w[s][3] = 0;
    }
}

// Sizes in elements, so each table is filled by the same count it is declared with.
template <typename T, size_t N>
constexpr int count_of(const T (&)[N]) {
    return static_cast<int>(N);
}

void model_reset(Model& m) {
    fill_counters(m.runByByte, count_of(m.runByByte));
    fill_counters(m.runByPair, count_of(m.runByPair));
    fill_counters(m.runByHistory, count_of(m.runByHistory));
    fill_counters(m.firstByPair, count_of(m.firstByPair));
    fill_counters(m.firstByByte, count_of(m.firstByByte));
    fill_counters(m.firstByHistory, count_of(m.firstByHistory));
    fill_counters(m.secondByPair, count_of(m.secondByPair));
    fill_counters(m.secondByRun, count_of(m.secondByRun));
    fill_counters(m.secondByHistory, count_of(m.secondByHistory));
    fill_counters(m.thirdByPair, count_of(m.thirdByPair));
    fill_counters(m.thirdByRun, count_of(m.thirdByRun));
    fill_counters(m.thirdByHistory, count_of(m.thirdByHistory));
    fill_counters(m.lenByByte, count_of(m.lenByByte));
    fill_counters(m.lenByPrev, count_of(m.lenByPrev));
    fill_counters(m.lenByKinds, count_of(m.lenByKinds));
    fill_counters(m.bitsByLength, count_of(m.bitsByLength));
    fill_mixer(m.runMixer, count_of(m.runMixer));
    fill_mixer(m.firstMixer, count_of(m.firstMixer));
    fill_mixer(m.secondMixer, count_of(m.secondMixer));
    fill_mixer(m.thirdMixer, count_of(m.thirdMixer));
    fill_mixer(m.lenMixer, count_of(m.lenMixer));
    bsc_cm::apm_init(m.runApm, count_of(m.runApm) / bsc_cm::kApmCells);
    bsc_cm::apm_init(m.firstApm, count_of(m.firstApm) / bsc_cm::kApmCells);
    bsc_cm::apm_init(m.secondApm, count_of(m.secondApm) / bsc_cm::kApmCells);
    bsc_cm::apm_init(m.thirdApm, count_of(m.thirdApm) / bsc_cm::kApmCells);
    bsc_cm::apm_init(m.lenApm, count_of(m.lenApm) / bsc_cm::kApmCells);
}

constexpr int kCounterLimit = 60;
constexpr int kFastCounterLimit = 40;
constexpr int kMixerRate = 10;
constexpr int kApmRate = 6;

// A binary decision coded by one counter's probability.
template <typename Coder>
__attribute__((always_inline)) inline int code_single(Coder& coder, uint32_t& a, int bit) {
    bit = bsc_rc::code_bit(coder, bsc_cm::clamp_p12(bsc_cm::counter_p12(a)), bit);
    bsc_cm::counter_update(a, bit, kFastCounterLimit);
    return bit;
}

// One binary decision: three counters mixed, refined by SSE, coded, and every part updated.
// The fast model codes with the first counter alone.
template <bool kFast, typename Coder>
__attribute__((always_inline)) inline int code_decision(Coder& coder, uint32_t& a, uint32_t& b,
                                                        uint32_t& c, Decision d, int bit) {
    if constexpr (kFast) return code_single(coder, a, bit);
    bsc_cm::MixerInputs<4> mi;
    mi.st[0] = bsc_cm::stretch(bsc_cm::counter_p12(a));
    mi.st[1] = bsc_cm::stretch(bsc_cm::counter_p12(b));
    mi.st[2] = bsc_cm::stretch(bsc_cm::counter_p12(c));
    mi.st[3] = 256;
    const int pm = bsc_cm::mixer_predict<4>(d.weights, mi);
    int slot;
    const int pa = bsc_cm::apm_predict(d.apm, mi.dot, slot);
    const int p = bsc_cm::clamp_p12((pm + pa) >> 1);
    bit = bsc_rc::code_bit(coder, p, bit);
    bsc_cm::counter_update(a, bit, kCounterLimit);
    bsc_cm::counter_update(b, bit, kCounterLimit);
    bsc_cm::counter_update(c, bit, kCounterLimit);
    bsc_cm::mixer_update<4>(d.weights, mi, bit, kMixerRate);
    bsc_cm::apm_update(d.apm, slot, bit, kApmRate);
    return bit;
}

// What the model remembers of the bytes so far.
struct History {
    uint32_t c1, c2;    // the current run's byte and the byte of the run before it
    uint32_t run;       // length of the current run of c1
    uint32_t runFlags;  // one bit per byte: it repeated the previous one
    uint32_t
        missKinds;  // two bits per byte that did not repeat: candidate 1, 2, 3 (as 0), or a rank
    uint32_t prevLength;          // bit length of the last literal's rank code, less one
    unsigned char lastRun[256];   // bucket of each byte's last run length
    unsigned char follower[256];  // the byte that ended each byte's last run
    // Candidates for the byte that ends a run, by a score that decays byte by byte: each run adds
    // a weight (more for a longer run) that grows with every byte, so recent and frequent
    // bytes rank first.
    uint32_t score[256];
    uint32_t weight;
    uint32_t share;  // c1's score against the two best others, 0..3, set when its run begins
    unsigned char order[256];  // bytes by score, highest first
    unsigned char place[256];  // each byte's index in order
};

inline void history_init(History& h) {
    h.c1 = 0;
    h.c2 = 1;
    h.run = 1;
    h.runFlags = 0;
    h.missKinds = 0;
    h.prevLength = 0;
    for (int i = 0; i < 256; i++) {
        h.lastRun[i] = 0;
        h.follower[i] = 0;
        h.score[i] = 0;
        h.order[i] = static_cast<unsigned char>(i);
        h.place[i] = static_cast<unsigned char>(i);
    }
    h.weight = 1u << 16;
    h.share = 0;
}

// b gains amount and moves up past every score not above its own.
inline void score_add(History& h, uint32_t b, uint32_t amount) {
    h.score[b] += amount;
    uint32_t at = h.place[b];
    while (at > 0 && h.score[h.order[at - 1]] <= h.score[b]) {
        const unsigned char above = h.order[at - 1];
        h.order[at] = above;
        h.place[above] = static_cast<unsigned char>(at);
        at--;
    }
    h.order[at] = static_cast<unsigned char>(b);
    h.place[b] = static_cast<unsigned char>(at);
}

// Ages every score against the next runs: the weight grows by 1/64 per byte of the run that
// ended (up to 64 bytes), so a long run pushes older bytes further down.
inline void score_age(History& h, uint32_t runLength) {
    for (uint32_t r = runLength < 64 ? runLength : 64; r > 0; r--) h.weight += h.weight >> 6;
    if (h.weight >= (1u << 23)) {
        // Scores stay below 2^31 (at most two weights per run, each weight at least 1/64
        // above the one before); scaling all of them down keeps their order.
        for (int i = 0; i < 256; i++) h.score[i] >>= 4;
        h.weight >>= 4;
    }
}

// Codes one byte (sym is ignored when decoding) and returns it.
template <bool kEncode, bool kFast, typename Coder>
inline uint32_t code_byte(Model& m, Coder& coder, History& h, uint32_t sym) {
    const uint32_t c1 = h.c1, c2 = h.c2;
    const int rb = run_bucket(h.run);
    const uint32_t shortRun = (h.run < 4 ? h.run : 4) - 1;

    const uint32_t hits = ((h.runFlags & 0xF) << 4) | h.lastRun[c1];
    int same = kEncode ? (sym == c1) : 0;
    same = code_decision<kFast>(
        coder, m.runByByte[((c1 * kRunBuckets + rb) << 2) | h.share],
        m.runByPair[(((c1 << 8) | c2) << 2) | shortRun],
        m.runByHistory[(((hits << 4) | rb) << 2) | (h.place[c1] < 3 ? h.place[c1] : 3u)],
        Decision{m.runMixer[rb], m.runApm + ((c1 << 2) | shortRun) * bsc_cm::kApmCells}, same);
    if (same) {
        h.run++;
        h.runFlags = (h.runFlags << 1) | 1;
        return c1;
    }
    h.runFlags <<= 1;
    const uint32_t kinds = h.missKinds & 0xFF;
    // The two best-scored bytes other than c1.
    const uint32_t skip = h.place[c1];
    const uint32_t w1 = h.order[skip == 0 ? 1 : 0];
    const uint32_t w2 = h.order[skip <= 1 ? 2 : 1];
    // What followed c1's previous run: w1, w2, c1 itself (only at the start) or another byte.
    const uint32_t after = h.follower[c1];
    const uint32_t follow = after == w1 ? 1 : (after == w2 ? 2 : (after == c1 ? 3 : 0));
    uint32_t result;
    int first = kEncode ? (sym == w1) : 0;
    first = code_decision<kFast>(
        coder, m.firstByPair[(c1 << 8) | w1],
        m.firstByByte[((w1 * kRunBuckets + rb) << 4) | h.lastRun[w1]],
        m.firstByHistory[(((((kinds << 4) | rb) << 2) | follow) << 1) | (w1 == c2 ? 1u : 0u)],
        Decision{m.firstMixer[rb], m.firstApm + w1 * bsc_cm::kApmCells}, first);
    if (first) {
        result = w1;
        h.missKinds = (h.missKinds << 2) | 1;
    } else {
        int second = kEncode ? (sym == w2) : 0;
        second = code_decision<kFast>(
            coder, m.secondByPair[(c1 << 8) | w2], m.secondByRun[w2 * kRunBuckets + rb],
            m.secondByHistory[(((kinds << 4) | rb) << 2) | follow],
            Decision{m.secondMixer[rb], m.secondApm + w2 * bsc_cm::kApmCells}, second);
        const uint32_t w3 = h.order[skip <= 2 ? 3 : 2];
        int third = 0;
        if (!second) {
            third = kEncode ? (sym == w3) : 0;
            third = code_decision<kFast>(
                coder, m.thirdByPair[(c1 << 8) | w3], m.thirdByRun[w3 * kRunBuckets + rb],
                m.thirdByHistory[(((kinds << 4) | rb) << 2) | follow],
                Decision{m.thirdMixer[rb], m.thirdApm + w3 * bsc_cm::kApmCells}, third);
        }
        if (second) {
            result = w2;
            h.missKinds = (h.missKinds << 2) | 2;
        } else if (third) {
            result = w3;
            h.missKinds <<= 2;
        } else {
            // A rank: its index in order without c1, less the three candidates, 0..251, as
            // code = rank + 1: the bit length of code in unary, then the bits below its top.
            uint32_t v = 0;
            if (kEncode) v = h.place[sym] - (skip < h.place[sym] ? 1u : 0u) - 3;
            const uint32_t code = v + 1;
            const int length = kEncode ? 32 - __builtin_clz(code) : 0;
            int k = 1;
            const uint32_t pk = h.prevLength;
            for (; k < 8; k++) {
                const uint32_t step = static_cast<uint32_t>(k - 1);
                int more = kEncode ? (length > k) : 0;
                more = code_decision<kFast>(
                    coder, m.lenByPrev[(((pk << 3) | step) << 4) | rb],
                    m.lenByByte[(c1 << 3) | step], m.lenByKinds[(kinds << 3) | step],
                    Decision{m.lenMixer[step], m.lenApm + ((step << 3) | pk) * bsc_cm::kApmCells},
                    more);
                if (!more) break;
            }
            // k is now the bit length, 1..8; node collects the k - 1 bits below the top one.
            const uint32_t lengthSlot = static_cast<uint32_t>(k - 1);
            uint32_t node = 1;
            for (int j = k - 2; j >= 0; j--) {
                int bit = kEncode ? static_cast<int>((code >> j) & 1) : 0;
                const uint32_t slot = (lengthSlot << 7) | node;  // node < 128 here
                // Mixing gains next to nothing on these nearly even bits.
                bit = code_single(coder, m.bitsByLength[slot], bit);
                node = (node << 1) | static_cast<uint32_t>(bit);
            }
            h.prevLength = lengthSlot;
            // node is code; a damaged stream may name an index past the end.
            uint32_t at = node + 2;
            if (at >= skip) at++;
            result = h.order[at > 255 ? 255 : at];
            h.missKinds = (h.missKinds << 2) | 3;
        }
    }
    // Only a damaged stream yields c1 here: it continues the run.
    if (result == c1) {
        h.run++;
        return result;
    }
    h.lastRun[c1] = static_cast<unsigned char>(rb);
    h.follower[c1] = static_cast<unsigned char>(result);
    h.c1 = result;
    h.c2 = c1;
    const uint32_t extra = h.run - 1 < 4 ? h.run - 1 : 4;
    if (extra > 0) score_add(h, c1, (h.weight >> 2) * extra);
    score_add(h, result, h.weight);
    score_age(h, h.run);
    {
        // The new byte's share of its score and the two best others': 0..3.
        const uint32_t top = h.place[result];
        const uint32_t o1 = h.order[top == 0 ? 1 : 0];
        const uint32_t o2 = h.order[top <= 1 ? 2 : 1];
        const uint64_t all = static_cast<uint64_t>(h.score[result]) + h.score[o1] + h.score[o2] + 1;
        const uint32_t q =
            static_cast<uint32_t>((static_cast<uint64_t>(h.score[result]) * 8) / all);
        h.share = q < 2 ? 0u : (q < 3 ? 1u : (q < 5 ? 2u : 3u));
    }
    h.run = 1;
    return result;
}

}  // namespace

int model_for_features(int features) { return (features & 1) != 0 ? kModelFast : kModelFull; }

bool model_id_valid(int id) { return id == kModelFull || id == kModelFast; }

Model* model_create(int id) {
    Model* m = static_cast<Model*>(std::malloc(sizeof(Model)));
    if (m == nullptr) return nullptr;
    m->id = id;
    model_reset(*m);
    return m;
}

void model_destroy(Model* model) { std::free(model); }

namespace {

template <bool kFast>
bool encode_with(Model& model, bsc_rc::Encoder& enc, const unsigned char* in, int n) {
    History h;
    history_init(h);
    for (int i = 0; i < n; i++) {
        code_byte<true, kFast>(model, enc, h, in[i]);
        if (enc.overflow) return false;
    }
    return true;
}

template <bool kFast>
bool decode_with(Model& model, bsc_rc::Decoder& dec, unsigned char* out, int n, int readSlack) {
    History h;
    history_init(h);
    for (int i = 0; i < n; i++) {
        out[i] = static_cast<unsigned char>(code_byte<false, kFast>(model, dec, h, 0));
        if (dec.overrun > readSlack) return false;
    }
    return true;
}

}  // namespace

bool encode_block(Model& model, bsc_rc::Encoder& enc, const unsigned char* in, int n) {
    return model.id == kModelFast ? encode_with<true>(model, enc, in, n)
                                  : encode_with<false>(model, enc, in, n);
}

bool decode_block(Model& model, bsc_rc::Decoder& dec, unsigned char* out, int n, int readSlack) {
    return model.id == kModelFast ? decode_with<true>(model, dec, out, n, readSlack)
                                  : decode_with<false>(model, dec, out, n, readSlack);
}

}  // namespace bsc_entropy

// The context model of sorted blocks. A byte is coded as up to three yes/no decisions against
// the three most recent distinct bytes (the current run's byte first), then, if none matched,
// as eight binary decisions down a 256-leaf tree. Every decision mixes three counters selected
// by actual byte values, run length and recent outcomes; contexts never depend on the position,
// so all state is fixed-size and every index is masked into its table.
#include "bsclib/bsc_entropy_model.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "bsclib/bsc_model_cm.h"

#ifdef ENTROPY_STATS
#include <cmath>
double g_cost[8];
long g_cnt[8];
int g_type;
#define STAT_TYPE(t) g_type = (t)
#else
#define STAT_TYPE(t)
#endif

namespace bsc_entropy {

namespace {

constexpr int kRunBuckets = 16;
constexpr int kLitHashBits = 16;

struct Decision {
    int32_t* weights;  // 4 weights: three counters and a bias
    uint16_t* apm;     // 33 cells
};

}  // namespace

struct Model {
    int id;
    // "same byte as the previous one?"
    uint32_t runByByte[256 * kRunBuckets];
    uint32_t runByPair[1 << 18];
    uint32_t runByHistory[1 << 12];
    int32_t runMixer[kRunBuckets][4];
    uint16_t runApm[1024 * bsc_cm::kApmCells];
    // "the byte before the run?"
    uint32_t firstByPair[1 << 16];
    uint32_t firstByByte[256 * kRunBuckets];
    uint32_t firstByHistory[1 << 12];
    int32_t firstMixer[kRunBuckets][4];
    uint16_t firstApm[256 * bsc_cm::kApmCells];
    // "the one before that?"
    uint32_t secondByPair[1 << 16];
    uint32_t secondByOlder[1 << 16];
    uint32_t secondByHistory[1 << 12];
    int32_t secondMixer[kRunBuckets][4];
    uint16_t secondApm[256 * bsc_cm::kApmCells];
    // the byte itself, bit by bit
    uint32_t litOrder1[256 * 256];
    uint32_t litByOlder[256 * 256];
    uint32_t litOrder2[1 << kLitHashBits];
    int32_t litMixer[256][4];
    uint16_t litApm[256 * bsc_cm::kApmCells];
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

void model_reset(Model& m) {
    fill_counters(m.runByByte, 256 * kRunBuckets);
    fill_counters(m.runByPair, 1 << 18);
    fill_counters(m.runByHistory, 1 << 12);
    fill_counters(m.firstByPair, 1 << 16);
    fill_counters(m.firstByByte, 256 * kRunBuckets);
    fill_counters(m.firstByHistory, 1 << 12);
    fill_counters(m.secondByPair, 1 << 16);
    fill_counters(m.secondByOlder, 1 << 16);
    fill_counters(m.secondByHistory, 1 << 12);
    fill_counters(m.litOrder1, 256 * 256);
    fill_counters(m.litByOlder, 256 * 256);
    fill_counters(m.litOrder2, 1 << kLitHashBits);
    fill_mixer(m.runMixer, kRunBuckets);
    fill_mixer(m.firstMixer, kRunBuckets);
    fill_mixer(m.secondMixer, kRunBuckets);
    fill_mixer(m.litMixer, 256);
    bsc_cm::apm_init(m.runApm, 1024);
    bsc_cm::apm_init(m.firstApm, 256);
    bsc_cm::apm_init(m.secondApm, 256);
    bsc_cm::apm_init(m.litApm, 256);
}

constexpr int kCounterLimit = 20;
constexpr int kMixerRate = 16;
constexpr int kApmRate = 5;

// One binary decision: three counters mixed, refined by SSE, coded, and every part updated.
template <typename Coder>
inline int code_decision(Coder& coder, uint32_t& a, uint32_t& b, uint32_t& c, Decision d,
                         int bit) {
    bsc_cm::MixerInputs<4> mi;
    mi.st[0] = bsc_cm::stretch(bsc_cm::counter_p12(a));
    mi.st[1] = bsc_cm::stretch(bsc_cm::counter_p12(b));
    mi.st[2] = bsc_cm::stretch(bsc_cm::counter_p12(c));
    mi.st[3] = 256;
    const int pm = bsc_cm::mixer_predict<4>(d.weights, mi);
    int slot;
    const int pa = bsc_cm::apm_predict(d.apm, mi.dot, slot);
    const int p = bsc_cm::clamp_p12((pm + 3 * pa) >> 2);
    bit = bsc_rc::code_bit(coder, p, bit);
#ifdef ENTROPY_STATS
    g_cost[g_type] += -std::log2((bit ? p : 4096 - p) / 4096.0);
    g_cnt[g_type]++;
#endif
    bsc_cm::counter_update(a, bit, kCounterLimit);
    bsc_cm::counter_update(b, bit, kCounterLimit);
    bsc_cm::counter_update(c, bit, kCounterLimit);
    bsc_cm::mixer_update<4>(d.weights, mi, bit, kMixerRate);
    bsc_cm::apm_update(d.apm, slot, bit, kApmRate);
    return bit;
}

// What the model remembers of the bytes so far.
struct History {
    uint32_t c1, c2, c3;  // the three most recent distinct bytes, c1 the latest
    uint32_t run;         // length of the current run of c1
    uint32_t prevRun;     // length of the run before it
    uint32_t runFlags;    // one bit per byte: it repeated the previous one
    uint32_t missKinds;   // two bits per byte that did not repeat: 1, 2 or 3 for the path taken
};

inline void history_init(History& h) {
    h.c1 = 0;
    h.c2 = 1;
    h.c3 = 2;
    h.run = 1;
    h.prevRun = 1;
    h.runFlags = 0;
    h.missKinds = 0;
}

// Codes one byte (sym is ignored when decoding) and returns it.
template <bool kEncode, typename Coder>
inline uint32_t code_byte(Model& m, Coder& coder, History& h, uint32_t sym) {
    const uint32_t c1 = h.c1, c2 = h.c2, c3 = h.c3;
    const int rb = run_bucket(h.run);
    const uint32_t shortRun = h.run < 4 ? h.run : 3;

    const uint32_t hits = ((h.runFlags & 0xF) << 4) | static_cast<uint32_t>(run_bucket(h.prevRun));
    STAT_TYPE(0);
    int same = kEncode ? (sym == c1) : 0;
    same = code_decision(coder, m.runByByte[c1 * kRunBuckets + rb],
                         m.runByPair[(((c1 << 8) | c2) << 2) | shortRun],
                         m.runByHistory[(hits << 4) | rb],
                         Decision{m.runMixer[rb], m.runApm + ((c1 << 2) | shortRun) * bsc_cm::kApmCells},
                         same);
    if (same) {
        h.run++;
        h.runFlags = (h.runFlags << 1) | 1;
        return c1;
    }
    h.runFlags <<= 1;
    const uint32_t kinds = h.missKinds & 0xFF;
    uint32_t result;
    STAT_TYPE(1);
    int first = kEncode ? (sym == c2) : 0;
    first = code_decision(coder, m.firstByPair[(c1 << 8) | c2], m.firstByByte[c2 * kRunBuckets + rb],
                          m.firstByHistory[(kinds << 4) | rb],
                          Decision{m.firstMixer[rb], m.firstApm + c2 * bsc_cm::kApmCells}, first);
    if (first) {
        result = c2;
        h.missKinds = (h.missKinds << 2) | 1;
    } else {
        STAT_TYPE(2);
        int second = kEncode ? (sym == c3) : 0;
        second = code_decision(coder, m.secondByPair[(c1 << 8) | c3], m.secondByOlder[(c2 << 8) | c3],
                               m.secondByHistory[(kinds << 4) | rb],
                               Decision{m.secondMixer[rb], m.secondApm + c3 * bsc_cm::kApmCells},
                               second);
        if (second) {
            result = c3;
            h.missKinds = (h.missKinds << 2) | 2;
        } else {
            STAT_TYPE(3);
            const uint32_t hash2 = (((c1 << 8) | c2) * 0x9E3779B1u) >> (32 - (kLitHashBits - 8));
            uint32_t node = 1;
            for (int k = 7; k >= 0; k--) {
                int bit = kEncode ? static_cast<int>((sym >> k) & 1) : 0;
                bit = code_decision(coder, m.litOrder1[(c1 << 8) | node], m.litByOlder[(c2 << 8) | node],
                                    m.litOrder2[(hash2 << 8) | node],
                                    Decision{m.litMixer[node], m.litApm + node * bsc_cm::kApmCells}, bit);
                node = (node << 1) | static_cast<uint32_t>(bit);
            }
            result = node & 0xFF;
            h.missKinds = (h.missKinds << 2) | 3;
        }
    }
    // The new byte moves to the front of the three; a decoded literal equal to one of them
    // (only a damaged stream yields one) is handled the same way.
    if (result == c1) {
        h.run++;
        return result;
    }
    if (result != c2) h.c3 = c2;
    h.c2 = c1;
    h.c1 = result;
    h.prevRun = h.run;
    h.run = 1;
    return result;
}

}  // namespace

int model_for_features(int features) {
    (void)features;
    return kModelFull;
}

bool model_id_valid(int id) { return id == kModelFull; }

Model* model_create(int id) {
    Model* m = static_cast<Model*>(std::malloc(sizeof(Model)));
    if (m == nullptr) return nullptr;
    m->id = id;
    model_reset(*m);
    return m;
}

void model_destroy(Model* model) { std::free(model); }

bool encode_block(Model& model, bsc_rc::Encoder& enc, const unsigned char* in, int n) {
    History h;
    history_init(h);
    for (int i = 0; i < n; i++) {
        code_byte<true>(model, enc, h, in[i]);
        if (enc.overflow) return false;
    }
    return true;
}

bool decode_block(Model& model, bsc_rc::Decoder& dec, unsigned char* out, int n, int readSlack) {
    History h;
    history_init(h);
    for (int i = 0; i < n; i++) {
        out[i] = static_cast<unsigned char>(code_byte<false>(model, dec, h, 0));
        if (dec.overrun > readSlack) return false;
    }
    return true;
}

}  // namespace bsc_entropy

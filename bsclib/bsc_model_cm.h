// Building blocks of the context-mixing model: adaptive probability counters, the logistic
// stretch/squash pair, a small mixer of stretched probabilities and an interpolating SSE stage.
// Everything is integer arithmetic on tables built from integers, so encoder and decoder agree
// bit for bit on every machine; all state lives in fixed-size arrays, and every update keeps
// its value in range whatever bits arrive, so a hostile stream cannot push an index astray.
// Counters are stored so that all-zero bytes are their starting value: a model's counter
// tables start from a zeroed allocation, and a small block touches only the pages it uses;
// the smaller mixer and SSE tables are filled with their starting values.
#ifndef BSCLIB_BSC_MODEL_CM_H
#define BSCLIB_BSC_MODEL_CM_H

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bsc_cm {

// Probabilities of a one bit have 12 bits; the stretch domain ln(p / (1 - p)) is scaled by 256
// and kept to -2047..2047.
struct Tables {
    int16_t stretch[4096];
    int16_t counterStretch[4096];  // by a counter's stored top 12 bits: stretch of its p
    int16_t squash[4096];  // index: stretched value + 2048
    uint16_t rate[64];     // counter step for a context seen n times: 65536 / (n + 1.6)
    int16_t log2[1025];    // 256 * log2(1 + i / 1024), rounded
};

// The logistic curve at every 128th stretched value; squash interpolates between them.
constexpr int16_t kSquashPoints[33] = {1,    2,    4,    6,    10,   17,   27,   45,   74,
                                       120,  194,  311,  488,  747,  1102, 1546, 2048, 2550,
                                       2994, 3349, 3608, 3785, 3902, 3976, 4022, 4051, 4069,
                                       4079, 4086, 4090, 4092, 4094, 4095};

inline Tables build_tables() {
    Tables t{};
    for (int i = 0; i < 4096; i++) {
        const int at = i >> 7, frac = i & 127;
        const int next = at < 32 ? kSquashPoints[at + 1] : 4095;
        t.squash[i] =
            static_cast<int16_t>(kSquashPoints[at] + ((next - kSquashPoints[at]) * frac >> 7));
    }
    // stretch is the inverse of squash: the smallest x whose squash reaches p.
    int x = -2047;
    for (int p = 0; p < 4096; p++) {
        while (x < 2047 && t.squash[x + 2048] < p) x++;
        t.stretch[p] = static_cast<int16_t>(x);
    }
    for (int i = 0; i < 4096; i++) t.counterStretch[i] = t.stretch[i ^ 2048];
    for (int n = 0; n < 64; n++) t.rate[n] = static_cast<uint16_t>(655360 / (10 * n + 16));
    // log2 digit by digit: squaring x in [1, 2) doubles its logarithm, and each time the square
    // reaches 2 the next binary digit is 1. x has 30 fraction bits; 10 digits, rounded to 8.
    for (int i = 0; i <= 1024; i++) {
        uint64_t x = static_cast<uint64_t>(1024 + i) << 20;
        int digits = 0;
        for (int d = 0; d < 10; d++) {
            x = (x * x) >> 30;
            digits <<= 1;
            if (x >= (uint64_t{1} << 31)) {
                x >>= 1;
                digits |= 1;
            }
        }
        t.log2[i] = static_cast<int16_t>(i == 1024 ? 256 : (digits + 2) >> 2);
    }
    return t;
}

// Built once at program start, so that the hot paths read it without an initialisation check.
inline const Tables kTables = build_tables();

inline int squash(int x) {
    if (x > 2047) x = 2047;
    if (x < -2047) x = -2047;
    return kTables.squash[x + 2048];
}

// squash of a value already in -2047..2047, such as a mixer's output.
inline int squash_in_range(int x) { return kTables.squash[x + 2048]; }

inline int stretch(int p) { return kTables.stretch[p]; }

// 256 * log2(v) for v >= 1, from the top 11 bits of v.
inline int log2_256(uint64_t v) {
    const int zeros = __builtin_clzll(v);
    const uint32_t mantissa = static_cast<uint32_t>((v << zeros) >> 53) & 1023;
    return (63 - zeros) * 256 + kTables.log2[mantissa];
}

// The stretched probability a / (a + b) of two weights, a and b >= 1: ln(a / b) * 256.
inline int stretch_ratio(uint64_t a, uint64_t b) {
    const int x = (log2_256(a) - log2_256(b)) * 177 >> 8;  // 177 / 256 is about ln 2
    return x < -2047 ? -2047 : (x > 2047 ? 2047 : x);
}

inline int clamp_p12(int p) { return p < 1 ? 1 : (p > 4095 ? 4095 : p); }

inline int clamp_stretched(int x) { return x < -2047 ? -2047 : (x > 2047 ? 2047 : x); }

// Counter: probability of a one in the high 22 bits, times seen in the low 6 bits. Its step
// shrinks as the context is seen more often, down to 1 / (limit + 1.6). Stored with the top
// bit flipped, so that zero is a probability of one half, never seen.
constexpr uint32_t kCounterFlip = 1u << 31;

inline int counter_p12(uint32_t c) { return static_cast<int>((c ^ kCounterFlip) >> 20); }

// stretch(counter_p12(c)), without undoing the flip.
inline int counter_stretch(uint32_t c) { return kTables.counterStretch[c >> 20]; }

inline void counter_update(uint32_t& c, int bit, int limit) {
    const uint32_t v = c ^ kCounterFlip;
    const uint32_t n = v & 63u;
    const int p = static_cast<int>(v >> 10);
    const int target = bit ? (1 << 22) - 1 : 0;
    const int step = static_cast<int>((static_cast<int64_t>(target - p) * kTables.rate[n]) >> 16);
    c = ((static_cast<uint32_t>(p + step) << 10) | (n + (n < static_cast<uint32_t>(limit)))) ^
        kCounterFlip;
}

// A counter of a context seen often: the probability in the high 16 bits moves 1/32 of the
// way to each bit. It starts and reads like the counter above.
inline void counter_update_fixed(uint32_t& c, int bit) {
    const int p = static_cast<int>((c ^ kCounterFlip) >> 16);
    c = (static_cast<uint32_t>(p + ((((-bit) & 0xFFFF) - p) >> 5)) << 16) ^ kCounterFlip;
}

// Mixer: up to 8 stretched inputs, the last one a constant bias; 16-bit weights where 16384
// is 1.0, saturated. A mixer starts with 0.3 for each of its first four inputs (mixer_init).
// The eight lanes fit one SSE2 register; the plain loops compute the same.
constexpr int kMixerLanes = 8;
constexpr int kBias = 256;
constexpr int16_t kWeightStart = 16384 * 3 / 10;

struct alignas(16) Mixer {
    int16_t w[kMixerLanes];
};

inline void mixer_init(Mixer* m, int count) {
    for (int i = 0; i < count; i++) {
        for (int j = 0; j < kMixerLanes; j++) m[i].w[j] = j < 4 ? kWeightStart : 0;
    }
}

#if defined(__SSE2__)
using Inputs = __m128i;

// Up to four stretched values and the bias, the other lanes zero.
inline Inputs mixer_inputs(int a, int b, int c, int d) {
    return _mm_setr_epi16(static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c),
                          static_cast<int16_t>(d), 0, 0, 0, kBias);
}

// The mixed stretched value, clamped to the stretch domain.
inline int mixer_dot(const Mixer& m, Inputs in) {
    __m128i p = _mm_madd_epi16(in, _mm_load_si128(reinterpret_cast<const __m128i*>(m.w)));
    p = _mm_add_epi32(p, _mm_shuffle_epi32(p, 0x4E));
    p = _mm_add_epi32(p, _mm_shuffle_epi32(p, 0xB1));
    return clamp_stretched(_mm_cvtsi128_si32(p) >> 14);
}

// err: (bit << 12) - predicted probability, times the learning rate; |err| < 16384. Each
// weight moves by in * err / 65536, rounded.
inline void mixer_train(Mixer& m, Inputs in, int err) {
    __m128i step = _mm_mulhi_epi16(in, _mm_set1_epi16(static_cast<int16_t>(2 * err)));
    step = _mm_srai_epi16(_mm_add_epi16(step, _mm_set1_epi16(1)), 1);
    __m128i* w = reinterpret_cast<__m128i*>(m.w);
    _mm_store_si128(w, _mm_adds_epi16(_mm_load_si128(w), step));
}
#else
struct Inputs {
    int16_t x[kMixerLanes];
};

inline Inputs mixer_inputs(int a, int b, int c, int d) {
    return Inputs{{static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c),
                   static_cast<int16_t>(d), 0, 0, 0, kBias}};
}

inline int mixer_dot(const Mixer& m, const Inputs& in) {
    int sum = 0;
    for (int i = 0; i < kMixerLanes; i++) sum += in.x[i] * m.w[i];
    return clamp_stretched(sum >> 14);
}

inline void mixer_train(Mixer& m, const Inputs& in, int err) {
    for (int i = 0; i < kMixerLanes; i++) {
        const int step = (((in.x[i] * 2 * err) >> 16) + 1) >> 1;
        const int v = m.w[i] + step;
        m.w[i] = static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
    }
}
#endif

// SSE: 33 probabilities per context over the stretched input, interpolated; the nearer one
// learns. Values are 16-bit probabilities; a context starts on the squashed cell centres, so
// SSE tables are the one kind of state that apm_init must fill before use.
constexpr int kApmCells = 33;

struct Apm {
    uint16_t t[kApmCells];
};

inline Apm build_apm_start() {
    Apm a{};
    for (int j = 0; j < kApmCells; j++) a.t[j] = static_cast<uint16_t>(squash((j - 16) * 128) * 16);
    return a;
}

inline const Apm kApmStart = build_apm_start();

inline void apm_init(Apm* a, int count) {
    for (int i = 0; i < count; i++) a[i] = kApmStart;
}

// Where a stretched value falls among the cells, shared by predict and update.
struct ApmSlot {
    int lo, frac;
};

inline ApmSlot apm_slot(int stretched) {
    const int pos = stretched + 2048;
    return ApmSlot{pos >> 7, pos & 127};
}

// Both cache lines of a context's cells, ahead of the prediction that needs one of them.
inline void apm_prefetch(const Apm& a) {
    __builtin_prefetch(&a.t[0]);
    __builtin_prefetch(&a.t[kApmCells - 1]);
}

inline int apm_predict(const Apm& a, ApmSlot s) {
    return (a.t[s.lo] * (128 - s.frac) + a.t[s.lo + 1] * s.frac) >> 11;
}

inline void apm_update(Apm& a, ApmSlot s, int bit, int rate) {
    const int cell = s.lo + (s.frac >> 6);
    const int target = bit ? 65535 : 0;
    const int v = a.t[cell];
    a.t[cell] = static_cast<uint16_t>(v + ((target - v) >> rate));
}

}  // namespace bsc_cm

#endif

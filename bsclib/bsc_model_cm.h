// Building blocks of the context-mixing model: adaptive probability counters, the logistic
// stretch/squash pair, a small mixer of stretched probabilities and an interpolating SSE stage.
// All state lives in fixed-size arrays of plain integers, and every update keeps its value in
// range whatever bits arrive, so a hostile stream cannot push an index or a weight astray.
#ifndef BSCLIB_BSC_MODEL_CM_H
#define BSCLIB_BSC_MODEL_CM_H

#include <cmath>
#include <cstdint>

namespace bsc_cm {

// Stretch domain: ln(p / (1 - p)) times 256, kept to -2047..2047; probabilities have 12 bits.
struct Tables {
    int16_t stretch[4096];
    int16_t squash[4096];   // index: stretched value + 2048
    uint16_t rate[64];      // counter step for a context seen n times: 65536 / (n + 1.6)
};

inline Tables build_tables() {
    Tables t{};
    for (int i = 0; i < 4096; i++) {
        const double x = (i - 2048) / 256.0;
        int p = static_cast<int>(4096.0 / (1.0 + std::exp(-x)) + 0.5);
        t.squash[i] = static_cast<int16_t>(p < 1 ? 1 : (p > 4095 ? 4095 : p));
    }
    // stretch is the inverse of squash: the smallest x whose squash reaches p.
    int x = -2047;
    for (int p = 0; p < 4096; p++) {
        while (x < 2047 && t.squash[x + 2048] < p) x++;
        t.stretch[p] = static_cast<int16_t>(x);
    }
    for (int n = 0; n < 64; n++) t.rate[n] = static_cast<uint16_t>(65536.0 / (n + 1.6));
    return t;
}

// Built once, on first use (thread-safe initialisation of a function-local static).
inline const Tables& tables() {
    static const Tables t = build_tables();
    return t;
}

inline int squash(int x) {
    if (x > 2047) x = 2047;
    if (x < -2047) x = -2047;
    return tables().squash[x + 2048];
}

inline int stretch(int p) { return tables().stretch[p]; }

// Counter: probability of a one in the high 22 bits, times seen in the low 6 bits. Its step
// shrinks as the context is seen more often, down to 1 / (limit + 1.6).
constexpr uint32_t kCounterInit = (1u << 31);

inline int counter_p12(uint32_t c) { return static_cast<int>(c >> 20); }

inline void counter_update(uint32_t& c, int bit, int limit) {
    const uint32_t n = c & 63u;
    const int p = static_cast<int>(c >> 10);
    const int target = bit ? (1 << 22) - 1 : 0;
    const int step = static_cast<int>((static_cast<int64_t>(target - p) * tables().rate[n]) >> 16);
    const uint32_t next = n < static_cast<uint32_t>(limit) ? n + 1 : n;
    c = (static_cast<uint32_t>(p + step) << 10) | next;
}

// Mixer: weights in 1/65536, one set per selector value; inputs are stretched probabilities.
constexpr int kWeightLimit = 1 << 22;

template <int N>
struct MixerInputs {
    int st[N];
    int dot;  // mixed stretched value
    int p;    // squashed result
};

template <int N>
inline int mixer_predict(const int32_t* w, MixerInputs<N>& in) {
    int64_t sum = 0;
    for (int i = 0; i < N; i++) sum += static_cast<int64_t>(w[i]) * in.st[i];
    int dot = static_cast<int>(sum >> 16);
    if (dot > 2047) dot = 2047;
    if (dot < -2047) dot = -2047;
    in.dot = dot;
    in.p = squash(dot);
    return in.p;
}

template <int N>
inline void mixer_update(int32_t* w, const MixerInputs<N>& in, int bit, int lr) {
    const int err = ((bit << 12) - in.p) * lr;
    for (int i = 0; i < N; i++) {
        int32_t v = w[i] + ((in.st[i] * err) >> 14);
        if (v > kWeightLimit) v = kWeightLimit;
        if (v < -kWeightLimit) v = -kWeightLimit;
        w[i] = v;
    }
}

// SSE: 33 probabilities per context over the stretched input, interpolated; the nearer one
// learns. Values are 16-bit probabilities.
constexpr int kApmCells = 33;

inline void apm_init(uint16_t* t, int contexts) {
    for (int c = 0; c < contexts; c++) {
        for (int j = 0; j < kApmCells; j++) {
            t[c * kApmCells + j] = static_cast<uint16_t>(squash((j - 16) * 128) * 16);
        }
    }
}

inline int apm_predict(const uint16_t* t, int stretched, int& slot) {
    const int pos = stretched + 2048;
    const int lo = pos >> 7;
    const int frac = pos & 127;
    slot = lo + (frac >> 6);
    return (t[lo] * (128 - frac) + t[lo + 1] * frac) >> 11;
}

inline void apm_update(uint16_t* t, int slot, int bit, int rate) {
    const int target = bit ? 65535 : 0;
    t[slot] = static_cast<uint16_t>(t[slot] + ((target - t[slot]) >> rate));
}

inline int clamp_p12(int p) { return p < 1 ? 1 : (p > 4095 ? 4095 : p); }

}  // namespace bsc_cm

#endif

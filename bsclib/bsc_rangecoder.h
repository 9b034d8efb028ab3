// Binary arithmetic (range) coder of the entropy stage: 32-bit range, 64-bit low with a cached
// byte for carries, 12-bit probabilities of a one bit. The encoder's first byte is always 0 and
// is not written. The decoder reads exactly as many bytes as the encoder wrote, one per
// renormalisation and four to start, so a stream of the wrong length is detectable: the
// encoder never writes past its capacity (it raises a flag instead), and the decoder reads
// zeros past its input and counts them.
#ifndef BSCLIB_BSC_RANGECODER_H
#define BSCLIB_BSC_RANGECODER_H

#include <cstdint>

namespace bsc_rc {

constexpr uint32_t kTop = 1u << 24;
constexpr int kProbBits = 12;

struct Encoder {
    uint64_t low;
    uint32_t range;
    uint8_t cache;
    uint64_t cacheSize;
    bool first;  // the cached byte is the leading zero, which is dropped
    unsigned char* out;
    int pos;
    int capacity;
    bool overflow;
};

struct Decoder {
    uint32_t code;
    uint32_t range;
    const unsigned char* in;
    int pos;
    int size;
    int overrun;  // bytes read past the end of the input, each as a zero
};

inline void encoder_init(Encoder& e, unsigned char* out, int capacity) {
    e.low = 0;
    e.range = 0xFFFFFFFFu;
    e.cache = 0;
    e.cacheSize = 1;
    e.first = true;
    e.out = out;
    e.pos = 0;
    e.capacity = capacity;
    e.overflow = false;
}

inline void encoder_put(Encoder& e, unsigned char b) {
    if (e.first) {
        e.first = false;
        return;
    }
    if (e.pos < e.capacity) {
        e.out[e.pos++] = b;
    } else {
        e.overflow = true;
    }
}

// Moves the top byte of low out, holding back 0xFF bytes until a carry is known.
inline void encoder_shift_low(Encoder& e) {
    if (static_cast<uint32_t>(e.low) < 0xFF000000u || (e.low >> 32) != 0) {
        const unsigned char carry = static_cast<unsigned char>(e.low >> 32);
        unsigned char held = e.cache;
        do {
            encoder_put(e, static_cast<unsigned char>(held + carry));
            held = 0xFF;
        } while (--e.cacheSize != 0);
        e.cache = static_cast<uint8_t>(e.low >> 24);
    }
    e.cacheSize++;
    e.low = (e.low & 0x00FFFFFFu) << 8;
}

// p: probability that bit is 1, in 1..4095 of 4096.
inline int encode_bit(Encoder& e, int p, int bit) {
    const uint32_t bound = (e.range >> kProbBits) * static_cast<uint32_t>(p);
    const uint32_t one = 0u - static_cast<uint32_t>(bit != 0);  // all ones for a one bit
    e.low += bound & ~one;
    e.range = (bound & one) | ((e.range - bound) & ~one);  // no branch on the bit
    while (e.range < kTop) {
        e.range <<= 8;
        encoder_shift_low(e);
    }
    return bit;
}

inline void encoder_flush(Encoder& e) {
    for (int i = 0; i < 5; i++) encoder_shift_low(e);
}

inline unsigned char decoder_next(Decoder& d) {
    if (d.pos < d.size) return d.in[d.pos++];
    d.overrun++;
    return 0;
}

inline void decoder_init(Decoder& d, const unsigned char* in, int size) {
    d.in = in;
    d.pos = 0;
    d.size = size;
    d.overrun = 0;
    d.range = 0xFFFFFFFFu;
    d.code = 0;
    for (int i = 0; i < 4; i++) d.code = (d.code << 8) | decoder_next(d);
}

inline int decode_bit(Decoder& d, int p) {
    const uint32_t bound = (d.range >> kProbBits) * static_cast<uint32_t>(p);
    int bit;
    if (d.code < bound) {
        d.range = bound;
        bit = 1;
    } else {
        d.code -= bound;
        d.range -= bound;
        bit = 0;
    }
    while (d.range < kTop) {
        d.range <<= 8;
        d.code = (d.code << 8) | decoder_next(d);
    }
    return bit;
}

// True when the decoder took exactly the bytes it was given.
inline bool decoder_exact(const Decoder& d) { return d.overrun == 0 && d.pos == d.size; }

}  // namespace bsc_rc

#endif

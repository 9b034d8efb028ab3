// The payload of a compressed block (mode other than 0), after the 24-byte header:
//   LZP applied: uint32 LE, the LZP stream's length m (0 < m < dataLength), then the body;
//   LZP not applied: the body alone, and m = dataLength.
// The body is m bytes verbatim when LZP left at most kBscTinyRemainder bytes (the mode then
// says sorter 4 and the primary index is 0), else the entropy-coded output of the sorter run
// over those m bytes. The LZP stream carries its own escape byte first.
#ifndef BSCLIB_BSC_PAYLOAD_FORMAT_H
#define BSCLIB_BSC_PAYLOAD_FORMAT_H

#include <cstdint>

constexpr int kBscLzpLengthSize = 4;
constexpr int kBscTinyRemainder = 24;

inline void bsc_payload_put_u32(unsigned char* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> 8 * i);
}

inline uint32_t bsc_payload_get_u32(const unsigned char* in) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | in[i];
    return v;
}

#endif

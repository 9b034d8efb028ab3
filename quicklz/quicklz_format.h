// The facts of the level-3 block that both directions share: header layout, flag bits, the
// five match encodings and the limits that keep the last bytes of a block literal.
// Kept in one place so that the encoder and the decoder cannot disagree on a number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qlz {

// Flag byte: bit 0 compressed, bit 1 long header, bits 2-3 level, bits 4-5 streaming, bit 6 set.
constexpr unsigned FLAG_COMPRESSED = 0x01;
constexpr unsigned FLAG_LONG_HEADER = 0x02;
constexpr unsigned FLAG_LEVEL_3 = 0x0C;
constexpr unsigned FLAG_ALWAYS_SET = 0x40;
constexpr unsigned FLAG_LEVEL_MASK = 0x0C;
constexpr unsigned FLAG_STREAMING_MASK = 0x30;
constexpr unsigned FLAG_RESERVED = 0x80;

// Inputs below this size get the 3-byte header.
constexpr size_t SHORT_HEADER_LIMIT = 216;
// A compressed payload is padded to at least this many bytes.
constexpr size_t MIN_PAYLOAD = 9;
constexpr size_t CONTROL_WORD_BYTES = 4;
constexpr unsigned TOKENS_PER_GROUP = 31;
constexpr uint32_t CONTROL_SENTINEL = 1u << 31;

// Matches: offsets 3..131071, lengths 3..258; a match starts at p <= S - 11 and ends by S - 4.
constexpr uint32_t MIN_OFFSET = 3;
constexpr uint32_t MAX_OFFSET = 131071;
constexpr uint32_t MIN_MATCH = 3;
constexpr uint32_t MAX_MATCH = 258;
constexpr size_t LITERAL_END = 4;       // the last 4 output bytes are literals
constexpr size_t MATCH_START_END = 11;  // no match starts after S - 11

// Largest input whose block sizes fit the 4-byte header fields.
constexpr size_t MAX_INPUT = 0xFFFFFFFFu - 400;

inline uint32_t read_le32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline void write_le32(unsigned char* p, uint32_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    std::memcpy(p, &v, 4);
}

inline size_t header_size_for_input(size_t size) {
    return size < SHORT_HEADER_LIMIT ? 3 : 9;
}

// Bytes a match token takes; the encoder's choice for (length, offset) is the first that fits.
inline unsigned match_token_bytes(uint32_t length, uint32_t offset) {
    if (length == 3 && offset <= 63) return 1;
    if (length == 3 && offset <= 16383) return 2;
    if (length <= 18 && offset <= 1023) return 2;
    if (length <= 33) return 3;
    return 4;
}

// Writes the token for (length, offset) and returns its size in bytes; out must have 4 bytes of room.
inline unsigned write_match_token(unsigned char* out, uint32_t length, uint32_t offset) {
    unsigned bytes = match_token_bytes(length, offset);
    uint32_t v;
    switch (bytes) {
        case 1: v = offset << 2; break;
        case 2: v = length == 3 ? (offset << 2) | 1 : (offset << 6) | ((length - 3) << 2) | 2; break;
        case 3: v = (offset << 7) | ((length - 2) << 2) | 3; break;
        default: v = (offset << 15) | ((length - 3) << 7) | 3; break;
    }
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v >> 16);
    out[3] = static_cast<unsigned char>(v >> 24);
    return bytes;
}

}  // namespace qlz

// The one check of untrusted input: every test a decoder makes of block bytes goes through here,
// so that each refusal is visible and returns its code instead of reading or writing further.
#define QLZ_REQUIRE(condition, code)                 \
    do {                                             \
        if (__builtin_expect(!(condition), 0)) {     \
            return (code);                           \
        }                                            \
    } while (0)

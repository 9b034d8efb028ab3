// Decodes one level-3 block with every read checked against the block and every write against
// its uncompressed size; a control word without its top bit, which marks where the group ends,
// is refused like any other damage. Speed comes from a fast loop that runs a whole control-word group at a
// time while both buffers have room for the largest group: it decodes a match's five encodings
// from one 4-byte read and a 128-entry table, copies matches in 16- or 8-byte words and a run of
// literals in one go; near the ends a byte loop checks each token.
#include "quicklz/quicklz.h"
#include "quicklz/quicklz_format.h"

#include <cstdint>
#include <cstring>

using namespace qlz;

namespace {

// How to take a match token apart, chosen by its low 7 bits.
struct TokenShape {
    uint8_t bytes;
    uint8_t offsetShift;
    uint8_t lengthShift;
    uint8_t lengthBase;
    uint32_t offsetMask;
    uint32_t lengthMask;
};

constexpr TokenShape shape_of(unsigned low7) {
    if ((low7 & 3) == 0) return {1, 2, 0, 3, 0x3F, 0};
    if ((low7 & 3) == 1) return {2, 2, 0, 3, 0x3FFF, 0};
    if ((low7 & 3) == 2) return {2, 6, 2, 3, 0x3FF, 0xF};
    if (low7 != 3) return {3, 7, 2, 2, 0x1FFFF, 0x1F};
    return {4, 15, 7, 3, 0x1FFFF, 0xFF};
}

struct ShapeTable {
    TokenShape entry[128];
    constexpr ShapeTable() : entry() {
        for (unsigned i = 0; i < 128; i++) entry[i] = shape_of(i);
    }
};
constexpr ShapeTable SHAPES;

// Room the fast loop needs for one whole group: a control word, 31 tokens of at most 4 bytes,
// and the 32 bytes a literal run or a word copy may read or write past its end.
constexpr size_t GROUP_INPUT_ROOM = CONTROL_WORD_BYTES + TOKENS_PER_GROUP * 4 + 32;
constexpr size_t GROUP_OUTPUT_ROOM = TOKENS_PER_GROUP * MAX_MATCH + 32 + MATCH_START_END;

inline void copy16(unsigned char* to, const unsigned char* from) { std::memcpy(to, from, 16); }
inline void copy8(unsigned char* to, const unsigned char* from) { std::memcpy(to, from, 8); }

// Copies a match whose end leaves at least 16 bytes of room; the copy may overlap its output.
inline void copy_match_fast(unsigned char* op, size_t offset, size_t length) {
    const unsigned char* from = op - offset;
    unsigned char* end = op + length;
    if (offset >= 16) {
        do { copy16(op, from); op += 16; from += 16; } while (op < end);
    } else if (offset >= 8) {
        do { copy8(op, from); op += 8; from += 8; } while (op < end);
    } else {
        do { *op++ = *from++; } while (op < end);
    }
}

struct Cursor {
    const unsigned char* ip;
    const unsigned char* inEnd;
    unsigned char* op;
    unsigned char* outBegin;
    unsigned char* outEnd;
};

// Whole groups while both buffers have room for the largest one: only offsets need checking.
QlzResult decode_fast(Cursor& c) {
    const unsigned char* ip = c.ip;
    unsigned char* op = c.op;
    unsigned char* const outBegin = c.outBegin;
    while (static_cast<size_t>(c.inEnd - ip) >= GROUP_INPUT_ROOM &&
           static_cast<size_t>(c.outEnd - op) >= GROUP_OUTPUT_ROOM) {
        uint32_t control = read_le32(ip);
        QLZ_REQUIRE(control & CONTROL_SENTINEL, QLZ_ERROR_CORRUPT);
        ip += CONTROL_WORD_BYTES;
        while (control != 1) {
            if (control & 1) {
                uint32_t fetch = read_le32(ip);
                const TokenShape& s = SHAPES.entry[fetch & 127];
                ip += s.bytes;
                size_t offset = (fetch >> s.offsetShift) & s.offsetMask;
                size_t length = ((fetch >> s.lengthShift) & s.lengthMask) + s.lengthBase;
                QLZ_REQUIRE(offset >= MIN_OFFSET && offset <= static_cast<size_t>(op - outBegin),
                            QLZ_ERROR_CORRUPT);
                copy_match_fast(op, offset, length);
                op += length;
                control >>= 1;
            } else {
                // A run of literals up to the next match bit (or the group's end, at the sentinel).
                unsigned run = static_cast<unsigned>(__builtin_ctz(control));
                copy16(op, ip);
                copy16(op + 16, ip + 16);
                op += run;
                ip += run;
                control >>= run;
            }
        }
    }
    c.ip = ip;
    c.op = op;
    return QLZ_OK;
}

// Token by token with every read and write checked, up to the end of the block.
QlzResult decode_careful(Cursor& c) {
    const unsigned char* ip = c.ip;
    unsigned char* op = c.op;
    const size_t size = static_cast<size_t>(c.outEnd - c.outBegin);
    uint32_t control = 1;
    for (;;) {
        if (control == 1) {
            QLZ_REQUIRE(c.inEnd - ip >= 4, QLZ_ERROR_CORRUPT);
            control = read_le32(ip);
            QLZ_REQUIRE(control & CONTROL_SENTINEL, QLZ_ERROR_CORRUPT);
            ip += CONTROL_WORD_BYTES;
        }
        const size_t position = static_cast<size_t>(op - c.outBegin);
        if (control & 1) {
            QLZ_REQUIRE(position + MATCH_START_END <= size, QLZ_ERROR_CORRUPT);
            QLZ_REQUIRE(ip < c.inEnd, QLZ_ERROR_CORRUPT);
            const TokenShape& s = SHAPES.entry[ip[0] & 127];
            QLZ_REQUIRE(static_cast<size_t>(c.inEnd - ip) >= s.bytes, QLZ_ERROR_CORRUPT);
            uint32_t fetch = 0;
            for (unsigned i = 0; i < s.bytes; i++) fetch |= static_cast<uint32_t>(ip[i]) << (8 * i);
            ip += s.bytes;
            size_t offset = (fetch >> s.offsetShift) & s.offsetMask;
            size_t length = ((fetch >> s.lengthShift) & s.lengthMask) + s.lengthBase;
            QLZ_REQUIRE(offset >= MIN_OFFSET && offset <= position, QLZ_ERROR_CORRUPT);
            QLZ_REQUIRE(length <= size - LITERAL_END - position, QLZ_ERROR_CORRUPT);
            const unsigned char* from = op - offset;
            for (size_t i = 0; i < length; i++) op[i] = from[i];
            op += length;
            control >>= 1;
        } else if (position + MATCH_START_END < size) {
            QLZ_REQUIRE(ip < c.inEnd, QLZ_ERROR_CORRUPT);
            *op++ = *ip++;
            control >>= 1;
        } else {
            // From S - 11 on, everything is literal; the control words' bits no longer matter,
            // but each word must still carry the bit that every control word has.
            while (op < c.outEnd) {
                if (control == 1) {
                    QLZ_REQUIRE(c.inEnd - ip >= 4, QLZ_ERROR_CORRUPT);
                    QLZ_REQUIRE(read_le32(ip) & CONTROL_SENTINEL, QLZ_ERROR_CORRUPT);
                    ip += CONTROL_WORD_BYTES;
                    control = CONTROL_SENTINEL;
                }
                QLZ_REQUIRE(ip < c.inEnd, QLZ_ERROR_CORRUPT);
                *op++ = *ip++;
                control >>= 1;
            }
            c.ip = ip;
            c.op = op;
            return QLZ_OK;
        }
    }
}

}  // namespace

QlzResult qlz_decompress_checked(const char* source, size_t sourceSize, void* destination,
                                 size_t destinationCapacity, size_t* decodedSize, char* scratch) {
    (void)scratch;  // level 3 without streaming buffer keeps no state between blocks
    *decodedSize = 0;
    size_t total = 0;
    size_t size = 0;
    QlzResult header = qlz_read_header(source, sourceSize, &total, &size);
    if (header != QLZ_OK || sourceSize == 0) return header;
    QLZ_REQUIRE(destinationCapacity >= size, QLZ_ERROR_DESTINATION_SMALL);

    const unsigned char* block = reinterpret_cast<const unsigned char*>(source);
    const size_t headerSize = qlz_header_size(source);
    unsigned char* out = static_cast<unsigned char*>(destination);
    if ((block[0] & FLAG_COMPRESSED) == 0) {
        QLZ_REQUIRE(total - headerSize == size, QLZ_ERROR_CORRUPT);
        if (size != 0) std::memcpy(out, block + headerSize, size);
        *decodedSize = size;
        return QLZ_OK;
    }
    QLZ_REQUIRE(size != 0 && total - headerSize >= MIN_PAYLOAD, QLZ_ERROR_CORRUPT);

    Cursor c{block + headerSize, block + total, out, out, out + size};
    QlzResult r = decode_fast(c);
    if (r == QLZ_OK) r = decode_careful(c);
    if (r == QLZ_OK) *decodedSize = size;
    return r;
}

size_t qlz_decompress(const char* source, void* destination, char* scratch) {
    size_t total = qlz_size_compressed(source);
    size_t size = qlz_size_decompressed(source);
    size_t decoded = 0;
    QlzResult r = qlz_decompress_checked(source, total, destination, size, &decoded, scratch);
    return r == QLZ_OK ? decoded : 0;
}

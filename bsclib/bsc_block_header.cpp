// The 24-byte block header: little-endian fields written and read byte by byte (no casts, so
// alignment and host byte order never matter), CRC-32 through zlib, and every validity rule
// checked in 64-bit arithmetic so that huge or negative lengths cannot overflow a comparison.
#include "bsclib/bsc_block_header.h"

#include <zlib.h>

#include "bsclib/bsc_block_header_require.h"
#include "bsclib/libbsc.h"

namespace {

void put_u32(unsigned char* out, uint32_t v) {
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v >> 16);
    out[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t get_u32(const unsigned char* in) {
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

// The LZP fields are both 0 (LZP not applied) or a real minimum length and hash size.
bool lzp_fields_valid(int minLen, int hashBits) {
    if (minLen == 0 && hashBits == 0) return true;
    return minLen >= 4 && minLen <= 255 && hashBits >= 10 && hashBits <= 28;
}

}  // namespace

uint32_t bsc_crc32(const unsigned char* data, int length) {
    uLong crc = crc32(0L, Z_NULL, 0);
    if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
    return static_cast<uint32_t>(crc);
}

int32_t bsc_mode_pack(int sorter, int lzpMinLen, int lzpHashBits) {
    return static_cast<int32_t>((static_cast<uint32_t>(sorter) & 0xFF) |
                                (static_cast<uint32_t>(lzpMinLen) & 0xFF) << 8 |
                                (static_cast<uint32_t>(lzpHashBits) & 0xFF) << 16);
}

int bsc_mode_sorter(int32_t mode) { return static_cast<int>(static_cast<uint32_t>(mode) & 0xFF); }

int bsc_mode_lzp_min_len(int32_t mode) {
    return static_cast<int>(static_cast<uint32_t>(mode) >> 8 & 0xFF);
}

int bsc_mode_lzp_hash_bits(int32_t mode) {
    return static_cast<int>(static_cast<uint32_t>(mode) >> 16 & 0xFF);
}

void bsc_header_write(unsigned char* out, int32_t blockLength, int32_t dataLength, int32_t mode,
                      int32_t primaryIndex, const unsigned char* payload) {
    put_u32(out, static_cast<uint32_t>(blockLength));
    put_u32(out + 4, static_cast<uint32_t>(dataLength));
    put_u32(out + 8, static_cast<uint32_t>(mode));
    put_u32(out + 12, static_cast<uint32_t>(primaryIndex));
    put_u32(out + 16, bsc_crc32(payload, blockLength - LIBBSC_HEADER_SIZE));
    put_u32(out + 20, bsc_crc32(out, 20));
}

int bsc_header_read(const unsigned char* in, BscBlockHeader* header) {
    BscBlockHeader h;
    h.blockLength = static_cast<int32_t>(get_u32(in));
    h.dataLength = static_cast<int32_t>(get_u32(in + 4));
    h.mode = static_cast<int32_t>(get_u32(in + 8));
    h.primaryIndex = static_cast<int32_t>(get_u32(in + 12));
    h.dataCrc = get_u32(in + 16);
    h.headerCrc = get_u32(in + 20);
    BSC_REQUIRE(h.headerCrc == bsc_crc32(in, 20));

    const int64_t blockLength = h.blockLength;
    const int64_t dataLength = h.dataLength;
    const int64_t primaryIndex = h.primaryIndex;
    BSC_REQUIRE(dataLength >= 0);
    BSC_REQUIRE(blockLength >= LIBBSC_HEADER_SIZE &&
                blockLength <= dataLength + LIBBSC_HEADER_SIZE);
    BSC_REQUIRE(primaryIndex >= 0 && primaryIndex <= dataLength);

    BSC_REQUIRE((static_cast<uint32_t>(h.mode) >> 24) == 0);
    // A stored block (mode 0) needs no more here; whether its lengths agree is a matter of its
    // payload, which bsc_decompress tests.
    if (h.mode != 0) {
        const int sorter = bsc_mode_sorter(h.mode);
        BSC_REQUIRE(sorter >= LIBBSC_BLOCKSORTER_ST3 && sorter <= LIBBSC_BLOCKSORTER_BWT);
        BSC_REQUIRE(lzp_fields_valid(bsc_mode_lzp_min_len(h.mode), bsc_mode_lzp_hash_bits(h.mode)));
    }
    *header = h;
    return LIBBSC_NO_ERROR;
}

// The 24-byte block header: four little-endian int32 fields (block length, data length, mode,
// primary index), the CRC-32 of the payload and the CRC-32 of the header's first 20 bytes.
// Every reader of untrusted blocks checks it through bsc_header_read.
#ifndef BSCLIB_BSC_BLOCK_HEADER_H
#define BSCLIB_BSC_BLOCK_HEADER_H

#include <cstdint>

struct BscBlockHeader {
    int32_t blockLength;
    int32_t dataLength;
    int32_t mode;
    int32_t primaryIndex;
    uint32_t dataCrc;
    uint32_t headerCrc;
};

// CRC-32 of zlib, gzip and PNG.
uint32_t bsc_crc32(const unsigned char* data, int length);

// mode: bits 0-7 the sorter code, 8-15 the LZP minimum length, 16-23 the LZP hash bits.
int32_t bsc_mode_pack(int sorter, int lzpMinLen, int lzpHashBits);
int bsc_mode_sorter(int32_t mode);
int bsc_mode_lzp_min_len(int32_t mode);
int bsc_mode_lzp_hash_bits(int32_t mode);

// Writes the header at out (24 bytes) for a payload of blockLength - 24 bytes; computes
// dataCrc over the payload, then headerCrc.
void bsc_header_write(unsigned char* out, int32_t blockLength, int32_t dataLength, int32_t mode,
                      int32_t primaryIndex, const unsigned char* payload);

// Reads 24 bytes and checks every rule of the header alone: headerCrc, mode, the lengths and
// the primary index in their ranges. dataCrc, and a stored block's payload length, are the
// payload's to check. LIBBSC_NO_ERROR or LIBBSC_DATA_CORRUPT.
int bsc_header_read(const unsigned char* in, BscBlockHeader* header);

#endif

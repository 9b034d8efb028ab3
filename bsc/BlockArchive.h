// The block archive's own records, little-endian and packed: the 8-byte archive header
// ("bsc#" and the block count) and the 10-byte header in front of every compressed block
// (the block's offset in the input, its record size and its contexts). Each record is moved
// through a byte array, never by casting, so layout and byte order hold on any host.
#pragma once

#include <cstdint>

constexpr int ArchiveHeaderSize = 8;
constexpr int BlockHeaderSize = 10;
constexpr int SignatureSize = 4;

extern const unsigned char ArchiveSignature[SignatureSize];  // "bsc#", no NUL

struct ArchiveHeader {
    int32_t blockCount;
};

struct BlockHeader {
    int64_t offset;      // position of the block's first byte in the input
    int8_t recordSize;   // 1, or the record size the block was reordered by
    int8_t contexts;     // 1 following, 2 preceding (the block was reversed)
};

int32_t ReadInt32(const unsigned char* bytes);
void WriteInt32(unsigned char* bytes, int32_t value);

bool HasArchiveSignature(const unsigned char* bytes);
void EncodeArchiveHeader(unsigned char* bytes, const ArchiveHeader& header);
ArchiveHeader DecodeArchiveHeader(const unsigned char* bytes);

void EncodeBlockHeader(unsigned char* bytes, const BlockHeader& header);
BlockHeader DecodeBlockHeader(const unsigned char* bytes);

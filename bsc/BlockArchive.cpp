// Readers and writers of the block archive's records; see BlockArchive.h.
#include "bsc/BlockArchive.h"

#include <cstring>

// Turns the archive's records into bytes and back with shifts, low byte first, so the host's byte
// order plays no part. The header functions check nothing: a reader calls HasArchiveSignature
// itself before trusting the decoded count.
const unsigned char ArchiveSignature[SignatureSize] = {'b', 's', 'c', '#'};

static uint64_t ReadUnsigned(const unsigned char* bytes, int count)
{
    uint64_t value = 0;
    // Runs from the last byte down so that the low byte is shifted in last: 02 01 00 00 gives
    // 0x0102, which is 258.
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

static void WriteUnsigned(unsigned char* bytes, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

int32_t ReadInt32(const unsigned char* bytes)
{
    // Narrowing through uint32_t first keeps the bit pattern, so FF FF FF FF comes back as -1.
    return static_cast<int32_t>(static_cast<uint32_t>(ReadUnsigned(bytes, 4)));
}

void WriteInt32(unsigned char* bytes, int32_t value)
{
    WriteUnsigned(bytes, static_cast<uint32_t>(value), 4);
}

bool HasArchiveSignature(const unsigned char* bytes)
{
    return std::memcmp(bytes, ArchiveSignature, SignatureSize) == 0;
}

void EncodeArchiveHeader(unsigned char* bytes, const ArchiveHeader& header)
{
    std::memcpy(bytes, ArchiveSignature, SignatureSize);
    WriteInt32(bytes + SignatureSize, header.blockCount);
}

ArchiveHeader DecodeArchiveHeader(const unsigned char* bytes)
{
    return ArchiveHeader{ReadInt32(bytes + SignatureSize)};
}

void EncodeBlockHeader(unsigned char* bytes, const BlockHeader& header)
{
    WriteUnsigned(bytes, static_cast<uint64_t>(header.offset), 8);
    bytes[8] = static_cast<unsigned char>(header.recordSize);
    bytes[9] = static_cast<unsigned char>(header.contexts);
}

BlockHeader DecodeBlockHeader(const unsigned char* bytes)
{
    BlockHeader header;
    header.offset = static_cast<int64_t>(ReadUnsigned(bytes, 8));
    // Through int8_t a stored byte of 200 becomes -56, which ReadBlock refuses as a record size
    // below 1.
    header.recordSize = static_cast<int8_t>(bytes[8]);
    header.contexts = static_cast<int8_t>(bytes[9]);
    return header;
}

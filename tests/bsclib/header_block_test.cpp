// The block header and the stored block: the 10-byte example byte for byte (CRCs computed
// apart with Python's zlib.crc32), the valid mode forms, a table of headers each breaking one
// rule, and bsc_block_info on all of them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "bsclib/bsc_block_header.h"
#include "bsclib/libbsc.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Shifting makes the byte order independent of the host: 34 is written as 22 00 00 00.
void put_le32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A header with the given fields, dataCrc 0 and a correct headerCrc (zlib's own crc32).
Bytes raw_header(int32_t blockLength, int32_t dataLength, int32_t mode, int32_t primaryIndex) {
    Bytes h(24, 0);
    put_le32(&h[0], static_cast<uint32_t>(blockLength));
    put_le32(&h[4], static_cast<uint32_t>(dataLength));
    put_le32(&h[8], static_cast<uint32_t>(mode));
    put_le32(&h[12], static_cast<uint32_t>(primaryIndex));
    // Has to come last, since headerCrc covers bytes 0 to 19, which hold all the other fields.
    // Because it is right, a refusal of such a header comes from a field and not from the
    // checksum.
    put_le32(&h[20], static_cast<uint32_t>(crc32(0L, h.data(), 20)));
    return h;
}

TEST(HeaderBlock, StoresTheTenByteExampleByteForByte) {
    // Little-endian fields: block length 0x22 = 34 = 24 + 10, data length 10, mode 0, primary
    // index 0, then dataCrc at byte 16, headerCrc at byte 20 and the payload at byte 24.
    const Bytes expected = {0x22, 0x00, 0x00, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0xc6, 0xc7, 0x84, 0xa6, 0xab, 0x6d, 0xc8, 0x8c,
                            '0',  '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9'};
    const Bytes data = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

    // The 0xEE fill makes any byte that bsc_store leaves unwritten show up in the comparison.
    Bytes apart(34, 0xEE);
    EXPECT_EQ(34, bsc_store(data.data(), apart.data(), 10));
    EXPECT_EQ(expected, apart);

    Bytes inPlace(34, 0xEE);
    // The data starts where the header will go, so bsc_store has to move it up 24 bytes before
    // writing the header. The result must match the one made apart.
    std::copy(data.begin(), data.end(), inPlace.begin());
    EXPECT_EQ(34, bsc_store(inPlace.data(), inPlace.data(), 10));
    EXPECT_EQ(expected, inPlace);

    int blockSize = 0, dataSize = 0;
    EXPECT_EQ(LIBBSC_NO_ERROR, bsc_block_info(expected.data(), 34, &blockSize, &dataSize));
    EXPECT_EQ(34, blockSize);
    EXPECT_EQ(10, dataSize);
}

TEST(HeaderBlock, CrcIsZlibs) {
    const unsigned char check[] = "123456789";
    // 0xCBF43926 is the well-known check value of CRC-32 for these nine digits. The length 9
    // leaves out the terminating NUL.
    EXPECT_EQ(0xCBF43926u, bsc_crc32(check, 9));
    EXPECT_EQ(0u, bsc_crc32(check, 0));
}

TEST(HeaderBlock, ModeFieldsPackAndUnpack) {
    // The sorter sits in the low byte, the minimum length in bits 8 to 15 and the hash bits from
    // bit 16: 4 + (128 << 8) + (16 << 16) = 0x00108004.
    const int32_t mode = bsc_mode_pack(LIBBSC_BLOCKSORTER_BWT, 128, 16);
    EXPECT_EQ(0x00108004, mode);
    EXPECT_EQ(LIBBSC_BLOCKSORTER_BWT, bsc_mode_sorter(mode));
    EXPECT_EQ(128, bsc_mode_lzp_min_len(mode));
    EXPECT_EQ(16, bsc_mode_lzp_hash_bits(mode));
}

TEST(HeaderBlock, WrittenHeaderReadsBack) {
    const Bytes payload = {1, 2, 3, 4, 5};
    Bytes block(29);
    // The payload must be in place before the header is written, because bsc_header_write computes
    // dataCrc over it.
    std::copy(payload.begin(), payload.end(), block.begin() + 24);
    bsc_header_write(block.data(), 29, 100, bsc_mode_pack(2, 4, 10), 77, block.data() + 24);
    BscBlockHeader h{};
    // ASSERT ends the test here on failure, as the field checks below mean nothing without a
    // header that was read.
    ASSERT_EQ(LIBBSC_NO_ERROR, bsc_header_read(block.data(), &h));
    EXPECT_EQ(29, h.blockLength);
    EXPECT_EQ(100, h.dataLength);
    EXPECT_EQ(bsc_mode_pack(2, 4, 10), h.mode);
    EXPECT_EQ(77, h.primaryIndex);
    EXPECT_EQ(static_cast<uint32_t>(crc32(0L, payload.data(), 5)), h.dataCrc);
    EXPECT_EQ(static_cast<uint32_t>(crc32(0L, block.data(), 20)), h.headerCrc);
}

// One row of a header table: the four numbers go to raw_header in this order, and name is printed
// when a check on the row fails.
struct HeaderCase {
    const char* name;
    int32_t blockLength;
    int32_t dataLength;
    int32_t mode;
    int32_t primaryIndex;
};

TEST(HeaderBlock, AcceptsEveryValidForm) {
    // Several rows sit exactly on a limit. A block may be as long as the stored form, 100 + 24 =
    // 124, and the primary index may equal the data length. 0x000A0404 holds the smallest LZP
    // settings, 10 hash bits with minimum length 4, and 0x001CFF04 the largest, 28 with 255.
    const HeaderCase cases[] = {
        {"stored", 124, 100, 0, 0},
        {"stored empty", 24, 0, 0, 0},
        // The header alone says nothing against these; bsc_decompress refuses them.
        {"stored block too short", 123, 100, 0, 0},
        {"stored block of 24 bytes", 24, 5, 0, 0},
        {"stored block with primary index", 124, 100, 0, 1},
        {"each sorter", 50, 100, 1, 0},
        {"order 5", 50, 100, 3, 100},
        {"bwt with lzp 128/16", 50, 100, 0x00108004, 3},
        {"lzp bounds low", 24, 100, 0x000A0404, 0},
        {"lzp bounds high", 124, 100, 0x001CFF04, 0},
        {"compressed as long as stored", 124, 100, 4, 0},
        {"largest data", 1000, INT32_MAX, 4, INT32_MAX},
    };
    for (const HeaderCase& c : cases) {
        const Bytes h = raw_header(c.blockLength, c.dataLength, c.mode, c.primaryIndex);
        BscBlockHeader out{};
        EXPECT_EQ(LIBBSC_NO_ERROR, bsc_header_read(h.data(), &out)) << c.name;
        int blockSize = 0, dataSize = 0;
        // Only the 24 header bytes exist here, though the lengths in them go up to 1000 and
        // beyond: bsc_block_info must answer without the payload.
        EXPECT_EQ(LIBBSC_NO_ERROR, bsc_block_info(h.data(), 24, &blockSize, &dataSize)) << c.name;
        EXPECT_EQ(c.blockLength, blockSize) << c.name;
        EXPECT_EQ(c.dataLength, dataSize) << c.name;
    }
}

TEST(HeaderBlock, RefusesEveryBrokenRule) {
    // Where a range is broken, the value is often the first one outside it: 125 against 100 + 24,
    // or index 101 against 100. For the huge stored length, INT32_MAX + 24 wraps to INT32_MIN + 23
    // in 32 bits, so a sum made in that width would seem to match. The minimum length 256 carries
    // into the next field: 0x00100004 + 0x10000 = 0x00110004, which reads as 17 hash bits with
    // minimum length 0.
    const HeaderCase cases[] = {
        {"mode bits 24-31 set", 50, 100, 0x01000004, 0},
        {"mode bit 31 set", 50, 100, static_cast<int32_t>(0x80000004u), 0},
        {"sorter 5", 50, 100, 5, 0},
        {"sorter 0 with lzp", 50, 100, 0x00108000, 0},
        {"lzp min 0 with hash", 50, 100, 0x00100004, 0},
        {"lzp min without hash", 50, 100, 0x00008004, 0},
        {"lzp min 3", 50, 100, 0x00100304, 0},
        {"lzp min 256 spills into hash", 50, 100, 0x00100004 + (256 << 8), 0},
        {"lzp hash 9", 50, 100, 0x00098004, 0},
        {"lzp hash 29", 50, 100, 0x001D8004, 0},
        {"block shorter than a header", 23, 100, 4, 0},
        {"negative block length", -1, 100, 4, 0},
        {"block longer than stored", 125, 100, 4, 0},
        {"negative data length", 24, -1, 4, 0},
        {"huge stored length wraps", INT32_MIN + 23, INT32_MAX, 0, 0},
        {"primary index past huge data", 1000, INT32_MAX - 1, 4, INT32_MAX},
        {"negative primary index", 50, 100, 4, -1},
        {"primary index past data", 50, 100, 4, 101},
        {"stored primary index past data", 124, 100, 0, 101},
    };
    for (const HeaderCase& c : cases) {
        const Bytes h = raw_header(c.blockLength, c.dataLength, c.mode, c.primaryIndex);
        BscBlockHeader out{};
        EXPECT_EQ(LIBBSC_DATA_CORRUPT, bsc_header_read(h.data(), &out)) << c.name;
        // No valid length is -7, so finding it again below proves that a refusal leaves the block
        // size output untouched.
        int blockSize = -7, dataSize = -7;
        EXPECT_EQ(LIBBSC_DATA_CORRUPT, bsc_block_info(h.data(), 24, &blockSize, &dataSize))
            << c.name;
        EXPECT_EQ(-7, blockSize) << c.name;
    }
}

// A CRC-32 detects every single-bit error, so a flip must be refused even where the changed field
// would still be valid, such as primary index 3 turning into 2.
TEST(HeaderBlock, RefusesEveryFlippedBitOfAValidHeader) {
    const Bytes valid = raw_header(50, 100, 0x00108004, 3);
    for (int bit = 0; bit < 24 * 8; bit++) {
        if (bit / 8 >= 16 && bit / 8 < 20) continue;  // dataCrc is checked over the payload
        Bytes h = valid;
        // Bit 13, for example, is bit 5 of byte 1, so that byte is XORed with 0x20.
        h[bit / 8] ^= static_cast<unsigned char>(1 << (bit % 8));
        BscBlockHeader out{};
        EXPECT_EQ(LIBBSC_DATA_CORRUPT, bsc_header_read(h.data(), &out)) << "bit " << bit;
    }
}

TEST(HeaderBlock, InfoAndStoreRefuseBadParameters) {
    const Bytes h = raw_header(124, 100, 0, 0);
    int blockSize = 0, dataSize = 0;
    // Fewer than 24 bytes is reported as LIBBSC_UNEXPECTED_EOB, apart from corrupt data, so a
    // caller can tell a short read from a damaged header.
    EXPECT_EQ(LIBBSC_UNEXPECTED_EOB, bsc_block_info(h.data(), 23, &blockSize, &dataSize));
    EXPECT_EQ(LIBBSC_UNEXPECTED_EOB, bsc_block_info(h.data(), 0, &blockSize, &dataSize));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_block_info(nullptr, 24, &blockSize, &dataSize));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_block_info(h.data(), 24, nullptr, &dataSize));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_block_info(h.data(), 24, &blockSize, nullptr));

    Bytes buffer(64);
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_store(buffer.data(), buffer.data(), -1));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_store(nullptr, buffer.data(), 4));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_store(buffer.data(), nullptr, 4));
    // The block length would be INT_MAX - 23 + 24, one more than an int can hold. The refusal must
    // come before any copying, as the buffer has just 64 bytes.
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_store(buffer.data(), buffer.data(), INT_MAX - 23));
}

}  // namespace

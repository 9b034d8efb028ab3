// bsc_decompress around a block: stored blocks restored apart and in place at the lengths
// that matter, and every refusal of the frame (short input, short output, broken header,
// failed dataCrc). Buffers are sized exactly, so the sanitizer build catches any stray access.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bsclib/bsc_block_header.h"
#include "bsclib/libbsc.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes random_bytes(int n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(static_cast<size_t>(n));
    for (unsigned char& c : b) c = static_cast<unsigned char>(rng());
    return b;
}

// Stored in place, as the tools do: the data at the start of a buffer 24 bytes longer.
Bytes stored_block(const Bytes& data) {
    Bytes block(data.size() + 24);
    std::copy(data.begin(), data.end(), block.begin());
    EXPECT_EQ(static_cast<int>(block.size()),
              bsc_store(block.data(), block.data(), static_cast<int>(data.size())));
    return block;
}

TEST(HeaderDecompress, StoredBlocksRoundTripApartAndInPlace) {
    for (int n : {0, 1, 24, 25, 4093, 1 << 20}) {
        const Bytes data = random_bytes(n, static_cast<unsigned>(n));
        const Bytes block = stored_block(data);

        Bytes output(static_cast<size_t>(n) + 1);  // never null, even for n = 0
        EXPECT_EQ(LIBBSC_NO_ERROR, bsc_decompress(block.data(), static_cast<int>(block.size()),
                                                  output.data(), n, LIBBSC_FEATURE_NONE))
            << n;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), output.begin())) << n;

        // The caller's block buffer: max(blockLength, dataLength) bytes, block at the start.
        Bytes buffer = block;
        EXPECT_EQ(LIBBSC_NO_ERROR,
                  bsc_decompress(buffer.data(), static_cast<int>(buffer.size()), buffer.data(),
                                 static_cast<int>(buffer.size()), LIBBSC_FEATURE_MULTITHREADING))
            << n;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin())) << n;
    }
}

TEST(HeaderDecompress, StoredThroughCompressWhenShort) {
    const Bytes data = random_bytes(24, 5);
    Bytes buffer(48);
    std::copy(data.begin(), data.end(), buffer.begin());
    ASSERT_EQ(48, bsc_compress(buffer.data(), buffer.data(), 24, 16, 128, 4, 0));
    EXPECT_EQ(stored_block(data), buffer);
}

TEST(HeaderDecompress, RefusesDamagedOrShortBlocks) {
    const Bytes data = random_bytes(100, 1);
    const Bytes block = stored_block(data);
    Bytes output(100);
    auto decompress = [&](const Bytes& b, int inputSize, int outputSize) {
        return bsc_decompress(b.data(), inputSize, output.data(), outputSize, 0);
    };
    EXPECT_EQ(LIBBSC_NO_ERROR, decompress(block, 124, 100));
    EXPECT_EQ(LIBBSC_DATA_CORRUPT, decompress(block, 123, 100)) << "input shorter than block";
    EXPECT_EQ(LIBBSC_DATA_CORRUPT, decompress(block, 23, 100)) << "input shorter than header";
    EXPECT_EQ(LIBBSC_DATA_CORRUPT, decompress(block, 0, 100));
    EXPECT_EQ(LIBBSC_DATA_CORRUPT, decompress(block, -5, 100));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, decompress(block, 124, 99)) << "output too short";

    Bytes payloadFlip = block;
    payloadFlip[24 + 57] ^= 0x10;
    EXPECT_EQ(LIBBSC_DATA_CORRUPT, decompress(payloadFlip, 124, 100)) << "dataCrc";
    int blockSize = 0, dataSize = 0;
    EXPECT_EQ(LIBBSC_NO_ERROR, bsc_block_info(payloadFlip.data(), 24, &blockSize, &dataSize))
        << "the header alone is still sound";

    Bytes crcFlip = block;
    crcFlip[18] ^= 0x01;
    EXPECT_EQ(LIBBSC_DATA_CORRUPT, decompress(crcFlip, 124, 100)) << "headerCrc";

    Bytes lengthFlip = block;
    lengthFlip[4] ^= 0x01;
    EXPECT_EQ(LIBBSC_DATA_CORRUPT, decompress(lengthFlip, 124, 100)) << "dataLength";

    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_decompress(nullptr, 124, output.data(), 100, 0));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_decompress(block.data(), 124, nullptr, 100, 0));
}

// Stored blocks that bsc_block_info lets pass, each with both CRCs right, whose payload does
// not fit their lengths: refused as corrupt data.
TEST(HeaderDecompress, RefusesStoredBlocksWhoseLengthsDisagree) {
    const Bytes data = random_bytes(100, 2);
    struct Case {
        const char* name;
        int32_t blockLength;
        int32_t dataLength;
        int32_t primaryIndex;
    };
    const Case cases[] = {
        {"payload a byte short of the data", 24 + 99, 100, 0},
        {"no payload for 5 bytes", 24, 5, 0},
        {"a primary index", 124, 100, 1},
    };
    for (const Case& c : cases) {
        Bytes block(static_cast<size_t>(c.blockLength));
        std::copy(data.begin(), data.begin() + (c.blockLength - 24), block.begin() + 24);
        bsc_header_write(block.data(), c.blockLength, c.dataLength, 0, c.primaryIndex,
                         block.data() + 24);
        int blockSize = 0, dataSize = 0;
        EXPECT_EQ(LIBBSC_NO_ERROR, bsc_block_info(block.data(), 24, &blockSize, &dataSize))
            << c.name;
        Bytes output(static_cast<size_t>(c.dataLength));
        EXPECT_EQ(LIBBSC_DATA_CORRUPT,
                  bsc_decompress(block.data(), c.blockLength, output.data(), c.dataLength, 0))
            << c.name;
    }
}

TEST(HeaderDecompress, EmptyBlockNeedsNoOutputBuffer) {
    const Bytes block = stored_block(Bytes());
    EXPECT_EQ(LIBBSC_NO_ERROR, bsc_decompress(block.data(), 24, nullptr, 0, 0));
}

TEST(HeaderDecompress, CompressedBlockRestoresApartAndInPlace) {
    // Words drawn at random: compressible, so the block carries a payload of its own.
    const char* words[] = {"block ", "sorting ", "header ", "payload ", "restores ", "in place. "};
    std::mt19937 rng(9);
    Bytes data;
    while (data.size() < 100000) {
        const char* w = words[rng() % 6];
        data.insert(data.end(), w, w + std::char_traits<char>::length(w));
    }
    const int n = static_cast<int>(data.size());
    Bytes block(data.size() + 24);
    std::copy(data.begin(), data.end(), block.begin());
    const int blockLength = bsc_compress(block.data(), block.data(), n, 16, 128, 4, 0);
    ASSERT_GT(blockLength, 24);
    ASSERT_LT(blockLength, n);
    block.resize(static_cast<size_t>(blockLength));

    Bytes apart(data.size());
    EXPECT_EQ(LIBBSC_NO_ERROR, bsc_decompress(block.data(), blockLength, apart.data(), n, 0));
    EXPECT_EQ(data, apart);

    Bytes buffer(data.size());
    std::copy(block.begin(), block.end(), buffer.begin());
    EXPECT_EQ(LIBBSC_NO_ERROR, bsc_decompress(buffer.data(), blockLength, buffer.data(), n, 0));
    EXPECT_EQ(data, buffer);
}

TEST(HeaderDecompress, CompressedBlockWithFailingCrcNeverReachesThePayload) {
    // A sound header of a BWT block whose payload does not match its dataCrc.
    Bytes block(24 + 10, 0x5A);
    bsc_header_write(block.data(), 34, 200, bsc_mode_pack(4, 0, 0), 7, block.data() + 24);
    block[30] ^= 0xFF;
    Bytes output(200);
    EXPECT_EQ(LIBBSC_DATA_CORRUPT, bsc_decompress(block.data(), 34, output.data(), 200, 0));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_decompress(block.data(), 34, output.data(), 199, 0));
}

}  // namespace

// The payload's lead: a block of another format version, or whose restored data does not match
// the CRC it carries, is refused as corrupt data even when both header CRCs fit.
#include <gtest/gtest.h>

#include "bsclib/bsc_block_header.h"
#include "bsclib/bsc_payload_format.h"
#include "bsclib/libbsc.h"
#include "tests/bsclib/stages_support.h"

namespace {

struct Compressed {
    Bytes data, block;
    BscBlockHeader header;
};

Compressed compressed(const Bytes& data, int hashBits, int minLen, int sorter) {
    Compressed c{data, {}, {}};
    int result;
    c.block = stages_compress(data, hashBits, minLen, sorter, 0, &result);
    EXPECT_GT(result, 0);
    EXPECT_EQ(LIBBSC_NO_ERROR, bsc_header_read(c.block.data(), &c.header));
    return c;
}

// The block with its payload byte at `at` (from the payload's start) set, the header refitted.
int decompress_with(const Compressed& c, size_t at, unsigned char value) {
    Bytes block = c.block;
    block[LIBBSC_HEADER_SIZE + at] = value;
    stages_reheader(block, c.header.dataLength, c.header.mode, c.header.primaryIndex);
    Bytes out;
    return stages_decompress(block, c.header.dataLength, &out);
}

TEST(EntropyPayload, LeadsWithItsVersionAndTheDataCrc) {
    const Compressed c = compressed(stages_text(30000, 4), 16, 128, 4);
    EXPECT_EQ(kBscPayloadVersion, c.block[LIBBSC_HEADER_SIZE]);
    EXPECT_EQ(bsc_crc32(c.data.data(), static_cast<int>(c.data.size())),
              bsc_payload_get_u32(c.block.data() + LIBBSC_HEADER_SIZE + 1));
}

TEST(EntropyPayload, AnotherVersionIsRefused) {
    const Compressed c = compressed(stages_text(30000, 4), 16, 128, 4);
    for (int version : {0, kBscPayloadVersion + 1, 255}) {
        EXPECT_EQ(LIBBSC_DATA_CORRUPT, decompress_with(c, 0, static_cast<unsigned char>(version)))
            << version;
    }
}

TEST(EntropyPayload, DataThatDoesNotMatchItsCrcIsRefused) {
    const Compressed cases[] = {
        compressed(stages_text(30000, 4), 16, 128, 4),
        compressed(stages_text_twice(16000, 5), 10, 4, 1),
        compressed(Bytes(2000, 'q'), 16, 16, 2),  // the tiny LZP remainder: no entropy stage
    };
    for (const Compressed& c : cases) {
        for (size_t at = 1; at < 5; ++at) {
            const unsigned char changed =
                static_cast<unsigned char>(c.block[LIBBSC_HEADER_SIZE + at] ^ 1);
            EXPECT_EQ(LIBBSC_DATA_CORRUPT, decompress_with(c, at, changed)) << at;
        }
    }
}

}  // namespace

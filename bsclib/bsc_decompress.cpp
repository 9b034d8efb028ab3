// Restoring a whole block: the header, dataCrc and, for a stored block, the agreement of its
// lengths are checked before any byte is decoded.
// A stored payload is moved down in place; a compressed one is first copied to the heap, so
// the payload decoder may write the caller's buffer freely even when it holds the input.
#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_block_header.h"
#include "bsclib/bsc_block_header_require.h"
#include "bsclib/bsc_payload.h"
#include "bsclib/libbsc.h"

int bsc_decompress(const unsigned char* input, int inputSize, unsigned char* output, int outputSize,
                   int features) {
    if (input == nullptr) return LIBBSC_BAD_PARAMETER;
    BSC_REQUIRE(inputSize >= LIBBSC_HEADER_SIZE);
    BscBlockHeader header;
    BSC_REQUIRE(bsc_header_read(input, &header) == LIBBSC_NO_ERROR);
    BSC_REQUIRE(inputSize >= header.blockLength);
    if (outputSize < header.dataLength) return LIBBSC_BAD_PARAMETER;
    // An empty block restores into any output, even none (an empty vector's data()).
    if (output == nullptr && header.dataLength > 0) return LIBBSC_BAD_PARAMETER;

    const unsigned char* payload = input + LIBBSC_HEADER_SIZE;
    const int payloadLength = header.blockLength - LIBBSC_HEADER_SIZE;
    BSC_REQUIRE(bsc_crc32(payload, payloadLength) == header.dataCrc);

    if (header.mode == 0) {
        // The data stands verbatim behind the header, so the lengths must agree; a stored block
        // has no primary index.
        BSC_REQUIRE(header.blockLength == header.dataLength + LIBBSC_HEADER_SIZE);
        BSC_REQUIRE(header.primaryIndex == 0);
        if (header.dataLength > 0) {
            std::memmove(output, payload, static_cast<size_t>(header.dataLength));
        }
        return LIBBSC_NO_ERROR;
    }
    unsigned char* copy =
        static_cast<unsigned char*>(std::malloc(static_cast<size_t>(payloadLength) + 1));
    if (copy == nullptr) return LIBBSC_NOT_ENOUGH_MEMORY;
    std::memcpy(copy, payload, static_cast<size_t>(payloadLength));
    const int result = bsc_payload_decode(copy, header, output, features);
    std::free(copy);
    return result;
}

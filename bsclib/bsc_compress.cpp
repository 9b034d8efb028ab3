// The compressing pipeline: the data's CRC, LZP (kept only when it shrinks the block), the
// block sorter, the entropy coder, the header. The block to sort is staged at the start of the
// caller's buffer (so input may be output) and sorted there in place with 4 bytes per byte of
// workspace; the entropy coder's buffers are allocated only once that workspace is freed.
// Peak: about 5 bytes per block byte, the caller's buffer included (6 while LZP runs with a
// large table).
#include <climits>
#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_block_header.h"
#include "bsclib/bsc_bwt.h"
#include "bsclib/bsc_entropy.h"
#include "bsclib/bsc_lzp.h"
#include "bsclib/bsc_payload_format.h"
#include "bsclib/bsc_st.h"
#include "bsclib/libbsc.h"

namespace {

bool lzp_parameters_valid(int hashBits, int minLen) {
    if (hashBits == 0 && minLen == 0) return true;
    return minLen >= 4 && minLen <= 255 && hashBits >= 10 && hashBits <= 28;
}

// LZP from input into the start of output. Returns the stream's length, or 0 when LZP gave
// up (output then holds nothing yet), or LIBBSC_NOT_ENOUGH_MEMORY.
int stage_lzp(const unsigned char* input, unsigned char* output, int n, int hashBits, int minLen) {
    unsigned char* stream = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(n)));
    if (stream == nullptr) return LIBBSC_NOT_ENOUGH_MEMORY;
    int length = bsc_lzp_encode(input, n, stream, hashBits, minLen);
    if (length > 0) std::memcpy(output, stream, static_cast<size_t>(length));
    if (length == LIBBSC_NOT_COMPRESSIBLE) length = 0;
    std::free(stream);
    return length;
}

// Sorts block[0..m) in place and writes the body (the sample rows of the Burrows-Wheeler
// sorter, then the entropy-coded block; at most capacity bytes, which may overlap block).
// Returns the body length, the primary index through primaryIndex, or an error code.
int sort_and_code(unsigned char* block, int m, unsigned char* body, int capacity, int sorter,
                  int features, int* primaryIndex) {
    uint32_t sampleRows[kBscBwtMaxSamples];
    int samples = 0;
    if (sorter == LIBBSC_BLOCKSORTER_BWT) {
        samples = bsc_bwt_sample_count(m);
        *primaryIndex = bsc_bwt_encode(block, m, sampleRows, features);
    } else {
        *primaryIndex = bsc_st_encode(block, m, sorter + 2, features);
    }
    if (*primaryIndex < 0) return *primaryIndex;
    const int sampleBytes = samples * 4;
    if (capacity <= sampleBytes) return LIBBSC_NOT_COMPRESSIBLE;
    // The coder may write over the block: it reads all of it before writing.
    const int length =
        bsc_entropy_encode(block, m, body + sampleBytes, capacity - sampleBytes, features);
    if (length > 0) {
        for (int k = 0; k < samples; ++k) bsc_payload_put_u32(body + 4 * k, sampleRows[k]);
    }
    return length > 0 ? sampleBytes + length : length;
}

}  // namespace

int bsc_compress(const unsigned char* input, unsigned char* output, int n, int lzpHashSize,
                 int lzpMinLen, int blockSorter, int features) {
    if (input == nullptr || output == nullptr || n < 0 || n > INT_MAX - LIBBSC_HEADER_SIZE) {
        return LIBBSC_BAD_PARAMETER;
    }
    if (blockSorter < LIBBSC_BLOCKSORTER_ST3 || blockSorter > LIBBSC_BLOCKSORTER_BWT) {
        return LIBBSC_BAD_PARAMETER;
    }
    if (!lzp_parameters_valid(lzpHashSize, lzpMinLen)) return LIBBSC_BAD_PARAMETER;
    if (n < LIBBSC_HEADER_SIZE + 1) return bsc_store(input, output, n);

    // Taken before LZP or the copy below may overwrite the input.
    const uint32_t dataCrc = bsc_crc32(input, n);
    int m = 0;
    if (lzpMinLen != 0) {
        m = stage_lzp(input, output, n, lzpHashSize, lzpMinLen);
        if (m < 0) return m;
    }
    const bool lzp = m > 0;
    if (!lzp) {
        m = n;
        if (input != output) std::memcpy(output, input, static_cast<size_t>(n));
    }

    // From here on the block is output[0..m); input is not read again.
    unsigned char* payload = output + LIBBSC_HEADER_SIZE;
    const int lengthField = lzp ? kBscLzpLengthSize : 0;
    unsigned char* body = payload + kBscPayloadLeadSize + lengthField;
    const int capacity = n - 1 - kBscPayloadLeadSize - lengthField;  // the block ends below n + 24
    int sorter = blockSorter;
    int primaryIndex = 0;
    int bodyLength;
    if (lzp && m <= kBscTinyRemainder) {
        sorter = LIBBSC_BLOCKSORTER_BWT;
        bodyLength = m <= capacity ? m : LIBBSC_NOT_COMPRESSIBLE;
        if (bodyLength > 0) std::memmove(body, output, static_cast<size_t>(m));
    } else {
        bodyLength = sort_and_code(output, m, body, capacity, sorter, features, &primaryIndex);
    }
    if (bodyLength < 0) return bodyLength;

    payload[0] = static_cast<unsigned char>(kBscPayloadVersion);
    bsc_payload_put_u32(payload + 1, dataCrc);
    if (lzp) bsc_payload_put_u32(payload + kBscPayloadLeadSize, static_cast<uint32_t>(m));
    const int blockLength = LIBBSC_HEADER_SIZE + kBscPayloadLeadSize + lengthField + bodyLength;
    const int32_t mode = bsc_mode_pack(sorter, lzp ? lzpMinLen : 0, lzp ? lzpHashSize : 0);
    bsc_header_write(output, blockLength, n, mode, primaryIndex, payload);
    return blockLength;
}

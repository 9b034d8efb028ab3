// The compressing pipeline: LZP (kept only when it shrinks the block), the block sorter, the
// entropy coder, the header. The input is consumed into one work buffer first, so the caller's
// buffer is free for the rest and input may be output; with the sorter's 4 bytes per byte of
// workspace the peak stays at 6 bytes per block byte, the caller's buffer included.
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

// Sorts work[0..m) and entropy-codes it into body (at most capacity bytes); work holds n
// bytes and scratch (the caller's buffer) at least m. Returns the body length, the primary
// index through primaryIndex, or an error code.
int sort_and_code(unsigned char* work, int m, unsigned char* scratch, unsigned char* body,
                  int capacity, int sorter, int features, int* primaryIndex) {
    if (sorter == LIBBSC_BLOCKSORTER_BWT) {
        *primaryIndex = bsc_bwt_encode(work, m);
        if (*primaryIndex < 0) return *primaryIndex;
        return bsc_entropy_encode(work, m, body, capacity, features);
    }
    // The sort transform cannot run in place: it writes into scratch, coded back into work.
    *primaryIndex = bsc_st_encode(work, scratch, m, sorter + 2);
    if (*primaryIndex < 0) return *primaryIndex;
    const int length = bsc_entropy_encode(scratch, m, work, capacity, features);
    if (length > 0) std::memcpy(body, work, static_cast<size_t>(length));
    return length;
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

    unsigned char* work = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(n)));
    if (work == nullptr) return LIBBSC_NOT_ENOUGH_MEMORY;
    bool lzp = lzpMinLen != 0;
    int m = n;
    if (lzp) {
        m = bsc_lzp_encode(input, n, work, lzpHashSize, lzpMinLen);
        if (m == LIBBSC_NOT_ENOUGH_MEMORY) {
            std::free(work);
            return m;
        }
        lzp = m > 0;
    }
    if (!lzp) {
        m = n;
        std::memcpy(work, input, static_cast<size_t>(n));
    }

    // From here on input is not read again.
    unsigned char* payload = output + LIBBSC_HEADER_SIZE;
    const int lengthField = lzp ? kBscLzpLengthSize : 0;
    unsigned char* body = payload + lengthField;
    const int capacity = n - 1 - lengthField;  // the block must end below n + 24
    int sorter = blockSorter;
    int primaryIndex = 0;
    int bodyLength;
    if (lzp && m <= kBscTinyRemainder) {
        sorter = LIBBSC_BLOCKSORTER_BWT;
        bodyLength = m <= capacity ? m : LIBBSC_NOT_COMPRESSIBLE;
        if (bodyLength > 0) std::memcpy(body, work, static_cast<size_t>(m));
    } else {
        bodyLength = sort_and_code(work, m, output, body, capacity, sorter, features, &primaryIndex);
    }
    std::free(work);
    if (bodyLength < 0) return bodyLength;

    if (lzp) bsc_payload_put_u32(payload, static_cast<uint32_t>(m));
    const int blockLength = LIBBSC_HEADER_SIZE + lengthField + bodyLength;
    const int32_t mode = bsc_mode_pack(sorter, lzp ? lzpMinLen : 0, lzp ? lzpHashSize : 0);
    bsc_header_write(output, blockLength, n, mode, primaryIndex, payload);
    return blockLength;
}

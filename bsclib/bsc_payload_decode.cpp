// Decoding a compressed payload, the pipeline backwards: entropy decoding into the output
// buffer, the inverse sorter in place there, then LZP from a copy of its stream, and last the
// CRC of the restored data. The version is checked first, and every length in the payload
// against the header before it is used.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_block_header_require.h"
#include "bsclib/bsc_bwt.h"
#include "bsclib/bsc_entropy.h"
#include "bsclib/bsc_lzp.h"
#include "bsclib/bsc_payload.h"
#include "bsclib/bsc_payload_format.h"
#include "bsclib/bsc_st.h"
#include "bsclib/libbsc.h"

namespace {

// The stages after the payload's lead; the CRC is checked by the caller.
int decode_stages(const unsigned char* payload, int payloadSize, const BscBlockHeader& header,
                  unsigned char* output, int features) {
    const int n = header.dataLength;
    const int sorter = bsc_mode_sorter(header.mode);
    const int minLen = bsc_mode_lzp_min_len(header.mode);
    const int hashBits = bsc_mode_lzp_hash_bits(header.mode);
    const bool lzp = minLen != 0;
    const unsigned char* body = payload;
    int bodySize = payloadSize;
    int m = n;
    if (lzp) {
        BSC_REQUIRE(bodySize >= kBscLzpLengthSize);
        const uint32_t length = bsc_payload_get_u32(payload);
        BSC_REQUIRE(length >= 1 && length < static_cast<uint32_t>(n));
        m = static_cast<int>(length);
        body += kBscLzpLengthSize;
        bodySize -= kBscLzpLengthSize;
        if (m <= kBscTinyRemainder) {
            BSC_REQUIRE(sorter == LIBBSC_BLOCKSORTER_BWT && header.primaryIndex == 0);
            BSC_REQUIRE(bodySize == m);
            return bsc_lzp_decode(body, m, output, n, hashBits, minLen);
        }
    }

    uint32_t sampleRows[kBscBwtMaxSamples];
    int samples = 0;
    if (sorter == LIBBSC_BLOCKSORTER_BWT) {
        samples = bsc_bwt_sample_count(m);
        BSC_REQUIRE(bodySize >= 4 * samples);
        for (int k = 0; k < samples; ++k) sampleRows[k] = bsc_payload_get_u32(body + 4 * k);
        body += 4 * samples;
        bodySize -= 4 * samples;
    }
    int result = bsc_entropy_decode(body, bodySize, output, m, features);
    if (result != LIBBSC_NO_ERROR) return result;
    result = sorter == LIBBSC_BLOCKSORTER_BWT
                 ? bsc_bwt_decode(output, m, header.primaryIndex, sampleRows, features)
                 : bsc_st_decode(output, m, sorter + 2, header.primaryIndex);
    if (result != LIBBSC_NO_ERROR || !lzp) return result;

    unsigned char* stream = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(m)));
    if (stream == nullptr) return LIBBSC_NOT_ENOUGH_MEMORY;
    std::memcpy(stream, output, static_cast<size_t>(m));
    result = bsc_lzp_decode(stream, m, output, n, hashBits, minLen);
    std::free(stream);
    return result;
}

}  // namespace

int bsc_payload_decode(const unsigned char* payload, const BscBlockHeader& header,
                       unsigned char* output, int features) {
    const int payloadSize = header.blockLength - LIBBSC_HEADER_SIZE;
    BSC_REQUIRE(payloadSize >= kBscPayloadLeadSize && payload[0] == kBscPayloadVersion);
    const uint32_t dataCrc = bsc_payload_get_u32(payload + 1);
    const int result = decode_stages(payload + kBscPayloadLeadSize,
                                     payloadSize - kBscPayloadLeadSize, header, output, features);
    if (result != LIBBSC_NO_ERROR) return result;
    BSC_REQUIRE(bsc_crc32(output, header.dataLength) == dataCrc);
    return LIBBSC_NO_ERROR;
}

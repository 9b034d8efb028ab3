// The payload of a compressed block (mode other than 0), after the 24-byte header:
//   uint8 kBscPayloadVersion, then the CRC-32 (uint32 LE) of the block's data as it was
//   given to bsc_compress, which the decoder checks once every stage has run;
//   LZP applied: uint32 LE, the LZP stream's length m (0 < m < dataLength), then the body;
//   LZP not applied: the body alone, and m = dataLength.
// The body is m bytes verbatim when LZP left at most kBscTinyRemainder bytes (the mode then
// says sorter 4 and the primary index is 0). Else it is, for the Burrows-Wheeler sorter,
// bsc_bwt_sample_count(m) uint32 LE sample rows, and then, for every sorter, the entropy-coded
// output of the sorter run over those m bytes (bsc_entropy.h). The LZP stream carries its own
// escape byte. A payload of any other version is refused as corrupt.
#ifndef BSCLIB_BSC_PAYLOAD_FORMAT_H
#define BSCLIB_BSC_PAYLOAD_FORMAT_H

#include <cstdint>

constexpr int kBscPayloadVersion = 1;
constexpr int kBscPayloadLeadSize = 5;  // the version and the data's CRC
constexpr int kBscLzpLengthSize = 4;
constexpr int kBscTinyRemainder = 24;

inline void bsc_payload_put_u32(unsigned char* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> 8 * i);
}

inline uint32_t bsc_payload_get_u32(const unsigned char* in) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | in[i];
    return v;
}

#endif

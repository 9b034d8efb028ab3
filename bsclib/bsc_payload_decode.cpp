// Placeholder until the compressing stages land: no compressed payload is understood yet.
#include "bsclib/bsc_payload.h"
#include "bsclib/libbsc.h"

int bsc_payload_decode(const unsigned char* payload, const BscBlockHeader& header,
                       unsigned char* output, int features) {
    (void)payload;
    (void)header;
    (void)output;
    (void)features;
    return LIBBSC_DATA_CORRUPT;
}

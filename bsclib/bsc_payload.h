// Decoding of a compressed payload (mode other than 0), once the header and dataCrc have been
// checked by bsc_decompress.
#ifndef BSCLIB_BSC_PAYLOAD_H
#define BSCLIB_BSC_PAYLOAD_H

#include "bsclib/bsc_block_header.h"

// payload: header.blockLength - 24 bytes, already copied out of the output buffer, so that
// output (header.dataLength bytes) may be written freely. LIBBSC_NO_ERROR, LIBBSC_DATA_CORRUPT
// or LIBBSC_NOT_ENOUGH_MEMORY.
int bsc_payload_decode(const unsigned char* payload, const BscBlockHeader& header,
                       unsigned char* output, int features);

#endif

// Block lengths from a header alone, so a reader can size its buffers before reading the
// payload. The header is checked in full; dataCrc waits for bsc_decompress.
#include "bsclib/bsc_block_header.h"
#include "bsclib/libbsc.h"

int bsc_block_info(const unsigned char* blockHeader, int headerSize, int* pBlockSize,
                   int* pDataSize) {
    if (blockHeader == nullptr || pBlockSize == nullptr || pDataSize == nullptr) {
        return LIBBSC_BAD_PARAMETER;
    }
    if (headerSize < LIBBSC_HEADER_SIZE) return LIBBSC_UNEXPECTED_EOB;
    BscBlockHeader header;
    if (bsc_header_read(blockHeader, &header) != LIBBSC_NO_ERROR) return LIBBSC_DATA_CORRUPT;
    *pBlockSize = header.blockLength;
    *pDataSize = header.dataLength;
    return LIBBSC_NO_ERROR;
}

// The stored block: the data moved 24 bytes up (memmove, so input may be the output buffer)
// behind a header of mode 0. Plendrix writes it into archives, so its bytes are fixed.
#include <climits>
#include <cstring>

#include "bsclib/bsc_block_header.h"
#include "bsclib/libbsc.h"

int bsc_store(const unsigned char* input, unsigned char* output, int n) {
    if (input == nullptr || output == nullptr || n < 0) return LIBBSC_BAD_PARAMETER;
    if (n > INT_MAX - LIBBSC_HEADER_SIZE) return LIBBSC_BAD_PARAMETER;
    std::memmove(output + LIBBSC_HEADER_SIZE, input, static_cast<size_t>(n));
    bsc_header_write(output, n + LIBBSC_HEADER_SIZE, n, 0, 0, output + LIBBSC_HEADER_SIZE);
    return n + LIBBSC_HEADER_SIZE;
}

// Byte reversal of a block in place: the caller reverses a block whose preceding contexts
// predict better, so that the block sorter, which sorts by following contexts, sees them.
#include <algorithm>

#include "bsclib/libbsc.h"

int bsc_reverse_block(unsigned char* T, int n, int features) {
    (void)features;
    if (T == nullptr || n < 0) return LIBBSC_BAD_PARAMETER;
    std::reverse(T, T + n);
    return LIBBSC_NO_ERROR;
}

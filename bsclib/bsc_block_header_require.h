// The one check of untrusted block bytes: every test the block readers make goes through
// BSC_REQUIRE, so each refusal is visible and returns the bad-data code at once.
#ifndef BSCLIB_BSC_BLOCK_HEADER_REQUIRE_H
#define BSCLIB_BSC_BLOCK_HEADER_REQUIRE_H

#include "bsclib/libbsc.h"

#define BSC_REQUIRE(condition)                   \
    do {                                         \
        if (__builtin_expect(!(condition), 0)) { \
            return LIBBSC_DATA_CORRUPT;          \
        }                                        \
    } while (0)

#endif

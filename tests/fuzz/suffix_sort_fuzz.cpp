// Fuzz target of the parallel suffix sorter: the first byte picks 1 to 8 threads, the rest
// (at most 1 KiB) is the text; the suffix array must be libdivsufsort's.
#include <divsufsort.h>
#include <omp.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bsclib/bsc_suffix_sort.h"
#include "bsclib/libbsc.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr size_t LargestText = 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size - 1 > LargestText)
        return 0;
    const int n = static_cast<int>(size - 1);
    const uint8_t* text = data + 1;
    omp_set_num_threads(1 + data[0] % 8);
    std::vector<int32_t> expected(size), actual(size, -1);
    if (n > 0)
        FUZZ_CHECK(divsufsort(text, expected.data(), n) == 0);
    FUZZ_CHECK(bsc_suffix_sort_parallel(text, actual.data(), n) == LIBBSC_NO_ERROR);
    for (int i = 0; i < n; ++i)
        FUZZ_CHECK(actual[i] == expected[i]);
    return 0;
}

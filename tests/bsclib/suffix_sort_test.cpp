// The parallel suffix sorter gives libdivsufsort's suffix array on a table of awkward inputs,
// whatever the number of threads; the Burrows-Wheeler transform with the multithreading
// feature is the same block, primary index and sample rows as without.
#include <divsufsort.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <string>
#include <vector>

#include "bsclib/bsc_bwt.h"
#include "bsclib/bsc_suffix_sort.h"
#include "bsclib/libbsc.h"
#include "tests/bsclib/stages_support.h"

namespace {

struct SortInput {
    std::string name;
    Bytes data;
};

Bytes periodic(size_t length, size_t period, uint32_t seed) {
    const Bytes unit = entropy_random_bytes(period, seed);
    Bytes out(length);
    for (size_t i = 0; i < length; ++i) out[i] = unit[i % period];
    return out;
}

// a, ab, aba, abaab, ...: every prefix repeats, the classic hard case for suffix sorting.
Bytes fibonacci(size_t length) {
    Bytes a{'a'}, b{'a', 'b'};
    while (b.size() < length) {
        Bytes next = b;
        next.insert(next.end(), a.begin(), a.end());
        a = b;
        b = next;
    }
    b.resize(length);
    return b;
}

Bytes runs(size_t length, uint32_t seed) {
    const Bytes noise = entropy_random_bytes(length, seed);
    Bytes out(length);
    unsigned char c = 0;
    for (size_t i = 0; i < length; ++i) {
        if (noise[i] < 8) c = noise[(i + 1) % length];  // runs of about 32 bytes
        out[i] = c;
    }
    return out;
}

Bytes two_values(size_t length, unsigned char low, unsigned char high, uint32_t seed) {
    Bytes out = entropy_random_bytes(length, seed);
    for (unsigned char& c : out) c = (c & 1) ? high : low;
    return out;
}

Bytes repeated_block(size_t length, size_t unit, uint32_t seed) {
    Bytes out = periodic(length, unit, seed);
    out[length / 2] ^= 1;  // one change breaks the period halfway
    return out;
}

Bytes copies(const Bytes& unit, int times) {
    Bytes out;
    for (int k = 0; k < times; ++k) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// Random bits whose first part comes back at the end: many short groups of equal names, at
// first more than the doubling can list in the array's spare room.
Bytes bits_with_copy(size_t length, size_t copied, uint32_t seed) {
    Bytes out = two_values(length, 'a', 'b', seed);
    out.insert(out.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(copied));
    return out;
}

// Three copies of a text, each changed at its own place: copied stretches that end in a pair,
// in a group of three, and at the end of the text.
Bytes three_changed_copies(size_t length, uint32_t seed) {
    Bytes out = copies(stages_text(length, seed), 3);
    out[length / 3] ^= 1;
    out[length + length / 2] ^= 2;
    out[2 * length + 2 * length / 3] ^= 4;
    return out;
}

Bytes ending_with(Bytes in, unsigned char last) {
    in.back() = last;
    return in;
}

std::vector<SortInput> sort_inputs() {
    std::vector<SortInput> inputs = {
        {"empty", {}},
        {"one byte", {'x'}},
        {"two bytes up", {'a', 'b'}},
        {"two bytes down", {'b', 'a'}},
        {"two equal", {0, 0}},
        {"all zero", Bytes(100000, 0)},
        {"all 0xFF", Bytes(70001, 0xFF)},
        {"zero then 0xFF", two_values(50000, 0x00, 0xFF, 1)},
        {"0xFF, zero at the end", ending_with(Bytes(40000, 0xFF), 0)},
        {"period 2", periodic(100000, 2, 2)},
        {"period 2, long enough to go to libdivsufsort", periodic(300000, 2, 15)},
        {"period 2 with more than 2^20 B* suffixes", periodic(5 << 19, 2, 18)},
        {"period 3", periodic(99999, 3, 3)},
        {"period 7", periodic(123457, 7, 4)},
        {"period 64", periodic(200000, 64, 5)},
        {"period 1000", periodic(300000, 1000, 6)},
        {"long repeat", repeated_block(400000, 65536, 7)},
        {"four copies of a text, for libdivsufsort", copies(stages_text(300000, 16), 4)},
        {"fibonacci", fibonacci(200000)},
        {"runs", runs(200000, 8)},
        {"random", entropy_random_bytes(300000, 9)},
        {"random bits", two_values(300000, 'a', 'b', 10)},
        {"random bits, a third copied", bits_with_copy(200000, 100000, 17)},
        {"a text three times, each copy changed once", three_changed_copies(100000, 19)},
        {"text", stages_text(500000, 11)},
        {"text twice", stages_text_twice(300000, 12)},
        // around the classification's 64-byte chunk alignment and its 1 MiB chunks
        {"text 2 MiB + 65", stages_text((2 << 20) + 65, 13)},
        {"random 1 MiB - 1", entropy_random_bytes((1 << 20) - 1, 14)},
    };
    for (const size_t n : {3, 4, 5, 63, 64, 65, 127, 129}) {
        inputs.push_back({"text " + std::to_string(n), stages_text(n, 20 + static_cast<uint32_t>(n))});
        inputs.push_back({"period 2 of " + std::to_string(n), periodic(n, 2, 40 + static_cast<uint32_t>(n))});
    }
    // around the induction's block of 2^15 slots per thread
    for (const size_t n : {(1u << 15) - 1, 1u << 15, (1u << 15) + 1, 3u << 15, (7u << 15) + 1}) {
        inputs.push_back({"text " + std::to_string(n), stages_text(n, 60 + static_cast<uint32_t>(n))});
    }
    return inputs;
}

const int kThreads[] = {1, 2, 3, 7, 16};

std::vector<int32_t> divsufsort_array(const Bytes& in) {
    std::vector<int32_t> sa(in.size());
    if (in.empty()) return sa;
    EXPECT_EQ(0, divsufsort(in.data(), sa.data(), static_cast<saidx_t>(in.size())));
    return sa;
}

TEST(SuffixSort, SameArrayAsDivsufsortOnEveryThreadCount) {
    const int saved = omp_get_max_threads();
    for (const SortInput& input : sort_inputs()) {
        const std::vector<int32_t> expected = divsufsort_array(input.data);
        for (const int threads : kThreads) {
            omp_set_num_threads(threads);
            std::vector<int32_t> actual(input.data.size(), -1);
            ASSERT_EQ(LIBBSC_NO_ERROR, bsc_suffix_sort_parallel(input.data.data(), actual.data(),
                                                                static_cast<int>(input.data.size())))
                << input.name;
            ASSERT_EQ(expected, actual) << input.name << " on " << threads << " threads";
        }
    }
    omp_set_num_threads(saved);
}

struct Transformed {
    Bytes block;
    int primaryIndex;
    std::vector<uint32_t> sampleRows;
};

Transformed transform(const Bytes& in, int features) {
    const int n = static_cast<int>(in.size());
    Transformed t{in, 0, std::vector<uint32_t>(static_cast<size_t>(bsc_bwt_sample_count(n)) + 1)};
    t.primaryIndex = bsc_bwt_encode(t.block.data(), n, t.sampleRows.data(), features);
    return t;
}

// Long enough for the parallel sorter to run inside the transform.
TEST(SuffixSort, TransformIsTheSameWithTheMultithreadingFeature) {
    const int saved = omp_get_max_threads();
    const Bytes inputs[] = {stages_text(kBscParallelSortMinimum + 12345, 30),
                            periodic(kBscParallelSortMinimum * 2, 5, 31)};
    for (const Bytes& in : inputs) {
        const Transformed serial = transform(in, LIBBSC_FEATURE_NONE);
        ASSERT_GT(serial.primaryIndex, 0);
        for (const int threads : kThreads) {
            omp_set_num_threads(threads);
            const Transformed parallel = transform(in, LIBBSC_FEATURE_MULTITHREADING);
            EXPECT_EQ(serial.primaryIndex, parallel.primaryIndex) << threads;
            EXPECT_EQ(serial.sampleRows, parallel.sampleRows) << threads;
            EXPECT_TRUE(serial.block == parallel.block) << threads;
        }
    }
    omp_set_num_threads(saved);
}

}  // namespace

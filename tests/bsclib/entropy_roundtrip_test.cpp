// Round trips of the entropy stage over a table of inputs, in both modes, and the refusal to
// write past a too-small output: -3, with the bytes beyond the capacity left untouched.
#include <gtest/gtest.h>

#include <string>

#include "bsclib/bsc_entropy.h"
#include "bsclib/libbsc.h"
#include "tests/bsclib/entropy_support.h"

namespace {

// Encodes a table of named inputs and expects the decoder to return the same bytes, then checks
// how small the result is and how the encoder behaves when its output is too short. The inputs
// function builds the table, and each parameterized test runs once for every features value from 0
// to 3. Bytes of a known value behind the output buffers reveal a write past the end. A last test
// passes bad arguments directly.
struct Input {
    std::string name;
    Bytes bytes;
};

Bytes repeated(size_t length, unsigned char value) { return Bytes(length, value); }

// Three copies give 768 bytes in which no two neighbours are equal, the opposite of the long runs.
Bytes all_values(int copies) {
    Bytes out;
    for (int c = 0; c < copies; c++) {
        for (int v = 0; v < 256; v++) out.push_back(static_cast<unsigned char>(v));
    }
    return out;
}

// Runs of every length from 1 upwards over a few byte values: stresses the run contexts.
Bytes growing_runs(size_t length) {
    Bytes out;
    for (size_t run = 1; out.size() < length; run++) {
        for (size_t i = 0; i < run && out.size() < length; i++) {
            // The letter changes with each run, so neighbouring runs cannot merge: b, cc, zzz,
            // aaaa, bbbbb. For 100000 bytes the last run is the 447th, cut to 319 bytes.
            out.push_back(static_cast<unsigned char>("abcz"[run % 4]));
        }
    }
    return out;
}

std::vector<Input> inputs() {
    std::vector<Input> v;
    v.push_back({"empty", {}});
    v.push_back({"one_byte", {'x'}});
    v.push_back({"two_bytes", {0xFF, 0x00}});
    v.push_back({"zero_megabyte", repeated(1 << 20, 0)});
    v.push_back({"ff_megabyte", repeated(1 << 20, 0xFF)});
    v.push_back({"all_values", all_values(3)});
    v.push_back({"random", entropy_random_bytes(200000, 7)});
    v.push_back({"bwt_of_text", entropy_bwt_of(entropy_generated_text(300000, 1))});
    v.push_back({"growing_runs", growing_runs(100000)});
    // Short inputs of every length around the coder's flush.
    for (size_t n : {3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 255, 256, 257}) {
        v.push_back({"text_" + std::to_string(n), entropy_bwt_of(entropy_generated_text(n, 3))});
    }
    return v;
}

class EntropyRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(EntropyRoundTrip, EveryInputComesBack) {
    const int features = GetParam();
    for (const Input& in : inputs()) {
        SCOPED_TRACE(in.name);
        const Bytes packed = entropy_encode(in.bytes, features);
        // Even the empty input must give a stream, since the decoder refuses a stream of no bytes.
        ASSERT_FALSE(packed.empty());
        // Decoding never depends on the features the encoder had.
        for (int decodeFeatures : {0, 3}) {
            // The extra byte keeps the pointer non-null for the empty input and shows a write past
            // the end. It is checked and then removed before the comparison.
            Bytes out(in.bytes.size() + 1, 0xA5);
            ASSERT_EQ(bsc_entropy_decode(packed.data(), static_cast<int>(packed.size()), out.data(),
                                         static_cast<int>(in.bytes.size()), decodeFeatures),
                      LIBBSC_NO_ERROR);
            EXPECT_EQ(out.back(), 0xA5);
            out.pop_back();
            EXPECT_TRUE(out == in.bytes);
        }
    }
}

TEST_P(EntropyRoundTrip, SortedTextShrinksAndRunsCostAlmostNothing) {
    const int features = GetParam();
    const Bytes text = entropy_bwt_of(entropy_generated_text(300000, 1));
    // The bounds are 75000 bytes for the 300000 bytes of text, and 200 bytes for a run of 1048576.
    EXPECT_LT(entropy_encode(text, features).size(), text.size() / 4);
    EXPECT_LT(entropy_encode(repeated(1 << 20, 'q'), features).size(), 200u);
}

TEST_P(EntropyRoundTrip, TooSmallOutputIsRefusedWithoutWritingPastIt) {
    const int features = GetParam();
    const Bytes in = entropy_bwt_of(entropy_generated_text(50000, 5));
    // This first encoding finds the exact size needed. The loop relies on the same input and
    // features giving the same size again.
    const int size = static_cast<int>(entropy_encode(in, features).size());
    constexpr int kGuard = 64;
    for (int capacity : {0, 1, 2, 5, size / 2, size - 5, size - 1, size}) {
        SCOPED_TRACE(capacity);
        Bytes out(static_cast<size_t>(capacity) + kGuard, 0x5A);
        const int rc = bsc_entropy_encode(in.data(), static_cast<int>(in.size()), out.data(),
                                          capacity, features);
        // Only the exact size succeeds. One byte less is refused just as a capacity of 0 is.
        EXPECT_EQ(rc, capacity == size ? size : LIBBSC_NOT_COMPRESSIBLE);
        for (int i = capacity; i < capacity + kGuard; i++) ASSERT_EQ(out[i], 0x5A) << i;
    }
}

// The values cover every combination of the two lowest feature bits.
INSTANTIATE_TEST_SUITE_P(Features, EntropyRoundTrip, ::testing::Values(0, 1, 2, 3));

TEST(EntropyParameters, BadArgumentsAreRefused) {
    // The buffer starts with 0, which is no known model, so decoding it would give
    // LIBBSC_DATA_CORRUPT. The expected code thus shows that the arguments are checked before the
    // stream is read.
    unsigned char buf[16] = {};
    EXPECT_EQ(bsc_entropy_encode(buf, -1, buf, 16, 0), LIBBSC_BAD_PARAMETER);
    EXPECT_EQ(bsc_entropy_encode(nullptr, 4, buf, 16, 0), LIBBSC_BAD_PARAMETER);
    EXPECT_EQ(bsc_entropy_encode(buf, 4, nullptr, 16, 0), LIBBSC_BAD_PARAMETER);
    EXPECT_EQ(bsc_entropy_decode(buf, 16, buf, -1, 0), LIBBSC_BAD_PARAMETER);
    EXPECT_EQ(bsc_entropy_decode(nullptr, 16, buf, 4, 0), LIBBSC_BAD_PARAMETER);
    EXPECT_EQ(bsc_entropy_decode(buf, 16, nullptr, 4, 0), LIBBSC_BAD_PARAMETER);
}

}  // namespace

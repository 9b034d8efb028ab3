// The filters: the transposed layout on tiny fixtures, exact round trips for awkward lengths
// and record sizes (including any size a damaged archive could hand the reverse filter), the
// multithreaded split giving the same bytes, reversal, and bad parameters.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bsclib/libbsc.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Runs the reorder and reverse filters in place on small strings and random blocks, and compares
// the result with a known layout or with the original bytes. The round-trip tests keep a copy of
// the input, apply the forward filter and then the reverse one with the same record size, and
// expect the copy back. One spare byte behind many of the buffers shows whether a filter touches
// more than the length it was given.
Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// n random bytes and one more past them, which the filters must leave alone (and which keeps
// the buffer non-null for n = 0).
Bytes random_bytes(int n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(static_cast<size_t>(n) + 1);
    for (unsigned char& c : b) c = static_cast<unsigned char>(rng());
    return b;
}

TEST(FilterReorder, TransposedLayout) {
    struct Case {
        const char* input;
        int recordSize;
        const char* striped;
    };
    // The output holds the first byte of every record, then every second byte, and so on. A short
    // last record adds to the first groups only: abcdefghij by 3 gives adgj, beh, cfi. With no
    // more bytes than the record size, each group holds at most one byte and nothing moves.
    const Case cases[] = {
        {"abcdefghij", 3, "adgjbehcfi"},
        {"abcdefghij", 4, "aeibfjcgdh"},
        {"abcdefgh", 2, "acegbdfh"},
        {"abcdefgh", 1, "abcdefgh"},
        {"ab", 5, "ab"},
        {"abc", 255, "abc"},
    };
    for (const Case& c : cases) {
        Bytes data = bytes_of(c.input);
        const int n = static_cast<int>(data.size());
        ASSERT_EQ(LIBBSC_NO_ERROR, bsc_reorder_forward(data.data(), n, c.recordSize, 0));
        EXPECT_EQ(bytes_of(c.striped), data) << c.input << " by " << c.recordSize;
        ASSERT_EQ(LIBBSC_NO_ERROR, bsc_reorder_reverse(data.data(), n, c.recordSize, 0));
        EXPECT_EQ(bytes_of(c.input), data) << c.input << " by " << c.recordSize;
    }
}

TEST(FilterReorder, RoundTripsEveryLengthAndRecordSize) {
    for (int r : {2, 3, 4, 5, 7, 16, 100, 255}) {
        // The lengths sit around one and two records, where a partial record begins or ends, and
        // go on to larger sizes that leave a remainder.
        for (int n : {0, 1, r - 1, r, r + 1, 2 * r - 1, 97, 1009, 65537}) {
            const Bytes original = random_bytes(n, static_cast<unsigned>(r * 131 + n));
            Bytes data = original;
            ASSERT_EQ(LIBBSC_NO_ERROR, bsc_reorder_forward(data.data(), n, r, 0));
            // Up to one record the layout equals the input, so a difference can be expected only
            // beyond that.
            if (n > r) {
                EXPECT_NE(original, data) << n << " by " << r;
            }
            ASSERT_EQ(LIBBSC_NO_ERROR, bsc_reorder_reverse(data.data(), n, r, 0));
            // The comparison includes the byte past n, so it also fails if a filter changed that
            // byte.
            EXPECT_EQ(original, data) << n << " by " << r;
        }
    }
}

TEST(FilterReorder, MultithreadingGivesTheSameBytes) {
    // None of the record sizes divides 3145733: the remainders are 2 for 3, 1 for 4 and 133 for
    // 200. Every case therefore has a partial last record.
    const int n = (3 << 20) + 5;
    for (int r : {3, 4, 200}) {
        const Bytes original = random_bytes(n, static_cast<unsigned>(r));
        Bytes single = original;
        Bytes threaded = original;
        ASSERT_EQ(LIBBSC_NO_ERROR, bsc_reorder_forward(single.data(), n, r, 0));
        ASSERT_EQ(LIBBSC_NO_ERROR,
                  bsc_reorder_forward(threaded.data(), n, r, LIBBSC_FEATURE_MULTITHREADING));
        EXPECT_EQ(single, threaded) << r;
        ASSERT_EQ(LIBBSC_NO_ERROR,
                  bsc_reorder_reverse(threaded.data(), n, r, LIBBSC_FEATURE_MULTITHREADING));
        EXPECT_EQ(original, threaded) << r;
    }
}

TEST(FilterReorder, RefusesBadParameters) {
    Bytes data = bytes_of("abcdefgh");
    for (auto reorder : {bsc_reorder_forward, bsc_reorder_reverse}) {
        EXPECT_EQ(LIBBSC_BAD_PARAMETER, reorder(data.data(), 8, 0, 0));
        EXPECT_EQ(LIBBSC_BAD_PARAMETER, reorder(data.data(), 8, -3, 0));
        EXPECT_EQ(LIBBSC_BAD_PARAMETER, reorder(data.data(), 8, 256, 0));
        EXPECT_EQ(LIBBSC_BAD_PARAMETER, reorder(data.data(), -1, 2, 0));
        EXPECT_EQ(LIBBSC_BAD_PARAMETER, reorder(nullptr, 8, 2, 0));
    }
    // The refused calls must leave the data as it was.
    EXPECT_EQ(bytes_of("abcdefgh"), data);
}

TEST(FilterReverse, ReversesInPlace) {
    for (const std::string& s :
         {std::string(""), std::string("a"), std::string("ab"), std::string("abcde")}) {
        // The # lies just past the given length and must stay last. It also keeps the buffer from
        // being empty for the empty string.
        Bytes data = bytes_of(s + "#");
        ASSERT_EQ(LIBBSC_NO_ERROR, bsc_reverse_block(data.data(), static_cast<int>(s.size()), 0));
        EXPECT_EQ(bytes_of(std::string(s.rbegin(), s.rend()) + "#"), data) << s;
    }
    Bytes data = bytes_of("abc");
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_reverse_block(data.data(), -1, 0));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_reverse_block(nullptr, 3, 0));
}

}  // namespace

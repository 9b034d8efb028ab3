// The entropy stage's segments: how many a block has, that the coded bytes are the same however
// many threads code them, and that a segment table that does not describe the segments is
// refused.
#include <gtest/gtest.h>
#include <omp.h>

#include <climits>

#include "bsclib/bsc_entropy.h"
#include "bsclib/bsc_payload_format.h"
#include "bsclib/libbsc.h"
#include "tests/bsclib/entropy_support.h"

namespace {

// 1048576 bytes.
constexpr int kMiB = 1 << 20;

// The cases fit the length divided by 3 MiB, rounded to the nearest whole number and held between
// 1 and 8. 9 * kMiB / 2 is 4718592, exactly one and a half times 3 MiB, so it gives 2 and one byte
// less gives 1. An empty block still has one segment.
TEST(EntropySegments, CountDependsOnTheLengthAlone) {
    const struct {
        int n, count;
    } cases[] = {{0, 1},        {1, 1},         {9 * kMiB / 2 - 1, 1}, {9 * kMiB / 2, 2},
                 {12116721, 4}, {12 * kMiB, 4}, {24 * kMiB, 8},        {INT_MAX, 8}};
    for (const auto& c : cases) EXPECT_EQ(c.count, bsc_entropy_segment_count(c.n)) << c.n;
}

// Encodes on the given thread count; features may ask for several threads or not.
Bytes encode_on(const Bytes& in, int features, int threads) {
    omp_set_num_threads(threads);
    const Bytes out = entropy_encode(in, features);
    // Back to one thread, so that the setting does not carry over into whatever runs next.
    omp_set_num_threads(1);
    return out;
}

TEST(EntropySegments, CodedBytesAreTheSameWhateverTheThreads) {
    const Bytes in = entropy_runs(8000000, 17);  // three segments
    // Guards the premise: with a single segment, the comparison below would show nothing about
    // sharing work between threads.
    ASSERT_EQ(3, bsc_entropy_segment_count(static_cast<int>(in.size())));
    for (int fast : {0, LIBBSC_FEATURE_FASTMODE}) {
        const int parallel = fast | LIBBSC_FEATURE_MULTITHREADING;
        const Bytes alone = encode_on(in, fast, 1);
        // Only the stream made on one thread is decoded below; this equality lets it stand for
        // both.
        EXPECT_EQ(alone, encode_on(in, parallel, 4)) << fast;
        // Either stream decodes either way.
        for (const auto& [features, threads] : {std::pair{fast, 1}, std::pair{parallel, 4}}) {
            omp_set_num_threads(threads);
            Bytes out(in.size());
            EXPECT_EQ(LIBBSC_NO_ERROR,
                      bsc_entropy_decode(alone.data(), static_cast<int>(alone.size()), out.data(),
                                         static_cast<int>(out.size()), features));
            omp_set_num_threads(1);
            EXPECT_TRUE(out == in) << fast << " " << features;
        }
    }
}

// Asks for several threads, yet the number used still depends on the current OpenMP setting.
int decode(const Bytes& stream, int n) {
    Bytes out(static_cast<size_t>(n));
    return bsc_entropy_decode(stream.data(), static_cast<int>(stream.size()), out.data(), n,
                              LIBBSC_FEATURE_MULTITHREADING);
}

// The table follows the model byte, four bytes a segment: length 0 is at offset 1 and length 1 at
// offset 5. Nothing checks i, which must be below the segment count.
uint32_t length_of(const Bytes& stream, int i) {
    return bsc_payload_get_u32(stream.data() + 1 + 4 * i);
}

// Rewrites the entry in place and leaves the coded bytes alone, so the table then disagrees with
// them.
void set_length(Bytes& stream, int i, uint32_t length) {
    bsc_payload_put_u32(stream.data() + 1 + 4 * i, length);
}

TEST(EntropySegments, ATableThatDoesNotDescribeTheSegmentsIsRefused) {
    const Bytes in = entropy_runs(5000000, 23);  // two segments
    const int n = static_cast<int>(in.size());
    const Bytes stream = entropy_encode(in, 0);
    // The untouched stream must decode first, or the refusals below could have another cause than
    // the damage.
    ASSERT_EQ(LIBBSC_NO_ERROR, decode(stream, n));
    // Each entry damages a fresh copy in one way. Cutting to 6 bytes leaves the model byte, the
    // first length and one byte of the second.
    const struct {
        const char* name;
        void (*damage)(Bytes&);
    } cases[] = {
        {"a byte moved from the second segment to the first",
         [](Bytes& s) {
             // The two lengths still add up to the same total, so checking the sum cannot catch
             // this; the shifted boundary has to be noticed in the segments themselves.
             set_length(s, 0, length_of(s, 0) + 1);
             set_length(s, 1, length_of(s, 1) - 1);
         }},
        {"a byte moved from the first segment to the second",
         [](Bytes& s) {
             set_length(s, 0, length_of(s, 0) - 1);
             set_length(s, 1, length_of(s, 1) + 1);
         }},
        {"the last segment cut short", [](Bytes& s) { s.pop_back(); }},
        {"a byte added after the last segment", [](Bytes& s) { s.push_back(0); }},
        {"lengths adding up to one byte more",
         [](Bytes& s) { set_length(s, 1, length_of(s, 1) + 1); }},
        {"lengths adding up to one byte less",
         [](Bytes& s) { set_length(s, 1, length_of(s, 1) - 1); }},
        {"a length past any stream", [](Bytes& s) { set_length(s, 0, 0xFFFFFFF0u); }},
        {"the table cut short", [](Bytes& s) { s.resize(6); }},
    };
    for (const auto& c : cases) {
        Bytes bad = stream;
        c.damage(bad);
        EXPECT_EQ(LIBBSC_DATA_CORRUPT, decode(bad, n)) << c.name;
    }
}

}  // namespace

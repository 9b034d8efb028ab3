// The detectors on small generated fixtures: English prose, tables of slowly varying 16- and
// 32-bit numbers, prose followed by a table, and reversed prose; then bad parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bsclib/libbsc.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds byte buffers whose structure is known in advance and checks that the segment, record-size
// and context-order detectors report that structure. Text comes from one fixed passage, which
// long_prose repeats to a wanted length; numbers come from table, and concat joins the two so that
// the change of content falls at a known offset. Most tests go through segments_of, recordsize_of
// and contexts_of, which pass features 0; the last two tests call the library directly. All random
// numbers have fixed seeds, so a failure repeats on the next run.
const char kProse[] =
    "When the river rose in the spring, the people of the valley moved their flocks to the "
    "higher fields and waited. Nobody could remember a year in which the water had stayed "
    "within its banks, and yet every family kept its house beside the river, because the soil "
    "there was the richest in the country and the floods, however hard, always went down again. "
    "The old miller used to say that a river is like a neighbour who shouts at you once a year "
    "and feeds you for the rest of it. He said this so often that the children could repeat it "
    "with him, word for word, in the same tired voice.\n"
    "In the summer the fields turned yellow and then brown. The men cut the hay in the early "
    "morning, before the heat made the work unbearable, and the women carried bread and cold tea "
    "out to them at noon. In the evenings the whole village gathered under the chestnut trees by "
    "the church, where the air was cooler, and talked about the weather, the price of wool, and "
    "whether the new road that the government had promised would ever be built. Most of them "
    "thought that it would not, and most of them were right.\n"
    "The schoolmaster was the only person who read the newspapers from the city. He received "
    "them a week late, tied in a bundle, and he read every page, even the advertisements. "
    "Sometimes he would stop a farmer in the street and tell him about a war in a country whose "
    "name the farmer had never heard, or about a machine that could fly across the sea. The "
    "farmer would listen politely, nod, and then ask whether the schoolmaster thought it was "
    "going to rain, which was, after all, the question that mattered.\n"
    "Autumn brought the apples and the first cold nights. The children collected chestnuts and "
    "roasted them in the ashes of the kitchen fires, burning their fingers and laughing. The old "
    "miller repaired the wheel of his mill, as he did every year, and complained that the wood "
    "was not as good as it had been when he was young. His wife told him that nothing was as "
    "good as it had been when he was young, including himself, and he laughed louder than "
    "anyone.\n"
    "Winter was long and quiet. Snow closed the pass for weeks at a time, and the valley became "
    "a small world of its own, with its own news and its own quarrels. People visited each "
    "other in the evenings, told the same stories they had told the year before, and listened "
    "to them as if they were new. When at last the snow began to melt and the river began to "
    "rise, everyone went out to look at the water, and the old miller said, once again, that a "
    "river is like a neighbour who shouts at you once a year.\n";

// The terminating zero is left off; otherwise long_prose would put a zero byte between the copies.
Bytes prose() { return Bytes(kProse, kProse + sizeof(kProse) - 1); }

// The prose again and again, to n bytes.
Bytes long_prose(size_t n) {
    const Bytes once = prose();
    Bytes b;
    while (b.size() < n) b.insert(b.end(), once.begin(), once.end());
    // The loop adds whole copies and usually overshoots; the cut to exactly n may fall in the
    // middle of a word.
    b.resize(n);
    return b;
}

// Little-endian measurements of width bytes: a slow wave plus a little noise.
Bytes table(size_t n, int width, unsigned seed) {
    std::mt19937 rng(seed);
    // Middle and swing keep every value positive and within its width. For width 2 the values lie
    // between 20720 and 44816, noise included; for width 4 they stay between about 3 and 7
    // million, below 2^24, so the highest byte of each record is 0.
    const double middle = width == 4 ? 5e6 : 32768;
    const double swing = width == 4 ? 2e6 : 12000;
    Bytes b;
    for (size_t i = 0; b.size() < n; i++) {
        // One wave takes about 5655 records, so neighbouring values differ by little: at most
        // about 13 from the wave at width 2 and about 2222 at width 4. The noise runs from -48 to
        // 48; the remainder is cast to long before 48 is taken off, because the generator's type
        // is unsigned and would wrap.
        const long v = static_cast<long>(middle + swing * std::sin(i / 900.0)) +
                       static_cast<long>(rng() % 97) - 48;
        // The lowest byte goes first: 5000000 is 0x4C4B40 and becomes 40 4B 4C 00 at width 4.
        for (int k = 0; k < width; k++) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
    }
    // Cuts the last record short when n is not a multiple of width: for n = 12575 and width 4,
    // 12576 bytes are built and one is dropped.
    b.resize(n);
    return b;
}

// The first buffer is taken by value, so the caller's copy stays whole and can be joined again, as
// the alternating fixture does with its text.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<int> segments_of(const Bytes& b, int k) {
    // A slot that the detector counts but does not fill stays -1 and upsets the sum checked below.
    std::vector<int> lengths(static_cast<size_t>(k), -1);
    const int count =
        bsc_detect_segments(b.data(), static_cast<int>(b.size()), lengths.data(), k, 0);
    EXPECT_GE(count, 1);
    EXPECT_LE(count, k);
    // An error code is negative; it is turned into an empty list here, since a cast to size_t
    // would ask for a huge vector.
    lengths.resize(static_cast<size_t>(count < 1 ? 0 : count));
    // The segments must cover the input without a gap or an overlap, so their lengths add up to
    // its size.
    EXPECT_EQ(static_cast<int>(b.size()), std::accumulate(lengths.begin(), lengths.end(), 0));
    return lengths;
}

int recordsize_of(const Bytes& b) {
    return bsc_detect_recordsize(b.data(), static_cast<int>(b.size()), 0);
}

int contexts_of(const Bytes& b) {
    return bsc_detect_contextsorder(b.data(), static_cast<int>(b.size()), 0);
}

TEST(DetectSegments, ProseStaysWhole) {
    EXPECT_EQ(std::vector<int>{98304}, segments_of(long_prose(98304), 8));
}

TEST(DetectSegments, ShortChunkIsOneSegmentUnlooked) {
    // The two parts make 24575 bytes, one short of 24 KiB. The content changes at 12000, yet the
    // answer must be a single segment.
    const Bytes mixed = concat(long_prose(12000), table(12575, 4, 1));
    EXPECT_EQ(std::vector<int>{24575}, segments_of(mixed, 8));
}

TEST(DetectSegments, CutsProseFromTableNearTheBoundary) {
    const Bytes mixed = concat(long_prose(49152), table(49152, 4, 2));
    const std::vector<int> lengths = segments_of(mixed, 8);
    // This has to stop the test on failure, because the next line reads the first length. The
    // tolerance accepts a cut from 45056 to 53248.
    ASSERT_EQ(2u, lengths.size());
    EXPECT_NEAR(49152, lengths[0], 4096);
}

TEST(DetectSegments, KeepsToAtMostKSegments) {
    const Bytes text = long_prose(32768);
    const Bytes numbers = table(32768, 4, 3);
    const Bytes alternating = concat(concat(concat(text, numbers), text), numbers);
    // Four pieces of 32768 bytes give four segments when eight are allowed. With room for two the
    // detector may answer one or two, and with room for one it must return the whole 131072 bytes.
    EXPECT_EQ(4u, segments_of(alternating, 8).size());
    EXPECT_GE(2u, segments_of(alternating, 2).size());
    EXPECT_EQ(std::vector<int>{131072}, segments_of(alternating, 1));
}

TEST(DetectRecordSize, AnswersTheTableWidth) {
    EXPECT_EQ(1, recordsize_of(prose()));
    EXPECT_EQ(1, recordsize_of(long_prose(65536)));
    // Width 4 gives 16384 records here, nearly three full waves; width 2 gives 32768 records,
    // nearly six. The answer 1 means that no record structure was found, as for text and noise.
    EXPECT_EQ(4, recordsize_of(table(65536, 4, 4)));
    EXPECT_EQ(2, recordsize_of(table(65536, 2, 5)));
    std::mt19937 rng(6);
    Bytes noise(65536);
    for (unsigned char& c : noise) c = static_cast<unsigned char>(rng());
    EXPECT_EQ(1, recordsize_of(noise));
}

TEST(DetectContextsOrder, ProseReadsForwardAndReversedProseBackward) {
    const Bytes text = prose();
    EXPECT_EQ(LIBBSC_CONTEXTS_FOLLOWING, contexts_of(text));
    // Reversal keeps the count of every byte value, so only the order of the bytes can change the
    // answer.
    EXPECT_EQ(LIBBSC_CONTEXTS_PRECEDING, contexts_of(Bytes(text.rbegin(), text.rend())));
}

TEST(Detect, RefuseBadParameters) {
    const Bytes b = prose();
    int lengths[4];
    // Each call breaks one argument and keeps the others valid, so a refusal can be traced to that
    // argument.
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_detect_segments(nullptr, 10, lengths, 4, 0));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_detect_segments(b.data(), 10, nullptr, 4, 0));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_detect_segments(b.data(), -1, lengths, 4, 0));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_detect_segments(b.data(), 10, lengths, 0, 0));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_detect_recordsize(nullptr, 10, 0));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_detect_recordsize(b.data(), -1, 0));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_detect_contextsorder(nullptr, 10, 0));
    EXPECT_EQ(LIBBSC_BAD_PARAMETER, bsc_detect_contextsorder(b.data(), -1, 0));
}

TEST(Detect, TinyInputsGetTheNeutralAnswers) {
    const Bytes b = prose();
    for (int n : {0, 1, 5, 63}) {
        // The -1 shows that the first slot was really written; with a zero there, the case n = 0
        // would pass even if it was not. An empty input still counts as one segment, of length 0.
        int lengths[2] = {-1, -1};
        EXPECT_EQ(1, bsc_detect_segments(b.data(), n, lengths, 2, 0)) << n;
        EXPECT_EQ(n, lengths[0]) << n;
        EXPECT_EQ(1, bsc_detect_recordsize(b.data(), n, 0)) << n;
        EXPECT_EQ(LIBBSC_CONTEXTS_FOLLOWING, bsc_detect_contextsorder(b.data(), n, 0)) << n;
    }
}

}  // namespace

// bsc_compress end to end: every sorter with LZP off, on at its edges and at the defaults,
// under each feature set, apart and in place; the mode written in each case; the refusals
// (bad parameters, data that does not shrink).
#include <gtest/gtest.h>

#include "bsclib/bsc_block_header.h"
#include "bsclib/libbsc.h"
#include "tests/bsclib/stages_support.h"

namespace {

// One set of arguments for bsc_compress, in the order that function takes them. Hash bits and
// minimum length are both 0 to turn LZP off; one without the other is a bad parameter.
struct Setting {
    int hashBits;
    int minLen;
    int sorter;
    int features;
};

BscBlockHeader header_of(const Bytes& block) {
    BscBlockHeader h{};
    EXPECT_EQ(LIBBSC_NO_ERROR, bsc_header_read(block.data(), &h));
    return h;
}

// Compresses apart, restores, then repeats both steps within one buffer and expects the same
// result and bytes. A failed ASSERT leaves only this helper, so the calling loop goes on with its
// next setting; where names the failing one.
void expect_round_trip(const StagesInput& input, Setting s) {
    const int n = static_cast<int>(input.data.size());
    const std::string where = input.name + ", lzp " + std::to_string(s.hashBits) + "/" +
                              std::to_string(s.minLen) + ", sorter " + std::to_string(s.sorter) +
                              ", features " + std::to_string(s.features);
    int result;
    const Bytes block = stages_compress(input.data, s.hashBits, s.minLen, s.sorter, s.features, &result);
    // Inputs below 25 bytes must come out stored, with mode 0 and exactly 24 bytes added: 24 bytes
    // give 48.
    if (n < 25) {
        ASSERT_EQ(n + 24, result) << where;
        EXPECT_EQ(0, header_of(block).mode) << where;
    } else if (result == LIBBSC_NOT_COMPRESSIBLE) {
        // Giving up is accepted only for inputs not marked compressible. There is no block to
        // restore then, so the rest is skipped.
        EXPECT_FALSE(input.compressible) << where;
        return;
    } else {
        ASSERT_GT(result, 0) << where;
        // A compressed block must be strictly shorter than the stored form: for 100 bytes of data,
        // at most 123.
        ASSERT_LT(result, n + 24) << where;
    }
    Bytes out;
    ASSERT_EQ(LIBBSC_NO_ERROR, stages_decompress(block, n, &out)) << where;
    EXPECT_EQ(input.data, out) << where;

    // In place, as the tools call it: the same block, then the data back in the same buffer.
    Bytes buffer = input.data;
    buffer.resize(input.data.size() + 24);  // never empty
    ASSERT_EQ(result, bsc_compress(buffer.data(), buffer.data(), n, s.hashBits, s.minLen,
                                   s.sorter, s.features)) << where;
    // Compares just the length of the block, as the buffer is usually longer and what lies behind
    // the block is not specified.
    EXPECT_TRUE(std::equal(block.begin(), block.end(), buffer.begin())) << where;
    // Both sizes passed are those of the whole buffer, n + 24, which can exceed the block and the
    // data. The decoder has to take the real lengths from the header.
    ASSERT_EQ(LIBBSC_NO_ERROR, bsc_decompress(buffer.data(), static_cast<int>(buffer.size()),
                                              buffer.data(), static_cast<int>(buffer.size()),
                                              s.features)) << where;
    EXPECT_TRUE(std::equal(input.data.begin(), input.data.end(), buffer.begin())) << where;
}

TEST(StagesPipeline, EveryConfigurationRoundTripsApartAndInPlace) {
    for (const StagesInput& input : stages_inputs(false)) {
        for (int sorter = 1; sorter <= 4; ++sorter) {
            // Only the first two values of these settings count; the sorter comes from the outer
            // loop. 10/4 and 28/255 are the smallest and largest values bsc_compress accepts.
            // Together with the feature runs below, sorters 1 and 4 get seven round trips per
            // input, the other two get four.
            for (const Setting lzp : {Setting{0, 0, 0, 0}, Setting{16, 128, 0, 0},
                                      Setting{10, 4, 0, 0}, Setting{28, 255, 0, 0}}) {
                expect_round_trip(input, {lzp.hashBits, lzp.minLen, sorter, 0});
            }
            // The features change only the entropy coder's path: two sorters suffice.
            for (int features = 1; features <= 3 && (sorter == 1 || sorter == 4); ++features) {
                expect_round_trip(input, {16, 128, sorter, features});
            }
        }
    }
}

// The multithreading feature and the thread count change no byte of a block: a block made
// on threads is the one made without, and any block restores without the feature and on any
// number of threads.
TEST(StagesPipeline, ThreadsChangeNoByteEitherWay) {
    for (const StagesInput& input : stages_inputs(true)) {
        const int n = static_cast<int>(input.data.size());
        for (int sorter = 1; sorter <= 4; ++sorter) {
            for (const int fast : {0, LIBBSC_FEATURE_FASTMODE}) {
                const std::string where = input.name + ", sorter " + std::to_string(sorter) +
                                          ", features " + std::to_string(fast);
                // Takes the block length or the error code of the run without the multithreading
                // feature, against which the threaded runs are measured.
                int alone;
                const Bytes block = stages_compress(input.data, 16, 128, sorter, fast, &alone);
                for (const int threads : {2, 7}) {
                    int onThreads;
                    Bytes threaded;
                    // The lambda hands its results out through references, so threaded and
                    // onThreads are set by the time the checks below read them.
                    stages_on_threads(threads, [&] {
                        threaded = stages_compress(input.data, 16, 128, sorter,
                                                   fast | LIBBSC_FEATURE_MULTITHREADING, &onThreads);
                        return onThreads;
                    });
                    // The return values are compared as well as the bytes, so an input refused
                    // without threads must be refused with the same code on them.
                    EXPECT_EQ(alone, onThreads) << where << " on " << threads;
                    EXPECT_EQ(block, threaded) << where << " on " << threads;
                }
                // An error code means that no block was made, so there is nothing to restore.
                if (alone <= 0) continue;
                // None of these counts was used to make a block above, so restoring cannot depend
                // on a matching number of threads. 100 also covers more threads than a block is
                // likely to have work for.
                for (const int threads : {1, 3, 100}) {
                    // The spare byte gives an empty input a real output buffer and shows that a
                    // larger output size is accepted. It is cut off again before the comparison.
                    Bytes out(input.data.size() + 1);
                    ASSERT_EQ(LIBBSC_NO_ERROR, stages_on_threads(threads, [&] {
                                  return bsc_decompress(block.data(), alone, out.data(), n + 1,
                                                        LIBBSC_FEATURE_MULTITHREADING);
                              })) << where << " on " << threads;
                    out.resize(input.data.size());
                    EXPECT_EQ(input.data, out) << where << " on " << threads;
                }
            }
        }
    }
}

TEST(StagesPipeline, LargeBlockRoundTrips) {
    // Takes the last input of the list, so the order in which stages_inputs returns them decides
    // what is tested here.
    const StagesInput large = stages_inputs(true).back();
    expect_round_trip(large, {16, 128, 4, 0});
}

TEST(StagesPipeline, ModeRecordsWhatWasApplied) {
    struct Case {
        const char* name;
        Bytes data;
        Setting setting;
        // The values expected in the header, not those asked for. Mind the order: the minimum
        // length comes first here, while Setting starts with the hash bits.
        int sorter, minLen, hashBits;
    };
    const Bytes twice = stages_text_twice(16000, 5);
    // The decoder has only the header to go by, so the mode must record what was really done. When
    // LZP is given up, 16/255 is asked for but 0/0 must be written. For the tiny remainder, sorter
    // 1 is asked for and sorter 4 recorded, while the LZP settings 12/4 stay.
    const Case cases[] = {
        {"LZP applied", twice, {16, 128, 1, 0}, 1, 128, 16},
        {"LZP given up", entropy_generated_text(100000, 1), {16, 255, 2, 0}, 2, 0, 0},
        {"LZP off", twice, {0, 0, 3, 0}, 3, 0, 0},
        {"tiny LZP remainder", Bytes(2000, 'a'), {12, 4, 1, 0}, 4, 4, 12},
    };
    for (const Case& c : cases) {
        int result;
        const Bytes block = stages_compress(c.data, c.setting.hashBits, c.setting.minLen,
                                            c.setting.sorter, 0, &result);
        ASSERT_GT(result, 0) << c.name;
        const BscBlockHeader h = header_of(block);
        EXPECT_EQ(c.sorter, bsc_mode_sorter(h.mode)) << c.name;
        EXPECT_EQ(c.minLen, bsc_mode_lzp_min_len(h.mode)) << c.name;
        EXPECT_EQ(c.hashBits, bsc_mode_lzp_hash_bits(h.mode)) << c.name;
        // Restoring the data as well shows that the recorded mode is the one that undoes the
        // block, not merely the expected number.
        Bytes out;
        ASSERT_EQ(LIBBSC_NO_ERROR, stages_decompress(block, static_cast<int>(c.data.size()), &out));
        EXPECT_EQ(c.data, out) << c.name;
    }
}

TEST(StagesPipeline, RandomDataIsNotCompressible) {
    const Bytes noise = entropy_random_bytes(30000, 3);
    for (int sorter = 1; sorter <= 4; ++sorter) {
        for (const int minLen : {0, 128}) {
            int result;
            // The hash bits follow the minimum length to 0, since one without the other would give
            // LIBBSC_BAD_PARAMETER instead of the result tested here.
            stages_compress(noise, minLen == 0 ? 0 : 16, minLen, sorter, 0, &result);
            EXPECT_EQ(LIBBSC_NOT_COMPRESSIBLE, result) << sorter << " " << minLen;
        }
    }
}

TEST(StagesPipeline, BadParametersAreRefused) {
    // Leaves the 24 bytes of header room beyond the 1000 of data, so that each call is wrong only
    // in what its case names.
    Bytes buffer(1000 + 24, 'a');
    unsigned char* b = buffer.data();
    struct Case {
        const char* name;
        const unsigned char* input;
        unsigned char* output;
        int n, hashBits, minLen, sorter;
    };
    // Hash bits 9 and 29 and minimum lengths 3 and 256 lie just outside the accepted 10 to 28 and
    // 4 to 255. In the last case, 10 bytes would be stored without any sorting, yet the unknown
    // sorter must still be refused: parameters are checked before the short-block path is taken.
    const Case cases[] = {
        {"negative length", b, b, -1, 16, 128, 4},
        {"no input", nullptr, b, 1000, 16, 128, 4},
        {"no output", b, nullptr, 1000, 16, 128, 4},
        {"no sorter", b, b, 1000, 16, 128, 0},
        {"unknown sorter", b, b, 1000, 16, 128, 5},
        {"hash bits alone", b, b, 1000, 16, 0, 4},
        {"minimum length alone", b, b, 1000, 0, 128, 4},
        {"hash bits 9", b, b, 1000, 9, 128, 4},
        {"hash bits 29", b, b, 1000, 29, 128, 4},
        {"minimum length 3", b, b, 1000, 16, 3, 4},
        {"minimum length 256", b, b, 1000, 16, 256, 4},
        {"short block, unknown sorter", b, b, 10, 0, 0, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LIBBSC_BAD_PARAMETER,
                  bsc_compress(c.input, c.output, c.n, c.hashBits, c.minLen, c.sorter, 0))
            << c.name;
    }
}

}  // namespace

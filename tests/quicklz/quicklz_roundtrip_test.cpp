// Our blocks of many inputs: every size near the format's edges (the last-11 and last-4 byte
// rules, the 216-byte header switch) and larger ones, each kind of data, checked by the
// independent reader and decoded back; and the same input always gives the same block.
#include "tests/quicklz/block_rules.h"
#include "tests/quicklz/codec_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

namespace {

struct InputKind {
    const char* name;
    std::function<Bytes(size_t)> make;
};

const InputKind KINDS[] = {
    {"random", [](size_t n) { return random_bytes(n, 7); }},
    {"run", [](size_t n) { return repeated_byte(n); }},
    {"words", [](size_t n) { return word_text(n, 11); }},
    {"farRepeat", [](size_t n) { return far_repeat(n, n > 200000 ? 90000 : 40, 13); }},
};

const size_t SIZES[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 21, 31, 32, 100,
                        215, 216, 217, 1000, 4096, 65537, 300000};

class RoundTrip : public ::testing::TestWithParam<std::tuple<int, size_t>> {};

TEST_P(RoundTrip, KeepsRulesAndDecodes) {
    const InputKind& kind = KINDS[std::get<0>(GetParam())];
    const size_t size = std::get<1>(GetParam());
    const Bytes input = kind.make(size);
    const Bytes block = compress_bytes(input);
    if (size == 0) {
        EXPECT_TRUE(block.empty());
        Decoded d = decode_bytes(block, 0);
        EXPECT_EQ(d.result, QLZ_OK);
        EXPECT_TRUE(d.bytes.empty());
        return;
    }
    const size_t header = size < 216 ? 3 : 9;
    ASSERT_GE(block.size(), header);
    EXPECT_LE(block.size(), header + size) << "larger than a stored block";
    const unsigned flags = block[0];
    EXPECT_EQ(flags, (size < 216 ? 0x4Cu : 0x4Eu) | (block.size() < header + size ? 1u : 0u));

    BlockReport report = check_block(block, true);
    ASSERT_TRUE(report.ok) << report.problem;
    EXPECT_TRUE(report.decoded == input);

    Decoded d = decode_bytes(block, size);
    ASSERT_EQ(d.result, QLZ_OK) << qlz_result_text(d.result);
    EXPECT_TRUE(d.bytes == input);
}

INSTANTIATE_TEST_SUITE_P(KindsAndSizes, RoundTrip,
                         ::testing::Combine(::testing::Range(0, int(sizeof(KINDS) / sizeof(KINDS[0]))),
                                            ::testing::ValuesIn(SIZES)),
                         [](const ::testing::TestParamInfo<std::tuple<int, size_t>>& info) {
                             return std::string(KINDS[std::get<0>(info.param)].name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Repetitive data must compress (the stored fallback is for data that does not pay).
TEST(Compress, RepetitiveDataIsCompressedAndRandomDataStored) {
    Bytes run = compress_bytes(repeated_byte(100000));
    EXPECT_EQ(run[0], 0x4F);
    EXPECT_LT(run.size(), 2000u);
    Bytes random = compress_bytes(random_bytes(100000, 3));
    EXPECT_EQ(random[0], 0x4E);
    EXPECT_EQ(random.size(), 100009u);
}

// Whatever the scratch and destination held before, the block is the same.
TEST(Compress, SameInputSameBlockWhateverTheScratchHeld) {
    const Bytes inputs[] = {word_text(120000, 5), far_repeat(200000, 70000, 9), word_text(150, 2)};
    for (const Bytes& input : inputs) {
        std::vector<Bytes> blocks;
        std::mt19937 gen(1);
        for (int fill : {0x00, 0xFF, -1}) {
            std::vector<char> scratch(QLZ_SCRATCH_COMPRESS);
            std::vector<char> out(input.size() + QLZ_BUFFER_PADDING);
            for (size_t i = 0; i < scratch.size(); i++) scratch[i] = static_cast<char>(fill < 0 ? gen() : fill);
            for (size_t i = 0; i < out.size(); i++) out[i] = static_cast<char>(fill < 0 ? gen() : ~fill);
            size_t n = qlz_compress(input.data(), out.data(), input.size(), scratch.data());
            blocks.emplace_back(out.begin(), out.begin() + static_cast<long>(n));
            // The same scratch again, now holding the previous call's tables.
            n = qlz_compress(input.data(), out.data(), input.size(), scratch.data());
            EXPECT_TRUE(Bytes(out.begin(), out.begin() + static_cast<long>(n)) == blocks.back());
        }
        EXPECT_TRUE(blocks[0] == blocks[1]);
        EXPECT_TRUE(blocks[0] == blocks[2]);
    }
}

}  // namespace

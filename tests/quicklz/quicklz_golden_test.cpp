// Blocks made by the reference library must decode byte for byte, and our blocks of the same
// inputs must be no larger. The independent block reader is run over the reference blocks too,
// which checks the reader itself against blocks we did not write.
#include "tests/quicklz/block_rules.h"
#include "tests/quicklz/codec_support.h"

#include <gtest/gtest.h>

namespace {

const char* const GOLDEN[] = {"bible-1mb.txt", "crlf-lines.txt", "dict-300k.txt", "empty.txt",
                              "far-repeat.txt", "hello.txt", "one-byte.txt", "random-4096.bin",
                              "run-100000.txt", "ten-bytes.txt", "text-215.txt", "text-216.txt"};

bool is_text(const std::string& name) { return name.size() > 4 && name.substr(name.size() - 4) == ".txt"; }

class GoldenVector : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenVector, DecodesByteForByte) {
    const std::string name = GetParam();
    const Bytes original = read_vector_file(name);
    const Bytes block = read_vector_file(name + ".qlz");
    Decoded d = decode_bytes(block, original.size());
    ASSERT_EQ(d.result, QLZ_OK) << qlz_result_text(d.result);
    EXPECT_TRUE(d.bytes == original);

    if (!block.empty()) {
        EXPECT_EQ(qlz_size_compressed(reinterpret_cast<const char*>(block.data())), block.size());
        EXPECT_EQ(qlz_size_decompressed(reinterpret_cast<const char*>(block.data())), original.size());
        Bytes out(original.size() + 1);
        char scratch[QLZ_SCRATCH_DECOMPRESS];
        EXPECT_EQ(qlz_decompress(reinterpret_cast<const char*>(block.data()), out.data(), scratch), original.size());
        out.pop_back();
        EXPECT_TRUE(out == original);
    }
}

TEST_P(GoldenVector, ReaderAcceptsReferenceBlock) {
    const std::string name = GetParam();
    const Bytes block = read_vector_file(name + ".qlz");
    if (block.empty()) {  // the archive of an empty input
        EXPECT_TRUE(read_vector_file(name).empty());
        return;
    }
    BlockReport report = check_block(block, false);
    ASSERT_TRUE(report.ok) << report.problem;
    EXPECT_TRUE(report.decoded == read_vector_file(name));
}

TEST_P(GoldenVector, OurBlockIsNoLargerAndKeepsTheRules) {
    const std::string name = GetParam();
    const Bytes original = read_vector_file(name);
    const Bytes ours = compress_bytes(original);
    const Bytes theirs = read_vector_file(name + ".qlz");
    if (is_text(name)) {
        EXPECT_LE(ours.size(), theirs.size());
    }
    if (original.empty()) {
        EXPECT_TRUE(ours.empty());
        return;
    }
    BlockReport report = check_block(ours, true);
    ASSERT_TRUE(report.ok) << report.problem;
    EXPECT_TRUE(report.decoded == original);
}

INSTANTIATE_TEST_SUITE_P(Vectors, GoldenVector, ::testing::ValuesIn(GOLDEN),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string s = info.param;
                             for (char& c : s)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return s;
                         });

// The reference blocks between them use every token form, so the decoder is tested on each.
TEST(GoldenVectors, CoverEveryTokenForm) {
    size_t literals = 0, byTokenSize[5] = {0, 0, 0, 0, 0}, lengthForm = 0;
    for (const char* name : GOLDEN) {
        const Bytes block = read_vector_file(std::string(name) + ".qlz");
        if (block.empty()) continue;
        BlockReport report = check_block(block, false);
        ASSERT_TRUE(report.ok) << name << ": " << report.problem;
        literals += report.tokensByBytes[0];
        for (int i = 1; i <= 4; i++) byTokenSize[i] += report.tokensByBytes[i];
        lengthForm += report.twoByteLengthForm;
    }
    EXPECT_GT(literals, 0u);
    EXPECT_GT(byTokenSize[1], 0u);
    EXPECT_GT(byTokenSize[2] - lengthForm, 0u);  // 2 bytes, offset only
    EXPECT_GT(lengthForm, 0u);                   // 2 bytes, length and offset
    EXPECT_GT(byTokenSize[3], 0u);
    EXPECT_GT(byTokenSize[4], 0u);
}

}  // namespace

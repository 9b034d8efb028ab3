// Damaged blocks: broken headers and payloads written by hand, every prefix of some blocks and
// many random bit flips. Each must be refused with its code, or decode within the destination;
// the sanitizer build turns any read or write outside the buffers into a failure.
#include "tests/quicklz/codec_support.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// A short-header block: flags, total, size, then the payload.
Bytes short_block(unsigned char flags, size_t size, const Bytes& payload) {
    Bytes b(3 + payload.size());
    b[0] = flags;
    b[1] = static_cast<unsigned char>(b.size());
    b[2] = static_cast<unsigned char>(size);
    std::copy(payload.begin(), payload.end(), b.begin() + 3);
    return b;
}

// The word as given, top bit included or not.
Bytes raw_word(uint32_t bits) {
    return {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
            static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
}

Bytes control_word(uint32_t bits) { return raw_word(bits | 0x80000000u); }

// size literal letters under control words; the word of group `bad` lacks its top bit.
Bytes literals_with_bad_word(size_t size, size_t bad) {
    Bytes p;
    for (size_t i = 0; i < size; i++) {
        if (i % 31 == 0) {
            const Bytes word = i / 31 == bad ? raw_word(0) : control_word(0);
            p.insert(p.end(), word.begin(), word.end());
        }
        p.push_back(static_cast<unsigned char>('a' + i % 26));
    }
    return p;
}

// Payload: a control word, `before` literal letters, one match token, then literals to `size`.
Bytes payload_with_match(size_t before, const Bytes& token, size_t matchLength, size_t size) {
    Bytes p = control_word(1u << before);
    for (size_t i = 0; i < before; i++) p.push_back(static_cast<unsigned char>('a' + i % 3));
    p.insert(p.end(), token.begin(), token.end());
    for (size_t i = before + matchLength; i < size; i++) p.push_back('z');
    return p;
}

struct Case {
    const char* name;
    Bytes block;
    size_t capacity;
    QlzResult expected;
};

std::vector<Case> cases() {
    const size_t S = 20;
    return {
        {"empty source is an empty input", {}, 0, QLZ_OK},
        {"flags byte only", {0x4D}, 64, QLZ_ERROR_SHORT_HEADER},
        {"long header cut", {0x4F, 20, 0, 0, 0, 1}, 64, QLZ_ERROR_SHORT_HEADER},
        {"level 1", short_block(0x45, 3, {'a', 'b', 'c'}), 64, QLZ_ERROR_BAD_FLAGS},
        {"bit 6 clear", short_block(0x0D, 3, {'a', 'b', 'c'}), 64, QLZ_ERROR_BAD_FLAGS},
        {"streaming bits", short_block(0x5D, 3, {'a', 'b', 'c'}), 64, QLZ_ERROR_BAD_FLAGS},
        {"bit 7 set", short_block(0xCD, 3, {'a', 'b', 'c'}), 64, QLZ_ERROR_BAD_FLAGS},
        {"total below header", {0x4C, 2, 0}, 64, QLZ_ERROR_SIZE_MISMATCH},
        {"total beyond bytes given", {0x4C, 9, 3, 'a', 'b', 'c'}, 64, QLZ_ERROR_SIZE_MISMATCH},
        {"stored block", short_block(0x4C, 3, {'a', 'b', 'c'}), 3, QLZ_OK},
        {"stored size mismatch", short_block(0x4C, 3, {'a', 'b', 'c', 'd'}), 64, QLZ_ERROR_CORRUPT},
        {"destination too small", short_block(0x4C, 3, {'a', 'b', 'c'}), 2, QLZ_ERROR_DESTINATION_SMALL},
        {"compressed block of nothing", short_block(0x4D, 0, Bytes(9, 0)), 64, QLZ_ERROR_CORRUPT},
        {"payload under 9 bytes", short_block(0x4D, 1, {0, 0, 0, 0x80, 'A'}), 64, QLZ_ERROR_CORRUPT},
        {"valid 1-byte match", short_block(0x4D, S, payload_with_match(3, {3 << 2}, 3, S)), S, QLZ_OK},
        {"offset below 3", short_block(0x4D, S, payload_with_match(3, {2 << 2}, 3, S)), S, QLZ_ERROR_CORRUPT},
        {"offset beyond output", short_block(0x4D, S, payload_with_match(3, {4 << 2}, 3, S)), S, QLZ_ERROR_CORRUPT},
        // 2-byte token (length 7 or 8, offset 3) at p = 9: length 7 ends at S - 4, 8 goes past it.
        {"match ending at S - 4", short_block(0x4D, S, payload_with_match(9, {(3 << 6) | (4 << 2) | 2, 0}, 7, S)), S, QLZ_OK},
        {"match past S - 4", short_block(0x4D, S, payload_with_match(9, {(3 << 6) | (5 << 2) | 2, 0}, 8, S)), S, QLZ_ERROR_CORRUPT},
        {"match after S - 11", short_block(0x4D, S, payload_with_match(10, {3 << 2}, 3, S)), S, QLZ_ERROR_CORRUPT},
        {"payload ends early", short_block(0x4D, 40, payload_with_match(3, {3 << 2}, 3, 20)), 40, QLZ_ERROR_CORRUPT},
        {"first control word without its top bit", short_block(0x4D, 20, literals_with_bad_word(20, 0)), 20, QLZ_ERROR_CORRUPT},
        // The second word starts at p = 31, among the last 11 bytes of S = 40: all literals.
        {"last control word without its top bit", short_block(0x4D, 40, literals_with_bad_word(40, 1)), 40, QLZ_ERROR_CORRUPT},
        {"the same block with its top bits", short_block(0x4D, 40, literals_with_bad_word(40, 9)), 40, QLZ_OK},
        {"control word cut", short_block(0x4D, 40, {0, 0, 0, 0x80, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l',
                                                    'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z',
                                                    'a', 'b', 'c', 'd', 'e', 0, 0}), 40, QLZ_ERROR_CORRUPT},
    };
}

TEST(Refusal, HandWrittenBlocks) {
    for (const Case& c : cases()) {
        Decoded d = decode_bytes(c.block, c.capacity);
        EXPECT_EQ(d.result, c.expected) << c.name << ": " << qlz_result_text(d.result);
    }
}

TEST(Refusal, HeaderReaderAgreesOnHeaders) {
    size_t total = 99, size = 99;
    EXPECT_EQ(qlz_read_header("", 0, &total, &size), QLZ_OK);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(size, 0u);
    const char block[] = {0x4F, 12, 0, 0, 0, 3, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(qlz_read_header(block, sizeof(block), &total, &size), QLZ_OK);
    EXPECT_EQ(total, 12u);
    EXPECT_EQ(size, 259u);
    EXPECT_EQ(qlz_read_header(block, 11, &total, &size), QLZ_ERROR_SIZE_MISMATCH);
    EXPECT_EQ(qlz_read_header(block, 8, &total, &size), QLZ_ERROR_SHORT_HEADER);
}

TEST(Refusal, EveryResultHasItsOwnText) {
    const QlzResult all[] = {QLZ_OK, QLZ_ERROR_SHORT_HEADER, QLZ_ERROR_BAD_FLAGS, QLZ_ERROR_SIZE_MISMATCH,
                             QLZ_ERROR_CORRUPT, QLZ_ERROR_DESTINATION_SMALL};
    std::set<std::string> texts;
    for (QlzResult r : all) texts.insert(qlz_result_text(r));
    EXPECT_EQ(texts.size(), sizeof(all) / sizeof(all[0]));
}

// The fast loop reads whole groups of a long block; a first control word without its top bit
// is refused there too.
TEST(Refusal, ControlWordWithoutTopBitInALongBlock) {
    const Bytes original = word_text(30000, 4);
    Bytes block = compress_bytes(original);
    ASSERT_EQ(block[0], 0x4F);
    ASSERT_EQ(decode_bytes(block, original.size()).result, QLZ_OK);
    block[9 + 3] ^= 0x80;
    EXPECT_EQ(decode_bytes(block, original.size()).result, QLZ_ERROR_CORRUPT);
}

// Bytes after the block belong to something else and are not read as part of it.
TEST(Refusal, BytesAfterTheBlockAreIgnored) {
    Bytes block = read_vector_file("hello.txt.qlz");
    const Bytes original = read_vector_file("hello.txt");
    block.insert(block.end(), {0xFF, 0x00, 0x4D});
    Decoded d = decode_bytes(block, original.size());
    ASSERT_EQ(d.result, QLZ_OK);
    EXPECT_TRUE(d.bytes == original);
}

std::vector<std::pair<Bytes, Bytes>> damage_subjects() {
    std::vector<std::pair<Bytes, Bytes>> s;
    for (const char* name : {"hello.txt", "text-216.txt", "far-repeat.txt"})
        s.emplace_back(read_vector_file(name), read_vector_file(std::string(name) + ".qlz"));
    for (const Bytes& input : {word_text(3000, 4), far_repeat(1000, 37, 8), repeated_byte(600)})
        s.emplace_back(input, compress_bytes(input));
    return s;
}

void set_total(Bytes& block, size_t total) {
    if (block[0] & 2) {
        for (int i = 0; i < 4; i++) block[1 + i] = static_cast<unsigned char>(total >> (8 * i));
    } else {
        block[1] = static_cast<unsigned char>(total);
    }
}

// Every prefix: as it stands the header claims more than is there; with the header's total
// cut to match, the payload runs out, and a decode that still succeeds must be the original.
TEST(Refusal, EveryPrefixIsRefusedOrExact) {
    for (const auto& [original, block] : damage_subjects()) {
        const size_t header = (block[0] & 2) ? 9 : 3;
        const size_t last = std::min<size_t>(block.size(), 4000);
        for (size_t n = 0; n < last; n++) {
            Bytes prefix(block.begin(), block.begin() + static_cast<long>(n));
            Decoded d = decode_bytes(prefix, original.size());
            if (n == 0) {
                EXPECT_EQ(d.result, QLZ_OK);
                continue;
            }
            EXPECT_NE(d.result, QLZ_OK) << "prefix " << n;
            if (n < header) continue;
            set_total(prefix, n);
            d = decode_bytes(prefix, original.size());
            if (d.result == QLZ_OK) {
                EXPECT_TRUE(d.bytes == original) << "prefix " << n;
            }
        }
    }
}

// Random flips of one to four bits anywhere in the block: refused, or a decode that stays in
// the destination. Some flips must be caught, or the checks are not looking.
TEST(Refusal, FlippedBitsAreRefusedOrStayInBounds) {
    std::mt19937 gen(2024);
    for (const auto& [original, block] : damage_subjects()) {
        size_t refused = 0;
        const int trials = 1500;
        for (int t = 0; t < trials; t++) {
            Bytes damaged = block;
            const int flips = 1 + static_cast<int>(gen() % 4);
            for (int i = 0; i < flips; i++) damaged[gen() % damaged.size()] ^= static_cast<unsigned char>(1u << (gen() % 8));
            Decoded d = decode_bytes(damaged, original.size());
            if (d.result != QLZ_OK) {
                refused++;
                continue;
            }
            EXPECT_LE(d.bytes.size(), original.size());
        }
        EXPECT_GT(refused, 0u);
    }
}

}  // namespace

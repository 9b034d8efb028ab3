// The payload decoder against damaged blocks whose CRCs were recomputed, so that every damage
// reaches it: truncation, flipped bytes, a wrong LZP length, primary index, mode or data
// length. Each is refused with LIBBSC_DATA_CORRUPT, or (for damage the decoder never reads)
// gives the original data back; the output buffer is exact, so any stray write shows up under
// the sanitizers.
#include <gtest/gtest.h>

#include <functional>

#include "bsclib/bsc_block_header.h"
#include "bsclib/bsc_payload_format.h"
#include "bsclib/libbsc.h"
#include "tests/bsclib/stages_support.h"

namespace {

// An undamaged block with the data it came from and its parsed header. Damages work on copies of
// block and header, so one original serves the whole table.
struct Original {
    const char* name;
    Bytes data;
    Bytes block;
    BscBlockHeader header;
};

Original make_original(const char* name, const Bytes& data, int hashBits, int minLen, int sorter) {
    int result;
    Original o{name, data, stages_compress(data, hashBits, minLen, sorter, 0, &result), {}};
    EXPECT_GT(result, 0) << name;
    // Parses the header once, so that damages can change its fields as plain numbers and leave the
    // packing to stages_reheader.
    EXPECT_EQ(LIBBSC_NO_ERROR, bsc_header_read(o.block.data(), &o.header)) << name;
    return o;
}

using Damage = std::function<void(Bytes& block, BscBlockHeader& h)>;

// The LZP length follows the payload's version and data CRC.
constexpr size_t kLzpLengthAt = 24 + kBscPayloadLeadSize;

// Writes the length low byte first. The product binds tighter than the shift, so i = 1 takes m >>
// 8.
void set_lzp_length(Bytes& block, uint32_t m) {
    for (size_t i = 0; i < 4; ++i) block[kLzpLengthAt + i] = static_cast<unsigned char>(m >> 8 * i);
}

uint32_t lzp_length(const Bytes& block) {
    const unsigned char* at = block.data() + kLzpLengthAt;
    // The top byte is cast before its shift: as an int, a value of 0x80 or more would be shifted
    // into the sign bit.
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

TEST(StagesPayload, DamagedPayloadsAreRefused) {
    const Bytes twice = stages_text_twice(40000, 21);
    const Bytes text(twice.begin(), twice.begin() + 40000);
    const Original originals[] = {
        make_original("BWT after LZP", twice, 16, 128, 4),
        make_original("order 3, no LZP", text, 0, 0, 1),
        make_original("order 5 after LZP", twice, 10, 4, 3),
        make_original("tiny LZP remainder", Bytes(2000, 'q'), 16, 16, 2),
    };
    // The position counts from the start of the block, so 24 is the first payload byte. A position
    // past the end falls back to the last byte, which is how SIZE_MAX selects it in any block.
    const auto flip = [](size_t at) {
        return Damage([at](Bytes& b, BscBlockHeader&) { b[at < b.size() ? at : b.size() - 1] ^= 0x55; });
    };
    // Here keep counts payload bytes. The limit b.size() - 25 is one less than the payload, so at
    // least one byte goes even from a tiny one: with a 3-byte payload, keep 5 leaves 2.
    const auto cut = [](size_t keep) {
        return Damage([keep](Bytes& b, BscBlockHeader&) { b.resize(24 + std::min(keep, b.size() - 25)); });
    };
    // The sum is made in 64 bits and then cut to 32, so a length of 0 with delta -1 becomes
    // 0xFFFFFFFF. A block without LZP stays as it is, because its payload has no such length and
    // other bytes sit at that place.
    const auto lzp_delta = [](int64_t delta) {
        return Damage([delta](Bytes& b, BscBlockHeader& h) {
            if (bsc_mode_lzp_min_len(h.mode) != 0) set_lzp_length(b, static_cast<uint32_t>(lzp_length(b) + delta));
        });
    };
    const std::vector<std::pair<const char*, Damage>> damages = {
        {"nothing left", cut(0)},
        {"one byte left", cut(1)},
        {"five bytes left", cut(5)},
        {"half left", [](Bytes& b, BscBlockHeader&) { b.resize(24 + (b.size() - 24) / 2); }},
        {"last byte gone", [](Bytes& b, BscBlockHeader&) { b.pop_back(); }},
        {"byte added", [](Bytes& b, BscBlockHeader&) { b.push_back(0); }},
        {"first byte flipped", flip(24)},
        {"second byte flipped", flip(25)},
        {"fifth byte flipped", flip(28)},
        {"sixth byte flipped", flip(29)},
        {"tenth byte flipped", flip(33)},
        {"byte 100 flipped", flip(124)},
        {"last byte flipped", flip(SIZE_MAX)},
        {"LZP length + 1", lzp_delta(1)},
        {"LZP length - 1", lzp_delta(-1)},
        {"LZP length 0", [](Bytes& b, BscBlockHeader& h) {
             if (bsc_mode_lzp_min_len(h.mode) != 0) set_lzp_length(b, 0);
         }},
        {"LZP length huge", [](Bytes& b, BscBlockHeader& h) {
             if (bsc_mode_lzp_min_len(h.mode) != 0) set_lzp_length(b, 0xFFFFFFFFu);
         }},
        {"primary index 0", [](Bytes&, BscBlockHeader& h) { h.primaryIndex = 0; }},
        {"primary index + 1", [](Bytes&, BscBlockHeader& h) { ++h.primaryIndex; }},
        {"primary index - 1", [](Bytes&, BscBlockHeader& h) { h.primaryIndex -= h.primaryIndex > 0; }},
        {"primary index at the end", [](Bytes&, BscBlockHeader& h) { h.primaryIndex = h.dataLength; }},
        {"other sorter", [](Bytes&, BscBlockHeader& h) {
             // Moves to the next sorter and from 4 back to 1, so the mode stays one that the
             // header check accepts and the payload meets the wrong inverse sort.
             const int sorter = bsc_mode_sorter(h.mode);
             h.mode = bsc_mode_pack(sorter == 4 ? 1 : sorter + 1, bsc_mode_lzp_min_len(h.mode),
                                    bsc_mode_lzp_hash_bits(h.mode));
         }},
        {"LZP dropped from the mode", [](Bytes&, BscBlockHeader& h) { h.mode = bsc_mode_pack(bsc_mode_sorter(h.mode), 0, 0); }},
        {"LZP added to the mode", [](Bytes&, BscBlockHeader& h) { h.mode = bsc_mode_pack(bsc_mode_sorter(h.mode), 128, 16); }},
        {"other minimum length", [](Bytes&, BscBlockHeader& h) {
             const int minLen = bsc_mode_lzp_min_len(h.mode);
             // The originals use minimum lengths 128, 4 and 16, so adding 1 stays within the upper
             // limit of 255.
             if (minLen != 0) h.mode = bsc_mode_pack(bsc_mode_sorter(h.mode), minLen + 1, bsc_mode_lzp_hash_bits(h.mode));
         }},
        {"data length + 1", [](Bytes&, BscBlockHeader& h) { ++h.dataLength; }},
        {"data length - 1", [](Bytes&, BscBlockHeader& h) { --h.dataLength; }},
    };
    for (const Original& o : originals) {
        int refused = 0;
        for (const auto& [what, damage] : damages) {
            Bytes block = o.block;
            BscBlockHeader h = o.header;
            damage(block, h);
            // A primary index past the data would be refused by the header check, and the damage
            // would never reach the payload decoder. An index equal to dataLength that was raised
            // by one is brought back, as is one left behind by a shorter data length.
            if (h.primaryIndex > h.dataLength) h.primaryIndex = h.dataLength;
            // Runs after the damage and the clamp, so that the new header and its CRCs describe
            // the payload as it now is.
            stages_reheader(block, h.dataLength, h.mode, h.primaryIndex);
            Bytes out;
            const int result = stages_decompress(block, h.dataLength, &out);
            // Some damages change nothing for some originals, such as an LZP length edit without
            // LZP. Success is therefore allowed, but only with exactly the original data; wrong
            // output without an error fails the test.
            if (result == LIBBSC_NO_ERROR) {
                EXPECT_EQ(o.data, out) << o.name << ": " << what;
            } else {
                EXPECT_EQ(LIBBSC_DATA_CORRUPT, result) << o.name << ": " << what;
                ++refused;
            }
        }
        // Keeps the test from passing when hardly any damage has an effect: with 27 damages, 27 /
        // 2 is 13, so at least 14 must be refused for each original.
        EXPECT_GT(refused, static_cast<int>(damages.size()) / 2) << o.name;
    }
}

}  // namespace

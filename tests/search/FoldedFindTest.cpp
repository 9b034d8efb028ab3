// Needle search against a plain loop: needles with letters, other bytes and any-byte
// positions, at every start offset and range length around the 16- and 32-byte blocks of the
// vector loops. Ranges sit in heap blocks of exactly their size, so the sanitizer build reports
// any read outside them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "search/FoldedFind.h"

namespace {

struct Needle {
    std::vector<unsigned char> value, mask;
    FoldedNeedle folded;
};

// Each needle byte: a letter (either case), another byte, or any byte.
Needle MakeNeedle(const std::vector<int>& bytes)
{
    Needle needle;
    for (int b : bytes) {
        const bool any = b < 0;
        needle.mask.push_back(any ? 0xFF : FoldedMask(static_cast<unsigned char>(b)));
        needle.value.push_back(any ? 0xFF : FoldedValue(static_cast<unsigned char>(b)));
    }
    needle.folded = {needle.value.data(), needle.mask.data(),
                     static_cast<uint32_t>(bytes.size()), {0, 0}};
    PickRareOffsets(needle.folded);
    return needle;
}

bool Folds(unsigned char a, unsigned char b)
{
    auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    return fold(a) == fold(b);
}

const unsigned char* PlainFind(const std::vector<int>& bytes, const unsigned char* from,
                               const unsigned char* end)
{
    for (const unsigned char* p = from; end - p >= static_cast<long>(bytes.size()); ++p) {
        size_t i = 0;
        while (i < bytes.size() && (bytes[i] < 0 || Folds(p[i], static_cast<unsigned char>(bytes[i]))))
            ++i;
        if (i == bytes.size())
            return p;
    }
    return nullptr;
}

TEST(FoldedFind, AgreesWithAPlainLoop)
{
    const std::vector<std::vector<int>> needles = {
        {'x'}, {'Q'}, {'\n'}, {0xe1}, {'{'}, {'a', 'b'}, {'S', 'y', 'n', '.'},
        {'\n', -1, 'd', 'e', 'f'}, {'x', '\n'}, {'m', 'u', 't', 'e', 'x', '_', 'l', 'o', 'c', 'k', '('},
        {'a', -1, -1, 'b'}, {-1, 'z'}, {'@', '`', '[', '{'},
        std::vector<int>(40, 'a'), std::vector<int>(70, 'b'),
    };
    // Text bytes near the needles' bytes: the case partners and the neighbours of the letters.
    const unsigned char textBytes[] = {'a', 'A', 'b', 'B', 'x', 'X', 'q', 'Q', '@', '`', '[', '{',
                                       '\n', 0xe1, 0xc1, 'd', 'e', 'f', 's', 'y', 'n', '.', 'z'};
    std::mt19937 random(1604);
    int found = 0;
    for (const std::vector<int>& bytes : needles) {
        const Needle needle = MakeNeedle(bytes);
        for (int round = 0; round < 300; ++round) {
            std::vector<unsigned char> text(random() % 200);
            for (unsigned char& c : text)
                c = textBytes[random() % (round % 2 ? 4 : sizeof textBytes)];
            if (!text.empty() && round % 3 == 0) {
                // Plant the needle, bytes of any kind where it takes any byte.
                const size_t at = random() % text.size();
                for (size_t i = 0; i < bytes.size() && at + i < text.size(); ++i)
                    text[at + i] = bytes[i] < 0 ? textBytes[random() % sizeof textBytes]
                                                : static_cast<unsigned char>(bytes[i]);
            }
            for (size_t from = 0; from <= text.size(); from += 1 + random() % 7) {
                const std::vector<unsigned char> range(text.begin() + static_cast<long>(from),
                                                       text.end());
                const unsigned char* begin = range.data();
                const unsigned char* end = begin + range.size();
                const unsigned char* expected = PlainFind(bytes, begin, end);
                ASSERT_EQ(FindFolded(needle.folded, begin, end), expected)
                    << "needle " << bytes.size() << " bytes, range " << range.size();
                found += expected != nullptr;
            }
        }
    }
    EXPECT_GT(found, 1000);
}

TEST(FoldedFind, RareOffsetsSkipAnyBytePositions)
{
    const Needle needle = MakeNeedle({-1, 'e', -1, 'q', -1});
    EXPECT_EQ(needle.folded.rare[0], 3u);  // q is rarer than e
    EXPECT_EQ(needle.folded.rare[1], 1u);
    const Needle one = MakeNeedle({-1, 'z'});
    EXPECT_EQ(one.folded.rare[0], 1u);
    EXPECT_EQ(one.folded.rare[1], 1u);
}

} // namespace

// The block sorters alone: the Burrows-Wheeler transform and the sort transforms of order 3,
// 4 and 5, each in both row layouts, round trip the input table; the sort transform's output
// matches its definition on small blocks; crafted primary indexes and transforms are refused
// or decode to something of the right length, never outside the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "bsclib/bsc_bwt.h"
#include "bsclib/bsc_st.h"
#include "bsclib/libbsc.h"
#include "tests/bsclib/stages_support.h"

namespace {

struct Sorted {
    Bytes block;
    int primaryIndex;
    std::vector<uint32_t> sampleRows;  // Burrows-Wheeler only
};

// order 0 means the Burrows-Wheeler transform.
Sorted sort_block(const Bytes& in, int order) {
    const int n = static_cast<int>(in.size());
    Sorted s{in, 0, std::vector<uint32_t>(static_cast<size_t>(bsc_bwt_sample_count(n)) + 1)};
    s.primaryIndex = order == 0 ? bsc_bwt_encode(s.block.data(), n, s.sampleRows.data(), 0)
                                : bsc_st_encode(s.block.data(), n, order, 0);
    EXPECT_GE(s.primaryIndex, 0);
    return s;
}

int unsort_block(Bytes& block, int order, int primaryIndex, bool wide,
                 const std::vector<uint32_t>& sampleRows = {0}) {
    const int n = static_cast<int>(block.size());
    if (order == 0) {
        return wide ? bsc_bwt_decode_wide(block.data(), n, primaryIndex, sampleRows.data(), 0)
                    : bsc_bwt_decode(block.data(), n, primaryIndex, sampleRows.data(), 0);
    }
    return wide ? bsc_st_decode_wide(block.data(), n, order, primaryIndex)
                : bsc_st_decode(block.data(), n, order, primaryIndex);
}

const int kOrders[] = {0, 3, 4, 5};

TEST(StagesSorter, EverySorterRoundTripsInBothLayouts) {
    for (const StagesInput& input : stages_inputs(true)) {
        for (const int order : kOrders) {
            const Sorted s = sort_block(input.data, order);
            for (const bool wide : {false, true}) {
                if (wide && input.data.size() > 300000) continue;  // the layout, not the size
                Bytes block = s.block;
                ASSERT_EQ(LIBBSC_NO_ERROR, unsort_block(block, order, s.primaryIndex, wide, s.sampleRows))
                    << input.name << " order " << order << " wide " << wide;
                EXPECT_EQ(input.data, block) << input.name << " order " << order;
            }
        }
    }
}

// The Burrows-Wheeler sorter on threads, whatever their count (one, a few that do not divide
// the walks or the slices, more threads than walks): the forward transform gives the serial
// one with its sample rows, the inverse gives back the text. Lengths just off the sample
// spacing and the slice size, in both row layouts.
TEST(StagesSorter, ParallelBurrowsWheelerIsExactOnAnyThreadCount) {
    const int lengths[] = {1, 2, 32769, 65537, (1 << 18) + 3, 3 * (1 << 16) + 5, 3000001};
    for (const int n : lengths) {
        const Bytes text = stages_text(static_cast<size_t>(n), static_cast<uint32_t>(n));
        const Sorted s = sort_block(text, 0);
        for (const int threads : {1, 2, 3, 7, 100}) {
            Sorted forward{text, 0, std::vector<uint32_t>(s.sampleRows.size())};
            forward.primaryIndex = stages_on_threads(threads, [&] {
                return bsc_bwt_encode(forward.block.data(), n, forward.sampleRows.data(),
                                      LIBBSC_FEATURE_MULTITHREADING);
            });
            EXPECT_EQ(s.primaryIndex, forward.primaryIndex) << n << " on " << threads;
            EXPECT_EQ(s.block, forward.block) << n << " on " << threads;
            EXPECT_EQ(s.sampleRows, forward.sampleRows) << n << " on " << threads;
            for (const bool wide : {false, true}) {
                Bytes block = s.block;
                const int result = stages_on_threads(threads, [&] {
                    return wide ? bsc_bwt_decode_wide(block.data(), n, s.primaryIndex,
                                                      s.sampleRows.data(),
                                                      LIBBSC_FEATURE_MULTITHREADING)
                                : bsc_bwt_decode(block.data(), n, s.primaryIndex,
                                                 s.sampleRows.data(), LIBBSC_FEATURE_MULTITHREADING);
                });
                ASSERT_EQ(LIBBSC_NO_ERROR, result) << n << " on " << threads << " wide " << wide;
                EXPECT_EQ(text, block) << n << " on " << threads << " wide " << wide;
            }
        }
    }
}

// The forward sort transform on threads gives the serial transform byte for byte, with
// lengths just off the slice size; order 5 shares its passes only from 8 MiB on.
TEST(StagesSorter, ParallelSortTransformIsExactOnAnyThreadCount) {
    struct Case {
        int n;
        int order;
    };
    std::vector<Case> cases;
    for (const int n : {1, 2, 5, 65537, 3 * (1 << 16) + 5, 3000001}) {
        for (int order = 3; order <= 5; ++order) cases.push_back({n, order});
    }
    cases.push_back({8400000, 5});
    for (const Case& c : cases) {
        const Bytes text = stages_text(static_cast<size_t>(c.n), static_cast<uint32_t>(c.n));
        const Sorted serial = sort_block(text, c.order);
        for (const int threads : {2, 3, 7, 100}) {
            Bytes block = text;
            const int primaryIndex = stages_on_threads(threads, [&] {
                return bsc_st_encode(block.data(), c.n, c.order, LIBBSC_FEATURE_MULTITHREADING);
            });
            const std::string where = std::to_string(c.n) + " order " + std::to_string(c.order) +
                                      " on " + std::to_string(threads);
            EXPECT_EQ(serial.primaryIndex, primaryIndex) << where;
            EXPECT_EQ(serial.block, block) << where;
        }
    }
}

// The definition: rotations sorted stably by their first `order` bytes, cyclically; the byte
// before each; the row of the rotation at 0.
Sorted sort_transform_by_definition(const Bytes& in, int order) {
    const int n = static_cast<int>(in.size());
    std::vector<int> rotations(in.size());
    std::iota(rotations.begin(), rotations.end(), 0);
    std::stable_sort(rotations.begin(), rotations.end(), [&](int a, int b) {
        for (int j = 0; j < order; ++j) {
            const unsigned char x = in[(a + j) % n], y = in[(b + j) % n];
            if (x != y) return x < y;
        }
        return false;
    });
    Sorted s{Bytes(in.size()), 0, {}};
    for (int row = 0; row < n; ++row) {
        s.block[row] = in[(rotations[row] + n - 1) % n];
        if (rotations[row] == 0) s.primaryIndex = row;
    }
    return s;
}

TEST(StagesSorter, SortTransformFollowsItsDefinition) {
    std::vector<Bytes> blocks = {{'b'}, {'b', 'a'}, {'a', 'b', 'a'}, {'c', 'a', 'b', 'a'},
                                 Bytes(7, 'z'), stages_text(3000, 1), entropy_random_bytes(3000, 2)};
    for (const Bytes& in : blocks) {
        for (int order = 3; order <= 5; ++order) {
            const Sorted expected = sort_transform_by_definition(in, order);
            const Sorted actual = sort_block(in, order);
            EXPECT_EQ(expected.block, actual.block) << in.size() << " order " << order;
            EXPECT_EQ(expected.primaryIndex, actual.primaryIndex) << in.size() << " order " << order;
        }
    }
}

TEST(StagesSorter, PrimaryIndexOutOfRangeIsCorrupt) {
    const Bytes text = stages_text(1000, 3);
    for (const int order : kOrders) {
        const Sorted s = sort_block(text, order);
        const int n = static_cast<int>(text.size());
        const int lowest = order == 0 ? 1 : 0;
        const int highest = order == 0 ? n : n - 1;
        for (const int index : {-1, lowest - 1, highest + 1, 1 << 30}) {
            if (index >= lowest && index <= highest) continue;
            for (const bool wide : {false, true}) {
                Bytes block = s.block;
                EXPECT_EQ(LIBBSC_DATA_CORRUPT, unsort_block(block, order, index, wide, s.sampleRows))
                    << "order " << order << " index " << index;
            }
        }
        Bytes empty;
        EXPECT_EQ(LIBBSC_DATA_CORRUPT, unsort_block(empty, order, 1, false)) << order;
    }
}

// The Burrows-Wheeler sorter's sample rows: each must be the row of its position.
TEST(StagesSorter, WrongSampleRowsAreCorrupt) {
    const Bytes text = stages_text(100000, 6);
    const Sorted s = sort_block(text, 0);
    ASSERT_EQ(3, bsc_bwt_sample_count(100000));
    for (size_t k = 0; k < 3; ++k) {
        for (const uint32_t wrong : {0u, 100001u, s.sampleRows[(k + 1) % 3], s.sampleRows[k] + 1,
                                     static_cast<uint32_t>(s.primaryIndex)}) {
            std::vector<uint32_t> rows = s.sampleRows;
            rows[k] = wrong;
            for (const bool wide : {false, true}) {
                Bytes block = s.block;
                EXPECT_EQ(LIBBSC_DATA_CORRUPT, unsort_block(block, 0, s.primaryIndex, wide, rows))
                    << k << " " << wrong;
                // The same refusal when the walks run on threads of their own.
                block = s.block;
                EXPECT_EQ(LIBBSC_DATA_CORRUPT, stages_on_threads(3, [&] {
                              return bsc_bwt_decode(block.data(), 100000, s.primaryIndex,
                                                    rows.data(), LIBBSC_FEATURE_MULTITHREADING);
                          })) << k << " " << wrong;
            }
        }
    }
}

// A wrong index or a block that is no transform at all: refused, or some n bytes; the
// sanitizer build sees that nothing outside the block is touched. Of the text's indexes, the
// right one alone gives the text back.
TEST(StagesSorter, CraftedIndexesAndBlocksStayInBounds) {
    const Bytes text = stages_text(300, 4);
    const Bytes noise = entropy_random_bytes(300, 5);
    const Bytes run(300, 'r');
    for (const int order : kOrders) {
        const Sorted s = sort_block(text, order);
        int refused = 0;
        for (int index = 0; index <= 300; ++index) {
            for (const Bytes* source : {&s.block, &noise, &run}) {
                Bytes block = *source;
                const int result = unsort_block(block, order, index, index % 2 == 1);
                ASSERT_TRUE(result == LIBBSC_NO_ERROR || result == LIBBSC_DATA_CORRUPT);
                if (source == &s.block && result == LIBBSC_NO_ERROR && index != s.primaryIndex) {
                    EXPECT_NE(text, block) << "order " << order << " index " << index;
                }
                refused += result == LIBBSC_DATA_CORRUPT;
            }
        }
        EXPECT_GT(refused, 800) << "order " << order;
    }
}

}  // namespace

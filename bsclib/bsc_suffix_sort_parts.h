// The stages of the parallel suffix sorter (two-stage scheme of Itoh and Tanaka). A suffix is
// of type B when it is smaller than the suffix after it, A otherwise (the last suffix is A);
// a B suffix followed by an A suffix is a B* suffix. Only the B* suffixes are sorted directly:
// first by their substring up to the next B* position, then, among equal substrings, by the
// order of the suffixes that follow them. Every other suffix is induced from them.
#ifndef BSCLIB_BSC_SUFFIX_SORT_PARTS_H
#define BSCLIB_BSC_SUFFIX_SORT_PARTS_H

#include <cstdint>

// Shorter strings are sorted on the calling thread alone: the team would cost more than it
// saves.
constexpr int kBssParallelMinimum = 1 << 14;
inline bool bss_parallel(int n) { return n >= kBssParallelMinimum; }

// A slot of the suffix array not written yet while the suffixes are induced.
constexpr int32_t kBssEmpty = INT32_MIN;

// Marks a sorted substring equal to the one sorted just before it (on its length).
constexpr uint32_t kBssSameAsPrevious = 0x80000000u;

// Where each kind of suffix lies in the array. The suffixes that start with byte c fill
// [charStart[c], charStart[c + 1]): the A suffixes first, then from bStart[c] on the B suffixes
// by their second byte, pair (c0, c1) from pairStart[pair] on for pairCountB[pair] slots, its
// B* suffixes first. Pairs are numbered over the bytes that occur in the text only
// (symbol[0..symbols), rank[] their inverse), so that the tables stay small for short texts.
struct BssLayout {
    int symbols;
    unsigned char symbol[256];
    int32_t rank[256];
    int32_t row[257];     // first pair of each symbol's row, and the pair count at the end
    int32_t charStart[257];
    int32_t bStart[256];
    int32_t* pairStart;   // bss_pairs entries
    int32_t* pairCountB;  // bss_pairs entries
};

// Pair (c0, c1) with c0 <= c1, the only pairs of B suffixes: row c0 of a triangle.
inline int bss_pair(const BssLayout& layout, int c0, int c1) {
    return layout.row[layout.rank[c0]] + layout.rank[c1] - layout.rank[c0];
}
inline int bss_pairs(const BssLayout& layout) { return layout.row[layout.symbols]; }

// Sorts the B* suffixes of each pair bucket by substring. Bucket b < buckets holds slots
// [bucketStart[b], bucketStart[b + 1]) of positions (text positions) and lengths (the
// substring's length: up to two bytes past the next B* position, or one more than the rest of
// the text for the last B* suffix, which ends below every other substring). Afterwards each
// slot's length carries kBssSameAsPrevious when its substring equals the previous slot's.
void bss_sort_substrings(const unsigned char* T, int n, int32_t* positions, uint32_t* lengths,
                         const int32_t* bucketStart, int buckets);

// Prefix doubling on the string of substring names (Larsson and Sadakane). order[0..m) lists
// the B* indexes grouped by name (a stretch of names of one, sorted already, may hold minus
// its length on its first slot instead), and group[k] is the last slot of k's group. Afterwards
// group[k] is the rank of B* suffix k; order is left undefined. spare[0..spareSlots) is free
// room for the lists of unsorted groups between rounds. Returns false, having sorted nothing,
// when one group of names is so large that doubling would be slow.
bool bss_sort_reduced(int32_t* order, int32_t* group, int m, int32_t* spare, int spareSlots);

// Given the sorted B* suffixes at the start of their pair buckets and every other slot
// kBssEmpty, induces the B suffixes (right to left) and then the A suffixes (left to right).
// Returns false when out of memory.
bool bss_induce(const unsigned char* T, int32_t* SA, int n, const BssLayout& layout);

#endif

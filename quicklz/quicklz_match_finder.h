// Finds earlier occurrences of the bytes at a position, inside the compressor's scratch area.
// Two bucketed tables share the scratch, each bucket half a cache line or less with its FIFO
// counter inside, so an insertion touches one line per table:
// - the main table, keyed by a hash of 4 bytes; entries carry 8 bits of a hash of 5 bytes (a
//   tag), so most candidates shorter than 5 are dropped without touching the input;
// - the near table, keyed by 3 bytes, 16-bit positions of the last ~16K bytes: it finds the short
//   matches at small offsets that the format codes in one or two bytes.
// A position's hashes are computed once (PositionKeys) and serve its lookup and its insertion;
// the lazy step has its own lookup, which asks only the main table for a longer match.
#pragma once

#include "quicklz/quicklz.h"
#include "quicklz/quicklz_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qlz {

// Main bucket: MAIN_SLOTS - 1 entries and the counter in the last word. Seven entries rather
// than fifteen halve the candidates a lookup checks for a few percent of ratio on text; twice
// the buckets keep the table's size.
constexpr unsigned MAIN_SLOTS = 8;
constexpr unsigned MAIN_ENTRIES = MAIN_SLOTS - 1;
constexpr size_t MAIN_BUCKETS = 7280;
// Near bucket: NEAR_SLOTS - 1 16-bit positions and the counter in the last one.
constexpr unsigned NEAR_SLOTS = 8;
constexpr unsigned NEAR_ENTRIES = NEAR_SLOTS - 1;
constexpr size_t NEAR_BUCKETS = 2048;
constexpr size_t CACHE_LINE = 64;
constexpr size_t MATCH_FINDER_BYTES = MAIN_BUCKETS * MAIN_SLOTS * 4 + NEAR_BUCKETS * NEAR_SLOTS * 2 + CACHE_LINE - 1;
static_assert(MATCH_FINDER_BYTES <= QLZ_SCRATCH_COMPRESS, "match finder exceeds the compressor scratch");

// Main entries keep the low 24 bits of a position: an offset is at most 131071, so the position
// follows from the current one, and a stale entry can only name some valid earlier position.
constexpr uint32_t POSITION_BITS_MASK = 0xFFFFFF;
// Short matches pay (2-byte tokens) only up to this offset.
constexpr uint32_t NEAR_WINDOW = 16383;
// The near table is asked only when the main one found nothing this long.
constexpr uint32_t SHORT_MATCH_LIMIT = 5;

struct Match {
    uint32_t length;
    uint32_t offset;
};

struct MatchFinder {
    const unsigned char* in;
    uint32_t* main;
    uint16_t* near;
    uint32_t mainBuckets;
    uint32_t nearBuckets;
    uint32_t recentOffset[2];  // offsets of the last two matches taken, tried first
};

// Lays the tables out in scratch and clears the part this input will use, so that the output
// never depends on what the scratch held before. Small inputs use and clear smaller tables.
inline MatchFinder match_finder_init(const unsigned char* in, size_t size, char* scratch) {
    MatchFinder f;
    f.in = in;
    uint32_t mainBuckets = MAIN_BUCKETS;
    uint32_t nearBuckets = NEAR_BUCKETS;
    while (mainBuckets > 16 && mainBuckets / 2 >= size) mainBuckets /= 2;
    while (nearBuckets > 16 && nearBuckets / 2 >= size) nearBuckets /= 2;
    uintptr_t at = (reinterpret_cast<uintptr_t>(scratch) + CACHE_LINE - 1) & ~uintptr_t(CACHE_LINE - 1);
    unsigned char* base = reinterpret_cast<unsigned char*>(at);
    f.main = reinterpret_cast<uint32_t*>(base);
    f.near = reinterpret_cast<uint16_t*>(base + MAIN_BUCKETS * MAIN_SLOTS * 4);
    f.mainBuckets = mainBuckets;
    f.nearBuckets = nearBuckets;
    f.recentOffset[0] = f.recentOffset[1] = 0;
    std::memset(f.main, 0, size_t(mainBuckets) * MAIN_SLOTS * 4);
    std::memset(f.near, 0, size_t(nearBuckets) * NEAR_SLOTS * 2);
    return f;
}

inline uint32_t main_bucket(const MatchFinder& f, uint32_t four) {
    return static_cast<uint32_t>((uint64_t(four * 0x9E3779B1u) * f.mainBuckets) >> 32);
}
// The tag hashes 5 bytes: a hit is most likely a match of 5 or more, and the many 4-byte
// matches of text (which rarely pay against a near short match) cost no input read.
inline uint32_t main_tag_at(const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    v &= 0xFFFFFFFFFFull;
    return static_cast<uint32_t>((v * 0x9E3779B97F4A7C15ull) >> 56);
}
inline uint32_t near_bucket(const MatchFinder& f, uint32_t four) {
    return static_cast<uint32_t>((uint64_t((four & 0xFFFFFF) * 0x9E3779B1u) * f.nearBuckets) >> 32);
}

// Everything a position's lookup and insertion need from its bytes, hashed once.
struct PositionKeys {
    uint32_t four;         // the 4 bytes at the position
    uint32_t mainEntry;    // tag << 24 | low position bits, as the main table stores it
    uint32_t* mainBucket;
    uint16_t* nearBucket;
};

// Forced inline: the parse calls this at every position, and a call would cost as much as the work.
__attribute__((always_inline)) inline PositionKeys position_keys(const MatchFinder& f, uint32_t position) {
    PositionKeys k;
    k.four = read_le32(f.in + position);
    k.mainEntry = (main_tag_at(f.in + position) << 24) | (position & POSITION_BITS_MASK);
    k.mainBucket = f.main + size_t(main_bucket(f, k.four)) * MAIN_SLOTS;
    k.nearBucket = f.near + size_t(near_bucket(f, k.four)) * NEAR_SLOTS;
    return k;
}

// Next FIFO slot after slot, for buckets of 7 entries: a load instead of a compare and
// select, and no jump (the near counter's wrap is taken at random, a costly mispredict).
constexpr uint8_t NEXT_SLOT[8] = {1, 2, 3, 4, 5, 6, 0, 0};
static_assert(MAIN_ENTRIES == 7 && NEAR_ENTRIES == 7, "NEXT_SLOT wraps after 7 entries");

__attribute__((always_inline)) inline void match_finder_insert(const PositionKeys& k) {
    uint32_t slot = k.mainBucket[MAIN_ENTRIES];
    k.mainBucket[slot] = k.mainEntry;
    k.mainBucket[MAIN_ENTRIES] = NEXT_SLOT[slot];
    uint32_t nearSlot = k.nearBucket[NEAR_ENTRIES];
    k.nearBucket[nearSlot] = static_cast<uint16_t>(k.mainEntry);
    k.nearBucket[NEAR_ENTRIES] = NEXT_SLOT[nearSlot];
}

inline void match_finder_insert_at(const MatchFinder& f, uint32_t position) {
    match_finder_insert(position_keys(f, position));
}

// The parse tells the finder each match it takes.
inline void match_finder_taken(MatchFinder& f, const Match& m) {
    if (m.offset != f.recentOffset[0]) {
        f.recentOffset[1] = f.recentOffset[0];
        f.recentOffset[0] = m.offset;
    }
}

// Length of the common run at a and b, at most limit; reads stay below a + limit and b + limit.
inline uint32_t common_length(const unsigned char* a, const unsigned char* b, uint32_t limit) {
    uint32_t n = 0;
    while (n + 8 <= limit) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return n + static_cast<uint32_t>(__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n]) n++;
    return n;
}

// Bit i set when entry i of the main bucket carries the tag (the counter word excluded).
inline unsigned tag_hits(const uint32_t* bucket, uint32_t tag) {
    unsigned hits = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i want = _mm_set1_epi32(static_cast<int>(tag << 24));
    for (unsigned i = 0; i < MAIN_SLOTS; i += 8) {
        __m128i a = _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bucket + i)), mask), want);
        __m128i b = _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bucket + i + 4)), mask), want);
        hits |= static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128()))) << i;
    }
#else
    for (unsigned i = 0; i < MAIN_SLOTS; i++) hits |= unsigned((bucket[i] >> 24) == tag) << i;
#endif
    return hits & ((1u << MAIN_ENTRIES) - 1);
}

// Bits a match costs in the block: its token plus its control bit. The token size is
// match_token_bytes() worked out with compares instead of jumps, since the lengths and offsets
// of candidates come in no order a predictor can follow.
inline uint32_t match_cost_bits(uint32_t length, uint32_t offset) {
    const uint32_t three = 1 + uint32_t(offset > 63) + uint32_t(offset > 16383);
    const uint32_t longer = 2 + uint32_t((length > 18) | (offset > 1023)) + uint32_t(length > 33);
    return (length == 3 ? three : longer) * 8 + 1;
}
// Bits saved against sending the same bytes as literals (9 bits each).
inline int match_gain(const Match& m) {
    return m.length == 0 ? 0 : int(m.length * 9) - int(match_cost_bits(m.length, m.offset));
}

inline void keep_better(Match& best, int& bestGain, const Match& m) {
    int gain = match_gain(m);
    if (gain > bestGain || (gain == bestGain && m.length > best.length)) {
        best = m;
        bestGain = gain;
    }
}

// Length of the match at there, at most limit: one 8-byte compare settles most candidates.
inline uint32_t match_length_at(const unsigned char* here, const unsigned char* there, uint32_t limit) {
    uint64_t x, y;
    std::memcpy(&x, here, 8);
    std::memcpy(&y, there, 8);
    const uint64_t differ = x ^ y;
    if (differ != 0 || limit <= 8) {
        uint32_t n = differ ? static_cast<uint32_t>(__builtin_ctzll(differ) >> 3) : 8;
        return n < limit ? n : limit;
    }
    return 8 + common_length(here + 8, there + 8, limit - 8);
}

// Longest tagged candidate of the main bucket longer than minLength (the nearer one on a tie),
// or length 0. With minLength >= 4 the candidate's last needed 4 bytes reject most in one
// compare (the reads end at position + minLength + 1, inside the input).
__attribute__((always_inline)) inline Match longest_in_bucket(const MatchFinder& f, const PositionKeys& k,
                                                              uint32_t position, uint32_t window, uint32_t limit,
                                                              uint32_t minLength) {
    const unsigned char* here = f.in + position;
    unsigned hits = tag_hits(k.mainBucket, k.mainEntry >> 24);
    uint32_t longKey = 0;
    while (hits) {
        unsigned slot = static_cast<unsigned>(__builtin_ctz(hits));
        hits &= hits - 1;
        uint32_t offset = (position - k.mainBucket[slot]) & POSITION_BITS_MASK;
        if (offset - MIN_OFFSET > window - MIN_OFFSET) continue;
        if (minLength >= 4 && read_le32(here + minLength - 3) != read_le32(here - offset + minLength - 3)) continue;
        uint32_t length = match_length_at(here, here - offset, limit);
        uint32_t key = (length << 17) | (MAX_OFFSET - offset);
        longKey = key > longKey ? key : longKey;
    }
    if ((longKey >> 17) <= minLength) return Match{0, 0};
    return Match{longKey >> 17, MAX_OFFSET - (longKey & MAX_OFFSET)};
}

// The candidate that saves the most bits at position, with length at most limit (>= 8 bytes
// readable at position): the last two offsets first, then the main table, and the near table
// when nothing of SHORT_MATCH_LIMIT bytes turned up.
__attribute__((always_inline)) inline Match match_finder_find(const MatchFinder& f, const PositionKeys& k,
                                                              uint32_t position, uint32_t limit) {
    const unsigned char* here = f.in + position;
    const uint32_t window = position < MAX_OFFSET ? position : MAX_OFFSET;
    Match best{0, 0};
    int bestGain = 0;
    if (window < MIN_OFFSET) return best;

    // A long repeat goes on at the offset of the match before: try it first, it costs no lookup.
    for (uint32_t offset : f.recentOffset) {
        if (offset - MIN_OFFSET > window - MIN_OFFSET) continue;
        Match m{match_length_at(here, here - offset, limit), offset};
        if (m.length >= MIN_MATCH) keep_better(best, bestGain, m);
    }

    Match m = longest_in_bucket(f, k, position, window, limit, 0);
    if (m.length >= MIN_MATCH) keep_better(best, bestGain, m);
    if (best.length >= SHORT_MATCH_LIMIT) return best;

    // No long match: the nearest 3-byte match may still pay (a 1- or 2-byte token).
    const uint32_t nearWindow = window < NEAR_WINDOW ? window : NEAR_WINDOW;
    uint32_t nearest = 0xFFFFFFFFu;
    for (unsigned slot = 0; slot < NEAR_ENTRIES; slot++) {
        uint32_t offset = (position - k.nearBucket[slot]) & 0xFFFF;
        if (offset - MIN_OFFSET > nearWindow - MIN_OFFSET || offset >= nearest) continue;
        if (((read_le32(here - offset) ^ k.four) & 0xFFFFFF) == 0) nearest = offset;
    }
    if (nearest != 0xFFFFFFFFu) keep_better(best, bestGain, Match{match_length_at(here, here - nearest, limit), nearest});
    return best;
}

// The lazy step's lookup at position, one byte after a match of minLength (>= MIN_MATCH, so
// position > MIN_OFFSET): only a longer match can save more, so the near table (3-byte matches)
// and the last offsets (seldom better than the match in hand) are not asked. Returns the
// longest candidate longer than minLength, or length 0; the caller weighs its saving.
__attribute__((always_inline)) inline Match match_finder_find_longer(const MatchFinder& f, const PositionKeys& k,
                                                                     uint32_t position, uint32_t limit,
                                                                     uint32_t minLength) {
    const uint32_t window = position < MAX_OFFSET ? position : MAX_OFFSET;
    return longest_in_bucket(f, k, position, window, limit, minLength);
}

}  // namespace qlz

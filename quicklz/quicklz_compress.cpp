// Writes one level-3 block. The parse is lazy: a match found at p is kept only when the match at
// p + 1 does not save more bits, with savings counted in the block's own token sizes. The
// writer keeps the format's rules by construction (matches start by S - 11 and end by S - 4,
// offsets 3..131071) and falls back to a stored block when compression does not pay.
#include "quicklz/quicklz.h"
#include "quicklz/quicklz_format.h"
#include "quicklz/quicklz_match_finder.h"

#include <cstring>

using namespace qlz;

namespace {

// Control words and tokens into the payload. Returns false from a group boundary once the
// output has reached the stored size, so the destination never needs more than its padding.
struct BlockWriter {
    unsigned char* out;
    unsigned char* controlAt;
    uint32_t control;
    const unsigned char* giveUpAt;
};

inline void writer_start(BlockWriter& w, unsigned char* payload, const unsigned char* giveUpAt) {
    w.controlAt = payload;
    w.out = payload + CONTROL_WORD_BYTES;
    w.control = CONTROL_SENTINEL;
    w.giveUpAt = giveUpAt;
}

// Starts a new group when the current one holds 31 tokens.
inline bool writer_make_room(BlockWriter& w) {
    if ((w.control & 1) == 0) return true;
    write_le32(w.controlAt, (w.control >> 1) | CONTROL_SENTINEL);
    if (w.out >= w.giveUpAt) return false;
    w.controlAt = w.out;
    w.out += CONTROL_WORD_BYTES;
    w.control = CONTROL_SENTINEL;
    return true;
}

inline bool writer_literal(BlockWriter& w, unsigned char byte) {
    if (!writer_make_room(w)) return false;
    *w.out++ = byte;
    w.control >>= 1;
    return true;
}

inline bool writer_match(BlockWriter& w, const Match& m) {
    if (!writer_make_room(w)) return false;
    w.out += write_match_token(w.out, m.length, m.offset);
    w.control = (w.control >> 1) | CONTROL_SENTINEL;
    return true;
}

// Writes the last control word with its unused bits zero; returns the payload's end.
inline unsigned char* writer_finish(BlockWriter& w) {
    while ((w.control & 1) == 0) w.control >>= 1;
    write_le32(w.controlAt, (w.control >> 1) | CONTROL_SENTINEL);
    return w.out;
}

// A match this long is taken without looking one byte further: a longer one is rare and the
// lookup costs more than it saves.
constexpr uint32_t LAZY_LIMIT = 32;

// Positions inside a taken match that go into the tables: the first few, where the next
// repeats of short phrases start, and the last few, whose bytes lead into what follows. The
// middle of a long match seldom starts a better one, and skipping it saves the insertions.
constexpr size_t MATCH_HEAD_INSERTS = 8;
constexpr size_t MATCH_TAIL_INSERTS = 2;

// Longest match allowed at p: it must end by S - 4.
inline uint32_t length_limit(size_t size, size_t p) {
    size_t room = size - LITERAL_END - p;
    return room > MAX_MATCH ? MAX_MATCH : static_cast<uint32_t>(room);
}

// Inserts the chosen positions of [from, end), none past lastStart.
inline void insert_inside_match(const MatchFinder& f, size_t from, size_t end, size_t lastStart) {
    if (end > lastStart + 1) end = lastStart + 1;
    if (from >= end) return;
    size_t headEnd = from + MATCH_HEAD_INSERTS < end ? from + MATCH_HEAD_INSERTS : end;
    size_t q = from;
    for (; q < headEnd; q++) match_finder_insert_at(f, static_cast<uint32_t>(q));
    if (end - q > MATCH_TAIL_INSERTS) q = end - MATCH_TAIL_INSERTS;
    for (; q < end; q++) match_finder_insert_at(f, static_cast<uint32_t>(q));
}

// Compresses into the payload; returns its end, or nullptr when it would not beat storing.
unsigned char* compress_payload(const unsigned char* in, size_t size, unsigned char* payload,
                                const unsigned char* giveUpAt, char* scratch) {
    BlockWriter w;
    writer_start(w, payload, giveUpAt);
    size_t p = 0;
    if (size >= MATCH_START_END + 1) {
        MatchFinder f = match_finder_init(in, size, scratch);
        const size_t lastStart = size - MATCH_START_END;
        Match current{0, 0};
        bool haveCurrent = false;
        while (p <= lastStart) {
            if (!haveCurrent) {
                const PositionKeys keys = position_keys(f, static_cast<uint32_t>(p));
                current = match_finder_find(f, keys, static_cast<uint32_t>(p), length_limit(size, p));
                match_finder_insert(keys);
            }
            haveCurrent = false;
            if (match_gain(current) <= 0) {
                if (!writer_literal(w, in[p])) return nullptr;
                p++;
                continue;
            }
            if (p + 1 <= lastStart && current.length < LAZY_LIMIT) {
                const PositionKeys keys = position_keys(f, static_cast<uint32_t>(p + 1));
                Match next = match_finder_find_longer(f, keys, static_cast<uint32_t>(p + 1), length_limit(size, p + 1),
                                                      current.length);
                match_finder_insert(keys);
                if (match_gain(next) > match_gain(current)) {
                    if (!writer_literal(w, in[p])) return nullptr;
                    p++;
                    current = next;
                    haveCurrent = true;
                    continue;
                }
            }
            if (!writer_match(w, current)) return nullptr;
            match_finder_taken(f, current);
            insert_inside_match(f, p + 2, p + current.length, lastStart);
            p += current.length;
        }
    }
    for (; p < size; p++)
        if (!writer_literal(w, in[p])) return nullptr;
    return writer_finish(w);
}

}  // namespace

size_t qlz_compress(const void* source, char* destination, size_t size, char* scratch) {
    if (size == 0 || size > MAX_INPUT) return 0;
    const unsigned char* in = static_cast<const unsigned char*>(source);
    unsigned char* out = reinterpret_cast<unsigned char*>(destination);
    const size_t headerSize = header_size_for_input(size);
    const size_t storedSize = headerSize + size;

    unsigned char* payload = out + headerSize;
    unsigned char* end = compress_payload(in, size, payload, out + storedSize, scratch);
    size_t total = 0;
    unsigned flags = FLAG_ALWAYS_SET | FLAG_LEVEL_3;
    if (end != nullptr) {
        size_t payloadSize = static_cast<size_t>(end - payload);
        if (payloadSize < MIN_PAYLOAD) {
            std::memset(end, 0, MIN_PAYLOAD - payloadSize);
            payloadSize = MIN_PAYLOAD;
        }
        total = headerSize + payloadSize;
    }
    if (end == nullptr || total >= storedSize) {
        std::memcpy(payload, in, size);
        total = storedSize;
    } else {
        flags |= FLAG_COMPRESSED;
    }
    if (headerSize == QLZ_LONG_HEADER_SIZE) {
        out[0] = static_cast<unsigned char>(flags | FLAG_LONG_HEADER);
        write_le32(out + 1, static_cast<uint32_t>(total));
        write_le32(out + 5, static_cast<uint32_t>(size));
    } else {
        out[0] = static_cast<unsigned char>(flags);
        out[1] = static_cast<unsigned char>(total);
        out[2] = static_cast<unsigned char>(size);
    }
    return total;
}

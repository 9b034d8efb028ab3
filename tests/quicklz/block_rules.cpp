// Reads a block token by token with plain integer arithmetic, separate from the library's
// decoder, and stops at the first broken rule: header and flags, offsets 3..p, matches ending by
// S - 4 and starting by S - 11, reads within the block's total size, zero padding.
#include "tests/quicklz/block_rules.h"

#include <cstdint>

namespace {

// Reads n bytes, low byte first. n may be 4 at most, and the caller must have checked that the
// bytes lie inside b.
uint32_t little_endian(const std::vector<unsigned char>& b, size_t at, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; i++) v |= uint32_t(b[at + i]) << (8 * i);
    return v;
}

BlockReport fail(BlockReport r, const std::string& why) {
    r.ok = false;
    r.problem = why;
    return r;
}

}  // namespace

BlockReport check_block(const std::vector<unsigned char>& block, bool zeroPadding) {
    BlockReport r;
    if (block.empty()) return fail(r, "empty block");
    const unsigned flags = block[0];
    const bool longHeader = flags & 2;
    const size_t header = longHeader ? 9 : 3;
    if (block.size() < header) return fail(r, "shorter than header");
    const size_t total = longHeader ? little_endian(block, 1, 4) : block[1];
    const size_t size = longHeader ? little_endian(block, 5, 4) : block[2];
    if (total != block.size()) return fail(r, "total size differs from block length");
    // The mask leaves out the two bits that vary, bit 0 for compressed and bit 1 for the long
    // header, so 4C to 4F pass.
    if ((flags & 0xFC) != 0x4C) return fail(r, "flags not level 3 without streaming");
    if (longHeader != (size >= 216)) return fail(r, "header length does not fit input size");

    if ((flags & 1) == 0) {
        if (total != header + size) return fail(r, "stored block size mismatch");
        r.decoded.assign(block.begin() + header, block.end());
        r.ok = true;
        return r;
    }
    if (size == 0) return fail(r, "compressed block of nothing");
    if (total - header < 9) return fail(r, "payload shorter than 9 bytes");

    size_t in = header;
    // A control word holds 31 token flags, lowest first, under a top bit that is always set. Each
    // shift moves this marker down, so it stays at bit bitsLeft; the value 1 with no bits left is
    // that same state before the first word.
    uint32_t control = 1;
    unsigned bitsLeft = 0;
    auto need = [&](size_t n) { return in + n <= total; };
    while (r.decoded.size() < size) {
        if (bitsLeft == 0) {
            if (!need(4)) return fail(r, "control word past block end");
            control = little_endian(block, in, 4);
            if ((control >> 31) != 1) return fail(r, "control word without top bit");
            in += 4;
            bitsLeft = 31;
        }
        const size_t p = r.decoded.size();
        const bool isMatch = control & 1;
        control >>= 1;
        bitsLeft--;
        // With S = 100 a match may start at 89 at the latest and must end by 96, while a literal
        // flag at 89 or later leads into the final run.
        if (!isMatch && p + 11 >= size) {
            // The reference copies the rest as literals and skips control words unread.
            for (;;) {
                if (!need(1)) return fail(r, "literal past block end");
                r.decoded.push_back(block[in++]);
                r.tokensByBytes[0]++;
                // The first literal's flag was taken before this loop, and a flag is taken below
                // only when another literal follows. Leaving here keeps control and bitsLeft in
                // step for the padding check.
                if (r.decoded.size() == size) break;
                if (bitsLeft == 0) {
                    if (!need(4)) return fail(r, "control word past block end");
                    control = little_endian(block, in, 4);
                    if (zeroPadding && (control >> 31) != 1) return fail(r, "control word without top bit");
                    in += 4;
                    bitsLeft = 31;
                }
                if (zeroPadding && (control & 1)) return fail(r, "match bit in final literals");
                control >>= 1;
                bitsLeft--;
            }
            break;
        }
        if (!isMatch) {
            if (!need(1)) return fail(r, "literal past block end");
            r.decoded.push_back(block[in++]);
            r.tokensByBytes[0]++;
            continue;
        }
        if (!need(1)) return fail(r, "match past block end");
        const unsigned low = block[in];
        // Low bits 00 mean one byte, 01 and 10 two, 11 three or four. A three-byte token keeps its
        // length less 2 in bits 2 to 6, so zero there, which would be length 2, marks the
        // four-byte form.
        size_t bytes = (low & 3) == 0 ? 1 : (low & 3) != 3 ? 2 : (low & 127) != 3 ? 3 : 4;
        if (!need(bytes)) return fail(r, "match past block end");
        const uint32_t v = little_endian(block, in, bytes);
        in += bytes;
        uint32_t offset, length;
        switch (bytes) {
            case 1: offset = v >> 2; length = 3; break;
            case 2:
                if ((v & 3) == 1) {
                    offset = v >> 2;
                    length = 3;
                } else {
                    // Offset 6 and length 8 are stored as 6 * 64 + 5 * 4 + 2 = 406: 406 >> 6 gives
                    // 6, and (406 >> 2) & 15 gives 5, plus 3.
                    offset = v >> 6;
                    length = ((v >> 2) & 15) + 3;
                    r.twoByteLengthForm++;
                }
                break;
            case 3: offset = v >> 7; length = ((v >> 2) & 31) + 2; break;
            default: offset = v >> 15; length = ((v >> 7) & 255) + 3; break;
        }
        r.tokensByBytes[bytes]++;
        if (p + 11 > size) return fail(r, "match starts after S - 11");
        if (offset < 3 || offset > p) return fail(r, "offset outside 3..p");
        // The start check above has already ensured that size is at least 11, so size - 4 cannot
        // wrap.
        if (p + length > size - 4) return fail(r, "match ends after S - 4");
        // Copied byte by byte because a match may read what it has just written: offset 3 and
        // length 6 after "abc" append "abcabc".
        for (uint32_t i = 0; i < length; i++) r.decoded.push_back(r.decoded[p - offset + i]);
    }
    if (zeroPadding) {
        if (control != (uint32_t(1) << bitsLeft)) return fail(r, "unused control bits not zero");
        // Payloads are padded to 9 bytes. Three literals take 4 + 3 = 7, so after a 3-byte header
        // in is 10, end is 12 and two zero bytes must follow.
        const size_t end = in - header < 9 ? header + 9 : in;
        if (end != total) return fail(r, "bytes after the last token");
        for (size_t i = in; i < total; i++)
            if (block[i] != 0) return fail(r, "pad byte not zero");
    }
    r.ok = true;
    return r;
}

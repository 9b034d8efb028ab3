// LZP alone: round trips at the edges of both parameters, the give-up answer, and the
// decoder's refusal of truncated and crafted streams. Output buffers are sized exactly, so
// the sanitizer build catches any write past them.
#include <gtest/gtest.h>

#include "bsclib/bsc_lzp.h"
#include "bsclib/libbsc.h"
#include "tests/bsclib/stages_support.h"

namespace {

// Drives the LZP encoder and decoder through two wrappers that turn their integer returns into
// exactly sized buffers. lzp_encode yields a stream shorter than its input or an empty vector,
// which the tests read as "gave up". lzp_decode takes the original length from the size of out, so
// the caller sizes out first and passes the parameters used for encoding. The round-trip test
// feeds streams back unchanged, while the last two tests alter or invent them and look only at the
// result code.
struct LzpParameters {
    int hashBits;
    int minLen;
};

const LzpParameters kEdges[] = {{10, 4}, {10, 255}, {28, 4}, {28, 255}, {16, 128}};

// Encodes into a buffer of exactly n bytes; empty when LZP gave up.
Bytes lzp_encode(const Bytes& in, LzpParameters p) {
    Bytes out(in.size());
    const int length = bsc_lzp_encode(in.data(), static_cast<int>(in.size()), out.data(),
                                      p.hashBits, p.minLen);
    // Any other negative code fails the test too, but still returns an empty vector, so callers
    // have a single case to handle.
    if (length < 0) {
        EXPECT_EQ(LIBBSC_NOT_COMPRESSIBLE, length);
        return {};
    }
    // Equal length also fails: the encoder has to save at least one byte or give up.
    EXPECT_LT(length, static_cast<int>(in.size()));
    out.resize(static_cast<size_t>(length));
    return out;
}

int lzp_decode(const Bytes& stream, Bytes& out, LzpParameters p) {
    return bsc_lzp_decode(stream.data(), static_cast<int>(stream.size()), out.data(),
                          static_cast<int>(out.size()), p.hashBits, p.minLen);
}

TEST(StagesLzp, RoundTripsAtEveryParameterEdge) {
    for (const StagesInput& input : stages_inputs(true)) {
        for (const LzpParameters p : kEdges) {
            const Bytes stream = lzp_encode(input.data, p);
            // The empty block always ends here, since no stream is shorter than 0 bytes.
            if (stream.empty()) continue;
            Bytes out(input.data.size());
            ASSERT_EQ(LIBBSC_NO_ERROR, lzp_decode(stream, out, p)) << input.name << " " << p.minLen;
            EXPECT_EQ(input.data, out) << input.name << " " << p.hashBits << "/" << p.minLen;
        }
    }
}

TEST(StagesLzp, ShrinksRepeatsIncludingEscapedLiterals) {
    // Every byte value occurs, so the escape byte also occurs as a literal.
    for (const char* name : {"run", "every byte value, cycled", "text twice"}) {
        for (const StagesInput& input : stages_inputs(false)) {
            // The names must match those in stages_inputs exactly; a name without a match would
            // check nothing and still pass.
            if (input.name != name) continue;
            for (const LzpParameters p : {LzpParameters{16, 128}, LzpParameters{10, 4}}) {
                EXPECT_FALSE(lzp_encode(input.data, p).empty()) << name << " " << p.minLen;
            }
        }
    }
}

TEST(StagesLzp, GivesUpWhenTheStreamWouldNotBeShorter) {
    for (const Bytes& in : {Bytes{}, Bytes{'a'}, entropy_random_bytes(4096, 1), stages_text(4096, 2)}) {
        // The extra byte gives the empty input a real output pointer; the encoder is still told
        // only n.
        Bytes out(in.size() + 1);
        EXPECT_EQ(LIBBSC_NOT_COMPRESSIBLE,
                  bsc_lzp_encode(in.data(), static_cast<int>(in.size()), out.data(), 16, 255));
    }
}

TEST(StagesLzp, CraftedStreamsAreCorrupt) {
    const LzpParameters p{16, 8};
    const Bytes twice = stages_text_twice(20000, 9);
    const Bytes valid = lzp_encode(twice, p);
    ASSERT_FALSE(valid.empty());
    const unsigned char e = 0xFF;  // the escape byte of the crafted streams
    struct Case {
        const char* name;
        Bytes stream;
        size_t outputLength;
    };
    // Each handmade stream starts with its escape byte. In "match past the output" eight literals
    // are written before the match, leaving 15 - 8 = 7 bytes, one fewer than the minimum length of
    // 8.
    const Case cases[] = {
        {"no escape byte", {}, 4},
        {"truncated by one", Bytes(valid.begin(), valid.end() - 1), twice.size()},
        {"truncated to half", Bytes(valid.begin(), valid.begin() + valid.size() / 2), twice.size()},
        {"a byte left over", [&] { Bytes s = valid; s.push_back('x'); return s; }(), twice.size()},
        {"output longer than the stream", valid, twice.size() + 1},
        {"output shorter than the stream", valid, twice.size() - 1},
        {"escape at the end", {e, 'a', e}, 3},
        {"match before any context", {e, 'a', 'b', e, 1}, 20},
        {"match with an empty slot", {e, 'a', 'b', 'c', 'd', e, 1}, 20},
        {"match past the output", {e, 'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd', e, 1}, 15},
        {"length never ends", {e, 'a', 'b', 'c', 'd', 'a', 'b', 'c', 'd', e, 255, 255}, 5000},
    };
    for (const Case& c : cases) {
        Bytes out(c.outputLength);
        EXPECT_EQ(LIBBSC_DATA_CORRUPT, lzp_decode(c.stream, out, p)) << c.name;
    }
}

TEST(StagesLzp, EveryFlippedBitDecodesOrIsRefused) {
    const LzpParameters p{12, 4};
    const Bytes twice = stages_text_twice(600, 4);
    const Bytes valid = lzp_encode(twice, p);
    ASSERT_FALSE(valid.empty());
    for (size_t i = 0; i < valid.size(); ++i) {
        for (int b = 0; b < 8; ++b) {
            Bytes stream = valid;
            stream[i] ^= static_cast<unsigned char>(1 << b);
            Bytes out(twice.size());
            const int result = lzp_decode(stream, out, p);
            // The output is not compared, because a flip inside a literal can decode without error
            // to different bytes.
            EXPECT_TRUE(result == LIBBSC_NO_ERROR || result == LIBBSC_DATA_CORRUPT) << i;
        }
    }
}

}  // namespace

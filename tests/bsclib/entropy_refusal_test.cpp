// Damaged entropy streams: cut short, made of garbage, or with flipped bytes. Each is refused
// with -5 or decodes to some bytes inside the destination; the sanitizer build turns any read
// or write outside the buffers into a failure.
#include <gtest/gtest.h>

#include <random>

#include "bsclib/bsc_entropy.h"
#include "bsclib/bsc_payload_format.h"
#include "bsclib/libbsc.h"
#include "tests/bsclib/entropy_support.h"

namespace {

constexpr int kGuard = 32;

// Decodes n bytes into a guarded buffer and checks the guard; returns the result code.
int decode_guarded(const Bytes& stream, int n) {
    // The stream is copied so that reading past its end trips the sanitizer.
    Bytes in(stream);
    Bytes out(static_cast<size_t>(n) + kGuard, 0xC3);
    const int rc = bsc_entropy_decode(in.empty() ? nullptr : in.data(), static_cast<int>(in.size()),
                                      out.data(), n, 0);
    for (int i = n; i < n + kGuard; i++) EXPECT_EQ(out[i], 0xC3) << "written past the end at " << i;
    return rc;
}

void expect_refused_or_bounded(int rc) {
    EXPECT_TRUE(rc == LIBBSC_NO_ERROR || rc == LIBBSC_DATA_CORRUPT) << rc;
}

TEST(EntropyRefusal, EmptyStreamOrUnknownModelIsCorrupt) {
    EXPECT_EQ(decode_guarded({}, 10), LIBBSC_DATA_CORRUPT);
    EXPECT_EQ(decode_guarded({}, 0), LIBBSC_DATA_CORRUPT);
    for (unsigned char model : {0, 3, 17, 255}) {
        Bytes stream = entropy_encode(entropy_generated_text(1000, 2), 0);
        stream[0] = model;
        EXPECT_EQ(decode_guarded(stream, 1000), LIBBSC_DATA_CORRUPT) << int(model);
    }
}

TEST(EntropyRefusal, TruncatedStreams) {
    for (int features : {0, 1}) {
        const Bytes in = entropy_bwt_of(entropy_generated_text(20000, 9));
        const Bytes stream = entropy_encode(in, features);
        const int n = static_cast<int>(in.size());
        // Every short prefix, then a spread of longer ones up to one byte short.
        for (size_t keep = 0; keep < stream.size(); keep += keep < 16 ? 1 : 1 + keep / 8) {
            const Bytes cut(stream.begin(), stream.begin() + static_cast<long>(keep));
            const int rc = decode_guarded(cut, n);
            // Far too short a stream cannot supply the bytes the decoder needs.
            if (keep + 64 < stream.size()) {
                EXPECT_EQ(rc, LIBBSC_DATA_CORRUPT) << keep;
            } else {
                expect_refused_or_bounded(rc);
            }
        }
        expect_refused_or_bounded(decode_guarded(Bytes(stream.begin(), stream.end() - 1), n));
    }
}

TEST(EntropyRefusal, GarbageStreams) {
    // A valid model id and segment table over random bytes, so that the model decodes them.
    for (uint32_t seed = 1; seed <= 40; seed++) {
        Bytes stream = entropy_random_bytes(5 + seed * 37, seed);
        stream[0] = static_cast<unsigned char>(1 + seed % 2);
        bsc_payload_put_u32(stream.data() + 1, static_cast<uint32_t>(stream.size() - 5));
        expect_refused_or_bounded(decode_guarded(stream, static_cast<int>(seed * 1000)));
    }
}

TEST(EntropyRefusal, FlippedBytes) {
    const Bytes in = entropy_bwt_of(entropy_generated_text(30000, 4));
    const int n = static_cast<int>(in.size());
    for (int features : {0, 1}) {
        const Bytes stream = entropy_encode(in, features);
        std::mt19937 rng(11);
        for (int trial = 0; trial < 60; trial++) {
            Bytes bad(stream);
            const size_t at = rng() % bad.size();
            bad[at] ^= static_cast<unsigned char>(1 + rng() % 255);
            expect_refused_or_bounded(decode_guarded(bad, n));
        }
    }
}

TEST(EntropyRefusal, LongerOutputThanTheStreamHolds) {
    // A stream for 1000 bytes cannot be stretched to a million: it runs out of input.
    const Bytes stream = entropy_encode(entropy_random_bytes(1000, 3), 0);
    EXPECT_EQ(decode_guarded(stream, 1000000), LIBBSC_DATA_CORRUPT);
}

}  // namespace

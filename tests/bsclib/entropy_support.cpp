// Inputs shared by the entropy-stage tests.
#include "tests/bsclib/entropy_support.h"

#include <divsufsort.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "bsclib/bsc_entropy.h"

// Makes byte sequences for the tests and puts them through the sorter and the coder. The
// generators seed their own mt19937, whose output the C++ standard fixes, so the same length and
// seed give the same bytes on every run. Generated text can pass through entropy_bwt_of and on to
// entropy_encode, while runs and random bytes can go to the coder directly. Library failures are
// reported with EXPECT, so the calling test fails but keeps running.
Bytes entropy_generated_text(size_t length, uint32_t seed) {
    static const char* const kWords[] = {
        "the",         "of",      "and",        "entropy", "block",   "sorted", "context",
        "mixing",      "run",     "length",     "byte",    "model",   "coder",  "range",
        "probability", "counter", "dictionary", "word",    "defined", "as",     "a",
        "noun",        "verb",    "from",       "Latin"};
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(length);
    while (out.size() < length) {
        const uint32_t r = rng();
        std::string piece = kWords[r % (sizeof(kWords) / sizeof(kWords[0]))];
        if ((r >> 8) % 11 == 0) piece += std::to_string((r >> 12) % 1000);
        piece += (r >> 20) % 13 == 0 ? ".\n" : " ";
        for (char ch : piece) {
            if (out.size() == length) break;
            out.push_back(static_cast<unsigned char>(ch));
        }
    }
    return out;
}

Bytes entropy_bwt_of(const Bytes& text) {
    Bytes out(text.size());
    if (!text.empty()) {
        const int index =
            divbwt(text.data(), out.data(), nullptr, static_cast<saidx_t>(text.size()));
        // divbwt returns the primary index, or a negative value on failure. The index is dropped
        // here, so callers get only the sorted bytes.
        EXPECT_GE(index, 0);
    }
    return out;
}

Bytes entropy_random_bytes(size_t length, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(length);
    for (unsigned char& b : out) b = static_cast<unsigned char>(rng());
    return out;
}

Bytes entropy_runs(size_t length, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(length);
    while (out.size() < length) {
        const uint32_t r = rng();
        const unsigned char value = static_cast<unsigned char>("etaoinshr ."[r % 11]);
        // The shortest run is 1 + 0 and the longest 1 + 7 * 5 = 36; the min below cuts the last
        // one to fit length.
        const size_t run = 1 + ((r >> 8) % 8) * ((r >> 16) % 6);
        out.insert(out.end(), std::min(run, length - out.size()), value);
    }
    return out;
}

Bytes entropy_encode(const Bytes& in, int features) {
    // Input that does not shrink needs room to grow: 1000 bytes get 1000 + 250 + 64 = 1314.
    Bytes out(in.size() + in.size() / 4 + 64);
    const int size = bsc_entropy_encode(in.data(), static_cast<int>(in.size()), out.data(),
                                        static_cast<int>(out.size()), features);
    EXPECT_GT(size, 0);
    // An error code is no size, so a failed call hands back an empty vector.
    out.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return out;
}

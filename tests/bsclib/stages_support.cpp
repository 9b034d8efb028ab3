// The input table of the stage tests.
#include "tests/bsclib/stages_support.h"

#include <algorithm>
#include <random>

#include "bsclib/bsc_block_header.h"
#include "bsclib/libbsc.h"

// Builds repeatable test data and wraps the library calls in exactly sized buffers. The text comes
// from a seeded generator, so the same length and seed give the same bytes on each run.
// stages_inputs collects blocks under names that some tests look up, each with a flag saying
// whether it must shrink. The compress and decompress wrappers translate between Bytes and raw
// pointers with lengths, and stages_reheader seals a block again after a test has changed it.
Bytes stages_text(size_t length, uint32_t seed) {
    static const char* const kWords[] = {
        "the", "of", "and", "to", "in", "is", "that", "for", "as", "with", "word", "noun",
        "verb", "defined", "meaning", "an", "old", "form", "Latin", "Greek", "plant", "see",
        "used", "which", "or", "by", "from", "a", "one", "having", "state", "quality"};
    // The numbers are used by plain modulo because the standard fixes the sequence of mt19937 but
    // not that of its distributions. Adding or moving a draw changes all the text after it.
    std::mt19937 rng(seed);
    std::vector<std::string> sentences;
    for (int s = 0; s < 60; ++s) {
        std::string sentence;
        // Gives 4 to 23 words.
        const int words = 4 + static_cast<int>(rng() % 20);
        for (int w = 0; w < words; ++w) {
            sentence += kWords[rng() % (sizeof(kWords) / sizeof(kWords[0]))];
            sentence += w + 1 < words ? " " : ".\n";
        }
        sentences.push_back(sentence);
    }
    Bytes out;
    out.reserve(length);
    while (out.size() < length) {
        const std::string& sentence = sentences[rng() % sentences.size()];
        // About one sentence in four gets a number in front, so repeats are broken up at irregular
        // places.
        if (rng() % 4 == 0) {
            const std::string number = std::to_string(rng() % 100000) + " ";
            out.insert(out.end(), number.begin(), number.end());
        }
        out.insert(out.end(), sentence.begin(), sentence.end());
    }
    // The last sentence usually runs over and is cut, possibly inside a word.
    out.resize(length);
    return out;
}

Bytes stages_text_twice(size_t halfLength, uint32_t seed) {
    const Bytes half = stages_text(halfLength, seed);
    Bytes twice = half;
    twice.insert(twice.end(), half.begin(), half.end());
    return twice;
}

std::vector<StagesInput> stages_inputs(bool withLarge) {
    std::vector<StagesInput> inputs;
    inputs.push_back({"empty", {}, false});
    inputs.push_back({"one byte", {'x'}, false});
    inputs.push_back({"run", Bytes(5000, 'a'), true});
    Bytes values;
    for (int c = 0; c < 256; ++c) values.push_back(static_cast<unsigned char>(c));
    inputs.push_back({"every byte value", values, false});
    Bytes cycled;
    // Makes 64 * 256 = 16384 bytes in which everything repeats at distance 256.
    for (int k = 0; k < 64; ++k) cycled.insert(cycled.end(), values.begin(), values.end());
    inputs.push_back({"every byte value, cycled", cycled, true});
    inputs.push_back({"random", entropy_random_bytes(8000, 7), false});
    // The first two lengths are stored, the other two are the shortest that get compressed; those
    // may give up, hence false.
    for (size_t n : {23, 24, 25, 26}) {
        inputs.push_back({"text of " + std::to_string(n), stages_text(n, 3), false});
    }
    inputs.push_back({"text", stages_text(40000, 11), true});
    inputs.push_back({"text twice", stages_text_twice(16000, 5), true});
    if (withLarge) inputs.push_back({"text, 2 MB", stages_text(2 << 20, 13), true});
    return inputs;
}

Bytes stages_compress(const Bytes& in, int hashBits, int minLen, int sorter, int features,
                      int* result) {
    Bytes block(in.size() + LIBBSC_HEADER_SIZE);
    Bytes source(in.size() + 1);  // a real pointer even for the empty block
    std::copy(in.begin(), in.end(), source.begin());
    *result = bsc_compress(source.data(), block.data(), static_cast<int>(in.size()), hashBits, minLen,
                           sorter, features);
    // A positive result is the block length; any other value is a code and leaves the block empty.
    block.resize(*result > 0 ? static_cast<size_t>(*result) : 0);
    return block;
}

int stages_decompress(const Bytes& block, int dataLength, Bytes* out) {
    // Empty data still gets one byte, so the decoder receives a real pointer; the resize below
    // removes it again. dataLength must not be negative, as that resize converts it to size_t.
    out->assign(dataLength > 0 ? static_cast<size_t>(dataLength) : 1, 0);
    const int result = bsc_decompress(block.data(), static_cast<int>(block.size()), out->data(),
                                      dataLength, LIBBSC_FEATURE_NONE);
    out->resize(static_cast<size_t>(dataLength));
    return result;
}

void stages_reheader(Bytes& block, int dataLength, int32_t mode, int32_t primaryIndex) {
    // The block must already have its final size and at least its 24 header bytes.
    bsc_header_write(block.data(), static_cast<int32_t>(block.size()), dataLength, mode,
                     primaryIndex, block.data() + LIBBSC_HEADER_SIZE);
}

// Helpers for the codec tests; inputs are made from fixed seeds so that every run sees the
// same bytes.
#include "tests/quicklz/codec_support.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>

// An existing empty file gives empty bytes; only a file that cannot be opened throws.
Bytes read_vector_file(const std::string& name) {
    std::ifstream file(std::string(QLZ_VECTOR_DIR) + "/" + name, std::ios::binary);
    if (!file) throw std::runtime_error("missing vector " + name);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

Bytes compress_bytes(const Bytes& input) {
    std::vector<char> out(input.size() + QLZ_BUFFER_PADDING);
    std::vector<char> scratch(QLZ_SCRATCH_COMPRESS);
    size_t n = qlz_compress(input.data(), out.data(), input.size(), scratch.data());
    return Bytes(out.begin(), out.begin() + static_cast<long>(n));
}

Decoded decode_bytes(const Bytes& block, size_t capacity) {
    std::unique_ptr<char[]> source(new char[block.size() ? block.size() : 1]);
    if (!block.empty()) std::memcpy(source.get(), block.data(), block.size());
    // For a capacity of 0 one byte is allocated, but the decoder is still told 0; the source is
    // handled the same way.
    std::unique_ptr<char[]> destination(new char[capacity ? capacity : 1]);
    char scratch[QLZ_SCRATCH_DECOMPRESS];
    size_t decoded = 0;
    QlzResult r = qlz_decompress_checked(source.get(), block.size(), destination.get(), capacity, &decoded, scratch);
    Decoded d{r, {}};
    // On an error bytes stays empty, so a partly written destination is never handed out.
    if (r == QLZ_OK) d.bytes.assign(destination.get(), destination.get() + decoded);
    return d;
}

// The C++ standard fixes the output of mt19937, so a seed gives the same bytes with every standard
// library; a distribution would not promise that.
Bytes random_bytes(size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes b(size);
    for (auto& c : b) c = static_cast<unsigned char>(gen());
    return b;
}

Bytes repeated_byte(size_t size) { return Bytes(size, 'a'); }

Bytes word_text(size_t size, unsigned seed) {
    static const char* words[] = {"the", "of", "and", "lexicon", "a", "to", "in", "entry", "noun", "verb",
                                  "<def>", "</def>", "Webster", "1913", "\n", "is", "that", "from"};
    std::mt19937 gen(seed);
    Bytes b;
    // Whole words are added until size is reached or passed, and the resize cuts the excess, so
    // the last word may be incomplete.
    while (b.size() < size) {
        const char* w = words[gen() % (sizeof(words) / sizeof(words[0]))];
        b.insert(b.end(), w, w + std::strlen(w));
        b.push_back(' ');
    }
    b.resize(size);
    return b;
}

// period must not be 0 unless size is. The unit is random, so long repeats lie a multiple of
// period back: with period 4, b[5] and b[9] are both unit[1]. A size up to period holds no such
// repeat.
Bytes far_repeat(size_t size, size_t period, unsigned seed) {
    Bytes unit = random_bytes(period, seed);
    Bytes b(size);
    for (size_t i = 0; i < size; i++) b[i] = unit[i % period];
    return b;
}

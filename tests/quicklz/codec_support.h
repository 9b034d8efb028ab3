// Small helpers shared by the codec tests: golden files from the repo's copy, our compressor
// into an exactly sized vector, and a checked decode into a destination of exact capacity (so
// that the sanitizer build sees any write past it).
#pragma once

#include "quicklz/quicklz.h"

#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

Bytes read_vector_file(const std::string& name);
Bytes compress_bytes(const Bytes& input);

struct Decoded {
    QlzResult result;
    Bytes bytes;
};
// Decodes from a copy of exactly `block` bytes into exactly `capacity` bytes.
Decoded decode_bytes(const Bytes& block, size_t capacity);

// Deterministic test inputs.
Bytes random_bytes(size_t size, unsigned seed);
Bytes repeated_byte(size_t size);
Bytes word_text(size_t size, unsigned seed);
Bytes far_repeat(size_t size, size_t period, unsigned seed);
